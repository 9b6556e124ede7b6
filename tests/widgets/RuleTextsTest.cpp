#include "project/core/tRegola.h"
#include "widgets/core/TDrawRules.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QXmlStreamReader>

using namespace rules;

namespace {

// An origin dataset of a few fields with their categories.
class Fields : public RuleFieldInfo {
public:
    explicit Fields(QHash<QString, int> fields, bool dataset = true)
        : m_fields(std::move(fields))
        , m_dataset(dataset)
    {
    }
    bool hasOriginDataset() const override { return m_dataset; }
    int originFieldCategory(const QString& name) const override { return m_fields.value(name, -1); }

private:
    QHash<QString, int> m_fields;
    bool m_dataset;
};

const Fields kOrigin({ { "NOME", 0 }, { "COGNOME", 0 }, { "QTA", 1 } });
const RulePrefixes kPrefixes { "[Org:T].", " [Dest:D]." };

// Parameters from tokens, each followed by the separator, as the rule editors write them.
QString params(std::initializer_list<const char*> tokens, QChar sep = QChar(u'\x04'))
{
    QString out;
    for (const char* t : tokens)
        out += QString::fromUtf8(t) + sep;
    return out;
}

QString k1(std::initializer_list<const char*> tokens)
{
    return params(tokens, QChar(u'\x05'));
}

tRegola rule(int kind, const QString& org, const QString& dest, const QString& par)
{
    return tRegola(kind, org, dest, par, plat::clWindowText, "Tahoma", true);
}

enum Mode { List, Print };

struct Row {
    int kind;
    QString origin;
    QString destination;
    QString parameters;
    Mode mode;
    // List: main text + "|" + second text. Print: the printed rule line.
    QString expected;
};

QString rendered(const Row& r)
{
    const TDrawRules draw(&kOrigin);
    const tRegola rl = rule(r.kind, r.origin, r.destination, r.parameters);
    if (r.mode == Print)
        return draw.printLine(rl, kPrefixes);
    const RuleText t = draw.draw(rl, kPrefixes);
    return t.main.plain() + u'|' + t.second.plain();
}

const QString J = QString(QChar(u'\x05'));
const QString E = QString(QChar(u'\x01'));

const std::vector<Row>& rows()
{
    static const std::vector<Row> r = {
        // Field to field.
        { 1, "NOME", "NAME", "", List, "[Org:T].NOME| [Dest:D].NAME" },
        { 1, "NOME", "NAME", "", Print,
            "[Org:T].NOME<B> --> </B><font color = \"#FF8030\"> [Dest:D].NAME</font>" },
        { 1, "NOME" + J + " - " + J + "COGNOME" + J, "NAME", k1({ "0", "1" }), List,
            "[Org:T].TRIM(NOME) - [Org:T].TRIM(COGNOME)| [Dest:D].NAME" },
        { 1, "NOME" + J + "-" + J + "QTA" + J, "NAME", k1({ "0", "1" }), Print,
            "[Org:T].TRIM(NOME)-[Org:T].QTA<B> -->> </B>"
            "<font color = \"#FF8030\"> [Dest:D].NAME</font>" },
        // A single name with the joiner the field drag writes: shown without it.
        { 1, "NOME" + J, "NAME", "", List, "[Org:T].NOME| [Dest:D].NAME" },
        { 1, "QTA", "NAME", k1({ " ", "1" }), List, "[Org:T].QTA| [Dest:D].NAME" },
        { 1, "NOME", "NAME" + J + "1", k1({ "dd/mm", "0", "1", "1", "1" }), List,
            "[Org:T].NOME| [Dest:D].NAME aggiunge al contenuto già presente {dd/mm } "
            "[DEST. solo se vuoto] Ignora regola per progetto di aggiornamento destinazione" },
        // Empty the destination.
        { 5, " ", " ", "", List, "Cancella contenuto TABELLA DESTINAZIONE|" },
        { 5, " ", " ", "", Print,
            "<b><font color = \"red\">Cancella contenuto TABELLA DESTINAZIONE</font></b>" },
        { 48, " ", " ", "", Print,
            "<b><font color = \"red\">Cancella contenuto TABELLA DESTINAZIONE</font></b>" },
        { 6, "Nuovo record", " ", "", List, "Nuovo record|" },
        // Counters.
        { 8, " ", "ID", params({ "100", "0", "1" }), List,
            " AutoIncrementa [Dest:D].ID partendo da 100 solo se vuoto|" },
        { 8, " ", "ID", params({ "100", "0", "1" }), Print,
            " AutoIncrementa<font color = \"#FF8030\"> [Dest:D].ID</font>  partendo da 100 solo "
            "se vuoto" },
        { 8, "CONT", "ID", params({ "1", "1" }), List,
            " AutoIncrementa [Dest:D].ID partendo da ultimo numero inserito VarName#CONT#|" },
        { 9, "QTA", "TOT", params({ "5" }), List,
            "inserisci in  [Dest:D].TOT il contenuto di [Org:T].QTA incrementato del valore 5|" },
        // Fixed values.
        { 10, " ", "F", params({ "ABC", "1" }), List,
            "Imposta il campo  [Dest:D].F al valore fisso ABC solo se vuoto!!!|" },
        { 10, " ", "F", params({ "ABC", "1" }), Print,
            "Imposta il campo <font color = \"#FF8030\"> [Dest:D].</font>F al valore fisso ABC "
            "solo se vuoto!!!" },
        { 10, " ", "F", params({ "ABC", "1", "2" }), List,
            "Imposta il campo  [Dest:D].F al primo giorno anno corrente|" },
        { 10, " ", "F", params({ "ABC", "1", "1" }), List,
            "Imposta il campo  [Dest:D].F a TODAY|" },
        // Accept and save conditions.
        { 13, "NOME", " ", params({ "0", "2", "Rossi" }), List,
            "Accetta record se [Org:T].NOME è uguale al valore Rossi|" },
        { 13, "NOME", " ", params({ "0", "2", "Rossi" }), Print,
            "<b><font color = \"red\">Accetta record se </font></b>[Org:T].NOME è uguale al "
            "valore Rossi" },
        { 13, "N", " ", params({ "1", "0", "5" }), List,
            "Accetta record se [Org:T].N Maggiore del 5|" },
        { 13, "B", " ", params({ "3", "1", "x" }), List, "Accetta record se [Org:T].B False|" },
        { 13, "N", " ", params({ "9", "1" }), List, "Accetta record se |" },
        { 14, " ", "DATA", params({ "2", "3", "01/01/2020" }), List,
            "Salva record se  [Dest:D].DATA è maggiore di 01/01/2020|" },
        { 14, " ", "DATA", params({ "2", "3", "01/01/2020" }), Print,
            "<b><font color = \"red\">Salva record se </font></b><font color = \"#FF8030\"> "
            "[Dest:D].DATA</font> è maggiore di 01/01/2020" },
        // Substring between markers: the empty marks stand for the field's start and end.
        { 16, "TXT", "OUT", params({ "\x01", "\x01", "0", "1", "1" }), List,
            "Copia in  [Dest:D].OUT il testo estratto da [Org:T].TXT tra'inizio campo' e 'fine "
            "campo' [se non trova mette tutto il contenuto del campo] {Esegui se il campo contiene "
            "solo numeri}|" },
        { 16, "TXT", "OUT", params({ "<", ">", "1", "0", "0" }), Print,
            "Copia in <font color = \"#FF8030\"> [Dest:D].OUT</font> il testo estratto da "
            "[Org:T].TXT tra'&lt;' e '>' [Controllo case sensitive] [se non trova lascia vuoto "
            "il campo]" },
        // Lookups.
        { 17, "COD" + E, "DESCR",
            params(
                { "1", "ARTICOLI", "CODICE\x01", "DESCRIZIONE", "0", "0", "\x01", "0", "1", "1" }),
            List,
            " [Dest:D].DESCR = [DESCRIZIONE] = DEST.ARTICOLI->Ricerca(\"CODICE\",\"[Org:T].'COD'\")"
            "  Altrimenti se non trovato scarta il record [Elimina spazi inizio/fine campi testo "
            "ricerca]|" },
        { 17, "A" + E + "B" + E, "DESCR",
            params({ "2", "AUX1", "K1\x01K2\x01", "V", "0", "0", "\x01", "3", "0", "0" }), Print,
            "<B>LOOKUP</B> <font color = \"#FF8030\"> [Dest:D].DESCR</font>  = [V] = "
            "AUX.AUX1->Ricerca(\"K1,K2\",\"[Org:T].'A,B'\") Confronta 3 "
            "caratteri" },
        { 68, "ID" + E, "X",
            params({ "1", "0", "CLIENTI", "ID\x01", "NOME", "0", "1",
                "A\x01"
                "B\x01",
                "0", "0", "0" }),
            List, "Scarta record se ORG.CLIENTI->Ricerca(\"ID\",A,B,) |" },
        { 68, "ID" + E, "X", params({ "0", "7", "CLIENTI" }), List,
            "Accetta record se CLIENTI->Ricerca(\"\",\"[Org:T].'ID'\") |" },
        { 18, "PREZZO", "PR", params({ "x", "ARTICOLI" }), List, "[ARTICOLI].PREZZO| [Dest:D].PR" },
        // Replace and pad.
        { 22, "F", "F", params({ "1", "a", "b" }), List, "Sostituisci a con b in  [Dest:D].F|" },
        { 22, "F", "F", params({ "1", "a", "b" }), Print,
            "Sostituisci a con b in <font color = \"#FF8030\"> [Dest:D].</font> F" },
        { 22, "F", "F", params({ "0", "\x01", "b" }), List, "Sostituisci  con b in [Org:T].F|" },
        { 40, "F", " ", params({ "0", "\x01", "\x01" }), List, " in  [Org:T].F|" },
        { 40, "F", " ", params({ "0", "<<", "\x01" }), List,
            "Aggiungi davanti  << in  [Org:T].F|" },
        { 40, "F", " ", params({ "0", "\x01", "\x01", "1", "0", "10", "1" }), List,
            "Completa con '0' 10 caratteri RIGHT in [Org:T].F|" },
        { 40, "F", " ", params({ "0", "\x01", "\x01", "1", "*", "0", "0" }), List,
            "Completa con '*'  All Field LEFT in [Org:T].F|" },
        // Copies between records.
        { 36, "A", "B", params({ "2", "0" }), List,
            "Copia in ORG:A ORG:B del record next:2 esegui solo se |" },
        { 36, "A", "B", params({ "1", "1", "CAMPO", "3", "xyz" }), List,
            "Copia in ORG:A ORG:B del record next:1 esegui solo se CAMPO contiene il valore  "
            "'xyz'|" },
        { 37, "A", "B", params({ "0", "1", "C1", "0", "\x01", "1", "C2", "5", "v" }), List,
            "Copia in ORG:A ORG:B Preleva il valore dalle righe dove:C1 è vuoto copia il valore "
            "solo nelle righe dove:C2 è diverso dal valore 'v'|" },
        // No drawer: no words.
        { 0, "X", "Y", "", List, "|" },
        { 2, "X", "Y", "", Print, "" },
        { 31, "X", "Y", "", List, "|" },
        { 74, "X", "Y", "", Print, "" },
        // Composed by the printing.
        { 26, "X", "Y", "", Print, "Imposta per demo [Org:T].X" },
        { 55, "X", "Y", "", Print,
            "<b><font color = \"red\">ApplyUpdates after import/updates</font></b>" },
    };
    return r;
}

TEST(RuleTexts, EachKindGivesItsWordsInListAndPrintMode)
{
    for (const Row& r : rows())
        EXPECT_EQ(r.expected.toStdString(), rendered(r).toStdString())
            << "kind " << r.kind << (r.mode == List ? " list" : " print");
}

// What is left of the markup when its tags are taken out: the list-mode words, so the two
// modes differ only in markup (the print-only blanks after a closed destination font aside).
QString xmlText(const QString& markup, QString* error)
{
    QXmlStreamReader xml(QStringLiteral("<r>") + markup + QStringLiteral("</r>"));
    QString text;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isCharacters())
            text += xml.text();
    }
    if (xml.hasError())
        *error = xml.errorString();
    return text;
}

TEST(RuleTexts, PrintMarkupOfEveryRowIsWellFormed)
{
    for (const Row& r : rows()) {
        const TDrawRules draw(&kOrigin);
        const QString line
            = draw.printLine(rule(r.kind, r.origin, r.destination, r.parameters), kPrefixes);
        QString error;
        xmlText(line, &error);
        EXPECT_TRUE(error.isEmpty())
            << "kind " << r.kind << ": " << error.toStdString() << " in " << line.toStdString();
    }
}

// Every kind, with texts full of markup characters and with no parameters at all, prints
// well-formed markup whose words are the list-mode words.
TEST(RuleTexts, EveryKindPrintsWellFormedMarkupWhateverItsTexts)
{
    const TDrawRules draw(&kOrigin);
    const RulePrefixes prefixes { "[Org:<a&b>].", " [Dest:\"x\"]." };
    const QString nasty = QStringLiteral("<i>&amp;\"'</b>");
    for (int kind = 0; kind <= 74; ++kind) {
        for (const QString& par : { QString(),
                 params({ "1", "<x>", "&", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1",
                     "1" }) }) {
            const tRegola rl = rule(kind, nasty, nasty, par);
            const QString line = draw.printLine(rl, prefixes);
            QString error;
            const QString words = xmlText(line, &error);
            EXPECT_TRUE(error.isEmpty()) << "kind " << kind << ": " << error.toStdString();
            const RuleText t = draw.draw(rl, prefixes);
            if (kind != 1 && kind != 18 && kind != 26 && kind != 55) {
                QString list = t.main.plain() + t.second.plain();
                QString printed = words;
                if (kind == 17 || kind == 68)
                    printed.remove(QStringLiteral("LOOKUP"));
                list.remove(u' ');
                printed.remove(u' ');
                EXPECT_EQ(list, printed) << "kind " << kind;
            }
        }
    }
}

TEST(RuleTexts, KindOneWithoutAnOriginDatasetHasNoWords)
{
    const Fields none({}, false);
    const TDrawRules draw(&none);
    const RuleText t = draw.draw(rule(1, "NOME", "NAME", ""), kPrefixes);
    EXPECT_TRUE(t.main.plain().isEmpty());
    EXPECT_TRUE(t.second.plain().isEmpty());
    EXPECT_EQ(QStringLiteral("NAME"), t.destinationMark);
}

TEST(RuleTexts, KindOneIconsAndMarks)
{
    const TDrawRules draw(&kOrigin);
    const RuleText joined = draw.draw(
        rule(1, "NOME" + J + "COGNOME" + J, "NAME" + J, k1({ "0", "0", "0", "1" })), kPrefixes);
    EXPECT_EQ(1, joined.icon);
    EXPECT_TRUE(joined.joinedOrigin);
    EXPECT_EQ(11, joined.secondIcon);
    EXPECT_EQ(QStringLiteral("NAME"), joined.destinationMark);

    const RuleText single = draw.draw(rule(1, "NOME" + J, "NAME", ""), kPrefixes);
    EXPECT_EQ(0, single.icon);
    EXPECT_FALSE(single.joinedOrigin);
    EXPECT_EQ(-1, single.secondIcon);
}

TEST(RuleTexts, LookupsHaveNoIconAndMarkBothFields)
{
    const TDrawRules draw(&kOrigin);
    for (int kind : { 17, 68 }) {
        const RuleText t = draw.draw(rule(kind, "A" + E, "B", params({ "0" })), kPrefixes);
        EXPECT_EQ(-1, t.icon) << kind;
        EXPECT_EQ(QString("A" + E), t.originMark) << kind;
        EXPECT_EQ(QStringLiteral("B"), t.destinationMark) << kind;
    }
}

TEST(RuleTexts, Conditions)
{
    const struct {
        int index;
        const char* expected;
    } cases[] = {
        { 0, " è vuoto" },
        { 1, " non è vuoto" },
        { 2, " è uguale al valore 'v'" },
        { 3, " contiene il valore  'v'" },
        { 4, " inizia con il valore 'v'" },
        { 5, " è diverso dal valore 'v'" },
        { 6, " non contiene il valore  'v'" },
        { 7, " contiene solo numeri" },
        { 8, " non contiene numeri" },
        { 9, "" },
        { -1, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(QString::fromUtf8(c.expected), TDrawRules::GetCondizione(c.index, "v"))
            << c.index;
}

TEST(RuleTexts, FixSeparatorShowsStoredLineBreaksAsBlanks)
{
    EXPECT_EQ(QStringLiteral("select 1 from t "),
        TDrawRules::FixSeparator(QStringLiteral("select\x03"
                                                "1\x03"
                                                "from t\x03")));
    EXPECT_EQ(QStringLiteral("no breaks"), TDrawRules::FixSeparator(QStringLiteral("no breaks")));
}

} // namespace
