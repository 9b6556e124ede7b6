// A large table read a block at a time (a whole table shown at once and filled while the window
// stays live), and a long sort made on workers with progress and Cancel: the rows and their order
// are those of the read in one pass and of the sort in place.

#include "DbTestUtil.h"

#include "platform/db/Abort.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/db/RecordStore.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "platform/ui/LongTask.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace plat;

namespace {

constexpr int kRows = 1000000;

// A LongTask the test drives: cancels at the call cancelAt (0: never) and counts the calls.
struct TestTask : LongTask {
    int* calls;
    int cancelAt;
    TestTask(int* c, int at)
        : calls(c)
        , cancelAt(at)
    {
    }
    bool progress(qint64, qint64) override { return ++*calls != cancelAt; }
};

// Installs a factory of TestTask for one test and takes it away afterwards.
struct ScopedTasks {
    int calls = 0;
    int opened = 0;
    explicit ScopedTasks(int cancelAt = 0)
    {
        LongTask::factory() = [this, cancelAt](const QString&) {
            ++opened;
            return std::make_unique<TestTask>(&calls, cancelAt);
        };
    }
    ~ScopedTasks() { LongTask::factory() = {}; }
};

// Reads the open query's rows block by block; the ids read, in order, must be 1..n.
void expectBlocks(Query& q, int n, int firstBlock, int block)
{
    ASSERT_EQ(q.RecordCount(), std::min(n, firstBlock));
    EXPECT_EQ(q.MoreRows(), n > firstBlock);
    qint64 expected = 1;
    bool inOrder = true;
    auto check = [&] {
        for (q.First(); !q.Eof(); q.Next())
            inOrder = inOrder && q.Fields(0)->AsLargeInt() == expected++;
    };
    check();
    while (q.MoreRows()) {
        const int read = q.FetchNextBlock(block);
        EXPECT_EQ(q.RecordCount(), read);
        check();
    }
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(expected - 1, n);
}

} // namespace

// The generated million-row table of SQLite and of PostgreSQL, read in blocks: every row once,
// in the order of the result; a row limit still counts over the whole result; a query closed
// amid the rows ends its result.
TEST(LargeTable, ReadInBlocksGivesEveryRowOnce)
{
    struct Server {
        const char* driver;
        const char* server; // null: the embedded database
    };
    const Server servers[] = { { "SQLite", nullptr }, { "PG", "PG" } };
    for (const Server& sv : servers) {
        SCOPED_TRACE(sv.driver);
        QTemporaryDir dir;
        Connection c;
        c.setDriverName(QString::fromLatin1(sv.driver));
        QString create;
        if (!sv.server) {
            c.setParamValue(QStringLiteral("Database"), dir.filePath(QStringLiteral("big.sqlite")));
            create = QStringLiteral(
                "CREATE TABLE big_blocks AS WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL "
                "SELECT x + 1 FROM n WHERE x < %1) SELECT x AS id, 'name ' || x AS name FROM n")
                         .arg(kRows);
        } else {
            const auto s = testsupport::serverSettings(QString::fromLatin1(sv.server));
            if (!s) {
                if (!qEnvironmentVariableIsEmpty("CALPURNA_TEST_REQUIRE_SERVERS"))
                    FAIL() << "test server " << sv.server << " is not running";
                std::cout << "[ skipped  ] " << sv.server << ": no server\n";
                continue;
            }
            dbtest::applyServer(c, *s);
            create = QStringLiteral("CREATE TABLE big_blocks AS SELECT x AS id, 'name ' || x AS "
                                    "name FROM generate_series(1, %1) AS g(x)")
                         .arg(kRows);
        }
        c.Open();
        c.ExecSQL(QStringLiteral("DROP TABLE IF EXISTS big_blocks"));
        c.ExecSQL(create);
        if (c.InTransaction())
            c.Commit();

        Query q(&c);
        q.setFirstBlock(1000);
        q.Open(QStringLiteral("SELECT id, name FROM big_blocks ORDER BY id"));
        expectBlocks(q, kRows, 1000, 50000);
        EXPECT_FALSE(q.MoreRows());
        q.Close();

        // A limit between two blocks.
        q.setMaxRows(2500);
        q.Open();
        expectBlocks(q, 2500, 1000, 1000);
        q.Close();

        // Closed amid the rows: the result ends and the connection is free for the next one.
        q.setMaxRows(-1);
        q.Open();
        ASSERT_TRUE(q.MoreRows());
        q.Close();
        EXPECT_FALSE(q.MoreRows());
        EXPECT_EQ(
            c.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM big_blocks")).toInt(), kRows);
        c.ExecSQL(QStringLiteral("DROP TABLE big_blocks"));
        if (c.InTransaction())
            c.Commit();
    }
}

namespace {

// NAME values with mixed case, accents and nulls, and NUM with ties and nulls, repeated up to
// a length that the sort makes on workers.
void makeMixed(MemTable& t, int rows)
{
    const QStringList names = { QStringLiteral("alfa"), QStringLiteral("Alfa"),
        QStringLiteral("ALFA"), QStringLiteral("àlfa"), QStringLiteral("Èrba"),
        QStringLiteral("erba"), QString(), QStringLiteral("zeta"), QStringLiteral("Zeta"),
        QStringLiteral("élan"), QStringLiteral("Ölf"), QStringLiteral(""), QStringLiteral("b") };
    t.FieldDefs().Clear();
    t.FieldDefs().Add("ID", FieldType::ftInteger);
    t.FieldDefs().Add("NAME", FieldType::ftString, 20);
    t.FieldDefs().Add("NUM", FieldType::ftInteger);
    t.CreateDataSet();
    t.DisableControls();
    for (int i = 0; i < rows; ++i) {
        const QString& n = names[(i * 7) % names.size()];
        t.AppendRecord({ i + 1, n.isNull() ? QVariant() : QVariant(n),
            i % 11 == 0 ? QVariant() : QVariant((i * 31) % 97) });
    }
    t.EnableControls();
}

QList<int> ids(DataSet& t)
{
    QList<int> out;
    out.reserve(t.RecordCount());
    for (int p = 0; p < t.RecordCount(); ++p)
        out.push_back(int(t.store()->int64At(t.FieldByName("ID")->column(), t.rowIdAt(p))));
    return out;
}

} // namespace

// A sort long enough for the workers gives the order of the sort in place, for every kind of
// index (descending, case-insensitive, several fields, ties kept in the natural order, nulls
// first ascending and last descending); a cancelled one leaves the order and the index as they
// were.
TEST(LiveSort, GivesTheOrderOfTheSortInPlaceAndCancelLeavesIt)
{
    const char* const indexes[]
        = { "NAME", "NAME:D", "NAME:N", "NAME:DN", "NUM;NAME:D", "NUM:D;ID", "NAME:N;NUM:D" };
    const int rows = 60000;
    MemTable inPlace;
    MemTable live;
    makeMixed(inPlace, rows);
    makeMixed(live, rows);
    for (const char* index : indexes) {
        SCOPED_TRACE(index);
        inPlace.setIndexFieldNames(QString::fromLatin1(index));
        {
            ScopedTasks tasks;
            live.setIndexFieldNames(QString::fromLatin1(index));
            EXPECT_EQ(tasks.opened, 1) << "the sort ran on the workers";
        }
        EXPECT_EQ(ids(live), ids(inPlace));
    }

    live.setIndexFieldNames(QStringLiteral("NUM"));
    live.Last();
    const QList<int> before = ids(live);
    const int current = live.FieldByName("ID")->AsInteger();
    {
        ScopedTasks tasks(1);
        EXPECT_THROW(live.setIndexFieldNames(QStringLiteral("NAME:D")), Abort);
    }
    EXPECT_EQ(live.IndexFieldNames(), QStringLiteral("NUM"));
    EXPECT_EQ(ids(live), before);
    EXPECT_EQ(live.FieldByName("ID")->AsInteger(), current);
    // The next sort works from there.
    live.setIndexFieldNames(QStringLiteral("NAME"));
    inPlace.setIndexFieldNames(QStringLiteral("NAME"));
    EXPECT_EQ(ids(live), ids(inPlace));
}

// A filter over rows enough for the worker gives the rows, in the order, of the filter in place
// (letter case, accents and nulls as the engine compares them, with and without an index); a
// cancelled one leaves the filter and the rows shown as they were.
TEST(LiveFilter, GivesTheRowsOfTheFilterInPlaceAndCancelLeavesThem)
{
    installSqliteFilterEvaluator();
    struct Case {
        const char* filter;
        const char* index;
    };
    const Case cases[] = { { "NAME = 'alfa'", "" }, { "NAME LIKE 'a%'", "NAME:D" },
        { "NAME IS NULL OR NUM > 50", "NUM;ID:D" }, { "NAME > 'Zeta'", "NAME:N" },
        { "UPPER(NAME) = 'ERBA'", "" }, { "NUM IS NULL", "" } };
    const int rows = 60000;
    MemTable inPlace;
    MemTable live;
    makeMixed(inPlace, rows);
    makeMixed(live, rows);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        inPlace.setFiltered(false);
        inPlace.setIndexFieldNames(QString::fromLatin1(c.index));
        inPlace.setFilter(QString::fromUtf8(c.filter));
        inPlace.setFiltered(true);
        {
            ScopedTasks tasks;
            live.setFiltered(false);
            live.setIndexFieldNames(QString::fromLatin1(c.index));
            live.setFilter(QString::fromUtf8(c.filter));
            live.setFiltered(true);
            EXPECT_GE(tasks.opened, 1) << "the filter ran on the worker";
        }
        EXPECT_GT(inPlace.RecordCount(), 0);
        EXPECT_EQ(ids(live), ids(inPlace));
    }

    live.setFiltered(false);
    live.setIndexFieldNames(QStringLiteral("NAME"));
    live.setFilter(QStringLiteral("NUM > 10"));
    live.setFiltered(true);
    const QList<int> before = ids(live);
    {
        ScopedTasks tasks(1);
        EXPECT_THROW(live.setFilter(QStringLiteral("NUM < 10")), Abort);
    }
    {
        ScopedTasks tasks(1);
        EXPECT_THROW(live.setFiltered(false), Abort);
    }
    EXPECT_EQ(live.Filter(), QStringLiteral("NUM > 10"));
    EXPECT_TRUE(live.Filtered());
    EXPECT_EQ(ids(live), before);
    // The filter still decides new rows.
    live.AppendRecord({ rows + 1, QStringLiteral("nuovo"), 5 });
    EXPECT_EQ(live.RecordCount(), before.size());
}

// A table that is itself shown and edited (a destination's query) read a block at a time: the
// blocks are appended, every row once and in order, the cursor staying on its record; a row of
// the last block is then written to the database like any other. On each server, whose drivers
// hold a result being fetched differently.
TEST(LargeTable, BlocksAppendedToTheQueryAreEveryRowAndEditable)
{
    constexpr int kAppended = 12000;
    struct Server {
        const char* driver;
        const char* server; // null: the embedded database
    };
    const Server servers[]
        = { { "SQLite", nullptr }, { "PG", "PG" }, { "MySQL", "MARIADB" }, { "FB", "FB" } };
    for (const Server& sv : servers) {
        SCOPED_TRACE(sv.driver);
        QTemporaryDir dir;
        Connection c;
        c.setDriverName(QString::fromLatin1(sv.driver));
        if (!sv.server) {
            c.setParamValue(
                QStringLiteral("Database"), dir.filePath(QStringLiteral("more.sqlite")));
        } else {
            const auto s = testsupport::serverSettings(QString::fromLatin1(sv.server));
            if (!s) {
                if (!qEnvironmentVariableIsEmpty("CALPURNA_TEST_REQUIRE_SERVERS"))
                    FAIL() << "test server " << sv.server << " is not running";
                std::cout << "[ skipped  ] " << sv.server << ": no server\n";
                continue;
            }
            dbtest::applyServer(c, *s);
        }
        c.Open();
        try {
            c.ExecSQL(QStringLiteral("DROP TABLE MORE_ROWS"));
        } catch (const Error&) {
        }
        if (c.InTransaction())
            c.Commit();
        c.ExecSQL(QStringLiteral(
            "CREATE TABLE MORE_ROWS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))"));
        if (c.InTransaction())
            c.Commit();
        {
            Query ins(&c);
            ins.setSQL(QStringLiteral("INSERT INTO MORE_ROWS (ID, NAME) VALUES (:ID, :NAME)"));
            ins.Prepare();
            c.StartTransaction();
            for (int i = 1; i <= kAppended; ++i) {
                ins.ParamByName(QStringLiteral("ID")).setValue(i);
                ins.ParamByName(QStringLiteral("NAME")).setValue(QStringLiteral("name %1").arg(i));
                ins.ExecSQL();
            }
            c.Commit();
        }

        Query q(&c);
        q.setFirstBlock(1000);
        q.Open(QStringLiteral("SELECT ID, NAME FROM MORE_ROWS"));
        ASSERT_EQ(q.RecordCount(), 1000);
        q.setRecNo(7);
        while (q.MoreRows())
            q.FetchMoreRows(5000);
        EXPECT_EQ(q.RecNo(), 7) << "the cursor stays on its record";
        ASSERT_EQ(q.RecordCount(), kAppended);
        qint64 expected = 1;
        bool inOrder = true;
        for (q.First(); !q.Eof(); q.Next())
            inOrder = inOrder && q.Fields(0)->AsLargeInt() == expected++;
        EXPECT_TRUE(inOrder);
        EXPECT_EQ(expected - 1, kAppended);

        q.Last();
        q.Edit();
        q.FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("edited"));
        q.Post();
        if (c.InTransaction())
            c.Commit();
        q.Close();
        EXPECT_EQ(c.ExecSQLScalar(
                       QStringLiteral("SELECT NAME FROM MORE_ROWS WHERE ID = %1").arg(kAppended))
                      .toString(),
            QStringLiteral("edited"));
        EXPECT_EQ(c.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM MORE_ROWS WHERE NAME = "
                                                 "'edited'"))
                      .toInt(),
            1);
        c.ExecSQL(QStringLiteral("DROP TABLE MORE_ROWS"));
        if (c.InTransaction())
            c.Commit();
    }
}
