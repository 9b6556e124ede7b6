// Typed writes of texts and numbers into destination fields of every category, the field
// copy by reference, and the field read as a number.

#include "EngineFixture.h"

#include "engine/core/TypeConversion.h"
#include "platform/rtl/DateTimeUtils.h"
#include "platform/rtl/Error.h"

using plat::FieldType;
using namespace enginetest;

namespace fieldwritestest {

namespace {

class FieldWrites : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        dest = table({ { "S", FieldType::ftString, 10 }, { "I", FieldType::ftInteger },
            { "L", FieldType::ftLargeint }, { "SG", FieldType::ftSingle },
            { "D", FieldType::ftDate }, { "DT", FieldType::ftDateTime },
            { "B", FieldType::ftBoolean }, { "F", FieldType::ftFloat },
            { "C", FieldType::ftBCD, 4 }, { "BL", FieldType::ftBlob }, { "M", FieldType::ftMemo },
            { "X", FieldType::ftExtended } });
        org = table({ { "CODE", FieldType::ftString, 20 }, { "N", FieldType::ftInteger },
            { "R", FieldType::ftFloat }, { "WHEN", FieldType::ftDateTime },
            { "OK", FieldType::ftBoolean } });
        rec.orgDs = org.get();
        rec.destDs = dest.get();
    }
    plat::Field& f(const char* name) { return *dest->FieldByName(name); }

    std::unique_ptr<plat::MemTable> dest, org;
};

struct TextCase {
    const char* field;
    const char* text;
    const char* expected; // field text afterwards
    bool logged;
};

} // namespace

TEST_F(FieldWrites, SetTextByCategory)
{
    const TextCase cases[] = {
        { "S", "hello", "hello", false },
        { "I", "42", "42", false },
        { "I", "-42", "-42", false },
        { "I", "abc", "<null>", true },
        { "I", "2147483648", "<null>", true },
        { "I", "", "<null>", false },
        { "L", "2147483648", "2147483648", false },
        { "SG", "1,5", "1,5", false },
        { "D", "05/03/2024", "05/03/2024", false },
        { "D", "05032024", "05/03/2024", false },
        { "D", "31/02/2024", "<null>", true },
        { "DT", "05/03/2024 10:30", "05/03/2024 10:30:00", false },
        { "B", "yes", "True", false },
        { "B", "si", "False", false },
        { "F", "-7,5", "-7,5", false },
        { "F", "", "0", false },
        { "F", "abc", "<null>", true },
        { "C", "1.234,5678", "1234,5678", false },
        { "BL", "x", "<null>", false },
        { "X", "1,5", "<null>", false },
        { "M", "memo", "memo", false },
    };
    for (const TextCase& c : cases) {
        dest->Cancel();
        dest->Append();
        log.ClearR();
        writer().SetText(f(c.field), QString::fromUtf8(c.text), 0);
        EXPECT_EQ(shown(f(c.field)), QString::fromUtf8(c.expected)) << c.field << " <- " << c.text;
        EXPECT_EQ(!lines().isEmpty(), c.logged) << c.field << " <- " << c.text;
    }
}

TEST_F(FieldWrites, SetTextReadsDatesWithTheStorageSettings)
{
    pm.FormatSettingOrigine.dateSeparator = QLatin1Char('-');
    pm.FormatSettingOrigine.shortDateFormat = QStringLiteral("yyyy-mm-dd");
    writer().SetText(f("D"), "05/03/2024", 0);
    EXPECT_EQ(f("D").AsDate(), QDate(2024, 3, 5));
}

TEST_F(FieldWrites, SetTextDateModes)
{
    const int year = QDate::currentDate().year();
    writer().SetText(f("DT"), "ignored", 2);
    EXPECT_EQ(f("DT").AsDateTime(), QDateTime(QDate(year, 1, 1), QTime(0, 0)));
    writer().SetText(f("DT"), "ignored", 3);
    EXPECT_EQ(f("DT").AsDateTime(), QDateTime(QDate(year, 12, 31), QTime(0, 0)));
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    writer().SetText(f("DT"), "", 1);
    EXPECT_GE(f("DT").AsDateTime(), before);
    EXPECT_LE(f("DT").AsDateTime(), QDateTime::currentDateTime().addSecs(1));
}

TEST_F(FieldWrites, SetValoreByCategory)
{
    writer().SetValore(f("S"), 2.5);
    EXPECT_EQ(f("S").AsString(), "2,5");
    writer().SetValore(f("I"), 2.9);
    EXPECT_EQ(f("I").AsInteger(), 2);
    writer().SetValore(f("I"), -2.9);
    EXPECT_EQ(f("I").AsInteger(), -2);
    writer().SetValore(f("SG"), 2.5);
    EXPECT_DOUBLE_EQ(f("SG").AsFloat(), 2.5);
    writer().SetValore(f("B"), 1.7);
    EXPECT_TRUE(f("B").AsBoolean());
    writer().SetValore(f("B"), 2.0);
    EXPECT_FALSE(f("B").AsBoolean());
    writer().SetValore(f("D"), 45000.0);
    EXPECT_TRUE(f("D").IsNull());
    writer().SetValore(f("F"), -0.125);
    EXPECT_DOUBLE_EQ(f("F").AsFloat(), -0.125);

    writer().SetValore(f("S"), 7);
    EXPECT_EQ(f("S").AsString(), "7");
    writer().SetValore(f("L"), -7);
    EXPECT_EQ(f("L").AsLargeInt(), -7);
    writer().SetValore(f("B"), 1);
    EXPECT_TRUE(f("B").AsBoolean());
    writer().SetValore(f("F"), 3);
    EXPECT_DOUBLE_EQ(f("F").AsFloat(), 3.0);
    writer().SetValore(f("D"), 3);
    EXPECT_TRUE(f("D").IsNull());
}

TEST_F(FieldWrites, WriteValDestByCategory)
{
    const TextCase cases[] = {
        { "S", "hello", "hello", false },
        { "I", "12", "12", false },
        { "I", "1,5", "<null>", true },
        { "DT", "05/03/2024 10:30:00.000", "05/03/2024 10:30:00", false },
        { "DT", "05/03/2024", "05/03/2024", false },
        { "DT", "05/03/2024 10:30", "05/03/2024 10:30:00", false },
        { "D", "nope", "<null>", true },
        { "B", "SI", "True", false },
        { "B", "no", "False", false },
        { "F", "abc", "<null>", true },
        { "F", "1,2,3", "<null>", true },
        { "F", "-1.000,5", "-1000,5", false },
        { "BL", "bytes", "bytes", false },
    };
    for (const TextCase& c : cases) {
        dest->Cancel();
        dest->Append();
        log.ClearR();
        writer().WriteValDest(QString::fromLatin1(c.field), QString::fromUtf8(c.text));
        EXPECT_EQ(shown(f(c.field)), QString::fromUtf8(c.expected)) << c.field << " <- " << c.text;
        EXPECT_EQ(!lines().isEmpty(), c.logged) << c.field << " <- " << c.text;
    }
    EXPECT_THROW(writer().WriteValDest("NOPE", "x"), plat::DataSetError);
}

TEST_F(FieldWrites, WriteFieldDestConvertsByBothCategories)
{
    org->FieldByName("CODE")->setAsString("17");
    org->FieldByName("N")->setAsInteger(1);
    org->FieldByName("R")->setAsFloat(-2.5);
    org->FieldByName("WHEN")->setAsDateTime(QDateTime(QDate(2024, 3, 5), QTime(8, 15)));
    org->FieldByName("OK")->setAsBoolean(true);
    struct {
        const char* dest;
        const char* origin;
        const char* expected;
    } cases[] = {
        { "S", "CODE", "17" },
        { "S", "R", "-2,5" },
        { "M", "WHEN", "05/03/2024 08:15:00" },
        { "I", "CODE", "17" },
        { "I", "R", "<null>" }, // -2.5 has a fraction: refused, not rounded
        { "I", "N", "1" },
        { "I", "WHEN", "<null>" },
        { "DT", "WHEN", "05/03/2024 08:15:00" },
        { "DT", "N", "<null>" },
        { "B", "N", "True" },
        { "B", "R", "False" },
        { "B", "WHEN", "False" },
        { "B", "OK", "False" },
        { "F", "CODE", "17" },
        { "F", "R", "-2,5" },
        { "F", "WHEN", "<null>" },
        { "BL", "CODE", "<null>" },
    };
    for (const auto& c : cases) {
        dest->Cancel();
        dest->Append();
        log.ClearR();
        QString ref = QStringLiteral("~") + QString::fromLatin1(c.origin);
        writer().WriteFieldDest(QString::fromLatin1(c.dest), ref);
        EXPECT_EQ(ref, QString::fromLatin1(c.origin)) << "the caller's text loses its ~";
        EXPECT_EQ(shown(f(c.dest)), QString::fromLatin1(c.expected))
            << c.dest << " <- " << c.origin;
        const bool refused = qstrcmp(c.dest, "I") == 0 && qstrcmp(c.origin, "R") == 0;
        EXPECT_EQ(linesWith(QStringLiteral("[E51]")).size(), refused ? 1 : 0)
            << c.dest << " <- " << c.origin;
    }
}

TEST_F(FieldWrites, WriteFieldDestTextIntoDateAndBoolean)
{
    org->FieldByName("CODE")->setAsString("05/03/2024");
    QString ref = QStringLiteral("~CODE");
    writer().WriteFieldDest("D", ref);
    EXPECT_EQ(f("D").AsDate(), QDate(2024, 3, 5));
    org->FieldByName("CODE")->setAsString("si");
    ref = QStringLiteral("~CODE");
    writer().WriteFieldDest("B", ref);
    EXPECT_TRUE(f("B").AsBoolean());
}

TEST_F(FieldWrites, GetValoreReadsAnyFieldAsANumber)
{
    const plat::FormatSettings before = pm.FormatSettingOrigine;
    f("S").setAsString("n/a");
    EXPECT_EQ(pm.GetValore(f("S")), 0.0);
    f("S").setAsString("-12,5");
    EXPECT_EQ(pm.GetValore(f("S")), -12.5);
    f("S").setAsString("1.234,5");
    EXPECT_EQ(pm.GetValore(f("S")), 1234.5);
    f("I").setAsInteger(-3);
    EXPECT_EQ(pm.GetValore(f("I")), -3.0);
    f("B").setAsBoolean(true);
    EXPECT_EQ(pm.GetValore(f("B")), 1.0);
    f("D").setAsDate(QDate(2024, 3, 5));
    EXPECT_EQ(pm.GetValore(f("D")), 0.0);
    EXPECT_EQ(pm.FormatSettingOrigine.thousandSeparator, before.thousandSeparator)
        << "reading changes no settings";
}

TEST_F(FieldWrites, NumberHelpersUseTheOriginDecimalSeparator)
{
    EXPECT_EQ(TypeConversion::FixFloatString("-1.234,5", pm.FormatSettingOrigine), "-1234,5");
    EXPECT_EQ(TypeConversion::FixFloatString("-1,234.5", pm.FormatSettingOrigine), "-1,234.5");
    pm.FormatSettingOrigine.decimalSeparator = QLatin1Char('.');
    pm.FormatSettingOrigine.thousandSeparator = QLatin1Char(',');
    EXPECT_EQ(TypeConversion::FixFloatString("-1,234.5", pm.FormatSettingOrigine), "-1234.5");
    EXPECT_TRUE(TypeConversion::CheckNumber("-1,234.5", pm.FormatSettingOrigine));
    EXPECT_FALSE(TypeConversion::CheckNumber("12 kg", pm.FormatSettingOrigine));
}

} // namespace fieldwritestest
