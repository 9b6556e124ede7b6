/*
 * Converts one field condition between the choices made on the value pages, the parameters of a
 * stored rule and the words of a summary. PageCondition keeps a separate choice for each page, and
 * its accessors read the one that page selects. buildAccept encodes page, condition and value into
 * the rule; loadAccept decodes them and hands them to set, which does the range checks. A
 * condition is stored as its position in the list from pageConditions, so the lists,
 * pageNeedsValue and saved rules must agree.
 */
#include "rules/core/TRegoleAvAcceptCore.h"

#include "platform/rtl/DateTimeUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "project/core/ValueRuleParams.h"

using plat::txt;

namespace regoleav {

// Entry order is part of the stored format: moving an entry changes what saved numbers mean. The
// same number differs by page: 2 is "Uguale" on page 1 but "Vuoto" on page 3.
QStringList pageConditions(int page)
{
    switch (page) {
    case 1:
        return { txt("RAV_CD1", "Maggiore"), txt("RAV_CD2", "Minore"), txt("RAV_CD3", "Uguale"),
            txt("RAV_CD4", "Vuoto "), txt("RAV_CD5", "non Vuoto") };
    case 2:
        return { txt("RAV_CN1", "è vuoto"), txt("RAV_CN2", "non è vuoto"),
            txt("RAV_CN3", "è uguale al valore"), txt("RAV_CN4", "è maggiore di"),
            txt("RAV_CN5", "è minore di"), txt("RAV_CN6", "è diverso dal valore") };
    case 3:
        return { txt("RAV_CB1", "Vero"), txt("RAV_CB2", "Falso"), txt("RAV_CB3", "Vuoto"),
            txt("RAV_CB4", "Non Vuoto"), txt("RAV_CB5", "Vuoto o Falso"),
            txt("RAV_CB6", "Vuoto o Vero") };
    default:
        return { txt("RAV_CT1", "è vuoto"), txt("RAV_CT2", "non è vuoto"),
            txt("RAV_CT3", "è uguale al valore"), txt("RAV_CT4", "contiene il valore"),
            txt("RAV_CT5", "inizia con il valore"), txt("RAV_CT6", "è diverso dal valore") };
    }
}

// The limits follow the order in pageConditions: dates list their three comparisons first, text
// and numbers their two emptiness tests.
bool pageNeedsValue(int page, int index)
{
    switch (page) {
    case 1:
        return index < 3;
    case 3:
        return false;
    default:
        return index > 1;
    }
}

int PageCondition::condition() const
{
    switch (page) {
    case 1:
        return dateCondition;
    case 2:
        return numberCondition;
    case 3:
        return truth;
    default:
        return textCondition;
    }
}

QString PageCondition::value(const plat::FormatSettings& storage) const
{
    switch (page) {
    case 1:
        return plat::DateToStr(date, storage);
    case 2:
        return number;
    case 3:
        return {};
    default:
        return text;
    }
}

// An unknown page leaves the whole object unchanged, while a condition outside the page's list
// becomes 0: page 2 with condition 9 ends as number condition 0, since that list has six entries.
void PageCondition::set(
    int p, int condition, const QString& value, const plat::FormatSettings& storage)
{
    if (p < 0 || p > 3)
        return;
    page = p;
    const int count = int(pageConditions(p).size());
    const int c = condition >= 0 && condition < count ? condition : 0;
    switch (p) {
    case 1: {
        dateCondition = c;
        QDate d;
        // Unreadable text keeps the date already held, which is 1 January 2000 in a fresh object.
        if (plat::TryStrToDate(value, d, storage))
            date = d;
        break;
    }
    case 2:
        numberCondition = c;
        number = value;
        break;
    case 3:
        truth = c;
        break;
    default:
        textCondition = c;
        text = value;
        break;
    }
}

PageCondition PageCondition::onto(PageCondition held) const
{
    held.page = page;
    switch (page) {
    case 1:
        held.dateCondition = dateCondition;
        held.date = date;
        break;
    case 2:
        held.numberCondition = numberCondition;
        held.number = number;
        break;
    case 3:
        held.truth = truth;
        break;
    default:
        held.textCondition = textCondition;
        held.text = text;
        break;
    }
    return held;
}

QString PageCondition::words(const plat::FormatSettings& storage) const
{
    const int c = condition();
    QString out = pageConditions(page).value(c);
    // Text condition 2 with value X gives "è uguale al valore 'X'"; a date follows "del " without
    // quotes.
    if (pageNeedsValue(page, c))
        out += page == 1 ? (u' ' + txt("ACR_OfDate", "del ")) + value(storage)
                         : QStringLiteral(" '") + value(storage) + u'\'';
    return out;
}

tRegola buildAccept(const PageCondition& c, const QString& origin, const QString& destination,
    plat::TColor colour, const plat::FormatSettings& storage)
{
    ruleparams::AcceptParams p;
    p.page = c.page;
    p.condition = c.condition();
    p.value = c.value(storage);
    return tRegola(kindNumber(RuleKind::AcceptOrigin), origin, destination, p.encode(), colour,
        QStringLiteral("Tahoma"), true);
}

PageCondition loadAccept(const tRegola& rule, const plat::FormatSettings& storage)
{
    const ruleparams::AcceptParams p = ruleparams::AcceptParams::decode(rule.Parametri);
    PageCondition c;
    c.set(p.page, p.condition, p.value, storage);
    return c;
}

} // namespace regoleav
