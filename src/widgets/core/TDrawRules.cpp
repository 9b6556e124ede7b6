/*
 * Turns a stored rule into the words shown in the rule list or printed. TDrawRules::draw builds a
 * Draw for the rule and picks a drawer by rule.Tipo; the drawer fills the main and second texts,
 * the icon and the names to mark in the field lists. Parameters are read by position from the
 * token list or through the decoders of ruleparams. Each text is a row of runs, so one drawer
 * serves both outputs: plain() skips tags and print-only runs, markup() skips list-only runs and
 * balances the tags. printLine calls draw and adds the heading, arrow and closing tags that print
 * mode needs.
 */
#include "widgets/core/TDrawRules.h"

#include "platform/rtl/TextMarks.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "project/core/LoadRuleParams.h"
#include "project/core/LookupRuleParams.h"
#include "project/core/RuleParams.h"
#include "project/core/RunRuleParams.h"
#include "project/core/ValueRuleParams.h"
#include "project/core/tRegola.h"

using plat::txt;

namespace rules {

namespace {

using ruleparams::TokenList;
namespace marks = plat::marks;

// Both openers have the tag name "font", so a plain "</font>" closes whichever of them was opened
// last.
const QString kDestFont = QStringLiteral("<font color = \"#FF8030\">");
const QString kRedFont = QStringLiteral("<font color = \"red\">");

// One drawing: the rule, its tokens and the prefixes, with the pieces most kinds share.
struct Draw {
    // The rule and the prefixes are held by reference and must outlive the Draw; draw hands back a
    // copy of `out` alone.
    const tRegola& rule;
    const RulePrefixes& prefixes;
    // Parametri cut at the separator that draw picks for the kind. The drawers read its positions
    // from 1 up, and the same position means different things in different kinds.
    TokenList tok;
    RuleText out;

    // The destination prefix; in print mode it opens the destination's orange font.
    void destPrefix(FormattedText& t) const { t.tag(kDestFont).text(prefixes.destination); }
    // After a destination field: closes the orange font (print mode "</font> "), with
    // `listText` in list mode.
    static void closing(FormattedText& t, const QString& listText = QString())
    {
        // markup() drops a "</font>" that has no open font, so drawers may call this after an
        // origin field as well. The print-only blank is written in either case.
        t.tag(QStringLiteral("</font>")).printOnly(QStringLiteral(" ")).listOnly(listText);
    }
    // The prefix of a field that is the destination one when `dest`, else the origin one.
    void sidePrefix(FormattedText& t, bool dest) const
    {
        // The font is closed before the field's name is written, so print mode colours the prefix
        // alone and puts a blank between prefix and name.
        if (dest) {
            destPrefix(t);
            closing(t);
        } else {
            t.text(prefixes.origin);
        }
    }
};

QString listItems(const QString& s)
{
    // Every item is followed by U+0001: shown with "," between them.
    QStringList items = s.split(marks::EmptyMark);
    // The mark after the last item leaves one empty piece at the end of the split: A, mark, B,
    // mark gives "A", "B" and "", shown as "A,B". One empty piece is removed, and empty items in
    // the middle stay. An empty text gives an empty result.
    if (!items.isEmpty() && items.last().isEmpty())
        items.removeLast();
    return items.join(u',');
}

int wholeNumber(const TokenList& t, int n)
{
    // Text that is not a whole number reads as 0, so a blank type or mode falls into its caller's
    // case 0.
    return t.raw(n).trimmed().toInt();
}

// Kind 1: field to field, or a joined list of origin fields and separator texts.
void drawSingle(Draw& d, const RuleFieldInfo* info)
{
    const QString& org = d.rule.Origine;
    const QString& dst = d.rule.Destinazione;
    // The destination may carry a joiner and a flag after the field's name. With TOTALE, joiner,
    // "1" the field is TOTALE and the append note is on; without a joiner the whole text is the
    // name and the parameters alone decide on the append.
    const int join = int(dst.indexOf(marks::JoinMark));
    const QString destField = join < 0 ? dst : dst.left(join);
    const ruleparams::CopyFieldsParams options
        = ruleparams::CopyFieldsParams::decode(d.rule.Parametri);
    const bool append = options.append || (join >= 0 && dst.mid(join + 1).startsWith(u'1'));
    // A joiner in last place does not make a list. Writing the joiner as |, "A|" has its first
    // joiner at 1 and 1 < 1 fails, so it is a single name; "A|B" gives 1 < 2 and is a list.
    const int firstJoin = int(org.indexOf(marks::JoinMark));
    const bool joined = firstJoin >= 0 && firstJoin < org.size() - 1;
    // The drag from the destination list writes the joiner after a single name; the mark
    // names the field alone, so the field lists' selection still finds the rule.
    d.out.originMark = !joined && org.endsWith(marks::JoinMark) ? org.chopped(1) : org;
    d.out.destinationMark = destField;
    // The marks are already set at this point, so without an origin dataset the rule can still be
    // found from the field lists, although its two texts stay empty.
    if (!info || !info->hasOriginDataset())
        return;
    const bool trim = options.trim;
    // Writes the piece as an origin field and tells whether it was one. On false nothing has been
    // written, so the loop below can add the same piece as separator text.
    auto field = [&](const QString& name) {
        const int cat = info->originFieldCategory(name);
        if (cat < 0)
            return false;
        d.out.main.text(d.prefixes.origin);
        // TRIM is shown for fields of category 0 alone; a field of another category keeps its bare
        // name even with the option on.
        if (trim && cat == 0)
            d.out.main.text(QStringLiteral("TRIM(") + name + u')');
        else
            d.out.main.text(name);
        return true;
    };
    // Pieces known to the origin dataset get the prefix, and the others are taken as text between
    // fields. With prefix "ORG:" and fields A and B, the pieces A, " - ", B read "ORG:A - ORG:B".
    // Empty pieces from doubled joiners are skipped.
    if (joined) {
        for (const QString& piece : org.split(marks::JoinMark, Qt::SkipEmptyParts))
            if (!field(piece))
                d.out.main.text(piece);
        d.out.icon = 1;
        d.out.joinedOrigin = true;
    } else {
        // A single name may carry the joiner the field drag writes after it: the name is
        // shown without the control character.
        QString name = org;
        if (name.endsWith(marks::JoinMark))
            name.chop(1);
        // A single name is shown with the origin prefix even when the dataset does not have it.
        // Its category is then -1, which just leaves TRIM out.
        const bool trimmed = trim && info->originFieldCategory(name) == 0;
        d.out.main.text(d.prefixes.origin);
        d.out.main.text(trimmed ? QStringLiteral("TRIM(") + name + u')' : name);
    }
    FormattedText& s = d.out.second;
    // The font opened here stays open through the notes that follow. printLine adds the closing
    // tag for this kind after the second text.
    d.destPrefix(s);
    s.text(destField);
    if (append)
        s.text(txt("R10", " aggiunge al contenuto già presente"));
    // The stored "0" and the empty mark both read as no format.
    const QString& format = options.format;
    if (!format.isEmpty() && format != QStringLiteral(" ") && format != QString(marks::EmptyMark))
        s.text(QStringLiteral(" {") + format + QStringLiteral(" }"));
    // The note is written for a single origin field; a joined list leaves it out even when the
    // option is set.
    if (options.onlyIfEmpty && !joined)
        s.text(QStringLiteral(" [DEST. ") + txt("R73", "solo se vuoto") + u']');
    if (options.ignoreOnUpdate)
        s.text(plat::txt("TDrawRules_IgnoraRegolaPerProgettoDiAggiornamen",
            " Ignora regola per progetto di aggiornamento destinazione"));
    if (options.swap)
        d.out.secondIcon = 11;
}

QString acceptCaption(int category, int index)
{
    // The index is a position in the category's own table, and the tables differ: index 2 is "è
    // uguale al valore" in category 0, "Uguale" in category 1 and "è vuoto" in category 3. The
    // position comes from the rule's stored parameters, so moving an entry would change what
    // existing rules say.
    QStringList t;
    switch (category) {
    case 0:
        t = { txt("R200", "è vuoto"), txt("R201", "non è vuoto"), txt("R202", "è uguale al valore"),
            txt("R203", "contiene il valore"), txt("R204", "inizia con il valore"),
            txt("R205", "è diverso dal valore"), txt("R07", " non contiene il valore "),
            txt("R08", " contiene solo numeri"), txt("R206", "contiene solo caratteri") };
        break;
    case 1:
        t = { txt("R207", "Maggiore"), txt("R208", "Minore"), txt("R209", "Uguale"),
            txt("R200", "è vuoto"), txt("R201", "non è vuoto") };
        break;
    case 2:
        t = { txt("R200", "è vuoto"), txt("R201", "non è vuoto"), txt("R202", "è uguale al valore"),
            txt("R210", "è maggiore di"), txt("R211", "è minore di"),
            txt("R212", "è diverso dal valore") };
        break;
    case 3:
        t = { QStringLiteral("True"), QStringLiteral("False"), txt("R200", "è vuoto"),
            txt("R201", "non è vuoto"), txt("R213", "Vuoto o Falso"), txt("R214", "Vuoto o Vero") };
        break;
    default:
        break;
    }
    // An unknown category leaves the table empty, so it gives an empty caption, as does an index
    // outside the table.
    return index >= 0 && index < t.size() ? t[index] : QString();
}

// Kinds 13 and 14: accept the origin record, or save the destination record, under a
// condition on one field.
void drawAccept(Draw& d, bool destination)
{
    FormattedText& m = d.out.main;
    const QString heading
        = destination ? txt("R216", "Salva record se") : txt("R215", "Accetta record se");
    m.tag(QStringLiteral("<b>")).tag(kRedFont).text(heading).text(QStringLiteral(" "));
    m.tag(QStringLiteral("</font>")).tag(QStringLiteral("</b>"));
    const ruleparams::AcceptParams p = ruleparams::AcceptParams::decode(d.rule.Parametri);
    const int category = p.page;
    // With a category outside 0 to 3 the heading is all that is shown, and no field is marked.
    if (category < 0 || category > 3)
        return;
    if (destination) {
        d.destPrefix(m);
        m.text(d.rule.Destinazione);
        d.closing(m, QStringLiteral(" "));
        d.out.destinationMark = d.rule.Destinazione;
    } else {
        m.text(d.prefixes.origin).text(d.rule.Origine).text(QStringLiteral(" "));
        d.out.originMark = d.rule.Origine;
    }
    const int index = p.condition;
    m.text(acceptCaption(category, index));
    const bool value = d.tok.has(3);
    const QString& v = p.value;
    // In categories 0 and 2 the indexes 0 and 1 are the empty tests, which take no value. In
    // category 1 the comparisons are 0 to 2 and the empty tests come after them, so its value is
    // joined with "del": index 0 with value 5 reads "Maggiore del 5". Category 3 shows no value.
    if (value && (category == 0 || category == 2) && index > 1)
        m.text(QStringLiteral(" ") + v);
    else if (value && category == 1 && index >= 0 && index <= 2)
        m.text(plat::txt("TDrawRules_Del", " del ") + v);
}

// Kind 16: the text between two markers of the origin field.
void drawSubstring(Draw& d)
{
    FormattedText& m = d.out.main;
    m.text(txt("R225", "Copia in") + u' ');
    d.destPrefix(m);
    m.text(d.rule.Destinazione);
    d.closing(m, QStringLiteral(" "));
    m.text(txt("R226", "il testo estratto da") + u' ' + d.prefixes.origin + d.rule.Origine + u' ');
    // An empty mark as first marker stands for the start of the field, and as second marker for
    // its end. An empty mark and ";" read "tra'inizio campo' e ';'".
    const QString from
        = d.tok.raw(1) == QString(marks::EmptyMark) ? txt("R228", "inizio campo") : d.tok.raw(1);
    const QString to
        = d.tok.raw(2) == QString(marks::EmptyMark) ? txt("R229", "fine campo") : d.tok.raw(2);
    m.text(txt("R227", "tra") + u'\'' + from + QStringLiteral("' ") + txt("R230", "e")
        + QStringLiteral(" '") + to + u'\'');
    if (d.tok.flag(3))
        m.text(u' ' + txt("R231", "[Controllo case sensitive]"));
    const int notFound = d.tok.number(4);
    m.text(QStringLiteral(" "));
    // A number other than 0 and 1 adds no note. In the same way the condition below is written for
    // 1 and 2 and left out for other numbers.
    if (notFound == 0)
        m.text(txt("R220", "[se non trova lascia vuoto il campo]"));
    else if (notFound == 1)
        m.text(txt("R221", "[se non trova mette tutto il contenuto del campo]"));
    const int when = d.tok.number(5);
    if (when == 1)
        m.text(u' ' + txt("R223", "{Esegui se il campo contiene solo numeri}"));
    else if (when == 2)
        m.text(u' ' + txt("R224", "{Esegui se il campo contiene solo caratteri}"));
    d.out.originMark = d.rule.Origine;
    d.out.destinationMark = d.rule.Destinazione;
}

// Kinds 17 and 68: the lookup call; `first` is the token of the table side.
FormattedText lookupCall(const Draw& d, int first)
{
    // The positions count from the table side: +1 the table, +2 the fields searched, +5 and +6 a
    // search text given in the rule, +7 to +9 the options. drawLookup starts at 1. drawLookAccept
    // starts at 2, because its token 1 chooses between accept and discard, so every later position
    // moves up by one.
    const TokenList& t = d.tok;
    FormattedText c;
    switch (t.number(first)) {
    case 0:
        c.text(QStringLiteral("ORG."));
        break;
    case 1:
        c.text(QStringLiteral("DEST."));
        break;
    case 2:
        c.text(QStringLiteral("AUX."));
        break;
    default:
        break;
    }
    QString searched;
    // With the flag on, the search text comes from the tokens, its empty marks turned into commas
    // on a copy. Otherwise it is built from the rule's origin fields: with prefix "ORG:" the
    // fields A and B give "ORG:'A,B'", double quotes included.
    if (t.flag(first + 5))
        searched = QString(t.text(first + 6)).replace(marks::EmptyMark, u',');
    else
        searched
            = u'"' + d.prefixes.origin + u'\'' + listItems(d.rule.Origine) + QStringLiteral("'\"");
    // For side 2, table T, searched field ID and origin field COD this reads
    // AUX.T->Ricerca("ID","ORG:'COD'") with a blank after it, which the option notes rely on.
    c.text(t.text(first + 1) + QStringLiteral("->") + txt("L04", "Ricerca") + QStringLiteral("(\"")
        + listItems(t.text(first + 2)) + QStringLiteral("\",") + searched + QStringLiteral(") "));
    // The option notes are written when both tokens after the searched fields are there; a shorter
    // parameter text ends with the call itself.
    if (t.has(first + 3) && t.has(first + 4)) {
        const int chars = wholeNumber(t, first + 7);
        // The count is compared as stored text: "0" hides the note, while "5" reads "Confronta 5
        // caratteri".
        if (t.has(first + 7) && t.raw(first + 7) != QStringLiteral("0"))
            c.text(txt("L01", "Confronta") + u' ' + QString::number(chars) + u' '
                + txt("R58", "caratteri"));
        if (t.flag(first + 8))
            c.text(u' ' + txt("L02", "Altrimenti se non trovato scarta il record"));
        if (t.flag(first + 9))
            c.text(QStringLiteral(" [")
                + txt("L90", "Elimina spazi inizio/fine campi testo ricerca") + u']');
    }
    return c;
}

void lookupMarker(FormattedText& m)
{
    // The word is print-only and plain() skips the tags, so list mode shows nothing for this
    // marker.
    m.tag(QStringLiteral("<B>")).printOnly(QStringLiteral("LOOKUP")).tag(QStringLiteral("</B>"));
    m.printOnly(QStringLiteral(" "));
}

void drawLookup(Draw& d)
{
    FormattedText& m = d.out.main;
    lookupMarker(m);
    d.destPrefix(m);
    m.text(d.rule.Destinazione);
    d.closing(m);
    // Token 4 sits between the search tokens (1 to 3) and the options (6 to 10) of the call, so it
    // is written here; lookupCall just checks that it is there.
    m.text(QStringLiteral(" = [") + d.tok.text(4) + QStringLiteral("] = "));
    m.append(lookupCall(d, 1));
    // The drawer sets the icon itself because draw sets none after it. The same holds for
    // drawLookAccept.
    d.out.icon = -1;
    d.out.originMark = d.rule.Origine;
    d.out.destinationMark = d.rule.Destinazione;
}

void drawLookAccept(Draw& d)
{
    FormattedText& m = d.out.main;
    // Token 1 decides the wording: 0 reads as accepting the record, another number as discarding
    // it. The lookup call then starts at token 2.
    m.text(d.tok.number(1) != 0 ? plat::txt("TDrawRules_ScartaRecordSe", "Scarta record se ")
                                : plat::txt("TDrawRules_AccettaRecordSe", "Accetta record se "));
    lookupMarker(m);
    m.append(lookupCall(d, 2));
    d.out.icon = -1;
    d.out.originMark = d.rule.Origine;
    d.out.destinationMark = d.rule.Destinazione;
}

void drawLookupField(Draw& d)
{
    // This two-part text serves draw. printLine changes the kind to Lookup before drawing, so the
    // printed line has the words of drawLookup instead.
    const ruleparams::LookupFieldParams p = ruleparams::LookupFieldParams::decode(d.rule.Parametri);
    d.out.main.text(u'[' + p.table + QStringLiteral("].") + d.rule.Origine);
    d.destPrefix(d.out.second);
    d.out.second.text(d.rule.Destinazione);
    d.closing(d.out.second);
    d.out.originMark = d.rule.Origine;
    d.out.destinationMark = d.rule.Destinazione;
}

void drawAutoInc(Draw& d)
{
    FormattedText& m = d.out.main;
    m.text(u' ' + txt("R70", "AutoIncrementa"));
    // The list's prefix starts with its own blank; without it the caption would run into the
    // field's name ("AutoIncrementID").
    if (!d.prefixes.destination.startsWith(u' '))
        m.text(QStringLiteral(" "));
    d.destPrefix(m);
    m.text(d.rule.Destinazione);
    d.closing(m);
    const ruleparams::AutoIncrementParams p
        = ruleparams::AutoIncrementParams::decode(d.rule.Parametri);
    // The start number is shown only when the count does not go on from the last number inserted.
    if (p.continueFromLast)
        m.text(u' ' + txt("R71", "partendo da ultimo numero inserito"));
    else
        m.text(u' ' + txt("R72", "partendo da") + u' ' + p.start);
    if (p.onlyIfEmpty)
        m.text(u' ' + txt("R73", "solo se vuoto"));
    // For this kind Origine holds a variable's name and not a field, so no origin mark is set. An
    // empty text or a single blank means there is no variable.
    const QString& var = d.rule.Origine;
    if (!var.isEmpty() && var != QStringLiteral(" "))
        m.text(QStringLiteral(" VarName#") + var + u'#');
    d.out.destinationMark = d.rule.Destinazione;
}

void drawIncrement(Draw& d)
{
    FormattedText& m = d.out.main;
    m.text(txt("R32", "inserisci in") + u' ');
    d.destPrefix(m);
    m.text(d.rule.Destinazione);
    d.closing(m);
    // With prefixes "ORG:" and "DEST:", origin NUM, destination TOT and step 5, the list reads
    // "inserisci in DEST:TOT il contenuto di ORG:NUM incrementato del valore 5".
    m.text(u' ' + txt("R33", "il contenuto di") + u' ' + d.prefixes.origin + d.rule.Origine + u' '
        + txt("R100", "incrementato del valore") + u' '
        + ruleparams::IncrementParams::decode(d.rule.Parametri).step);
    d.out.originMark = d.rule.Origine;
    d.out.destinationMark = d.rule.Destinazione;
}

void drawFixed(Draw& d)
{
    FormattedText& m = d.out.main;
    m.text(txt("R102", "Imposta il campo") + u' ');
    d.destPrefix(m);
    // A bare tag instead of closing(): the font ends after the prefix and print mode gets no blank
    // between prefix and name.
    m.tag(QStringLiteral("</font>"));
    m.text(d.rule.Destinazione);
    const ruleparams::FixedValueParams p = ruleparams::FixedValueParams::decode(d.rule.Parametri);
    // Options 1 to 3 name a date worked out from the current day or year, so the stored value and
    // the only-if-empty note are not shown. Another option number is shown as a fixed value.
    switch (p.option) {
    case 1:
        m.text(plat::txt("TDrawRules_ATODAY", " a TODAY"));
        break;
    case 2:
        m.text(plat::txt("TDrawRules_AlPrimoGiornoAnnoCorrente", " al primo giorno anno corrente"));
        break;
    case 3:
        m.text(plat::txt(
            "TDrawRules_AllUltimoGiornoAnnoCorrente", " all'ultimo giorno anno corrente"));
        break;
    default:
        m.text(u' ' + txt("R103", "al valore fisso") + u' ' + p.value);
        if (p.onlyIfEmpty)
            m.text(u' ' + txt("R73", "solo se vuoto") + QStringLiteral("!!!"));
    }
    d.out.destinationMark = d.rule.Destinazione;
}

void drawReplace(Draw& d)
{
    FormattedText& m = d.out.main;
    // Token 1 picks the side, and with it the prefix and whether the destination is marked too.
    // The field's name is written from Origine on both sides.
    const bool dest = d.tok.number(1) == 1;
    m.text(txt("L10", "Sostituisci") + u' ' + d.tok.text(2) + u' ' + txt("L11", "con") + u' '
        + d.tok.text(3) + u' ' + txt("L12", "in") + u' ');
    d.sidePrefix(m, dest);
    m.text(d.rule.Origine);
    d.out.originMark = d.rule.Origine;
    if (dest)
        d.out.destinationMark = d.rule.Destinazione;
}

void drawAppend(Draw& d)
{
    FormattedText& m = d.out.main;
    const bool dest = d.tok.number(1) == 1;
    // Flag 4 chooses between two layouts. With it, tokens 5 to 7 give the filling text, the length
    // and the side; without it, tokens 2 and 3 give the texts added in front and behind, and an
    // empty one is left out.
    if (d.tok.flag(4)) {
        m.text(plat::txt("TDrawRules_CompletaCon", "Completa con '") + d.tok.text(5)
            + QStringLiteral("' "));
        // A length that starts with "0" means the whole field, so the first character alone is
        // tested: "0" reads "All Field" and "10" reads "10 caratteri". With text X, length 10 and
        // side "1" the result is "Completa con 'X' 10 caratteri RIGHT in ".
        m.text(d.tok.raw(6).startsWith(u'0')
                ? plat::txt("TDrawRules_AllField", " All Field")
                : d.tok.text(6) + plat::txt("TDrawRules_Caratteri", " caratteri"));
        m.text(d.tok.raw(7).startsWith(u'0') ? QStringLiteral(" LEFT") : QStringLiteral(" RIGHT"));
        m.text(plat::txt("TDrawRules_In", " in "));
    } else {
        if (!d.tok.text(2).isEmpty())
            m.text(txt("L13", "Aggiungi davanti") + QStringLiteral("  ") + d.tok.text(2));
        if (!d.tok.text(3).isEmpty())
            m.text(u' ' + txt("L14", "Aggiungi dietro") + u' ' + d.tok.text(3));
        m.text(u' ' + txt("L12", "in") + QStringLiteral("  "));
    }
    d.sidePrefix(m, dest);
    m.text(d.rule.Origine);
    d.out.originMark = d.rule.Origine;
    if (dest)
        d.out.destinationMark = d.rule.Destinazione;
}

void drawCopyNext(Draw& d)
{
    FormattedText& m = d.out.main;
    // Both names are origin fields in this kind, whatever Destinazione suggests, so both get
    // "ORG:" and no destination mark is set.
    m.text(txt("R225", "Copia in") + QStringLiteral(" ORG:") + d.rule.Origine
        + QStringLiteral(" ORG:") + d.rule.Destinazione
        + plat::txt("TDrawRules_DelRecordNext", " del record next:")
        + QString::number(d.tok.number(1)) + u' ' + txt("L15", "esegui solo se") + u' ');
    // The condition is written when token 2 is 1: token 3 is the field, 4 the condition number, 5
    // the value. CITTA, 2 and ROMA read "CITTA è uguale al valore 'ROMA'".
    if (d.tok.number(2) == 1)
        m.text(d.tok.text(3) + TDrawRules::GetCondizione(d.tok.number(4), d.tok.text(5)));
    d.out.originMark = d.rule.Origine;
}

void drawCopyRows(Draw& d)
{
    FormattedText& m = d.out.main;
    m.text(txt("R225", "Copia in") + QStringLiteral(" ORG:") + d.rule.Origine
        + QStringLiteral(" ORG:") + d.rule.Destinazione + u' '
        + txt("L16", "Preleva il valore dalle righe dove:"));
    // Two conditions with the same layout of switch, field, condition number and value. Tokens 2
    // to 5 choose the row the value is taken from, tokens 6 to 9 limit the rows it is copied to. A
    // switch other than 1 leaves its condition out.
    if (d.tok.number(2) == 1)
        m.text(d.tok.text(3) + TDrawRules::GetCondizione(d.tok.number(4), d.tok.text(5)));
    if (d.tok.number(6) == 1)
        m.text(u' ' + txt("L17", "copia il valore solo nelle righe dove:") + d.tok.text(7)
            + TDrawRules::GetCondizione(d.tok.number(8), d.tok.text(9)));
    d.out.originMark = d.rule.Origine;
}

// Kind 4: a value, or another field's content, when a field meets a content condition.
void drawContent(Draw& d, const RuleFieldInfo* info)
{
    const TokenList& t = d.tok;
    // Without a condition or an origin dataset the rule stays blank and unmarked, because the
    // field's category is needed to read the condition number.
    if (!t.has(1) || !info || !info->hasOriginDataset())
        return;
    const QString cond = t.raw(1);
    // Conditions 3 and 4 are "è vuoto" and "non è vuoto" in both tables below. They compare with
    // nothing, so some value types drop their value for them.
    const bool emptyTest = cond == QStringLiteral("~3") || cond == QStringLiteral("~4");
    const int type = wholeNumber(t, 6);
    QString value;
    bool destSide = false;
    QString destField;
    bool evaluateOnly = false;
    // Token 6 tells what the field is compared with. At -9 and below it is another origin field,
    // named in token 7. From -8 to -2 no value is shown, but the tested field may be a destination
    // one. From 0 to 5 it is a value written in the rule. Other numbers show no value.
    if (type <= -9) {
        value = u' ' + d.prefixes.origin + t.text(7) + u' ';
    } else if (type >= -8 && type <= -2) {
        // Token 8 moves the test to the destination, and token 9 then names the field that is
        // shown in place of Origine.
        destSide = t.raw(8) == QStringLiteral("1");
        destField = t.text(9);
    } else if (type >= 0 && type <= 5) {
        const QString v = t.text(7);
        // Each branch writes the opening quote and the shared line after the chain closes it. Type
        // 0 with ROMA gives 'ROMA' and type 4 with 10 gives '>=10', each followed by a blank. Type
        // 2 with an empty test gives the blank alone.
        if (type == 0 || type == 1)
            value = u'\'' + v;
        else if (type == 2)
            value = emptyTest ? QString() : u'\'' + v;
        else if (type == 3)
            value = t.raw(7) == QStringLiteral("1") ? QStringLiteral("'True")
                                                    : QStringLiteral("'False");
        else
            value = QStringLiteral("'>=") + v;
        value += emptyTest ? QStringLiteral(" ") : QStringLiteral("' ");
        destSide = t.raw(8) == QStringLiteral("1");
        destField = t.text(9);
        evaluateOnly = t.raw(11) == QStringLiteral("1");
    }
    const int category = info->originFieldCategory(d.rule.Origine);
    QString caption;
    // A condition starting with "~" is a number in the tables; other text is itself the text
    // looked for, so ABC reads "contiene 'ABC'".
    if (cond.startsWith(u'~')) {
        const int n = cond.mid(1).trimmed().toInt();
        QStringList table;
        // Category 0 and a field the dataset does not have (-1) use the first table, the other
        // categories the second. The two agree up to 5 and part at 6: "~6" is "contiene" in the
        // first and ">=" in the second, and "!= diverso" is 10 in one and 8 in the other. The
        // order is what stored rules refer to.
        if (category <= 0)
            table = { QStringLiteral(" "), txt("R20", "Solo numeri"), txt("R21", "Solo caratteri"),
                txt("R22", "è vuoto"), txt("R23", "non è vuoto"), QStringLiteral("=="),
                txt("R24", "contiene"), txt("R25", "non contiene"), txt("R26", "Inizia con"),
                txt("R27", "Finisce con "), txt("R28", "!= diverso"),
                txt("R29", "contiene sia caratteri che numeri"), txt("R12", "> n.caratteri"),
                txt("R13", "< n.caratteri") };
        else
            table = { QStringLiteral(" "), txt("R20", "Solo numeri"), txt("R21", "Solo caratteri"),
                txt("R22", "è vuoto"), txt("R23", "non è vuoto"), QStringLiteral("=="),
                QStringLiteral(">="), QStringLiteral("<="), txt("R28", "!= diverso") };
        const QString entry = n >= 0 && n < table.size() ? table[n] : QString();
        // Entries 0 to 2 are not whole phrases and need the verb in front: "~1" reads "contiene
        // Solo numeri", while "~3" is already "è vuoto". A number outside the table leaves the
        // caption empty.
        caption = n >= 0 && n <= 2 ? u' ' + txt("R24", "contiene") + u' ' + entry : entry;
    } else {
        caption = u' ' + txt("R24", "contiene") + QStringLiteral(" '") + cond + u'\'';
    }
    FormattedText& m = d.out.main;
    m.text(txt("R30", "Se il campo ") + u' ');
    if (destSide) {
        d.destPrefix(m);
        m.text(destField);
        d.closing(m, QStringLiteral(" "));
    } else {
        m.text(d.prefixes.origin + d.rule.Origine + u' ');
    }
    m.text(caption + u' ' + value);
    if (t.flag(4))
        m.text(txt("R31", "in qualsiasi posizione") + u' ');
    m.text(txt("R32", "inserisci in") + u' ');
    d.destPrefix(m);
    m.text(d.rule.Destinazione);
    m.tag(QStringLiteral("</font>"));
    // The value to write has three forms, told apart by the first character of the raw token.
    // After ExprMark comes an expression, after "~" an origin field, and other text is the value
    // itself. With prefix "ORG:", "~NOME" reads "il contenuto di ORG:NOME".
    const QString then = t.raw(2);
    if (then.startsWith(marks::ExprMark))
        m.text(u' ' + txt("R34", "il valore:") + QStringLiteral(" '") + then.mid(1) + u'\'');
    else if (then.startsWith(u'~'))
        m.text(u' ' + txt("R33", "il contenuto di") + u' ' + d.prefixes.origin + then.mid(1));
    else
        m.text(u' ' + txt("R34", "il valore:") + QStringLiteral(" '") + t.text(2) + u'\'');
    const QString otherwise = t.raw(3);
    // Flag 5 comes first: when the rule is to be ignored on a failed condition, a value stored for
    // that case is not shown. The forms below are those of the value above.
    if (t.flag(5))
        m.text(u' ' + txt("R35", "altrimenti ignora regola"));
    else if (otherwise.startsWith(marks::ExprMark))
        m.text(u' ' + txt("R37", "altrimenti il valore:") + QStringLiteral(" '") + otherwise.mid(1)
            + u'\'');
    else if (otherwise.startsWith(u'~'))
        m.text(u' ' + txt("R36", "altrimenti il contenuto di") + u' ' + otherwise.mid(1));
    else
        m.text(
            u' ' + txt("R37", "altrimenti il valore:") + QStringLiteral(" '") + t.text(3) + u'\'');
    if (evaluateOnly)
        m.text(plat::txt("TDrawRules_ValutaSoloSe", " Valuta solo se.."));
    // When the test is on a destination field, Origine is marked only if it really is a field of
    // the origin dataset.
    if (!destSide || category >= 0)
        d.out.originMark = d.rule.Origine;
    d.out.destinationMark = d.rule.Destinazione;
}

// Kind 7: a part of the origin text (numbers, characters, a series, the file name or path,
// a count or a sum of list items).
void drawMixedText(Draw& d)
{
    const TokenList& t = d.tok;
    FormattedText& m = d.out.main;
    const int mode = wholeNumber(t, 1);
    // Modes from 15 up work on list items whose separator is token 2. They leave before the common
    // ending, so the choice of another source field, the cleaning note and the marks do not apply
    // to them.
    if (mode >= 15) {
        const QString field = d.prefixes.origin + d.rule.Origine
            + plat::txt("TDrawRules_SeparatiDa", " separati da: ") + t.text(2);
        if (mode == 15)
            m.text(
                plat::txt("TDrawRules_ContaElementiNelCampo", "Conta elementi nel campo ") + field);
        else if (mode == 16)
            m.text(
                plat::txt("TDrawRules_SommaINumeriNelCampo", "Somma i numeri nel campo ") + field);
        m.text(u' ' + txt("R60", "e inserisci il risultato in") + u' ');
        // The font is not closed here. printLine adds a "</font>" after the main text of this
        // kind, which closes it.
        d.destPrefix(m);
        m.text(d.rule.Destinazione);
        return;
    }
    // A stored length of "0" means no fixed length and shows as "..". A missing series number
    // counts as the first series.
    const QString n = t.raw(3) == QStringLiteral("0") ? QStringLiteral("..") : t.text(3);
    QString series = t.has(8) ? t.text(8) : QStringLiteral("1");
    QString restriction;
    // A token counts when it is there and does not start with the empty mark, which stands for a
    // restriction left unset.
    const auto qualifies
        = [&](int k) { return t.has(k) && !t.raw(k).startsWith(marks::EmptyMark); };
    if (qualifies(12)) {
        restriction = plat::txt("TDrawRules_SoloSeContiene", " solo se contiene ") + t.text(12);
        if (qualifies(13)) {
            restriction
                = plat::txt("TDrawRules_SoloSeNonContiene", " solo se non contiene ") + t.text(13);
            const int cmp = t.number(14);
            if (cmp == 1)
                series = QStringLiteral(" > ") + series;
            else if (cmp == 2)
                series = QStringLiteral(" < ") + series;
        }
    }
    const QString chars = txt("R58", "caratteri");
    // Fills a caption's placeholders: "XXX" takes the series and "www" the length. Series 2 and
    // length 5 turn R64 into "Estrai la N.2. serie composta da n.5 caratteri". A caption passed
    // here has to hold "XXX", in translations too; "www" may be missing.
    auto numbered = [&](QString caption) {
        caption.replace(caption.indexOf(QStringLiteral("XXX")), 3, series);
        const int www = int(caption.indexOf(QStringLiteral("www")));
        if (www >= 0)
            caption.replace(www, 3, n);
        return caption;
    };
    switch (mode) {
    case 0:
        m.text(txt("R50", "Estrai solo i numeri partendo da inizio"));
        break;
    case 1:
        m.text(txt("R51", "Estrai solo i caratteri partendo da inizio"));
        break;
    case 2:
        m.text(txt("R52", "Estrai la prima serie di numeri"));
        break;
    case 3:
        m.text(txt("R53", "Estrai la 2 serie di numeri"));
        break;
    case 4:
        m.text(txt("R54", "Estrai la 3 serie di numeri"));
        break;
    case 5:
        m.text(txt("R55", "Estrai la prima serie di numeri composta da") + u' ' + n + u' ' + chars);
        break;
    case 6:
        m.text(txt("R56", "Estrai la prima serie composta da") + u' ' + n + u' ' + chars
            + restriction);
        break;
    case 7:
        m.text(numbered(txt("R63", "Estrai la N.XXX. serie composta da n.www caratteri e numeri"))
            + u' ' + restriction);
        break;
    case 8:
        m.text(numbered(txt("R64", "Estrai la N.XXX. serie composta da n.www caratteri")) + u' '
            + restriction);
        break;
    case 9:
        // Same caption as mode 8, but the "solo se" restriction is not added for this mode.
        m.text(numbered(txt("R64", "Estrai la N.XXX. serie composta da n.www caratteri")));
        break;
    case 10:
        m.text(numbered(txt("R65", "Estrai la N.XXX. serie composta da n.www numeri")));
        break;
    case 11:
        m.text(txt("R57", "Estrai solo i caratteri partendo da inizio ed elimina gli ultimi") + u' '
            + n + u' ' + chars);
        break;
    case 12:
        m.text(plat::txt("TDrawRules_EstraiIlNomeDelFile", "Estrai il nome del file"));
        break;
    case 13:
        m.text(plat::txt("TDrawRules_EstraiIlPercorsoDelFile", "Estrai il percorso del file"));
        break;
    case 14:
        // The series number here counts the runs of digits after which the characters are taken,
        // and token 11 may list characters to skip.
        m.text(plat::txt("TDrawRules_EstraeLaPrimaSerieDiCaratteriDopoLa",
                   "Estrae la prima serie di caratteri dopo la ")
            + series + plat::txt("TDrawRules_SerieDiNumeri", " serie di numeri"));
        if (t.has(11))
            m.text(plat::txt("TDrawRules_IgnoraICaratteri", ",Ignora i caratteri:") + t.text(11));
        break;
    default:
        break;
    }
    if (t.flag(4))
        m.text(u' ' + txt("R59", "Partendo dalla fine"));
    m.text(u' ' + txt("R62", "da") + u' ');
    // The text can come from a destination field, named in token 7, instead of Origine. Its font
    // is left open, so two fonts may be open at the end: closing() ends one and the tag added by
    // printLine ends the other.
    if (t.flag(6)) {
        d.destPrefix(m);
        m.text(t.text(7));
    } else {
        m.text(d.prefixes.origin + d.rule.Origine);
    }
    m.text(u' ' + txt("R60", "e inserisci il risultato in") + u' ');
    d.destPrefix(m);
    m.text(d.rule.Destinazione);
    d.closing(m);
    // An empty mark in token 2 means that there are no characters to clean away, and the note is
    // left out.
    if (t.has(2) && t.raw(2) != QString(marks::EmptyMark))
        m.text(u' ' + txt("R61", "pulito da") + u' ' + t.text(2));
    d.out.originMark = d.rule.Origine;
    d.out.destinationMark = d.rule.Destinazione;
}

// ---- Field transformations ----

QString caseCaption(int n)
{
    // The numbers belong to the Conversion kind: 0 is lower case and 1 upper case.
    // drawConvertMinMax reads 0 as upper and 1 as lower, so the two cannot share this table.
    switch (n) {
    case 0:
        return txt("R110", "Converti in Minuscolo");
    case 1:
        return txt("R111", "Converti in Maiuscolo");
    case 2:
        return txt("R112", "Prime lettere in Maiuscolo");
    default:
        return QString();
    }
}

void drawConvert(Draw& d)
{
    const QString caption = caseCaption(d.tok.number(1));
    // Marked before the check below, so a rule with an unknown conversion number still lights up
    // its field although it has no text.
    d.out.destinationMark = d.rule.Destinazione;
    if (caption.isEmpty())
        return;
    FormattedText& m = d.out.main;
    m.text(caption + u' ');
    d.destPrefix(m);
    m.text(d.rule.Destinazione);
    d.closing(m);
}

void drawShort(Draw& d)
{
    // The source is built apart because its wording comes in the middle of either sentence.
    // append() keeps its runs as they are, so the tags stay tags.
    FormattedText source;
    if (d.tok.flag(2)) {
        d.destPrefix(source);
        source.text(d.tok.text(3));
    } else {
        source.text(d.prefixes.origin + d.rule.Origine);
    }
    FormattedText& m = d.out.main;
    const int mode = d.tok.number(1);
    // Modes 0 and 1 share one sentence and mode 2 has its own. Another mode returns with no text
    // and no marks.
    if (mode == 0 || mode == 1) {
        m.text(txt("L22", "Estrae da") + u' ').append(source);
        m.text(u' ' + txt("L23", "prima parte del testo") + QStringLiteral("  ")
            + txt("L25", "risultato in") + u' ');
    } else if (mode == 2) {
        m.text(plat::txt("TDrawRules_CopyFrom", "Copy from ")).append(source);
        m.text(u' ' + txt("L23", "prima parte del testo") + u' '
            + plat::txt("TDrawRules_EndPasteIn", " end paste in "));
    } else {
        return;
    }
    // Nothing closes this font here; markup() closes the tags still open when it reaches the end
    // of the line.
    d.destPrefix(m);
    m.text(d.rule.Destinazione);
    d.out.originMark = d.rule.Origine;
    d.out.destinationMark = d.rule.Destinazione;
}

void drawNewField(Draw& d)
{
    // The column is new, so its name comes from token 2 and not from the rule's fields. The same
    // name is marked, on the side chosen by token 1.
    const bool dest = d.tok.number(1) != 0;
    FormattedText& m = d.out.main;
    m.text(txt("L26", "Aggiungi colonna in") + u' '
        + (dest ? QStringLiteral("[DEST.] (") : QStringLiteral("[ORG.] (")) + d.tok.text(2)
        + QStringLiteral(") Type:") + d.tok.text(3) + u' ' + d.tok.text(4));
    // No font is open here: markup() drops the tag, and what remains in print mode is a blank at
    // the end.
    d.closing(m);
    (dest ? d.out.destinationMark : d.out.originMark) = d.tok.text(2);
}

void drawFormula(Draw& d)
{
    d.out.main.text(QStringLiteral("Formula:") + d.tok.text(1));
    FormattedText& s = d.out.second;
    s.text(plat::txt("TDrawRules_In", " in "));
    d.destPrefix(s);
    s.text(d.rule.Destinazione);
    d.closing(s);
    // The brackets are written even without a condition. Without one, formula A+B into TOT gives
    // the second text " in DEST:TOT[]"; with condition X>0 the brackets read "[ applica se X>0
    // ..]". The prefix is "DEST:" in both.
    s.text(QStringLiteral("["));
    if (d.tok.flag(2))
        s.text(plat::txt("TDrawRules_ApplicaSe", " applica se ") + d.tok.text(3)
            + QStringLiteral(" .."));
    s.text(QStringLiteral("]"));
    // Set here because draw gives this kind no icon of its own.
    d.out.icon = 4;
    d.out.destinationMark = d.rule.Destinazione;
}

// The side prefix of kinds 24, 25, 45 and 56: the destination prefix (its font closed later)
// or the origin prefix.
void sideOpen(const Draw& d, FormattedText& m, bool dest)
{
    // Unlike sidePrefix, this leaves the font open, so a destination field's name prints in orange
    // until the caller adds the closing tag.
    if (dest)
        d.destPrefix(m);
    else
        m.text(d.prefixes.origin);
}

void sideMarks(Draw& d)
{
    // Shared by drawDeleteString and drawCutString, which both keep the side in token 1. One of
    // the two names is marked, not both.
    if (d.tok.number(1) != 0)
        d.out.destinationMark = d.rule.Destinazione;
    else
        d.out.originMark = d.rule.Origine;
}

void drawDeleteString(Draw& d)
{
    const TokenList& t = d.tok;
    FormattedText& m = d.out.main;
    m.text(txt("L29", "Elimina") + QStringLiteral(" '") + t.text(2) + QStringLiteral("' ")
        + txt("L12", "in") + u' ');
    // The prefix already holds its brackets: it is written as it is in every position.
    sideOpen(d, m, t.number(1) == 1);
    m.text(d.rule.Origine);
    d.closing(m);
    // Token 3 says where the text is looked for. For 3 and 4 what goes is also the part before or
    // after it, so the phrase goes on with "ed elimina". Other numbers add nothing.
    switch (t.number(3)) {
    case 0:
        m.text(u' ' + txt("L40", "caratteri iniziali"));
        break;
    case 1:
        m.text(u' ' + txt("L41", "caratteri finali"));
        break;
    case 2:
        m.text(u' ' + txt("L42", "in ogni posizione"));
        break;
    case 3:
        m.text(u' ' + txt("L43", "ed elimina tutti i caratteri prima"));
        break;
    case 4:
        m.text(u' ' + txt("L44", "ed elimina tutti i caratteri dopo"));
        break;
    default:
        break;
    }
    // Token 4 adds a deletion by series to the one by text. Numbers 1 to 3 are fixed phrases, 4 to
    // 6 share the phrase built below, and others add nothing.
    const int series = t.number(4);
    // Token 7 is which series and token 5 its length: 2 and 3 with series number 4 read "Delete
    // the 2 series consisting of n 3 characters".
    const QString nth = plat::txt("TDrawRules_DeleteThe", " Delete the ")
        + QString::number(t.number(7))
        + plat::txt("TDrawRules_SeriesConsistingOfN", " series consisting of n ")
        + QString::number(t.number(5));
    switch (series) {
    case 1:
        m.text(plat::txt("TDrawRules_Delete1SeriesOfNumbers", " Delete 1 series of numbers"));
        break;
    case 2:
        m.text(plat::txt("TDrawRules_DeleteUpToTheLastNumericCharacter",
            " Delete up to the last numeric character"));
        break;
    case 3:
        m.text(plat::txt(
            "TDrawRules_DeleteAfterLastNumericCharacter", " Delete after last numeric character"));
        break;
    case 4:
        m.text(nth + plat::txt("TDrawRules_Characters", " characters"));
        break;
    case 5:
        m.text(nth + plat::txt("TDrawRules_Number", " number"));
        break;
    case 6:
        m.text(nth + plat::txt("TDrawRules_CharactersAndNumber", " characters and number"));
        break;
    default:
        break;
    }
    // The direction is shown just for series numbers from 4 up, where a series is counted; with
    // the fixed phrases the flag is ignored.
    if (series >= 4 && t.flag(6))
        m.text(plat::txt("TDrawRules_StartToEND", "  Start to END"));
    sideMarks(d);
}

void drawCutString(Draw& d)
{
    FormattedText& m = d.out.main;
    const bool lastNumber = d.tok.flag(3);
    // The sentence runs round the field's name, so its two halves have to follow the same flag:
    // "Termina ... all'ultimo numero" or "Elimina in ... tutti i caratteri a partire da" with the
    // text of token 2.
    m.text((lastNumber ? txt("L45", "Termina") : txt("L47", "Elimina in")) + u' ');
    sideOpen(d, m, d.tok.number(1) == 1);
    m.text(d.rule.Origine);
    d.closing(m);
    if (lastNumber)
        m.text(u' ' + txt("L46", "all'ultimo numero"));
    else
        m.text(u' ' + txt("L48", "tutti i caratteri a partire da") + QStringLiteral(" '")
            + d.tok.text(2) + u'\'');
    sideMarks(d);
}

void drawReplaceLookup(Draw& d)
{
    // In the three lookup versions of these rules token 2 is the name in brackets and token 5 the
    // text looked for; Origine is the field after the brackets. Here a, b, table T and field NOME
    // read "Sostituisci a con b in [T].NOME".
    d.out.main.text(txt("L10", "Sostituisci") + u' ' + d.tok.text(5) + u' ' + txt("L11", "con")
        + u' ' + d.tok.text(6) + u' ' + txt("L12", "in") + QStringLiteral(" [") + d.tok.text(2)
        + QStringLiteral("].") + d.rule.Origine);
    d.out.originMark = d.rule.Origine;
}

void drawDeleteStringLookup(Draw& d)
{
    const int pos = d.tok.number(6);
    // Positions 3 and 4 remove what stands before or after the text, so the sentence starts with
    // "cerca" and the deletion is told at the end. Positions 0 to 2 remove the text itself and
    // start with "Elimina".
    QString s = (pos > 2 ? plat::txt("TDrawRules_Cerca", "cerca '")
                         : plat::txt("TDrawRules_Elimina", "Elimina '"))
        + d.tok.text(5) + plat::txt("TDrawRules_In3", "' in [") + d.tok.text(2)
        + QStringLiteral("].") + d.rule.Origine;
    static const char* const where[]
        = { " caratteri iniziali", " caratteri finali", " ogni posizione",
              " ed elimina tutti i caratteri prima", " ed elimina tutti i caratteri dopo" };
    // The check keeps the index inside the five phrases; another position ends the sentence at the
    // field's name. The phrases are read as Latin-1 and do not pass through the translated texts.
    if (pos >= 0 && pos < 5)
        s += QString::fromLatin1(where[pos]);
    d.out.main.text(s);
    d.out.originMark = d.rule.Origine;
}

void drawCutStringLookup(Draw& d)
{
    d.out.main.text(plat::txt("TDrawRules_EliminaIn", "Elimina in [") + d.tok.text(2)
        + QStringLiteral("].") + d.rule.Origine
        + plat::txt("TDrawRules_TuttiICaratteriAPartireDa", " tutti i caratteri a partire da ")
        + d.tok.text(5));
    d.out.originMark = d.rule.Origine;
}

void drawExtractString(Draw& d)
{
    const TokenList& t = d.tok;
    FormattedText& m = d.out.main;
    const bool dest = t.number(1) == 1;
    // The same field is named twice, as the target and in the "solo se" condition, so prefix and
    // name are written by one helper.
    auto field = [&] {
        d.sidePrefix(m, dest);
        m.text(d.rule.Origine);
    };
    m.text(txt("R225", "Copia in") + u' ');
    field();
    // The target comes first and the source, token 3, after it. With prefix "ORG:", target NOTE,
    // source DESCR and the two round brackets as markers, the text is "Copia in ORG:NOTE il testo
    // estratto da DESCR tra '(' e ')'".
    m.text(u' ' + txt("R226", "il testo estratto da") + u' ' + t.text(3) + u' ' + txt("R227", "tra")
        + QStringLiteral(" '"));
    // Both markers quoted alike, an empty mark standing for the field's start or end.
    const QString from
        = t.raw(4) == QString(marks::EmptyMark) ? txt("R228", "inizio campo") : t.text(4);
    const QString to
        = t.raw(5) == QString(marks::EmptyMark) ? txt("R229", "fine campo") : t.text(5);
    m.text(from + QStringLiteral("' e '") + to + u'\'');
    if (t.number(2) != 0) {
        m.text(u' ' + txt("L81", "solo se") + u' ');
        field();
        m.text(u' ' + txt("R200", "è vuoto"));
    }
    // The not-found note is always present here: 0 leaves the field empty, another number copies
    // the whole content. drawSubstring instead writes nothing for numbers other than 0 and 1.
    m.text(u' '
        + (t.number(7) != 0 ? txt("R221", "[se non trova mette tutto il contenuto del campo]")
                            : txt("R220", "[se non trova lascia vuoto il campo]")));
    const int when = t.number(8);
    if (when == 1)
        m.text(txt("R223", "{Esegui se il campo contiene solo numeri}"));
    else if (when == 2)
        m.text(txt("R224", "{Esegui se il campo contiene solo caratteri}"));
    d.out.originMark = d.rule.Origine;
    if (when != 0)
        d.out.destinationMark = d.rule.Destinazione;
}

void drawFormat(Draw& d)
{
    FormattedText& m = d.out.main;
    m.text(plat::txt("TDrawRules_Formatta", " Formatta "));
    sideOpen(d, m, d.tok.number(1) == 1);
    m.text(d.rule.Origine);
    // A bare tag, since closing() would print a blank between the name and the colon that
    // introduces the format.
    m.tag(QStringLiteral("</font>"));
    m.text(u':' + d.tok.text(2));
}

void drawConvertMinMax(Draw& d)
{
    FormattedText& m = d.out.main;
    sideOpen(d, m, d.tok.number(1) == 1);
    m.text(d.rule.Origine);
    d.closing(m);
    // Only the first character of the token counts. The codes are not those of caseCaption: here
    // "0" is upper case and "1" lower case. A different character leaves the field's name without
    // a conversion.
    const QString c = d.tok.raw(2).left(1);
    if (c == QStringLiteral("0"))
        m.text(u' ' + txt("R111", "Converti in Maiuscolo"));
    else if (c == QStringLiteral("1"))
        m.text(u' ' + txt("R110", "Converti in Minuscolo"));
    else if (c == QStringLiteral("2"))
        m.text(u' ' + txt("R112", "Prime lettere in Maiuscolo"));
}

void drawSeries(Draw& d)
{
    const TokenList& t = d.tok;
    FormattedText& m = d.out.main;
    m.text(plat::txt("TDrawRules_EstraeDa", "Estrae da "));
    // The source is the destination field in token 5 when flag 4 is on, otherwise Origine. Fonts
    // opened in this drawer are closed at the end of the line by markup().
    if (t.flag(4)) {
        d.destPrefix(m);
        m.text(t.text(5));
    } else {
        m.text(d.prefixes.origin + d.rule.Origine);
    }
    m.text(plat::txt("TDrawRules_In2", " in"));
    d.destPrefix(m);
    m.text(d.rule.Destinazione);
    // Flag 6 takes the text by position, with start and length in tokens 7 and 8. Without it the
    // text is cut at a run of digits whose length is token 1: flag 2 takes what comes before the
    // run, otherwise what follows it.
    if (t.flag(6)) {
        m.text(plat::txt("TDrawRules_IlTestoDallaPosizione", " il testo dalla posizione: ")
            + t.text(7));
        const QString len = t.text(8);
        // An empty length or "0" means up to the end of the text. Start 3 and length 4 read "il
        // testo dalla posizione: 3 per 4 caratteri".
        if (len.isEmpty() || len == QStringLiteral("0"))
            m.text(plat::txt("TDrawRules_FinoAFineStringa", " fino a fine stringa"));
        else
            m.text(plat::txt("TDrawRules_Per", " per ") + len
                + plat::txt("TDrawRules_Caratteri", " caratteri"));
    } else {
        m.text((t.flag(2) ? plat::txt(
                    "TDrawRules_IlTestoFinoAllaSerieDi", " il testo fino alla serie di:")
                          : plat::txt(
                              "TDrawRules_IlTestoDopoLaSerieDi", " il testo dopo la serie di:"))
            + t.text(1) + plat::txt("TDrawRules_Numeri", " numeri"));
        if (t.flag(3))
            m.text(plat::txt("TDrawRules_SerieCompresaIn", " [serie compresa] in: "));
    }
}

void drawExpression(Draw& d)
{
    FormattedText& m = d.out.main;
    d.destPrefix(m);
    m.tag(QStringLiteral("</font>"));
    // The whole of Parametri is the expression, so it is shown uncut; reading it by token would
    // break an expression that holds the separator.
    m.text(d.rule.Destinazione + plat::txt("TDrawRules_Expression", " Expression: ")
        + d.rule.Parametri);
    // Origine is a switch in this kind, with "2" for the destination's fields, so it is not marked
    // as a field.
    if (d.rule.Origine == QStringLiteral("2"))
        m.text(plat::txt("TDrawRules_UseFieldsDest", " Use Fields Dest."));
    d.out.destinationMark = d.rule.Destinazione;
}

// ---- Record, macro and query rules ----

void drawRenumber(Draw& d)
{
    FormattedText& m = d.out.main;
    m.text(txt("L27", "Rinumera a fine importazione"));
    d.destPrefix(m);
    // The field to renumber is stored in token 1 and not in Destinazione, so the text and the mark
    // below both use the token. Token 2 is the first number.
    m.text(d.tok.text(1));
    d.closing(m);
    m.text(u' ' + txt("L28", "Parti da:") + d.tok.text(2));
    d.out.destinationMark = d.tok.text(1);
}

void drawDiscardExisting(Draw& d)
{
    FormattedText& m = d.out.main;
    m.text(txt("L18", "Scarta il record se il contenuto di") + u' ' + d.prefixes.origin
        + d.rule.Origine + u' ' + txt("L19", "è presente in") + u' ');
    d.destPrefix(m);
    m.text(d.rule.Destinazione);
    d.closing(m);
    d.out.originMark = d.rule.Origine;
    d.out.destinationMark = d.rule.Destinazione;
}

void drawDuplicates(Draw& d)
{
    FormattedText& m = d.out.main;
    m.text(txt("L20", "Elimina record doppi a fine importazione: controllo su") + u' ');
    d.destPrefix(m);
    m.text(d.rule.Destinazione);
    d.closing(m);
    d.out.destinationMark = d.rule.Destinazione;
}

void drawKeyUpdate(Draw& d)
{
    const TokenList& t = d.tok;
    // Key fields are stored with the empty mark between them: A, mark, B reads "A+B". The
    // replacement works on a copy, as it changes the text in place.
    const QString keysOrg = QString(t.text(1)).replace(marks::EmptyMark, u'+');
    const QString keysDest = QString(t.text(2)).replace(marks::EmptyMark, u'+');
    const int mode = t.number(3);
    FormattedText m;
    m.text(QStringLiteral("[APPEND/UPDATE/DELETE] "));
    // Mode 3 deletes the linked records. The other modes update: 0 changes a record already there,
    // another number leaves it alone.
    if (mode == 3) {
        m.text(txt("L57", "Cancella da") + u' ');
        // Opening and closing the font around the prefix alone colours just the prefix; the
        // destination keys get their own font further on.
        d.destPrefix(m);
        d.closing(m);
        m.text(u' ' + txt("L58", "i record collegati Campi Origine Chiave") + u'\'' + keysOrg
            + QStringLiteral("' ") + txt("L52", "destinazione:") + u'\'');
        m.tag(kDestFont).text(keysDest);
    } else {
        // The opener is the bold red update heading in both modes, so that list mode does
        // not show the origin keys' label twice.
        m.tag(QStringLiteral("<b>")).tag(kRedFont).text(txt("L50", "[AGGIORNAMENTO]"));
        m.tag(QStringLiteral("</font>")).tag(QStringLiteral("</b>"));
        d.destPrefix(m);
        d.closing(m);
        m.text(u' ' + txt("L51", "Campi Origine Chiave") + QStringLiteral(" '") + keysOrg
            + QStringLiteral("' ") + txt("L52", "destinazione:") + u'\'');
        m.tag(kDestFont).text(keysDest).tag(QStringLiteral("</font>"));
        m.text(QStringLiteral("' ") + u' '
            + (mode != 0 ? txt("L54", "se record presente ignora record")
                         : txt("L53", "se record presente aggiorna dati")));
        // New records are held back only when token 4 is there and is 0. A parameter text too
        // short to have it reads as adding them.
        m.text(t.has(4) && t.number(4) == 0
                ? txt("L55", "[se non presente continua senza aggiungere nuovo]")
                : txt("L56", "[se non presente aggiungi nuovo]"));
    }
    if (t.has(7))
        m.text(plat::txt("TDrawRules_UPDATEOnlyChangeIn", " UPDATE only change in:") + t.text(7));
    // Alternative links: none when the origin text is blank.
    const QStringList links = d.rule.Origine.split(marks::EmptyMark);
    // For this kind Origine holds further key links, divided by the empty mark, so no origin field
    // is marked. The first link decides whether the part is shown; empty ones after it are
    // skipped.
    if (!links.isEmpty() && !links.first().trimmed().isEmpty()) {
        m.text(plat::txt("TDrawRules_RegoleSecondarie", " Regole secondarie:") + links.first());
        for (int i = 1; i < links.size(); ++i)
            if (!links[i].isEmpty())
                m.text(QStringLiteral("  ") + links[i]);
    }
    d.out.main = m;
}

QString firstLinePiece(const QString& params)
{
    // Gives the text up to the first line break mark, or the whole text when there is none.
    return params.section(marks::LineBreak, 0, 0);
}

bool blank(const QString& s)
{
    // True for exactly one blank, which the record rules treat as a field left unset. An empty
    // text does not count as blank.
    return s == QStringLiteral(" ");
}

void drawRecordRule(Draw& d)
{
    const TokenList& t = d.tok;
    const tRegola& r = d.rule;
    FormattedText& m = d.out.main;
    // Drawer for rules on a whole record, file or query. It leaves the marks unset, since Origine
    // and Destinazione may hold names, paths or switches here. The cases end at the shared icon
    // -1, except TableName, which returns early.
    switch (r.Tipo) {
    case kindNumber(RuleKind::Formats):
        m.text(txt("L59", "Formato date origine Long") + QStringLiteral(" Long:") + t.text(1)
            + QStringLiteral(" Short:") + t.text(2) + u' ' + txt("L60", "Speraratore:")
            + t.text(3));
        break;
    case kindNumber(RuleKind::OriginFilter):
        m.text(txt("L49", "Filtro su") + u' ' + d.prefixes.origin + QStringLiteral(" = '")
            + t.text(1) + u'\'');
        break;
    case kindNumber(RuleKind::JsonFile):
        if (t.number(1) == 1)
            m.text(plat::txt("TDrawRules_JSONIdentato", "JSON identato "));
        m.text(t.number(2) == 0
                ? plat::txt("TDrawRules_FormatoArrayJSONUTF8", "formato array JSON UTF-8")
                : plat::txt("TDrawRules_FormatoDatasetJSONUTF8", "formato dataset JSON UTF-8"));
        break;
    case kindNumber(RuleKind::DecimalSeparator):
        m.text(txt("L80", "Formato separatore decimale:") + t.text(1));
        break;
    case kindNumber(RuleKind::StartQuery):
        // Line break marks in the query become blanks, so that a query of several lines stays on
        // one line of the list.
        m.text(plat::txt("TDrawRules_QueryStart", "Query start: ")
            + TDrawRules::FixSeparator(t.text(1)));
        break;
    case kindNumber(RuleKind::EndQuery):
        m.text(
            plat::txt("TDrawRules_QueryEnd", "Query End: ") + TDrawRules::FixSeparator(t.text(1)));
        break;
    case kindNumber(RuleKind::InitialFilter):
        m.text(u' ' + txt("L21", "Filtro Origine") + firstLinePiece(r.Parametri));
        break;
    case kindNumber(RuleKind::QueryBeforePost):
        m.text(plat::txt("TDrawRules_QueryBeforePost", "Query BeforePost: ")
            + TDrawRules::FixSeparator(t.text(1)));
        break;
    case kindNumber(RuleKind::QueryAfterPost):
        m.text(plat::txt("TDrawRules_QueryAfterPost", "Query AfterPost: ")
            + TDrawRules::FixSeparator(t.text(1)));
        break;
    case kindNumber(RuleKind::ColorAlert):
        // The first character of the parameters gives the side: "0" for the origin, anything else
        // for the destination.
        m.text(firstLinePiece(r.Parametri).startsWith(u'0')
                ? plat::txt("TDrawRules_ColorAlertORG", "Color Alert [ORG]: ")
                : plat::txt("TDrawRules_ColorAlertDEST", "Color Alert [DEST]: "));
        break;
    case kindNumber(RuleKind::TableName):
        m.text(txt("L87", "Nome Tabella Origine su"));
        d.destPrefix(d.out.second);
        d.out.second.text(r.Destinazione);
        // This kind is shown in two parts with an icon between them, like a joined copy, so it
        // returns before the -1 at the end would replace the icon.
        d.out.icon = 1;
        return;
    case kindNumber(RuleKind::DeleteOriginFile):
        m.text(txt("L86", "Cancella file origine dopo importazione"));
        break;
    case kindNumber(RuleKind::ChangeOriginExtension):
        m.text(txt("L85", "Modifica estensione file origine dopo importazione"));
        break;
    case kindNumber(RuleKind::MoveOriginFile):
        m.text(txt("L84", "Sposta file origine dopo importazione"));
        break;
    case kindNumber(RuleKind::RestKeyFields):
        m.text(txt("L83", "Campi Chiave aggiornamento") + QStringLiteral(": ") + r.Origine);
        break;
    case kindNumber(RuleKind::ShownFields):
        // One rule may hold fields for both sides; each side is written unless it is a single
        // blank. The REST profiles below work in the same way.
        if (!blank(r.Origine))
            m.text(txt("L82", "Mostra Campi") + QStringLiteral(" [ORG]: ") + r.Origine);
        if (!blank(r.Destinazione))
            m.text(txt("L82", "Mostra Campi") + QStringLiteral(" [DEST:]") + r.Destinazione);
        break;
    case kindNumber(RuleKind::RestProfiles):
        if (!blank(r.Origine))
            m.text(
                plat::txt("TDrawRules_LoadProfileRestORG", "Load Profile Rest ORG: ") + r.Origine);
        if (!blank(r.Destinazione))
            m.text(plat::txt("TDrawRules_LoadProfileRestDEST", " Load Profile Rest DEST: ")
                + r.Destinazione);
        break;
    case kindNumber(RuleKind::QueryParam):
        // Origine is the parameter's name and Destinazione its value, which is left out when
        // blank.
        m.text(
            u':' + r.Origine + plat::txt("TDrawRules_QueryStoredParams", " [Query/Stored Params]"));
        if (!blank(r.Destinazione))
            m.text(plat::txt("TDrawRules_Value", " Value: ") + r.Destinazione);
        m.text(QStringLiteral(" "));
        if (t.flag(2))
            m.text(txt("L91", "Richiedi conferma parametro prima dell'importazione"));
        break;
    case kindNumber(RuleKind::AskOriginDatabase):
        m.text(plat::txt("TDrawRules_RichiediFileOrigine", "Richiedi file origine"));
        break;
    case kindNumber(RuleKind::SaveAsText):
        // A "1" in Destinazione means saving under the origin's own name and path and wins over a
        // path in Origine. With neither, the text stays empty.
        if (r.Destinazione == QStringLiteral("1"))
            m.text(plat::txt("TDrawRules_SalvaInCSVConNomeEPerscorsoORIGINE",
                "Salva in CSV con nome  e perscorso ORIGINE"));
        else if (!blank(r.Origine))
            m.text(plat::txt("TDrawRules_SalvaRisultatoIn", "Salva risultato in:") + r.Origine);
        break;
    case kindNumber(RuleKind::Analysis):
        m.text(txt("L100", "Analisi dati su query:") + r.Destinazione + u' '
            + txt("L101", "Campi Calcolati:") + r.Origine);
        if (t.has(1))
            m.text(u' ' + txt("L102", "Campi Aggregazione:") + t.text(2));
        if (t.has(2) && t.has(3))
            m.text(u' ' + txt("L103", "Titolo:") + t.text(3));
        if (t.flag(1))
            m.text(u' ' + txt("L104", "Apri all'avvio:"));
        break;
    case kindNumber(RuleKind::StoredProcScript): {
        // Origine is a token list of its own in this kind: token 1 tells whether the script runs
        // after ("1") or before the procedure, and token 2 whether the grid opens. It cannot be
        // read from d.tok, which holds Parametri.
        const TokenList event(r.Origine);
        const auto script = ruleparams::StoredProcScriptParams::decode(r.Origine, r.Parametri);
        m.text(event.raw(1) == QStringLiteral("1")
                ? plat::txt("TDrawRules_AfterExecuteStoredProcedureFunction",
                    "After execute stored procedure/function: ")
                : plat::txt("TDrawRules_BeforeExecuteStoredProcedureFunction",
                    "Before execute stored procedure/function: "));
        // The decoded script has real line ends, not line break marks, so they are replaced here
        // by hand instead of through FixSeparator.
        m.text(r.Destinazione + plat::txt("TDrawRules_Exec", "  Exec: ")
            + QString(script.script).replace(QLatin1String("\r\n"), QLatin1String(" ")));
        if (event.flag(2))
            m.text(plat::txt("TDrawRules_OpenVerticalGrid", " open vertical grid"));
        break;
    }
    case kindNumber(RuleKind::RecordViewNames):
        m.text(plat::txt("TDrawRules_NomiCampi", "Nomi campi"));
        break;
    case kindNumber(RuleKind::DestinationScript):
        m.text(plat::txt("TDrawRules_ScriptOnDEST", "Script on DEST: ")
            + TDrawRules::FixSeparator(t.text(1)));
        break;
    case kindNumber(RuleKind::ScriptParam):
        m.text(QStringLiteral("VarName:") + r.Origine + plat::txt("TDrawRules_Value", " Value: ")
            + TDrawRules::FixSeparator(t.text(1)));
        break;
    default:
        break;
    }
    d.out.icon = -1;
}

} // namespace

QString TDrawRules::GetCondizione(int index, const QString& value)
{
    // The captions bring their own leading blank, so callers add the result straight after a
    // field's name. Conditions 0, 1, 7 and 8 take no value and leave it out. The numbers match
    // category 0 of acceptCaption up to 7; at 8 this one says "non contiene numeri" and the other
    // "contiene solo caratteri". An unknown number gives an empty text.
    const QString quoted = QStringLiteral(" '") + value + u'\'';
    switch (index) {
    case 0:
        return txt("R01", " è vuoto");
    case 1:
        return txt("R02", " non è vuoto");
    case 2:
        return txt("R03", " è uguale al valore") + quoted;
    case 3:
        return txt("R04", " contiene il valore ") + quoted;
    case 4:
        return txt("R05", " inizia con il valore") + quoted;
    case 5:
        return txt("R06", " è diverso dal valore") + quoted;
    case 6:
        return txt("R07", " non contiene il valore ") + quoted;
    case 7:
        return txt("R08", " contiene solo numeri");
    case 8:
        return txt("R09", " non contiene numeri");
    default:
        return QString();
    }
}

QString TDrawRules::FixSeparator(QString text)
{
    // The text is taken by value, so the caller's rule keeps its line break marks.
    return text.replace(marks::LineBreak, u' ');
}

RuleText TDrawRules::draw(const tRegola& rule, const RulePrefixes& prefixes) const
{
    // Copy rules are cut at the joiner, all others at TokenEnd. drawSingle takes its options from
    // CopyFieldsParams and does not read these tokens.
    const QChar sep = rule.Tipo == RuleKind::CopyFields ? marks::JoinMark : marks::TokenEnd;
    Draw d { rule, prefixes, TokenList(rule.Parametri, sep), {} };
    // Set in advance and taken back in the default case, so a caller can tell an unknown kind from
    // a known rule whose text came out empty.
    d.out.drawn = true;
    switch (rule.Tipo) {
    case kindNumber(RuleKind::CopyFields):
        drawSingle(d, m_info);
        break;
    case kindNumber(RuleKind::ContentCondition):
        drawContent(d, m_info);
        // Kinds with a fixed icon get -1 here, after the drawer. Copies, lookups, formulas and the
        // record rules have no such line: their icon is the one the drawer sets, or the default
        // one.
        d.out.icon = -1;
        break;
    case kindNumber(RuleKind::MixedText):
        drawMixedText(d);
        d.out.icon = -1;
        break;
    case kindNumber(RuleKind::EmptyDestination):
    case kindNumber(RuleKind::EmptyDestinationMulti):
        d.out.main.text(txt("R101", "Cancella contenuto TABELLA DESTINAZIONE"));
        d.out.icon = -1;
        break;
    case kindNumber(RuleKind::ExtraRecord):
        // Origine is shown as stored, with no prefix, and is marked as it stands.
        d.out.main.text(rule.Origine);
        d.out.originMark = rule.Origine;
        d.out.icon = -1;
        break;
    case kindNumber(RuleKind::AutoIncrement):
        drawAutoInc(d);
        d.out.icon = -1;
        break;
    case kindNumber(RuleKind::Increment):
        drawIncrement(d);
        d.out.icon = -1;
        break;
    case kindNumber(RuleKind::FixedValue):
        drawFixed(d);
        d.out.icon = -1;
        break;
    case kindNumber(RuleKind::AcceptOrigin):
    case kindNumber(RuleKind::AcceptDestination):
        drawAccept(d, rule.Tipo == RuleKind::AcceptDestination);
        d.out.icon = -1;
        break;
    case kindNumber(RuleKind::Substring):
        drawSubstring(d);
        d.out.icon = -1;
        break;
    case kindNumber(RuleKind::Lookup):
        drawLookup(d);
        break;
    case kindNumber(RuleKind::LookupField):
        drawLookupField(d);
        break;
    case kindNumber(RuleKind::Replace):
        drawReplace(d);
        d.out.icon = -1;
        break;
    case kindNumber(RuleKind::CopyFromNext):
        drawCopyNext(d);
        d.out.icon = -1;
        break;
    case kindNumber(RuleKind::CopyIntoFollowing):
        drawCopyRows(d);
        d.out.icon = -1;
        break;
    case kindNumber(RuleKind::PadText):
        drawAppend(d);
        d.out.icon = -1;
        break;
    case kindNumber(RuleKind::LookupAccept):
        drawLookAccept(d);
        break;
    case kindNumber(RuleKind::Conversion):
        drawConvert(d);
        d.out.icon = -1;
        break;
    case kindNumber(RuleKind::CopyPart):
        drawShort(d);
        d.out.icon = -1;
        break;
    case kindNumber(RuleKind::AddField):
        drawNewField(d);
        d.out.icon = -1;
        break;
    case kindNumber(RuleKind::Formula):
        drawFormula(d);
        break;
    case kindNumber(RuleKind::DeleteChars):
        drawDeleteString(d);
        d.out.icon = -1;
        break;
    case kindNumber(RuleKind::CutText):
        drawCutString(d);
        d.out.icon = -1;
        break;
    case kindNumber(RuleKind::LookupReplace):
        drawReplaceLookup(d);
        d.out.icon = -1;
        break;
    case kindNumber(RuleKind::LookupDeleteChars):
        drawDeleteStringLookup(d);
        d.out.icon = -1;
        break;
    case kindNumber(RuleKind::LookupCutText):
        drawCutStringLookup(d);
        d.out.icon = -1;
        break;
    case kindNumber(RuleKind::ExtractBetween):
        drawExtractString(d);
        d.out.icon = -1;
        break;
    case kindNumber(RuleKind::FormatValue):
        drawFormat(d);
        d.out.icon = -1;
        break;
    case kindNumber(RuleKind::LetterCase):
        drawConvertMinMax(d);
        d.out.icon = -1;
        break;
    case kindNumber(RuleKind::Series):
        drawSeries(d);
        d.out.icon = -1;
        break;
    case kindNumber(RuleKind::Expression):
        drawExpression(d);
        d.out.icon = -1;
        break;
    case kindNumber(RuleKind::Renumber):
        drawRenumber(d);
        d.out.icon = -1;
        break;
    case kindNumber(RuleKind::DiscardExisting):
        drawDiscardExisting(d);
        d.out.icon = -1;
        break;
    case kindNumber(RuleKind::DeleteDuplicatesAtEnd):
        drawDuplicates(d);
        d.out.icon = -1;
        break;
    case kindNumber(RuleKind::KeyUpdate):
        drawKeyUpdate(d);
        d.out.icon = -1;
        break;
    // This list and the switch in drawRecordRule have to hold the same kinds. A kind added here
    // alone would count as drawn but show an empty text.
    case kindNumber(RuleKind::Formats):
    case kindNumber(RuleKind::OriginFilter):
    case kindNumber(RuleKind::JsonFile):
    case kindNumber(RuleKind::DecimalSeparator):
    case kindNumber(RuleKind::StartQuery):
    case kindNumber(RuleKind::EndQuery):
    case kindNumber(RuleKind::InitialFilter):
    case kindNumber(RuleKind::QueryBeforePost):
    case kindNumber(RuleKind::QueryAfterPost):
    case kindNumber(RuleKind::ColorAlert):
    case kindNumber(RuleKind::TableName):
    case kindNumber(RuleKind::DeleteOriginFile):
    case kindNumber(RuleKind::ChangeOriginExtension):
    case kindNumber(RuleKind::MoveOriginFile):
    case kindNumber(RuleKind::RestKeyFields):
    case kindNumber(RuleKind::ShownFields):
    case kindNumber(RuleKind::RestProfiles):
    case kindNumber(RuleKind::QueryParam):
    case kindNumber(RuleKind::AskOriginDatabase):
    case kindNumber(RuleKind::SaveAsText):
    case kindNumber(RuleKind::Analysis):
    case kindNumber(RuleKind::StoredProcScript):
    case kindNumber(RuleKind::RecordViewNames):
    case kindNumber(RuleKind::DestinationScript):
    case kindNumber(RuleKind::ScriptParam):
        drawRecordRule(d);
        break;
    // Kinds the rule list words itself, without a drawer.
    case kindNumber(RuleKind::Demo):
        d.out.main.text(plat::txt("TDrawRules_ImpostaPerDemo", "Imposta per demo ")
            + prefixes.origin + rule.Origine);
        d.out.originMark = rule.Origine;
        d.out.icon = -1;
        break;
    case kindNumber(RuleKind::ApplyRestUpdates):
        d.out.main.text(plat::txt("TDrawRules_ApplyUpdatesAfterImportUpdatesDeltet",
            "ApplyUpdates after import/updates/delteting REST"));
        d.out.icon = -1;
        break;
    case kindNumber(RuleKind::SaveOriginChanges):
        d.out.main.text(plat::txt("TDrawRules_SaveORIGINE", "Save ORIGINE"));
        d.out.icon = -1;
        break;
    case kindNumber(RuleKind::RepeatLast):
        d.out.main.text(plat::txt("TDrawRules_IfOriginFieldIsEmptyRepeatTheLastAss",
                            "if Origin Field is empty, repeat the last assigned value:[")
            + rule.Origine + u']');
        d.out.icon = -1;
        break;
    default:
        // Texts and marks are still empty here, so `drawn` is what tells the caller to deal with
        // the rule in another way.
        d.out.drawn = false;
        break;
    }
    return d.out;
}

QString TDrawRules::printLine(const tRegola& rule, const RulePrefixes& prefixes) const
{
    FormattedText line;
    // These two kinds are worded here and never reach draw. The first has the same words as the
    // list; the second has a shorter text in bold red.
    switch (rule.Tipo) {
    case kindNumber(RuleKind::Demo):
        line.text(plat::txt("TDrawRules_ImpostaPerDemo", "Imposta per demo ") + prefixes.origin
            + rule.Origine);
        return line.markup();
    case kindNumber(RuleKind::ApplyRestUpdates):
        line.tag(QStringLiteral("<b>")).tag(kRedFont);
        line.text(plat::txt(
            "TDrawRules_ApplyUpdatesAfterImportUpdates", "ApplyUpdates after import/updates"));
        line.tag(QStringLiteral("</font>")).tag(QStringLiteral("</b>"));
        return line.markup();
    default:
        break;
    }
    // Works on a copy because the caller's rule is const and the kind may change. The checks
    // further down use rule.Tipo, the kind as stored.
    tRegola drawn = rule;
    if (rule.Tipo == RuleKind::LookupField)
        drawn.Tipo = kindNumber(RuleKind::Lookup); // printed with its lookup's words
    // `drawn` is not looked at: a kind that draw does not know gives an empty line.
    const RuleText t = draw(drawn, prefixes);
    // The two kinds that empty the destination table print in bold red. The list text has no such
    // tags, so they are put round the main text here.
    const bool wrapped
        = rule.Tipo == RuleKind::EmptyDestination || rule.Tipo == RuleKind::EmptyDestinationMulti;
    if (wrapped)
        line.tag(QStringLiteral("<b>")).tag(kRedFont);
    line.append(t.main);
    if (wrapped)
        line.tag(QStringLiteral("</font>")).tag(QStringLiteral("</b>"));
    if (rule.Tipo == RuleKind::MixedText)
        line.tag(QStringLiteral("</font>"));
    // The arrow joins the two parts of a copy and exists in print alone, where it stands in for
    // the list's icon: "ORG:A --> DEST:B", or " -->> " when several origin pieces are joined.
    if (rule.Tipo == RuleKind::CopyFields) {
        line.tag(QStringLiteral("<B>"));
        line.text(t.joinedOrigin ? QStringLiteral(" -->> ") : QStringLiteral(" --> "));
        line.tag(QStringLiteral("</B>"));
    }
    line.append(t.second);
    // Ends the font that drawSingle leaves open in the second text. drawContent has already closed
    // its own fonts, so for that kind markup() drops the tag.
    if (rule.Tipo == RuleKind::CopyFields || rule.Tipo == RuleKind::ContentCondition)
        line.tag(QStringLiteral("</font>"));
    return line.markup();
}

} // namespace rules
