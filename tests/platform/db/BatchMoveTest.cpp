// The batch move: text, dataset and query readers into text, dataset and table writers, the
// table writer against each real database (embedded SQLite and the test servers).

#include "DbTestUtil.h"
#include "common/TestSupport.h"

#include "common/TestFiles.h"
#include "platform/db/BatchMove.h"
#include "platform/db/BatchMoveReaders.h"
#include "platform/db/BatchMoveSQLWriter.h"
#include "platform/db/BatchMoveWriters.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <charconv>

using namespace plat;

namespace batchmovetest {

using dbtest::cellText;
using testsupport::writeFile;

namespace {

struct DriverCase {
    const char* label;
    const char* driverName;
    const char* server; // test server kind, nullptr for the embedded SQLite
    const char* textType; // a text column of 200 characters
};

void PrintTo(const DriverCase& c, std::ostream* os)
{
    *os << c.label;
}

const DriverCase kDrivers[] = {
    { "SQLite", "SQLite", nullptr, "VARCHAR(200)" },
    { "PG", "PG", "PG", "varchar(200)" },
    { "MariaDB", "MySQL", "MARIADB", "varchar(200)" },
    { "Firebird", "FB", "FB", "VARCHAR(200)" },
};

// Rows as "id|name|note" with <null> for nulls.
QStringList rowsOf(Connection& c, const QString& table)
{
    QStringList out;
    for (const QVariantList& r : c.queryRows(QStringLiteral("SELECT id, name, note FROM ") + table
             + QStringLiteral(" ORDER BY id")))
        out << cellText(r[0]) + u'|' + cellText(r[1]) + u'|' + cellText(r[2]);
    return out;
}

class BatchMoveTableTest : public ::testing::TestWithParam<DriverCase> {
protected:
    void SetUp() override
    {
        const DriverCase& c = GetParam();
        if (c.server) {
            m_settings = testsupport::serverSettings(QString::fromLatin1(c.server));
            SKIP_OR_FAIL_WITHOUT(m_settings, c.server);
        }
        m_conn.setDriverName(QString::fromLatin1(c.driverName));
        if (!c.server) {
            m_conn.setParamValue(
                QStringLiteral("Database"), m_dir.filePath(QStringLiteral("t.db")));
        } else {
            dbtest::applyServer(m_conn, *m_settings);
        }
        m_conn.Open();
    }

    void TearDown() override
    {
        for (const QString& t : m_drops) {
            try {
                m_conn.ExecSQL(QStringLiteral("DROP TABLE ") + t);
            } catch (const DatabaseError&) {
                // Not created: the test failed before.
            }
        }
    }

    // A table (id integer primary key, name, note) dropped after the test.
    QString createTable(const QString& name)
    {
        try {
            m_conn.ExecSQL(QStringLiteral("DROP TABLE ") + name);
        } catch (const DatabaseError&) {
            // Nothing left over from an earlier run.
        }
        const QString type = QString::fromLatin1(GetParam().textType);
        m_conn.ExecSQL(QStringLiteral("CREATE TABLE %1 (id INTEGER NOT NULL PRIMARY KEY, "
                                      "name %2, note %2)")
                           .arg(name, type));
        m_drops << name;
        return name;
    }

    QString file(const QString& name, const QByteArray& content)
    {
        QString path = m_dir.filePath(name);
        writeFile(path, content);
        return path;
    }

    BatchMove& textToTable(BatchMove& bm, const QString& path, const QString& table)
    {
        bm.setReader(std::make_unique<BatchMoveTextReader>(path));
        bm.setWriter(std::make_unique<BatchMoveSQLWriter>(m_conn, table));
        return bm;
    }

    QTemporaryDir m_dir;
    std::optional<testsupport::ServerSettings> m_settings;
    Connection m_conn;
    QStringList m_drops;
};

TEST_P(BatchMoveTableTest, ABadRowIsSkippedAndReportedOrAbortsLeavingOnlyCommittedBlocks)
{
    // Row 3 repeats the key of row 1.
    const QString path = file(QStringLiteral("bad.csv"),
        "id,name,note\r\n1,a,x\r\n2,b,x\r\n1,dup,x\r\n4,d,x\r\n5,e,x\r\n");
    struct Case {
        const char* label;
        bool skip;
        bool handler;
        QStringList expectedRows;
    };
    const Case cases[] = {
        { "skip", true, true, { "1|a|x", "2|b|x", "4|d|x", "5|e|x" } },
        { "abort by handler", false, true, { "1|a|x", "2|b|x" } },
        { "abort without handler", false, false, { "1|a|x", "2|b|x" } },
    };
    for (const Case& c : cases) {
        for (bool fast : { true, false }) {
            SCOPED_TRACE(std::string(c.label) + (fast ? " fast" : " prepared"));
            const QString table = createTable(QStringLiteral("bm_t_bad"));
            BatchMove bm;
            textToTable(bm, path, table);
            static_cast<BatchMoveSQLWriter*>(bm.Writer())->UseFastPath = fast;
            bm.CommitCount = 2;
            std::vector<qint64> reported;
            QString message;
            if (c.handler)
                bm.OnError = [&](BatchMove&, qint64 row, const QString& msg) {
                    reported.push_back(row);
                    message += msg + u'\n';
                    return c.skip;
                };
            if (c.skip) {
                EXPECT_EQ(bm.Execute(), 5);
                EXPECT_EQ(bm.InsertCount(), 4);
            } else {
                EXPECT_THROW(bm.Execute(), DatabaseError);
                EXPECT_EQ(bm.InsertCount(), 2); // the block of rows 1 and 2 only
            }
            EXPECT_EQ(bm.ErrorCount(), 1);
            if (c.handler) {
                EXPECT_EQ(reported, std::vector<qint64> { 3 }) << message.toStdString();
                EXPECT_FALSE(message.isEmpty());
            }
            EXPECT_EQ(rowsOf(m_conn, table), c.expectedRows);
            EXPECT_FALSE(m_conn.InTransaction());
        }
    }
}

// Rows that go to the table many to a statement: a refused row among them is the one
// reported, and the others of its statement are stored (skip) or rolled back with the block.
TEST_P(BatchMoveTableTest, ARefusedRowAmongManyIsTheOneReported)
{
    QByteArray csv = "id,name,note\r\n";
    for (int i = 1; i <= 150; ++i)
        csv += QByteArray::number(i == 77 ? 1 : i) + ",n" + QByteArray::number(i) + ",x\r\n";
    const QString path = file(QStringLiteral("many.csv"), csv);
    for (const bool skip : { true, false }) {
        SCOPED_TRACE(skip ? "skip" : "abort");
        const QString table = createTable(QStringLiteral("txp_bm_many"));
        BatchMove bm;
        textToTable(bm, path, table);
        bm.CommitCount = 200;
        std::vector<qint64> reported;
        bm.OnError = [&](BatchMove&, qint64 row, const QString&) {
            reported.push_back(row);
            return skip;
        };
        if (skip) {
            EXPECT_EQ(bm.Execute(), 150);
            EXPECT_EQ(bm.InsertCount(), 149);
        } else {
            EXPECT_THROW(bm.Execute(), DatabaseError);
            EXPECT_EQ(bm.InsertCount(), 0);
        }
        EXPECT_EQ(reported, std::vector<qint64> { 77 });
        const QStringList rows = rowsOf(m_conn, table);
        EXPECT_EQ(rows.size(), skip ? 149 : 0);
        if (skip) {
            EXPECT_TRUE(rows.contains(QStringLiteral("1|n1|x")));
            EXPECT_TRUE(rows.contains(QStringLiteral("78|n78|x")));
            EXPECT_FALSE(rows.contains(QStringLiteral("1|n77|x")));
        }
        EXPECT_FALSE(m_conn.InTransaction());
    }
}

TEST_P(BatchMoveTableTest, AppendUpdateAndDeleteWorkByTheTableKey)
{
    const QString table = createTable(QStringLiteral("bm_t_keys"));
    {
        BatchMove bm;
        textToTable(
            bm, file(QStringLiteral("a.csv"), "id,name,note\n1,a,x\n2,b,x\n3,c,x\n"), table);
        bm.Execute();
    }
    {
        BatchMove bm;
        // Only name is mapped besides the key: note keeps its value on update.
        textToTable(bm, file(QStringLiteral("u.csv"), "NAME,ID\nB2,2\nd,4\n"), table);
        bm.Mode = BatchMoveMode::dmAppendUpdate;
        bm.Execute();
        EXPECT_EQ(bm.UpdateCount(), 1);
        EXPECT_EQ(bm.InsertCount(), 1);
    }
    EXPECT_EQ(rowsOf(m_conn, table), (QStringList { "1|a|x", "2|B2|x", "3|c|x", "4|d|<null>" }));
    {
        BatchMove bm;
        textToTable(bm, file(QStringLiteral("upd.csv"), "id,note\n3,y\n9,z\n"), table);
        bm.Mode = BatchMoveMode::dmUpdate;
        bm.Execute();
        EXPECT_EQ(bm.UpdateCount(), 1);
        EXPECT_EQ(bm.InsertCount(), 0); // key 9 does not exist: skipped
    }
    {
        BatchMove bm;
        textToTable(bm, file(QStringLiteral("d.csv"), "id\n1\n4\n9\n"), table);
        bm.Mode = BatchMoveMode::dmDelete;
        bm.Execute();
        EXPECT_EQ(bm.DeleteCount(), 2);
        EXPECT_EQ(bm.ReadCount(), 3);
    }
    EXPECT_EQ(rowsOf(m_conn, table), (QStringList { "2|B2|x", "3|c|y" }));
}

// A key with a nullable part: "= ?" never matches a NULL, so the NULL-keyed row must be found
// by "IS NULL", or append-update adds a duplicate and delete leaves the row behind.
TEST_P(BatchMoveTableTest, ANullKeyPartFindsItsRowOnAppendUpdateAndDelete)
{
    const QString table = QStringLiteral("bm_t_nullkey");
    try {
        m_conn.ExecSQL(QStringLiteral("DROP TABLE ") + table);
    } catch (const DatabaseError&) {
        // Nothing left over from an earlier run.
    }
    const QString type = QString::fromLatin1(GetParam().textType);
    m_conn.ExecSQL(
        QStringLiteral("CREATE TABLE %1 (id INTEGER NOT NULL, name %2, note %2)").arg(table, type));
    m_drops << table;
    for (const char* values : { "1, 'a', 'x'", "1, NULL, 'y'", "2, NULL, 'z'" })
        m_conn.ExecSQL(QStringLiteral("INSERT INTO %1 (id, name, note) VALUES (%2)")
                           .arg(table, QLatin1String(values)));
    const auto sortedRows = [&] {
        QStringList rows = rowsOf(m_conn, table);
        rows.sort();
        return rows;
    };
    {
        BatchMove bm;
        textToTable(bm, file(QStringLiteral("nu.csv"), "id,name,note\n1,,Y2\n3,,w\n"), table);
        bm.Mode = BatchMoveMode::dmAppendUpdate;
        bm.KeyFields = QStringLiteral("id;name");
        bm.Execute();
        EXPECT_EQ(bm.UpdateCount(), 1);
        EXPECT_EQ(bm.InsertCount(), 1);
    }
    EXPECT_EQ(sortedRows(), (QStringList { "1|<null>|Y2", "1|a|x", "2|<null>|z", "3|<null>|w" }));
    {
        BatchMove bm;
        textToTable(bm, file(QStringLiteral("nd.csv"), "id,name\n2,\n1,a\n"), table);
        bm.Mode = BatchMoveMode::dmDelete;
        bm.KeyFields = QStringLiteral("id;name");
        bm.Execute();
        EXPECT_EQ(bm.DeleteCount(), 2);
    }
    EXPECT_EQ(sortedRows(), (QStringList { "1|<null>|Y2", "3|<null>|w" }));
}

// Values that every escaping layer can get wrong: quotes, separators, tabs, line ends inside
// quotes, backslashes and COPY's own NULL mark as text; NULL and '' side by side.
const QByteArray kTrickyCsv = "id,name,note\r\n"
                              "1,,\"\"\r\n"
                              "2,\"\",\r\n"
                              "3,\"a \"\"q\"\", b\",\"line1\r\nline2\nline3\"\r\n"
                              "4,\"tab\there\",\"back\\slash \\N \\t\"\r\n"
                              "5,\xC3\xA9t\xC3\xA9 \xE2\x82\xAC,\" lead and trail \"\r\n";
const QStringList kTrickyRows = {
    "1|<null>|",
    "2||<null>",
    "3|a \"q\", b|line1\r\nline2\nline3",
    "4|tab\there|back\\slash \\N \\t",
    QStringLiteral("5|\u00E9t\u00E9 \u20AC| lead and trail "),
};

TEST_P(BatchMoveTableTest, NullsEmptyTextsAndSpecialCharactersArriveIntact)
{
    const QString path = file(QStringLiteral("tricky.csv"), kTrickyCsv);
    for (bool fast : { true, false }) {
        SCOPED_TRACE(fast ? "fast" : "prepared");
        const QString table = createTable(QStringLiteral("bm_t_tricky"));
        BatchMove bm;
        textToTable(bm, path, table);
        static_cast<BatchMoveSQLWriter*>(bm.Writer())->UseFastPath = fast;
        bm.Execute();
        EXPECT_EQ(bm.InsertCount(), 5);
        EXPECT_EQ(rowsOf(m_conn, table), kTrickyRows);
    }
}

TEST_P(BatchMoveTableTest, TableToTextAndBackKeepsEveryValue)
{
    const QString table = createTable(QStringLiteral("bm_t_round"));
    {
        BatchMove bm;
        textToTable(bm, file(QStringLiteral("in.csv"), kTrickyCsv), table);
        bm.Execute();
    }
    const QString out = m_dir.filePath(QStringLiteral("out.csv"));
    {
        BatchMove bm;
        bm.setReader(std::make_unique<BatchMoveSQLReader>(m_conn,
            QStringLiteral("SELECT id, name, note FROM ") + table
                + QStringLiteral(" ORDER BY id")));
        bm.setWriter(std::make_unique<BatchMoveTextWriter>(out));
        EXPECT_EQ(bm.Execute(), 5);
    }
    MemTable back;
    back.FieldDefs().Add("ID", FieldType::ftInteger);
    back.FieldDefs().Add("NAME", FieldType::ftWideString, 200);
    back.FieldDefs().Add("NOTE", FieldType::ftWideMemo);
    back.CreateDataSet();
    {
        BatchMove bm;
        bm.setReader(std::make_unique<BatchMoveTextReader>(out));
        bm.setWriter(std::make_unique<BatchMoveDataSetWriter>(back));
        EXPECT_EQ(bm.Execute(), 5);
    }
    QStringList rows;
    for (back.First(); !back.Eof(); back.Next()) {
        QStringList cells;
        for (Field* f : back.Fields())
            cells << (f->IsNull() ? QStringLiteral("<null>") : f->AsString());
        rows << cells.join(u'|');
    }
    EXPECT_EQ(rows, kTrickyRows);
}

// An origin whose fetch fails amid its rows fails the move: the rows after the error are not
// passed over as if the origin had ended.
TEST_P(BatchMoveTableTest, AnOriginThatFailsAmidItsRowsFailsTheMove)
{
    BatchMove bm;
    bm.setReader(std::make_unique<BatchMoveSQLReader>(
        m_conn, dbtest::selectFailingAtRowFive(QString::fromLatin1(GetParam().driverName))));
    bm.setWriter(std::make_unique<BatchMoveTextWriter>(m_dir.filePath(QStringLiteral("f.csv"))));
    EXPECT_THROW(bm.Execute(), Error);
}

TEST_P(BatchMoveTableTest, InsideTheCallersTransactionTheMoveNeitherCommitsNorSpoilsIt)
{
    const QString table = createTable(QStringLiteral("bm_t_outer"));
    const QString path = file(QStringLiteral("o.csv"), "id,name\n1,a\n2,b\n1,dup\n4,d\n");
    m_conn.StartTransaction();
    BatchMove bm;
    textToTable(bm, path, table);
    bm.CommitCount = 2;
    EXPECT_THROW(bm.Execute(), DatabaseError);
    ASSERT_TRUE(m_conn.InTransaction());
    // The failed block went back to its savepoint; the transaction still works.
    EXPECT_EQ(rowsOf(m_conn, table), (QStringList { "1|a|<null>", "2|b|<null>" }));
    m_conn.Rollback();
    EXPECT_TRUE(rowsOf(m_conn, table).isEmpty());
}

// Many blocks inside the caller's transaction, without an error handler (on SQLite written by
// a thread of its own, which the move may have gone past when a row is refused): the move
// fails with the refused row, tells its block as the failed one and counts only the blocks
// before it, which are all the table keeps.
TEST_P(BatchMoveTableTest, ARefusedRowFailsItsBlockHoweverFarTheMoveWentOn)
{
    const QString table = createTable(QStringLiteral("bm_t_far"));
    QByteArray csv = "id,name\n";
    for (int i = 1; i <= 3000; ++i)
        csv += QByteArray::number(i == 2450 ? 1 : i) + ",n" + QByteArray::number(i) + "\n";
    const QString path = file(QStringLiteral("far.csv"), csv);
    m_conn.StartTransaction();
    BatchMove bm;
    textToTable(bm, path, table);
    bm.CommitCount = 200;
    EXPECT_THROW(bm.Execute(), DatabaseError);
    EXPECT_EQ(bm.FailedRow(), 2450);
    EXPECT_EQ(bm.BlockFirstRow(), 2401);
    EXPECT_EQ(bm.InsertCount(), 2400);
    ASSERT_TRUE(m_conn.InTransaction());
    // The connection answers again once the move has failed: the blocks before stay.
    const QStringList rows = rowsOf(m_conn, table);
    EXPECT_EQ(rows.size(), 2400);
    EXPECT_TRUE(rows.contains(QStringLiteral("2400|n2400|<null>")));
    EXPECT_FALSE(rows.contains(QStringLiteral("2401|n2401|<null>")));
    m_conn.Commit();
    EXPECT_EQ(rowsOf(m_conn, table).size(), 2400);
}

INSTANTIATE_TEST_SUITE_P(Drivers, BatchMoveTableTest, ::testing::ValuesIn(kDrivers),
    [](const auto& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------- without a database

TEST(BatchMoveDataSetTest, MapsByNameCaseInsensitivelyAndSkipsUnmatchedFields)
{
    MemTable src;
    src.FieldDefs().Add("ID", FieldType::ftInteger);
    src.FieldDefs().Add("Name", FieldType::ftString, 20);
    src.FieldDefs().Add("EXTRA", FieldType::ftString, 20);
    src.CreateDataSet();
    src.AppendRecord({ 1, "one", "e1" });
    src.AppendRecord({ 2, QVariant(), "e2" });
    src.Last(); // the reader starts from the first record all the same

    struct Case {
        const char* label;
        std::vector<BatchMoveMapping> mappings;
        QStringList expected; // id|name|other
    };
    const Case cases[] = {
        { "by name", {}, { "1|one|<null>", "2|<null>|<null>" } },
        { "explicit", { { "id", "ID" }, { "EXTRA", "other" } }, { "1|<null>|e1", "2|<null>|e2" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        MemTable dst;
        dst.FieldDefs().Add("name", FieldType::ftWideString, 20);
        dst.FieldDefs().Add("id", FieldType::ftLargeint);
        dst.FieldDefs().Add("OTHER", FieldType::ftString, 20);
        dst.CreateDataSet();
        BatchMove bm;
        bm.setReader(std::make_unique<BatchMoveDataSetReader>(src));
        bm.setWriter(std::make_unique<BatchMoveDataSetWriter>(dst));
        bm.Mappings() = c.mappings;
        EXPECT_EQ(bm.Execute(), 2);
        EXPECT_EQ(bm.InsertCount(), 2);
        QStringList rows;
        for (dst.First(); !dst.Eof(); dst.Next()) {
            auto text = [&](const char* f) {
                Field* fld = dst.FieldByName(f);
                return fld->IsNull() ? QStringLiteral("<null>") : fld->AsString();
            };
            rows << text("id") + u'|' + text("name") + u'|' + text("OTHER");
        }
        EXPECT_EQ(rows, c.expected);
    }
}

TEST(BatchMoveDataSetTest, AMappingToAMissingFieldIsRefused)
{
    MemTable src, dst;
    src.FieldDefs().Add("A", FieldType::ftInteger);
    src.CreateDataSet();
    dst.FieldDefs().Add("B", FieldType::ftInteger);
    dst.CreateDataSet();
    BatchMove bm;
    bm.setReader(std::make_unique<BatchMoveDataSetReader>(src));
    bm.setWriter(std::make_unique<BatchMoveDataSetWriter>(dst));
    bm.Mappings() = { { "A", "C" } };
    EXPECT_THROW(bm.Execute(), DataSetError);
}

TEST(BatchMoveDataSetTest, AValueTheFieldRefusesGoesToTheErrorHandler)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("n.csv");
    writeFile(path, "N\n1\nnot a number\n3\n");
    MemTable dst;
    dst.FieldDefs().Add("N", FieldType::ftInteger);
    dst.CreateDataSet();
    BatchMove bm;
    bm.setReader(std::make_unique<BatchMoveTextReader>(path));
    bm.setWriter(std::make_unique<BatchMoveDataSetWriter>(dst));
    std::vector<qint64> reported;
    bm.OnError = [&](BatchMove&, qint64 row, const QString&) {
        reported.push_back(row);
        return true;
    };
    bm.Execute();
    EXPECT_EQ(reported, std::vector<qint64> { 2 });
    EXPECT_EQ(bm.InsertCount(), 2);
    EXPECT_EQ(dst.RecordCount(), 2);
}

// The events of a row: a skipped row is read but not written, every item's value (a field
// or a constant) goes through the value event in item order while the reader stays on the
// row in hand, and progress comes every StatisticsInterval rows.
TEST(BatchMoveDataSetTest, RowEventsSkipRowsAndComputeEachItemsValue)
{
    MemTable src, dst;
    src.FieldDefs().Add("N", FieldType::ftInteger);
    src.CreateDataSet();
    for (int i = 1; i <= 6; ++i)
        src.AppendRecord({ i });
    dst.FieldDefs().Add("A", FieldType::ftInteger);
    dst.FieldDefs().Add("B", FieldType::ftString, 10);
    dst.CreateDataSet();
    BatchMove bm;
    auto reader = std::make_unique<BatchMoveDataSetReader>(src);
    reader->StayOnRow = true;
    bm.setReader(std::move(reader));
    bm.setWriter(std::make_unique<BatchMoveDataSetWriter>(dst));
    auto* a = new BatchMoveMappingItem;
    a->SourceFieldName = "N";
    a->DestinationFieldName = "A";
    auto* b = new BatchMoveMappingItem;
    b->SourceExpression = "'it''s'";
    b->DestinationFieldName = "B";
    bm.MappingItems().emplace_back(a);
    bm.MappingItems().emplace_back(b);
    bm.OnWriteRecord = [&](BatchMove&, BatchMoveAction& action) {
        if (src.FieldByName("N")->AsInteger() % 3 == 0)
            action = BatchMoveAction::paSkip;
    };
    QStringList seen;
    bm.OnWriteValue = [&](BatchMove&, BatchMoveMappingItem& item, QVariant& value) {
        seen << item.DestinationFieldName + u'=' + value.toString() + u'@'
                + src.FieldByName("N")->AsString();
        if (&item == a)
            value = value.toInt() * 10;
    };
    bm.StatisticsInterval = 2;
    std::vector<qint64> progress;
    bm.OnProgress = [&](BatchMove&, const BatchMoveCounts& c) { progress.push_back(c.read); };
    EXPECT_EQ(bm.Execute(), 6);
    EXPECT_EQ(bm.InsertCount(), 4);
    EXPECT_EQ(seen.mid(0, 4), (QStringList { "A=1@1", "B=it's@1", "A=2@2", "B=it's@2" }));
    QStringList rows;
    for (dst.First(); !dst.Eof(); dst.Next())
        rows << dst.FieldByName("A")->AsString() + u'|' + dst.FieldByName("B")->AsString();
    EXPECT_EQ(rows, (QStringList { "10|it's", "20|it's", "40|it's", "50|it's" }));
    EXPECT_EQ(progress, (std::vector<qint64> { 2, 4, 6, 6 }));
}

// Texts read as UTF-8 cells and passed over by the value event arrive as they were, in
// every form the storage keeps them (ASCII, other Latin-1, beyond Latin-1, null, empty).
TEST(BatchMoveDataSetTest, TextCellsPassedAsReadArriveIntact)
{
    MemTable src, dst;
    src.FieldDefs().Add("T", FieldType::ftWideString, 40);
    src.FieldDefs().Add("N", FieldType::ftInteger);
    src.CreateDataSet();
    const QStringList texts { "plain", QString::fromUtf8("città"),
        QString::fromUtf8("日本語テキスト"), QString(), QStringLiteral(""),
        QString::fromUtf8("una città molto più lunga di quattordici") };
    for (int i = 0; i < texts.size(); ++i)
        src.AppendRecord({ texts[i].isNull() ? QVariant() : QVariant(texts[i]), i });
    dst.FieldDefs().Add("T", FieldType::ftWideString, 40);
    dst.FieldDefs().Add("N", FieldType::ftInteger);
    dst.CreateDataSet();
    BatchMove bm;
    auto reader = std::make_unique<BatchMoveDataSetReader>(src);
    reader->TextCells = true;
    bm.setReader(std::move(reader));
    bm.setWriter(std::make_unique<BatchMoveDataSetWriter>(dst));
    for (const char* name : { "T", "N" }) {
        auto* item = new BatchMoveMappingItem;
        item->SourceFieldName = name;
        item->ValueEvent = false;
        bm.MappingItems().emplace_back(item);
    }
    int events = 0;
    bm.OnWriteValue = [&](BatchMove&, BatchMoveMappingItem&, QVariant&) { ++events; };
    bm.Execute();
    EXPECT_EQ(events, 0);
    QStringList got;
    for (dst.First(); !dst.Eof(); dst.Next())
        got << (dst.FieldByName("T")->IsNull() ? QStringLiteral("<null>")
                                               : dst.FieldByName("T")->AsString());
    EXPECT_EQ(got, (QStringList { texts[0], texts[1], texts[2], "<null>", "", texts[5] }));
}

// ---- The reader run ahead on a thread of its own ----

// A text file of many batches of rows: quoted values with the separator and doubled quotes,
// empty and quoted empty values, non-ASCII text.
QByteArray aheadCsv(int rows)
{
    QByteArray csv = "N;T;U\n";
    for (int i = 1; i <= rows; ++i) {
        const QByteArray n = QByteArray::number(i);
        csv += n + ';';
        csv += i % 7 == 0 ? "\"a;\"\"" + n + "\"\"\""
            : i % 5 == 0  ? QByteArray()
                          : "citt\xC3\xA0 " + n;
        csv += ';';
        csv += i % 3 == 0 ? QByteArray("\"\"") : QByteArray("x") + n;
        csv += '\n';
    }
    return csv;
}

// The table the rows of aheadCsv go into: three texts.
void aheadTable(MemTable& dst)
{
    for (const char* f : { "N", "T", "U" })
        dst.FieldDefs().Add(f, FieldType::ftWideString, 40);
    dst.CreateDataSet();
}

QStringList movedRows(const QString& file, bool ahead, qint64* read = nullptr)
{
    MemTable dst;
    aheadTable(dst);
    BatchMove bm;
    auto text = std::make_unique<BatchMoveTextReader>(file);
    text->Separator = ';';
    if (ahead)
        bm.setReader(std::make_unique<BatchMoveReadAhead>(std::move(text)));
    else
        bm.setReader(std::move(text));
    bm.setWriter(std::make_unique<BatchMoveDataSetWriter>(dst));
    const qint64 n = bm.Execute();
    if (read)
        *read = n;
    QStringList out;
    for (dst.First(); !dst.Eof(); dst.Next()) {
        QStringList cells;
        for (const char* f : { "N", "T", "U" })
            cells << (dst.FieldByName(f)->IsNull() ? QStringLiteral("<null>")
                                                   : dst.FieldByName(f)->AsString());
        out << cells.join(u'|');
    }
    return out;
}

TEST(BatchMoveReadAhead, GivesTheInnerReadersRowsInOrder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("rows.csv");
    writeFile(path, aheadCsv(5000));
    qint64 read = 0;
    const QStringList ahead = movedRows(path, true, &read);
    EXPECT_EQ(read, 5000);
    EXPECT_EQ(ahead, movedRows(path, false));
    ASSERT_EQ(ahead.size(), 5000);
    EXPECT_EQ(ahead[6], QStringLiteral("7|a;\"7\"|x7"));
}

// An inner reader that fails at a given row.
class FailingReader : public BatchMoveTextReader {
public:
    FailingReader(QString file, int failAt)
        : BatchMoveTextReader(std::move(file))
        , m_failAt(failAt)
    {
        Separator = ';';
    }
    bool readRow(BatchRow& row) override
    {
        if (++m_rows == m_failAt)
            throw FileError(QStringLiteral("rows.csv"), QStringLiteral("unreadable"));
        return BatchMoveTextReader::readRow(row);
    }

private:
    int m_failAt;
    int m_rows = 0;
};

TEST(BatchMoveReadAhead, AFailureArrivesAfterTheRowsReadBeforeIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("rows.csv");
    writeFile(path, aheadCsv(5000));
    MemTable dst;
    aheadTable(dst);
    BatchMove bm;
    bm.setReader(std::make_unique<BatchMoveReadAhead>(std::make_unique<FailingReader>(path, 2501)));
    bm.setWriter(std::make_unique<BatchMoveDataSetWriter>(dst));
    bm.CommitCount = 100;
    EXPECT_THROW(bm.Execute(), FileError);
    EXPECT_EQ(bm.ReadCount(), 2500);
    EXPECT_EQ(dst.RecordCount(), 2500);
}

// Stopped at the first progress report, the move ends with the producer still ahead of it.
TEST(BatchMoveReadAhead, AStoppedMoveEndsWhileTheReaderIsAhead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("rows.csv");
    writeFile(path, aheadCsv(20000));
    MemTable dst;
    aheadTable(dst);
    BatchMove bm;
    auto text = std::make_unique<BatchMoveTextReader>(path);
    text->Separator = ';';
    bm.setReader(std::make_unique<BatchMoveReadAhead>(std::move(text)));
    bm.setWriter(std::make_unique<BatchMoveDataSetWriter>(dst));
    bm.StatisticsInterval = 10;
    bm.OnProgress = [](BatchMove& m, const BatchMoveCounts&) { m.AbortJob(); };
    const qint64 read = bm.Execute();
    EXPECT_TRUE(bm.Aborted());
    EXPECT_EQ(read, 10);
    EXPECT_EQ(dst.RecordCount(), 10);
}

TEST(BatchMoveDataSetTest, AFailedMoveTellsTheFirstRowOfItsBlock)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("n.csv");
    QByteArray csv = "N\n";
    for (int i = 1; i <= 7; ++i)
        csv += (i == 6 ? QByteArray("x") : QByteArray::number(i)) + "\n";
    writeFile(path, csv);
    MemTable dst;
    dst.FieldDefs().Add("N", FieldType::ftInteger);
    dst.CreateDataSet();
    BatchMove bm;
    bm.setReader(std::make_unique<BatchMoveTextReader>(path));
    bm.setWriter(std::make_unique<BatchMoveDataSetWriter>(dst));
    bm.CommitCount = 2;
    EXPECT_THROW(bm.Execute(), DatabaseError);
    EXPECT_EQ(bm.BlockFirstRow(), 5);
    EXPECT_EQ(bm.InsertCount(), 4);
}

TEST(BatchMoveDataSetTest, AbortJobStopsAfterTheRowInHandAndKeepsWhatMoved)
{
    MemTable src, dst;
    src.FieldDefs().Add("N", FieldType::ftInteger);
    src.CreateDataSet();
    for (int i = 1; i <= 600; ++i)
        src.AppendRecord({ i });
    dst.FieldDefs().Add("N", FieldType::ftInteger);
    dst.CreateDataSet();
    BatchMove bm;
    bm.setReader(std::make_unique<BatchMoveDataSetReader>(src));
    bm.setWriter(std::make_unique<BatchMoveDataSetWriter>(dst));
    bm.ProgressInterval = 0;
    std::vector<qint64> seen;
    bm.OnProgress = [&](BatchMove& m, const BatchMoveCounts& counts) {
        seen.push_back(counts.read);
        m.AbortJob();
    };
    const qint64 read = bm.Execute();
    EXPECT_TRUE(bm.Aborted());
    EXPECT_GT(read, 0);
    EXPECT_LT(read, 600);
    EXPECT_EQ(bm.InsertCount(), read);
    EXPECT_EQ(dst.RecordCount(), read);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), read); // the final report tells the end state
}

} // namespace

} // namespace batchmovetest

namespace batchmovetest {

// The text COPY carries for a double is the fewest digits that read back as that very double.
TEST(BatchMoveCopyText, ADoubleTravelsInItsShortestExactDigits)
{
    MemTable t;
    t.FieldDefs().Add("V", FieldType::ftFloat);
    t.CreateDataSet();
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = { { 6868.01, "6868.01" }, { 0.749163, "0.749163" }, { 0.1, "0.1" },
        { 1.0 / 3.0, "0.3333333333333333" }, { -2.5, "-2.5" }, { 1e300, "1e+300" },
        { 5e-324, "5e-324" }, { 42.0, "42" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        t.AppendRecord({ c.value });
        std::string out;
        ASSERT_TRUE(appendCopyValueText(out, *t.FieldByName("V")));
        EXPECT_EQ(out, c.text);
        double back = 0;
        std::from_chars(out.data(), out.data() + out.size(), back);
        EXPECT_EQ(back, c.value);
    }
}

} // namespace batchmovetest
