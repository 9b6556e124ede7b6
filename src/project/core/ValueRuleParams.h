#pragma once
// Parameter codecs of the kinds that work out a destination value: content condition (4),
// mixed text (7), auto-increment (8), increment (9), fixed value (10), substring (16),
// formula (20), series (66), accept by an origin condition as the advanced-rule dialog
// writes it (13) and expression (69).

#include <QString>
#include <QStringList>

namespace ruleparams {

// A value token of the content condition: a literal, a field ("~" + name) or an
// expression (U+0008 in front of either).
struct RuleValue {
    QString text;
    bool field = false;
    bool expression = false;

    static RuleValue decode(const QString& token);
    QString encode() const;
    bool operator==(const RuleValue&) const = default;
};

// A condition token: "~" + the index of the condition, or a condition text (index 0).
struct RuleCondition {
    int index = 0;
    QString text; // the text when index is 0

    static RuleCondition decode(const QString& token);
    QString encode() const;
    bool operator==(const RuleCondition&) const = default;
};

// Kind 4.
struct ContentConditionParams {
    RuleCondition condition;
    RuleValue value;
    RuleValue elseValue;
    bool anywhere = false;
    bool ignoreElse = false;
    // The value part: a selector (a field selector is -(index + 9)) and its operand.
    bool hasSelector = false;
    int selector = 0;
    QString operand;
    bool examineDestination = false;
    QString examinedField;
    bool exactMatch = false;
    bool onlyIf = false;
    QString onlyIfField = QStringLiteral(" "); // " " for the blank entry
    RuleCondition onlyIfCondition;
    int onlyIfSelector = 0;
    QString onlyIfOperand;
    bool hasOnlyIf = false; // false when a stored text ends before the only-if tokens

    static ContentConditionParams decode(const QString& text);
    QString encode() const;
    bool operator==(const ContentConditionParams&) const = default;
};

// Kind 7, in its two layouts: methods 0 to 14, and the series methods 15 and 16.
struct MixedTextParams {
    int method = 0;
    // Methods 0 to 14.
    QString clean;
    int length = 5; // the series length n; 0 any length
    bool fromEnd = false;
    QString after;
    bool useDestination = false;
    QString sourceField; // "" for none (stored "~")
    int series = 1;
    QString decimalSeparator;
    bool firstSeriesOnly = false;
    QString ignored;
    QString contains;
    QString notContains;
    int lengthComparison = 0; // 0 exactly, 1 more than, 2 less than
    // Methods 15 and 16.
    QString separator;

    // Any other method (a later one included) keeps the first layout, as the run reads it.
    bool seriesLayout() const { return method == 15 || method == 16; }
    static MixedTextParams decode(const QString& text);
    QString encode() const;
    bool operator==(const MixedTextParams&) const = default;
};

// Kind 8. The origin text holds the counter variable (" " for none).
struct AutoIncrementParams {
    // The editor stores "1" here when the counter continues from the last value.
    QString start = QStringLiteral("1");
    bool continueFromLast = false;
    bool onlyIfEmpty = false;

    static AutoIncrementParams decode(const QString& text);
    QString encode() const;
    bool operator==(const AutoIncrementParams&) const = default;
};

// Kind 9.
struct IncrementParams {
    QString step;

    static IncrementParams decode(const QString& text);
    QString encode() const;
    bool operator==(const IncrementParams&) const = default;
};

// Kind 10 (also written by the fixed-value dialog).
struct FixedValueParams {
    QString value;
    bool onlyIfEmpty = false;
    // 0 the value, 1 the current day, 2 the first day of the year, 3 the last day of the year
    int option = 0;

    static FixedValueParams decode(const QString& text);
    QString encode() const;
    bool operator==(const FixedValueParams&) const = default;
};

// Kind 16: start and end markers with their alternatives (each a list, empty for the start
// or end of the field; "x0" is the end of the line), then the options.
struct SubstringParams {
    QStringList start;
    QStringList end;
    bool caseSensitive = false;
    int notFound = 0; // 0 leave empty, 1 the whole content, 2 the content after the start
    int condition = 0; // 0 always, 1 only digits, 2 only letters
    bool hasExtra = true; // false for a text stored before the extra action existed
    int extraAction = 0; // 0 none, 1 first digits, 2 first letters, 3 first word
    bool trim = false;

    static SubstringParams decode(const QString& text);
    QString encode() const;
    bool operator==(const SubstringParams&) const = default;
    // One marker token: its alternatives joined by U+0003 (a trailing one when there are
    // several), U+0001 for none.
    static QStringList decodeMarker(const QString& token);
    static QString encodeMarker(const QStringList& alternatives);
};

// Kind 20. The condition page and value follow the accept layout.
struct FormulaParams {
    QString formula;
    bool applyIf = false;
    QString conditionField; // a field reference, "" for none
    int page = 0; // 0 text, 1 date, 2 number, 3 boolean
    int condition = 0;
    QString value; // no value on page 3
    bool hasCondition = false; // false when a stored text holds only the formula

    static FormulaParams decode(const QString& text);
    QString encode() const;
    bool operator==(const FormulaParams&) const = default;
};

// Kind 66.
struct SeriesParams {
    QString length;
    bool copyFirstPart = false;
    bool includeSeries = false;
    bool useDestination = false;
    QString sourceField; // "" for none (stored " ")
    bool byPosition = false;
    QString startPosition;
    QString count; // "" for none (stored " ")

    static SeriesParams decode(const QString& text);
    QString encode() const;
    bool operator==(const SeriesParams&) const = default;
};

// Kind 13 as the advanced-rule dialog writes it: page, condition and value.
struct AcceptParams {
    int page = 0; // 0 text, 1 date, 2 number, 3 boolean
    int condition = 0;
    QString value; // dates as the storage date settings write them; none on page 3
    bool hasCondition = true; // false when a stored text ends before the condition

    static AcceptParams decode(const QString& text);
    QString encode() const;
    bool operator==(const AcceptParams&) const = default;
};

// Kind 69: the whole text is the expression (one value, not a token list).
struct ExpressionParams {
    QString expression;

    static ExpressionParams decode(const QString& text) { return { text }; }
    QString encode() const { return expression; }
    bool operator==(const ExpressionParams&) const = default;
};

} // namespace ruleparams
