// The field-copy rule writer on real tables: single fields, destination references, joined
// origins, the options of its parameter text, swap, and its value form.

#include "EngineFixture.h"

#include "engine/core/SingleFieldRule.h"
#include "platform/rtl/Error.h"

using plat::FieldType;
using namespace enginetest;

namespace writeregolasingletest {

namespace {

// Drives the field-copy writer against two memory tables, built anew for every test: an origin
// with one posted record and a destination whose record is still being filled. The tests compose
// an origin text, a destination text and a parameter text, with J closing the tokens of the
// composite ones, and read back the fields, the table state, the log lines or the error. The
// record form changes a table, the value form returns what would be written, and the prepared form
// sets a rule up once and applies it to several records.
const QString J(QChar(0x0005));

// Parameter text as the join-and-format dialog writes it: seven tokens.
QString params(const QString& format, bool trim = false, bool onlyIfEmpty = false,
    bool swap = false, bool after = false, bool before = false)
{
    auto b = [](bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); };
    // The fifth token is a constant 0 that no argument sets, so after and before land in sixth and
    // seventh place. For example params(" ", false, true) gives a blank, 0, 1, 0, 0, 0, 0, each
    // followed by J.
    return format + J + b(trim) + J + b(onlyIfEmpty) + J + b(swap) + J + QStringLiteral("0") + J
        + b(after) + J + b(before) + J;
}

QString destText(const QString& name, bool append = false)
{
    return name + J + (append ? QStringLiteral("1") : QStringLiteral("0")) + J;
}

class WriteRegolaSingle : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // EMPTY and OUT get no value below and stay null: EMPTY serves as the null origin, OUT as
        // the target of a swap.
        org = table({ { "NAME", FieldType::ftString, 20 }, { "CITY", FieldType::ftString, 20 },
            { "EMPTY", FieldType::ftString, 20 }, { "AMOUNT", FieldType::ftString, 20 },
            { "WHEN", FieldType::ftString, 30 }, { "OUT", FieldType::ftString, 20 } });
        org->FieldByName("NAME")->setAsString("Anna");
        org->FieldByName("CITY")->setAsString("Roma");
        // The point groups thousands and the comma marks the decimals, so this text has to convert
        // to -1250.75.
        org->FieldByName("AMOUNT")->setAsString("-1.250,75");
        org->FieldByName("WHEN")->setAsString("05/03/2024 10:30");
        org->Post();
        // No Post follows, so the destination record stays open for the fields a test writes. T is
        // only ten characters wide, which the cutting test relies on.
        dest = table({ { "T", FieldType::ftString, 10 }, { "FULL", FieldType::ftString, 40 },
            { "N", FieldType::ftFloat }, { "I", FieldType::ftInteger },
            { "D", FieldType::ftDateTime }, { "B", FieldType::ftBoolean },
            { "REF", FieldType::ftString, 20 } });
        rec.orgDs = org.get();
        rec.destDs = dest.get();
    }
    plat::Field& d(const char* name) { return *dest->FieldByName(name); }
    plat::Field& o(const char* name) { return *org->FieldByName(name); }
    // The order here is origin, destination, parameters; the value form takes the parameters
    // before the destination.
    void write(const QString& origine, const QString& destinazione, const QString& parametri)
    {
        writer().WriteRegolaSingle(origine, destinazione, parametri);
    }

    std::unique_ptr<plat::MemTable> org, dest;
};

} // namespace

TEST_F(WriteRegolaSingle, CopiesAndConvertsASingleField)
{
    write("NAME", destText("T"), "0");
    write("AMOUNT", destText("N"), "0");
    write("WHEN", destText("D"), "0");
    EXPECT_EQ(d("T").AsString(), "Anna");
    EXPECT_DOUBLE_EQ(d("N").AsFloat(), -1250.75);
    EXPECT_EQ(d("D").AsDateTime(), QDateTime(QDate(2024, 3, 5), QTime(10, 30)));
}

TEST_F(WriteRegolaSingle, ANullOriginLeavesTheDestinationAsItIs)
{
    d("T").setAsString("keep");
    write("EMPTY", destText("T"), params(" "));
    EXPECT_EQ(d("T").AsString(), "keep");
}

TEST_F(WriteRegolaSingle, OnlyIfEmptyCountsNullAsEmptyAndAnEmptyTextAsFilled)
{
    // T is null here, so the first write goes through; the second finds Anna and is skipped.
    write("NAME", destText("T"), params(" ", false, true));
    EXPECT_EQ(d("T").AsString(), "Anna");
    write("CITY", destText("T"), params(" ", false, true));
    EXPECT_EQ(d("T").AsString(), "Anna");
    d("T").setAsString("");
    ASSERT_FALSE(d("T").IsNull());
    write("CITY", destText("T"), params(" ", false, true));
    EXPECT_EQ(d("T").AsString(), "");
}

TEST_F(WriteRegolaSingle, AppendMarkAfterAndBefore)
{
    d("FULL").setAsString("old");
    write("NAME", destText("FULL", true), params(" "));
    EXPECT_EQ(d("FULL").AsString(), "old Anna");
    d("FULL").setAsString("old");
    write("NAME", destText("FULL"), params(" ", false, false, false, false, true));
    EXPECT_EQ(d("FULL").AsString(), "Anna old");
    d("FULL").setAsString("old");
    // With both flags set, after wins over before.
    write("NAME", destText("FULL"), params(" ", false, false, false, true, true));
    EXPECT_EQ(d("FULL").AsString(), "old Anna");
}

TEST_F(WriteRegolaSingle, JoinedOriginWithTheBlankFormatSkipsNullFields)
{
    // A token that names a field gives its value, the others stand as text. EMPTY is null and adds
    // nothing, but the dash before it stays.
    write("NAME" + J + "-" + J + "EMPTY" + J, destText("FULL"), params(" "));
    EXPECT_EQ(d("FULL").AsString(), "Anna-");
    write("NAME" + J + " " + J + "CITY" + J, destText("FULL"), params(" "));
    EXPECT_EQ(d("FULL").AsString(), "Anna Roma");
}

TEST_F(WriteRegolaSingle, JoinedOriginThroughTheFormatter)
{
    write("NAME" + J + "-" + J + "EMPTY" + J, destText("FULL"), params("0"));
    EXPECT_EQ(d("FULL").AsString(), "Anna-") << "a null text adds nothing, not 0";
    write("NAME" + J + "CITY" + J, destText("FULL"), params("%s (%s)"));
    EXPECT_EQ(d("FULL").AsString(), "Anna (Roma)");
}

TEST_F(WriteRegolaSingle, AJoinedTextIsCutToATextDestination)
{
    org->Edit();
    o("NAME").setAsString("Ann Bella");
    org->Post();
    // The join is Ann Bella Roma, 14 characters. Its first ten end in a blank, and dropping that
    // leaves the nine of Ann Bella.
    write("NAME" + J + " " + J + "CITY" + J, destText("T"), params(" "));
    EXPECT_EQ(d("T").AsString(), "Ann Bella") << "ten characters, then the trailing blank goes";
    write("NAME" + J + " " + J + "CITY" + J, destText("FULL"), params(" "));
    EXPECT_EQ(d("FULL").AsString(), "Ann Bella Roma");
}

TEST_F(WriteRegolaSingle, ADestinationReferenceCopiesAnotherDestinationField)
{
    d("REF").setAsString("12,5");
    write("dest.(REF)", destText("N"), "0");
    EXPECT_DOUBLE_EQ(d("N").AsFloat(), 12.5);
    // The 1 is a marker value: a null reference and an unknown name both have to leave it in
    // place, and neither raises an error.
    d("N").setAsFloat(1);
    d("REF").Clear();
    write("dest.(REF)", destText("N"), "0");
    EXPECT_DOUBLE_EQ(d("N").AsFloat(), 1.0);
    write("dest.(MISSING)", destText("N"), "0");
    EXPECT_DOUBLE_EQ(d("N").AsFloat(), 1.0);
}

TEST_F(WriteRegolaSingle, AFieldFollowedByItsMarkIsASingleField)
{
    write("CITY" + J, destText("T"), "0");
    EXPECT_EQ(d("T").AsString(), "Roma");
}

TEST_F(WriteRegolaSingle, MissingFields)
{
    // The two sides differ: an unknown origin field is skipped without an error, an unknown
    // destination field throws.
    write("NOPE", destText("T"), "0");
    EXPECT_TRUE(d("T").IsNull());
    try {
        write("NAME", destText("NOPE"), "0");
        FAIL() << "a missing destination field fails the write";
    } catch (const plat::Error& e) {
        // The rule's origin text, then why.
        EXPECT_TRUE(e.message().startsWith("NAME: ")) << e.what();
        EXPECT_TRUE(e.message().contains("NOPE")) << e.what();
    }
    EXPECT_THROW(write("NAME", destText("NOPE"), params(" ", false, true)), plat::DataSetError);
}

TEST_F(WriteRegolaSingle, AFormatThatDoesNotFitFailsWithTheOriginText)
{
    const QString origine = "NAME" + J + "CITY" + J;
    try {
        write(origine, destText("FULL"), params("%d%d"));
        FAIL();
    } catch (const plat::Error& e) {
        EXPECT_TRUE(e.message().startsWith(origine + ": ")) << e.what();
    }
    ASSERT_EQ(lines().size(), 1);
    EXPECT_TRUE(lines()[0].startsWith("[E52] %d%d "));
}

TEST_F(WriteRegolaSingle, ATextThatIsNoNumberIsLoggedAndNotWritten)
{
    d("N").setAsFloat(3);
    // Anna does not convert to the float field. Unlike a format that fails, this raises nothing:
    // the old 3 stays, one line is logged and the record is flagged.
    write("NAME", destText("N"), "0");
    EXPECT_DOUBLE_EQ(d("N").AsFloat(), 3.0);
    ASSERT_EQ(lines().size(), 1);
    EXPECT_EQ(lines()[0], "[E51]Record [Org.P1].(1) Anna Numero non valido: N");
    EXPECT_TRUE(rec.valueRefused) << "the run discards the record";
}

TEST_F(WriteRegolaSingle, SwapWritesTheDestinationValueIntoTheOriginAndPostsIt)
{
    d("T").setAsString("back");
    // Swap reverses the copy: T is read and OUT is written. The writer also posts the origin
    // itself, hence dsBrowse.
    write("OUT", destText("T"), params(" ", false, false, true));
    EXPECT_EQ(org->State(), plat::dsBrowse);
    EXPECT_EQ(o("OUT").AsString(), "back");
    // Only if empty with swap: the origin field's empty text counts as empty.
    org->Edit();
    o("EMPTY").setAsString("");
    org->Post();
    write("EMPTY", destText("T"), params(" ", false, true, true));
    EXPECT_EQ(o("EMPTY").AsString(), "back");
    d("T").setAsString("other");
    write("EMPTY", destText("T"), params(" ", false, true, true));
    EXPECT_EQ(o("EMPTY").AsString(), "back");
}

TEST_F(WriteRegolaSingle, AFailedSwapLeavesTheOriginRecordAsItWas)
{
    auto numbers = table({ { "NUM", FieldType::ftInteger } });
    numbers->FieldByName("NUM")->setAsInteger(5);
    numbers->Post();
    rec.orgDs = numbers.get();
    d("I").setAsInteger(7);
    // Joined after the present 5, the text "5 7" does not fit the integer origin field.
    try {
        write("NUM", destText("I", true), params(" ", false, false, true));
        FAIL() << "the write fails";
    } catch (const plat::Error& e) {
        EXPECT_TRUE(e.message().startsWith("NUM: ")) << e.what();
    }
    // dsBrowse together with the old 5 means that no half-done edit is left pending on the origin.
    EXPECT_EQ(numbers->State(), plat::dsBrowse);
    EXPECT_EQ(numbers->FieldByName("NUM")->AsInteger(), 5);
}

TEST_F(WriteRegolaSingle, SwapWithAJoinedOriginFailsWithoutTouchingTheOrigin)
{
    const QString origine = "NAME" + J + "CITY" + J;
    EXPECT_THROW(write(origine, destText("FULL"), params(" ", false, false, true)), plat::Error);
    EXPECT_EQ(org->State(), plat::dsBrowse);
}

TEST_F(WriteRegolaSingle, ValueFormGivesWhatTheRecordFormWrites)
{
    d("FULL").setAsString("old");
    EXPECT_EQ(writer().WriteRegolaSingle(0, "NAME", params(" "), destText("FULL", true)),
        QVariant("old Anna"));
    EXPECT_EQ(d("FULL").AsString(), "old");
    // A null origin field and an unknown one both give the number 0, so the result alone does not
    // tell them apart.
    EXPECT_EQ(writer().WriteRegolaSingle(0, "EMPTY", params(" "), destText("FULL")), QVariant(0));
    EXPECT_EQ(writer().WriteRegolaSingle(0, "NOPE", params(" "), destText("FULL")), QVariant(0));
    EXPECT_EQ(writer().WriteRegolaSingle(
                  0, "NAME" + J + "/" + J + "CITY" + J, params(" "), destText("FULL")),
        QVariant("Anna/Roma"));
    EXPECT_EQ(writer().WriteRegolaSingle(0, "AMOUNT", "0", destText("N")).toDouble(), -1250.75);
    // With swap the roles are exchanged but the origin record is left alone.
    d("T").setAsString("x");
    EXPECT_EQ(writer().WriteRegolaSingle(0, "OUT", params(" ", false, false, true), destText("T")),
        QVariant("x"));
    EXPECT_EQ(org->State(), plat::dsBrowse);
    EXPECT_TRUE(o("OUT").IsNull());
}

TEST_F(WriteRegolaSingle, APreparedRuleServesEveryRecord)
{
    org->AppendRecord({ "Bruno", "Milano" });
    org->AppendRecord({ "Carla" });
    // The rule is prepared once, outside the loop; each later call reads whichever origin record
    // is current.
    const auto rule = writer().PrepareRegolaSingle(
        "NAME" + J + "," + J + "CITY" + J, destText("FULL"), params(" "), org.get(), dest.get());
    QStringList out;
    for (org->First(); !org->Eof(); org->Next()) {
        // Each origin record needs its own open destination record, and the text is read back
        // before Post, while that record is still current.
        dest->Append();
        writer().WriteRegolaSingle(rule);
        out << dest->FieldByName("FULL")->AsString();
        dest->Post();
    }
    EXPECT_EQ(out, QStringList({ "Anna,Roma", "Bruno,Milano", "Carla," }));
}

} // namespace writeregolasingletest
