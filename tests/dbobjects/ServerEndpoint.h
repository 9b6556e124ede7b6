#pragma once
// An endpoint of a database kind on SQLite (a file of its own) or on one of the test servers,
// connected, for the tests of the script runner and the DDL dialogs' statements.

#include "common/TestSupport.h"
#include "endpoints/EndpointFixture.h"
#include "platform/db/Connection.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/Error.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

struct DbServer {
    const char* name;
    const char* caption;
    const char* server; // nullptr: an SQLite file
};

inline void PrintTo(const DbServer& s, std::ostream* os)
{
    *os << s.name;
}

inline const DbServer kDbServers[] = {
    { "SQLite", "SQLLite Native", nullptr },
    { "PostgreSQL", "PostgreSQL Native", "PG" },
    { "MariaDB", "MYSQL Native", "MARIADB" },
    { "Firebird", "Firebird Native", "FB" },
};

class OnServer : public ::testing::TestWithParam<DbServer> {
protected:
    void SetUp() override
    {
        const DbServer& s = GetParam();
        ep.imp.SetActive(true);
        ep.chooseKind(s.caption);
        plat::Connection& c = *ep.imp.Connection;
        if (s.server) {
            const auto settings = testsupport::serverSettings(QString::fromLatin1(s.server));
            SKIP_OR_FAIL_WITHOUT(settings, s.server);
            c.setParamValue(QStringLiteral("Server"), settings->host);
            c.setParamValue(QStringLiteral("Port"), QString::number(settings->port));
            c.setParamValue(QStringLiteral("Database"), settings->database);
            c.setParamValue(QStringLiteral("User_Name"), settings->user);
            c.setParamValue(QStringLiteral("Password"), settings->password);
        } else {
            c.setParamValue(QStringLiteral("Database"), dir.filePath(QStringLiteral("s.db")));
        }
        c.Open();
        syntax = plat::sqlSyntaxOf(c.DriverName());
    }
    void TearDown() override
    {
        plat::Connection* c = ep.imp.Connection;
        if (!c || !c->Connected())
            return;
        if (c->InTransaction())
            c->Rollback();
        for (const QString& sql : drops)
            quietly(sql);
    }
    plat::Connection& conn() { return *ep.imp.Connection; }
    // The name as the server's catalogue holds the unquoted name.
    QString folded(const char* name) const
    {
        return plat::foldIdentifierCase(syntax, QString::fromLatin1(name));
    }
    void quietly(const QString& sql)
    {
        try {
            conn().ExecSQL(sql);
        } catch (const plat::Error&) {
            // Not there.
        }
    }
    // Drops the object now (left over from an earlier run) and at the end of the test.
    void fresh(const QString& dropSql)
    {
        quietly(dropSql);
        drops << dropSql;
    }
    // A name of this test's own, so that tests running at once on one server never meet.
    static QString uniqueName(const char* prefix)
    {
        const auto* t = ::testing::UnitTest::GetInstance()->current_test_info();
        const QString id
            = QString::fromLatin1(t->test_suite_name()) + u'.' + QString::fromLatin1(t->name());
        return QString::fromLatin1(prefix) + QString::number(qHash(id) % 1000000u);
    }
    bool is(const char* name) const { return qstrcmp(GetParam().name, name) == 0; }

    QTemporaryDir dir;
    EndpointFixture ep;
    plat::SqlSyntax syntax;
    QStringList drops;
};

inline std::string serverName(const ::testing::TestParamInfo<DbServer>& info)
{
    return info.param.name;
}
