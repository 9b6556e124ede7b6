// A table window on each server: its primary-key fields read through the endpoint's
// inspector when it is shown, and its foreign-key script run on the database, with names the
// server keeps in mixed case.

#include "dbobjects/core/TImportInfo.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Query.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/Error.h"
#include "query/QueryTestSupport.h"
#include "query/core/TTableFieldsDlgCore.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QTemporaryDir>

namespace tablewindowservertest {

using querytest::Server;

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

const auto& kServers = querytest::kAllServers;

// Each test runs once for each entry of kServers. SetUp opens the server, creates a parent and a
// child table and ties connection, importer, import info and model together. The tables start
// without a foreign key, since the second test has to create it through the window's script.
class TableWindowOnServer : public ::testing::TestWithParam<Server> {
protected:
    void SetUp() override
    {
        const Server& s = GetParam();
        if (!querytest::openServer(s, m_conn, m_dir.path())) {
            SKIP_OR_FAIL_WITHOUT(std::optional<int>(), s.server);
        }
        m_syn = plat::sqlSyntaxOf(m_conn.DriverName());
        // bounded excludes its upper end, so the suffix runs from 100000 to 999998. It makes a
        // clash with tables of another run in the same database unlikely.
        const QString n = QString::number(QRandomGenerator::global()->bounded(100000, 999999));
        // Mixed case: the script must quote them as the server keeps them.
        m_parent = q("Tw_Parent_") + n;
        m_child = q("Tw_Child_") + n;
        // Id is quoted and keeps its case; NOME and the child's ID are bare and take the server's
        // own folding.
        m_conn.ExecSQL(q("CREATE TABLE %1 (%2 INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(10))")
                           .arg(quoted(m_parent), quoted(q("Id"))));
        m_conn.ExecSQL(q("CREATE TABLE %1 (ID INTEGER NOT NULL PRIMARY KEY, %2 INTEGER)")
                           .arg(quoted(m_child), quoted(q("parent id"))));
        m_imp.Connection = &m_conn;
        m_imp.MasterDriver = q("CON");
        m_info.BindImporter(&m_imp);
        m_imp.ImportInfo = &m_info;
        m_model.Importer = &m_imp;
        m_model.OrigineConnection = &m_conn;
        m_model.RootManager = &m_model;
    }
    void TearDown() override
    {
        m_model.ClearAll(true);
        m_imp.Connection = nullptr;
        // GoogleTest calls TearDown after a skipped SetUp too, so the connection may not have
        // opened.
        if (!m_conn.Connected())
            return;
        // The child goes first because its foreign key would make the server refuse to drop the
        // parent. Each drop has its own try, so a failure on one still lets the other run.
        for (const QString& t : { m_child, m_parent }) {
            try {
                m_conn.ExecSQL(q("DROP TABLE ") + quoted(t));
            } catch (const plat::Error&) {
            }
        }
    }
    QString quoted(const QString& name) const { return plat::quoteIdentifier(m_syn, name); }
    TTableFieldsDlgCore& add(const QString& table)
    {
        m_model.AddTable(q("CON"), QString(), table, 0, false, {}, {}, false);
        return *m_model.GetFormTable().back();
    }
    bool sqlite() const { return QLatin1String(GetParam().name) == QLatin1String("SQLite"); }

    QTemporaryDir m_dir;
    plat::Connection m_conn;
    plat::SqlSyntax m_syn;
    TImporter m_imp;
    TImportInfo m_info;
    TQueryManagerQV m_model;
    QString m_parent, m_child;
};

} // namespace

TEST_P(TableWindowOnServer, ShowingTheWindowReadsItsPrimaryKey)
{
    TTableFieldsDlgCore& parent = add(m_parent);
    ASSERT_EQ(parent.TableName, m_parent);
    parent.ReadKeyFields();
    EXPECT_TRUE(parent.Shown);
    EXPECT_EQ(parent.KeyFields, QStringList { q("Id") });
    // The lookup ignores case and gives the position in KeyFields, or -1 for a field outside the
    // key.
    EXPECT_EQ(parent.InKey(q("ID")), 0);
    EXPECT_EQ(parent.InKey(q("NOME")), -1);
    // A table of a design only reads nothing.
    TTableFieldsDlgCore& child = add(m_child);
    // The child does have a primary key on the server, so the empty list below comes from this
    // flag.
    child.DesignTable = true;
    child.ReadKeyFields();
    EXPECT_TRUE(child.KeyFields.isEmpty());
}

TEST_P(TableWindowOnServer, TheForeignKeyScriptRunsOnTheServer)
{
    if (sqlite())
        GTEST_SKIP() << "SQLite adds no foreign key to a table that exists";
    add(m_parent);
    TTableFieldsDlgCore& child = add(m_child);
    tRuleQuery fk(trqForeignKeyDelete, m_child, q("parent id"), {}, {}, {});
    fk.Table2 = m_parent;
    fk.Field2 = q("Id");
    fk.Fn = q(" ON DELETE CASCADE");
    m_model.Rules.Insert(q("FK_TW"), fk);
    const QStringList script = child.CreateConstrains(false);
    // One statement and its separator. GO is no SQL for the driver, so only the first entry is
    // executed.
    ASSERT_EQ(script.size(), 2);
    EXPECT_EQ(script.at(1), q("GO"));
    m_conn.ExecSQL(script.at(0));
    // The key holds: a child without its parent is refused, and deleting the parent takes
    // its children with it.
    EXPECT_THROW(
        m_conn.ExecSQL(q("INSERT INTO %1 VALUES (1, 7)").arg(quoted(m_child))), plat::Error);
    // Parent 7 must exist before child 1 may name it, and the delete then has one child row to
    // take along.
    m_conn.ExecSQL(q("INSERT INTO %1 VALUES (7, 'x')").arg(quoted(m_parent)));
    m_conn.ExecSQL(q("INSERT INTO %1 VALUES (1, 7)").arg(quoted(m_child)));
    m_conn.ExecSQL(q("DELETE FROM %1").arg(quoted(m_parent)));
    plat::Query left(&m_conn);
    left.Open(q("SELECT COUNT(*) FROM %1").arg(quoted(m_child)));
    EXPECT_EQ(querytest::rowsOf(left), QStringList { q("0") });
    left.Close();
}

// The test names come from the server names; GoogleTest accepts only unique names of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Servers, TableWindowOnServer, ::testing::ValuesIn(kServers),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace tablewindowservertest
