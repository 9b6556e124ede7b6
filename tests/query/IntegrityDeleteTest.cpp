// Deleting a foreign-key rule in integrity mode: the constraint is dropped in the database only
// after the user confirms; without an answer (headless, a script without one) nothing is
// dropped and the rule stays. Run on each server; SQLite cannot drop a constraint, and its
// error reaches the caller with the rule kept.

#include "dbobjects/core/TImportInfo.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/Error.h"
#include "platform/ui/ScriptedUi.h"
#include "query/QueryTestSupport.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QTemporaryDir>

namespace integritydeletetest {

using querytest::Server;

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

const Server kServers[] = {
    { "SQLite", nullptr, "SQLite" },
    { "PostgreSQL", "PG", "PG" },
    { "MariaDB", "MARIADB", "MySQL" },
    { "Firebird", "FB", "FB" },
};

class IntegrityDelete : public ::testing::TestWithParam<Server> {
protected:
    void SetUp() override
    {
        const Server& s = GetParam();
        if (!querytest::openServer(s, m_conn, m_dir.path())) {
            SKIP_OR_FAIL_WITHOUT(std::optional<int>(), s.server);
        }
        const plat::SqlSyntax syn = plat::sqlSyntaxOf(m_conn.DriverName());
        const QString n = QString::number(QRandomGenerator::global()->bounded(100000, 999999));
        m_parent = q("QM_PARENT_") + n;
        m_child = q("QM_CHILD_") + n;
        m_fk = q("FK_QM_") + n;
        m_conn.ExecSQL(q("CREATE TABLE %1 (ID INTEGER NOT NULL PRIMARY KEY)")
                           .arg(plat::quoteIdentifier(syn, m_parent)));
        m_conn.ExecSQL(
            q("CREATE TABLE %1 (ID INTEGER NOT NULL PRIMARY KEY, PID INTEGER, "
              "CONSTRAINT %2 FOREIGN KEY (PID) REFERENCES %3 (ID))")
                .arg(plat::quoteIdentifier(syn, m_child), plat::quoteIdentifier(syn, m_fk),
                    plat::quoteIdentifier(syn, m_parent)));
        m_imp.Connection = &m_conn;
        m_imp.MasterDriver = q("CON");
        m_info.BindImporter(&m_imp);
        m_imp.ImportInfo = &m_info;
        m_model.Importer = &m_imp;
        m_model.SetDrawRules(qtIntegra);
        tRuleQuery fk(trqForeignKey, m_child, q("PID"), {}, {}, {});
        fk.Table2 = m_parent;
        fk.Field2 = q("ID");
        m_model.Rules.Insert(m_fk, fk);
    }
    void TearDown() override
    {
        m_imp.Connection = nullptr;
        if (!m_conn.Connected())
            return;
        const plat::SqlSyntax syn = plat::sqlSyntaxOf(m_conn.DriverName());
        for (const QString& t : { m_child, m_parent }) {
            try {
                m_conn.ExecSQL(q("DROP TABLE ") + plat::quoteIdentifier(syn, t));
            } catch (const plat::Error&) {
            }
        }
    }
    // Whether the child still refuses a row without a parent.
    bool constraintHolds()
    {
        const plat::SqlSyntax syn = plat::sqlSyntaxOf(m_conn.DriverName());
        try {
            m_conn.ExecSQL(
                q("INSERT INTO %1 VALUES (1, 99)").arg(plat::quoteIdentifier(syn, m_child)));
        } catch (const plat::Error&) {
            return true;
        }
        m_conn.ExecSQL(q("DELETE FROM %1").arg(plat::quoteIdentifier(syn, m_child)));
        return false;
    }

    QTemporaryDir m_dir;
    plat::Connection m_conn;
    TImporter m_imp;
    TImportInfo m_info;
    TQueryManagerQV m_model;
    QString m_parent, m_child, m_fk;
};

TEST_P(IntegrityDelete, DropsOnlyAfterYes)
{
    if (QLatin1String(GetParam().name) == QLatin1String("SQLite"))
        m_conn.ExecSQL(q("PRAGMA foreign_keys = ON"));
    {
        // No one to answer: No.
        plat::ScopedScriptedUi ui;
        EXPECT_FALSE(m_model.DeleteRule(0));
        EXPECT_EQ(ui->questions().size(), 1u);
    }
    plat::Ui::install(nullptr);
    EXPECT_FALSE(m_model.DeleteRule(0));
    plat::ScopedScriptedUi ui;
    ui->answerConfirm(plat::Ui::Answer::No);
    EXPECT_FALSE(m_model.DeleteRule(0));
    EXPECT_EQ(m_model.Rules.Count(), 1);
    EXPECT_TRUE(constraintHolds());

    ui->answerConfirm(plat::Ui::Answer::Yes);
    if (QLatin1String(GetParam().name) == QLatin1String("SQLite")) {
        // SQLite has no DROP CONSTRAINT: the error reaches the caller, the rule stays.
        EXPECT_THROW(m_model.DeleteRule(0), plat::DatabaseError);
        EXPECT_EQ(m_model.Rules.Count(), 1);
        return;
    }
    EXPECT_TRUE(m_model.DeleteRule(0));
    EXPECT_EQ(m_model.Rules.Count(), 0);
    EXPECT_TRUE(m_conn.Connected());
    EXPECT_FALSE(constraintHolds());
}

INSTANTIATE_TEST_SUITE_P(Servers, IntegrityDelete, ::testing::ValuesIn(kServers),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

} // namespace integritydeletetest
