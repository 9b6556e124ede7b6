// Field categories, type names, destination references and the formatting of one or
// several names into a destination text.

#include "EngineFixture.h"

#include "engine/core/FormatSlot.h"
#include "platform/db/Abort.h"

using plat::FieldType;
using namespace enginetest;

namespace formattingtest {

TEST(GetTipoCampo, EveryTypeHasItsCategory)
{
    using enum FieldType;
    const std::vector<std::pair<FieldType, int>> table = {
        { ftString, 0 },
        { ftMemo, 0 },
        { ftFmtMemo, 0 },
        { ftFixedChar, 0 },
        { ftWideString, 0 },
        { ftFixedWideChar, 0 },
        { ftWideMemo, 0 },
        { ftSmallint, 1 },
        { ftInteger, 1 },
        { ftWord, 1 },
        { ftAutoInc, 1 },
        { ftLargeint, 1 },
        { ftLongWord, 1 },
        { ftShortint, 1 },
        { ftSingle, 1 },
        { ftDate, 2 },
        { ftTime, 2 },
        { ftDateTime, 2 },
        { ftTimeStamp, 2 },
        { ftOraTimeStamp, 2 },
        { ftTimeStampOffset, 2 },
        { ftBoolean, 3 },
        { ftFloat, 5 },
        { ftCurrency, 5 },
        { ftBCD, 5 },
        { ftVarBytes, 5 },
        { ftFMTBcd, 5 },
        { ftBlob, 6 },
        { ftGraphic, 6 },
        { ftParadoxOle, 6 },
        { ftDBaseOle, 6 },
        { ftTypedBinary, 6 },
        { ftOraBlob, 6 },
        { ftOraClob, 6 },
        { ftStream, 6 },
        { ftObject, 6 },
        { ftUnknown, 7 },
        { ftBytes, 7 },
        { ftCursor, 7 },
        { ftADT, 7 },
        { ftArray, 7 },
        { ftReference, 7 },
        { ftDataSet, 7 },
        { ftVariant, 7 },
        { ftInterface, 7 },
        { ftIDispatch, 7 },
        { ftGuid, 7 },
        { ftOraInterval, 7 },
        { ftByte, 7 },
        { ftExtended, 7 },
        { ftConnection, 7 },
        { ftParams, 7 },
    };
    ASSERT_EQ(int(table.size()), plat::fieldTypeCount);
    for (const auto& [type, category] : table)
        EXPECT_EQ(TImportManager::GetTipoCampo(type), category)
            << plat::fieldTypeName(type).toStdString();
}

TEST(TypeToStr, NamesTheFieldsType)
{
    auto t = table({ { "A", FieldType::ftWideString, 5 }, { "B", FieldType::ftSingle } });
    EXPECT_EQ(TImportManager::TypeToStr(*t->FieldByName("A")), "ftWideString");
    EXPECT_EQ(TImportManager::TypeToStr(*t->FieldByName("B")), "ftSingle");
}

TEST(GetOrgDestFieldName, FindsTheMarkerAnywhere)
{
    struct {
        const char* text;
        bool found;
        const char* after;
    } cases[] = {
        { "dest.(NAME)", true, "NAME" },
        { "see dest.(CITY) here", true, "CITY" },
        { "dest.(OPEN", true, "OPEN" },
        { "DEST.(NAME)", false, "DEST.(NAME)" },
        { "org.(NAME)", false, "org.(NAME)" },
        { "dest.()", true, "" },
    };
    for (const auto& c : cases) {
        QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(RuleWriter::GetOrgDestFieldName(text), c.found) << c.text;
        EXPECT_EQ(text, QString::fromLatin1(c.after)) << c.text;
    }
}

TEST(FormatOf, TakesTheFirstTokenAndReadsZeroAsNone)
{
    EXPECT_EQ(RuleWriter::FormatOf(QStringLiteral("%s-%s\u0005"
                                                  "1\u0005")),
        "%s-%s");
    EXPECT_EQ(RuleWriter::FormatOf(QStringLiteral("\u0005\u0005%d\u0005")), "%d");
    EXPECT_EQ(RuleWriter::FormatOf(QStringLiteral("0\u0005"
                                                  "1\u0005")),
        "");
    EXPECT_EQ(RuleWriter::FormatOf(QStringLiteral("0")), "");
    EXPECT_EQ(RuleWriter::FormatOf(QStringLiteral(" \u0005")), "");
    EXPECT_EQ(RuleWriter::FormatOf(QString()), "");
}

class Formatting : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        std::vector<Column> fields;
        for (int i = 1; i <= 20; ++i)
            fields.push_back({ QStringLiteral("F%1").arg(i), FieldType::ftString, 10 });
        fields.push_back({ "NULLTEXT", FieldType::ftString, 10 });
        fields.push_back({ "N", FieldType::ftInteger });
        fields.push_back({ "X", FieldType::ftFloat });
        fields.push_back({ "D", FieldType::ftDateTime });
        fields.push_back({ "DAY", FieldType::ftDate });
        fields.push_back({ "NODATE", FieldType::ftDate });
        fields.push_back({ "B", FieldType::ftBoolean });
        org = table(fields);
        for (int i = 1; i <= 20; ++i)
            org->FieldByName(QStringLiteral("F%1").arg(i))
                ->setAsString(QStringLiteral("v%1").arg(i));
        org->FieldByName("N")->setAsInteger(-42);
        org->FieldByName("X")->setAsFloat(2.5);
        org->FieldByName("D")->setAsDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 30)));
        org->FieldByName("DAY")->setAsDate(QDate(2024, 3, 5));
        org->FieldByName("B")->setAsBoolean(true);
        dest = table({ { "T", FieldType::ftString, 20 }, { "EMPTY", FieldType::ftString, 20 },
            { "I", FieldType::ftInteger }, { "DD", FieldType::ftDate } });
        dest->FieldByName("T")->setAsString("  dst  ");
        dest->FieldByName("I")->setAsInteger(5);
        dest->FieldByName("DD")->setAsDate(QDate(2024, 12, 31));
    }
    QString fmt(const QString& format, const QStringList& names, bool trim = false)
    {
        return writer().getFormattazione(format, names, org.get(), dest.get(), trim);
    }
    QString fmt(const QString& format, std::initializer_list<QString> names, bool trim = false)
    {
        return fmt(format, QStringList(names), trim);
    }

    std::unique_ptr<plat::MemTable> org, dest;
};

TEST_F(Formatting, OneToEighteenNamesWithAndWithoutAFormat)
{
    for (int n = 1; n <= 18; ++n) {
        QStringList names;
        QString expected, format;
        for (int i = 1; i <= n; ++i) {
            names << QStringLiteral("F%1").arg(i);
            expected += QStringLiteral("v%1").arg(i);
            format += QStringLiteral("%s");
        }
        EXPECT_EQ(fmt(QStringLiteral("0"), names), expected) << n;
        EXPECT_EQ(fmt(format + QChar(0x0005) + QStringLiteral("1"), names), expected) << n;
        // An indexed specifier picks its value among all n.
        EXPECT_EQ(fmt(QStringLiteral("%%1:s").arg(n - 1), names), QStringLiteral("v%1").arg(n))
            << n;
    }
}

TEST_F(Formatting, MoreThanEighteenNamesStillFormat)
{
    QStringList names;
    QString format, expected;
    for (int i = 1; i <= 20; ++i) {
        names << QStringLiteral("F%1").arg(i);
        format += QStringLiteral("%s|");
        expected += QStringLiteral("v%1|").arg(i);
    }
    EXPECT_EQ(fmt(format, names), expected);
}

TEST_F(Formatting, NamesAreFieldsReferencesOrLiterals)
{
    EXPECT_EQ(fmt("0", { "F1", " - ", "F2" }), "v1 - v2");
    EXPECT_EQ(fmt("%s%s%s", { "F1", " - ", "F2" }), "v1 - v2");
    EXPECT_EQ(fmt("0", { "dest.(T)", "/", "F3" }), "  dst  /v3");
    EXPECT_EQ(fmt("0", { "dest.(T)", "/", "F3" }, true), "dst/v3");
    EXPECT_EQ(fmt("[%s]", { "dest.(EMPTY)" }), "[]");
    EXPECT_EQ(fmt("0", { "NULLTEXT", "-", "F1" }), "-v1") << "a null text adds nothing";
    EXPECT_EQ(fmt("%d|%.2f|%s", { "N", "X", "B" }), "-42|2,50|True");
    EXPECT_EQ(fmt("0", { "N", "X", "B" }), "-422,5True");
    EXPECT_EQ(fmt("%d", { "dest.(I)" }), "5");
    EXPECT_EQ(writer().getFormattazioneS("%.1f", "dest.(I)", org.get(), dest.get(), false), "5,0");
}

TEST_F(Formatting, DatesFollowTheOriginSettingsAndKeepTheirTime)
{
    EXPECT_EQ(fmt("0", { "DAY" }), "05/03/2024");
    EXPECT_EQ(fmt("0", { "D" }), "05/03/2024 14:30:00");
    EXPECT_EQ(fmt("0", { "dest.(DD)" }), "31/12/2024");
    EXPECT_EQ(fmt("0", { "NODATE", "<", "y" }), "<y") << "a null date adds nothing";
    pm.FormatSettingOrigine.shortDateFormat = QStringLiteral("yyyy-mm-dd");
    pm.FormatSettingOrigine.dateSeparator = QLatin1Char('-');
    EXPECT_EQ(fmt("<%s>", { "DAY" }), "<2024-03-05>");
}

TEST_F(Formatting, TheFormatTextIsNotChanged)
{
    const QString text = QStringLiteral("%s+%s\u0005"
                                        "1\u0005"
                                        "0\u0005");
    QString copy = text;
    EXPECT_EQ(
        writer().getFormattazione(copy, QStringList { QStringLiteral("F1"), QStringLiteral("F2") },
            org.get(), dest.get(), false),
        "v1+v2");
    EXPECT_EQ(copy, text);
}

TEST_F(Formatting, AFormatThatDoesNotFitLogsAndAbortsSilently)
{
    pm.SetImportazioneHide(true); // the line is written in silent runs too
    EXPECT_THROW(fmt("%d", { "F1" }), plat::Abort);
    ASSERT_EQ(lines().size(), 1);
    EXPECT_TRUE(lines()[0].startsWith("[E52] %d ")) << lines()[0].toStdString();
    EXPECT_GT(lines()[0].size(), QStringLiteral("[E52] %d ").size());
}

TEST_F(Formatting, AnEmptyListGivesAnEmptyText)
{
    EXPECT_EQ(fmt("%s", {}), "");
    EXPECT_EQ(fmt("0", {}), "");
}

TEST_F(Formatting, AReferenceToAMissingDestinationFieldRaises)
{
    EXPECT_THROW(fmt("0", { "dest.(NOPE)" }), plat::DataSetError);
}

TEST_F(Formatting, SubRulesChangeOriginTexts)
{
    const RuleWriter::TSubRuleHook upper = [](const QVariant& v, const QString& name) {
        return QVariant(v.toString().toUpper() + QLatin1Char('@') + name);
    };
    EXPECT_EQ(writer().getFormattazione(
                  "0", QStringList { "F1", "-", "dest.(T)" }, org.get(), dest.get(), true, upper),
        "V1@F1-dst");
}

TEST_F(Formatting, ResolvedNamesFormatEveryRecordWithoutLookups)
{
    const auto parts = RuleWriter::ResolveFormatSlots({ "F1", ":", "N" }, org.get(), dest.get());
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].kind, FormatSlot::OrgField);
    EXPECT_EQ(parts[1].kind, FormatSlot::Literal);
    EXPECT_EQ(writer().FormatSlots(QString(), parts, false, false), "v1:-42");
    org->FieldByName("F1")->setAsString("w");
    org->FieldByName("N")->setAsInteger(7);
    EXPECT_EQ(writer().FormatSlots(QString(), parts, false, false), "w:7");
}

} // namespace formattingtest
