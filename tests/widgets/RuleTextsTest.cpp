/*
 * Pins the words the renderer gives a rule, both as the two texts of the rule list and as the
 * single marked-up line for printing. A table of rows drives the main checks: a row becomes a
 * rule, goes through a renderer with fixed prefixes and three known origin fields, and must match
 * its expected text exactly. The same rows, and then a sweep over kind numbers with awkward texts,
 * are parsed as XML to check the print markup. Smaller tests cover icons, field marks, condition
 * phrases and stored line breaks. No test here sets the language, so the expected words rely on
 * the Italian texts being in force.
 */
#include "project/core/tRegola.h"
#include "widgets/core/TDrawRules.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QXmlStreamReader>

using namespace rules;

namespace ruletextstest {

namespace {

// An origin dataset of a few fields with their categories.
class Fields : public RuleFieldInfo {
public:
    // The dataset flag is separate from the name table, so a test can play a project that has no
    // origin dataset at all, which is a different case from a dataset that lacks one field.
    explicit Fields(QHash<QString, int> fields, bool dataset = true)
        : m_fields(std::move(fields))
        , m_dataset(dataset)
    {
    }
    bool hasOriginDataset() const override { return m_dataset; }
    // A name missing from the table gives -1, which the field-to-field rule takes as literal text
    // between fields. In the origin pieces NOME, " - ", COGNOME the middle one gets -1 and is
    // copied as it stands, without a prefix.
    int originFieldCategory(const QString& name) const override { return m_fields.value(name, -1); }

private:
    QHash<QString, int> m_fields;
    bool m_dataset;
};

// Category 0 marks the text fields, which the field-to-field rule can wrap in TRIM(); QTA has
// category 1 and stays bare even when trimming is on, as in "[Org:T].TRIM(NOME)-[Org:T].QTA". Rows
// of other kinds use names that are not listed here, such as F or TXT, and still expect them with
// the origin prefix.
const Fields kOrigin({ { "NOME", 0 }, { "COGNOME", 0 }, { "QTA", 1 } });
// The destination prefix starts with a blank of its own. That is why expected texts show "|
// [Dest:D].NAME" after the bar, and two blanks wherever a caption already ends in one, as in
// "Imposta il campo  [Dest:D].F".
const RulePrefixes kPrefixes { "[Org:T].", " [Dest:D]." };

// Parameters from tokens, each followed by the separator, as the rule editors write them.
QString params(std::initializer_list<const char*> tokens, QChar sep = QChar(u'\x04'))
{
    // The separator follows the last token too: params({ "100", "0", "1" }) gives 100, U+0004, 0,
    // U+0004, 1, U+0004.
    QString out;
    // Don't pass an empty token. It would leave two separators side by side, and the renderer
    // counts no token there, so the later ones would move up one place; one of the Replace rows
    // pins this. An empty value is written as U+0001 instead: params({ "0", "\x01", "b" }) for
    // Replace expects "Sostituisci  con b".
    for (const char* t : tokens)
        out += QString::fromUtf8(t) + sep;
    return out;
}

// Parameters for the field-to-field rule, whose tokens are separated by U+0005 where the other
// kinds use U+0004. The second token switches trimming: k1({ "0", "1" }) turns NOME into
// TRIM(NOME), while k1({ "0" }) leaves it as NOME.
QString k1(std::initializer_list<const char*> tokens)
{
    return params(tokens, QChar(u'\x05'));
}

// Takes the kind as a plain int so that tests can also pass numbers that are written out, such as
// 0, 64 or 74, and loop over a range. The colour, the font and the last flag are the same for each
// rule built here, so two rules differ only in kind, fields and parameters.
tRegola rule(int kind, const QString& org, const QString& dest, const QString& par)
{
    return tRegola(kind, org, dest, par, plat::clWindowText, "Tahoma", true);
}

// Chooses which renderer call a row checks: List goes through draw and its two texts, Print
// through printLine and its one line of markup. A kind whose two forms differ in more than tags
// needs a row for each.
enum Mode { List, Print };

// Filled by position in the table, so the order of the members must stay as it is. String literals
// turn into QString as UTF-8, which the accented words in the expected texts depend on.
struct Row {
    int kind;
    // A field the rule doesn't use is stored as a single blank, not as an empty string, and the
    // renderer must treat that blank as no field: ShownFields with two blanks expects no words,
    // while "A;B" and "C" expect both captions.
    QString origin;
    QString destination;
    // Tokens are read by position and their count can change the sentence. For FixedValue, {
    // "ABC", "1" } gives "al valore fisso ABC solo se vuoto!!!", but a third token of "1" gives "a
    // TODAY" and "2" gives "al primo giorno anno corrente", with ABC no longer shown. Some kinds
    // take the string whole, with no separators: Expression is stored as plain A+B.
    QString parameters;
    Mode mode;
    // List: main text + "|" + second text. Print: the printed rule line.
    QString expected;
};

// Turns a row into the one string that is compared with its expected text, so both modes can share
// the same table and the same check.
QString rendered(const Row& r)
{
    // The renderer is handed the address of the field info, so that object has to live as long as
    // the renderer is used; kOrigin is a file-level constant and does.
    const TDrawRules draw(&kOrigin);
    const tRegola rl = rule(r.kind, r.origin, r.destination, r.parameters);
    // Printing gives one line in which fields and captions are already joined. A field-to-field
    // rule gets an arrow between its sides there: NOME alone prints " --> ", while NOME, "-" and
    // QTA joined print " -->> ".
    if (r.mode == Print)
        return draw.printLine(rl, kPrefixes);
    const RuleText t = draw.draw(rl, kPrefixes);
    // The bar is added even when a text is empty, so a row also pins which of the two texts the
    // words belong to. Formula expects "Formula:A*B| in  [Dest:D].TOT[ applica se A>0 ..]", split
    // over both, and a rule without words expects a lone "|" in List mode but an empty string in
    // Print mode.
    return t.main.plain() + u'|' + t.second.plain();
}

// Ends each piece of a joined origin. "NOME" + J + " - " + J + "COGNOME" + J holds three pieces,
// and a name with only a trailing J still counts as a single field.
const QString J = QString(QChar(u'\x05'));
// Ends each name in the field lists of lookups: "A" + E + "B" + E is shown as 'A,B'. Inside the
// parameters the same character on its own stands for an empty value. For Substring, two such
// marks read as 'inizio campo' and 'fine campo', while "<" and ">" are shown as themselves, with
// "<" escaped in print.
const QString E = QString(QChar(u'\x01'));

// A worked row: AutoIncrement on ID with tokens 100, 0, 1 expects " AutoIncrementa", then "
// [Dest:D].ID", then " partendo da 100", and the last token adds " solo se vuoto". Its Print twin
// wraps the prefixed field in a font tag and has two blanks after it where the list has one. Such
// differences in blanks are deliberate parts of the expected text, so copy them exactly when a row
// changes.
const std::vector<Row>& rows()
{
    // Built on the first call, when a test is already running, so J, E and the other file-level
    // constants it uses are ready by then. Some literals are cut in two after an escape, such as
    // "\x04" followed by "a\x04": a hex escape takes in as many hex digits as follow it, so
    // "\x04a" would be read as one character, U+004A. Keep these cuts when the text after an
    // escape begins with a digit or a letter from a to f.
    static const std::vector<Row> r = {
        // Field to field.
        { kindNumber(RuleKind::CopyFields), "NOME", "NAME", "", List,
            "[Org:T].NOME| [Dest:D].NAME" },
        { kindNumber(RuleKind::CopyFields), "NOME", "NAME", "", Print,
            "[Org:T].NOME<B> --> </B><font color = \"#FF8030\"> [Dest:D].NAME</font>" },
        { kindNumber(RuleKind::CopyFields), "NOME" + J + " - " + J + "COGNOME" + J, "NAME",
            k1({ "0", "1" }), List, "[Org:T].TRIM(NOME) - [Org:T].TRIM(COGNOME)| [Dest:D].NAME" },
        { kindNumber(RuleKind::CopyFields), "NOME" + J + "-" + J + "QTA" + J, "NAME",
            k1({ "0", "1" }), Print,
            "[Org:T].TRIM(NOME)-[Org:T].QTA<B> -->> </B>"
            "<font color = \"#FF8030\"> [Dest:D].NAME</font>" },
        // A single name with the joiner the field drag writes: shown without it.
        { kindNumber(RuleKind::CopyFields), "NOME" + J, "NAME", "", List,
            "[Org:T].NOME| [Dest:D].NAME" },
        { kindNumber(RuleKind::CopyFields), "QTA", "NAME", k1({ " ", "1" }), List,
            "[Org:T].QTA| [Dest:D].NAME" },
        { kindNumber(RuleKind::CopyFields), "NOME", "NAME" + J + "1",
            k1({ "dd/mm", "0", "1", "1", "1" }), List,
            "[Org:T].NOME| [Dest:D].NAME aggiunge al contenuto già presente {dd/mm } "
            "[DEST. solo se vuoto] Ignora regola per progetto di aggiornamento destinazione" },
        // Empty the destination.
        { kindNumber(RuleKind::EmptyDestination), " ", " ", "", List,
            "Cancella contenuto TABELLA DESTINAZIONE|" },
        { kindNumber(RuleKind::EmptyDestination), " ", " ", "", Print,
            "<b><font color = \"red\">Cancella contenuto TABELLA DESTINAZIONE</font></b>" },
        { kindNumber(RuleKind::EmptyDestinationMulti), " ", " ", "", Print,
            "<b><font color = \"red\">Cancella contenuto TABELLA DESTINAZIONE</font></b>" },
        { kindNumber(RuleKind::ExtraRecord), "Nuovo record", " ", "", List, "Nuovo record|" },
        // Counters.
        { kindNumber(RuleKind::AutoIncrement), " ", "ID", params({ "100", "0", "1" }), List,
            " AutoIncrementa [Dest:D].ID partendo da 100 solo se vuoto|" },
        { kindNumber(RuleKind::AutoIncrement), " ", "ID", params({ "100", "0", "1" }), Print,
            " AutoIncrementa<font color = \"#FF8030\"> [Dest:D].ID</font>  partendo da 100 solo "
            "se vuoto" },
        { kindNumber(RuleKind::AutoIncrement), "CONT", "ID", params({ "1", "1" }), List,
            " AutoIncrementa [Dest:D].ID partendo da ultimo numero inserito VarName#CONT#|" },
        { kindNumber(RuleKind::Increment), "QTA", "TOT", params({ "5" }), List,
            "inserisci in  [Dest:D].TOT il contenuto di [Org:T].QTA incrementato del valore 5|" },
        // Fixed values.
        { kindNumber(RuleKind::FixedValue), " ", "F", params({ "ABC", "1" }), List,
            "Imposta il campo  [Dest:D].F al valore fisso ABC solo se vuoto!!!|" },
        { kindNumber(RuleKind::FixedValue), " ", "F", params({ "ABC", "1" }), Print,
            "Imposta il campo <font color = \"#FF8030\"> [Dest:D].</font>F al valore fisso ABC "
            "solo se vuoto!!!" },
        { kindNumber(RuleKind::FixedValue), " ", "F", params({ "ABC", "1", "2" }), List,
            "Imposta il campo  [Dest:D].F al primo giorno anno corrente|" },
        { kindNumber(RuleKind::FixedValue), " ", "F", params({ "ABC", "1", "1" }), List,
            "Imposta il campo  [Dest:D].F a TODAY|" },
        // Accept and save conditions.
        { kindNumber(RuleKind::AcceptOrigin), "NOME", " ", params({ "0", "2", "Rossi" }), List,
            "Accetta record se [Org:T].NOME è uguale al valore Rossi|" },
        { kindNumber(RuleKind::AcceptOrigin), "NOME", " ", params({ "0", "2", "Rossi" }), Print,
            "<b><font color = \"red\">Accetta record se </font></b>[Org:T].NOME è uguale al "
            "valore Rossi" },
        { kindNumber(RuleKind::AcceptOrigin), "N", " ", params({ "1", "0", "5" }), List,
            "Accetta record se [Org:T].N Maggiore del 5|" },
        { kindNumber(RuleKind::AcceptOrigin), "B", " ", params({ "3", "1", "x" }), List,
            "Accetta record se [Org:T].B False|" },
        { kindNumber(RuleKind::AcceptOrigin), "N", " ", params({ "9", "1" }), List,
            "Accetta record se |" },
        { kindNumber(RuleKind::AcceptDestination), " ", "DATA", params({ "2", "3", "01/01/2020" }),
            List, "Salva record se  [Dest:D].DATA è maggiore di 01/01/2020|" },
        { kindNumber(RuleKind::AcceptDestination), " ", "DATA", params({ "2", "3", "01/01/2020" }),
            Print,
            "<b><font color = \"red\">Salva record se </font></b><font color = \"#FF8030\"> "
            "[Dest:D].DATA</font> è maggiore di 01/01/2020" },
        // Substring between markers: the empty marks stand for the field's start and end.
        { kindNumber(RuleKind::Substring), "TXT", "OUT", params({ "\x01", "\x01", "0", "1", "1" }),
            List,
            "Copia in  [Dest:D].OUT il testo estratto da [Org:T].TXT tra'inizio campo' e 'fine "
            "campo' [se non trova mette tutto il contenuto del campo] {Esegui se il campo contiene "
            "solo numeri}|" },
        { kindNumber(RuleKind::Substring), "TXT", "OUT", params({ "<", ">", "1", "0", "0" }), Print,
            "Copia in <font color = \"#FF8030\"> [Dest:D].OUT</font> il testo estratto da "
            "[Org:T].TXT tra'&lt;' e '>' [Controllo case sensitive] [se non trova lascia vuoto "
            "il campo]" },
        // Lookups.
        { kindNumber(RuleKind::Lookup), "COD" + E, "DESCR",
            params(
                { "1", "ARTICOLI", "CODICE\x01", "DESCRIZIONE", "0", "0", "\x01", "0", "1", "1" }),
            List,
            " [Dest:D].DESCR = [DESCRIZIONE] = DEST.ARTICOLI->Ricerca(\"CODICE\",\"[Org:T].'COD'\")"
            "  Altrimenti se non trovato scarta il record [Elimina spazi inizio/fine campi testo "
            "ricerca]|" },
        { kindNumber(RuleKind::Lookup), "A" + E + "B" + E, "DESCR",
            params({ "2", "AUX1", "K1\x01K2\x01", "V", "0", "0", "\x01", "3", "0", "0" }), Print,
            "<B>LOOKUP</B> <font color = \"#FF8030\"> [Dest:D].DESCR</font>  = [V] = "
            "AUX.AUX1->Ricerca(\"K1,K2\",\"[Org:T].'A,B'\") Confronta 3 "
            "caratteri" },
        { kindNumber(RuleKind::LookupAccept), "ID" + E, "X",
            params({ "1", "0", "CLIENTI", "ID\x01", "NOME", "0", "1",
                "A\x01"
                "B\x01",
                "0", "0", "0" }),
            List, "Scarta record se ORG.CLIENTI->Ricerca(\"ID\",A,B,) |" },
        { kindNumber(RuleKind::LookupAccept), "ID" + E, "X", params({ "0", "7", "CLIENTI" }), List,
            "Accetta record se CLIENTI->Ricerca(\"\",\"[Org:T].'ID'\") |" },
        { kindNumber(RuleKind::LookupField), "PREZZO", "PR", params({ "x", "ARTICOLI" }), List,
            "[ARTICOLI].PREZZO| [Dest:D].PR" },
        // Replace and pad.
        { kindNumber(RuleKind::Replace), "F", "F", params({ "1", "a", "b" }), List,
            "Sostituisci a con b in  [Dest:D].F|" },
        { kindNumber(RuleKind::Replace), "F", "F", params({ "1", "a", "b" }), Print,
            "Sostituisci a con b in <font color = \"#FF8030\"> [Dest:D].</font> F" },
        { kindNumber(RuleKind::Replace), "F", "F", params({ "0", "\x01", "b" }), List,
            "Sostituisci  con b in [Org:T].F|" },
        { kindNumber(RuleKind::PadText), "F", " ", params({ "0", "\x01", "\x01" }), List,
            " in  [Org:T].F|" },
        { kindNumber(RuleKind::PadText), "F", " ", params({ "0", "<<", "\x01" }), List,
            "Aggiungi davanti  << in  [Org:T].F|" },
        { kindNumber(RuleKind::PadText), "F", " ",
            params({ "0", "\x01", "\x01", "1", "0", "10", "1" }), List,
            "Completa con '0' 10 caratteri RIGHT in [Org:T].F|" },
        { kindNumber(RuleKind::PadText), "F", " ",
            params({ "0", "\x01", "\x01", "1", "*", "0", "0" }), List,
            "Completa con '*'  All Field LEFT in [Org:T].F|" },
        // Copies between records.
        { kindNumber(RuleKind::CopyFromNext), "A", "B", params({ "2", "0" }), List,
            "Copia in ORG:A ORG:B del record next:2 esegui solo se |" },
        { kindNumber(RuleKind::CopyFromNext), "A", "B", params({ "1", "1", "CAMPO", "3", "xyz" }),
            List,
            "Copia in ORG:A ORG:B del record next:1 esegui solo se CAMPO contiene il valore  "
            "'xyz'|" },
        { kindNumber(RuleKind::CopyIntoFollowing), "A", "B",
            params({ "0", "1", "C1", "0", "\x01", "1", "C2", "5", "v" }), List,
            "Copia in ORG:A ORG:B Preleva il valore dalle righe dove:C1 è vuoto copia il valore "
            "solo nelle righe dove:C2 è diverso dal valore 'v'|" },
        // Content condition.
        { kindNumber(RuleKind::ContentCondition), "NOME", "OUT",
            params({ "~6", "SI", "NO", "0", "0", "0", "abc" }), List,
            "Se il campo  [Org:T].NOME contiene 'abc' inserisci in  [Dest:D].OUT il valore: "
            "'SI' altrimenti il valore: 'NO'|" },
        { kindNumber(RuleKind::ContentCondition), "NOME", "OUT",
            params({ "~6", "SI", "NO", "0", "0", "0", "abc" }), Print,
            "Se il campo  [Org:T].NOME contiene 'abc' inserisci in <font color = \"#FF8030\"> "
            "[Dest:D].OUT</font> il valore: 'SI' altrimenti il valore: 'NO'" },
        { kindNumber(RuleKind::ContentCondition), "NOME", "OUT",
            params({ "~3", "~COGNOME",
                "\x08"
                "x",
                "1", "1", "2", "z", "0" }),
            List,
            "Se il campo  [Org:T].NOME è vuoto  in qualsiasi posizione inserisci in  [Dest:D].OUT "
            "il contenuto di [Org:T].COGNOME altrimenti ignora regola|" },
        { kindNumber(RuleKind::ContentCondition), "QTA", "OUT",
            params({ "~7", "1", "~B", "0", "0", "4", "10", "1", "D1", "0", "1" }), List,
            "Se il campo   [Dest:D].D1 <= '>=10' inserisci in  [Dest:D].OUT il valore: '1' "
            "altrimenti il contenuto di B Valuta solo se..|" },
        { kindNumber(RuleKind::ContentCondition), "NOME", "OUT",
            params({ "x", "1", "2", "0", "0", "-9", "ALTRO" }), List,
            "Se il campo  [Org:T].NOME  contiene 'x'  [Org:T].ALTRO inserisci in  "
            "[Dest:D].OUT il valore: '1' altrimenti il valore: '2'|" },
        { kindNumber(RuleKind::ContentCondition), "X", "OUT", "", List, "|" },
        // Text extraction.
        { kindNumber(RuleKind::MixedText), "F", "OUT", params({ "5", "\x01", "3" }), List,
            "Estrai la prima serie di numeri composta da 3 caratteri da [Org:T].F e inserisci il "
            "risultato in  [Dest:D].OUT|" },
        { kindNumber(RuleKind::MixedText), "F", "OUT",
            params({ "7", "-", "0", "1", "0", "1", "SRC", "2" }), List,
            "Estrai la N.2. serie composta da n... caratteri e numeri  Partendo dalla fine da  "
            "[Dest:D].SRC e inserisci il risultato in  [Dest:D].OUT pulito da -|" },
        { kindNumber(RuleKind::MixedText), "F", "OUT",
            params({ "6", "\x01", "4", "0", "0", "0", "x", "1", "0", "0", "0", "ab" }), List,
            "Estrai la prima serie composta da 4 caratteri solo se contiene ab da [Org:T].F e "
            "inserisci il risultato in  [Dest:D].OUT|" },
        { kindNumber(RuleKind::MixedText), "F", "OUT", params({ "12" }), Print,
            "Estrai il nome del file da [Org:T].F e inserisci il risultato in <font color = "
            "\"#FF8030\"> [Dest:D].OUT</font> " },
        { kindNumber(RuleKind::MixedText), "F", "OUT", params({ "15", ";" }), List,
            "Conta elementi nel campo [Org:T].F separati da: ; e inserisci il risultato in  "
            "[Dest:D].OUT|" },
        { kindNumber(RuleKind::MixedText), "F", "OUT", params({ "16", ";" }), Print,
            "Somma i numeri nel campo [Org:T].F separati da: ; e inserisci il risultato in <font "
            "color = \"#FF8030\"> [Dest:D].OUT</font>" },
        // Case conversion.
        { kindNumber(RuleKind::Conversion), " ", "F", params({ "0" }), List,
            "Converti in Minuscolo  [Dest:D].F|" },
        { kindNumber(RuleKind::Conversion), " ", "F", "", Print,
            "Converti in Minuscolo <font color = \"#FF8030\"> [Dest:D].F</font> " },
        { kindNumber(RuleKind::Conversion), " ", "F", params({ "3" }), List, "|" },
        { kindNumber(RuleKind::LetterCase), "F", " ", params({ "1", "0" }), Print,
            "<font color = \"#FF8030\"> [Dest:D].F</font>  Converti in Maiuscolo" },
        { kindNumber(RuleKind::LetterCase), "F", " ", params({ "0", "1" }), List,
            "[Org:T].F Converti in Minuscolo|" },
        { kindNumber(RuleKind::LetterCase), "F", " ", params({ "0", "2" }), Print,
            "[Org:T].F  Prime lettere in Maiuscolo" },
        // First part of a text.
        { kindNumber(RuleKind::CopyPart), "A", "B", "", List,
            "Estrae da [Org:T].A prima parte del testo  risultato in  [Dest:D].B|" },
        { kindNumber(RuleKind::CopyPart), "A", "B", params({ "2", "1", "C" }), Print,
            "Copy from <font color = \"#FF8030\"> [Dest:D].C prima parte del testo  end paste in "
            "<font color = \"#FF8030\"> [Dest:D].B</font></font>" },
        { kindNumber(RuleKind::CopyPart), "A", "B", params({ "3" }), List, "|" },
        // New column, formula.
        { kindNumber(RuleKind::AddField), " ", " ", params({ "1", "NUOVO", "VARCHAR", "50" }), List,
            "Aggiungi colonna in [DEST.] (NUOVO) Type:VARCHAR 50|" },
        { kindNumber(RuleKind::AddField), " ", " ", params({ "0", "NUOVO", "INT" }), Print,
            "Aggiungi colonna in [ORG.] (NUOVO) Type:INT  " },
        { kindNumber(RuleKind::Formula), " ", "TOT", params({ "A*B", "1", "A>0" }), List,
            "Formula:A*B| in  [Dest:D].TOT[ applica se A>0 ..]" },
        { kindNumber(RuleKind::Formula), " ", "TOT", params({ "A*B", "0" }), Print,
            "Formula:A*B in <font color = \"#FF8030\"> [Dest:D].TOT</font> []" },
        // Deleting and cutting.
        { kindNumber(RuleKind::DeleteChars), "F", " ", "", List,
            "Elimina '' in [Org:T].F caratteri iniziali|" },
        { kindNumber(RuleKind::DeleteChars), "F", " ", params({ "1", "x", "3" }), List,
            "Elimina 'x' in  [Dest:D].F ed elimina tutti i caratteri prima|" },
        { kindNumber(RuleKind::DeleteChars), "F", " ",
            params({ "0", "\x01", "9", "5", "3", "1", "2" }), List,
            "Elimina '' in [Org:T].F Delete the 2 series consisting of n 3 number  Start to END|" },
        { kindNumber(RuleKind::DeleteChars), "F", " ", params({ "1", "x", "1" }), Print,
            "Elimina 'x' in <font color = \"#FF8030\"> [Dest:D].F</font>  caratteri finali" },
        { kindNumber(RuleKind::CutText), "F", " ", params({ "0", "#" }), List,
            "Elimina in [Org:T].F tutti i caratteri a partire da '#'|" },
        { kindNumber(RuleKind::CutText), "F", " ", params({ "1", "\x01", "1" }), Print,
            "Termina <font color = \"#FF8030\"> [Dest:D].F</font>  all'ultimo numero" },
        { kindNumber(RuleKind::LookupReplace), "F", " ",
            params({ "2", "ART", "7", "0", "a", "\x01" }), List, "Sostituisci a con  in [ART].F|" },
        { kindNumber(RuleKind::LookupDeleteChars), "F", " ",
            params({ "2", "ART", "7", "0", "x", "2" }), List,
            "Elimina 'x' in [ART].F ogni posizione|" },
        { kindNumber(RuleKind::LookupDeleteChars), "F", " ",
            params({ "2", "ART", "7", "0", "x", "4" }), List,
            "cerca 'x' in [ART].F ed elimina tutti i caratteri dopo|" },
        { kindNumber(RuleKind::LookupCutText), "F", " ", params({ "2", "ART", "7", "0", "#" }),
            List, "Elimina in [ART].F tutti i caratteri a partire da #|" },
        // Text between markers: both quoted alike, whichever stands for the field's ends.
        { kindNumber(RuleKind::ExtractBetween), "F", "F",
            params({ "0", "0", "SRC", "\x01", "\x01", "0", "0", "0" }), List,
            "Copia in [Org:T].F il testo estratto da SRC tra 'inizio campo' e 'fine campo' [se non "
            "trova lascia vuoto il campo]|" },
        { kindNumber(RuleKind::ExtractBetween), "F", "F",
            params({ "1", "1", "SRC", "<", ">", "0", "1", "2" }), Print,
            "Copia in <font color = \"#FF8030\"> [Dest:D].</font> F il testo estratto da SRC tra "
            "'&lt;' e '>' solo se <font color = \"#FF8030\"> [Dest:D].</font> F è vuoto [se non "
            "trova mette tutto il contenuto del campo]{Esegui se il campo contiene solo "
            "caratteri}" },
        { kindNumber(RuleKind::FormatValue), "F", " ", params({ "1", "0.00" }), Print,
            " Formatta <font color = \"#FF8030\"> [Dest:D].F</font>:0.00" },
        { kindNumber(RuleKind::FormatValue), "F", " ", params({ "0", "0.00" }), List,
            " Formatta [Org:T].F:0.00|" },
        { kindNumber(RuleKind::Series), "F", "OUT", params({ "2", "1", "1" }), List,
            "Estrae da [Org:T].F in [Dest:D].OUT il testo fino alla serie di:2 numeri [serie "
            "compresa] in: |" },
        { kindNumber(RuleKind::Series), "F", "OUT",
            params({ "2", "0", "0", "1", "SRC", "1", "3", "0" }), List,
            "Estrae da  [Dest:D].SRC in [Dest:D].OUT il testo dalla posizione: 3 fino a fine "
            "stringa|" },
        { kindNumber(RuleKind::Series), "F", "OUT",
            params({ "2", "0", "0", "0", "x", "1", "3", "4" }), Print,
            "Estrae da [Org:T].F in<font color = \"#FF8030\"> [Dest:D].OUT il testo dalla "
            "posizione: 3 per 4 caratteri</font>" },
        { kindNumber(RuleKind::Expression), "2", "F", "A+B", List,
            " [Dest:D].F Expression: A+B Use Fields Dest.|" },
        { kindNumber(RuleKind::Expression), "1", "F", "A+B", Print,
            "<font color = \"#FF8030\"> [Dest:D].</font>F Expression: A+B" },
        // Record rules.
        { kindNumber(RuleKind::Renumber), " ", " ", params({ "ID", "1" }), List,
            "Rinumera a fine importazione [Dest:D].ID Parti da:1|" },
        { kindNumber(RuleKind::DiscardExisting), "A", "B", "", Print,
            "Scarta il record se il contenuto di [Org:T].A è presente in <font color = "
            "\"#FF8030\"> [Dest:D].B</font> " },
        { kindNumber(RuleKind::DeleteDuplicatesAtEnd), " ", "B", "", List,
            "Elimina record doppi a fine importazione: controllo su  [Dest:D].B|" },
        { kindNumber(RuleKind::Formats), " ", " ", "", List,
            "Formato date origine Long Long: Short: Speraratore:|" },
        { kindNumber(RuleKind::Formats), " ", " ", params({ "dddd", "dd/mm", "/" }), List,
            "Formato date origine Long Long:dddd Short:dd/mm Speraratore:/|" },
        { kindNumber(RuleKind::OriginFilter), " ", " ", params({ "A>1" }), List,
            "Filtro su [Org:T]. = 'A>1'|" },
        // Key updates.
        { kindNumber(RuleKind::KeyUpdate), " ", " ",
            params({ "K1\x01K2",
                "D1\x01"
                "D2",
                "0" }),
            List,
            "[APPEND/UPDATE/DELETE] [AGGIORNAMENTO] [Dest:D]. Campi Origine Chiave 'K1+K2' "
            "destinazione:'D1+D2'  se record presente aggiorna dati[se non presente aggiungi "
            "nuovo]|" },
        { kindNumber(RuleKind::KeyUpdate), "L1\x01L2\x01", " ",
            params({ "K", "D", "2", "0", "0", "0", "F1" }), Print,
            "[APPEND/UPDATE/DELETE] <b><font color = \"red\">[AGGIORNAMENTO]</font></b><font "
            "color = \"#FF8030\"> [Dest:D].</font>  Campi Origine Chiave 'K' destinazione:'<font "
            "color = \"#FF8030\">D</font>'  se record presente ignora record[se non presente "
            "continua senza aggiungere nuovo] UPDATE only change in:F1 Regole secondarie:L1  L2" },
        { kindNumber(RuleKind::KeyUpdate), " ", " ", params({ "K", "D", "3" }), List,
            "[APPEND/UPDATE/DELETE] Cancella da  [Dest:D]. i record collegati Campi Origine "
            "Chiave'K' destinazione:'D|" },
        { kindNumber(RuleKind::KeyUpdate), " ", " ", params({ "K", "D", "3" }), Print,
            "[APPEND/UPDATE/DELETE] Cancella da <font color = \"#FF8030\"> [Dest:D].</font>  i "
            "record collegati Campi Origine Chiave'K' destinazione:'<font color = "
            "\"#FF8030\">D</font>" },
        { kindNumber(RuleKind::JsonFile), " ", " ", "", List, "formato array JSON UTF-8|" },
        { kindNumber(RuleKind::JsonFile), " ", " ", params({ "1", "1" }), List,
            "JSON identato formato dataset JSON UTF-8|" },
        { kindNumber(RuleKind::DecimalSeparator), " ", " ", params({ "," }), List,
            "Formato separatore decimale:,|" },
        { kindNumber(RuleKind::StartQuery), " ", " ",
            params({ "delete\x03"
                     "from t",
                "x" }),
            List, "Query start: delete from t|" },
        { kindNumber(RuleKind::EndQuery), " ", " ", params({ "q" }), List, "Query End: q|" },
        { kindNumber(RuleKind::InitialFilter), " ", " ",
            "A=1\x03"
            "red",
            List, " Filtro OrigineA=1|" },
        { kindNumber(RuleKind::InitialFilter), " ", " ", "", List, " Filtro Origine|" },
        { kindNumber(RuleKind::QueryBeforePost), " ", " ", params({ "q\x03" }), List,
            "Query BeforePost: q |" },
        { kindNumber(RuleKind::QueryAfterPost), " ", " ", params({ "q" }), List,
            "Query AfterPost: q|" },
        { kindNumber(RuleKind::ColorAlert), " ", " ",
            "0\x03"
            "x",
            List, "Color Alert [ORG]: |" },
        { kindNumber(RuleKind::ColorAlert), " ", " ", "1", List, "Color Alert [DEST]: |" },
        { kindNumber(RuleKind::TableName), " ", "NT", "", List,
            "Nome Tabella Origine su| [Dest:D].NT" },
        { kindNumber(RuleKind::TableName), " ", "NT", "", Print,
            "Nome Tabella Origine su<font color = \"#FF8030\"> [Dest:D].NT</font>" },
        { kindNumber(RuleKind::DeleteOriginFile), " ", " ", "", List,
            "Cancella file origine dopo importazione|" },
        { kindNumber(RuleKind::ChangeOriginExtension), " ", " ", "", List,
            "Modifica estensione file origine dopo importazione|" },
        { kindNumber(RuleKind::MoveOriginFile), " ", " ", "", List,
            "Sposta file origine dopo importazione|" },
        { kindNumber(RuleKind::RestKeyFields), "ID;COD", " ", "", List,
            "Campi Chiave aggiornamento: ID;COD|" },
        { kindNumber(RuleKind::ShownFields), "A;B", "C", "", List,
            "Mostra Campi [ORG]: A;BMostra Campi [DEST:]C|" },
        { kindNumber(RuleKind::ShownFields), " ", " ", "", List, "|" },
        { kindNumber(RuleKind::RestProfiles), "P1", "P2", "", List,
            "Load Profile Rest ORG: P1 Load Profile Rest DEST: P2|" },
        { kindNumber(RuleKind::RestProfiles), " ", " ", "", List, "|" },
        { kindNumber(RuleKind::QueryParam), "P", "5", params({ "0", "1" }), List,
            ":P [Query/Stored Params] Value: 5 Richiedi conferma parametro prima "
            "dell'importazione|" },
        { kindNumber(RuleKind::QueryParam), " ", " ", "", List, ":  [Query/Stored Params] |" },
        { kindNumber(RuleKind::AskOriginDatabase), " ", " ", "", List, "Richiedi file origine|" },
        { kindNumber(RuleKind::SaveAsText), "C:\\out.csv", "1", "", List,
            "Salva in CSV con nome  e perscorso ORIGINE|" },
        { kindNumber(RuleKind::SaveAsText), "C:\\out.csv", "0", "", List,
            "Salva risultato in:C:\\out.csv|" },
        { kindNumber(RuleKind::SaveAsText), " ", "0", "", List, "|" },
        { kindNumber(RuleKind::Analysis), "C1", "Q", params({ "1", "AG", "Tit" }), Print,
            "Analisi dati su query:Q Campi Calcolati:C1 Campi Aggregazione:AG Titolo:Tit Apri "
            "all'avvio:" },
        { 64,
            "1\x04"
            "1",
            "SP", "exec x", List,
            "After execute stored procedure/function: SP  Exec: exec x open vertical grid|" },
        { 64,
            "0\x04"
            "0",
            "SP", "exec x", Print, "Before execute stored procedure/function: SP  Exec: exec x" },
        { kindNumber(RuleKind::RecordViewNames), " ", " ", "", Print, "Nomi campi" },
        { kindNumber(RuleKind::DestinationScript), " ", " ",
            params({ "a\x03"
                     "b" }),
            List, "Script on DEST: a b|" },
        { kindNumber(RuleKind::ScriptParam), "V", " ",
            params({ "1+\x03"
                     "2" }),
            Print, "VarName:V Value: 1+ 2" },
        { kindNumber(RuleKind::CopyFields), "NOME", "NAME", k1({ "0" }), List,
            "[Org:T].NOME| [Dest:D].NAME" },
        // An empty piece between two separators is no token.
        { kindNumber(RuleKind::Replace), "F", "F",
            "1\x04\x04"
            "a\x04"
            "b\x04",
            List, "Sostituisci a con b in  [Dest:D].F|" },
        // No alternative links: no heading for them.
        { kindNumber(RuleKind::KeyUpdate), " ", " ", params({ "K", "D", "1", "0" }), List,
            "[APPEND/UPDATE/DELETE] [AGGIORNAMENTO] [Dest:D]. Campi Origine Chiave 'K' "
            "destinazione:'D'  se record presente ignora record[se non presente continua senza "
            "aggiungere nuovo]|" },
        { kindNumber(RuleKind::LookupAccept), "ID" + E, "X",
            params({ "0", "1", "CLI", "ID\x01", "N", "0", "0", "\x01", "0", "1" }), Print,
            "Accetta record se <B>LOOKUP</B> DEST.CLI->Ricerca(\"ID\",\"[Org:T].'ID'\")  "
            "Altrimenti "
            "se non trovato scarta il record" },
        // No drawer: no words.
        { 0, "X", "Y", "", List, "|" },
        { kindNumber(RuleKind::Unused2), "X", "Y", "", Print, "" },
        { kindNumber(RuleKind::LookupExtractBetween), "X", "Y", "", List, "|" },
        { 74, "X", "Y", "", Print, "" },
        // Composed by the printing.
        { kindNumber(RuleKind::Demo), "X", "Y", "", Print, "Imposta per demo [Org:T].X" },
        { kindNumber(RuleKind::ApplyRestUpdates), "X", "Y", "", Print,
            "<b><font color = \"red\">ApplyUpdates after import/updates</font></b>" },
        // Worded by the rule list itself; printed with the same words.
        { kindNumber(RuleKind::Demo), "X", "Y", "", List, "Imposta per demo [Org:T].X|" },
        { kindNumber(RuleKind::ApplyRestUpdates), "X", "Y", "", List,
            "ApplyUpdates after import/updates/delteting REST|" },
        { kindNumber(RuleKind::SaveOriginChanges), " ", " ", "", List, "Save ORIGINE|" },
        { kindNumber(RuleKind::SaveOriginChanges), " ", " ", "", Print, "Save ORIGINE" },
        { kindNumber(RuleKind::RepeatLast), "A;B", " ", "", List,
            "if Origin Field is empty, repeat the last assigned value:[A;B]|" },
        { kindNumber(RuleKind::RepeatLast), "<A>", " ", "", Print,
            "if Origin Field is empty, repeat the last assigned value:[&lt;A>]" },
        // A single origin field followed by the joiner the destination drag writes.
        { kindNumber(RuleKind::CopyFields), "NOME\x05",
            "NAME\x05"
            "0\x05",
            "", List, "[Org:T].NOME| [Dest:D].NAME" },
    };
    // The exact comparison and the well-formedness test both walk this list, so a new row is
    // covered by both. A List row is printed in the second one as well, even though its expected
    // text says nothing about the markup.
    return r;
}

// The checks are non-fatal, so one run reports all the rows that differ. Comparing std::string
// values makes a failure show readable UTF-8 text, and the kind and mode name the row, which has
// no other label.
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
    // XML allows a single root element, while a printed line can be bare text or hold several tags
    // side by side; the added r element makes both acceptable. It adds no characters of its own to
    // the result.
    QXmlStreamReader xml(QStringLiteral("<r>") + markup + QStringLiteral("</r>"));
    QString text;
    // atEnd also turns true once the reader has met an error, so broken markup ends the loop
    // instead of spinning in it.
    while (!xml.atEnd()) {
        xml.readNext();
        // Only character data is kept. Tags drop out, and escapes come back as the characters they
        // stand for, so "&lt;" counts as "<" and can be compared with the list text, which holds
        // the plain character.
        if (xml.isCharacters())
            text += xml.text();
    }
    // The string is written only on failure, so the caller must pass a valid pointer to an empty
    // string and can then take "still empty" as success.
    if (xml.hasError())
        *error = xml.errorString();
    // After an error this is just the text read up to that point, so look at the error before
    // relying on the words.
    return text;
}

TEST(RuleTexts, PrintMarkupOfEveryRowIsWellFormed)
{
    // Rows of both modes are printed here. For a List row this is the one place where its own
    // parameters pass through the print path, since the exact comparison only draws it.
    for (const Row& r : rows()) {
        const TDrawRules draw(&kOrigin);
        const QString line
            = draw.printLine(rule(r.kind, r.origin, r.destination, r.parameters), kPrefixes);
        // Declared inside the loop so that an error from one row can't carry over to the next.
        QString error;
        // The words are dropped on purpose: this test asks only whether the line parses, and the
        // printed text itself is pinned by the Print rows.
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
    // The prefixes carry markup characters as well, because they are put into the line like the
    // rule's own texts and need the same escaping.
    const RulePrefixes prefixes { "[Org:<a&b>].", " [Dest:\"x\"]." };
    // Each part catches a different slip. The unmatched tags would break the parse if they went
    // out raw. The "&amp;" would parse without an error if left raw, but come back as a lone "&",
    // so the missing escape shows up only in the word comparison further down.
    const QString nasty = QStringLiteral("<i>&amp;\"'</b>");
    // Plain numbers are used so that kinds without a drawer are reached too. The table expects no
    // words for 0 and 74, and there the check comes down to two empty strings being equal.
    for (int kind = 0; kind <= 74; ++kind) {
        // The empty string tests how each kind copes with no tokens at all. The long list supplies
        // many positions, mostly "1" to switch options on, with markup characters in the second
        // and third, where several kinds keep a text that is shown.
        for (const QString& par : { QString(),
                 params({ "1", "<x>", "&", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1",
                     "1" }) }) {
            const tRegola rl = rule(kind, nasty, nasty, par);
            // The same rule and renderer give both the print line and, below, the list texts, so a
            // difference between them can only come from the mode.
            const QString line = draw.printLine(rl, prefixes);
            QString error;
            const QString words = xmlText(line, &error);
            // Checked before the exceptions below are applied, so the kinds left out of the word
            // comparison must still print well-formed markup.
            EXPECT_TRUE(error.isEmpty()) << "kind " << kind << ": " << error.toStdString();
            const RuleText t = draw.draw(rl, prefixes);
            // Not each kind uses the same words in both modes. Printing a field-to-field rule adds
            // an arrow that the list's two texts don't contain, and ApplyRestUpdates prints
            // "ApplyUpdates after import/updates" while the list goes on with "/delteting REST".
            // Comparing such kinds here would fail by design; a kind belongs in this condition
            // only if its words really differ.
            if (kind != RuleKind::CopyFields && kind != RuleKind::LookupField
                && kind != RuleKind::Demo && kind != RuleKind::ApplyRestUpdates) {
                // The list splits some sentences over its two texts while printing writes one
                // line, so the halves are joined first. TableName is such a case: "Nome Tabella
                // Origine su" is the main text and the destination field the second.
                QString list = t.main.plain() + t.second.plain();
                QString printed = words;
                // Print mode puts a bold LOOKUP heading before these two kinds that the list
                // doesn't show. It is taken out here; the texts fed in don't contain that word, so
                // nothing else is lost.
                if (kind == RuleKind::Lookup || kind == RuleKind::LookupAccept)
                    printed.remove(QStringLiteral("LOOKUP"));
                // Print mode sets extra blanks around a coloured destination field, so blanks are
                // left out on both sides. This test therefore says nothing about spacing, which is
                // pinned by the exact texts of the table.
                list.remove(u' ');
                // Kinds that show their stored parameters whole keep the separators there;
                // markup cannot hold control characters.
                list.removeIf([](QChar c) { return c.unicode() < 0x20; });
                printed.remove(u' ');
                // Still compares the order and spelling of all the visible characters, including
                // the markup characters of the texts, which must have survived escaping and
                // parsing unchanged.
                EXPECT_EQ(list, printed) << "kind " << kind;
            }
        }
    }
}

TEST(RuleTexts, KindOneWithoutAnOriginDatasetHasNoWords)
{
    // The false flag is what matters: the renderer has field info to ask, and that info answers
    // that there is no origin dataset.
    const Fields none({}, false);
    const TDrawRules draw(&none);
    const RuleText t
        = draw.draw(rule(kindNumber(RuleKind::CopyFields), "NOME", "NAME", ""), kPrefixes);
    EXPECT_TRUE(t.main.plain().isEmpty());
    EXPECT_TRUE(t.second.plain().isEmpty());
    // The mark is set even though no words are drawn, so finding out which destination field a
    // rule uses doesn't depend on an origin being present.
    EXPECT_EQ(QStringLiteral("NAME"), t.destinationMark);
}

TEST(RuleTexts, KindOneIconsAndMarks)
{
    const TDrawRules draw(&kOrigin);
    // Two origin fields and a destination that ends in the joiner, with four tokens of which the
    // last is "1". The rule below has one field, a bare destination and no parameters, so the two
    // calls show the opposite values of each icon and flag.
    const RuleText joined
        = draw.draw(rule(kindNumber(RuleKind::CopyFields), "NOME" + J + "COGNOME" + J, "NAME" + J,
                        k1({ "0", "0", "0", "1" })),
            kPrefixes);
    EXPECT_EQ(1, joined.icon);
    EXPECT_TRUE(joined.joinedOrigin);
    EXPECT_EQ(11, joined.secondIcon);
    // The destination is stored as NAME followed by U+0005, but the mark is the bare name. The
    // lookup kinds differ for the origin: their mark keeps the stored separators.
    EXPECT_EQ(QStringLiteral("NAME"), joined.destinationMark);

    // The joiner after a single name, as a field drag writes it, must not make the rule count as
    // joined: the text splits into one piece, so the icon is 0 and joinedOrigin stays false.
    const RuleText single
        = draw.draw(rule(kindNumber(RuleKind::CopyFields), "NOME" + J, "NAME", ""), kPrefixes);
    EXPECT_EQ(0, single.icon);
    EXPECT_FALSE(single.joinedOrigin);
    // Here -1 means that there is no icon to show.
    EXPECT_EQ(-1, single.secondIcon);
}

TEST(RuleTexts, LookupsHaveNoIconAndMarkBothFields)
{
    const TDrawRules draw(&kOrigin);
    // Both kinds go through the same checks because they share the same mark handling, although
    // their parameters are laid out differently.
    for (int kind : { kindNumber(RuleKind::Lookup), kindNumber(RuleKind::LookupAccept) }) {
        // A single token is far fewer than a stored lookup has. The marks must come out all the
        // same, as they are taken from the rule's two fields and not from its parameters.
        const RuleText t = draw.draw(rule(kind, "A" + E, "B", params({ "0" })), kPrefixes);
        EXPECT_EQ(-1, t.icon) << kind;
        // The mark keeps the U+0001 after the name, so code that compares it with a field name has
        // to allow for the separator. The explicit QString gives the check a plain string type,
        // whatever type the concatenation yields.
        EXPECT_EQ(QString("A" + E), t.originMark) << kind;
        EXPECT_EQ(QStringLiteral("B"), t.destinationMark) << kind;
    }
}

TEST(RuleTexts, Conditions)
{
    // Indexes 0 to 8 have a phrase; 9 and -1 lie just outside that range and must give an empty
    // text rather than a neighbour's phrase. The value appears in quotes for 2 to 6 and is ignored
    // by the others. Each phrase starts with a blank so it can follow a field name directly, and 3
    // and 6 have two blanks before the quote. In the table, CopyIntoFollowing with index 5 and
    // value v shows "C2 è diverso dal valore 'v'".
    const struct {
        int index;
        // Held as UTF-8 bytes and converted with fromUtf8 in the loop, since several phrases
        // contain an accented letter.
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
    // The same value is passed for each index, so a phrase that should leave it out would show a
    // stray v.
    for (const auto& c : cases)
        EXPECT_EQ(QString::fromUtf8(c.expected), TDrawRules::GetCondizione(c.index, "v"))
            << c.index;
}

TEST(RuleTexts, FixSeparatorShowsStoredLineBreaksAsBlanks)
{
    // Each U+0003 becomes exactly one blank, the last one included, so the result ends in a blank.
    // The table shows the same in the rule texts: the BeforePost query stored as q and U+0003
    // expects "q " at its end. The literal is cut after the escapes because the 1 and the f that
    // follow would otherwise be read as part of them.
    EXPECT_EQ(QStringLiteral("select 1 from t "),
        TDrawRules::FixSeparator(QStringLiteral("select\x03"
                                                "1\x03"
                                                "from t\x03")));
    // A text with no stored breaks comes back unchanged, with no blank added at its end.
    EXPECT_EQ(QStringLiteral("no breaks"), TDrawRules::FixSeparator(QStringLiteral("no breaks")));
}

// The rule list shows no table prefixes unless asked: the counter's caption then stands apart
// from its field, in each mode.
TEST(RuleTexts, TheCounterCaptionStandsApartFromItsFieldWithoutTheTablePrefixes)
{
    const TDrawRules draw(&kOrigin);
    // The third token is "0" here, so the phrase " solo se vuoto" that the table's row with "1"
    // expects is missing from both results.
    const tRegola rl
        = rule(kindNumber(RuleKind::AutoIncrement), " ", "ID", params({ "100", "0", "0" }));
    // With prefixes, the blank between caption and field comes from " [Dest:D]." itself. An empty
    // prefix brings none, so one has to be put in, or the text would read "AutoIncrementaID".
    EXPECT_EQ(draw.draw(rl, RulePrefixes {}).main.plain(),
        QStringLiteral(" AutoIncrementa ID partendo da 100"));
    // In print the blank stands before the font tag, outside the coloured part. With a prefix it
    // is inside, as the first character of the coloured text, so the caption must not add a second
    // one in that case.
    EXPECT_EQ(draw.printLine(rl, RulePrefixes {}),
        QStringLiteral(" AutoIncrementa <font color = \"#FF8030\">ID</font>  partendo da 100"));
}

} // namespace

} // namespace ruletextstest
