// The endpoint's tool commands and browsing opens: visible fields, the list-file filter, the
// initial filter, the dialogs asked by name, the viewer open of delimited files and
// databases with its label and the row-count check, and the saved query's variables and
// parameters.

#include "EndpointFixture.h"
#include "FakeProject.h"
#include "OpenSaveSupport.h"
#include "common/TestFiles.h"
#include "common/TestSupport.h"
#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/StatusSink.h"
#include "endpoints/core/TableViewer.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/db/QueryParams.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "platform/rtl/Error.h"
#include "platform/ui/ScriptedUi.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using plat::ScopedScriptedUi;

namespace timportertoolstest {

using testsupport::q;
using testsupport::writeFile;

namespace {

// Runs the endpoint's commands against small in-memory tables and checks what remains visible,
// which rows are left, which dialogs were asked and what was reported. The usual set-up points a
// recording source at a filled table, hands it to the endpoint as DataSource and then calls the
// command, which reaches the table through that source. Dialog answers are queued by name before
// the command that asks for them, and the tests then check that all were used. Label keeps the
// viewer's caption in memory so that it can be compared.
struct Label : StatusSink {
    QString value;
    void setText(const QString& t) override { value = t; }
    QString text() const override { return value; }
};

// CODE, NAME, TOWN with three rows, one NAME null.
void fill(plat::MemTable& t)
{
    t.FieldDefs().Add(q("CODE"), plat::FieldType::ftWideString, 10);
    t.FieldDefs().Add(q("NAME"), plat::FieldType::ftWideString, 20);
    t.FieldDefs().Add(q("TOWN"), plat::FieldType::ftWideString, 20);
    t.CreateDataSet();
    const char* rows[][3]
        = { { "A", "Rossi", "Roma" }, { "B", nullptr, "Bari" }, { "C", "Verdi", "Como" } };
    for (const auto& r : rows) {
        t.Append();
        t.FieldByName(q("CODE"))->setValue(q(r[0]));
        // The field is left unset and not given an empty text, so the row carries a real null for
        // the filter tests.
        if (r[1])
            t.FieldByName(q("NAME"))->setValue(q(r[1]));
        t.FieldByName(q("TOWN"))->setValue(q(r[2]));
        t.Post();
    }
}

QStringList codes(plat::DataSet& t)
{
    // Walks the table from the first row, so the result holds just the rows a filter lets through,
    // in table order. The cursor is left at the end.
    QStringList out;
    for (t.First(); !t.Eof(); t.Next())
        out << t.FieldByName(q("CODE"))->AsString();
    return out;
}

TEST(TImporterTools, VisibleFieldsFollowTheList)
{
    struct Case {
        const char* list;
        bool code, name, town;
    };
    // Names match whatever their case, and the empty entries produced by stray semicolons are
    // skipped. A field missing from the list is hidden.
    const Case cases[] = { { "CODE;NAME", true, true, false }, { "code", true, false, false },
        { ";;TOWN;", false, false, true } };
    for (const Case& c : cases) {
        // A new endpoint and table for each case, so that fields hidden by one list cannot affect
        // the next.
        EndpointFixture ep;
        opensave::RecordingSource source;
        plat::MemTable t;
        fill(t);
        source.setDataSet(&t);
        ep.imp.DataSource = &source;
        ep.imp.SetHideShow(q(c.list));
        EXPECT_EQ(t.FieldByName(q("CODE"))->Visible(), c.code) << c.list;
        EXPECT_EQ(t.FieldByName(q("NAME"))->Visible(), c.name) << c.list;
        EXPECT_EQ(t.FieldByName(q("TOWN"))->Visible(), c.town) << c.list;
    }
}

TEST(TImporterTools, ListFileFilterKeepsOrDropsTheListedValues)
{
    QTemporaryDir dir;
    const QString list = dir.filePath(q("list.txt"));
    // The lower-case rossi still has to match Rossi, and Bianchi matches no row, so an unused
    // entry must do no harm.
    writeFile(list, "rossi\r\nBianchi\r\nVerdi\r\n");
    struct Case {
        const char* file;
        const char* field;
        bool include;
        QStringList rows;
    };
    // Including keeps A and C, since B has a null NAME. Excluding drops those two and B as well,
    // which leaves nothing. An unknown field name leaves the table unfiltered.
    const Case cases[] = {
        { "list.txt", "NAME", true, { q("A"), q("C") } },
        // Excluded: the listed values and the null value.
        { "list.txt", "NAME", false, {} },
        { "list.txt", "MISSING", true, { q("A"), q("B"), q("C") } },
    };
    for (const Case& c : cases) {
        EndpointFixture ep;
        ep.imp.SetActive(true);
        opensave::RecordingSource source;
        plat::MemTable t;
        fill(t);
        source.setDataSet(&t);
        ep.imp.DataSource = &source;
        ep.imp.FiltroLista(dir.filePath(q(c.file)), q(c.field), false, c.include);
        EXPECT_EQ(codes(t), c.rows) << c.file << " " << c.field << " " << c.include;
    }
    // A list that cannot be read is an error naming it; the rows stay as they were shown.
    for (const bool include : { true, false }) {
        EndpointFixture ep;
        ep.imp.SetActive(true);
        opensave::RecordingSource source;
        plat::MemTable t;
        fill(t);
        source.setDataSet(&t);
        ep.imp.DataSource = &source;
        const QString missing = dir.filePath(q("none.txt"));
        // Caught by hand because the error's file and message are examined, and the rows are still
        // compared afterwards.
        try {
            ep.imp.FiltroLista(missing, q("NAME"), false, include);
            ADD_FAILURE() << "no error";
        } catch (const plat::FileError& e) {
            EXPECT_EQ(e.file(), missing);
            EXPECT_TRUE(e.message().contains(missing)) << e.message().toStdString();
        }
        EXPECT_EQ(codes(t), (QStringList { q("A"), q("B"), q("C") })) << include;
    }
}

TEST(TImporterTools, InitialFilterAndDialogsByName)
{
    ScopedScriptedUi ui;
    // Comes before the filter is set, since the expression TOWN = 'Roma' needs an evaluator to be
    // applied to the rows.
    plat::installSqliteFilterEvaluator();
    EndpointFixture ep("ImporterDest", tlDestinazione);
    ep.imp.SetActive(true);
    opensave::RecordingSource source;
    plat::MemTable t;
    fill(t);
    source.setDataSet(&t);
    ep.imp.DataSource = &source;
    ep.imp.SetFiltroIniziale(q("TOWN = 'Roma'"));
    EXPECT_EQ(codes(t), QStringList { q("A") });

    ui->answerDialog(q("TExportCDCDLG"), {});
    ep.imp.ExportDB(101);
    ui->answerDialog(q("TTrovaDlg"), { true, {} });
    EXPECT_EQ(ep.imp.Trova(), 1);
    ep.imp.TipoFile = q("CSV");
    ep.imp.Utility(); // not a tax kind: nothing is asked
    // One question from ExportDB and one from Trova; a third would mean that Utility had opened a
    // dialog for a CSV endpoint.
    ASSERT_EQ(ui->questions().size(), 2u);
    // The number given to ExportDB reaches the dialog as its Tag input.
    EXPECT_EQ(ui->questions()[0].inputs.value(q("Tag")).toInt(), 101);
    EXPECT_TRUE(ui->allAnswered());
}

TEST(TImporterTools, ViewerReadsDelimitedFilesAndDatabasesLeavingTheEndpointAlone)
{
    ScopedScriptedUi ui;
    QTemporaryDir dir;
    FakeProject project;
    EndpointFixture ep;
    ep.imp.ImportManager = &project;
    ep.imp.SetActive(true);
    ep.chooseKind("CSV,TXT");
    ep.imp.PathDatabase = dir.path();
    // The endpoint's own table is a different name, and no such file is written, so the rows seen
    // below can only come from the name passed to OpenTable.
    ep.imp.TableName = q("OTHER.CSV");
    QByteArray csv = "ID;NOME\r\n";
    for (int i = 0; i < 100; ++i)
        csv += QByteArray::number(i) + ";n\r\n";
    writeFile(dir.filePath(q("clienti.csv")), csv);

    plat::MemTable rows;
    Label label;
    opensave::RecordingSource source;
    TableViewer viewer { &rows, &source, &label };
    // No row count can be -1, so this value shows that the callback has not run.
    int reported = -1;
    ep.imp.OnFixCSVErrorNRecord = [&](QObject*, const QString&, int n) { reported = n; };
    // The -1 sets no row limit, so all 100 lines are read; the database case below passes 2 and
    // gets two rows.
    EXPECT_TRUE(ep.imp.OpenTable(q("clienti.csv"), &viewer, -1, true));
    EXPECT_EQ(rows.RecordCount(), 100);
    EXPECT_EQ(label.value, q("clienti.csv[") + dir.path() + u']');
    EXPECT_EQ(source.dataSet(), &rows);
    // The rows went into the viewer's table, and the endpoint's own dataset stays closed.
    EXPECT_FALSE(ep.imp.DataSet->Active());
    EXPECT_EQ(reported, -1);

    // The reader kept the header and 100 lines; 97 rows are more than two short.
    ep.imp.NumRiga = 101;
    // A copy is cut down, so the viewer's rows stay intact. Against the line count of 101, 97 rows
    // leave a gap of four and are reported; 99 leave a gap of two, one of it the header, and pass
    // in silence.
    plat::MemTable few;
    few.CopyDataSet(rows);
    for (int i = 0; i < 3; ++i) {
        // Delete acts on the current row, so the cursor is put on the last one before each
        // removal.
        few.Last();
        few.Delete();
    }
    ep.imp.CheckRowCount(few);
    EXPECT_EQ(reported, 97);
    // Reset, or the 97 from the first check would be taken for a second report.
    reported = -1;
    // Empty rows are enough, as only their number matters: 97 + 2 = 99.
    for (int i = 0; i < 2; ++i) {
        few.Append();
        few.Post();
    }
    ep.imp.CheckRowCount(few);
    EXPECT_EQ(reported, -1);

    // Without a viewer: the current source, and false.
    EXPECT_FALSE(ep.imp.OpenTable(q("CLIENTI.CSV"), nullptr, -1, true));
    // The name was given in capitals although the file is in lower case, and it is still found.
    // The rows land in the endpoint's dataset even though the call returned false.
    EXPECT_EQ(ep.imp.DataSet->RecordCount(), 100);

    // A database table by its listed name; an unlisted one reads nothing.
    EndpointFixture db;
    db.imp.SetActive(true);
    db.chooseKind("SQLLite Native");
    db.imp.Connection->setParamValue(q("Database"), dir.filePath(q("b.db")));
    db.imp.Connection->Open();
    // The blank and the mixed case in the name require the quotes in SQL, while OpenTable is given
    // the bare name.
    db.imp.Connection->ExecSQL(q("CREATE TABLE \"Clienti x\" (ID INTEGER)"));
    db.imp.Connection->ExecSQL(q("INSERT INTO \"Clienti x\" VALUES (1), (2), (3)"));
    // Has to follow the CREATE TABLE and come before OpenTable, which finds a table by its listed
    // name.
    db.imp.GetTableNames();
    db.imp.PathDatabase = dir.path();
    plat::MemTable dbRows;
    // A viewer may come without a source; the rows are still loaded into its table.
    TableViewer dbViewer { &dbRows, nullptr, &label };
    // Three rows are stored, but the limit of 2 stops the read after two.
    EXPECT_TRUE(db.imp.OpenTable(q("Clienti x"), &dbViewer, 2, false));
    EXPECT_EQ(dbRows.RecordCount(), 2);
    EXPECT_FALSE(db.imp.OpenTable(q("Nessuna"), &dbViewer, -1, false));
}

struct ParamProject : FakeProject {
    // Parameter name to its value and its confirm flag.
    std::map<QString, std::pair<QVariant, bool>> params;
    bool GetParamQuery(const QString& name, QVariant& value, bool& confirm) const override
    {
        const auto it = params.find(name);
        // An unknown name returns false and leaves both outputs as the caller had them.
        if (it == params.end())
            return false;
        value = it->second.first;
        confirm = it->second.second;
        return true;
    }
};

TEST(TImporterTools, QueryVariablesAndParameters)
{
    ScopedScriptedUi ui;
    ParamProject project;
    EndpointFixture ep;
    ep.imp.ImportManager = &project;
    ep.imp.SetActive(true);
    plat::MemTable queries;
    queries.FieldDefs().Add(q("EDITOR"), plat::FieldType::ftWideMemo);
    queries.CreateDataSet();
    queries.Append();
    const QString sep = QString(QChar(0x0004));
    // One memo text holds three entries, ORDINI, ANAGRAFE and 2024, with their parts set apart by
    // the separator character. The first two bring up the table dialog and the last the parameter
    // dialog, which is why three answers are queued below.
    queries.FieldByName(q("EDITOR"))
        ->setValue(q("1\r\nwindow\r\n9") + sep + q("ORDINI") + sep + q("1") + sep + q("\r\n9") + sep
            + q("ANAGRAFE") + sep + q("1") + sep + q("\r\n9") + sep + q("2024") + sep);
    queries.Post();
    // Both tables swapped for the same one: the second entry has the same key and is dropped.
    plat::Ui::DialogResult table { true, { { q("table"), q("ORDINI_2023") } } };
    ui->answerDialog(q("TTableParamDLG"), table).answerDialog(q("TTableParamDLG"), table);
    ui->answerDialog(q("TParamReplaceDLG"), { true, { { q("Edit2"), q("2023") } } });
    ep.imp.CaricaParams(&queries);
    // Three dialogs but two entries, because the map is keyed by the chosen table and both tables
    // became ORDINI_2023.
    ASSERT_EQ(ep.imp.MapParamQuery.size(), 2u);
    // The first entry wins: Testo holds ORDINI and not ANAGRAFE.
    EXPECT_EQ(ep.imp.MapParamQuery[q("ORDINI_2023")].Testo, q("ORDINI"));
    // Here the key is the original text and the answer goes into Valore, the other way round from
    // a table, whose key is the answer.
    EXPECT_EQ(ep.imp.MapParamQuery[q("2024")].Valore, q("2023"));
    EXPECT_TRUE(ui->allAnswered());

    // A run without a user asks nothing.
    project.hidden = true;
    // Emptied first, so that entries left from the run above cannot hide a wrong result.
    ep.imp.MapParamQuery.clear();
    ep.imp.CaricaParams(&queries);
    EXPECT_TRUE(ep.imp.MapParamQuery.empty());

    plat::Query query;
    query.setSQL(q("SELECT * FROM T WHERE A = :A AND B = :B"));
    // Setting the SQL is enough to create the parameters :A and :B; the query is not opened.
    ASSERT_EQ(query.Params().Count(), 2);
    // Only A is known to the project, so the check fails on B.
    project.params[q("A")] = { 1, false };
    EXPECT_FALSE(ep.imp.CheckParamQuery(&query));
    project.params[q("B")] = { 2, true };
    // B now has a value, but its confirm flag still makes the check fail. The value is assigned
    // all the same, as the next line shows.
    EXPECT_FALSE(ep.imp.CheckParamQuery(&query));
    EXPECT_EQ(query.Params().ParamByName(q("B")).Value().toInt(), 2);
    // With both values known and neither flagged for confirmation, the check passes.
    project.params[q("B")] = { 2, false };
    EXPECT_TRUE(ep.imp.CheckParamQuery(&query));
}

} // namespace

} // namespace timportertoolstest
