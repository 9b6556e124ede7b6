// JSON export: the two shapes, which fields go out, the value mapping and the files.

#include "common/TestFiles.h"
#include "common/TestSupport.h"
#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/sys/Process.h"
#include "project/core/TImportManager.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using plat::FieldType;

namespace timportmanagerjsontest {

using testsupport::q;
using testsupport::readAll;

namespace {

// A project with no rules and a table of two rows. The first row fills every field but PIC; the
// second sets only NAME, to an empty string, and leaves the rest null, so one export shows text,
// numbers, dates, empties and nulls together.
struct JsonFixture : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        auto& d = table.FieldDefs();
        d.Add(q("NAME"), FieldType::ftWideString, 20);
        d.Add(q("BIG"), FieldType::ftLargeint);
        d.Add(q("PRICE"), FieldType::ftFloat);
        d.Add(q("OK"), FieldType::ftBoolean);
        d.Add(q("DAY"), FieldType::ftDate);
        d.Add(q("PIC"), FieldType::ftBlob);
        // A field whose name and content both look like JSON syntax, so that a writer treating the
        // text as a member name would be caught.
        d.Add(q("value"), FieldType::ftWideString, 20);
        table.CreateDataSet();
        table.Append();
        table.FieldByName(q("NAME"))->setAsString(q("città \"nuova\"\n"));
        // Above 4294967296, the count of 32-bit values; cut to 32 bits it would read 705032704.
        table.FieldByName(q("BIG"))->setAsLargeInt(5000000000LL);
        table.FieldByName(q("PRICE"))->setAsFloat(12.5);
        table.FieldByName(q("OK"))->setAsBoolean(true);
        table.FieldByName(q("DAY"))->setAsDateTime(QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
        table.FieldByName(q("value"))->setAsString(q("\"value\":"));
        table.Post();
        table.Append();
        table.FieldByName(q("NAME"))->setAsString(QString());
        table.Post();
        // An export that opens its result then runs the command that does nothing and succeeds,
        // instead of starting a viewer.
        plat::Process::setOpenProgram(q("true"));
    }
    QString file(const char* name) const { return dir.filePath(q(name)); }

    QTemporaryDir dir;
    plat::MemTable table;
    TImportManager pm;
};

} // namespace

TEST_F(JsonFixture, AllFieldsWithTheValueMapping)
{
    pm.ExportTableToJSONDataSet(&table, file("t.json"), true);
    const QByteArray bytes = readAll(file("t.json"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    // The file is read back with Qt's own parser, so the escaping of the quotes and the line end
    // in NAME is judged by a reader independent of the writer.
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    ASSERT_TRUE(doc.isObject());
    const QJsonArray rows = doc.object().value(q("Table")).toArray();
    ASSERT_EQ(rows.size(), 2);
    const QJsonObject r = rows.at(0).toObject();
    EXPECT_EQ(r.value(q("NAME")).toString(), q("città \"nuova\"\n"));
    EXPECT_EQ(r.value(q("BIG")).toVariant().toLongLong(), 5000000000LL); // not cut to 32 bits
    EXPECT_EQ(r.value(q("PRICE")).toDouble(), 12.5);
    EXPECT_EQ(r.value(q("OK")).toBool(), true);
    // Midnight stays midnight: the Z is appended without shifting the value from local time to
    // UTC.
    EXPECT_EQ(r.value(q("DAY")).toString(), q("2024-02-29T00:00:00.000Z"));
    EXPECT_EQ(r.value(q("PIC")).toString(), QString());
    EXPECT_EQ(rows.at(1).toObject().value(q("NAME")).toString(), QString()); // empty and null alike
    EXPECT_EQ(rows.at(1).toObject().value(q("DAY")).toString(), QString());
    // Members keep the field order.
    EXPECT_LT(bytes.indexOf("\"NAME\""), bytes.indexOf("\"BIG\""));
    // Order is checked in the raw bytes because QJsonObject sorts its keys. The search cannot hit
    // the data of the value field, where a backslash stands before the closing quote.
    EXPECT_LT(bytes.indexOf("\"PIC\""), bytes.indexOf("\"value\""));
}

TEST_F(JsonFixture, RuleFieldsOnlyAndEmptyTables)
{
    // The rule's destination field selects the output: PRICE goes out although the table has no
    // field A.
    pm.MapRegole[1] = tRegola(kindNumber(RuleKind::CopyFields), q("A"), q("PRICE"), QString(),
        plat::clBlack, q("Tahoma"), true);
    pm.MapRegole[2] = tRegola(kindNumber(RuleKind::DiscardExisting), q("A"), q("NAME"), QString(),
        plat::clBlack, q("Tahoma"),
        true); // kind 11 writes nothing
    pm.TableToJSONArray(&table, file("a.json"), false);
    const QJsonArray rows = QJsonDocument::fromJson(readAll(file("a.json"))).array();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).toObject().keys(), QStringList { q("PRICE") });

    // With no rows both shapes stay valid JSON: a bare empty array here, and below an object whose
    // Table array is empty.
    plat::MemTable empty;
    empty.FieldDefs().Add(q("X"), FieldType::ftInteger);
    empty.CreateDataSet();
    pm.TableToJSONArray(&empty, file("e.json"), false);
    EXPECT_EQ(readAll(file("e.json")), QByteArray("[]\r\n"));
    pm.TableToJSONDataSet(&empty, file("e2.json"), false);
    EXPECT_EQ(QJsonDocument::fromJson(readAll(file("e2.json")))
                  .object()
                  .value(q("Table"))
                  .toArray()
                  .size(),
        0);
}

TEST_F(JsonFixture, LabelValuePairsAndTickedFields)
{
    // Item 0 is blank and stands for no choice; items 1 and 2 name the fields that supply the
    // label and the value.
    ChoiceListModel label, value;
    for (ChoiceListModel* c : { &label, &value })
        for (const char* n : { "", "NAME", "value" })
            c->addItem(q(n));
    label.setCurrentIndex(1);
    value.setCurrentIndex(2);
    pm.ExportTableToJSONArray(&table, file("lv.json"), false, nullptr, &label, &value);
    const QByteArray bytes = readAll(file("lv.json"));
    // No byte-order mark: JSON readers refuse one.
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    // Quoted member names: the file reads as JSON, the data keeping its quotes.
    EXPECT_TRUE(bytes.contains("\"label\":"));
    // The first row's text is "value": with its quotes, so in the file each quote inside it
    // carries a backslash while the member name's own quotes do not.
    EXPECT_TRUE(bytes.contains("\"value\":\"\\\"value\\\":\""));
    const QJsonArray pairs = QJsonDocument::fromJson(bytes).array();
    ASSERT_FALSE(pairs.isEmpty());
    EXPECT_EQ(pairs.at(0).toObject().keys(), (QStringList { q("label"), q("value") }));

    // The value combo still stands on item 2; the blank label alone is enough to drop the pair
    // form.
    label.setCurrentIndex(0); // a combo on its first item: the ticked fields decide
    // Ticks go by field position: BIG is second and OK fourth. The list ends before DAY, PIC and
    // value, which then count as not ticked.
    const std::vector<bool> ticked = { false, true, false, true };
    pm.ExportTableToJSONArray(&table, file("t.json"), false, &ticked, &label, &value);
    const QJsonArray rows = QJsonDocument::fromJson(readAll(file("t.json"))).array();
    EXPECT_EQ(rows.at(0).toObject().keys(), (QStringList { q("BIG"), q("OK") }));
}

TEST_F(JsonFixture, ResultFileBesideTheDestination)
{
    TImporter dest;
    pm.SetImporter(nullptr, &dest, nullptr);
    dest.PathDatabase = dir.path();
    // The destination's folder and table name together decide where the result goes: OUT.CSV in
    // that folder gives OUT.CJSON beside it.
    dest.ChangeTableName(q("OUT.CSV"));
    pm.CreateJSONFile(&table, false, true);
    EXPECT_TRUE(QFile::exists(file("OUT.CJSON")));
    // A table name that climbs out of the destination folder raises an error instead of writing a
    // file elsewhere.
    dest.ChangeTableName(q("../../escape.csv"));
    EXPECT_THROW(pm.CreateJSONFile(&table, false, true), plat::FileError);
    // The local endpoint is destroyed before the fixture's project, so the project lets go of it
    // first.
    pm.SetImporter(nullptr, nullptr, nullptr);
}

} // namespace timportmanagerjsontest
