/*
 * Converts the stored token texts of value rules to parameter structs and back. RuleValue and
 * RuleCondition handle the marks inside a single token, and the larger structs split a whole text
 * by position and pass such tokens on to them. Because position is the only key, an empty value in
 * the middle is held by a mark or a blank so that later tokens do not shift. Where an older or
 * shorter layout exists, a "has" member records it at decode, and encode stops at the same place.
 */
#include "project/core/ValueRuleParams.h"

#include "platform/rtl/Tokens.h"
#include "project/core/RuleParams.h"

namespace ruleparams {

namespace {

using plat::marks::EmptyMark;
using plat::marks::ExprMark;
using plat::marks::FieldPrefix;
using plat::marks::LineBreak;

// The mark counts only as the whole token; a longer text that contains it is kept as ordinary
// text.
bool isEmptyMark(const QString& s)
{
    return s.size() == 1 && s[0] == EmptyMark;
}

} // namespace

// The prefixes are taken off in a fixed order, first ExprMark and then FieldPrefix, at most one of
// each; in the reverse order the ExprMark would stay in the text.
RuleValue RuleValue::decode(const QString& token)
{
    RuleValue v;
    QString s = token;
    if (s.startsWith(ExprMark)) {
        v.expression = true;
        s.remove(0, 1);
    }
    if (s.startsWith(FieldPrefix)) {
        v.field = true;
        s.remove(0, 1);
    }
    v.text = isEmptyMark(s) ? QString() : s;
    return v;
}

// Prepends in the reverse order of decode, so that ExprMark ends up in front of FieldPrefix. An
// empty text becomes EmptyMark before the prefixes are added.
QString RuleValue::encode() const
{
    QString s = text.isEmpty() ? QString(EmptyMark) : text;
    if (field)
        s.prepend(FieldPrefix);
    if (expression)
        s.prepend(ExprMark);
    return s;
}

// A token is either a numbered reference, FieldPrefix followed by digits, or a literal text: the
// prefix followed by 3 gives index 3 and leaves text empty.
RuleCondition RuleCondition::decode(const QString& token)
{
    RuleCondition c;
    if (token.startsWith(FieldPrefix))
        c.index = leadingInt(QStringView(token).mid(1));
    else
        c.text = isEmptyMark(token) ? QString() : token;
    return c;
}

// A positive index wins over text; with index 0 the text is written, or EmptyMark when it is
// empty.
QString RuleCondition::encode() const
{
    if (index > 0)
        return FieldPrefix + QString::number(index);
    return text.isEmpty() ? QString(EmptyMark) : text;
}

ContentConditionParams ContentConditionParams::decode(const QString& text)
{
    ContentConditionParams p;
    const TokenList t(text);
    // The first three tokens are taken raw, since RuleCondition and RuleValue interpret the marks
    // themselves.
    p.condition = RuleCondition::decode(t.raw(1));
    p.value = RuleValue::decode(t.raw(2));
    p.elseValue = RuleValue::decode(t.raw(3));
    p.anywhere = t.flag(4);
    p.ignoreElse = t.flag(5);
    p.hasSelector = t.has(6);
    p.selector = t.number(6);
    p.operand = t.text(7);
    p.examineDestination = t.flag(8);
    p.examinedField = t.text(9);
    p.exactMatch = t.flag(10);
    p.onlyIf = t.flag(11);
    p.hasOnlyIf = t.has(12);
    p.onlyIfField = t.raw(12);
    p.onlyIfCondition = RuleCondition::decode(t.raw(13));
    p.onlyIfSelector = t.number(14);
    p.onlyIfOperand = t.text(15);
    return p;
}

// Writes one of three lengths: 5 tokens without a selector, 11 with it, and 15 with the second
// condition as well. hasOnlyIf has no effect unless hasSelector is set.
QString ContentConditionParams::encode() const
{
    TokenWriter w;
    w.text(condition.encode()).text(value.encode()).text(elseValue.encode());
    w.flag(anywhere).flag(ignoreElse);
    if (!hasSelector)
        return w.str();
    w.number(selector).text(operand);
    w.flag(examineDestination).text(examinedField).flag(exactMatch).flag(onlyIf);
    if (!hasOnlyIf)
        return w.str();
    // A blank holds the place of an empty field name, so the three tokens after it keep their
    // positions.
    w.text(onlyIfField.isEmpty() ? QStringLiteral(" ") : onlyIfField);
    w.text(onlyIfCondition.encode()).number(onlyIfSelector).text(onlyIfOperand);
    return w.str();
}

MixedTextParams MixedTextParams::decode(const QString& text)
{
    MixedTextParams p;
    const TokenList t(text);
    p.method = t.number(1);
    // A bare FieldPrefix stands for no source field; encode writes it back for an empty name.
    auto field = [](const QString& s) { return s == QString(FieldPrefix) ? QString() : s; };
    // The method must be read before this test, being the only value decoded so far that can
    // choose the layout. The series layout has 4 tokens and the other one 14, and token 2 means
    // something different in each.
    if (p.seriesLayout()) {
        p.separator = t.text(2);
        p.useDestination = t.flag(3);
        p.sourceField = field(t.text(4));
        return p;
    }
    p.clean = t.text(2);
    p.length = t.number(3, p.length);
    p.fromEnd = t.flag(4);
    p.after = t.text(5);
    p.useDestination = t.flag(6);
    p.sourceField = field(t.text(7));
    p.series = t.number(8, p.series);
    p.decimalSeparator = t.text(9);
    p.firstSeriesOnly = t.flag(10);
    p.ignored = t.text(11);
    p.contains = t.text(12);
    p.notContains = t.text(13);
    p.lengthComparison = t.number(14);
    return p;
}

QString MixedTextParams::encode() const
{
    TokenWriter w;
    w.number(method);
    const QString source = sourceField.isEmpty() ? QString(FieldPrefix) : sourceField;
    // Has to make the same choice as decode, since the two layouts put the source field at token 4
    // and at token 7.
    if (seriesLayout())
        return w.text(separator).flag(useDestination).text(source).str();
    w.text(clean).number(length).flag(fromEnd).text(after).flag(useDestination).text(source);
    w.number(series).text(decimalSeparator).flag(firstSeriesOnly).text(ignored);
    w.text(contains).text(notContains).number(lengthComparison);
    return w.str();
}

AutoIncrementParams AutoIncrementParams::decode(const QString& text)
{
    AutoIncrementParams p;
    const TokenList t(text);
    p.start = t.text(1);
    p.continueFromLast = t.flag(2);
    p.onlyIfEmpty = t.flag(3);
    return p;
}

QString AutoIncrementParams::encode() const
{
    // The editor ends the text with one more separator; readers skip it.
    return TokenWriter()
        .text(start)
        .flag(continueFromLast)
        .flag(onlyIfEmpty)
        .extraSeparator()
        .str();
}

// The single token initialises the first member of the struct.
IncrementParams IncrementParams::decode(const QString& text)
{
    return { TokenList(text).text(1) };
}

QString IncrementParams::encode() const
{
    return TokenWriter().text(step).str();
}

FixedValueParams FixedValueParams::decode(const QString& text)
{
    FixedValueParams p;
    const TokenList t(text);
    p.value = t.text(1);
    p.onlyIfEmpty = t.flag(2);
    // The option is read only if token 2 is present, and is 0 otherwise. Encode writes all three
    // tokens, so a text of one token comes back longer.
    p.option = t.has(2) ? t.number(3) : 0;
    return p;
}

QString FixedValueParams::encode() const
{
    return TokenWriter().text(value).flag(onlyIfEmpty).number(option).str();
}

// One token can hold several alternative markers separated by LineBreak; an empty token or a lone
// EmptyMark gives an empty list.
QStringList SubstringParams::decodeMarker(const QString& token)
{
    if (token.isEmpty() || isEmptyMark(token))
        return {};
    return plat::tokens(token, LineBreak);
}

// Takes the alternatives up to the first empty one: a, empty, b gives just a. An empty list, or
// one that starts with an empty entry, is written as EmptyMark.
QString SubstringParams::encodeMarker(const QStringList& alternatives)
{
    QStringList taken;
    for (const QString& a : alternatives) {
        if (a.isEmpty())
            break;
        taken << a;
    }
    if (taken.isEmpty())
        return QString(EmptyMark);
    // A single alternative is written as it stands, without going through the join.
    if (taken.size() == 1)
        return taken[0];
    return plat::joinTokens(taken, LineBreak, QString(EmptyMark));
}

SubstringParams SubstringParams::decode(const QString& text)
{
    SubstringParams p;
    const TokenList t(text);
    p.start = decodeMarker(t.raw(1));
    p.end = decodeMarker(t.raw(2));
    p.caseSensitive = t.flag(3);
    p.notFound = t.number(4);
    p.condition = t.number(5);
    p.hasExtra = t.has(6);
    p.extraAction = t.number(6);
    // Trim belongs to the optional pair at tokens 6 and 7, so it is false when token 6 is missing;
    // encode writes both or neither.
    p.trim = t.has(6) && t.flag(7);
    return p;
}

QString SubstringParams::encode() const
{
    TokenWriter w;
    w.text(encodeMarker(start)).text(encodeMarker(end)).flag(caseSensitive);
    w.number(notFound).number(condition);
    if (hasExtra)
        w.number(extraAction).flag(trim);
    return w.str();
}

FormulaParams FormulaParams::decode(const QString& text)
{
    FormulaParams p;
    const TokenList t(text);
    p.formula = t.text(1);
    // Token 2 decides whether the text has a condition part at all; encode then writes either the
    // formula alone or the formula with its condition.
    p.hasCondition = t.has(2);
    p.applyIf = t.flag(2);
    p.conditionField = t.text(3);
    p.page = t.number(4);
    p.condition = t.number(5);
    p.value = t.text(6);
    return p;
}

QString FormulaParams::encode() const
{
    TokenWriter w;
    w.text(formula);
    if (!hasCondition)
        return w.str();
    w.flag(applyIf).text(conditionField).number(page).number(condition);
    // Page 3 ends after the condition number and its value is not written, so a value left in the
    // struct is lost on a round trip.
    if (page == 3)
        return w.str();
    // A date value is the last token and the editor writes no separator after it.
    if (page == 1)
        return w.str() + value;
    return w.text(value).str();
}

SeriesParams SeriesParams::decode(const QString& text)
{
    SeriesParams p;
    const TokenList t(text);
    // An empty source field is stored as one blank, and this turns the blank back into an empty
    // name.
    auto blankless = [](const QString& s) { return s == QLatin1String(" ") ? QString() : s; };
    p.length = t.text(1);
    p.copyFirstPart = t.flag(2);
    p.includeSeries = t.flag(3);
    p.useDestination = t.flag(4);
    p.sourceField = blankless(t.text(5));
    p.byPosition = t.flag(6);
    if (p.byPosition) {
        p.startPosition = t.text(7);
        // A count that starts with a blank is taken as empty, even if digits follow: " 5" gives an
        // empty count, which encode writes as one blank.
        p.count = t.raw(8).startsWith(QLatin1Char(' ')) ? QString() : t.text(8);
    }
    return p;
}

QString SeriesParams::encode() const
{
    TokenWriter w;
    w.text(length).flag(copyFirstPart).flag(includeSeries).flag(useDestination);
    w.text(sourceField.isEmpty() ? QStringLiteral(" ") : sourceField).flag(byPosition);
    // Start and count are written only with byPosition, the same condition under which decode
    // reads them.
    if (byPosition)
        w.text(startPosition).text(count.isEmpty() ? QStringLiteral(" ") : count);
    return w.str();
}

AcceptParams AcceptParams::decode(const QString& text)
{
    AcceptParams p;
    const TokenList t(text);
    p.page = t.number(1);
    p.condition = t.number(2);
    p.value = t.text(3);
    // Records whether token 2 was in the text, because a missing condition and a stored 0 could
    // otherwise look alike. Encode does not use it and writes both numbers every time.
    p.hasCondition = t.has(2);
    return p;
}

// Page 1, condition 2 and value 5 give the tokens 1, 2 and 5. For page 3 the text ends after the
// condition, whatever value holds.
QString AcceptParams::encode() const
{
    TokenWriter w;
    w.number(page).number(condition);
    QString out = w.str();
    // The value is the last token and has no separator after it; an empty value is left
    // out (nothing follows it to shift).
    if (page != 3)
        out += value;
    return out;
}

} // namespace ruleparams
