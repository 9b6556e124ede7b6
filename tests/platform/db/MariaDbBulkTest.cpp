// The bulk paths on the real MariaDB server: the batch move's table writer (LOAD DATA LOCAL
// INFILE fed from memory, the multi-row INSERTs where local files are refused) and the records
// a query holds back. Local files are refused the way a client does it: the connection's
// client handle has its local-file option switched off. Every result is read back from the
// table.

#include "DbTestUtil.h"
#include "common/TestSupport.h"

#include "platform/db/BatchMove.h"
#include "platform/db/BatchMoveReaders.h"
#include "platform/db/BatchMoveSQLWriter.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/MariaDbLoad.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/rtl/Error.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <mysql.h>

using namespace plat;

namespace mariadbbulktest {

using dbtest::cellText;

namespace {

class MariaDbBulkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_settings = testsupport::serverSettings(QStringLiteral("MARIADB"));
        SKIP_OR_FAIL_WITHOUT(m_settings, "MARIADB");
        m_conn.setDriverName(QStringLiteral("MySQL"));
        dbtest::applyServer(m_conn, *m_settings);
        m_conn.Open();
    }

    void TearDown() override
    {
        if (m_conn.Connected() && m_conn.InTransaction())
            m_conn.Rollback();
        for (const QString& t : m_drops) {
            try {
                m_conn.ExecSQL(QStringLiteral("DROP TABLE ") + t);
            } catch (const DatabaseError&) {
                // Not created: the test failed before.
            }
        }
    }

    void create(const QString& name, const QString& columns)
    {
        m_conn.ExecSQL(QStringLiteral("DROP TABLE IF EXISTS ") + name);
        m_conn.ExecSQL(
            QStringLiteral("CREATE TABLE %1 (%2) CHARACTER SET utf8mb4").arg(name, columns));
        m_drops << name;
    }

    // Switches the client's local-file option off, as a client that refuses local files.
    void refuseLocalFiles()
    {
        st_mysql* m = mariadb::handleOf(m_conn);
        ASSERT_NE(m, nullptr);
        unsigned int off = 0;
        ASSERT_EQ(mysql_optionsv(m, MYSQL_OPT_LOCAL_INFILE, &off), 0);
    }

    QStringList rows(const QString& sql)
    {
        QStringList out;
        for (const QVariantList& r : m_conn.queryRows(sql)) {
            QStringList cells;
            for (const QVariant& v : r)
                cells << cellText(v);
            out << cells.join(u'|');
        }
        return out;
    }

    std::optional<testsupport::ServerSettings> m_settings;
    Connection m_conn;
    QStringList m_drops;
};

// Values every escaping layer can get wrong, NULL and '' side by side, and typed values.
struct Value {
    QVariant name, note, qty, day, flag;
};
const QString kBig = QString(6 << 20, u'x');
const std::vector<Value> kValues = {
    { QStringLiteral("tab\there"), QStringLiteral("line1\nline2\r\nline3\r"), 1.5,
        QDate(2024, 2, 29), true },
    { QStringLiteral(""), QVariant(), QVariant(), QVariant(), false },
    { QVariant(), QStringLiteral(""), 0.1, QDate(1999, 12, 31), QVariant() },
    { QStringLiteral("back\\slash \\N \\t \\"), QStringLiteral("\"double\" and 'single', \"\""),
        -1e-300, QVariant(), true },
    { QStringLiteral("NULL"), QStringLiteral("\\N"), 12345678.125, QVariant(), QVariant() },
    { QStringLiteral("citt\u00e0 \u20ac \U0001F600"),
        QStringLiteral("\u00dcn\u00efc\u00f6d\u00e9 \u00f1"), QVariant(), QVariant(), QVariant() },
    { QStringLiteral("\""), QStringLiteral("\t\n"), QVariant(), QVariant(), QVariant() },
    { QStringLiteral("null"), QStringLiteral("  Null  "), QVariant(), QVariant(), QVariant() },
    { QStringLiteral("\"quoted\" start"), QStringLiteral(" N"), QVariant(), QVariant(),
        QVariant() },
    { QStringLiteral("\\"), QStringLiteral("NULLS"), QVariant(), QVariant(), QVariant() },
};

QStringList expectedRows(int big)
{
    QStringList out;
    int id = 0;
    for (const Value& v : kValues) {
        ++id;
        out << QStringList { QString::number(id), cellText(v.name), cellText(v.note),
            cellText(v.qty),
            v.day.isNull() ? QStringLiteral("<null>") : v.day.toDate().toString(Qt::ISODate),
            v.flag.isNull() ? QStringLiteral("<null>") : QString::number(v.flag.toBool() ? 1 : 0) }
                   .join(u'|');
    }
    for (int i = 0; i < big; ++i)
        out << QStringLiteral("%1|big|%2|<null>|<null>|<null>").arg(100 + i).arg(kBig.size());
    return out;
}

void fillSource(MemTable& t, int big)
{
    t.FieldDefs().Add("ID", FieldType::ftInteger);
    t.FieldDefs().Add("NAME", FieldType::ftWideString, 200);
    t.FieldDefs().Add("NOTE", FieldType::ftWideMemo);
    t.FieldDefs().Add("QTY", FieldType::ftFloat);
    t.FieldDefs().Add("DAY", FieldType::ftDate);
    t.FieldDefs().Add("FLAG", FieldType::ftBoolean);
    t.CreateDataSet();
    int id = 0;
    for (const Value& v : kValues)
        t.AppendRecord({ ++id, v.name, v.note, v.qty, v.day, v.flag });
    for (int i = 0; i < big; ++i)
        t.AppendRecord(
            { 100 + i, QStringLiteral("big"), kBig, QVariant(), QVariant(), QVariant() });
}

// The same rows through LOAD DATA (texts as text cells and as values) and through the
// multi-row INSERTs the writer falls back to, read back the same. Four rows of 6 MB in one
// block are more than the server takes in one statement (max_allowed_packet, 16 MB here):
// the INSERTs stay below it, the loads send them in parts.
TEST_F(MariaDbBulkTest, LoadDataAndItsFallbackStoreTheSameValues)
{
    const qint64 packet = mariadb::maxAllowedPacket(m_conn);
    ASSERT_GT(packet, 0);
    const int big = int(packet / kBig.size()) + 2;
    struct Case {
        const char* label;
        bool refuse;
        bool textCells;
        int commitCount;
        const char* path;
    };
    const Case cases[] = {
        { "load, text cells", false, true, 3, "load-data" },
        { "load, values", false, false, 3, "load-data" },
        { "load, one block", false, true, 0, "load-data" },
        { "local files refused", true, false, 3, "multi-row" },
        { "local files refused, one block", true, true, 0, "multi-row" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        create(QStringLiteral("bm_my_vals"),
            QStringLiteral("id INT NOT NULL PRIMARY KEY, name VARCHAR(200), note LONGTEXT, "
                           "qty DOUBLE, day DATE, flag TINYINT"));
        if (c.refuse)
            refuseLocalFiles();
        MemTable source;
        fillSource(source, big);
        BatchMove bm;
        auto reader = std::make_unique<BatchMoveDataSetReader>(source);
        reader->TextCells = c.textCells;
        bm.setReader(std::move(reader));
        bm.setWriter(std::make_unique<BatchMoveSQLWriter>(m_conn, QStringLiteral("bm_my_vals")));
        bm.CommitCount = c.commitCount;
        EXPECT_EQ(bm.Execute(), qint64(kValues.size()) + big);
        EXPECT_EQ(bm.InsertCount(), qint64(kValues.size()) + big);
        EXPECT_EQ(static_cast<BatchMoveSQLWriter*>(bm.Writer())->pathName(), QLatin1String(c.path));
        EXPECT_EQ(rows(QStringLiteral("SELECT id, name, CASE WHEN id >= 100 THEN LENGTH(note) "
                                      "ELSE note END, qty, day, flag FROM bm_my_vals ORDER BY id")),
            expectedRows(big));
        EXPECT_FALSE(m_conn.InTransaction());
        // The next case gets a connection whose client takes local files again.
        m_conn.Close();
        m_conn.Open();
    }
}

// A value LOAD DATA would store cut (a text too long for its column) or a key it would skip
// comes back as a warning: the block is taken back and its rows go again as INSERTs, which
// refuse exactly those rows, by number. Skipped, the other rows are stored; not skipped, the
// move stops and only the blocks before stay.
TEST_F(MariaDbBulkTest, RowsTheLoadWarnsAboutAreRefusedByNumber)
{
    const QByteArray csv = "id,name\n1,ok\n2,much too long\n3,fine\n1,dup\n5,last\n";
    const QString path = QDir::temp().filePath(
        QStringLiteral("calpurna-mariadb-bulk-%1.csv").arg(QCoreApplication::applicationPid()));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(csv);
    }
    struct Case {
        const char* label;
        bool refuse;
        bool skip;
        std::vector<qint64> reported;
        QStringList stored;
    };
    const Case cases[] = {
        { "load, skip", false, true, { 2, 4 }, { "1|ok", "3|fine", "5|last" } },
        { "load, stop", false, false, { 2 }, {} },
        { "inserts, skip", true, true, { 2, 4 }, { "1|ok", "3|fine", "5|last" } },
        { "inserts, stop", true, false, { 2 }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        create(QStringLiteral("bm_my_bad"),
            QStringLiteral("id INT NOT NULL PRIMARY KEY, name VARCHAR(5)"));
        if (c.refuse)
            refuseLocalFiles();
        BatchMove bm;
        bm.setReader(std::make_unique<BatchMoveTextReader>(path));
        bm.setWriter(std::make_unique<BatchMoveSQLWriter>(m_conn, QStringLiteral("bm_my_bad")));
        bm.CommitCount = 2;
        std::vector<qint64> reported;
        QStringList messages;
        bm.OnError = [&](BatchMove&, qint64 row, const QString& message) {
            reported.push_back(row);
            messages << message;
            return c.skip;
        };
        if (c.skip)
            EXPECT_EQ(bm.Execute(), 5);
        else
            EXPECT_THROW(bm.Execute(), DatabaseError);
        EXPECT_EQ(reported, c.reported) << messages.join(u'\n').toStdString();
        EXPECT_EQ(rows(QStringLiteral("SELECT id, name FROM bm_my_bad ORDER BY id")), c.stored);
        EXPECT_EQ(bm.InsertCount(), c.stored.size());
        m_conn.Close();
        m_conn.Open();
    }
    QFile::remove(path);
}

// A block larger than one LOAD DATA sends its parts one after the other, each loaded while the
// next one fills. A refused row in a part that was loaded while later rows came is found there:
// skipped, every other row is stored; not skipped, nothing of the block stays. The connection
// stays usable while a part is loading: a query or a table listing from the progress handler
// waits for the load and sees its rows.
TEST_F(MariaDbBulkTest, APartLoadedWhileTheNextFillsAnswersForItsRows)
{
    const int total = 20000;
    const QString note = QString(900, u'n');
    MemTable source;
    source.FieldDefs().Add("ID", FieldType::ftInteger);
    source.FieldDefs().Add("NOTE", FieldType::ftWideString, 1000);
    source.CreateDataSet();
    // Rows 1,500 and 12,000 repeat the key of the row before them.
    for (int row = 1; row <= total; ++row)
        source.AppendRecord({ row == 1500 || row == 12000 ? row - 1 : row, note });
    for (bool skip : { true, false }) {
        SCOPED_TRACE(skip ? "skip" : "stop");
        create(QStringLiteral("bm_my_parts"),
            QStringLiteral("id INT NOT NULL PRIMARY KEY, note TEXT"));
        BatchMove bm;
        auto reader = std::make_unique<BatchMoveDataSetReader>(source);
        reader->TextCells = true;
        bm.setReader(std::move(reader));
        bm.setWriter(std::make_unique<BatchMoveSQLWriter>(m_conn, QStringLiteral("bm_my_parts")));
        bm.CommitCount = 0;
        std::vector<qint64> reported;
        bm.OnError = [&](BatchMove&, qint64 row, const QString&) {
            reported.push_back(row);
            return skip;
        };
        bm.StatisticsInterval = 2500;
        std::vector<qint64> seen;
        bm.OnProgress = [&](BatchMove&, const BatchMoveCounts& counts) {
            if (counts.read >= total)
                return;
            seen.push_back(m_conn.queryRows(QStringLiteral("SELECT COUNT(*) FROM bm_my_parts"))
                               .value(0)
                               .value(0)
                               .toLongLong());
            EXPECT_TRUE(m_conn.GetTableNames(QString(), QString(), QString())
                            .contains(QStringLiteral("bm_my_parts"), Qt::CaseInsensitive));
        };
        if (skip) {
            EXPECT_EQ(bm.Execute(), total);
            EXPECT_EQ(reported, (std::vector<qint64> { 1500, 12000 }));
            EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*), SUM(id), MIN(LENGTH(note)) FROM "
                                          "bm_my_parts")),
                QStringList { QStringLiteral("%1|%2|900")
                                  .arg(total - 2)
                                  .arg(qint64(total) * (total + 1) / 2 - 1500 - 12000) });
        } else {
            EXPECT_THROW(bm.Execute(), DatabaseError);
            EXPECT_EQ(reported, (std::vector<qint64> { 1500 }));
            EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM bm_my_parts")),
                QStringList { QStringLiteral("0") });
        }
        EXPECT_EQ(
            static_cast<BatchMoveSQLWriter*>(bm.Writer())->pathName(), QLatin1String("load-data"));
        // What the queries saw only grows, and rows were in before the block ended.
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
        if (skip) {
            EXPECT_GT(seen.empty() ? 0 : seen.back(), 0);
        }
        EXPECT_FALSE(m_conn.InTransaction());
        m_conn.Close();
        m_conn.Open();
    }
}

// A block's rows stream into LOAD DATA while the move writes them, in a few large parts: the
// first part is taken back with the block if refused, each later one has a savepoint of its
// own that the next one moves, and nothing is asked between two parts (no warnings query when
// there are none, no savepoint released). Every row is stored as sent.
TEST_F(MariaDbBulkTest, ABlockStreamsItsRowsInAFewLoadsWithOneSavepointEach)
{
    const int total = 30000;
    const QString note = QString(900, u'n');
    MemTable source;
    source.FieldDefs().Add("ID", FieldType::ftInteger);
    source.FieldDefs().Add("NOTE", FieldType::ftWideString, 1000);
    source.CreateDataSet();
    for (int row = 1; row <= total; ++row)
        source.AppendRecord(
            { row, row % 1000 == 0 ? QVariant() : QVariant(note + QString::number(row)) });
    create(
        QStringLiteral("mdl_bm_stream"), QStringLiteral("id INT NOT NULL PRIMARY KEY, note TEXT"));
    auto status = [&] {
        std::map<QString, qint64> out;
        for (const QVariantList& r : m_conn.queryRows(QStringLiteral(
                 "SHOW SESSION STATUS WHERE Variable_name IN ('Com_load', 'Com_savepoint', "
                 "'Com_release_savepoint', 'Com_show_warnings', 'Com_rollback_to_savepoint')")))
            out[r.value(0).toString()] = r.value(1).toLongLong();
        return out;
    };
    auto before = status();
    BatchMove bm;
    auto reader = std::make_unique<BatchMoveDataSetReader>(source);
    reader->TextCells = true;
    bm.setReader(std::move(reader));
    bm.setWriter(std::make_unique<BatchMoveSQLWriter>(m_conn, QStringLiteral("mdl_bm_stream")));
    bm.CommitCount = 0;
    EXPECT_EQ(bm.Execute(), total);
    EXPECT_EQ(bm.InsertCount(), total);
    EXPECT_EQ(
        static_cast<BatchMoveSQLWriter*>(bm.Writer())->pathName(), QLatin1String("load-data"));
    auto after = status();
    const qint64 loads = after["Com_load"] - before["Com_load"];
    // About 27 MB of rows: more than one part, not many.
    EXPECT_GE(loads, 2);
    EXPECT_LE(loads, 6);
    EXPECT_EQ(after["Com_savepoint"] - before["Com_savepoint"], loads - 1);
    EXPECT_EQ(after["Com_release_savepoint"] - before["Com_release_savepoint"], 0);
    EXPECT_EQ(after["Com_rollback_to_savepoint"] - before["Com_rollback_to_savepoint"], 0);
    EXPECT_EQ(after["Com_show_warnings"] - before["Com_show_warnings"], 0);
    qint64 sum = 0;
    for (int row = 1; row <= total; ++row)
        sum += row % 1000 == 0 ? 0 : 900 + QString::number(row).size();
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*), SUM(id), SUM(LENGTH(note)), SUM(note IS NULL), "
                                  "SUM(note = CONCAT(REPEAT('n', 900), id)) FROM mdl_bm_stream")),
        QStringList { QStringLiteral("%1|%2|%3|%4|%5")
                          .arg(total)
                          .arg(qint64(total) * (total + 1) / 2)
                          .arg(sum)
                          .arg(total / 1000)
                          .arg(total - total / 1000) });
    EXPECT_FALSE(m_conn.InTransaction());
}

// Rows holding bytes go through the INSERTs and the text rows around them through LOAD DATA,
// the stream ending where a row of the other kind comes; every row is stored as sent.
TEST_F(MariaDbBulkTest, RowsOfBytesBetweenTextRowsAreStoredInTheirPlace)
{
    MemTable source;
    source.FieldDefs().Add("ID", FieldType::ftInteger);
    source.FieldDefs().Add("NAME", FieldType::ftWideString, 20);
    source.FieldDefs().Add("DATA", FieldType::ftBlob);
    source.CreateDataSet();
    QStringList expected;
    for (int id = 1; id <= 12; ++id) {
        const bool bytes = id == 4 || id == 5 || id == 9 || id == 12;
        const QByteArray data = QByteArray("\0\t\n\\", 4) + char(id);
        source.AppendRecord(
            { id, QStringLiteral("n\t%1").arg(id), bytes ? QVariant(data) : QVariant() });
        expected << QStringLiteral("%1|n\t%1|%2")
                        .arg(id)
                        .arg(bytes ? QString::fromLatin1(data.toHex().toUpper())
                                   : QStringLiteral("<null>"));
    }
    for (int commitCount : { 0, 5 }) {
        SCOPED_TRACE(commitCount);
        create(QStringLiteral("mdl_bm_bytes"),
            QStringLiteral("id INT NOT NULL PRIMARY KEY, name VARCHAR(20), data BLOB"));
        BatchMove bm;
        bm.setReader(std::make_unique<BatchMoveDataSetReader>(source));
        bm.setWriter(std::make_unique<BatchMoveSQLWriter>(m_conn, QStringLiteral("mdl_bm_bytes")));
        bm.CommitCount = commitCount;
        EXPECT_EQ(bm.Execute(), 12);
        EXPECT_EQ(bm.InsertCount(), 12);
        EXPECT_EQ(
            static_cast<BatchMoveSQLWriter*>(bm.Writer())->pathName(), QLatin1String("load-data"));
        EXPECT_EQ(rows(QStringLiteral("SELECT id, name, HEX(data) FROM mdl_bm_bytes ORDER BY id")),
            expected);
        EXPECT_FALSE(m_conn.InTransaction());
    }
}

// Records a query holds go to the table in LOAD DATA, and a refused one (a value out of range,
// which the load names by its row, or a duplicate key, which it does not) is reported by its
// tag while every other record is stored. Where local files are refused the held records go
// one by one, and later ones are written at once.
TEST_F(MariaDbBulkTest, HeldRecordsLoadOrGoOneByOneAndReportTheRefusedOne)
{
    for (bool refuse : { false, true }) {
        for (int bad : { 5, 7 }) {
            SCOPED_TRACE(
                std::string(refuse ? "refused" : "loaded") + " bad " + std::to_string(bad));
            create(QStringLiteral("qry_my_held"),
                QStringLiteral("id INT NOT NULL PRIMARY KEY, name VARCHAR(12) UNIQUE, qty INT, "
                               "price DOUBLE(6,2)"));
            if (refuse)
                refuseLocalFiles();
            QStringList expected;
            {
                Query q(&m_conn);
                q.setDeferInserts(true);
                q.Open(QStringLiteral("SELECT id, name, qty, price FROM qry_my_held"));
                m_conn.StartTransaction();
                for (int id = 1; id <= 9; ++id) {
                    q.setInsertTag(id);
                    QString name = id == 3 ? QStringLiteral("t\\\"\t\n\u00e8")
                                           : QStringLiteral("n%1").arg(id);
                    // 5: a price out of the column's range; 7: the name of record 2.
                    if (id == 7 && bad == 7)
                        name = QStringLiteral("n2");
                    const double price = id == 5 && bad == 5 ? 123456.25 : id + 0.25;
                    q.AppendRecord({ id, name, id == 4 ? QVariant() : QVariant(id * 10), price });
                    if (id != bad)
                        expected << QStringList { QString::number(id), name,
                            id == 4 ? QStringLiteral("<null>") : QString::number(id * 10),
                            QString::number(id + 0.25) }
                                        .join(u'|');
                }
                EXPECT_EQ(q.HeldInserts(), 9);
                qint64 tag = -1;
                try {
                    q.FlushInserts();
                } catch (const DeferredInsertError& e) {
                    tag = e.tag();
                }
                EXPECT_EQ(tag, bad);
                EXPECT_EQ(q.HeldInserts(), 9 - bad);
                m_conn.Commit();
                EXPECT_EQ(q.HeldInserts(), 0);
                m_conn.StartTransaction();
                q.AppendRecord({ 10, QStringLiteral("n10"), 100, 10.5 });
                expected << QStringLiteral("10|n10|100|10.5");
                EXPECT_EQ(q.HeldInserts(), refuse ? 0 : 1);
                m_conn.Commit();
            }
            EXPECT_EQ(
                rows(QStringLiteral("SELECT id, name, qty, price FROM qry_my_held ORDER BY id")),
                expected);
            m_conn.Close();
            m_conn.Open();
        }
    }
}

} // namespace

} // namespace mariadbbulktest
