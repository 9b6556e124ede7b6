// The browsing opens beyond delimited files and databases: XML files and remote tables read
// into a viewer (the endpoint's own datasets untouched), the structure open of the comparison
// tools, and saved queries that run on the remote-table server (the tests' server, through
// the real client).

#include "EndpointFixture.h"
#include "FakeProject.h"
#include "OpenSaveSupport.h"
#include "common/RemoteTableServer.h"
#include "common/TestFiles.h"
#include "common/TestSupport.h"
#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/StatusSink.h"
#include "endpoints/core/TableViewer.h"
#include "engine/core/WebRemoteTableClient.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LongTask.h"
#include "platform/ui/ScriptedUi.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using opensave::RecordingSource;
using plat::ScopedScriptedUi;

namespace timporterbrowsetest {

using testsupport::q;
using testsupport::writeFile;

namespace {

// Opens tables through an endpoint from XML and CSV files, SQLite databases and the remote server,
// then checks where the rows landed: in the caller's viewer, in the endpoint's own dataset, or
// nowhere after a failure. Each test sets up a scripted UI, then a project, then the endpoint that
// points at that project, so the endpoint is destroyed before the project. The endpoint is
// activated before its kind is chosen, and its path or connection is set before the open. A viewer
// bundles a row table, a data source and an optional label, which the tests read back afterwards.
// Remote tests also inspect the recorded requests, and failures are read from return values,
// OpenError or the scripted UI's questions.
struct Label : StatusSink {
    QString value;
    void setText(const QString& t) override { value = t; }
    QString text() const override { return value; }
};

TEST(TImporterBrowse, ViewerReadsXmlFiles)
{
    ScopedScriptedUi ui;
    QTemporaryDir dir;
    writeFile(dir.filePath(q("clienti.xml")),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><r><ID>1</ID><NOME>Anna</NOME></r>"
        "<r><ID>2</ID><NOME>Bruno</NOME></r></root>");
    FakeProject project;
    EndpointFixture ep;
    ep.imp.ImportManager = &project;
    ep.imp.SetActive(true);
    ep.chooseKind("XML Connector");
    ep.imp.PathDatabase = dir.path();
    // The label checked below carries the lower-case name passed to OpenTable, not this upper-case
    // one.
    ep.imp.TableName = q("CLIENTI.XML");

    plat::MemTable rows;
    Label label;
    RecordingSource source;
    TableViewer viewer { &rows, &source, &label };
    ASSERT_TRUE(ep.imp.OpenTable(q("clienti.xml"), &viewer, -1, true));
    EXPECT_EQ(rows.RecordCount(), 2);
    ASSERT_NE(rows.FindField(q("NOME")), nullptr);
    // Moving to the last record and finding Bruno there shows that both records were read, in file
    // order.
    rows.Last();
    EXPECT_EQ(rows.FieldByName(q("NOME"))->AsString(), q("Bruno"));
    EXPECT_EQ(label.value, q("clienti.xml[") + dir.path() + u']');
    EXPECT_EQ(source.dataSet(), &rows);
    // The rows went to the viewer's table, so the endpoint's own dataset must still be closed.
    EXPECT_FALSE(ep.imp.DataSet->Active());
    // A missing file reads nothing.
    EXPECT_FALSE(ep.imp.OpenTable(q("nessuno.xml"), &viewer, -1, true));
}

// The remote-table server of the tests with its CLIENTI table, and the real client installed.
struct RemoteServer {
    RemoteServer()
        : server(dir.filePath(q("remote.db")))
    {
        // The client is installed after the server member has been built and removed in the
        // destructor's body, which runs before the members go. It is therefore never installed
        // without a live server behind it.
        WebRemoteTableClient::install();
        // Three rows, two of them in Roma: a full read must give 3 and the saved query on CITTA
        // must give 2.
        server.exec(q("CREATE TABLE CLIENTI (ID INTEGER, NOME VARCHAR(40), CITTA VARCHAR(20))"));
        server.exec(q("INSERT INTO CLIENTI VALUES (1, 'Anna', 'Roma'), (2, 'Bruno', 'Roma'), "
                      "(3, 'Carla', 'Milano')"));
    }
    ~RemoteServer() { WebRemoteTableClient::uninstall(); }
    // Must stay ahead of server: the server's initializer takes its file path from dir, and
    // reverse destruction lets the server go before its directory is removed.
    QTemporaryDir dir;
    remoteserver::RemoteTableServer server;
};

TEST(TImporterBrowse, ViewerReadsRemoteTablesTheServerListed)
{
    ScopedScriptedUi ui;
    RemoteServer remote;
    FakeProject project;
    EndpointFixture ep;
    ep.imp.ImportManager = &project;
    ep.imp.SetActive(true);
    ep.chooseKind("REST BRENVALE");
    ep.imp.ConnessioneRest = remote.server.connection();
    // Smaller than the three rows of the table, so a viewer read that honoured the paging would
    // show up as a page value in the request.
    ep.imp.PaginazioneRest = 2;
    // Fills the list of known tables by hand. The open asks for "clienti", yet the command sent
    // must spell it CLIENTI, so the match ignores case.
    ep.imp.ListTable->Add(q("CLIENTI"));

    plat::MemTable rows;
    RecordingSource source;
    // No label here: the read has to work with a viewer that has nowhere to show a caption.
    TableViewer viewer { &rows, &source, nullptr };
    ASSERT_TRUE(ep.imp.OpenTable(q("clienti"), &viewer, -1, true));
    // Stops the test when nothing was received, since last() below needs at least one request.
    ASSERT_EQ(remote.server.received.size(), 1);
    EXPECT_EQ(remote.server.received.last().command, q("SELECT * FROM CLIENTI"));
    // One request brings every row: no paging.
    EXPECT_FALSE(remote.server.received.last().values.contains(q("page")));
    EXPECT_EQ(rows.RecordCount(), 3);
    EXPECT_EQ(source.dataSet(), &rows);
    EXPECT_EQ(project.avvioCaptions, 1);
    // The open leaves no remote table object behind on the endpoint once the rows are in the
    // viewer.
    EXPECT_EQ(ep.imp.RemoteTable, nullptr);

    // A name the server did not list is not sent; a failed fetch is told, not raised.
    EXPECT_FALSE(ep.imp.OpenTable(q("ALTRO"), &viewer, -1, true));
    // The count is still 1, so the unknown name was refused before any request was made.
    EXPECT_EQ(remote.server.received.size(), 1);
    remote.server.exec(q("DROP TABLE CLIENTI"));
    // CLIENTI is still in the endpoint's list, so this request does go out and fails on the
    // server. The open returns false and the server's own text reaches the user.
    EXPECT_FALSE(ep.imp.OpenTable(q("CLIENTI"), &viewer, -1, true));
    ASSERT_FALSE(ui->questions().empty());
    EXPECT_TRUE(ui->questions().back().text.contains(q("no such table: CLIENTI")))
        << ui->questions().back().text.toStdString();
}

TEST(TImporterBrowse, StructureOpenOfEachKind)
{
    ScopedScriptedUi ui;
    QTemporaryDir dir;
    FakeProject project;

    // A delimited file: read whole, checked for its row count, no table-change notice.
    QByteArray csv = "ID;NOME\r\n";
    // Rows 0 to 4 under one header line: the count of 5 expected below leaves the header out.
    for (int i = 0; i < 5; ++i)
        csv += QByteArray::number(i) + ";n\r\n";
    writeFile(dir.filePath(q("clienti.csv")), csv);
    EndpointFixture ep;
    ep.imp.ImportManager = &project;
    ep.imp.SetActive(true);
    ep.chooseKind("CSV,TXT");
    ep.imp.PathDatabase = dir.path();
    ep.imp.TableName = q("CLIENTI.CSV");
    // reported starts at -1, a value no row count can have, so finding -1 afterwards means the
    // row-count handler was not called.
    int before = 0, after = 0, reported = -1;
    // The two notices are counted apart because this open must skip the first and still send the
    // second exactly once.
    ep.imp.OnTableChange = [&](QObject*) { ++before; };
    ep.imp.OnAfterTableChange = [&](QObject*) { ++after; };
    ep.imp.OnFixCSVErrorNRecord = [&](QObject*, const QString&, int n) { reported = n; };
    ep.imp.OpenTableCheck(ep.imp.TableName);
    EXPECT_EQ(before, 0);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(ep.imp.DataSet->RecordCount(), 5);
    EXPECT_EQ(reported, -1);
    EXPECT_EQ(project.avvioCaptions, 0);

    // A database destination: one row at most, and only a table of the user's.
    EndpointFixture db("ImporterDest", tlDestinazione);
    db.imp.ImportManager = &project;
    db.imp.SetActive(true);
    db.chooseKind("SQLLite Native");
    db.imp.Connection->setParamValue(q("Database"), dir.filePath(q("c.db")));
    db.imp.Connection->Open();
    // The space in the name makes quoting necessary in SQL. TableName is given without quotes
    // below, so the open has to add them itself.
    db.imp.Connection->ExecSQL(q("CREATE TABLE \"Clienti x\" (ID INTEGER, NOME TEXT)"));
    db.imp.Connection->ExecSQL(q("INSERT INTO \"Clienti x\" VALUES (1, 'a'), (2, 'b'), (3, 'c')"));
    db.imp.GetTableNames();
    // SQLite makes sqlite_sequence when a table uses AUTOINCREMENT, and this one does not, so the
    // name is put in the system list by hand.
    db.imp.ListSysTable->Add(q("sqlite_sequence"));
    db.imp.TableName = q("Clienti x");
    db.imp.OpenTableCheck(db.imp.TableName);
    EXPECT_TRUE(db.imp.OpenError.isEmpty()) << db.imp.OpenError.toStdString();
    // One of the three inserted rows is loaded, with both columns: enough to compare structures
    // without reading the data.
    EXPECT_EQ(db.imp.DataSet->RecordCount(), 1);
    EXPECT_EQ(db.imp.DataSet->FieldCount(), 2);
    // The project is shared with the CSV endpoint above, so this zero covers both opens.
    EXPECT_EQ(project.avvioCaptions, 0);
    db.imp.TableName = q("sqlite_sequence");
    db.imp.OpenTableCheck(db.imp.TableName);
    // The refusal is reported through OpenError rather than thrown, and the dataset opened for the
    // previous table is closed as well.
    EXPECT_FALSE(db.imp.OpenError.isEmpty());
    EXPECT_FALSE(db.imp.DataSet->Active());
}

// A project whose saved queries live in an in-memory table. The constructor defines the columns
// and opens it empty; add then writes one query per row, and GetSavedQueries hands out that same
// table.
struct SavedQueries : FakeProject {
    plat::MemTable table;
    // The overridden method is const but returns a table that callers can move through, hence the
    // cast. It is well defined because the object the test makes is not const.
    plat::MemTable* GetSavedQueries() const override { return const_cast<plat::MemTable*>(&table); }
    SavedQueries()
    {
        table.FieldDefs().Add(q("NAME"), plat::FieldType::ftWideString, 60);
        table.FieldDefs().Add(q("REGOLE"), plat::FieldType::ftWideMemo);
        table.FieldDefs().Add(q("QUERY"), plat::FieldType::ftWideMemo);
        // The field definitions have to be in place first, as this call builds and opens the table
        // from them.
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

TEST(TImporterBrowse, SavedQueryRunsOnTheRemoteServer)
{
    ScopedScriptedUi ui;
    RemoteServer remote;
    SavedQueries project;
    project.add("Clienti Roma", "0\r\n",
        "SELECT * FROM CLIENTI WHERE CITTA = '%CITTA%' AND 'A&B' <> '' ORDER BY ID");
    // The key includes the percent signs, so '%CITTA%' becomes 'Roma' with the quotes of the query
    // kept around it.
    project.vars[q("%CITTA%")] = q("Roma");
    // Declared before the endpoint because the endpoint keeps a pointer to it and is destroyed
    // first.
    RecordingSource source;
    EndpointFixture ep;
    ep.imp.ImportManager = &project;
    ep.imp.DataSource = &source;
    ep.imp.SetActive(true);
    ep.chooseKind("REST BRENVALE");
    ep.imp.ConnessioneRest = remote.server.connection();
    ep.imp.PaginazioneRest = 1;
    // The query was saved as "Clienti Roma"; asking for it in lower case checks that the lookup
    // ignores case.
    ep.imp.ForceOpenTableR(q("clienti roma"), false);
    // The macro-filled text arrives as written ("&" included), paged as the endpoint says.
    EXPECT_EQ(remote.server.received.first().command,
        q("SELECT * FROM CLIENTI WHERE CITTA = 'Roma' AND 'A&B' <> '' ORDER BY ID"));
    EXPECT_EQ(remote.server.received.first().values.value(q("page")), q("1"));
    ASSERT_TRUE(ep.imp.DataSet->Active());
    // Anna and Bruno match; Carla, in Milano, is filtered out. Both rows arrive although the first
    // request was for page 1 under a paging setting of 1.
    EXPECT_EQ(ep.imp.DataSet->RecordCount(), 2);
    EXPECT_EQ(source.dataSet(), ep.imp.DataSet);

    // A failed fetch is told in a message and leaves the table closed.
    remote.server.exec(q("DROP TABLE CLIENTI"));
    ep.imp.ForceOpenTableR(q("clienti roma"), false);
    // The dataset was open with two rows from the first run, so the failed run must close it and
    // not leave the old result on show.
    EXPECT_FALSE(ep.imp.DataSet->Active());
    ASSERT_FALSE(ui->questions().empty());
    EXPECT_TRUE(ui->questions().back().text.contains(q("no such table: CLIENTI")));
}

// A database table read into the viewer shows its first block at once (the viewer bound, the
// label set) and then holds every row, on its first; a cancel amid the rows leaves the viewer
// without a table.
TEST(TImporterBrowse, ViewerShowsADatabaseTablesFirstBlockThenEveryRow)
{
    ScopedScriptedUi ui;
    QTemporaryDir dir;
    FakeProject project;
    EndpointFixture ep;
    ep.imp.ImportManager = &project;
    ep.imp.SetActive(true);
    ep.chooseKind("SQLLite Native");
    ep.imp.PathDatabase = dir.filePath(q("v.db"));
    ep.imp.Connection->setParamValue(q("Database"), dir.filePath(q("v.db")));
    ep.imp.Connection->Open();
    const int total = 20000;
    // The recursive query counts from 1 to 20000 and uses the counter as ID, so the first row has
    // ID 1 and the row count is known exactly.
    ep.imp.Connection->ExecSQL(q("CREATE TABLE GRANDE AS WITH RECURSIVE n(x) AS (SELECT 1 UNION "
                                 "ALL SELECT x + 1 FROM n WHERE x < ")
        + QString::number(total) + q(") SELECT x AS ID, 'Nome ' || x AS NOME FROM n"));
    // Ends a transaction the statement above may have left open; Commit is called only when there
    // is one.
    if (ep.imp.Connection->InTransaction())
        ep.imp.Connection->Commit();
    if (!ep.imp.ListTable->Strings().contains(q("GRANDE")))
        ep.imp.ListTable->Add(q("GRANDE"));

    plat::MemTable rows;
    Label label;
    RecordingSource source;
    TableViewer viewer { &rows, &source, &label };
    // What a user would see at one progress call. A closed table is noted as -1 rows, to keep it
    // apart from an open one with 0.
    struct Look {
        plat::DataSet* bound;
        int rows;
        QString label;
    };
    std::vector<Look> looks;
    // Zero means no cancel: a look is stored before the comparison, so the count is at least 1 and
    // never equals 0.
    int cancelAt = 0;
    struct Task : plat::LongTask {
        std::function<bool()> look;
        bool progress(qint64, qint64) override { return look(); }
    };
    // The factory is global and the lambda refers to this test's locals, so it must be taken out
    // before they go.
    plat::LongTask::factory() = [&](const QString&) {
        auto t = std::make_unique<Task>();
        t->look = [&] {
            looks.push_back(
                { source.dataSet(), rows.Active() ? rows.RecordCount() : -1, label.value });
            return int(looks.size()) != cancelAt;
        };
        return t;
    };
    // Clears the factory on every way out, a failed ASSERT included. Declared after the locals the
    // lambda refers to, it is destroyed before them.
    struct Uninstall {
        ~Uninstall() { plat::LongTask::factory() = {}; }
    } uninstall;

    ASSERT_TRUE(ep.imp.OpenTable(q("GRANDE"), &viewer, -1, true));
    // At least two progress calls are needed here, or the cancel at the second call further down
    // would never be reached.
    ASSERT_GE(looks.size(), 2u);
    EXPECT_EQ(looks.front().bound, &rows);
    EXPECT_GT(looks.front().rows, 0);
    // Fewer rows than the total proves that the first look came while the read was still going on.
    EXPECT_LT(looks.front().rows, total);
    EXPECT_FALSE(looks.front().label.isEmpty());
    EXPECT_EQ(rows.RecordCount(), total);
    EXPECT_EQ(rows.RecNo(), 1);
    EXPECT_EQ(rows.FieldByName(q("ID"))->AsInteger(), 1);
    EXPECT_EQ(source.dataSet(), &rows);

    // The cancel counts stored looks, so the list must start empty: the first call has size 1 and
    // goes on, the second has size 2 and returns false.
    looks.clear();
    cancelAt = 2;
    EXPECT_FALSE(ep.imp.OpenTable(q("GRANDE"), &viewer, -1, true));
    // Exactly two looks, so progress is not asked again after the cancel.
    EXPECT_EQ(looks.size(), 2u);
    EXPECT_FALSE(rows.Active());
    EXPECT_EQ(source.dataSet(), nullptr);
}

// A table whose rows fail to read after its first block (an origin's, a destination's, one read
// into the viewer) is not left open with the rows read before the failure: no part of the table
// stands for the whole.
TEST(TImporterBrowse, ATableThatFailsAmidItsRowsIsNotLeftOpenInPart)
{
    for (const TTipoLista side : { tlOrigine, tlDestinazione }) {
        for (const bool intoViewer : { false, true }) {
            // Leaves three of the four combinations: an origin with and without a viewer, and a
            // destination without one.
            if (side == tlDestinazione && intoViewer)
                continue;
            SCOPED_TRACE(side == tlOrigine ? (intoViewer ? "viewer" : "origin") : "destination");
            ScopedScriptedUi ui;
            QTemporaryDir dir;
            FakeProject project;
            EndpointFixture ep(side == tlOrigine ? "ImporterOrg" : "ImporterDest", side);
            ep.imp.ImportManager = &project;
            ep.imp.SetActive(true);
            ep.chooseKind("SQLLite Native");
            ep.imp.PathDatabase = dir.filePath(q("f.db"));
            ep.imp.Connection->setParamValue(q("Database"), dir.filePath(q("f.db")));
            ep.imp.Connection->Open();
            // Row 3000, past the first block, overflows while it is read.
            ep.imp.Connection->ExecSQL(
                q("CREATE VIEW FAILS AS WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                  "FROM n WHERE x < 8000) SELECT x AS ID, CASE WHEN x = 3000 THEN "
                  "abs(-9223372036854775807 - 1) ELSE x END AS V FROM n"));
            if (ep.imp.Connection->InTransaction())
                ep.imp.Connection->Commit();
            if (!ep.imp.ListTable->Strings().contains(q("FAILS")))
                ep.imp.ListTable->Add(q("FAILS"));

            plat::MemTable rows;
            Label label;
            RecordingSource source;
            TableViewer viewer { &rows, &source, &label };
            // Starts as true so that the check below passes only if the open returned false or
            // threw; both outcomes are accepted.
            bool opened = true;
            try {
                // A view is evaluated as its rows are fetched, so the read starts well. At row
                // 3000 abs gets the lowest 64-bit integer, which has no positive counterpart, and
                // SQLite reports an integer overflow.
                opened = ep.imp.OpenTable(q("FAILS"), intoViewer ? &viewer : nullptr, -1, true);
            } catch (const plat::Error&) {
                opened = false;
            }
            EXPECT_FALSE(opened);
            if (intoViewer) {
                // An open but empty table is accepted; an open table with some of the rows is not.
                EXPECT_FALSE(rows.Active() && rows.RecordCount() > 0);
            } else {
                // Either object could be holding the rows, so both are checked. The null test
                // comes first because either pointer may be null.
                for (plat::DataSet* ds : { static_cast<plat::DataSet*>(ep.imp.DataSet),
                         static_cast<plat::DataSet*>(ep.imp.Query) })
                    EXPECT_FALSE(ds && ds->Active() && ds->RecordCount() > 0)
                        << (ds && ds->Active() ? ds->RecordCount() : -1);
            }
        }
    }
}

} // namespace

} // namespace timporterbrowsetest
