// The grid's filter run by the server on a table browsed a block at a time: for a table of
// cases (letter case, accents, "ß", blanks, wildcards, quotes, NULLs, numbers, days,
// Booleans), every filter the dialog writes that the server is given keeps exactly the rows
// the same filter keeps in memory, on each server; the filters it is not given are those
// whose rows would differ there (texts on MariaDB and Firebird, and on a PostgreSQL without
// ICU; days and Booleans on SQLite).

#include "common/PagedServers.h"
#include "common/TestSupport.h"
#include "grid/core/GridServerFilter.h"
#include "grid/core/TFiltroGridCore.h"
#include "platform/db/Connection.h"
#include "platform/db/DriverInfo.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/PagedTable.h"
#include "platform/db/Query.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "platform/rtl/FormatSettings.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pagedfiltertest {

namespace {

using testsupport::q;

using pagedservers::commit;
using pagedservers::kServers;
using pagedservers::openOn;
using pagedservers::Server;

// Walks the whole dataset from the first row, so the result follows the dataset's own order and
// the cursor ends past the last row; with a filter on, only the rows it lets through are visited.
QList<int> ids(plat::DataSet& ds)
{
    QList<int> out;
    for (ds.First(); !ds.Eof(); ds.Next())
        out << ds.Fields(0)->AsInteger();
    return out;
}

// Which servers take a filter: its rows are the memory filter's there. Texts: SQLite, and
// PostgreSQL where it has ICU.
enum Where { Everywhere, Texts, NotSQLite, Nowhere };

// Builds a condition on NAME, quoting the value so that the apostrophe of "o'brien" stays inside
// the literal. Pass first as false for a term that follows another one, as the "ss" term after OR
// does.
QString text(int op, const char* value, bool first = true)
{
    return TFiltroGridCore::Condition(
        0, q("NAME"), op, TFiltroGridCore::QuoteValue(q(value)), first);
}

QString number(int op, const char* value)
{
    return TFiltroGridCore::Condition(1, q("AMOUNT"), op, q(value), true);
}

QString day(int op, QDate d)
{
    return TFiltroGridCore::Condition(2, q("GIORNO"), op, TFiltroGridCore::DateLiteral(d), true);
}

QString flag(int op)
{
    return TFiltroGridCore::Condition(3, q("FLAG"), op, QString(), true);
}

} // namespace

TEST(PagedFilter, TheServerKeepsTheRowsTheGridFilterKeepsInMemory)
{
    plat::installSqliteFilterEvaluator();
    // The settings are global to the process: they are copied here and put back at the end, so
    // that the tests run after this one don't get the Italian ones.
    const plat::FormatSettings saved = plat::formatSettings();
    plat::formatSettings() = plat::FormatSettings::italian();
    // These four lists are read side by side: entry i of each makes the row with ID i + 1. The
    // null QString stands for a NULL name; "ﬁn" starts with a single ligature character and "dıs"
    // holds a dotless i, to be set against the filters "fin" and "dis".
    const QStringList names = { q("abc"), q("Abc"), q("ábc"), q("ABC"), q("abc "), QString(),
        q("abcd"), q("xabc"), q("a%c"), q("straße"), q("città"), q("O'Brien"), q("ﬁn"), q("dıs") };
    // names.size() drives the insert loop and plain arrays aren't checked against it, so a name
    // added above needs a value here and in the two arrays below.
    const QVariant amounts[]
        = { 3, QVariant(), -2, 3, 0, 7, QVariant(), -2, 10, 3, 1, 5, 2, QVariant() };
    // 31 December 2019 and 2 January 2020 lie on either side of the day the filters use, so a
    // comparison that is one day off changes the rows kept.
    const QVariant days[] = { QDate(2020, 1, 1), QVariant(), QDate(2020, 1, 2), QDate(2019, 12, 31),
        QDate(2020, 1, 1), QDate(2021, 6, 30), QDate(2020, 1, 1), QVariant(), QDate(2000, 2, 29),
        QDate(2020, 1, 3), QDate(2019, 1, 1), QDate(2020, 1, 1), QDate(2020, 1, 1), QVariant() };
    const QVariant flags[] = { true, false, QVariant(), true, false, true, QVariant(), false, true,
        true, false, true, false, true };
    const QDate newYear(2020, 1, 1);
    struct Case {
        QString filter;
        Where where;
    };
    const Case cases[] = {
        { text(1, "abc"), Texts },
        { text(1, "città"), Texts },
        { text(1, "CITTÀ"), Texts },
        { text(1, "strasse"), Texts },
        { text(1, "straße"), Texts },
        { text(1, "fin"), Texts },
        { text(1, "dis"), Texts },
        { text(1, "o'brien"), Texts },
        { text(2, "abc"), Texts },
        { text(3, "ab"), Texts },
        { text(4, "c"), Texts },
        { text(5, "bc"), Texts },
        { text(6, "bc"), Texts },
        { text(5, "%"), Texts },
        { text(5, "a_c"), Texts },
        // "= 'AB*'" is a partial compare in memory: read whole everywhere.
        { q("(Upper([NAME]) = 'AB*')"), Nowhere },
        { text(7, ""), Everywhere },
        { text(8, ""), Everywhere },
        { text(3, "a") + q(" OR ") + text(5, "ss", false), Texts },
        { number(1, "3"), Everywhere },
        { number(2, "0"), Everywhere },
        { number(3, "3"), Everywhere },
        { number(4, "0"), Everywhere },
        { number(5, "-2"), Everywhere },
        { number(6, "3"), Everywhere },
        { number(7, ""), Everywhere },
        { number(8, ""), Everywhere },
        { number(2, "0") + q(" AND ") + number(4, "7"), Everywhere },
        { day(1, newYear), NotSQLite },
        { day(2, newYear), NotSQLite },
        { day(3, newYear), NotSQLite },
        { day(4, newYear), NotSQLite },
        { day(5, newYear), NotSQLite },
        { day(6, newYear), NotSQLite },
        { day(7, newYear), Everywhere },
        { flag(1), NotSQLite },
        { flag(2), NotSQLite },
        { flag(3), Everywhere },
        { flag(4), Everywhere },
        // Two columns, as the dialog joins them.
        { q("(") + number(2, "0") + q(") or (") + flag(3) + q(")"), Everywhere },
        { q("(") + day(4, newYear) + q(") and (") + number(8, "") + q(")"), NotSQLite },
    };
    for (const Server& sv : kServers) {
        SCOPED_TRACE(sv.name);
        QTemporaryDir dir;
        plat::Connection c;
        if (!openOn(c, sv, dir))
            continue;
        const bool maria = QLatin1String(sv.driver) == QLatin1String("MySQL");
        // A table left by a run that stopped halfway would make the CREATE below fail.
        pagedservers::dropTable(c, q("paged_filter"));
        c.ExecSQL(q("CREATE TABLE paged_filter (ID INTEGER NOT NULL PRIMARY KEY, NAME "
                    "VARCHAR(20), AMOUNT INTEGER, GIORNO DATE, FLAG BOOLEAN)")
            + (maria ? q(" DEFAULT CHARSET=utf8mb4") : QString()));
        // The table is committed before the rows go in, as Firebird can't use a new table in the
        // transaction that creates it.
        commit(c);
        for (int i = 0; i < names.size(); ++i)
            c.ExecSQL(q("INSERT INTO paged_filter VALUES (?, ?, ?, ?, ?)"),
                { i + 1, names[i].isNull() ? QVariant() : QVariant(names[i]), amounts[i], days[i],
                    flags[i] });
        commit(c);

        // The memory side is copied back from the server rather than filled from the arrays, so
        // both sides hold the values as this server stored them.
        plat::MemTable memory;
        {
            plat::Query read(&c);
            read.Open(q("SELECT * FROM paged_filter ORDER BY ID"));
            memory.CopyDataSet(read);
        }
        ASSERT_EQ(memory.RecordCount(), names.size());
        plat::PagedTable t(c, q("paged_filter"));
        // Fourteen rows in blocks of four take four blocks (4, 4, 4 and 2), so the comparison
        // crosses block limits.
        t.setBlockRows(4);
        t.Open();
        const bool sqlite = c.driver().kind == plat::DriverKind::SQLite;
        // PostgreSQL is expected to take the text filters only if its catalogue lists this ICU
        // collation.
        const bool texts = sqlite
            || (c.driver().kind == plat::DriverKind::PostgreSQL
                && c.ExecSQLScalar(
                        q("SELECT COUNT(*) FROM pg_collation WHERE collname = 'und-x-icu'"))
                        .toInt()
                    > 0);
        for (const Case& cs : cases) {
            SCOPED_TRACE(cs.filter.toStdString());
            memory.setFilter(cs.filter);
            memory.setFiltered(true);
            const QList<int> expected = ids(memory);
            memory.setFiltered(false);
            const auto server = gridfilter::ServerCondition(cs.filter, t);
            // On SQLite a Texts case is expected to be taken and a NotSQLite case is not; on
            // MariaDB it is the other way round. A Nowhere case matches no branch, so it is false
            // on every server.
            const bool taken = cs.where == Everywhere || (cs.where == Texts && texts)
                || (cs.where == NotSQLite && !sqlite);
            EXPECT_EQ(server.has_value(), taken);
            if (!server)
                continue;
            t.setWhere(server->condition, server->params);
            QList<int> got;
            for (int row = 0; row < t.count(); ++row)
                got << t.value(row, 0).toInt();
            // The lists are compared in order as well as content, so the paged table must give its
            // rows by ID like the memory copy.
            EXPECT_EQ(got, expected) << server->condition.toStdString();
        }
        t.setWhere(QString());
        c.ExecSQL(q("DROP TABLE paged_filter"));
        commit(c);
    }
    plat::formatSettings() = saved;
}

} // namespace pagedfiltertest
