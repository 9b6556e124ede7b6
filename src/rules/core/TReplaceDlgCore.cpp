/*
 * Converts between the entries of the text-transformation dialog and a stored tRegola, and builds
 * the wording of its description line. On the way out, build turns the invoker into a codec
 * target, encodes the active page's value with it and takes the rule's kind from kindOf. On the
 * way back, load finds the page through pageOf and decodes the same parameter text twice, once for
 * the target and once for the page. Nothing is kept between calls, so the caller holds both the
 * Entries and the Invoker. A new page needs a case in each of these switches.
 */
#include "rules/core/TReplaceDlgCore.h"

#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"

#include <algorithm>

using plat::txt;

namespace replacedlg {

namespace {

// The list type becomes two flags that are never both set: 1 gives onDestination, 2 gives
// fromLookup, and 0 gives neither. Table and link are copied only for the lookup list, so values
// left in the invoker from earlier do not reach an origin or destination rule.
ruleparams::TextRuleTarget targetOf(const Invoker& invoker)
{
    ruleparams::TextRuleTarget t;
    t.onDestination = invoker.tipoLista == 1;
    t.fromLookup = invoker.lookup();
    if (t.fromLookup) {
        t.lookupTable = invoker.lookupTable;
        t.lookupLink = invoker.link;
    }
    return t;
}

} // namespace

// Replace is offered for every category, even an unknown one; the other pages depend on the
// category or on disableOptimize.
QList<int> offeredPages(int category, bool disableOptimize)
{
    QList<int> out { pgReplace };
    if (category == 0)
        out << pgDelete << pgCut << pgPad << pgCase;
    if (category == 1 || category == 5)
        out << pgFormat;
    if (disableOptimize)
        out << pgExtract;
    // Extract is appended last although its page number lies in the middle, so the sort restores
    // page order. A text field with disableOptimize collects 0, 1, 2, 4, 6, 3 and returns 0, 1, 2,
    // 3, 4, 6.
    std::sort(out.begin(), out.end());
    return out;
}

// Replace, delete, cut and extract have a separate lookup kind. Pad, format and letter case use
// one kind for every list, so for them the lookup side survives only in the encoded target and the
// link number. A page without a case gives LetterCase, which matches the default branch of build.
TTipoRegola kindOf(int page, bool fromLookup)
{
    switch (page) {
    case pgReplace:
        return fromLookup ? kindNumber(RuleKind::LookupReplace) : kindNumber(RuleKind::Replace);
    case pgDelete:
        return fromLookup ? kindNumber(RuleKind::LookupDeleteChars)
                          : kindNumber(RuleKind::DeleteChars);
    case pgCut:
        return fromLookup ? kindNumber(RuleKind::LookupCutText) : kindNumber(RuleKind::CutText);
    case pgExtract:
        return fromLookup ? kindNumber(RuleKind::LookupExtractBetween)
                          : kindNumber(RuleKind::ExtractBetween);
    case pgPad:
        return kindNumber(RuleKind::PadText);
    case pgFormat:
        return kindNumber(RuleKind::FormatValue);
    default:
        return kindNumber(RuleKind::LetterCase);
    }
}

// Both kinds of a pair lead to the same page, so the result does not tell whether the rule came
// from the lookup list; load takes that from the parameters.
int pageOf(TTipoRegola kind)
{
    switch (kind) {
    case kindNumber(RuleKind::Replace):
    case kindNumber(RuleKind::LookupReplace):
        return pgReplace;
    case kindNumber(RuleKind::DeleteChars):
    case kindNumber(RuleKind::LookupDeleteChars):
        return pgDelete;
    case kindNumber(RuleKind::CutText):
    case kindNumber(RuleKind::LookupCutText):
        return pgCut;
    case kindNumber(RuleKind::ExtractBetween):
    case kindNumber(RuleKind::LookupExtractBetween):
        return pgExtract;
    case kindNumber(RuleKind::PadText):
        return pgPad;
    case kindNumber(RuleKind::FormatValue):
        return pgFormat;
    case kindNumber(RuleKind::LetterCase):
        return pgCase;
    default:
        return -1;
    }
}

// Each branch works on a copy because the entries are const, and overwrites whatever target that
// copy held with the invoker's. Only the active page is encoded; entries typed on the other pages
// are not stored.
tRegola build(const Entries& e, const Invoker& invoker, plat::TColor colour)
{
    const ruleparams::TextRuleTarget target = targetOf(invoker);
    QString params;
    switch (e.page) {
    case pgReplace: {
        auto p = e.replace;
        p.target = target;
        params = p.encode();
        break;
    }
    case pgDelete: {
        auto p = e.del;
        p.target = target;
        // Set for every delete rule built here, whatever the entries carried.
        p.hasSeries = true;
        params = p.encode();
        break;
    }
    case pgCut: {
        auto p = e.cut;
        p.target = target;
        params = p.encode();
        break;
    }
    case pgExtract: {
        auto p = e.extract;
        p.target = target;
        params = p.encode();
        break;
    }
    case pgPad: {
        auto p = e.pad;
        p.target = target;
        params = p.encode();
        break;
    }
    case pgFormat: {
        auto p = e.format;
        p.target = target;
        params = p.encode();
        break;
    }
    default: {
        auto p = e.letterCase;
        p.target = target;
        params = p.encode();
        break;
    }
    }
    tRegola rule(kindOf(e.page, invoker.lookup()), invoker.field, QStringLiteral(" "), params,
        colour, QStringLiteral("Tahoma"), true);
    // The link is zeroed outside the lookup list, since invoker.link may still hold a number from
    // an earlier lookup rule.
    rule.Collegamento = invoker.lookup() ? invoker.link : 0;
    return rule;
}

// Fills the invoker's list type and field, and for a lookup rule its table and link. Its fields
// list is left alone, and so are table and link for an origin or destination rule. Pages other
// than the rule's own keep their default entries.
Entries load(const tRegola& rule, Invoker& invoker)
{
    Entries e;
    e.page = pageOf(rule.Tipo);
    // The target is decoded before the page is looked at, so the side is recovered in the same way
    // for kinds that have no lookup variant.
    const ruleparams::TextRuleTarget t = ruleparams::TextRuleTarget::decode(rule.Parametri);
    invoker.field = rule.Origine;
    if (t.fromLookup) {
        invoker.tipoLista = 2;
        invoker.lookupTable = t.lookupTable;
        // The rule's own link number wins when positive; otherwise the one inside the parameters
        // is used. With Collegamento 0 and a stored lookupLink of 3, the invoker gets 3.
        invoker.link = rule.Collegamento > 0 ? rule.Collegamento : t.lookupLink;
    } else {
        invoker.tipoLista = t.onDestination ? 1 : 0;
    }
    switch (e.page) {
    case pgReplace:
        e.replace = ruleparams::ReplaceParams::decode(rule.Parametri);
        break;
    case pgDelete:
        e.del = ruleparams::DeleteCharsParams::decode(rule.Parametri);
        break;
    case pgCut:
        e.cut = ruleparams::CutTextParams::decode(rule.Parametri);
        break;
    case pgExtract:
        e.extract = ruleparams::ExtractBetweenParams::decode(rule.Parametri);
        break;
    case pgPad:
        e.pad = ruleparams::PadTextParams::decode(rule.Parametri);
        break;
    case pgFormat:
        e.format = ruleparams::FormatValueParams::decode(rule.Parametri);
        break;
    case pgCase:
        e.letterCase = ruleparams::LetterCaseParams::decode(rule.Parametri);
        break;
    default:
        // A kind the dialog does not make arrives here as -1 and opens the replace page with
        // default entries, but the invoker has already taken the rule's field and side.
        e.page = pgReplace;
        break;
    }
    return e;
}

// The field placeholder stands between two separately translated pieces, and the joining space is
// added here, so translations need no leading blank. A delete rule on an origin field gives
// "Elimina in #O# cerca '#L#' #L1#" with the default texts.
QString description(const Entries& e, bool onDestination, const QString& base)
{
    const QString p = onDestination ? QStringLiteral("#D#") : QStringLiteral("#O#");
    switch (e.page) {
    case pgReplace:
        return txt("RR_D0", "Sostituisci '#L#' con '#L1#' in ") + p;
    case pgDelete:
        return txt("RR_D1", "Elimina in ") + p + (u' ' + txt("RR_D1b", "cerca '#L#' #L1#"));
    case pgCut:
        return txt("RR_D2", "Elimina da ") + p
            + (u' ' + txt("RR_D2b", "tutti i caratteri a partire da '#L#'"));
    case pgExtract:
        return txt("RR_D3", "Copia in ") + p
            + (u' ' + txt("RR_D3b", "il contenuto di #L# tra '#L1#' e '#L2#'"));
    case pgCase:
        return txt("RR_D6", "Converti ") + p;
    default:
        return base;
    }
}

// Assigns only the strings that the page's sentence uses and clears none. Pad, format and letter
// case write nothing, so the caller should pass empty strings unless it wants the old values kept.
void descriptionItems(const Entries& e, QString& l, QString& l1, QString& l2)
{
    switch (e.page) {
    case pgReplace:
        l = e.replace.search;
        l1 = e.replace.replacement;
        break;
    case pgDelete:
        l = e.del.search;
        switch (e.del.position) {
        case 0:
            l1 = txt("IDS_RR02", "Solo caratteri iniziali");
            break;
        case 1:
            l1 = txt("IDS_RR03", "Solo caratteri finali");
            break;
        case 2:
            l1 = txt("IDS_RR04", "in ogni posizione");
            break;
        default:
            break;
        }
        break;
    case pgCut:
        l = e.cut.endChars;
        break;
    case pgExtract:
        l = e.extract.field;
        l1 = e.extract.startText;
        l2 = e.extract.endText;
        break;
    default:
        break;
    }
}

bool deleteSeriesShown(int other)
{
    return other > 3;
}

// Wherever the series boxes are shown this one is too, and index 1 shows it alone: 1 gives only
// this box, 2 and 3 give neither, 4 gives both.
bool deleteFirstOnlyShown(int other)
{
    return other > 3 || other == 1;
}

} // namespace replacedlg
