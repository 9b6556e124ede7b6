/*
 * Translates between the content page's entries and the parameters of a content rule, and words
 * the page's labels. A condition is a position in the list from conditionList; contentView and
 * onlyIfView turn that position into what the page shows, and buildContent uses the same views to
 * choose the selector and operand it stores. loadContent reverses this through readPageValue.
 * Selectors 0 to 3 name an editor page, 4 a date range, 5 a numeric range, and values below -8 a
 * comparison with another field. summary and storeRule work on the finished rule.
 */
#include "rules/core/TRegoleAvDlgCore.h"

#include "platform/rtl/DateTimeUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/TextMarks.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "project/core/TImportManager.h"
#include "project/core/ValueRuleParams.h"
#include "widgets/core/ProjectFieldInfo.h"
#include "widgets/core/TDrawRules.h"

using plat::txt;

namespace regoleav {

namespace {

QString ra(int n)
{
    switch (n) {
    case 1:
        return txt("RA_01", "Testo");
    case 2:
        return txt("RA_02", "Solo numeri");
    case 3:
        return txt("RA_03", "Solo caratteri");
    case 4:
        return txt("RA_04", "Caratteri e numeri");
    case 5:
        return txt("RA_05", "è vuoto");
    case 6:
        return txt("RA_06", "non è vuoto");
    case 7:
        return txt("RA_07", "!= diverso da");
    case 8:
        return txt("RA_08", "Contiene");
    case 9:
        return txt("RA_09", "Non Contiene");
    case 10:
        return txt("RA_10", "Inizia con");
    case 11:
        return txt("RA_11", "Finisce con");
    case 12:
        return txt("RA_12", "se il contenuto > n.caratteri");
    case 13:
        return txt("RA_13", "se il contenuto< n.caratteri");
    default:
        return QString();
    }
}

// Negative ids are operators that need no translation; the others go to ra. An id unknown to ra
// still adds an empty entry, so the positions after it do not shift.
QStringList items(std::initializer_list<int> ids)
{
    QStringList out;
    for (int id : ids) {
        switch (id) {
        case -1:
            out << QStringLiteral("==");
            break;
        case -2:
            out << QStringLiteral(">=");
            break;
        case -3:
            out << QStringLiteral("<=");
            break;
        case -4:
            out << QStringLiteral(">= and <=");
            break;
        default:
            out << ra(id);
        }
    }
    return out;
}

bool numeric(int category)
{
    return category == 1 || category == 5;
}

// The two bounds of a range, an empty bound written as the empty mark so that it stays in
// its place.
QString joinRange(const QString& low, const QString& high)
{
    const QString empty(plat::marks::EmptyMark);
    return (low.isEmpty() ? empty : low) + QStringLiteral("<=") + (high.isEmpty() ? empty : high);
}

// Cuts at the first "<=": "5<=10" gives 5 and 10, and text without the separator becomes the lower
// bound alone. text must not be the same object as low, which is written before high is cut from
// text.
void splitRange(const QString& text, QString& low, QString& high)
{
    const qsizetype at = text.indexOf(QStringLiteral("<="));
    auto clean = [](QString s) { return s == QString(plat::marks::EmptyMark) ? QString() : s; };
    low = clean(at < 0 ? text : text.left(at));
    high = clean(at < 0 ? QString() : text.mid(at + 2));
}

// Missing or unreadable text becomes 1 January 2000, the start value of the dates in CompareEntry,
// so an empty bound of a date range loads as that day.
QDate readDate(const QString& text, const plat::FormatSettings& storage)
{
    QDate d;
    return plat::TryStrToDate(text, d, storage) ? d : QDate(2000, 1, 1);
}

QString pageValue(const CompareEntry& c, const plat::FormatSettings& storage)
{
    switch (c.page) {
    case 1:
        return plat::DateToStr(c.date, storage);
    case 2:
        return c.number;
    case 3:
        return c.truth ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return c.text;
    }
}

void readPageValue(
    CompareEntry& c, int page, const QString& operand, const plat::FormatSettings& storage)
{
    // Selectors 4 and 5 are ranges and not editor pages, so they leave c.page as it was, -1 in a
    // fresh entry. Callers pass only 0 to 5.
    if (page <= 3)
        c.page = page;
    switch (page) {
    case 0:
        c.text = operand;
        break;
    case 1:
        c.date = readDate(operand, storage);
        break;
    case 2:
        c.number = operand;
        break;
    case 3:
        c.truth = operand.startsWith(QLatin1Char('1'));
        break;
    case 4: {
        QString low, high;
        splitRange(operand, low, high);
        c.dateLow = readDate(low, storage);
        c.dateHigh = readDate(high, storage);
        break;
    }
    case 5:
        splitRange(operand, c.low, c.high);
        break;
    default:
        break;
    }
}

// A condition's value part: the selector and its operand.
void valuePart(const ConditionView& view, int index, const CompareEntry& c, int destinationPage,
    const plat::FormatSettings& storage, int& selector, QString& operand)
{
    // The range tests come first because a range replaces the single value; the branches below
    // read only the single-value members.
    if (view.range == ConditionView::NumberRange) {
        selector = 5;
        operand = joinRange(c.low, c.high);
    } else if (view.range == ConditionView::DateRange) {
        selector = 4;
        operand
            = joinRange(plat::DateToStr(c.dateLow, storage), plat::DateToStr(c.dateHigh, storage));
    } else if (index == 12) {
        selector = c.page;
        operand = c.text;
    } else if (index < 5 || index == 11) {
        // Conditions without an operand still fill both places, with the destination's page and
        // "-1". loadContent ignores the pair for these positions.
        selector = destinationPage;
        operand = QStringLiteral("-1");
    } else {
        selector = c.page;
        operand = pageValue(c, storage);
    }
}

// A position above 0 is stored as a number and position 0 as its text; -1 leaves the condition as
// constructed.
ruleparams::RuleCondition condition(int index, const QString& text)
{
    ruleparams::RuleCondition c;
    if (index > 0)
        c.index = index;
    else if (index == 0)
        c.text = text;
    return c;
}

} // namespace

// The views and the builder test bare positions, so these lists cannot be reordered alone.
// Positions 0 to 4 take no value in the text lists, and 5 is "==". A number also depends on the
// side: for text, 7 is "Non Contiene" on the origin side but "Inizia con" on the destination side.
QStringList conditionList(int category, ConditionSide side)
{
    const bool dest = side == ConditionSide::Destination;
    switch (category) {
    case 1:
    case 2:
    case 5:
        // Only the longer list ends with the range, at position 9; the destination list stops at
        // 8.
        return dest ? items({ 1, 2, 3, 5, 6, -1, -2, -3, 7 })
                    : items({ 1, 2, 3, 5, 6, -1, -2, -3, 7, -4 });
    case 3:
        return items({ 1, 2, 3, 5, 6, -1 });
    case 6:
    case 7:
        return dest ? items({ 1, 2, 3, 5, 6, -1, -2, -3, 7 })
                    : items({ 1, 2, 3, 4, 5, 6, -1, -2, -3, 7 });
    default:
        if (dest)
            return items({ 1, 2, 3, 5, 6, -1, 8, 10, 11, 7 });
        if (side == ConditionSide::OnlyIf)
            return items({ 1, 2, 3, 5, 6, -1, 8, 9, 10, 11, 7, 4 });
        return items({ 1, 2, 3, 5, 6, -1, 8, 9, 10, 11, 7, 4, 12, 13 });
    }
}

int valuePage(int category)
{
    switch (category) {
    case 1:
    case 5:
        return 2;
    case 2:
        return 1;
    case 3:
        return 3;
    default:
        return 0;
    }
}

// Positions 5 to 8 can be compared with another field, and choosing one removes the value editor.
// In the origin text list 11 is "Caratteri e numeri", which has nothing to compare with, so it
// shows no editor either.
ConditionView contentView(int index, int category, bool fieldChosen)
{
    ConditionView v;
    v.anywhere = index < 1;
    v.compareField = index >= 5 && index <= 8;
    v.valueEditor = index >= 5 && index != 11 && !(v.compareField && fieldChosen);
    // Position 9 means a range only for numbers and dates; on origin text it is "Finisce con" and
    // keeps the editor.
    if (index == 9 && (numeric(category) || category == 2)) {
        v.valueEditor = false;
        v.range = category == 2 ? ConditionView::DateRange : ConditionView::NumberRange;
    }
    return v;
}

// There is no field to compare with here, so positions 5 to 8 always keep the value editor.
ConditionView onlyIfView(int index, int category)
{
    ConditionView v;
    v.anywhere = index < 1;
    v.valueEditor = index >= 5 && index != 11;
    if (index == 9 && (numeric(category) || category == 2)) {
        v.valueEditor = false;
        v.range = category == 2 ? ConditionView::DateRange : ConditionView::NumberRange;
    }
    return v;
}

ruleparams::ContentConditionParams buildContent(
    const ContentEntries& e, const ContentCategories& c, const plat::FormatSettings& storage)
{
    ruleparams::ContentConditionParams p;
    p.condition = condition(e.condition, e.conditionText);
    p.value = { e.value.text, e.value.field, e.value.formula };
    p.elseValue = { e.elseValue.text, e.elseValue.field, e.elseValue.formula };
    p.anywhere = e.anywhere;
    p.ignoreElse = e.ignoreElse;
    p.hasSelector = true;
    // The examined field's category decides between range and single value; the destination's
    // category only supplies the page stored for conditions without an operand.
    const ConditionView view = contentView(e.condition, c.examined, !e.compareField.isEmpty());
    if (view.compareField && !e.compareField.isEmpty()) {
        // Condition 5 is stored as -14 and condition 8 as -17. loadContent only checks that the
        // selector is below -8 and takes the condition itself from p.condition.
        p.selector = -(e.condition + 9);
        p.operand = e.compareField;
    } else {
        valuePart(
            view, e.condition, e.compare, valuePage(c.destination), storage, p.selector, p.operand);
    }
    p.examineDestination = e.examineDestination;
    p.examinedField = e.examinedField;
    p.exactMatch = e.exactMatch;
    p.onlyIf = e.onlyIf;
    p.hasOnlyIf = true;
    // The single blank equals the default in ContentEntries, so a page with no field chosen loads
    // back unchanged.
    p.onlyIfField = e.onlyIfField.isEmpty() ? QStringLiteral(" ") : e.onlyIfField;
    p.onlyIfCondition = condition(e.onlyIfCondition, e.onlyIfConditionText);
    const int j = e.onlyIfCondition;
    const ConditionView only = onlyIfView(j, c.onlyIf);
    // Conditions without an operand end here, so the 0 passed to valuePart below as destination
    // page is never stored.
    if (only.range == ConditionView::NoRange && (j < 5 || j == 11)) {
        p.onlyIfSelector = -1;
        p.onlyIfOperand = QStringLiteral("-1");
    } else {
        valuePart(only, j, e.onlyIfCompare, 0, storage, p.onlyIfSelector, p.onlyIfOperand);
    }
    return p;
}

ContentEntries loadContent(
    const ruleparams::ContentConditionParams& p, const plat::FormatSettings& storage)
{
    ContentEntries e;
    e.condition = p.condition.index;
    e.conditionText = p.condition.text;
    e.value = { p.value.text, p.value.field, p.value.expression };
    e.elseValue = { p.elseValue.text, p.elseValue.field, p.elseValue.expression };
    e.anywhere = p.anywhere;
    e.ignoreElse = p.ignoreElse;
    const int i = e.condition;
    // For positions without an operand the stored pair is filler; skipping it leaves compare.page
    // at -1, and the field's category then decides the editor.
    if (p.hasSelector && i >= 5 && i != 11) {
        const int v = p.selector;
        if (v < -8)
            e.compareField = p.operand;
        else if (v >= 0 && v <= 5)
            readPageValue(e.compare, v, p.operand, storage);
    }
    e.examineDestination = p.examineDestination;
    e.examinedField = p.examinedField;
    e.exactMatch = p.exactMatch;
    // Both groups come back whichever of them the rule uses: the builder writes them all.
    if (p.hasOnlyIf) {
        e.onlyIf = p.onlyIf;
        e.onlyIfField = p.onlyIfField;
        e.onlyIfCondition = p.onlyIfCondition.index;
        e.onlyIfConditionText = p.onlyIfCondition.text;
        const int j = e.onlyIfCondition;
        if (j > 4 && j != 11 && p.onlyIfSelector >= 0 && p.onlyIfSelector <= 5)
            readPageValue(e.onlyIfCompare, p.onlyIfSelector, p.onlyIfOperand, storage);
    }
    return e;
}

// The branches follow the positions: 1 gives "contiene: Solo numeri", and 5 with number 7 gives
// "== '7'". With a compare field the value is replaced by the prefix and field name, without
// quotes.
QString conditionSentence(const ContentEntries& e, const QString& conditionText,
    const QString& originPrefix, const plat::FormatSettings& storage)
{
    const int i = e.condition;
    const QString contains = txt("RA_21", "contiene:");
    if (i == 1 || i == 2)
        return contains + u' ' + conditionText;
    if (i < 5)
        return u' ' + contains + QStringLiteral(" '") + conditionText + u'\'';
    if (i <= 8 && !e.compareField.isEmpty())
        return conditionText + u' ' + originPrefix + e.compareField;
    QString value;
    switch (e.compare.page) {
    case 1:
        value = plat::DateToStr(e.compare.date, storage);
        break;
    case 2:
        value = e.compare.number;
        break;
    case 3:
        value = e.compare.truth ? txt("RAV_Vero", "Vero") : txt("RA_False", "False");
        break;
    default:
        value = e.compare.text;
    }
    return conditionText + QStringLiteral(" '") + value + u'\'';
}

QString valueSentence(const ValueEntry& v, const QString& originPrefix)
{
    if (!v.field)
        return QStringLiteral(": '") + v.text + u'\'';
    return txt("RA_20", "il contenuto del campo") + u' ' + originPrefix + u'\'' + v.text + u'\'';
}

QString elseSentence(const ContentEntries& e, const QString& originPrefix)
{
    if (e.ignoreElse)
        return u' ' + txt("RA_22", "ignora regola");
    return valueSentence(e.elseValue, originPrefix);
}

// Replaces every point, not just the first: with a comma as separator "1.2.3" becomes "1,2,3".
// text is a copy, so the caller's string stays as it is.
QString numberText(QString text, const plat::FormatSettings& storage)
{
    return text.replace(QLatin1Char('.'), storage.decimalSeparator);
}

QString summary(const tRegola& rule, const ProjectLink& project)
{
    const rules::ProjectFieldInfo info(project);
    const rules::TDrawRules renderer(&info);
    const rules::RuleText t = renderer.draw(rule, {});
    const QString second = t.second.plain();
    // Trimming only decides whether there is a second text; it is appended with its own blanks.
    return second.trimmed().isEmpty() ? t.main.plain() : t.main.plain() + u' ' + second;
}

// Only the append passes rule.Collegamento; the update call has no argument for it, so a changed
// link does not reach the manager through that member.
int storeRule(TImportManager& pm, int editNumber, const tRegola& rule)
{
    if (editNumber > 0)
        return pm.UpdateRegola(
            editNumber, rule.Tipo, rule.Origine, rule.Destinazione, rule.Parametri, rule.Colore);
    return pm.AddRegolaAvanzata(
        rule.Tipo, rule.Origine, rule.Destinazione, rule.Parametri, rule.Colore, rule.Collegamento);
}

} // namespace regoleav
