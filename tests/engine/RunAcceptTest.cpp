// The accept tests' condition evaluator by page and condition, the pre-pass's simple
// condition, the counter lookup and the duplicate test's character count.

#include "EngineFixture.h"

#include "platform/db/DataSet.h"

using namespace enginetest;

namespace runaccepttest {

namespace {

// Closes each part of the condition text that params builds. As a control character it cannot
// clash with operands such as "12,5" or "01/05/2024".
const QChar k4(0x0004);

// Builds the parameter text in the order page, condition, operand, each closed by k4. An empty
// operand adds no third part, so page 0 with condition 7 gives just two closed parts, and a case
// cannot tell an empty operand from an absent one.
QString params(const QString& page, const QString& cond, const QString& value = {})
{
    QString out = page + k4 + cond + k4;
    if (!value.isEmpty())
        out += value + k4;
    return out;
}

// One verdict to check. In the table below, page 0 goes with text, 1 with dates, 2 with numbers
// and 3 with booleans; condition numbers start again on each page, so a condition means nothing
// without its page.
struct AcceptCase {
    const char* name;
    plat::FieldType type;
    // Written as text whatever the field type; Verdict converts it. An empty string is a value and
    // is stored, unlike nullptr.
    const char* value; // nullptr: the field is null
    int page;
    int cond;
    const char* operand;
    bool accepted;
    // The wording describes the failed condition, yet it is also expected on accepted rows:
    // TextEqual accepts "Roma" and still leaves " != Roma".
    const char* message; // nullptr: not checked
};

// Lets a failing case print its name instead of the raw bytes googletest falls back on.
std::ostream& operator<<(std::ostream& os, const AcceptCase& c)
{
    return os << c.name;
}

// Besides the plain comparisons, the rows fix the edges: an empty operand makes "contains" reject
// but "does not contain" accept, and an unknown page or condition rejects.
const AcceptCase kCases[] = {
    { "TextEmptyOnNull", plat::FieldType::ftString, nullptr, 0, 0, "", true, " non vuoto" },
    { "TextNotEmpty", plat::FieldType::ftString, "a", 0, 1, "", true, " vuoto" },
    { "TextEqualIsCaseSensitive", plat::FieldType::ftString, "roma", 0, 2, "ROMA", false,
        " != ROMA" },
    { "TextEqual", plat::FieldType::ftString, "Roma", 0, 2, "Roma", true, " != Roma" },
    { "TextContains", plat::FieldType::ftString, "Roma Nord", 0, 3, "Nord", true, nullptr },
    { "TextContainsEmptyRejects", plat::FieldType::ftString, "Roma", 0, 3, "", false, nullptr },
    { "TextStartsWith", plat::FieldType::ftString, "Roma Nord", 0, 4, "Nord", false,
        " non inizia Nord" },
    { "TextDiffers", plat::FieldType::ftString, "Roma", 0, 5, "Pisa", true, nullptr },
    { "TextNotContainsEmptyAccepts", plat::FieldType::ftString, "Roma", 0, 6, "", true, nullptr },
    { "TextOnlyDigits", plat::FieldType::ftString, "0123", 0, 7, "", true, nullptr },
    { "TextOnlyDigitsEmptyRejects", plat::FieldType::ftString, "", 0, 7, "", false, nullptr },
    { "TextOnlyLetters", plat::FieldType::ftString, "ab1", 0, 8, "", false, nullptr },
    { "TextUnknownConditionRejects", plat::FieldType::ftString, "a", 0, 9, "", false, nullptr },
    { "NumberEqual", plat::FieldType::ftFloat, "12,5", 2, 2, "12,5", true, nullptr },
    { "NumberGreater", plat::FieldType::ftInteger, "7", 2, 3, "5", true, nullptr },
    { "NumberGreaterMessage", plat::FieldType::ftInteger, "3", 2, 3, "5", false, "F <= 5" },
    { "NumberLess", plat::FieldType::ftInteger, "3", 2, 4, "5", true, nullptr },
    { "NumberWithoutValueRejects", plat::FieldType::ftInteger, "3", 2, 5, "", false, nullptr },
    { "NumberNull", plat::FieldType::ftInteger, nullptr, 2, 0, "", true, "F Is not null" },
    { "DateGreater", plat::FieldType::ftDate, "10/05/2024", 1, 0, "01/05/2024", true, nullptr },
    { "DateLess", plat::FieldType::ftDate, "10/05/2024", 1, 1, "01/05/2024", false, nullptr },
    { "DateEqual", plat::FieldType::ftDate, "10/05/2024", 1, 2, "10/05/2024", true, nullptr },
    { "DateUnparsableRejects", plat::FieldType::ftDate, "10/05/2024", 1, 0, "maggio", false,
        nullptr },
    { "DateNull", plat::FieldType::ftDate, nullptr, 1, 3, "", true, nullptr },
    { "BoolTrue", plat::FieldType::ftBoolean, "1", 3, 0, "", true, nullptr },
    { "BoolFalseRejectsTrue", plat::FieldType::ftBoolean, "1", 3, 1, "", false, nullptr },
    { "BoolNullOrTrueOnNull", plat::FieldType::ftBoolean, nullptr, 3, 5, "", true, nullptr },
    { "BoolNullOrTrueOnFalse", plat::FieldType::ftBoolean, "0", 3, 5, "", false, nullptr },
    { "UnknownPageRejects", plat::FieldType::ftString, "a", 7, 0, "", false, nullptr },
};

class AcceptRules : public EngineTest, public ::testing::WithParamInterface<AcceptCase> { };

TEST_P(AcceptRules, Verdict)
{
    const AcceptCase& c = GetParam();
    auto t = table({ { QStringLiteral("F"), c.type, 40 } });
    plat::Field* f = t->FieldByName(QStringLiteral("F"));
    // With nullptr the field is never assigned, which is what the null rows rely on.
    if (c.value) {
        if (c.type == plat::FieldType::ftDate)
            f->setAsDateTime(QDateTime(
                QDate::fromString(QString::fromLatin1(c.value), QStringLiteral("dd/MM/yyyy")),
                QTime()));
        else if (c.type == plat::FieldType::ftBoolean)
            f->setAsBoolean(c.value[0] == '1');
        else if (c.type == plat::FieldType::ftFloat)
            f->setAsFloat(QString::fromLatin1(c.value)
                              .replace(QLatin1Char(','), QLatin1Char('.'))
                              .toDouble());
        else
            f->setAsString(QString::fromUtf8(c.value));
    }
    // Cleared so that the text compared below comes from this call.
    pm.MessageText.clear();
    EXPECT_EQ(
        writer().CheckAccettaRules(t.get(), nullptr, QStringLiteral("F"), QString(),
            params(QString::number(c.page), QString::number(c.cond), QString::fromUtf8(c.operand)),
            false),
        c.accepted);
    if (c.message) {
        EXPECT_EQ(pm.MessageText, QString::fromUtf8(c.message));
    }
}

// The name becomes part of the test name, so it must be unique in the table and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, AcceptRules, ::testing::ValuesIn(kCases),
    [](const auto& info) { return std::string(info.param.name); });

// The two calls differ only in the field's value: "Pisa" is refused and "Roma" accepted, which
// shows that #CITTA# was replaced before comparing. Without the replacement both would be refused.
TEST_F(EngineTest, TextValueIsComparedAfterVariablesButTheMessageShowsTheName)
{
    pm.AddVarSost(QStringLiteral("#CITTA#=Roma"));
    auto t = table({ { QStringLiteral("F"), plat::FieldType::ftString, 40 } });
    t->FieldByName(QStringLiteral("F"))->setAsString(QStringLiteral("Pisa"));
    EXPECT_FALSE(writer().CheckAccettaRules(
        t.get(), nullptr, QStringLiteral("F"), QString(), params("0", "2", "#CITTA#"), false));
    EXPECT_EQ(pm.MessageText, QStringLiteral(" != #CITTA#"));
    t->FieldByName(QStringLiteral("F"))->setAsString(QStringLiteral("Roma"));
    EXPECT_TRUE(writer().CheckAccettaRules(
        t.get(), nullptr, QStringLiteral("F"), QString(), params("0", "2", "#CITTA#"), false));
}

TEST_F(EngineTest, NumberValueNamingACounterComparesWithItsValue)
{
    // The first entry has no separator and must neither match nor stop the search from reaching
    // NUM.
    pm.ListaContatori = { QStringLiteral("senza separatore"), QStringLiteral("NUM;41") };
    EXPECT_EQ(pm.GetVar(QStringLiteral("#NUM#")), QStringLiteral("41"));
    // A counter is found only when its name is enclosed in # signs; the bare name gives an empty
    // string.
    EXPECT_EQ(pm.GetVar(QStringLiteral("NUM")), QString());
    auto t = table({ { QStringLiteral("F"), plat::FieldType::ftInteger } });
    // 42 is just above the counter's 41, so condition 3, greater than, holds.
    t->FieldByName(QStringLiteral("F"))->setAsInteger(42);
    EXPECT_TRUE(writer().CheckAccettaRules(
        t.get(), nullptr, QStringLiteral("F"), QString(), params("2", "3", "#NUM#"), false));
}

struct CondCase {
    int cond;
    const char* value; // nullptr: null
    const char* operand;
    bool result;
};

// These conditions differ from the accept tests' text page despite similar numbers: condition 7
// takes an empty text here, and condition 8 takes "12a" where the accept test refuses "ab1".
TEST_F(EngineTest, SimpleConditionOfThePrePass)
{
    // Null and empty are told apart: condition 0 holds for both, condition 1 for the empty text
    // but not for null. Equality (2) minds letter case, while "contains" (3) and "starts with" (4)
    // ignore it.
    const CondCase cases[] = {
        { 0, nullptr, "", true },
        { 0, "", "", true },
        { 1, "", "", true },
        { 1, nullptr, "", false },
        { 2, "Roma", "roma", false },
        { 3, "Roma Nord", "NORD", true },
        { 4, "Roma Nord", "roma", true },
        { 5, "Roma", "Roma", false },
        { 6, "Roma", "PISA", true },
        { 7, "12,50", "", true },
        { 7, "", "", true },
        { 8, "12a", "", true },
        { 9, "x", "", false },
    };
    auto t = table({ { QStringLiteral("F"), plat::FieldType::ftString, 40 } });
    for (const CondCase& c : cases) {
        plat::Field* f = t->FieldByName(QStringLiteral("F"));
        // The same record serves every row, so a null row has to clear what the previous row
        // stored.
        if (c.value)
            f->setAsString(QString::fromUtf8(c.value));
        else
            f->Clear();
        EXPECT_EQ(writer().GetCondScatto(
                      t.get(), QStringLiteral("F"), c.cond, QString::fromUtf8(c.operand)),
            c.result)
            << c.cond << " " << (c.value ? c.value : "<null>");
    }
}

// The origin's "  Rossini " is trimmed and cut to three characters, "Ros", then compared with the
// whole destination value, ignoring case: "rossetti" is no match, "ROS" is.
TEST_F(EngineTest, DuplicateTestComparesTheFirstCharactersAsAWholeValue)
{
    auto org = table({ { QStringLiteral("N"), plat::FieldType::ftString, 40 } });
    org->FieldByName(QStringLiteral("N"))->setAsString(QStringLiteral("  Rossini "));
    org->Post();
    auto dest = table({ { QStringLiteral("D"), plat::FieldType::ftString, 40 } });
    dest->FieldByName(QStringLiteral("D"))->setAsString(QStringLiteral("rossetti"));
    dest->Post();
    rec.orgDs = org.get();
    rec.destDs = dest.get();
    // The leading 3 is the number of characters to keep.
    const QString three = QStringLiteral("3") + QChar(0x0001) + QStringLiteral("0");
    // "Ros" does not equal "rossetti": no partial match.
    EXPECT_FALSE(writer().CheckScarta(dest.get(), QStringLiteral("N"), QStringLiteral("D"), three));
    // Adds a second record, leaving "rossetti" in place, so the next call has both a near miss and
    // a match to tell apart.
    dest->Append();
    dest->FieldByName(QStringLiteral("D"))->setAsString(QStringLiteral("ROS"));
    dest->Post();
    EXPECT_TRUE(writer().CheckScarta(dest.get(), QStringLiteral("N"), QStringLiteral("D"), three));
    EXPECT_EQ(dest->FieldByName(QStringLiteral("D"))->AsString(), QStringLiteral("ROS"));
    // Every miss is logged with the searched value.
    ASSERT_EQ(lines().size(), 1);
    // Two calls left one line, so the hit logs nothing. The bracketed value is the trimmed and cut
    // text, not the field's content.
    EXPECT_TRUE(
        lines()[0].startsWith(QStringLiteral("[E193] 1[Ros] RecNo org not found CheckScarta - ")))
        << lines()[0].toStdString();
    // The tables belong to this test body and are destroyed when it ends, while rec belongs to the
    // fixture and outlives them.
    rec.orgDs = nullptr;
    rec.destDs = nullptr;
}

} // namespace

} // namespace runaccepttest
