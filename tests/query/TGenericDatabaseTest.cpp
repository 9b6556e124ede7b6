// Table sources on real databases: a table with a mixed-case name and one of a second schema
// (a second database on MariaDB; Firebird and an SQLite connection have one schema only),
// each named as the connection lists it, opened for its structure and whole, reloaded, and
// asked for the distinct values of a mixed-case field.

#include "platform/db/Connection.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/Error.h"
#include "query/QueryTestSupport.h"
#include "query/core/TGeneric.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QTemporaryDir>

namespace tgenericdatabasetest {

using querytest::Server;

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

const auto& kServers = querytest::kAllServers;

class SourceOnServer : public ::testing::TestWithParam<Server> {
protected:
    void SetUp() override
    {
        const Server& s = GetParam();
        if (!querytest::openServer(s, m_conn, m_dir.path())) {
            SKIP_OR_FAIL_WITHOUT(std::optional<int>(), s.server);
        }
        m_syntax = plat::sqlSyntaxOf(m_conn.DriverName());
        const QString n = QString::number(QRandomGenerator::global()->bounded(100000, 999999));
        m_mixed = q("QmMixed_") + n;
        m_second = q("qm_other_") + n;
        drop(m_mixed);
        exec(q("CREATE TABLE %1 (%2 INTEGER, %3 VARCHAR(20))")
                 .arg(quoted(m_mixed), quoted(q("Id")), quoted(q("Nome"))));
    }
    void TearDown() override
    {
        if (!m_conn.Connected())
            return;
        drop(m_mixed);
        if (!m_schema.isEmpty())
            drop(m_schema + u'.' + m_second);
    }

    QString quoted(const QString& name) const { return plat::quoteIdentifier(m_syntax, name); }
    void exec(const QString& sql) { m_conn.ExecSQL(sql); }
    void drop(const QString& table)
    {
        try {
            m_conn.ExecSQL(q("DROP TABLE ") + plat::quoteQualifiedName(m_syntax, table));
        } catch (const plat::Error&) {
            // Not there.
        }
    }
    // The name of the mixed-case table as the connection lists it.
    QString listedName()
    {
        const QStringList names = m_conn.GetTableNames(QString(), QString(), QString());
        for (const QString& name : names)
            if (plat::unquoteIdentifier(m_syntax, name) == m_mixed)
                return name;
        return QString();
    }

    QTemporaryDir m_dir;
    plat::Connection m_conn;
    plat::SqlSyntax m_syntax;
    QString m_mixed;
    QString m_second;
    QString m_schema; // the second schema once made
};

TEST_P(SourceOnServer, MixedCaseTableOpensReloadsAndListsDistinctValues)
{
    const QString name = listedName();
    ASSERT_FALSE(name.isEmpty()) << "the connection does not list " << m_mixed.toStdString();

    TGeneric g;
    g.OpenConnection(q("db"), &m_conn, false, q(""), name);
    ASSERT_NE(g.GetDataSet(), nullptr);
    EXPECT_EQ(g.SQLName, name);
    EXPECT_EQ(g.GetDataSet()->RecordCount(), 0);
    EXPECT_EQ(g.GetDataSet()->GetFieldNames(), (QStringList { q("Id"), q("Nome") }));

    exec(q("INSERT INTO %1 VALUES (1, 'Anna')").arg(quoted(m_mixed)));
    exec(q("INSERT INTO %1 VALUES (2, 'Anna')").arg(quoted(m_mixed)));
    EXPECT_TRUE(g.Reload());
    EXPECT_EQ(g.GetDataSet()->RecordCount(), 2);

    exec(q("INSERT INTO %1 VALUES (3, 'Bruno')").arg(quoted(m_mixed)));
    TGeneric whole;
    whole.OpenConnection(q("db"), &m_conn, true, q(""), name);
    EXPECT_EQ(whole.GetDataSet()->RecordCount(), 3);

    g.OpenDistinct(q("Nome"));
    QStringList values = querytest::rowsOf(*g.GetDataSet());
    values.sort();
    EXPECT_EQ(values, (QStringList { q("Anna"), q("Bruno") }));
    g.OpenDistinct(QString());
    EXPECT_EQ(g.GetDataSet()->RecordCount(), 0);
    EXPECT_EQ(g.GetDataSet()->FieldCount(), 2);
}

TEST_P(SourceOnServer, TableOfASecondSchemaKeepsItsQualifier)
{
    const Server& s = GetParam();
    if (QLatin1String(s.name) == QLatin1String("Firebird"))
        GTEST_SKIP() << "Firebird has no schemas";
    // An SQLite connection reads one database file; a second schema would be an attached
    // file, which the connection layer does not read tables of.
    if (QLatin1String(s.name) == QLatin1String("SQLite"))
        GTEST_SKIP() << "an SQLite connection has one schema";
    if (QLatin1String(s.name) == QLatin1String("MariaDB")) {
        m_schema = q("calpurna_test_qm");
        exec(q("CREATE DATABASE IF NOT EXISTS calpurna_test_qm"));
    } else {
        m_schema = q("qm_second");
        try {
            exec(q("CREATE SCHEMA IF NOT EXISTS qm_second"));
        } catch (const plat::Error&) {
            // Another case of this program, run at the same moment, made it first: the
            // IF NOT EXISTS does not wait for a creation not yet committed.
            exec(q("CREATE SCHEMA IF NOT EXISTS qm_second"));
        }
    }
    const QString qualified = m_schema + u'.' + m_second;
    drop(qualified);
    exec(q("CREATE TABLE %1 (id INTEGER)").arg(plat::quoteQualifiedName(m_syntax, qualified)));
    exec(q("INSERT INTO %1 VALUES (7)").arg(plat::quoteQualifiedName(m_syntax, qualified)));
    // A table of the same name in the default schema must not be the one read.
    drop(m_second);
    exec(q("CREATE TABLE %1 (id INTEGER)").arg(quoted(m_second)));

    TGeneric g;
    g.OpenConnection(q("db"), &m_conn, true, q(""), qualified);
    EXPECT_EQ(querytest::rowsOf(*g.GetDataSet()), QStringList { q("7") });
    drop(m_second);
}

INSTANTIATE_TEST_SUITE_P(Servers, SourceOnServer, ::testing::ValuesIn(kServers),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

} // namespace tgenericdatabasetest
