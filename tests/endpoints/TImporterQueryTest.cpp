// Saved queries as an origin: a database query of the project opened on an SQLite origin
// through the endpoint's connection, with project variables in its text, its rows in DataSet.

#include "EndpointFixture.h"
#include "FakeProject.h"
#include "OpenSaveSupport.h"
#include "common/TestSupport.h"
#include "endpoints/core/TableViewer.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/ScriptedUi.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using plat::ScopedScriptedUi;

namespace timporterquerytest {

using testsupport::q;

namespace {

struct SavedQueries : FakeProject {
    plat::MemTable table;
    plat::MemTable* GetSavedQueries() const override { return const_cast<plat::MemTable*>(&table); }
    SavedQueries()
    {
        table.FieldDefs().Add(q("NAME"), plat::FieldType::ftWideString, 60);
        table.FieldDefs().Add(q("REGOLE"), plat::FieldType::ftWideMemo);
        table.FieldDefs().Add(q("QUERY"), plat::FieldType::ftWideMemo);
        table.CreateDataSet();
    }
    void add(const char* name, const char* rules, const char* sql)
    {
        table.Append();
        table.FieldByName(q("NAME"))->setValue(q(name));
        table.FieldByName(q("REGOLE"))->setValue(q(rules));
        table.FieldByName(q("QUERY"))->setValue(q(sql));
        table.Post();
    }
};

TEST(TImporterQuery, SavedDatabaseQueryBecomesTheOriginsRows)
{
    ScopedScriptedUi ui;
    QTemporaryDir dir;
    SavedQueries project;
    project.add("Vendite Roma", "0\r\n",
        "SELECT NOME, SUM(IMPORTO) AS TOTALE FROM \"Ordini\" "
        "WHERE CITTA = '%CITTA%' GROUP BY NOME ORDER BY NOME");
    project.add("Vuota", "", "SELECT 1");
    project.vars[q("%CITTA%")] = q("Roma");
    opensave::RecordingSource source;
    EndpointFixture ep;
    ep.imp.ImportManager = &project;
    ep.imp.DataSource = &source;
    ep.imp.SetActive(true);
    ep.chooseKind("SQLLite Native");
    ep.imp.Connection->setParamValue(q("Database"), dir.filePath(q("v.db")));
    ep.imp.Connection->Open();
    ep.imp.Connection->ExecSQL(q("CREATE TABLE \"Ordini\" (NOME TEXT, CITTA TEXT, IMPORTO REAL)"));
    ep.imp.Connection->ExecSQL(
        q("INSERT INTO \"Ordini\" VALUES ('Rossi', 'Roma', 10), "
          "('Rossi', 'Roma', 5), ('Bianchi', 'Roma', 2), ('Verdi', 'Milano', 9)"));
    int before = 0, after = 0;
    ep.imp.OnTableChange = [&](QObject*) { ++before; };
    ep.imp.OnAfterTableChange = [&](QObject*) { ++after; };

    // An empty rule text: only the name changes.
    ep.imp.ForceOpenTableR(q("VUOTA"), false);
    EXPECT_EQ(ep.imp.QueryName, q("VUOTA"));
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 0);

    ep.imp.ForceOpenTableR(q("vendite roma"), false);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(ep.imp.TableName, q("vendite roma"));
    EXPECT_EQ(project.state, spModified);
    plat::MemTable* ds = ep.imp.DataSet;
    ASSERT_TRUE(ds && ds->Active());
    EXPECT_EQ(source.dataSet(), ds);
    QStringList rows;
    for (ds->First(); !ds->Eof(); ds->Next())
        rows << ds->FieldByName(q("NOME"))->AsString() + u'='
                + ds->FieldByName(q("TOTALE"))->AsString();
    EXPECT_EQ(rows, (QStringList { q("Bianchi=2"), q("Rossi=15") }));
    // The rows are the table's alone once the query that read them is closed: nothing else
    // stands on their storage (the run's fast paths ask for that).
    EXPECT_TRUE(ds->Unwatched());
    EXPECT_TRUE(ui->questions().empty());
    EXPECT_EQ(TImporter::sFixSQLText(q("a&&b")), q("a%26%26b"));
}

// A saved query previewed in the table viewer: its rows in the viewer's table, as stored (no
// macro substitution); the endpoint's own source, name and events untouched. A text that
// writes is refused before it runs.
TEST(TImporterQuery, APreviewFillsTheViewerAndLeavesTheEndpointAsItWas)
{
    ScopedScriptedUi ui;
    QTemporaryDir dir;
    SavedQueries project;
    project.add("Tutti", "0\r\n", "SELECT NOME FROM \"Ordini\" ORDER BY NOME");
    project.add("Cancella", "0\r\n", "DELETE FROM \"Ordini\"");
    project.add("Vuota", "", "SELECT 1");
    opensave::RecordingSource source;
    EndpointFixture ep;
    ep.imp.ImportManager = &project;
    ep.imp.DataSource = &source;
    ep.imp.SetActive(true);
    ep.chooseKind("SQLLite Native");
    ep.imp.Connection->setParamValue(q("Database"), dir.filePath(q("p.db")));
    ep.imp.Connection->Open();
    ep.imp.Connection->ExecSQL(q("CREATE TABLE \"Ordini\" (NOME TEXT)"));
    ep.imp.Connection->ExecSQL(q("INSERT INTO \"Ordini\" VALUES ('Rossi'), ('Bianchi')"));
    ep.imp.TableName = q("Ordini");
    int events = 0;
    ep.imp.OnTableChange = [&](QObject*) { ++events; };
    ep.imp.OnAfterTableChange = [&](QObject*) { ++events; };

    plat::MemTable shown;
    opensave::RecordingSource viewerSource;
    TableViewer viewer;
    viewer.table = &shown;
    viewer.source = &viewerSource;
    ASSERT_TRUE(project.table.Locate(q("NAME"), q("Tutti"), plat::loCaseInsensitive));
    ASSERT_TRUE(ep.imp.PreviewQuery(&project.table, q("Tutti"), viewer));
    QStringList rows;
    for (shown.First(); !shown.Eof(); shown.Next())
        rows << shown.FieldByName(q("NOME"))->AsString();
    EXPECT_EQ(rows, (QStringList { q("Bianchi"), q("Rossi") }));
    EXPECT_EQ(viewerSource.dataSet(), &shown);
    EXPECT_EQ(ep.imp.TableName, q("Ordini"));
    EXPECT_TRUE(ep.imp.QueryName.isEmpty());
    EXPECT_EQ(source.dataSet(), nullptr);
    EXPECT_EQ(events, 0);

    ASSERT_TRUE(project.table.Locate(q("NAME"), q("Cancella"), plat::loCaseInsensitive));
    EXPECT_THROW(ep.imp.PreviewQuery(&project.table, q("Cancella"), viewer), plat::Error);
    EXPECT_EQ(ep.imp.Connection->ExecSQLScalar(q("SELECT COUNT(*) FROM \"Ordini\"")).toInt(), 2);
    ASSERT_TRUE(project.table.Locate(q("NAME"), q("Vuota"), plat::loCaseInsensitive));
    EXPECT_FALSE(ep.imp.PreviewQuery(&project.table, q("Vuota"), viewer));
}

// Only a text that reads runs as an origin: a command fails the open with its message and
// never runs; a WITH that selects runs; a WITH holding a DELETE, or one that ends in a REPLACE
// (no word the text check knows as a write), is refused by the server (a read-only transaction
// on PostgreSQL, SQLite's own judgement) with the rows unchanged.
TEST(TImporterQuery, OnlyATextThatReadsRunsAsAnOrigin)
{
    struct Server {
        const char* kind;
        const char* server; // null: SQLite
    };
    for (const Server& srv :
        { Server { "SQLLite Native", nullptr }, Server { "PostgreSQL Native", "PG" } }) {
        SCOPED_TRACE(srv.kind);
        ScopedScriptedUi ui;
        QTemporaryDir dir;
        SavedQueries project;
        const QString table = q("qx_orig_") + QString::number(QCoreApplication::applicationPid());
        opensave::RecordingSource source;
        EndpointFixture ep;
        ep.imp.ImportManager = &project;
        ep.imp.DataSource = &source;
        ep.imp.SetActive(true);
        ep.chooseKind(srv.kind);
        if (srv.server) {
            const auto settings = testsupport::serverSettings(q(srv.server));
            if (!settings) {
                if (!qEnvironmentVariableIsEmpty("CALPURNA_TEST_REQUIRE_SERVERS"))
                    ADD_FAILURE() << "test server " << srv.server << " is not running";
                continue;
            }
            plat::Connection& c = *ep.imp.Connection;
            c.setParamValue(q("Server"), settings->host);
            c.setParamValue(q("Port"), QString::number(settings->port));
            c.setParamValue(q("Database"), settings->database);
            c.setParamValue(q("User_Name"), settings->user);
            c.setParamValue(q("Password"), settings->password);
        } else {
            ep.imp.Connection->setParamValue(q("Database"), dir.filePath(q("o.db")));
        }
        plat::Connection& c = *ep.imp.Connection;
        c.Open();
        c.ExecSQL(q("DROP TABLE IF EXISTS %1").arg(table));
        c.ExecSQL(q("CREATE TABLE %1 (ID INTEGER, NOME VARCHAR(20))").arg(table));
        c.ExecSQL(q("INSERT INTO %1 VALUES (1, 'Anna'), (2, 'Bruno')").arg(table));
        const struct {
            const char* name;
            QString sql;
            bool runs;
        } cases[] = {
            { "Aggiorna", q("UPDATE %1 SET NOME = 'x'").arg(table), false },
            { "Con", q("WITH d AS (SELECT ID FROM %1 WHERE ID > 1) SELECT * FROM d").arg(table),
                true },
            { "Cancella", q("WITH d AS (DELETE FROM %1 RETURNING ID) SELECT * FROM d").arg(table),
                false },
            { "Sostituisce",
                q("WITH d AS (SELECT 3 AS ID, 'Carla' AS NOME) REPLACE INTO %1 SELECT * FROM d")
                    .arg(table),
                false },
        };
        for (const auto& cs : cases) {
            SCOPED_TRACE(cs.name);
            project.add(cs.name, "0\r\n", cs.sql.toUtf8().constData());
            if (cs.runs) {
                ep.imp.ForceOpenTableR(q(cs.name), false);
                ASSERT_TRUE(ep.imp.DataSet && ep.imp.DataSet->Active());
                EXPECT_EQ(ep.imp.DataSet->RecordCount(), 1);
            } else {
                EXPECT_THROW(ep.imp.ForceOpenTableR(q(cs.name), false), plat::Error);
            }
            EXPECT_EQ(
                c.ExecSQLScalar(q("SELECT COUNT(*) FROM %1 WHERE NOME <> 'x'").arg(table)).toInt(),
                2);
            EXPECT_FALSE(c.InTransaction());
        }
        c.ExecSQL(q("DROP TABLE %1").arg(table));
    }
}

} // namespace

} // namespace timporterquerytest
