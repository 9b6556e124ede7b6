// The text rules on the run's records: string edits, conversions, case, short copies, number
// formats, table names, masking, the substring rule and the mixed-text rule, as tables of
// (kind, parameters, value) -> value.

#include "WriterFixture.h"

#include "endpoints/core/TImporter.h"
#include "platform/db/DataSet.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include <ostream>

using namespace enginetest;

namespace writertextrulestest {

namespace {

// Runs the text rules of the writer over tables of rows, each with a rule's parameter tokens, a
// start value and the text expected afterwards. Fresh origin and destination tables are built, the
// rule is called through the writer, and the field is read back as text, with <null> for a null
// one. Most edit rows run once per side: an edit on the origin has to be posted at once, one on
// the destination has to stay pending. The substring and mixed-text rules are called as a preview
// first, then for real. Single tests cover log lines, skipped fields and lookup records.
const QString B = QStringLiteral(" ");

// One row can serve both sides of a rule. A first token s is a placeholder that the tests replace
// with the side, 0 for the origin and 1 for the destination.
struct EditCase {
    const char* name;
    int kind;
    QStringList tokens;
    QString value; // the text of F before the rule (null for an empty QString)
    QString source; // the text of S (kind 30's source, kind 15's destination source)
    QString expected; // the text of F after it ("<null>" for null)
};

void PrintTo(const EditCase& c, std::ostream* os)
{
    *os << c.name;
}

class TextEdit : public WriterTest, public ::testing::WithParamInterface<EditCase> {
protected:
    // onDest only chooses which table receives the start value. The side that a rule edits comes
    // from its tokens, so the caller has to keep the two in step.
    void run(const EditCase& c, bool onDest)
    {
        // In a destination run F of the origin is null, so a rule that read the wrong side would
        // not find the value. P gets no value, because origin() stops at the end of the shorter
        // list.
        origin({ { QStringLiteral("F"), plat::FieldType::ftString, 60 },
                   { QStringLiteral("S"), plat::FieldType::ftString, 60 },
                   { QStringLiteral("P"), plat::FieldType::ftString, 5 } },
            { onDest || c.value.isNull() ? QVariant() : QVariant(c.value), QVariant(c.source) });
        destination({ { QStringLiteral("F"), plat::FieldType::ftString, 60 },
            { QStringLiteral("S"), plat::FieldType::ftString, 60 },
            { QStringLiteral("P"), plat::FieldType::ftString, 5 } });
        if (onDest) {
            // F is left untouched for a null value: setting an empty text would give a filled
            // field and not a null one.
            if (!c.value.isNull())
                dest->FieldByName(QStringLiteral("F"))->setAsString(c.value);
            dest->FieldByName(QStringLiteral("S"))->setAsString(c.source);
        }
        const QString p = params(c.tokens);
        const QString f = QStringLiteral("F");
        // As case labels these numbers have to be constant expressions. The edits take their field
        // as the first argument for both sides, while Conversion and CopyPart name the destination
        // field in the second.
        switch (c.kind) {
        case kindNumber(RuleKind::Replace):
            writer().WriteReplaceOrigine(f, B, p);
            break;
        case kindNumber(RuleKind::DeleteChars):
            writer().WriteDeleteStringOrigine(f, B, p);
            break;
        case kindNumber(RuleKind::CutText):
            writer().WriteTerminaStringOrigine(f, B, p);
            break;
        case kindNumber(RuleKind::ExtractBetween):
            writer().WriteEstraiStringOrigine(f, B, p);
            break;
        case kindNumber(RuleKind::PadText):
            writer().WriteAppendStringOrigine(f, B, p);
            break;
        case kindNumber(RuleKind::LetterCase):
            writer().WriteRegolaConvertMinMan(f, B, p);
            break;
        case kindNumber(RuleKind::FormatValue):
            writer().WriteRegolaFormat(f, B, p);
            break;
        case kindNumber(RuleKind::Demo):
            writer().WriteRegolaDemo(f, B, p);
            break;
        case kindNumber(RuleKind::Conversion):
            writer().WriteRegolaConverti(B, f, p);
            break;
        case kindNumber(RuleKind::CopyPart):
            writer().WriteRegolaBreve(QStringLiteral("S"), f, p);
            break;
        default:
            // FAIL leaves only this method and not the calling test, but it marks that test as
            // failed, so a row of a kind without a case here cannot pass unnoticed.
            FAIL() << "no writer for kind " << c.kind;
        }
    }
};

// The edits on the origin record (kinds that have one).
class TextEditOrigin : public TextEdit { };
// The edits on the destination record (kinds that have one).
class TextEditDest : public TextEdit { };

TEST_P(TextEditOrigin, IsPostedAtOnce)
{
    const EditCase& c = GetParam();
    QStringList tokens = c.tokens;
    // The mask rows have an empty token list, where writing to index 0 would be out of range.
    if (c.kind != kindNumber(RuleKind::Demo))
        tokens[0] = QStringLiteral("0");
    run(EditCase { c.name, c.kind, tokens, c.value, c.source, c.expected }, false);
    EXPECT_EQ(o("F"), c.expected) << c.name;
    EXPECT_EQ(org->State(), plat::dsBrowse) << c.name;
}

TEST_P(TextEditDest, IsLeftForTheLoopToPost)
{
    const EditCase& c = GetParam();
    QStringList tokens = c.tokens;
    // For these two kinds the first token is the option itself; overwriting it would turn a row
    // with option 2 into one with option 1.
    if (c.kind != kindNumber(RuleKind::Conversion) && c.kind != kindNumber(RuleKind::CopyPart))
        tokens[0] = QStringLiteral("1");
    run(EditCase { c.name, c.kind, tokens, c.value, c.source, c.expected }, true);
    EXPECT_EQ(d("F"), c.expected) << c.name;
    // Still inserting, with no record counted: the rule assigned the field without posting.
    EXPECT_EQ(dest->State(), plat::dsInsert) << c.name;
    EXPECT_EQ(dest->RecordCount(), 0) << c.name;
}

// "replace repeats" goes on until no aa is left, so aaaa ends as a. After the side token, PadText
// rows give the front text, the back text, a 1, the pad, the length and the pad side: 12 with X in
// front is X12, and two zeros on the left make five. Length 0 takes the field size, 60, hence 59
// zeros before the 7. FormatValue rounds but writes no thousands mark, so 1234,567 gives 1234,57.
// The mask stars each third character, and upper case leaves an accented à as it is.
const std::vector<EditCase> editCases = {
    EditCase {
        "replace repeats", kindNumber(RuleKind::Replace), { "s", "aa", "a" }, "aaaa", "", "a" },
    EditCase {
        "replace with empty", kindNumber(RuleKind::Replace), { "s", "-", E1 }, "1-2-3", "", "123" },
    // A replacement that holds its search text is applied once per occurrence.
    EditCase { "replace holding the search", kindNumber(RuleKind::Replace), { "s", "a", "aa" },
        "xax", "", "xaax" },
    EditCase {
        "replace not found", kindNumber(RuleKind::Replace), { "s", "z", "y" }, "abc", "", "abc" },
    EditCase { "delete leading", kindNumber(RuleKind::DeleteChars), { "s", "0", "0" }, "000123", "",
        "123" },
    EditCase { "delete trailing", kindNumber(RuleKind::DeleteChars), { "s", "0", "1" }, "12300", "",
        "123" },
    EditCase { "delete trailing pairs", kindNumber(RuleKind::DeleteChars), { "s", "ab", "1" },
        "xxabab", "", "xx" },
    EditCase { "delete everywhere", kindNumber(RuleKind::DeleteChars), { "s", "ab", "2" }, "aabbx",
        "", "x" },
    EditCase { "delete before the text", kindNumber(RuleKind::DeleteChars), { "s", "-", "3" },
        "ab-cd", "", "cd" },
    EditCase { "keep before the text", kindNumber(RuleKind::DeleteChars), { "s", "-", "4" },
        "ab-cd", "", "ab-" },
    EditCase { "delete up to the last digit", kindNumber(RuleKind::DeleteChars),
        { "s", E1, "0", "2" }, "A1B22C", "", "C" },
    EditCase { "keep up to the last digit", kindNumber(RuleKind::DeleteChars),
        { "s", E1, "0", "3" }, "A1B22C", "", "A1B22" },
    // The last digit may be the first character.
    EditCase { "first digit only, option 2", kindNumber(RuleKind::DeleteChars),
        { "s", E1, "0", "2" }, "1ABC", "", "ABC" },
    EditCase { "first digit only, option 3", kindNumber(RuleKind::DeleteChars),
        { "s", E1, "0", "3" }, "1ABC", "", "1" },
    EditCase { "first digit run", kindNumber(RuleKind::DeleteChars), { "s", E1, "0", "1" },
        "ab12cd34", "", "abcd34" },
    EditCase { "delete a series", kindNumber(RuleKind::DeleteChars),
        { "s", E1, "0", "5", "3", "0", "1", E1, "0" }, "Via 123 Roma", "", "Via  Roma" },
    EditCase { "delete a series from the end", kindNumber(RuleKind::DeleteChars),
        { "s", E1, "0", "5", "2", "1", "1", E1, "0" }, "12 ab 34", "", "12 ab" },
    EditCase { "cut at a text", kindNumber(RuleKind::CutText), { "s", "/" }, "12/34", "", "12" },
    EditCase { "cut after the last digit", kindNumber(RuleKind::CutText), { "s", E1, "1" },
        "AB12CD", "", "AB12" },
    EditCase { "cut before blank and digit", kindNumber(RuleKind::CutText), { "s", E1, "0", "1" },
        "Via Roma 12 int 3", "", "Via Roma " },
    EditCase { "extract between", kindNumber(RuleKind::ExtractBetween),
        { "s", "0", "S", "[", "]", "1", "0", "0" }, "", "a[bc]d", "bc" },
    EditCase { "extract up to", kindNumber(RuleKind::ExtractBetween),
        { "s", "0", "S", E1, "-", "1", "0", "0" }, "", "12-34", "12" },
    EditCase { "extract without case", kindNumber(RuleKind::ExtractBetween),
        { "s", "0", "S", "x", "y", "0", "0", "0" }, "", "aXbcYd", "bc" },
    // The end text is looked for after the start text only.
    EditCase { "extract with the end before", kindNumber(RuleKind::ExtractBetween),
        { "s", "0", "S", "b", "a", "1", "0", "0" }, "old", "a-b-c", "old" },
    EditCase { "extract not found, whole", kindNumber(RuleKind::ExtractBetween),
        { "s", "0", "S", "#", "]", "1", "1", "0" }, "", "abc", "abc" },
    EditCase { "extract only if empty", kindNumber(RuleKind::ExtractBetween),
        { "s", "1", "S", "[", "]", "1", "0", "0" }, "keep", "a[bc]d", "keep" },
    EditCase { "extract at the end", kindNumber(RuleKind::ExtractBetween),
        { "s", "0", "S", "d", E1, "1", "0", "0" }, "x", "abcd", "" },
    EditCase { "extract digits only", kindNumber(RuleKind::ExtractBetween),
        { "s", "0", "S", E1, E1, "1", "0", "1" }, "x", "12a", "x" },
    EditCase { "front and pad left", kindNumber(RuleKind::PadText),
        { "s", "X", E1, "1", "0", "5", "0" }, "12", "", "00X12" },
    EditCase { "already long enough", kindNumber(RuleKind::PadText),
        { "s", E1, E1, "1", "0", "5", "0" }, "12345", "", "12345" },
    // A pad of several characters stops at the length.
    EditCase { "pad of two characters", kindNumber(RuleKind::PadText),
        { "s", E1, "-", "1", "ab", "6", "1" }, "x", "", "x-abab" },
    EditCase { "pad to the field size", kindNumber(RuleKind::PadText),
        { "s", E1, E1, "1", "0", "0", "0" }, "7", "",
        QString(59, QLatin1Char('0')) + QStringLiteral("7") },
    EditCase {
        "null field", kindNumber(RuleKind::PadText), { "s", "X", "Y" }, QString(), "", "<null>" },
    EditCase { "capitalised", kindNumber(RuleKind::LetterCase), { "s", "2" }, "vIA rOMA nORD", "",
        "Via Roma Nord" },
    EditCase { "capitalised accents", kindNumber(RuleKind::LetterCase), { "s", "2" },
        "città di castello", "", "Città Di Castello" },
    EditCase { "capitalised at blanks only", kindNumber(RuleKind::LetterCase), { "s", "2" },
        "a-b c", "", "A-b C" },
    EditCase { "upper", kindNumber(RuleKind::LetterCase), { "s", "0" }, "città", "", "CITTà" },
    EditCase { "lower", kindNumber(RuleKind::LetterCase), { "s", "1" }, "ABC", "", "abc" },
    EditCase { "format", kindNumber(RuleKind::FormatValue), { "s", "#,##0.00" }, "1234,567", "",
        "1234,57" },
    EditCase { "mask", kindNumber(RuleKind::Demo), {}, "ABCDEFGH", "", "AB*DE*GH" },
    EditCase { "mask short", kindNumber(RuleKind::Demo), {}, "AB", "", "AB" },
    EditCase { "convert lower", kindNumber(RuleKind::Conversion), { "0" }, "ABC", "", "abc" },
    EditCase { "convert capitalised words", kindNumber(RuleKind::Conversion), { "2" }, "ABC DEF",
        "", "Abc Def" },
    EditCase { "convert none", kindNumber(RuleKind::Conversion), { "3" }, "ABC", "", "ABC" },
    EditCase { "first word", kindNumber(RuleKind::CopyPart), { "0" }, "", "Via Roma", "Via " },
    EditCase { "last word", kindNumber(RuleKind::CopyPart), { "1" }, "", "Via Roma", "Roma" },
    EditCase { "last word after a blank", kindNumber(RuleKind::CopyPart), { "1" }, "", "Via Roma ",
        "Via Roma " },
    EditCase { "first word of one", kindNumber(RuleKind::CopyPart), { "0" }, "", "Roma", "Roma" }
};

// The cases of every kind but the given ones.
std::vector<EditCase> casesWithout(std::initializer_list<int> kinds)
{
    // Copies the rows that are left, in table order. The index in a test name counts this filtered
    // list, so the same row can carry different numbers in the two suites.
    std::vector<EditCase> out;
    for (const EditCase& c : editCases)
        if (std::find(kinds.begin(), kinds.end(), c.kind) == kinds.end())
            out.push_back(c);
    return out;
}

// Kinds 12 and 15 write the destination only, kind 26 masks the origin only.
INSTANTIATE_TEST_SUITE_P(Table, TextEditOrigin,
    ::testing::ValuesIn(
        casesWithout({ kindNumber(RuleKind::Conversion), kindNumber(RuleKind::CopyPart) })),
    caseName<EditCase>);
INSTANTIATE_TEST_SUITE_P(Table, TextEditDest,
    ::testing::ValuesIn(casesWithout({ kindNumber(RuleKind::Demo) })), caseName<EditCase>);

class Writers : public WriterTest { };

TEST_F(Writers, DeleteSeriesWithoutNumberLogsE108)
{
    origin({ { QStringLiteral("F"), plat::FieldType::ftString, 60 } },
        { QStringLiteral("Via 123 Roma") });
    destination({ { QStringLiteral("F"), plat::FieldType::ftString, 60 } });
    // The list stops after the sixth token, while the row "delete a series" goes on with a 1 in
    // seventh place, the number of the series. Without it nothing is deleted and the error is
    // logged.
    writer().WriteDeleteStringOrigine(
        QStringLiteral("F"), B, params({ "0", E1, "0", "5", "3", "0" }));
    EXPECT_EQ(o("F"), QStringLiteral("Via 123 Roma"));
    ASSERT_FALSE(lines().isEmpty());
    EXPECT_EQ(
        lines().last(), QStringLiteral("[E108] unspecified series or incorrect serial number"));
}

// A value longer than its field is cut to the size, and the log names field and value.
TEST_F(Writers, TextCutToTheFieldSizeIsLogged)
{
    origin({ { QStringLiteral("P"), plat::FieldType::ftString, 5 } }, { QStringLiteral("a-b-c") });
    destination({ { QStringLiteral("F"), plat::FieldType::ftString, 60 } });
    // Each of the two dashes becomes three, so the text grows from 5 to 9 characters while P holds
    // 5. The field keeps a---b; the log shows the whole text from before the cut.
    writer().WriteReplaceOrigine(QStringLiteral("P"), B, params({ "0", "-", "---" }));
    EXPECT_EQ(o("P"), QStringLiteral("a---b"));
    ASSERT_EQ(lines().size(), 1);
    EXPECT_EQ(lines()[0],
        QStringLiteral(
            "[E54]Record [Org.P1].(1) P: a---b---c Testo troncato alla dimensione del campo"));
}

TEST_F(Writers, EditNotChangingLeavesTheRecordAlone)
{
    origin({ { QStringLiteral("F"), plat::FieldType::ftString, 60 } }, { QStringLiteral("abc") });
    destination({ { QStringLiteral("F"), plat::FieldType::ftString, 60 } });
    int edits = 0;
    // Set after origin() has filled and posted the record, so the set-up assignment is not
    // counted.
    org->FieldByName(QStringLiteral("F"))->OnChange = [&](plat::Field&) { ++edits; };
    // Three calls, one change: z does not occur in abc, a field NONE does not exist, and the mask
    // turns abc into ab*.
    writer().WriteReplaceOrigine(QStringLiteral("F"), B, params({ "0", "z", "y" }));
    writer().WriteRegolaDemo(QStringLiteral("F"), B, B);
    writer().WriteRegolaFormat(QStringLiteral("NONE"), B, params({ "0", "0.0" }));
    EXPECT_EQ(edits, 1); // only the mask
    EXPECT_EQ(org->State(), plat::dsBrowse);
}

TEST_F(Writers, FormatFloatRoundsAndIgnoresLiterals)
{
    EXPECT_DOUBLE_EQ(RuleWriter::FArrotonda(1234.567, QStringLiteral("#,##0.00")), 1234.57);
    // A half goes away from zero, 2.5 to 3, where rounding to even would give 2.
    EXPECT_DOUBLE_EQ(RuleWriter::FArrotonda(2.5, QStringLiteral("0")), 3);
    // The quoted EUR is literal text; the one decimal of the rest decides, giving 1234.6.
    EXPECT_DOUBLE_EQ(RuleWriter::FArrotonda(1234.567, QStringLiteral("'EUR' #,##0.0")), 1234.6);
    EXPECT_DOUBLE_EQ(RuleWriter::FArrotonda(-0.126, QStringLiteral("0.00")), -0.13);
}

// A format that yields no number leaves the value and says so in the log.
TEST_F(Writers, FormatThatDoesNotApplyIsLogged)
{
    origin({ { QStringLiteral("N"), plat::FieldType::ftFloat } }, { 12.5 });
    destination({ { QStringLiteral("F"), plat::FieldType::ftString, 60 } });
    // The whole format is a quoted literal, so it yields no digits to read back as a number. The
    // 12.5 stays, and one line names the value and the format.
    writer().WriteRegolaFormat(QStringLiteral("N"), B, params({ "0", "'none'" }));
    EXPECT_EQ(o("N"), QStringLiteral("12,5"));
    ASSERT_EQ(lines().size(), 1);
    EXPECT_TRUE(lines()[0].startsWith(QStringLiteral("[E52]Record [Org.P1].(1) 12,5 'none'")))
        << lines()[0].toStdString();
}

TEST_F(Writers, FormatOnZeroOrNullChangesNothing)
{
    origin({ { QStringLiteral("N"), plat::FieldType::ftFloat },
               { QStringLiteral("M"), plat::FieldType::ftFloat } },
        { 0.0, QVariant() });
    destination({ { QStringLiteral("F"), plat::FieldType::ftString, 60 } });
    // Zero and null are both left alone; a null that went through the format as a number would
    // show up as 0 and not as <null>.
    writer().WriteRegolaFormat(QStringLiteral("N"), B, params({ "0", "0.00" }));
    writer().WriteRegolaFormat(QStringLiteral("M"), B, params({ "0", "0.00" }));
    EXPECT_EQ(o("N"), QStringLiteral("0"));
    EXPECT_EQ(o("M"), QStringLiteral("<null>"));
}

TEST_F(Writers, CaseRulesSkipNumberFields)
{
    origin({ { QStringLiteral("I"), plat::FieldType::ftInteger } }, { 7 });
    destination({ { QStringLiteral("I"), plat::FieldType::ftInteger } });
    dest->FieldByName(QStringLiteral("I"))->setAsInteger(3);
    // The origin rule has its option, 2, after the side token; the destination rule has its
    // option, 1, as the only token. Neither may touch an integer field.
    writer().WriteRegolaConvertMinMan(QStringLiteral("I"), B, params({ "0", "2" }));
    writer().WriteRegolaConverti(B, QStringLiteral("I"), params({ "1" }));
    EXPECT_EQ(o("I"), QStringLiteral("7"));
    EXPECT_EQ(d("I"), QStringLiteral("3"));
}

// The table name is assigned into the record being built; only the loop saves it, so a
// record it discards is never saved.
TEST_F(Writers, TableNameDoesNotPostTheDestination)
{
    origin({ { QStringLiteral("F"), plat::FieldType::ftString, 60 } }, { QStringLiteral("x") });
    destination({ { QStringLiteral("T"), plat::FieldType::ftString, 60 } });
    TImporter imp;
    imp.TableName = QStringLiteral("CLIENTI");
    // The importer has to be set before the rule runs, because the text written to T is its
    // TableName.
    pm.SetImporter(&imp, nullptr, nullptr);
    writer().WriteRegolaTableName(
        QStringLiteral("NULL"), QStringLiteral("T"), QStringLiteral("NULL"));
    EXPECT_EQ(d("T"), QStringLiteral("CLIENTI"));
    EXPECT_EQ(dest->State(), plat::dsInsert);
    // Cancel plays the part of a loop that discards the record: had the rule posted it, it would
    // still be counted afterwards.
    dest->Cancel();
    EXPECT_EQ(dest->RecordCount(), 0);
    // The importer is a local of this test, so its pointer is withdrawn before it goes out of
    // scope.
    pm.SetImporter(nullptr, nullptr, nullptr);
}

// The lookup variants edit the located lookup record and post it; their own tokens follow
// the three link tokens and the side token.
TEST_F(Writers, LookupVariantsEditAndPostTheLookupRecord)
{
    origin({ { QStringLiteral("F"), plat::FieldType::ftString, 60 } }, { QStringLiteral("x") });
    destination({ { QStringLiteral("F"), plat::FieldType::ftString, 60 } });
    auto lookup = table({ { QStringLiteral("L"), plat::FieldType::ftString, 60 } });
    lookup->FieldByName(QStringLiteral("L"))->setAsString(QStringLiteral("00ab/cd"));
    lookup->Post();
    const QString l = QStringLiteral("L");
    // Each call works on the result of the one before: 00ab/cd becomes 00AB/cd, then AB/cd without
    // its leading zeros, then AB, cut at the slash. A change to one step alters what the later
    // ones have to expect.
    writer().WriteReplaceOrigineLookup(
        l, B, params({ "2", "TAB", "1", "0", "ab", "AB" }), lookup.get());
    EXPECT_EQ(shown(*lookup->FieldByName(l)), QStringLiteral("00AB/cd"));
    EXPECT_EQ(lookup->State(), plat::dsBrowse);
    // The last two tokens are the text 0 and the option 0, which deletes at the start only.
    writer().WriteDeleteStringOrigineLookup(
        l, B, params({ "2", "TAB", "1", "0", "0", "0" }), lookup.get());
    EXPECT_EQ(shown(*lookup->FieldByName(l)), QStringLiteral("AB/cd"));
    writer().WriteTerminaStringOrigineLookup(
        l, B, params({ "2", "TAB", "1", "0", "/" }), lookup.get());
    EXPECT_EQ(shown(*lookup->FieldByName(l)), QStringLiteral("AB"));
    // Kind 31 extracts into the values the lookup writes, never into the lookup record.
    writer().WriteEstraiStringOrigineLookup(
        l, B, params({ "2", "TAB", "1", "0", "0", "L", "A", E1, "1", "0", "0" }), lookup.get());
    EXPECT_EQ(shown(*lookup->FieldByName(l)), QStringLiteral("AB"));
    // Still one record: the variants edit in place and append nothing.
    EXPECT_EQ(lookup->RecordCount(), 1);
}

TEST(LookupEdit, ValueForms)
{
    // Puts the link and side tokens in front, so the cases below list only the tokens of the edit
    // itself. EditLookupValue is called on the class and takes a plain text, so no table or
    // fixture is needed.
    const auto edit = [](int kind, QStringList tokens, const char* value) {
        return RuleWriter::EditLookupValue(
            kind, params(QStringList { "2", "TAB", "1", "0" } + tokens), QString::fromUtf8(value));
    };
    EXPECT_EQ(
        edit(kindNumber(RuleKind::LookupReplace), { "aa", "a" }, "aaaa"), QStringLiteral("a"));
    EXPECT_EQ(
        edit(kindNumber(RuleKind::LookupReplace), { "a", "aa" }, "xax"), QStringLiteral("xaax"));
    // The replacement token is left out and counts as an empty text, so the dash is simply
    // removed.
    EXPECT_EQ(edit(kindNumber(RuleKind::LookupReplace), { "-" }, "1-2"), QStringLiteral("12"));
    EXPECT_EQ(
        edit(kindNumber(RuleKind::LookupDeleteChars), { "0", "0" }, "00012"), QStringLiteral("12"));
    EXPECT_EQ(
        edit(kindNumber(RuleKind::LookupDeleteChars), { "-", "3" }, "ab-cd"), QStringLiteral("cd"));
    EXPECT_EQ(edit(kindNumber(RuleKind::LookupCutText), { "/" }, "12/34"), QStringLiteral("12"));
    // For this kind the text comes back as it went in.
    EXPECT_EQ(edit(kindNumber(RuleKind::LookupExtractBetween), { "x", "y" }, "abc"),
        QStringLiteral("abc"));
}

// ---- substring rule ----

struct SubCase {
    const char* name;
    QString text;
    // Seven tokens: start delimiter, end delimiter, case, what to give when a delimiter is
    // missing, digit filter, part to pick, trimming. In the rows below a missing end gives nothing
    // for 0, the whole text for 1 and the text after the start for 2. Filter 1 lets only digits
    // through, so "12a" writes nothing. The part picked is the first number for 1, the first
    // letters for 2 and the first word of letters or digits that starts with a letter for 3.
    QStringList tokens;
    QString expected; // written text, "<null>" when nothing is written
};

void PrintTo(const SubCase& c, std::ostream* os)
{
    *os << c.name;
}

class Substring : public WriterTest, public ::testing::WithParamInterface<SubCase> { };

TEST_P(Substring, WritesTheExtract)
{
    const SubCase& c = GetParam();
    origin({ { QStringLiteral("F"), plat::FieldType::ftString, 80 } }, { c.text });
    destination({ { QStringLiteral("D"), plat::FieldType::ftString, 80 } });
    // The preview comes first, while D is still null; after the real write the null check could no
    // longer show that a preview writes nothing.
    const QString preview = writer().WriteRegolaSottoStringa(
        QStringLiteral("F"), QStringLiteral("D"), params(c.tokens), true);
    EXPECT_EQ(d("D"), QStringLiteral("<null>")) << c.name << ": preview writes nothing";
    const QString r = writer().WriteRegolaSottoStringa(
        QStringLiteral("F"), QStringLiteral("D"), params(c.tokens), false);
    EXPECT_EQ(r, preview) << c.name;
    EXPECT_EQ(d("D"), c.expected) << c.name;
}

// Ends each alternative inside one delimiter token. In xxBkkCyy the start token offers A and B; A
// does not occur, so the extract begins after B and runs up to C, giving kk.
const QString A3 = QString(QChar(0x0003));

// An empty text and <null> are different results: in "a()b)" the end follows the start directly
// and an empty text is written, while a missing end with option 0 writes nothing. In "a)b(c" the
// only closing bracket stands before the opening one, so it counts as missing and option 1 gives
// the whole text. Without the last token set, only trailing blanks are trimmed and the leading
// ones stay.
INSTANTIATE_TEST_SUITE_P(Table, Substring,
    ::testing::Values(SubCase { "between", "Impianto (200x140) Biff.",
                          { "(", "x", "0", "0", "0", "0", "0" }, "200" },
        SubCase { "between, second", "Impianto (200x140) Biff.",
            { "x", ")", "0", "0", "0", "0", "0" }, "140" },
        SubCase { "before", "ab-cd-ef", { E1, "-", "0", "0", "0", "0", "0" }, "ab" },
        SubCase { "after", "ab-cd-ef", { "-", E1, "0", "0", "0", "0", "0" }, "cd-ef" },
        SubCase { "alternatives", "xxBkkCyy",
            { "A" + A3 + "B" + A3, "C" + A3, "0", "0", "0", "0", "0" }, "kk" },
        SubCase { "end code", "ab:cd", { ":", "x0" + A3, "0", "0", "0", "0", "0" }, "cd" },
        SubCase { "start code", "ab:cd", { "x0" + A3, E1, "0", "0", "0", "0", "0" }, "" },
        // An end delimiter right after the start gives an empty extract.
        SubCase { "end right after start", "a()b)", { "(", ")", "0", "0", "0", "0", "0" }, "" },
        // One only before the start is not found.
        SubCase { "end only before", "a)b(c", { "(", ")", "0", "1", "0", "0", "0" }, "a)b(c" },
        SubCase {
            "not found, after start", "abc:def", { ":", "#", "0", "2", "0", "0", "0" }, "def" },
        SubCase {
            "not found, nothing", "abc:def", { ":", "#", "0", "0", "0", "0", "0" }, "<null>" },
        SubCase { "digits only", "12a", { E1, E1, "0", "0", "1", "0", "0" }, "<null>" },
        SubCase { "no digits", "abc", { E1, E1, "0", "0", "2", "0", "0" }, "abc" },
        SubCase { "case off", "xABCdef", { "abc", E1, "0", "0", "0", "0", "0" }, "def" },
        SubCase { "case on", "xABCdef", { "abc", E1, "1", "0", "0", "0", "0" }, "<null>" },
        SubCase { "trailing trimmed", "[  12 ]", { "[", "]", "0", "0", "0", "0", "0" }, "  12" },
        SubCase { "both trimmed", "[  12 ]", { "[", "]", "0", "0", "0", "0", "1" }, "12" },
        SubCase { "first number", "[ab 12,5]", { "[", "]", "0", "0", "0", "1", "0" }, "12" },
        SubCase { "first letters", "[12ab3]", { "[", "]", "0", "0", "0", "2", "0" }, "ab" },
        SubCase { "first word", "[12 ab3 c]", { "[", "]", "0", "0", "0", "3", "0" }, "ab3" }),
    caseName<SubCase>);

// ---- mixed-text rule ----

struct MixCase {
    const char* name;
    QString text;
    // Most rows take the full list of fourteen from mix(); the count and sum rows give four, with
    // the separators in second place.
    QStringList tokens;
    QString expected; // "<null>": nothing written
};

void PrintTo(const MixCase& c, std::ostream* os)
{
    *os << c.name;
}

class MixedText : public WriterTest, public ::testing::WithParamInterface<MixCase> { };

TEST_P(MixedText, WritesTheResult)
{
    const MixCase& c = GetParam();
    origin({ { QStringLiteral("F"), plat::FieldType::ftString, 80 } }, { c.text });
    destination({ { QStringLiteral("D"), plat::FieldType::ftString, 80 } });
    const QString preview = writer().WriteRegolaTestoMisto(
        QStringLiteral("F"), QStringLiteral("D"), params(c.tokens), true);
    EXPECT_EQ(d("D"), QStringLiteral("<null>")) << c.name;
    writer().WriteRegolaTestoMisto(
        QStringLiteral("F"), QStringLiteral("D"), params(c.tokens), false);
    EXPECT_EQ(d("D"), c.expected) << c.name;
    // For rows that write nothing the preview is not compared, since <null> describes the field
    // and not the returned text.
    if (c.expected != QStringLiteral("<null>")) {
        EXPECT_EQ(preview, c.expected) << c.name;
    }
}

// option, cleaning, N, from end, marker, use destination, field, series, decimal, first only,
// ignored, must, must not, length mode
QStringList mix(const char* option, const char* cleaning = "\x01", const char* n = "0",
    const char* fromEnd = "0", const char* marker = "\x01", const char* serie = "1")
{
    // The sixth and seventh tokens are fixed, so no row takes its value from a destination field.
    // The defaults written as \x01 are the same character as E1, which stands for an empty text.
    return { option, cleaning, n, fromEnd, marker, "0", "~", serie, E1, "0", E1, E1, E1, "0" };
}

// The first argument of mix() is the option. Option 2 with from end set takes the last run of
// "a12b345", 345; option 7 with N 4 and series 2 takes the second mixed word of four characters,
// CD34. A marker limits the search to the text behind it, so "cod: ab12" gives 12, and a missing
// marker writes nothing. File names are found behind either kind of slash, and the folder keeps
// its last one. The sum 1.5 + 2 is written with a decimal comma, 3,5.
INSTANTIATE_TEST_SUITE_P(Table, MixedText,
    ::testing::Values(MixCase { "numbers", "ab 12 cd 34", mix("0"), "12" },
        MixCase { "letters", "12ab 3", mix("1"), "ab" },
        MixCase { "second series", "a1b22c333", mix("3"), "22" },
        MixCase { "last series from the end", "a12b345", mix("2", "\x01", "0", "1"), "345" },
        MixCase { "series of five", "Via 12 12345", mix("5", "\x01", "5"), "12345" },
        MixCase {
            "second mixed word", "AB12 CD34 XY", mix("7", "\x01", "4", "0", "\x01", "2"), "CD34" },
        MixCase { "cleaned", "x 12-34-56", mix("8", "-", "8"), "123456" },
        MixCase { "file name", "C:\\dati\\file.csv", mix("12"), "file.csv" },
        MixCase { "folder", "C:\\dati\\file.csv", mix("13"), "C:\\dati\\" },
        MixCase { "posix file name", "/home/u/file.csv", mix("12"), "file.csv" },
        MixCase { "after a series", "Via 12 Roma 5", mix("14"), "Roma" },
        MixCase { "marker", "cod: ab12", mix("0", "\x01", "0", "0", ":"), "12" },
        MixCase { "long marker goes whole", "x=>12", mix("17", "\x01", "0", "0", "=>"), "12" },
        MixCase { "marker missing", "ab12", mix("0", "\x01", "0", "0", ":"), "<null>" },
        MixCase { "empty result", "abc", mix("0"), "<null>" },
        MixCase { "other option", "as is", mix("99"), "as is" },
        MixCase { "count", "a;b;;c", { "15", ";", "0", "~" }, "3" },
        MixCase { "sum", "1.5;2;x", { "16", ";", "0", "~" }, "3,5" }),
    caseName<MixCase>);

TEST(MixedCount, CountsAndSums)
{
    // The empty part between the two separators is not counted: a, b and c make 3.
    EXPECT_EQ(RuleWriter::Conta(QStringLiteral("a;b;;c"), QStringLiteral(";")), 3);
    EXPECT_EQ(RuleWriter::Conta(QString(), QStringLiteral(";")), 0);
    EXPECT_EQ(RuleWriter::Conta(QStringLiteral(";;"), QStringLiteral(";")), 0);
    // Each character of the second text is a separator of its own, so blank and comma split this
    // into three.
    EXPECT_EQ(RuleWriter::Conta(QStringLiteral("a b,c"), QStringLiteral(" ,")), 3);
    EXPECT_DOUBLE_EQ(
        double(RuleWriter::ContaSomma(QStringLiteral("1.5;2;x"), QStringLiteral(";"))), 3.5);
    // Only the number at the start of a part counts: after the blank, -1e2 is read as -100 and kg
    // is ignored, so -100 + 3 = -97.
    EXPECT_DOUBLE_EQ(
        double(RuleWriter::ContaSomma(QStringLiteral(" -1e2kg;3"), QStringLiteral(";"))), -97);
}

} // namespace

} // namespace writertextrulestest
