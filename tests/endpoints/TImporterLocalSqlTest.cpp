// Local SQL on the endpoints held in memory: statements over the current table of a folder of
// delimited files that read the folder's other tables they name, the run's own engine over a
// memory-table file with project variables bound as values, and the "Query" window's road.

#include "EndpointFixture.h"
#include "FakeProject.h"
#include "OpenSaveSupport.h"
#include "common/TestFiles.h"
#include "common/TestSupport.h"
#include "endpoints/core/SortedStringList.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/ScriptedUi.h"
#include "runlog/core/TMemoReport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using plat::ScopedScriptedUi;

namespace timporterlocalsqltest {

using testsupport::q;
using testsupport::writeFile;

namespace {

QStringList column(plat::DataSet* ds, const char* field)
{
    QStringList out;
    if (!ds)
        return out;
    for (ds->First(); !ds->Eof(); ds->Next())
        out << ds->FieldByName(q(field))->AsString();
    return out;
}

struct LocalBench {
    explicit LocalBench(const char* caption)
    {
        project.log = &log;
        ep.imp.ImportManager = &project;
        ep.imp.SetActive(true);
        ep.chooseKind(caption);
        ep.imp.PathDatabase = dir.path();
    }
    TImporter& imp() { return ep.imp; }
    QString path(const char* name) const { return dir.filePath(q(name)); }
    plat::DataSet* open(const char* table)
    {
        imp().GetTableNames();
        imp().TableName = q(table);
        EXPECT_TRUE(imp().OpenTableR(q(table), -1)) << imp().OpenError.toStdString();
        bool isMemory = false;
        return imp().GetDB(isMemory);
    }

    ScopedScriptedUi ui;
    QTemporaryDir dir;
    TMemoReport log;
    FakeProject project;
    EndpointFixture ep;
};

// A folder of two delimited files: the current table's statement reads the other one.
TEST(TImporterLocalSql, StatementOnADelimitedTableReadsTheFolderTablesItNames)
{
    struct Case {
        const char* statement;
        QStringList totals; // TOTALE of CLIENTI after the statement, by row
    };
    const Case cases[] = {
        // The other table after a blank, after a parenthesis, and the current table by its
        // name in upper case (rewritten to its registered name).
        { "UPDATE CLIENTI_2024 SET TOTALE = (SELECT SUM(IMPORTO) FROM ORDINI WHERE ORDINI.CLIENTE "
          "= CLIENTI_2024.ID)",
            { q("15"), q("7") } },
        { "UPDATE CLIENTI 2024.CSV SET TOTALE = (SELECT MAX(IMPORTO) FROM(ORDINI) WHERE CLIENTE "
          "= ID)",
            { q("10"), q("7") } },
        // A name inside a literal is text: nothing is rewritten or read for it.
        { "UPDATE CLIENTI_2024 SET NOME = 'ORDINI e CLIENTI 2024.CSV' WHERE ID = 2",
            { q("0"), q("0") } },
    };
    for (const Case& c : cases) {
        LocalBench b("CSV,TXT");
        writeFile(b.path("Clienti 2024.csv"), "ID;NOME;TOTALE\r\n1;Rossi;0\r\n2;Bianchi;0\r\n");
        writeFile(b.path("ordini.csv"), "CLIENTE;IMPORTO\r\n1;10\r\n1;5\r\n2;7\r\n");
        plat::DataSet* ds = b.open("CLIENTI 2024.CSV");
        ASSERT_TRUE(ds);
        EXPECT_EQ(b.imp().SqlName(), q("CLIENTI_2024"));
        b.imp().ExecuteQuery(q(c.statement));
        EXPECT_EQ(column(ds, "TOTALE"), c.totals) << c.statement;
        if (QString::fromUtf8(c.statement).contains(q("'ORDINI"))) {
            EXPECT_EQ(
                column(ds, "NOME"), (QStringList { q("Rossi"), q("ORDINI e CLIENTI 2024.CSV") }));
        }
        // The other table is a copy for the statement: its file is unchanged.
        QFile f(b.path("ordini.csv"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("CLIENTE;IMPORTO\r\n1;10\r\n1;5\r\n2;7\r\n"));
    }
}

TEST(TImporterLocalSql, AFailingStatementGoesToTheRunLogAndToTheCaller)
{
    LocalBench b("CSV,TXT");
    writeFile(b.path("clienti.csv"), "ID;NOME\r\n1;Rossi\r\n");
    ASSERT_TRUE(b.open("CLIENTI.CSV"));
    EXPECT_THROW(b.imp().ExecuteQuery(q("UPDATE NESSUNA SET X = 1")), plat::Error);
    ASSERT_EQ(b.log.FullList().size(), 1);
    EXPECT_TRUE(b.log.FullList()[0].contains(q("NESSUNA")));
}

// The run's engine over a memory table: start and end statements with project variables,
// which reach SQLite as values whatever they hold.
TEST(TImporterLocalSql, RunEngineBindsProjectVariablesAsValues)
{
    LocalBench b("FDMemDataSet *.bin");
    plat::MemTable t;
    t.FieldDefs().Add(q("ID"), plat::FieldType::ftInteger);
    t.FieldDefs().Add(q("NOME"), plat::FieldType::ftWideString, 60);
    t.CreateDataSet();
    for (int i = 1; i <= 3; ++i) {
        t.Append();
        t.FieldByName(q("ID"))->setValue(i);
        t.FieldByName(q("NOME"))->setValue(QStringLiteral("n%1").arg(i));
        t.Post();
    }
    t.SaveToFile(b.path("2019.bin"), plat::MemTable::StorageFormat::sfBinary);
    plat::DataSet* ds = b.open("2019.BIN");
    ASSERT_TRUE(ds);
    EXPECT_EQ(b.imp().SqlName(), q("T2019"));

    b.project.vars[q("%SOGLIA%")] = q("2;note");
    b.project.vars[q("%NOME%")] = q("O'Neil') OR 1 = 1 --");
    b.imp().InitLocalSQL();
    ASSERT_TRUE(b.imp().LocalSQL);
    EXPECT_TRUE(b.imp().LocalTables.empty());
    b.imp().ExecuteLocalSQL(q("UPDATE 2019.BIN SET NOME = %NOME% WHERE ID >= %SOGLIA%"));
    EXPECT_EQ(column(ds, "NOME"),
        (QStringList { q("n1"), q("O'Neil') OR 1 = 1 --"), q("O'Neil') OR 1 = 1 --") }));
    // Inside a literal the value stays text of that literal.
    b.imp().ExecuteLocalSQL(q("UPDATE T2019 SET NOME = 'x%NOME%' WHERE ID = 1"));
    EXPECT_EQ(column(ds, "NOME").value(0), q("xO'Neil') OR 1 = 1 --"));
    // Every occurrence of a variable, each bound on its own.
    b.imp().ExecuteLocalSQL(
        q("UPDATE T2019 SET NOME = 'y' WHERE ID = %SOGLIA% OR ID = %SOGLIA% + 1"));
    EXPECT_EQ(column(ds, "NOME"), (QStringList { q("xO'Neil') OR 1 = 1 --"), q("y"), q("y") }));
    b.imp().RelaseLocalSQL();
    b.imp().RelaseLocalSQL();
    EXPECT_FALSE(b.imp().LocalSQL);
    // Without the engine the statement runs on one made for it.
    b.imp().ExecuteLocalSQL(q("DELETE FROM T2019 WHERE ID = %SOGLIA%"));
    EXPECT_EQ(ds->RecordCount(), 2);
}

TEST(TImporterLocalSql, DatabaseAndRemoteEndpointsHaveNoEngine)
{
    for (const char* caption : { "SQLLite Native", "REST BRENVALE" }) {
        LocalBench b(caption);
        b.imp().InitLocalSQL();
        EXPECT_FALSE(b.imp().LocalSQL) << caption;
        b.imp().RelaseLocalSQL();
    }
}

TEST(TImporterLocalSql, QueryWindowStartsWithTheUpdateAndRunsOnlyOnOk)
{
    LocalBench b("CSV,TXT");
    writeFile(b.path("clienti.csv"), "ID;NOME\r\n1;Rossi\r\n");
    plat::DataSet* ds = b.open("CLIENTI.CSV");
    ASSERT_TRUE(ds);
    b.ui->answerDialog(q("TQueryLocale"), {});
    b.imp().LocalQuery();
    ASSERT_EQ(b.ui->questions().size(), 1u);
    EXPECT_EQ(b.ui->questions()[0].inputs.value(q("Memo1")).toString(), q("UPDATE CLIENTI.CSV"));
    EXPECT_EQ(column(ds, "NOME"), QStringList { q("Rossi") });

    plat::Ui::DialogResult ok;
    ok.accepted = true;
    ok.outputs.insert(q("Memo1"), q("UPDATE CLIENTI.CSV SET NOME = 'Verdi'"));
    b.ui->answerDialog(q("TQueryLocale"), ok);
    b.imp().LocalQuery();
    EXPECT_EQ(column(ds, "NOME"), QStringList { q("Verdi") });
}

// A schema statement that works while its folder cannot be listed again afterwards (the
// folder went away): the user hears that the statement ran and why the list was not read,
// once, and no error leaves the window as if the statement had failed.
TEST(TImporterLocalSql, AListThatCannotBeReadAfterASchemaStatementIsNotTheStatementsFailure)
{
    LocalBench b("CSV,TXT");
    writeFile(b.path("clienti.csv"), "ID;NOME\r\n1;Rossi\r\n");
    ASSERT_TRUE(b.open("CLIENTI.CSV"));
    ASSERT_TRUE(b.dir.remove());
    b.ui->answerDialog(
        q("TQueryLocale"), { true, { { q("Memo1"), q("CREATE TABLE scratch (A INTEGER)") } } });
    EXPECT_NO_THROW(b.imp().LocalQuery());
    ASSERT_EQ(b.ui->questions().size(), 2u);
    const auto& told = b.ui->questions().back();
    EXPECT_EQ(told.kind, plat::ScriptedUi::Kind::Warn);
    EXPECT_TRUE(told.text.startsWith(q("Istruzione eseguita"))) << told.text.toStdString();
    EXPECT_TRUE(told.text.contains(b.dir.path())) << told.text.toStdString();
    EXPECT_TRUE(b.ui->failures().isEmpty()) << b.ui->failures().join(u'\n').toStdString();
}

} // namespace

} // namespace timporterlocalsqltest
