// A server table browsed a block at a time: the first block alone is read at open, the view's
// fetches read the next ones, the cache stays within its window whatever the table's size, any
// row is reached, edits outlive the window and a new order and are written exactly, and the
// server's sort gives the order of the sort in memory.

#include "common/PagedServers.h"

#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/PagedTable.h"
#include "platform/db/PagedTableModel.h"
#include "platform/db/Query.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace plat;

namespace {

using pagedservers::commit;
using pagedservers::dropTable;
using pagedservers::kServers;
using pagedservers::openOn;
using pagedservers::Server;

// table (ID primary key, NAME 'name <id>', AMOUNT id mod 97) of n rows.
void makeRows(Connection& c, const Server& sv, int n, const QString& table)
{
    const QString driver = QString::fromLatin1(sv.driver);
    dropTable(c, table);
    c.ExecSQL(QStringLiteral("CREATE TABLE ") + table
        + QStringLiteral(" (ID INTEGER NOT NULL PRIMARY KEY, "
                         "NAME VARCHAR(40), AMOUNT INTEGER)"));
    commit(c);
    if (driver == QLatin1String("FB")) {
        c.ExecSQL(QStringLiteral(
            "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= %1) DO BEGIN "
            "INSERT INTO %2 VALUES (:i, 'name ' || :i, MOD(:i, 97)); i = i + 1; END END")
                      .arg(n)
                      .arg(table));
    } else if (driver == QLatin1String("PG")) {
        c.ExecSQL(QStringLiteral("INSERT INTO ") + table
            + QStringLiteral(" SELECT x, 'name ' || x, x % 97 FROM "
                             "generate_series(1, %1) AS g(x)")
                  .arg(n));
    } else if (driver == QLatin1String("MySQL")) {
        c.ExecSQL(QStringLiteral("SET SESSION max_recursive_iterations = %1").arg(n + 10));
        c.ExecSQL(QStringLiteral("INSERT INTO ") + table
            + QStringLiteral(" WITH RECURSIVE s(x) AS (SELECT 1 UNION "
                             "ALL SELECT x + 1 FROM s WHERE x < %1) SELECT x, "
                             "CONCAT('name ', x), x % 97 FROM s")
                  .arg(n));
    } else {
        c.ExecSQL(QStringLiteral("INSERT INTO ") + table
            + QStringLiteral(" WITH RECURSIVE s(x) AS (SELECT 1 UNION "
                             "ALL SELECT x + 1 FROM s WHERE x < %1) SELECT x, 'name ' || x, "
                             "x % 97 FROM s")
                  .arg(n));
    }
    commit(c);
}

// Rows of the large table on each server: a million where it is made fast, enough for a walk
// past many windows elsewhere.
int rowsOn(const Server& sv)
{
    const QString d = QString::fromLatin1(sv.driver);
    return d == QLatin1String("SQLite") || d == QLatin1String("PG") ? 1000000 : 120000;
}

} // namespace

// Open reads one block; the model shows it and fetches the next as the view asks; the count
// is the server's; the last row and a row in the middle are reached at once; a walk over every
// row sees each once, in the key's order, with the cache never above its window; a find
// reaches the last row.
TEST(PagedTable, ReadsBlocksAsTheViewNeedsThemWithinABoundedWindow)
{
    for (const Server& sv : kServers) {
        SCOPED_TRACE(sv.name);
        QTemporaryDir dir;
        Connection c;
        if (!openOn(c, sv, dir))
            continue;
        const int n = rowsOn(sv);
        makeRows(c, sv, n, QStringLiteral("paged_read"));

        PagedTable t(c, QStringLiteral("paged_read"));
        t.setWindowRows(5000);
        t.Open();
        EXPECT_EQ(t.blocksRead(), 1);
        EXPECT_EQ(t.cachedRows(), PagedTable::kDefaultBlockRows);
        EXPECT_EQ(t.keyFields().size(), 1);
        EXPECT_TRUE(t.editable());

        PagedTableModel model(&t);
        EXPECT_EQ(model.rowCount(), 1000);
        EXPECT_EQ(model.columnCount(), 3);
        ASSERT_TRUE(model.canFetchMore(QModelIndex()));
        model.fetchMore(QModelIndex());
        EXPECT_EQ(model.rowCount(), 2000);
        EXPECT_EQ(model.data(model.index(1999, 1)).toString(), QStringLiteral("name 2000"));

        EXPECT_EQ(t.count(), n);
        EXPECT_EQ(t.value(n - 1, 0).toInt(), n);
        EXPECT_EQ(t.value(n / 2, 1).toString(), QStringLiteral("name %1").arg(n / 2 + 1));
        EXPECT_TRUE(t.value(n, 0).isNull());
        model.showAll();
        EXPECT_EQ(model.rowCount(), n);
        EXPECT_FALSE(model.canFetchMore(QModelIndex()));

        bool inOrder = true;
        int most = 0;
        for (int row = 0; row < n; ++row) {
            inOrder = inOrder && t.value(row, 0).toInt() == row + 1;
            most = std::max(most, t.cachedRows());
        }
        EXPECT_TRUE(inOrder);
        EXPECT_LE(most, 5000);
        EXPECT_FALSE(t.cached(0));
        // A find from the first row reaches the last one.
        const QString last = QStringLiteral("name %1").arg(n);
        EXPECT_EQ(t.find(1, 0, [&](const QString& v) { return v == last; }), n - 1);
        EXPECT_EQ(t.find(1, 0, [](const QString& v) { return v == QLatin1String("none"); }),
            std::nullopt);
        dropTable(c, QStringLiteral("paged_read"));
    }
}

// An edit stays while its row leaves the window and the order changes, shows at the row's new
// place, and the save writes it and nothing else, read back from the server.
TEST(PagedTable, EditsOutliveTheWindowAndASortAndSaveExactlyThem)
{
    for (const Server& sv : kServers) {
        SCOPED_TRACE(sv.name);
        QTemporaryDir dir;
        Connection c;
        if (!openOn(c, sv, dir))
            continue;
        const int n = rowsOn(sv);
        makeRows(c, sv, n, QStringLiteral("paged_edit"));

        PagedTable t(c, QStringLiteral("paged_edit"));
        t.setWindowRows(3000);
        t.Open();
        PagedTableModel model(&t);
        ASSERT_TRUE(model.setData(model.index(5, 1), QStringLiteral("EDITED")));
        ASSERT_TRUE(model.setData(model.index(5, 2), QStringLiteral("4242")));
        EXPECT_EQ(t.editCount(), 1);
        EXPECT_FALSE(model.setData(model.index(5, 0), 7)); // the key stays

        // 100,000 rows away: the edited row's block leaves the cache.
        EXPECT_EQ(t.value(100005, 0).toInt(), 100006);
        for (int row = 100000; row < 104000; row += 1000)
            t.value(row, 0);
        EXPECT_FALSE(t.cached(5));
        EXPECT_EQ(t.value(5, 1).toString(), QStringLiteral("EDITED"));

        // Sorted again: on NAME descending by the server, then on ID descending, where the
        // edited row (kept at the place of the values the server holds) shows its edit.
        const QString top
            = n == 1000000 ? QStringLiteral("name 999999") : QStringLiteral("name 99999");
        ASSERT_TRUE(t.setSort(QStringLiteral("NAME:D")));
        model.tableReset();
        EXPECT_EQ(t.value(0, 1).toString(), top);
        ASSERT_TRUE(t.setSort(QStringLiteral("ID:D")));
        model.tableReset();
        EXPECT_EQ(t.value(n - 6, 0).toInt(), 6);
        EXPECT_EQ(t.value(n - 6, 1).toString(), QStringLiteral("EDITED"));
        EXPECT_EQ(t.value(n - 6, 2).toInt(), 4242);
        EXPECT_TRUE(t.edited(n - 6, 1));
        EXPECT_FALSE(t.edited(n - 7, 1));

        t.applyEdits();
        EXPECT_EQ(t.editCount(), 0);
        const auto rows
            = c.queryRows(QStringLiteral("SELECT ID, NAME, AMOUNT FROM paged_edit WHERE ID = 6"));
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0][1].toString(), QStringLiteral("EDITED"));
        EXPECT_EQ(rows[0][2].toInt(), 4242);
        const QString concat = QLatin1String(sv.driver) == QLatin1String("MySQL")
            ? QStringLiteral("CONCAT('name ', ID)")
            : QStringLiteral("'name ' || ID");
        EXPECT_EQ(c.ExecSQLScalar(
                       QStringLiteral("SELECT COUNT(*) FROM paged_edit WHERE NAME <> ") + concat)
                      .toInt(),
            1);
        EXPECT_EQ(t.value(n - 6, 1).toString(), QStringLiteral("EDITED"));

        // A cancel forgets an edit; the server keeps its value.
        t.setValue(0, 1, QStringLiteral("dropped"));
        t.cancelEdits();
        EXPECT_EQ(t.value(0, 1).toString(), QStringLiteral("name %1").arg(n));
        dropTable(c, QStringLiteral("paged_edit"));
    }
}

// A table of cases (letter case, accents, NULLs, equal values, numbers with NULLs), read in
// blocks of three: for every sort the server may run, the rows come in the order a memory
// table's sort of the same rows gives, in the view and in a walk over every row; a
// case-insensitive sort is refused.
TEST(PagedTable, ServerSortGivesTheOrderOfTheSortInMemory)
{
    const QStringList names = { QStringLiteral("abc"), QStringLiteral("Abc"),
        QString::fromUtf8("ábc"), QString::fromUtf8("Ábc"), QStringLiteral("abd"), QString(),
        QStringLiteral("zeta"), QStringLiteral("Zeta"), QString::fromUtf8("éclair"),
        QStringLiteral("eclair"), QString::fromUtf8("Ωmega"), QStringLiteral("a b"),
        QStringLiteral("abc"), QString(), QStringLiteral("_x"), QStringLiteral("1st") };
    const QVariant amounts[]
        = { 3, QVariant(), -2, 3, 0, 7, QVariant(), -2, 10, 3, 1, QVariant(), 5, 2, -7, 3 };
    const char* sorts[] = { "NAME", "NAME:D", "AMOUNT", "AMOUNT:D", "AMOUNT;NAME:D",
        "NAME:D;AMOUNT", "AMOUNT:D;NAME" };

    for (const Server& sv : kServers) {
        SCOPED_TRACE(sv.name);
        QTemporaryDir dir;
        Connection c;
        if (!openOn(c, sv, dir))
            continue;
        dropTable(c, QStringLiteral("paged_cases"));
        const bool maria = QLatin1String(sv.driver) == QLatin1String("MySQL");
        c.ExecSQL(QStringLiteral("CREATE TABLE paged_cases (ID INTEGER NOT NULL PRIMARY KEY, "
                                 "NAME VARCHAR(40), AMOUNT INTEGER)")
            + (maria ? QStringLiteral(" DEFAULT CHARSET=utf8mb4") : QString()));
        commit(c);
        for (int i = 0; i < names.size(); ++i)
            c.ExecSQL(QStringLiteral("INSERT INTO paged_cases VALUES (?, ?, ?)"),
                { i + 1, names[i].isNull() ? QVariant() : QVariant(names[i]), amounts[i] });
        commit(c);

        MemTable memory;
        {
            Query q(&c);
            q.Open(QStringLiteral("SELECT * FROM paged_cases ORDER BY ID"));
            memory.CopyDataSet(q);
        }
        PagedTable t(c, QStringLiteral("paged_cases"));
        t.setBlockRows(3);
        t.setWindowRows(6);
        t.Open();
        for (const char* spec : sorts) {
            SCOPED_TRACE(spec);
            memory.setIndexFieldNames(QString::fromLatin1(spec));
            QList<int> expected;
            for (memory.First(); !memory.Eof(); memory.Next())
                expected << memory.FieldByName(QStringLiteral("ID"))->AsInteger();
            ASSERT_TRUE(t.setSort(QString::fromLatin1(spec)));
            QList<int> got;
            for (int row = 0; row < t.count(); ++row)
                got << t.value(row, 0).toInt();
            EXPECT_EQ(got, expected);
            // A walk over every row (an export's) gives the same rows in the same order, with
            // a kept edit in place of the server's value.
            t.setValue(0, 1, QStringLiteral("kept"));
            QList<int> walked;
            QStringList firstNames;
            PagedTable::Walk walk(t);
            while (MemTable* block = walk.next())
                for (block->First(); !block->Eof(); block->Next()) {
                    walked << block->Fields(0)->AsInteger();
                    if (firstNames.isEmpty())
                        firstNames << block->Fields(1)->AsString();
                }
            EXPECT_EQ(walked, expected);
            EXPECT_EQ(firstNames, QStringList { QStringLiteral("kept") });
            t.cancelEdits();
        }
        EXPECT_FALSE(t.setSort(QStringLiteral("NAME:N")));
        EXPECT_EQ(t.sort(), QStringLiteral("AMOUNT:D;NAME"));
        dropTable(c, QStringLiteral("paged_cases"));
    }
}
