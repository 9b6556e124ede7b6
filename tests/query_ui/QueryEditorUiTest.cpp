// The query editor driven offscreen on SQLite and PostgreSQL: opened from the endpoint as the
// table tree opens it, two tables added from its object tree, linked, ticked and run, the rows
// read back from the result window's grid; two runs give two numbered result windows, "Close
// all" closes them and the numbering starts at 0 again; a text-only opening; a saved query
// edited modally with its text written back into the project's row.

#include "common/WindowUi.h"
#include "dbobjects/core/TListViewSQLCore.h"
#include "dbobjects/ui/TListViewSQL.h"
#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/TImporter.h"
#include "grid/ui/DBControls.h"
#include "grid/ui/TDBGridImport.h"
#include "grid/ui/TVerticalGrid.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/Error.h"
#include "query/QueryTestSupport.h"
#include "query/core/QueryEditorPresenter.h"
#include "query/core/TGeneric.h"
#include "query/core/TQueryManagerQV.h"
#include "query/core/TTableFieldsDlgCore.h"
#include "query/ui/QueryEditorDialogs.h"
#include "query/ui/TChildQuery.h"
#include "query/ui/TListQuerArch.h"
#include "query/ui/TListRuleSQL.h"
#include "query/ui/TQueryEdiitor_dlg.h"
#include "query/ui/TScrollBoxSQL.h"
#include "query_ui/QueryEditorFixture.h"
#include "sql/ui/CompletionPopup.h"
#include "sql/ui/TSynMemoSQL.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace queryeditoruitest {

using querytest::Server;

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

using queryeditorfixture::openEditor;

// Reads the text the grid displays, top to bottom, so comparing the returned list with an expected
// one checks the row order as well as the values. An empty grid gives an empty list.
QStringList gridColumn(TDBGridImport* grid, int column)
{
    QStringList values;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        values << grid->model()->index(r, column).data().toString();
    return values;
}

// Each row makes one instance of every EditorOnServer test. The name ends up in the test's own
// name, so it has to be unique and made of letters, digits or underscores only.
const Server kServers[] = {
    { "SQLite", nullptr, "SQLite" },
    { "PostgreSQL", "PG", "PG" },
    { "MariaDB", "MARIADB", "MySQL" },
    { "Firebird", "FB", "FB" },
};

// Gives each test its own pair of tables, customers and orders, on one server, with an importer
// already attached to the connection. Order 10 belongs to customer 1 and order 11 to customer 2,
// and the expected results below rest on these four rows.
class EditorOnServer : public ::testing::TestWithParam<Server> {
protected:
    void SetUp() override
    {
        const Server& s = GetParam();
        if (!querytest::openServer(s, conn, dir.path())) {
            SKIP_OR_FAIL_WITHOUT(std::optional<int>(), s.server);
        }
        // The random suffix keeps runs that share a server from meeting each other's tables. The
        // upper bound is exclusive, so it has six digits, from 100000 to 999998, as in
        // q81_cli_123456.
        const QString n = QString::number(QRandomGenerator::global()->bounded(100000, 999999));
        cli = q("q81_cli_") + n;
        ord = q("q81_ord_") + n;
        conn.ExecSQL(
            q("CREATE TABLE %1 (id INTEGER NOT NULL PRIMARY KEY, nome VARCHAR(20))").arg(cli));
        conn.ExecSQL(
            q("CREATE TABLE %1 (n INTEGER NOT NULL PRIMARY KEY, cliente INTEGER, importo INTEGER)")
                .arg(ord));
        conn.ExecSQL(q("INSERT INTO %1 VALUES (1, 'Rossi')").arg(cli));
        conn.ExecSQL(q("INSERT INTO %1 VALUES (2, 'Bianchi')").arg(cli));
        conn.ExecSQL(q("INSERT INTO %1 VALUES (10, 1, 100)").arg(ord));
        conn.ExecSQL(q("INSERT INTO %1 VALUES (11, 2, 250)").arg(ord));
        imp.Connection = &conn;
        imp.MasterDriver = q("CON");
        // The names are read only after both CREATE TABLE statements, otherwise the list would
        // lack the new tables and the loop below could not correct their spelling.
        imp.GetTableNames();
        // The names as the server keeps them (Firebird in capitals).
        for (QString* name : { &cli, &ord })
            for (const QString& t : imp.GetListTable()->Strings())
                if (t.compare(*name, Qt::CaseInsensitive) == 0)
                    *name = t;
    }
    // The field of the window as the server names it.
    static QString fieldOf(const TTableFieldsDlgCore& w, const char* name)
    {
        // The comparison ignores case and returns the window's own spelling, so a rule built from
        // the result matches the field on a server that changes the case of names.
        for (const FieldCheck& f : w.CheckListBox1)
            if (f.Name.compare(q(name), Qt::CaseInsensitive) == 0)
                return f.Name;
        // With no match the requested spelling comes back unchanged. The helper reports nothing
        // itself, so a missing field shows up only later, in the join that uses it.
        return q(name);
    }
    // Googletest runs this even when SetUp skipped or failed and when an ASSERT left the test
    // early, so it cannot assume that an editor, a connection or the tables exist.
    void TearDown() override
    {
        // The tests of this fixture leave their editor open and rely on this delete. It comes
        // first, while the connection and the tables that the editor works on are still there.
        if (TQueryEdiitor_dlg* e = openEditor())
            delete e;
        imp.Connection = nullptr;
        // Without a connection there are no tables to drop, as when SetUp found no server.
        if (!conn.Connected())
            return;
        for (const QString& t : { ord, cli }) {
            // Each drop has its own try, so a failure on the orders table still lets the customers
            // table go, and a table that was never created does not turn the cleanup into a test
            // failure.
            try {
                conn.ExecSQL(q("DROP TABLE ") + t);
            } catch (const plat::Error&) {
            }
        }
    }
    // Goes down from the tables group to the named table. A table that isn't found should be
    // caught by checking isValid() on the result before the index is used.
    QModelIndex tableNode(TListViewSQLCore& tree, const QString& table)
    {
        return tree.child(tree.group(QString(), ObjRole::TablesGroup), table);
    }

    // The order of these members matters: they are destroyed in reverse, so the importer goes
    // before the connection it points at, and the connection before the directory handed to
    // openServer.
    QTemporaryDir dir;
    plat::Connection conn;
    TImporter imp;
    QString cli, ord;
};

} // namespace

// Follows one query from the diagram to its result: the model gets two tables, a join and two
// ticks, the Query page turns them into text, and the run puts the rows into a child window and
// into the editor's own grid.
TEST_P(EditorOnServer, TwoTablesFromTheTreeLinkedTickedAndRun)
{
    testsupport::ScopedWindowUi ui({ q("TQueryEdiitor_dlg") }, registerQueryEditorDialogs);
    // "Crea nuova query con tabella attiva": the active table comes along.
    imp.CreateQueryTable(q("Q81"), cli, false, QString());
    TQueryEdiitor_dlg* dlg = openEditor();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->SearchOrg->text(), q("Q81"));
    dlg->StartUp();
    TQueryManagerQV& m = dlg->QueryManagerQV1();
    EXPECT_EQ(m.OrigineConnection, &conn);
    EXPECT_FALSE(m.UseLocalSQL);
    ASSERT_EQ(m.GetFormTable().size(), 1u) << "the table the opener named";
    // The second table from the object tree (a double click).
    TListViewSQLCore& tree = dlg->ListViewSQL1->core();
    const QModelIndex ordNode = tableNode(tree, ord);
    ASSERT_TRUE(ordNode.isValid());
    tree.DoubleClick(ordNode);
    // An ASSERT, because the two windows are taken by index just below. They stand in the order of
    // opening: the table named by the opener first, the one from the tree second.
    ASSERT_EQ(m.GetFormTable().size(), 2u);
    // Linked: the join the field drag makes, ORDERS.cliente = CLIENTI.id.
    const TTableFieldsDlgCore& cliWindow = *m.GetFormTable()[0];
    const TTableFieldsDlgCore& ordWindow = *m.GetFormTable()[1];
    tRuleQuery join(trqInnerJoin, ord, fieldOf(ordWindow, "cliente"), {}, {}, {});
    join.Table2 = cli;
    join.Field2 = fieldOf(cliWindow, "id");
    // The key joins both ends of the link with dots, for example
    // q81_ord_123456.cliente.q81_cli_123456.id, with the names spelled as the server keeps them.
    m.Rules.Insert(ord + u'.' + join.Field + u'.' + cli + u'.' + join.Field2, join);
    // Ticked: the customer's name and the amount only.
    for (const auto& w : m.GetFormTable())
        for (FieldCheck& f : w->CheckListBox1)
            f.Checked = f.Name.compare(q("nome"), Qt::CaseInsensitive) == 0
                || f.Name.compare(q("importo"), Qt::CaseInsensitive) == 0;
    // The rule and the ticks were written straight into the model, without the mouse actions that
    // normally bring them about, so the test has to ask for the refresh itself before it looks at
    // the rule list.
    m.UpdateSchema(true);
    m.InvalidateSchema();
    // The rule list under the pages shows the join as its one line.
    ASSERT_EQ(dlg->RuleList->count(), 1);
    EXPECT_TRUE(dlg->RuleList->item(0)->text().contains(q("JOIN")))
        << dlg->RuleList->item(0)->text().toStdString();
    // "Stampa schema" writes the diagram as a picture and hands it to the viewer.
    QString printed;
    // The opener is shared by the whole class, so the present one is kept and put back. The
    // replacement only records the file name and reports success, and no outside viewer starts.
    const auto opener = TScrollBoxSQL::pictureOpener();
    TScrollBoxSQL::pictureOpener() = [&printed](const QString& file) {
        printed = file;
        return true;
    };
    dlg->findChild<QAction*>(q("StampaSchema"))->trigger();
    // Restored before the first ASSERT that follows: a failing ASSERT returns at once and would
    // leave behind an opener holding a reference to the dead local string.
    TScrollBoxSQL::pictureOpener() = opener;
    ASSERT_FALSE(printed.isEmpty());
    // QImage is null when the file is missing or can't be decoded, so this proves that a real
    // picture was written.
    EXPECT_FALSE(QImage(printed).isNull());
    // The replaced opener leaves the file where it is, so the test removes it.
    QFile::remove(printed);
    // The Query page shows the text the diagram makes.
    dlg->PageControl1->setCurrentIndex(1);
    const QString sql = dlg->Memo1->text();
    EXPECT_TRUE(sql.contains(q("JOIN"))) << sql.toStdString();
    EXPECT_TRUE(dlg->ButtonEsegui->isEnabled());
    QTest::mouseClick(dlg->ButtonEsegui, Qt::LeftButton);
    ASSERT_EQ(dlg->ChildQueries().size(), 1u);
    TChildQuery* child = dlg->ChildQueries().begin()->second;
    EXPECT_EQ(child->ChildNumber, 0);
    // The title is the query on one line: simplified() turns line breaks and runs of blanks into
    // single spaces.
    EXPECT_EQ(child->windowTitle(), sql.simplified());
    // Two ticked fields must give two columns. The loop below reads columns 0 and 1, so it depends
    // on this check.
    ASSERT_EQ(child->GridOrg->model()->columnCount(), 2);
    QStringList rows;
    for (int r = 0; r < child->GridOrg->model()->rowCount(); ++r)
        rows << child->GridOrg->model()->index(r, 0).data().toString() + q("=")
                + child->GridOrg->model()->index(r, 1).data().toString();
    // Sorted here so that the test doesn't depend on the order in which a server returns the
    // joined rows. Order 10 gives Rossi=100 and order 11 gives Bianchi=250, and Bianchi sorts
    // first.
    rows.sort();
    EXPECT_EQ(rows, QStringList({ q("Bianchi=250"), q("Rossi=100") }));
    // The editor's own grid shows the last result too.
    EXPECT_EQ(dlg->GridOrg->model()->rowCount(), 2);
}

// The Query page says why the diagram gives no text: two tables that no join links, or no
// field ticked.
TEST_P(EditorOnServer, TheQueryPageSaysWhyTheDiagramGivesNoText)
{
    testsupport::ScopedWindowUi ui({ q("TQueryEdiitor_dlg") }, registerQueryEditorDialogs);
    imp.CreateQueryTable(q("Q104"), cli, false, QString());
    TQueryEdiitor_dlg* dlg = openEditor();
    ASSERT_NE(dlg, nullptr);
    dlg->StartUp();
    TQueryManagerQV& m = dlg->QueryManagerQV1();
    TListViewSQLCore& tree = dlg->ListViewSQL1->core();
    tree.DoubleClick(tableNode(tree, ord));
    ASSERT_EQ(m.GetFormTable().size(), 2u);
    // Both tables are in the diagram and no rule has been inserted, which is the first case: the
    // text stays empty and the note shows reason 0.
    m.UpdateSchema(true);
    dlg->PageControl1->setCurrentIndex(0);
    dlg->PageControl1->setCurrentIndex(1);
    EXPECT_TRUE(dlg->Memo1->text().isEmpty()) << dlg->Memo1->text().toStdString();
    // isHidden() asks about the label's own state. isVisible() would also depend on whether the
    // window and the page around it are showing.
    ASSERT_FALSE(dlg->GenerationNote->isHidden());
    EXPECT_EQ(dlg->GenerationNote->text(), TQueryManagerQV::SchemaReasonText(0));

    // With one table left no join is needed, so unticking all its fields leaves the missing
    // selection as the only obstacle, and the note must change to reason 1.
    m.RemoveTable(ord);
    for (FieldCheck& f : m.GetFormTable().front()->CheckListBox1)
        f.Checked = false;
    m.UpdateSchema(true);
    // The Query page is already current here, and QTabWidget signals nothing when the same index
    // is set again. Going through page 0 makes the return to page 1 a real change.
    dlg->PageControl1->setCurrentIndex(0);
    dlg->PageControl1->setCurrentIndex(1);
    EXPECT_TRUE(dlg->Memo1->text().isEmpty()) << dlg->Memo1->text().toStdString();
    ASSERT_FALSE(dlg->GenerationNote->isHidden());
    EXPECT_EQ(dlg->GenerationNote->text(), TQueryManagerQV::SchemaReasonText(1));
}

// Follows the numbering of the result windows through a whole session: 0 and 1 for the first runs,
// 2 after window 0 is closed, 3 for the run by F9, and 0 again once all are closed.
TEST_P(EditorOnServer, TwoRunsTwoNumberedWindowsCloseAllAndZeroAgain)
{
    testsupport::ScopedWindowUi ui({ q("TQueryEdiitor_dlg") }, registerQueryEditorDialogs);
    imp.NewQuery(QString());
    TQueryEdiitor_dlg* dlg = openEditor();
    ASSERT_NE(dlg, nullptr);
    dlg->StartUp();
    dlg->PageControl1->setCurrentIndex(1);
    // Typing makes the text the master.
    dlg->Memo1->setFocus();
    dlg->Memo1->setText(q("SELECT nome FROM %1 ORDER BY id").arg(cli));
    EXPECT_TRUE(dlg->DisableSchema->isChecked());
    EXPECT_TRUE(dlg->Esegui());
    // "Report record": the record view on the result grid's rows.
    dlg->RecordView->trigger();
    ASSERT_NE(dlg->GetRecordView(), nullptr);
    // The record view must share the data set of the result grid, not hold a copy of the rows, so
    // the pointers themselves are compared.
    EXPECT_EQ(dlg->GetRecordView()->RecordDataSet(), dlg->GridOrg->dataSet());
    dlg->GetRecordView()->hide();
    dlg->Memo1->setText(q("SELECT importo FROM %1 ORDER BY n").arg(ord));
    EXPECT_TRUE(dlg->Esegui());
    ASSERT_EQ(dlg->ChildQueries().size(), 2u);
    EXPECT_EQ(
        dlg->ChildQueries().at(0)->windowTitle(), q("SELECT nome FROM %1 ORDER BY id").arg(cli));
    EXPECT_EQ(gridColumn(dlg->ChildQueries().at(0)->GridOrg, 0),
        QStringList({ q("Rossi"), q("Bianchi") }));
    EXPECT_EQ(
        gridColumn(dlg->ChildQueries().at(1)->GridOrg, 0), QStringList({ q("100"), q("250") }));
    // Closing one window takes exactly its entry out.
    QPointer<TChildQuery> first = dlg->ChildQueries().at(0).data();
    first->close();
    QApplication::processEvents();
    EXPECT_EQ(dlg->ChildQueries().count(0), 0u);
    EXPECT_EQ(dlg->ChildQueries().count(1), 1u);
    // Window 0 is gone and window 1 is still open. The third run must take 2 and not fill the gap
    // at 0.
    EXPECT_TRUE(dlg->Esegui());
    EXPECT_EQ(dlg->ChildQueries().count(2), 1u) << "numbers go on while a window is open";
    // F9 in the editor runs the query, and only that: no date picker opens.
    QString modal;
    // Set before the key press because a modal dialog would block the test inside keyClick. The
    // timer would then fire in the dialog's own event loop, note its name and close it. If no
    // dialog opens, it fires in processEvents() below, finds nothing and leaves the name empty.
    QTimer::singleShot(0, [&modal] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            modal = w->objectName();
            w->close();
        }
    });
    dlg->activateWindow();
    dlg->Memo1->setFocus();
    QTest::keyClick(dlg->Memo1, Qt::Key_F9);
    QApplication::processEvents();
    EXPECT_TRUE(modal.isEmpty()) << modal.toStdString();
    EXPECT_EQ(dlg->ChildQueries().count(3), 1u) << "F9 ran the text";
    // Entry 0 is "Close all". The check on the next line follows without processing events, so the
    // map has to be empty as soon as the call returns.
    dlg->FinestreClick(0);
    EXPECT_TRUE(dlg->ChildQueries().empty());
    EXPECT_TRUE(dlg->Esegui());
    ASSERT_EQ(dlg->ChildQueries().size(), 1u);
    EXPECT_EQ(dlg->ChildQueries().begin()->first, 0) << "Close all: numbering from 0";
}

INSTANTIATE_TEST_SUITE_P(Servers, EditorOnServer, ::testing::ValuesIn(kServers),
    [](const ::testing::TestParamInfo<Server>& info) { return std::string(info.param.name); });

// Opens three editors from one importer on a CSV origin: an action query as text only, a statement
// of the destination, and a plain new query. Each editor is deleted before the next opens, so
// openEditor() can't pick up the old window.
TEST(QueryEditorOpening, TextOnlyShowsTheTextAloneAndFileOriginsStartInLocalSql)
{
    testsupport::ScopedWindowUi ui({ q("TQueryEdiitor_dlg") }, registerQueryEditorDialogs);
    QTemporaryDir dir;
    TImporter imp;
    imp.TipoFile = q("CSV");
    imp.MasterDriver = q("CDS");
    imp.PathDatabase = dir.path();
    // The third argument asks for the text-only opening. A table name is passed too, but it must
    // not reach the diagram, as the check for an empty table list below confirms.
    imp.CreateQueryTable(QString(), q("T"), true, q("UPDATE T SET A = 1"));
    TQueryEdiitor_dlg* dlg = openEditor();
    ASSERT_NE(dlg, nullptr);
    dlg->StartUp();
    EXPECT_EQ(dlg->Memo1->text(), q("UPDATE T SET A = 1"));
    EXPECT_FALSE(dlg->PageControl1->isTabVisible(0));
    EXPECT_EQ(dlg->PageControl1->currentIndex(), 1);
    EXPECT_TRUE(dlg->DisableSchema->isChecked());
    EXPECT_FALSE(dlg->SidePanel->isVisible());
    EXPECT_FALSE(dlg->SplitView->isVisible()) << "nor the side panel of query files";
    EXPECT_FALSE(dlg->QueryManagerQV1().UseLocalSQL) << "an action query runs on the endpoint";
    EXPECT_TRUE(dlg->QueryManagerQV1().GetFormTable().empty());
    EXPECT_FALSE(dlg->Button2->isHidden()) << "an origin saves into the project";
    delete dlg;
    // The destination's statement: "Salva nel progetto" hidden.
    imp.SetTipoLista(tlDestinazione);
    imp.CreateQueryTable(QString(), q("T"), true, q("DELETE FROM T"));
    dlg = openEditor();
    ASSERT_NE(dlg, nullptr);
    // Checked without StartUp(), so the button has to be hidden by the opening itself.
    EXPECT_TRUE(dlg->Button2->isHidden());
    delete dlg;
    imp.SetTipoLista(tlOrigine);
    // A plain new query on a file origin: local SQL, its label shown.
    imp.NewQuery(QString());
    dlg = openEditor();
    ASSERT_NE(dlg, nullptr);
    dlg->StartUp();
    EXPECT_TRUE(dlg->QueryManagerQV1().UseLocalSQL);
    EXPECT_FALSE(dlg->LocalSQL->isHidden());
    delete dlg;
}

// Covers the path from completion to the model: a table chosen in the popup of the editor must be
// added to the query's sources, after which its fields can be offered as well.
TEST(QueryEditorOpening, UnderLocalSqlACompletedTableBecomesASourceOfTheModel)
{
    testsupport::ScopedWindowUi ui({ q("TQueryEdiitor_dlg") }, registerQueryEditorDialogs);
    QTemporaryDir dir;
    {
        // The inner block closes the file, and so flushes it to disk, before the importer lists
        // the directory and reads it.
        QFile f(dir.filePath(q("CLIENTI.CSV")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ID;NOME\r\n1;Anna\r\n");
    }
    TImporter imp;
    imp.TipoFile = q("CSV");
    imp.MasterDriver = q("CDS");
    imp.PathDatabase = dir.path();
    imp.GetTableNames();
    ASSERT_TRUE(imp.GetListTable()->Contains(q("CLIENTI.CSV")));
    imp.NewQuery(QString());
    TQueryEdiitor_dlg* dlg = openEditor();
    ASSERT_NE(dlg, nullptr);
    dlg->StartUp();
    TQueryManagerQV& m = dlg->QueryManagerQV1();
    ASSERT_TRUE(m.UseLocalSQL);
    // Empty at the start, so the single source found later can only come from the completion.
    ASSERT_TRUE(m.GetQueryList().empty());
    dlg->PageControl1->setCurrentIndex(1);
    TSynMemoSQL* memo = dlg->Memo1;
    // Keyboard focus goes to a widget of the active window, so the editor is activated before the
    // memo asks for focus.
    QApplication::setActiveWindow(dlg);
    memo->setFocus();
    QTest::keyClicks(memo, "SELECT * FROM ");
    // F11 opens the table list. Typing "cli" then narrows it without regard to case, and Return
    // takes the entry.
    QTest::keyClick(memo, Qt::Key_F11);
    ASSERT_TRUE(memo->IsTableListOpen());
    QTest::keyClicks(memo, "cli");
    QTest::keyClick(memo, Qt::Key_Return);
    // Local SQL reads the model's sources only: the chosen table is one now.
    ASSERT_EQ(m.GetQueryList().size(), 1u);
    // The SQL name drops the extension: the file CLIENTI.CSV is queried as CLIENTI.
    EXPECT_EQ(m.GetQueryList().front()->SQLName, q("CLIENTI"));
    // Its name before a dot offers its fields.
    QTest::keyClicks(memo, " WHERE CLIENTI.");
    // The field list may open some time after the dot is typed. The loop runs the event loop in
    // steps of 10 ms and gives up after 300 of them, about three seconds, and the ASSERT that
    // follows reports the timeout.
    for (int i = 0; i < 300 && !memo->IsFieldListOpen(); ++i)
        QTest::qWait(10);
    ASSERT_TRUE(memo->IsFieldListOpen());
    EXPECT_TRUE(memo->Popup()->VisibleInserts().contains(q("NOME")));
    delete dlg;
}

TEST(QueryEditorOpening, MacroParamsAsksForTheDesignersParametersOfItsModel)
{
    testsupport::ScopedWindowUi ui({ q("TQueryEdiitor_dlg") }, registerQueryEditorDialogs);
    QTemporaryDir dir;
    TImporter imp;
    imp.TipoFile = q("CSV");
    imp.MasterDriver = q("CDS");
    imp.PathDatabase = dir.path();
    imp.NewQuery(QString());
    TQueryEdiitor_dlg* dlg = openEditor();
    ASSERT_NE(dlg, nullptr);
    // The answer is prepared before the action is triggered, so the parameter dialog is answered
    // by the test and recorded in questions() and doesn't wait for a user.
    ui->answerDialog(q("TParamsAddDlg"), {});
    auto* macro = dlg->findChild<QAction*>(q("MacroParams"));
    ASSERT_NE(macro, nullptr);
    macro->trigger();
    ASSERT_FALSE(ui->questions().empty());
    EXPECT_EQ(ui->questions().back().text, q("TParamsAddDlg"));
    // The dialog must receive this editor's own manager, so identity is compared. The cast brings
    // both sides to the same base pointer type.
    EXPECT_EQ(ui->questions().back().inputs.value(q("manager")).value<QObject*>(),
        static_cast<QObject*>(&dlg->QueryManagerQV1()));
    delete dlg;
}

// Takes a saved query through the modal editor and back. The editor's handler and the answer to
// the confirmation are both registered before EditQuery is called, since that call returns only
// after the editor has closed.
TEST(QueryEditorOpening, ASavedQueryIsEditedModallyAndItsTextWrittenBack)
{
    testsupport::ScopedWindowUi ui({ q("TQueryEdiitor_dlg") }, registerQueryEditorDialogs);
    QTemporaryDir dir;
    plat::Connection conn;
    ASSERT_TRUE(querytest::openServer({ "SQLite", nullptr, "SQLite" }, conn, dir.path()));
    TImporter imp;
    imp.Connection = &conn;
    imp.MasterDriver = q("CON");
    plat::MemTable queries;
    queries.FieldDefs().Add(q("NAME"), plat::FieldType::ftString, 60);
    queries.FieldDefs().Add(q("QUERY"), plat::FieldType::ftMemo);
    queries.FieldDefs().Add(q("USELocalSQL"), plat::FieldType::ftBoolean);
    queries.CreateDataSet();
    queries.AppendRecord({ q("Q81_SAVED"), q("SELECT 1"), false });
    QString seen;
    // Runs while EditQuery is still waiting, which is the only time the modal editor can be
    // reached. The old text is kept in a variable outside so it can be compared afterwards.
    ui->drive([&seen](QWidget* w) {
        auto* dlg = qobject_cast<TQueryEdiitor_dlg*>(w);
        ASSERT_NE(dlg, nullptr);
        seen = dlg->Memo1->text();
        EXPECT_EQ(dlg->PageControl1->currentIndex(), 1);
        // Loading a saved text, unlike typing one, must not switch the diagram off.
        EXPECT_FALSE(dlg->DisableSchema->isChecked());
        dlg->Memo1->setText(q("SELECT 2"));
        QTest::mouseClick(dlg->Button2, Qt::LeftButton);
    });
    // "Close the query manager?": yes, the text goes back.
    ui->answerConfirm(plat::Ui::Answer::Yes);
    imp.EditQuery(&queries, q("Q81_SAVED"), false);
    // Proves that the handler really ran. Otherwise none of the checks inside it would have been
    // made.
    EXPECT_TRUE(ui->allDriven());
    EXPECT_EQ(seen, q("SELECT 1"));
    EXPECT_EQ(queries.FieldByName(q("QUERY"))->AsString(), q("SELECT 2"));
    imp.Connection = nullptr;
}

} // namespace queryeditoruitest

namespace queryeditoruitest {

// Checks that ArchiveChanged follows real changes to the data only: moving between records and a
// declined delete leave it false, a confirmed delete sets it.
TEST(QueryArchive, MovingLeavesTheArchiveUnchangedDeletingARowChangesIt)
{
    testsupport::ScopedWindowUi ui({}, registerQueryEditorDialogs);
    plat::MemTable archive;
    archive.FieldDefs().Add(q("Name"), plat::FieldType::ftString, 80);
    archive.FieldDefs().Add(q("QUERY"), plat::FieldType::ftMemo);
    archive.CreateDataSet();
    archive.AppendRecord({ q("uno"), q("SELECT 1") });
    archive.AppendRecord({ q("due"), q("SELECT 2") });
    // Appending leaves the cursor on the last record. From the first one, Next and then First come
    // back to "uno", the record the delete is meant for.
    archive.First();
    // Declared after the archive, so the dialog is destroyed before the data set it shows.
    TListQuerArch dlg;
    dlg.SetArchive(&archive);
    dlg.show();
    QTest::mouseClick(dlg.DBNavigator1->button(TDBNavigator::nbNext), Qt::LeftButton);
    QTest::mouseClick(dlg.DBNavigator1->button(TDBNavigator::nbFirst), Qt::LeftButton);
    EXPECT_FALSE(dlg.ArchiveChanged);
    // The user declines the delete: nothing went.
    ui->answerConfirm(plat::Ui::Answer::No);
    QTest::mouseClick(dlg.DBNavigator1->button(TDBNavigator::nbDelete), Qt::LeftButton);
    EXPECT_FALSE(dlg.ArchiveChanged);
    EXPECT_EQ(archive.RecordCount(), 2);
    ui->answerConfirm(plat::Ui::Answer::Yes);
    QTest::mouseClick(dlg.DBNavigator1->button(TDBNavigator::nbDelete), Qt::LeftButton);
    EXPECT_TRUE(dlg.ArchiveChanged);
    EXPECT_EQ(archive.RecordCount(), 1);
    // "uno" was deleted, so the cursor now stands on the remaining record, and the grid must have
    // lost its row too.
    EXPECT_EQ(archive.FieldByName(q("Name"))->AsString(), q("due"));
    EXPECT_EQ(dlg.DBGridImport1->model()->rowCount(), 1);
}

} // namespace queryeditoruitest

namespace queryeditoruitest {

// Groups the editor's actions by shortcut and expects one action for each key. Qt treats a key
// shared by two active actions as ambiguous and triggers neither of them.
TEST(QueryEditorKeys, EveryShortcutServesOneCommand)
{
    TQueryEdiitor_dlg dlg;
    QMap<QString, QStringList> byKey;
    // The search goes through all levels of children, so actions owned by nested widgets count
    // too, and an action with several shortcuts is entered under each of them.
    for (QAction* a : dlg.findChildren<QAction*>())
        for (const QKeySequence& k : a->shortcuts())
            if (!k.isEmpty())
                byKey[k.toString()] << a->text();
    for (auto it = byKey.cbegin(); it != byKey.cend(); ++it)
        EXPECT_EQ(it.value().size(), 1)
            << it.key().toStdString() << ": " << it.value().join(", ").toStdString();
    // Looked up with the same toString() form that built the map. A key with no action gives an
    // empty list, so this also fails if F9 is not assigned at all.
    EXPECT_EQ(
        byKey.value(QKeySequence(Qt::Key_F9).toString()), QStringList { dlg.Execute1->text() });
    // The standard key is resolved for the platform, so the test doesn't fix a particular
    // combination.
    EXPECT_EQ(byKey.value(QKeySequence(QKeySequence::SelectAll).toString()),
        QStringList { dlg.SelectAll->text() });
    EXPECT_TRUE(dlg.AliasAction->shortcut().isEmpty());
}

} // namespace queryeditoruitest
