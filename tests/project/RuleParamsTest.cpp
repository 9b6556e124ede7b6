// The parameter codecs of the rule kinds: for each kind a table of stored texts (those the
// editors write, older and shorter forms, texts from the lookup window) read into the
// kind's struct, checked member by member, and written back; and empty values in the
// middle of a text, which must come back in their places instead of shifting the values
// after them.

#include "project/core/LoadRuleParams.h"
#include "project/core/LookupRuleParams.h"
#include "project/core/RuleKind.h"
#include "project/core/RuleKinds.h"
#include "project/core/RunRuleParams.h"
#include "project/core/TextRuleParams.h"
#include "project/core/ValueRuleParams.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace ruleparams;

namespace ruleparamstest {

namespace {

// Stored texts written readably: "|" U+0004, "^" U+0001, "¦" U+0005, "¶" U+0003,
// "§" U+0008.
QString st(const char* text)
{
    // Read as UTF-8 because "¦", "¶" and "§" take more than one byte in the source, which is also
    // why they are replaced as strings and "|" and "^" as single characters. The order of the
    // replacements does not matter: each puts in a control character that no later one looks for.
    // A literal "|" or "^" cannot be written through this helper.
    QString s = QString::fromUtf8(text);
    s.replace(QLatin1Char('|'), QChar(0x0004));
    s.replace(QLatin1Char('^'), QChar(0x0001));
    s.replace(QStringLiteral("¦"), QString(QChar(0x0005)));
    s.replace(QStringLiteral("¶"), QString(QChar(0x0003)));
    s.replace(QStringLiteral("§"), QString(QChar(0x0008)));
    return s;
}

// Plain text with no marks translated, for expected member values. A value that must still hold
// control characters is compared through st() instead.
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// P is the parameter struct of one kind. The texts stay in the readable notation and pass through
// st() only when used, so a failure message can show them as they stand in the table.
template <class P> struct Case {
    const char* stored;
    // What the codec writes back; null when it is the stored text itself.
    const char* written;
    // Runs on the struct read from the stored text, before anything is written back, so a wrong
    // member is reported apart from a wrong output text.
    std::function<void(const P&)> check;
};

// P has to be named by the caller, since it cannot be deduced from a braced list. The checks are
// EXPECT ones, so a failing case does not stop the cases after it.
template <class P> void roundTrip(const std::vector<Case<P>>& cases)
{
    for (const Case<P>& c : cases) {
        // Adds the stored text to the failures of this pass of the loop, including those raised
        // inside the check lambda, which would otherwise point only at a line.
        SCOPED_TRACE(c.stored);
        const P p = P::decode(st(c.stored));
        c.check(p);
        const QString out = p.encode();
        // Both alternatives go through st(), because the encoder's output holds the real control
        // characters.
        EXPECT_EQ(out, st(c.written ? c.written : c.stored));
        // Reads the written text, not the stored one. Where the two differ, as for "5|1|" written
        // as "5|1|0|", this shows that completing the text has not changed its meaning.
        EXPECT_TRUE(P::decode(out) == p);
    }
}

// A struct with empty values among others comes back as it was.
template <class P> void keepsPlaces(const P& p)
{
    // Starts from a struct instead of a text, so it needs no knowledge of the mark a kind uses for
    // an empty value. If the encoder dropped an empty value, the next one would be read into its
    // member and the comparison would fail.
    const QString text = p.encode();
    SCOPED_TRACE(text.toStdString());
    EXPECT_TRUE(P::decode(text) == p);
}

} // namespace

TEST(RuleKind, NamesTheNumbersOfTheKindTable)
{
    // Ties both ends of the enum to the table's range, so a kind added at either end of one and
    // not of the other fails here.
    EXPECT_EQ(kindNumber(RuleKind::CopyFields), RuleKinds::First);
    EXPECT_EQ(kindNumber(RuleKind::ScriptParam), RuleKinds::Last);
    // The unused numbers are the table's unused kinds.
    for (RuleKind k : { RuleKind::Unused2, RuleKind::Unused58, RuleKind::Unused59,
             RuleKind::Unused60, RuleKind::Unused70 })
        EXPECT_TRUE(RuleKinds::has(kindNumber(k), rkUnused)) << kindNumber(k);
    for (RuleKind k : { RuleKind::Lookup, RuleKind::LookupAccept })
        EXPECT_TRUE(RuleKinds::has(kindNumber(k), rkLookupHead));
    for (RuleKind k : { RuleKind::LookupField, RuleKind::LookupReplace, RuleKind::LookupDeleteChars,
             RuleKind::LookupCutText, RuleKind::LookupExtractBetween })
        EXPECT_TRUE(RuleKinds::has(kindNumber(k), rkLookupSubRule));
    // EXPECT_TRUE is used because the comparison operators themselves are under test: a plain
    // number on the left with ==, then on the right with !=.
    EXPECT_TRUE(17 == RuleKind::Lookup);
    EXPECT_TRUE(RuleKind::Lookup != 18);
}

// In the kinds with a target the first token tells the side: 0 leaves onDestination false, 1 sets
// it, and 2 opens a prefix of four tokens (2, table, link, flag), after which the kind's own
// values begin.
TEST(RuleParams, TextTransformations)
{
    roundTrip<ReplaceParams>({
        { "0|AB|^|", nullptr,
            [](const ReplaceParams& p) {
                EXPECT_FALSE(p.target.onDestination);
                EXPECT_EQ(p.search, u("AB"));
                // U+0001 alone in a place stands for an empty value. It is read as an empty text,
                // not as a one-character replacement.
                EXPECT_TRUE(p.replacement.isEmpty());
            } },
        { "1|a|b|", nullptr,
            [](const ReplaceParams& p) {
                EXPECT_TRUE(p.target.onDestination);
                EXPECT_EQ(p.replacement, u("b"));
            } },
        // From the lookup window (kind 27): "2", table, link, then the side flag "0".
        { "2|LOOK|7|0|x|y|", nullptr,
            [](const ReplaceParams& p) {
                EXPECT_TRUE(p.target.fromLookup);
                EXPECT_EQ(p.target.lookupTable, u("LOOK"));
                EXPECT_EQ(p.target.lookupLink, 7);
                EXPECT_EQ(p.search, u("x"));
                EXPECT_EQ(p.replacement, u("y"));
            } },
    });
    roundTrip<DeleteCharsParams>({
        // Index 3 or less: three values and a closing separator more.
        { "0|AB|2|0||", nullptr,
            [](const DeleteCharsParams& p) {
                EXPECT_EQ(p.search, u("AB"));
                EXPECT_EQ(p.position, 2);
                // This value selects the layout: with 0 the text stops here, while the next case
                // has 5 and goes on with count, end flag and the series values.
                EXPECT_EQ(p.other, 0);
            } },
        { "1|^|0|5|3|1|2|-|1||", nullptr,
            [](const DeleteCharsParams& p) {
                EXPECT_TRUE(p.search.isEmpty());
                // Traced by place: 1 is the side, U+0001 the empty search text, 0 the position, 5
                // this value, then count 3, fromEnd 1, series 2, after "-" and firstSeriesOnly 1.
                EXPECT_EQ(p.other, 5);
                EXPECT_EQ(p.count, 3);
                EXPECT_TRUE(p.fromEnd);
                EXPECT_EQ(p.series, 2);
                EXPECT_EQ(p.after, u("-"));
                EXPECT_TRUE(p.firstSeriesOnly);
            } },
        // Kind 28: the search text is the fifth token.
        { "2|T|3|0|XY|1|0||", nullptr,
            [](const DeleteCharsParams& p) {
                EXPECT_TRUE(p.target.fromLookup);
                EXPECT_EQ(p.search, u("XY"));
                EXPECT_EQ(p.position, 1);
            } },
        // An older text without the series number.
        { "0|A|2|4|5|0|", "0|A|2|4|5|0||",
            [](const DeleteCharsParams& p) {
                // Remembers that the series tokens were absent, so the encoder adds only the
                // closing separator and no series number. The member series still reads as 1, the
                // value used when none is stored.
                EXPECT_FALSE(p.hasSeries);
                EXPECT_EQ(p.series, 1);
            } },
    });
    roundTrip<CutTextParams>({
        { "0|;|1|0|", nullptr,
            [](const CutTextParams& p) {
                EXPECT_EQ(p.endChars, u(";"));
                // The two number flags follow the end characters in this order. The next case
                // swaps them, so an exchange of the two members would show.
                EXPECT_TRUE(p.afterLastNumber);
                EXPECT_FALSE(p.afterFirstSpaceNumber);
            } },
        { "0|^|0|1|", nullptr,
            [](const CutTextParams& p) {
                EXPECT_TRUE(p.endChars.isEmpty());
                EXPECT_TRUE(p.afterFirstSpaceNumber);
            } },
    });
    roundTrip<ExtractBetweenParams>({
        { "0|1|NOTE|(|)|0|1|2|", nullptr,
            [](const ExtractBetweenParams& p) {
                EXPECT_TRUE(p.onlyIfEmpty);
                EXPECT_EQ(p.field, u("NOTE"));
                EXPECT_EQ(p.startText, u("("));
                EXPECT_EQ(p.endText, u(")"));
                // The 0 between the end marker and this value is matchCase; then come notFound 1
                // and condition 2.
                EXPECT_EQ(p.notFound, 1);
                EXPECT_EQ(p.condition, 2);
            } },
        // Kind 31 with both markers empty.
        { "2|T|4|0|0|F|^|^|1|0|0|", nullptr,
            [](const ExtractBetweenParams& p) {
                EXPECT_EQ(p.target.lookupLink, 4);
                EXPECT_EQ(p.field, u("F"));
                EXPECT_TRUE(p.startText.isEmpty());
                EXPECT_TRUE(p.endText.isEmpty());
                // The prefix takes four places and the two markers keep theirs through U+0001, so
                // the 1 after them is read as matchCase. Without the marks it would land in
                // startText.
                EXPECT_TRUE(p.matchCase);
            } },
    });
    roundTrip<PadTextParams>({
        { "0|<|>|1|0|8|0|", nullptr,
            [](const PadTextParams& p) {
                EXPECT_EQ(p.front, u("<"));
                EXPECT_TRUE(p.pad);
                EXPECT_EQ(p.fill, u("0"));
                EXPECT_EQ(p.totalLength, 8);
                // This side is the last token and tells where the fill goes. It is separate from
                // the side flag at the start of the text, which belongs to the target.
                EXPECT_EQ(p.side, 0);
            } },
        // Only the side flag and the two texts: no padding; fill "0", length 0, on the right.
        { "0|^|^|", "0|^|^|0|0|0|1|",
            [](const PadTextParams& p) {
                EXPECT_FALSE(p.pad);
                // These are the values used when the tokens are missing. The encoder then writes
                // them out, so the short text grows from three tokens to seven.
                EXPECT_EQ(p.fill, u("0"));
                EXPECT_EQ(p.totalLength, 0);
                EXPECT_EQ(p.side, 1);
            } },
        // An empty fill text keeps the length in its place.
        { "1|^|x|1|^|5|1|", nullptr,
            [](const PadTextParams& p) {
                EXPECT_TRUE(p.fill.isEmpty());
                EXPECT_EQ(p.totalLength, 5);
            } },
        // Stored from the lookup window with the prefix.
        { "2|T|3|0|a|b|0|0|0|1|", nullptr,
            [](const PadTextParams& p) {
                EXPECT_TRUE(p.target.fromLookup);
                // The first text is the fifth token here, after 2, T, 3 and 0, where a text
                // without the prefix has it second.
                EXPECT_EQ(p.front, u("a"));
            } },
    });
    // An empty format is the one value here that leaves no mark: "1|" holds only the side flag and
    // is written back just so. Nothing follows the format, so nothing can shift.
    roundTrip<FormatValueParams>({
        { "0|#,##0.00|", nullptr,
            [](const FormatValueParams& p) { EXPECT_EQ(p.format, u("#,##0.00")); } },
        { "1|", nullptr, [](const FormatValueParams& p) { EXPECT_TRUE(p.format.isEmpty()); } },
    });
    roundTrip<LetterCaseParams>({
        { "1|2|", nullptr,
            [](const LetterCaseParams& p) {
                EXPECT_TRUE(p.target.onDestination);
                EXPECT_EQ(p.action, 2);
            } },
    });
    // This kind has no target, so its first and only token is the mode and not a side flag.
    roundTrip<ConversionParams>(
        { { "2|", nullptr, [](const ConversionParams& p) { EXPECT_EQ(p.mode, 2); } } });
    // The field name follows only when the second token is 1; with 0 the text ends after the flag
    // and is written back without an extra token.
    roundTrip<CopyPartParams>({
        { "1|0|", nullptr, [](const CopyPartParams& p) { EXPECT_EQ(p.mode, 1); } },
        { "0|1|NAME|", nullptr,
            [](const CopyPartParams& p) {
                EXPECT_TRUE(p.fromDestination);
                EXPECT_EQ(p.destinationField, u("NAME"));
            } },
    });

    ReplaceParams r;
    // A null QString compares equal to an empty one in Qt, so the struct still matches if the
    // decoder returns an empty text. If the search text were lost, "z" would be read as the search
    // text.
    r.search = QString();
    r.replacement = u("z");
    keepsPlaces(r);
    CutTextParams c;
    c.afterFirstSpaceNumber = true;
    keepsPlaces(c);
    ExtractBetweenParams e;
    // The two marker texts lie between the field and matchCase in the stored order and are not set
    // here, so the flag and the condition after them show whether their places are kept.
    e.field = u("F");
    e.matchCase = true;
    e.condition = 2;
    keepsPlaces(e);
    DeleteCharsParams d;
    // A value above 3 is needed here: the short layout has no place for the text after the series
    // or for firstSeriesOnly, and both would be lost in writing.
    d.other = 6;
    d.after = QString();
    d.firstSeriesOnly = true;
    keepsPlaces(d);
}

TEST(RuleParams, Values)
{
    roundTrip<MixedTextParams>({
        // A method after the series ones keeps the first layout, as the run reads it.
        { "17|^|0|0|=>|0|~|1|^|0|^|^|^|0|", nullptr,
            [](const MixedTextParams& p) {
                // The method number alone chooses between two layouts. 17 uses the long one of
                // fourteen tokens, 16 below the short one of method, separator, destination flag
                // and source field.
                EXPECT_FALSE(p.seriesLayout());
                EXPECT_EQ(p.after, u("=>"));
                EXPECT_EQ(p.length, 0);
            } },
        // Method 0 with every default.
        { "0|^|5|0|^|0|~|1|^|0|^|^|^|0|", nullptr,
            [](const MixedTextParams& p) {
                EXPECT_EQ(p.method, 0);
                EXPECT_EQ(p.length, 5);
                // The source field marks its empty value with "~", while the other empty texts of
                // this layout use U+0001.
                EXPECT_TRUE(p.sourceField.isEmpty());
                EXPECT_EQ(p.series, 1);
            } },
        { "16|;|0|~|", nullptr,
            [](const MixedTextParams& p) {
                EXPECT_TRUE(p.seriesLayout());
                EXPECT_EQ(p.separator, u(";"));
                EXPECT_FALSE(p.useDestination);
            } },
        // A rule stored before tokens 9 to 14 existed.
        { "7|x|3|1|^|1|DF|2|", "7|x|3|1|^|1|DF|2|^|0|^|^|^|0|",
            [](const MixedTextParams& p) {
                EXPECT_EQ(p.clean, u("x"));
                EXPECT_TRUE(p.useDestination);
                EXPECT_EQ(p.sourceField, u("DF"));
                EXPECT_EQ(p.series, 2);
                // The eight stored tokens are read in place and the six missing ones take
                // defaults, written back as the tail "^|0|^|^|^|0|". The decimal separator is one
                // of the texts in that tail.
                EXPECT_TRUE(p.decimalSeparator.isEmpty());
            } },
    });
    // An empty separator of the series methods no longer hides the flag after it.
    MixedTextParams m;
    // Picks the short layout, where the separator comes directly before the destination flag.
    // Losing the empty separator would turn the flag into the separator and the field into the
    // flag.
    m.method = 15;
    m.useDestination = true;
    m.sourceField = u("D");
    keepsPlaces(m);

    roundTrip<AutoIncrementParams>({
        { "7|0|1||", nullptr,
            [](const AutoIncrementParams& p) {
                // The start value is held as text, so it can be empty, which a number could not
                // express. The struct further down relies on this.
                EXPECT_EQ(p.start, u("7"));
                EXPECT_FALSE(p.continueFromLast);
                EXPECT_TRUE(p.onlyIfEmpty);
            } },
        { "1|1|0||", nullptr,
            [](const AutoIncrementParams& p) { EXPECT_TRUE(p.continueFromLast); } },
    });
    AutoIncrementParams a;
    a.start = QString();
    a.onlyIfEmpty = true;
    keepsPlaces(a);

    roundTrip<IncrementParams>(
        { { "5|", nullptr, [](const IncrementParams& p) { EXPECT_EQ(p.step, u("5")); } } });

    roundTrip<FixedValueParams>({
        { "ABC|1|0|", nullptr,
            [](const FixedValueParams& p) {
                EXPECT_EQ(p.value, u("ABC"));
                EXPECT_TRUE(p.onlyIfEmpty);
                // A text stored with two tokens reads as option 0, and the next case shows that
                // the encoder then writes the third token.
                EXPECT_EQ(p.option, 0);
            } },
        { "5|1|", "5|1|0|", [](const FixedValueParams& p) { EXPECT_EQ(p.option, 0); } },
        { "x|0|3|", nullptr, [](const FixedValueParams& p) { EXPECT_EQ(p.option, 3); } },
    });
    // An empty fixed value is marked, so the flag stays the flag.
    FixedValueParams f;
    f.onlyIfEmpty = true;
    f.option = 1;
    keepsPlaces(f);
    // The round trip would pass with whatever mark the decoder understands. This fixes the stored
    // form itself: U+0001 for the value, then the flag and the option.
    EXPECT_EQ(f.encode(), st("^|1|1|"));

    roundTrip<SubstringParams>({
        { "(|)|1|2|1|3|1|", nullptr,
            [](const SubstringParams& p) {
                // A single marker is stored bare and becomes a list of one. Two or more are each
                // closed by U+0003.
                EXPECT_EQ(p.start, QStringList { u("(") });
                EXPECT_EQ(p.end, QStringList { u(")") });
                EXPECT_TRUE(p.caseSensitive);
                EXPECT_EQ(p.notFound, 2);
                EXPECT_EQ(p.extraAction, 3);
                EXPECT_TRUE(p.trim);
            } },
        // Alternatives with their closing U+0003; no start marker.
        { "^|x0¶;¶|0|0|0|0|0|", nullptr,
            [](const SubstringParams& p) {
                // The U+0001 mark gives a list with no entries, not a list holding one empty text.
                EXPECT_TRUE(p.start.isEmpty());
                EXPECT_EQ(p.end, (QStringList { u("x0"), u(";") }));
            } },
        // Before the extra action existed: five tokens.
        { "[|]|0|0|1|", nullptr,
            [](const SubstringParams& p) {
                // Keeps the text at five tokens when it is written back. The fifth is the
                // condition, and extraAction and trim come after it only in the longer form.
                EXPECT_FALSE(p.hasExtra);
                EXPECT_FALSE(p.trim);
                EXPECT_EQ(p.condition, 1);
            } },
        // Alternatives without the closing U+0003 are read all the same.
        { "(¶[|)|0|0|0|0|0|", "(¶[¶|)|0|0|0|0|0|",
            [](const SubstringParams& p) {
                // The encoder puts the closing U+0003 after the last alternative, so the written
                // start marker is one character longer, while the single end marker stays bare.
                EXPECT_EQ(p.start, (QStringList { u("("), u("[") }));
            } },
    });

    roundTrip<FormulaParams>({
        // Without a condition: the condition tokens of the default text page.
        { "org.(A)*2|0|^|0|0|^|", nullptr,
            [](const FormulaParams& p) {
                EXPECT_EQ(p.formula, u("org.(A)*2"));
                EXPECT_FALSE(p.applyIf);
                EXPECT_TRUE(p.conditionField.isEmpty());
            } },
        // A date value is the last token, with no separator after it.
        { "F|1|dest.(D)|1|2|01/03/2024", nullptr,
            [](const FormulaParams& p) {
                EXPECT_EQ(p.page, 1);
                // The page, the fourth token, decides how the value ends. On page 0 an empty value
                // is written as U+0001 with a separator; on page 1 the rest of the text is the
                // value and no separator is added.
                EXPECT_EQ(p.value, u("01/03/2024"));
            } },
        { "F|1|B|3|1|", nullptr, [](const FormulaParams& p) { EXPECT_EQ(p.page, 3); } },
        // Only the formula.
        { "A+1|", nullptr, [](const FormulaParams& p) { EXPECT_FALSE(p.hasCondition); } },
    });
    FormulaParams fo;
    // Without this flag only the formula is written, as in the "A+1|" case, and the condition
    // field would not survive the round trip.
    fo.hasCondition = true;
    fo.applyIf = true;
    fo.conditionField = u("org.(X)");
    keepsPlaces(fo);

    roundTrip<SeriesParams>({
        { "3|1|0|1| |0|", nullptr,
            [](const SeriesParams& p) {
                EXPECT_EQ(p.length, u("3"));
                EXPECT_TRUE(p.copyFirstPart);
                EXPECT_TRUE(p.useDestination);
                // This kind marks an empty value with a single space, here for the source field
                // and in the next case for the count.
                EXPECT_TRUE(p.sourceField.isEmpty());
                EXPECT_FALSE(p.byPosition);
            } },
        { "3|0|0|0| |1|2| |", nullptr,
            [](const SeriesParams& p) {
                // The start position and the count are stored only when this flag is 1. With 0, as
                // in the case before, the text ends at the flag.
                EXPECT_TRUE(p.byPosition);
                EXPECT_EQ(p.startPosition, u("2"));
                EXPECT_TRUE(p.count.isEmpty());
            } },
    });

    roundTrip<AcceptParams>({
        { "0|4|AB", nullptr,
            [](const AcceptParams& p) {
                EXPECT_EQ(p.page, 0);
                EXPECT_EQ(p.condition, 4);
                // The value is the open end of the text, with no separator after it. An empty
                // value therefore needs no mark: the text simply ends at the separator of the
                // condition.
                EXPECT_EQ(p.value, u("AB"));
            } },
        { "3|4|", nullptr, [](const AcceptParams& p) { EXPECT_EQ(p.page, 3); } },
        { "0|1|", nullptr, [](const AcceptParams& p) { EXPECT_TRUE(p.value.isEmpty()); } },
    });

    roundTrip<ContentConditionParams>({
        { "~6|1|2|0|0|0|ABC|0|F|1|0| |Testo|0|X|", nullptr,
            [](const ContentConditionParams& p) {
                // A condition is stored in one of two ways: "~" and a number gives the index, as
                // "~6" gives 6, and other text such as "Testo" is kept as text.
                EXPECT_EQ(p.condition.index, 6);
                EXPECT_EQ(p.value.text, u("1"));
                EXPECT_EQ(p.elseValue.text, u("2"));
                EXPECT_EQ(p.operand, u("ABC"));
                EXPECT_EQ(p.examinedField, u("F"));
                EXPECT_TRUE(p.exactMatch);
                // Here a single space is a real value and stays one, unlike in the series rule,
                // where it reads as empty.
                EXPECT_EQ(p.onlyIfField, u(" "));
                EXPECT_EQ(p.onlyIfCondition.text, u("Testo"));
            } },
        // Field and expression values; an empty else value.
        { "Testo|§~NAME|^|1|1|-9|CODE|1|G|0|0| |~2|0|^|", nullptr,
            [](const ContentConditionParams& p) {
                // The two marks U+0008 and "~" before the name set the two flags and are taken
                // off, so the text is just NAME.
                EXPECT_TRUE(p.value.expression);
                EXPECT_TRUE(p.value.field);
                EXPECT_EQ(p.value.text, u("NAME"));
                EXPECT_TRUE(p.elseValue.text.isEmpty());
                EXPECT_EQ(p.selector, -9);
                EXPECT_EQ(p.onlyIfCondition.index, 2);
            } },
    });

    // The whole text is the expression, without separators, and a U+0003 inside it passes through
    // unchanged. The space after \x03 matters: a hex escape takes all the hex digits that follow,
    // so a letter A to F there would change the character.
    roundTrip<ExpressionParams>({ { "A + B\x03 * 2", nullptr, [](const ExpressionParams& p) {
                                       EXPECT_EQ(p.expression, QStringLiteral("A + B\x03 * 2"));
                                   } } });
}

TEST(RuleParams, RunKinds)
{
    roundTrip<RenumberParams>({ { "ID|1|", nullptr, [](const RenumberParams& p) {
                                     EXPECT_EQ(p.field, u("ID"));
                                     EXPECT_EQ(p.start, u("1"));
                                 } } });
    // U+0001 is the separator between the values in this kind, not the mark of an empty one.
    roundTrip<DiscardExistingParams>({ { "0^1^", nullptr, [](const DiscardExistingParams& p) {
                                            EXPECT_EQ(p.compareChars, 0);
                                            EXPECT_TRUE(p.trim);
                                        } } });
    // With default members the text is one U+0001. The literal is compared directly, and reading
    // it back is not covered here.
    EXPECT_EQ(DeleteDuplicatesParams().encode(), st("^"));

    roundTrip<FormatsParams>({
        { "dd/mm/yyyy|dd/mm/yyyy|/|hh:nn:ss|hh:nn:ss|:|,|.|", nullptr,
            [](const FormatsParams& p) {
                EXPECT_EQ(p.dateSeparator, u("/"));
                EXPECT_EQ(p.thousandSeparator, u("."));
            } },
        // Emptied separators.
        { "dd/mm/yyyy|dd/mm/yyyy|¦|hh:nn:ss|hh:nn:ss|¦|¦|¦|", nullptr,
            [](const FormatsParams& p) {
                // Emptied values are marked with U+0005 in this kind. The time formats after the
                // first mark stay in their places, which longTime confirms.
                EXPECT_TRUE(p.dateSeparator.isEmpty());
                EXPECT_TRUE(p.decimalSeparator.isEmpty());
                EXPECT_EQ(p.longTime, u("hh:nn:ss"));
            } },
    });
    // An empty date format no longer moves the separator into its place.
    FormatsParams fm;
    fm.longDate.clear();
    keepsPlaces(fm);

    // The filter is the whole text with no closing separator, so spaces, quotes and operators come
    // back exactly as stored.
    roundTrip<OriginFilterParams>({ { "QTY > 5 AND NAME = 'A'", nullptr,
        [](const OriginFilterParams& p) { EXPECT_EQ(p.filter, u("QTY > 5 AND NAME = 'A'")); } } });

    roundTrip<KeyUpdateParams>({
        { "CODE|CODE|0|1|0|0|", nullptr,
            [](const KeyUpdateParams& p) {
                EXPECT_EQ(p.originKeys, QStringList { u("CODE") });
                EXPECT_EQ(p.mode, 0);
                EXPECT_TRUE(p.append);
            } },
        { "A^B|~|3|0|1|1|X;Y|", nullptr,
            [](const KeyUpdateParams& p) {
                EXPECT_EQ(p.originKeys, (QStringList { u("A"), u("B") }));
                // "~" stands for an empty key list. The origin list beside it uses U+0001 between
                // its names, so that character could not serve as the mark here.
                EXPECT_TRUE(p.destinationKeys.isEmpty());
                EXPECT_EQ(p.mode, 3);
                EXPECT_TRUE(p.substringSearch);
                // Held as one text: the semicolon is not split. The first case has no seventh
                // token and is written back without one.
                EXPECT_EQ(p.changedFields, u("X;Y"));
            } },
    });

    roundTrip<JsonFileParams>({
        { "1|0|", nullptr, [](const JsonFileParams& p) { EXPECT_FALSE(p.hasFtp); } },
        { "0|1|ftp.example|me|/up|c2VjcmV0|1|", nullptr,
            [](const JsonFileParams& p) {
                EXPECT_EQ(p.host, u("ftp.example"));
                EXPECT_EQ(p.folder, u("/up"));
                // The codec hands the password over in its stored form and writes the same
                // characters back.
                EXPECT_EQ(p.storedPassword, u("c2VjcmV0"));
                EXPECT_TRUE(p.publish);
            } },
    });
    // Empty FTP values stay in their edits.
    JsonFileParams j;
    // The FTP tokens are written only with this flag on; "1|0|" above ends at it. Host, user and
    // password places stay empty around the folder, so a lost one would move "/up" into another
    // member.
    j.hasFtp = true;
    j.folder = u("/up");
    j.publish = true;
    keepsPlaces(j);

    roundTrip<DecimalSeparatorParams>({ { ",|", nullptr,
        [](const DecimalSeparatorParams& p) { EXPECT_EQ(p.separator, u(",")); } } });

    roundTrip<CopyFromNextParams>({
        { "2|1|QTY|3|5", "2|1|QTY|3|5|",
            [](const CopyFromNextParams& p) {
                // The stored text lacks the separator after its last value. The encoder adds it,
                // and both forms read as the same struct.
                EXPECT_EQ(p.step, 2);
                EXPECT_TRUE(p.when.on);
                EXPECT_EQ(p.when.field, u("QTY"));
                EXPECT_EQ(p.when.condition, 3);
                EXPECT_EQ(p.when.value, u("5"));
            } },
        { "1|0|A|-1|", nullptr, [](const CopyFromNextParams& p) { EXPECT_FALSE(p.when.on); } },
    });
    roundTrip<CopyIntoFollowingParams>({
        { "1|0|0|1|AAA|1|B|2|x|", nullptr,
            [](const CopyIntoFollowingParams& p) {
                // The source condition fills its four places (flag, field, condition, value) even
                // when it is off, so the target flag is the sixth token in this text and in the
                // next.
                EXPECT_FALSE(p.source.on);
                EXPECT_TRUE(p.target.on);
                EXPECT_EQ(p.target.field, u("B"));
                EXPECT_EQ(p.target.value, u("x"));
            } },
        { "1|1|C|2|v|0|B|-1|", nullptr,
            [](const CopyIntoFollowingParams& p) {
                EXPECT_EQ(p.source.field, u("C"));
                EXPECT_EQ(p.source.condition, 2);
                EXPECT_EQ(p.target.condition, -1);
            } },
    });
    CopyIntoFollowingParams ci;
    // The members are set in the order on, field, condition, value. The empty source value comes
    // directly before the target flag, so dropping it would shift the whole target.
    ci.source = { true, u("C"), 1, QString() };
    ci.target = { true, u("D"), 0, u("z") };
    keepsPlaces(ci);
    // A source condition on with condition 0 (the field is empty) keeps its condition.
    ci.source = { true, u("C"), 0, QString() };
    keepsPlaces(ci);
    // Reads a stored text directly, so the result does not depend on the encoder. The source
    // condition must stay 0 and not become -1, the number the target has in the same text.
    EXPECT_EQ(CopyIntoFollowingParams::decode(st("1|1|C|0|v|0|B|-1|")).source.condition, 0);

    roundTrip<QueryRuleParams>({
        { "DELETE FROM T¶|1|", nullptr,
            [](const QueryRuleParams& p) {
                // The closing U+0003 belongs to the statement and is kept; only the separator
                // after it is taken off.
                EXPECT_EQ(p.statement, st("DELETE FROM T¶"));
                EXPECT_TRUE(p.sideFlag);
                EXPECT_FALSE(p.hasThreads);
            } },
        { "UPDATE T SET A = 1¶|0|1|", nullptr,
            [](const QueryRuleParams& p) {
                // One member tells that the third token was stored, the other holds its value.
                // This keeps a text without the token apart from one that holds 0.
                EXPECT_TRUE(p.hasThreads);
                EXPECT_TRUE(p.threads);
            } },
    });
    roundTrip<ScriptParams>({ { "INSERT INTO t VALUES (:A)¶|", nullptr,
        [](const ScriptParams& p) { EXPECT_EQ(p.text, st("INSERT INTO t VALUES (:A)¶")); } } });
}

TEST(RuleParams, Lookups)
{
    roundTrip<LookupParams>({
        { "1|CUST|ID|NAME|3|0|0|0|1|1| |", nullptr,
            [](const LookupParams& p) {
                EXPECT_EQ(p.source, 1);
                EXPECT_EQ(p.table, u("CUST"));
                EXPECT_EQ(p.compareFields, QStringList { u("ID") });
                EXPECT_EQ(p.resultField, u("NAME"));
                EXPECT_EQ(p.link, 3);
                // The destination flag is 0 here, and the "0" in the place of the field list is
                // read as no fields, not as a field of that name.
                EXPECT_TRUE(p.destinationFields.isEmpty());
                EXPECT_TRUE(p.discardWhenNotFound);
                EXPECT_TRUE(p.condition.isEmpty());
                // The text has no twelfth token, so the list is empty, and the encoder writes none
                // in its place.
                EXPECT_TRUE(p.terminators.isEmpty());
            } },
        // Several compare fields, destination search fields and terminators.
        { "2|AUX|A^B^|R|9|1|X^Y^|10|0|0|ok|;¶-|", nullptr,
            [](const LookupParams& p) {
                // Several field names are each closed by U+0001, while the single name of the case
                // above is stored bare.
                EXPECT_EQ(p.compareFields, (QStringList { u("A"), u("B") }));
                EXPECT_TRUE(p.searchWithDestination);
                EXPECT_EQ(p.destinationFields, (QStringList { u("X"), u("Y") }));
                EXPECT_EQ(p.compareLength, 10);
                EXPECT_EQ(p.condition, u("ok"));
                // The terminators have U+0003 between them and none after the last, unlike the
                // field lists, whose names are each closed.
                EXPECT_EQ(p.terminators, (QStringList { u(";"), u("-") }));
            } },
        // Stored before tokens 6 to 12 existed.
        { "0|T|K|V|2|", nullptr, [](const LookupParams& p) { EXPECT_FALSE(p.hasOptions); } },
    });
    roundTrip<LookupAcceptParams>(
        { { "1|0|T|K|V|5|0|0|0|0|0| |", nullptr, [](const LookupAcceptParams& p) {
               // The first token belongs to this kind; everything after it is a complete lookup
               // text, so the link is the sixth token here and the fifth in a plain lookup.
               EXPECT_EQ(p.acceptWhen, 1);
               EXPECT_EQ(p.lookup.table, u("T"));
               EXPECT_EQ(p.lookup.link, 5);
           } } });
    roundTrip<LookupFieldParams>({ { "0|T|5|5@ |", nullptr, [](const LookupFieldParams& p) {
                                        EXPECT_EQ(p.table, u("T"));
                                        EXPECT_EQ(p.link, 5);
                                        // The trailing space is part of the value; trimming it
                                        // would break both the comparison and the text written
                                        // back.
                                        EXPECT_EQ(p.parentItem, u("5@ "));
                                    } } });
}

TEST(RuleParams, LoadedKindsAndCopyOptions)
{
    roundTrip<CopyFieldsParams>({
        { "0¦1¦0¦0¦0¦0¦0¦", nullptr,
            [](const CopyFieldsParams& p) {
                // In this kind U+0005 separates the values, and "0" in the first place stands for
                // no format. A single space is a real format, as the last case shows.
                EXPECT_TRUE(p.format.isEmpty());
                EXPECT_TRUE(p.trim);
            } },
        // From the add-rule button and from a drag without options.
        { "0", "0¦0¦0¦0¦0¦0¦0¦", [](const CopyFieldsParams& p) { EXPECT_FALSE(p.trim); } },
        { "0¦1¦0¦", "0¦1¦0¦0¦0¦0¦0¦", [](const CopyFieldsParams& p) { EXPECT_TRUE(p.trim); } },
        { "%s-%s¦0¦1¦1¦0¦1¦0¦", nullptr,
            [](const CopyFieldsParams& p) {
                EXPECT_EQ(p.format, u("%s-%s"));
                EXPECT_TRUE(p.onlyIfEmpty);
                EXPECT_TRUE(p.swap);
                EXPECT_TRUE(p.append);
            } },
        { " ¦0¦0¦0¦0¦0¦1¦", nullptr,
            [](const CopyFieldsParams& p) {
                EXPECT_EQ(p.format, u(" "));
                EXPECT_TRUE(p.prepend);
            } },
    });
    // The closing U+0005 does not produce a fourth, empty part. Reading and writing are checked
    // apart, each against a literal text.
    EXPECT_EQ(JoinedOrigin::decode(st("A¦-¦B¦")).parts, (QStringList { u("A"), u("-"), u("B") }));
    EXPECT_EQ((JoinedOrigin { { u("A"), u("-"), u("B") } }).encode(), st("A¦-¦B¦"));

    roundTrip<AddFieldParams>({ { "1|NOTE|ftString|40|", nullptr, [](const AddFieldParams& p) {
                                     EXPECT_EQ(p.side, 1);
                                     EXPECT_EQ(p.name, u("NOTE"));
                                     EXPECT_EQ(p.typeName, u("ftString"));
                                     EXPECT_EQ(p.size, 40);
                                 } } });

    roundTrip<GridRulesParams>({
        { "QTY > 1¶A^x¶B^y¶", nullptr,
            [](const GridRulesParams& p) {
                EXPECT_EQ(p.first, u("QTY > 1"));
                // Only U+0003 splits the text. A U+0001 inside a line is left for whoever reads
                // the line, so it must come back unchanged.
                EXPECT_EQ(p.lines, (QStringList { st("A^x"), st("B^y") }));
            } },
        // An empty filter keeps the first line a line.
        { "¶A^x¶", nullptr,
            [](const GridRulesParams& p) {
                EXPECT_TRUE(p.first.isEmpty());
                // The text before the first U+0003 is the filter even when it is empty, and the
                // closing U+0003 adds no empty line at the end.
                EXPECT_EQ(p.lines.size(), 1);
            } },
        { "1¶", nullptr, [](const GridRulesParams& p) { EXPECT_EQ(p.first, u("1")); } },
    });

    roundTrip<QueryParamParams>({ { "5|1|", nullptr, [](const QueryParamParams& p) {
                                       EXPECT_EQ(p.type, 5);
                                       EXPECT_TRUE(p.ask);
                                   } } });
    roundTrip<AnalysisParams>({ { "1|DEF|Title|", nullptr, [](const AnalysisParams& p) {
                                     EXPECT_TRUE(p.open);
                                     EXPECT_EQ(p.definition, u("DEF"));
                                     EXPECT_EQ(p.title, u("Title"));
                                 } } });
    EXPECT_EQ(RepeatLastFields::decode(u("A;B")).fields, (QStringList { u("A"), u("B") }));
    // A list with no fields is written as one space, not as an empty text.
    EXPECT_EQ(RepeatLastFields().encode(), u(" "));
}

} // namespace ruleparamstest
