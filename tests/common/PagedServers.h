#pragma once
// The four servers the paged table's and the paged grid's tests run on, and a connection to
// each: SQLite in a file of the test's folder, the others the test servers (skipped when one
// does not run, failed instead when CALPURNA_TEST_REQUIRE_SERVERS is set).

#include "common/TestSupport.h"
#include "platform/db/Connection.h"
#include "platform/rtl/Error.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>

namespace pagedservers {

struct Server {
    const char* name;
    const char* driver;
    const char* server; // null: SQLite
};

inline constexpr Server kServers[] = {
    { "SQLite", "SQLite", nullptr },
    { "PostgreSQL", "PG", "PG" },
    { "MariaDB", "MySQL", "MARIADB" },
    { "Firebird", "FB", "FB" },
};

// Points c at the test server of that name (PG, MARIADB, FB); false, with a line, when it does
// not run and may be absent (a failure instead when CALPURNA_TEST_REQUIRE_SERVERS is set).
inline bool pointAtServer(plat::Connection& c, const char* server)
{
    using testsupport::q;
    const auto s = testsupport::serverSettings(QString::fromLatin1(server));
    if (!s) {
        if (!qEnvironmentVariableIsEmpty("CALPURNA_TEST_REQUIRE_SERVERS"))
            ADD_FAILURE() << "test server " << server << " is not running";
        else
            std::cout << "[ skipped  ] " << server << ": no server\n";
        return false;
    }
    c.setParamValue(q("Server"), s->host);
    c.setParamValue(q("Port"), QString::number(s->port));
    c.setParamValue(q("Database"), s->database);
    c.setParamValue(q("User_Name"), s->user);
    c.setParamValue(q("Password"), s->password);
    return true;
}

// Opens c on sv; false when the server does not run and may be absent.
inline bool openOn(plat::Connection& c, const Server& sv, const QTemporaryDir& dir)
{
    using testsupport::q;
    c.setDriverName(QString::fromLatin1(sv.driver));
    if (!sv.server) {
        c.setParamValue(q("Database"), dir.filePath(q("cases.sqlite")));
    } else {
        if (!pointAtServer(c, sv.server))
            return false;
        if (QLatin1String(sv.driver) == QLatin1String("FB"))
            c.setParamValue(q("CharacterSet"), q("UTF8"));
    }
    c.Open();
    return true;
}

inline void commit(plat::Connection& c)
{
    if (c.InTransaction())
        c.Commit();
}

// Drops table when it is there.
inline void dropTable(plat::Connection& c, const QString& table)
{
    try {
        c.ExecSQL(QStringLiteral("DROP TABLE ") + table);
        commit(c);
    } catch (const plat::DatabaseError&) {
        if (c.InTransaction())
            c.Rollback();
    }
}

} // namespace pagedservers
