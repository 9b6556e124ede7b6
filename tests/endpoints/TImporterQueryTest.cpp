// Saved queries as an origin: a database query of the project opened on an SQLite origin
// through the endpoint's connection, with project variables in its text, its rows in DataSet.

#include "EndpointFixture.h"
#include "FakeProject.h"
#include "OpenSaveSupport.h"
#include "common/TestSupport.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/ui/ScriptedUi.h"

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
    EXPECT_TRUE(ui->questions().empty());
    EXPECT_EQ(TImporter::sFixSQLText(q("a&&b")), q("a%26%26b"));
}

} // namespace

} // namespace timporterquerytest
