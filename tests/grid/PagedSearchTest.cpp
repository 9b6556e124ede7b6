// The table viewer's search line run by the server on a table browsed a block at a time: for a
// table of cases (letter case, accents, padding, NULLs, numbers with NULLs), every search the
// server is given keeps exactly the rows the same search keeps in memory, on each server; the
// searches it is not given (a server that would keep other rows) are read whole instead.

#include "common/PagedServers.h"
#include "common/TestSupport.h"
#include "grid/core/TExploreTableCore.h"
#include "platform/db/Connection.h"
#include "platform/db/DriverInfo.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/PagedTable.h"
#include "platform/db/Query.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/db/SqliteFilterEvaluator.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>

namespace {

using testsupport::q;

using pagedservers::commit;
using pagedservers::kServers;
using pagedservers::openOn;
using pagedservers::Server;

// The IDs, in order, of the rows a filtered dataset shows.
QList<int> ids(plat::DataSet& ds)
{
    QList<int> out;
    for (ds.First(); !ds.Eof(); ds.Next())
        out << ds.Fields(0)->AsInteger();
    return out;
}

} // namespace

TEST(PagedSearch, TheServerKeepsTheRowsTheSearchKeepsInMemory)
{
    plat::installSqliteFilterEvaluator();
    const QStringList names = { q("abc"), q("Abc"), q("ábc"), q("ABC"), q("abc "), QString(),
        q("abcd"), q("xabc"), q("a%c"), q("a_c"), q("O'Brien"), q("abc") };
    const QVariant amounts[] = { 3, QVariant(), -2, 3, 0, 7, QVariant(), -2, 10, 3, 1, 5 };
    struct Case {
        int category; // 0 text, 1 number
        bool partial;
        const char* text;
        const char* op;
    };
    const Case cases[] = {
        { 0, false, "abc", "=" },
        { 0, false, "Abc", "=" },
        { 0, false, "ábc", "=" },
        { 0, false, "O'Brien", "=" },
        { 0, true, "bc", "=" },
        { 0, true, "BC", "=" },
        { 0, true, "%", "=" },
        { 1, false, "3", "=" },
        { 1, false, "3", ">=" },
        { 1, false, "0", "<=" },
        { 1, false, "3", "!=" },
        { 1, false, "-2;3", "Intervallo" },
    };
    for (const Server& sv : kServers) {
        SCOPED_TRACE(sv.name);
        QTemporaryDir dir;
        plat::Connection c;
        if (!openOn(c, sv, dir))
            continue;
        const bool maria = QLatin1String(sv.driver) == QLatin1String("MySQL");
        try {
            c.ExecSQL(q("DROP TABLE paged_search"));
            commit(c);
        } catch (const plat::DatabaseError&) {
            if (c.InTransaction())
                c.Rollback();
        }
        c.ExecSQL(q("CREATE TABLE paged_search (ID INTEGER NOT NULL PRIMARY KEY, NAME "
                    "VARCHAR(20), AMOUNT INTEGER)")
            + (maria ? q(" DEFAULT CHARSET=utf8mb4") : QString()));
        commit(c);
        for (int i = 0; i < names.size(); ++i)
            c.ExecSQL(q("INSERT INTO paged_search VALUES (?, ?, ?)"),
                { i + 1, names[i].isNull() ? QVariant() : QVariant(names[i]), amounts[i] });
        commit(c);

        plat::MemTable memory;
        {
            plat::Query read(&c);
            read.Open(q("SELECT * FROM paged_search ORDER BY ID"));
            memory.CopyDataSet(read);
        }
        plat::PagedTable t(c, q("paged_search"));
        t.setBlockRows(4);
        t.Open();
        const plat::DriverKind kind = c.driver().kind;
        int onServer = 0;
        for (const Case& cs : cases) {
            SCOPED_TRACE(std::string(cs.text) + " " + cs.op + (cs.partial ? " partial" : ""));
            explore::Search search;
            search.category = cs.category;
            search.partialKey = cs.partial;
            search.text = q(cs.text);
            search.op = q(cs.op);
            const QString field = cs.category == 0 ? q("NAME") : q("AMOUNT");
            const QString column = memory.FieldByName(field)->FieldName();
            explore::ApplySearch(memory, column, search);
            const QList<int> expected = ids(memory);
            memory.setFiltered(false);
            const auto server = explore::ServerCondition(kind,
                plat::quoteIdentifier(c.DriverName(), t.field(t.fieldIndex(field))->FieldName()),
                search);
            if (!server)
                continue;
            ++onServer;
            t.setWhere(server->condition, server->params);
            QList<int> got;
            for (int row = 0; row < t.count(); ++row)
                got << t.value(row, 0).toInt();
            EXPECT_EQ(got, expected);
        }
        // Numbers go to every server, texts to all but Firebird.
        const int expectedOnServer = kind == plat::DriverKind::Firebird ? 5 : 12;
        EXPECT_EQ(onServer, expectedOnServer);
        t.setWhere(QString());
        c.ExecSQL(q("DROP TABLE paged_search"));
        commit(c);
    }
}
