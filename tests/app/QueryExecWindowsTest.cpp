// The parameter form, the output-parameter viewer and the values window, opened offscreen
// from the roads that reach them: the query model's run (rows of each type typed, bound, run
// and kept as rules), a saved query opened as the origin (the form, a scripted answer and a
// run nobody watches), the table tree's double click on a stored procedure (PostgreSQL and
// Firebird, the outputs in the viewer) and the origin field list's "Mostra tutti i valori
// del Campo".
#include "app/lib/AppDialogs.h"
#include "app/lib/MainWindow.h"
#include "common/RemoteTableServer.h"
#include "common/TestSupport.h"
#include "common/WindowUi.h"
#include "dbobjects/core/TImportInfo.h"
#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/SampleProject.h"
#include "engine/core/WebRemoteTableClient.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/FormatSettings.h"
#include "project/core/TImportManager.h"
#include "query/core/TQueryManagerQV.h"
#include "query/ui/TFitsParamQV.h"
#include "query/ui/TPanelQV.h"
#include "query/ui/TShowFieldValue_dlg.h"
#include "query/ui/TShowParams.h"
#include "widgets/core/TListBoxField.h"
#include "widgets/core/TTreeViewImpCore.h"
#include "widgets/ui/FieldListView.h"
#include "widgets/ui/ImportLists.h"
#include "widgets/ui/TTreeViewImp.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <gtest/gtest.h>

namespace queryexecwindowstest {

using paramrows::RowType;
using testsupport::q;

namespace {

// Puts the main window on the sample project, with the test's own window answers, and lets a test
// move the origin to SQLite or to a database server before it queues its drivers. Each test builds
// its own Bench, so tables and saved queries added to the sample do not reach the next test.
struct Bench {
    Bench()
    {
        plat::installSqliteFilterEvaluator();
        project = SampleProject::write(dir.path(), 12);
        w.show();
        // Queued before the trigger, because the open action asks for the file while it runs.
        ui->answerFile(project);
        w.action(q("open"))->trigger();
        w.showProjectPages();
        // The settings are global to the process, so the old ones are kept for the destructor.
        // Italian settings make the comma the decimal separator, which the "1,5" expected in the
        // decimal row depends on.
        saved = plat::formatSettings();
        plat::formatSettings() = plat::FormatSettings::italian();
    }
    // Runs before the members are destroyed, so the window is already torn down under the restored
    // settings.
    ~Bench() { plat::formatSettings() = saved; }
    QString database() const { return dir.filePath(q("sample.sqlite")); }
    // Picks the kind in the origin's driver list and records it in TipoDriver. A kind the list
    // does not offer fails the test, but ASSERT_TRUE leaves only this helper: TipoDriver keeps its
    // old value and the caller carries on.
    void originOn(const char* kind)
    {
        TImporter& org = *w.ImporterOrg;
        auto* kinds = dynamic_cast<ChoiceListModel*>(org.GetOrgDriver());
        ASSERT_TRUE(kinds && kinds->choose(q(kind)));
        org.TipoDriver = q(kind);
    }
    void originOnSqlite()
    {
        originOn("SQLLite Native");
        TImporter& org = *w.ImporterOrg;
        // The path goes both to the endpoint and to its connection, so the two name the same file
        // when the connection opens.
        org.PathDatabase = database();
        org.Connection->setParamValue(q("Database"), database());
        org.Connection->Open();
    }
    // False when the server is not running.
    bool originOnServer(const char* kind, const char* server)
    {
        // Looked up before anything is changed: without settings the origin stays as the sample
        // project left it and the caller can skip.
        const auto settings = testsupport::serverSettings(q(server));
        if (!settings)
            return false;
        originOn(kind);
        plat::Connection& c = *w.ImporterOrg->Connection;
        // Closed first, so that the Open below connects with the new parameters and not on a
        // session made with the old ones.
        c.Close();
        c.setParamValue(q("Server"), settings->host);
        c.setParamValue(q("Port"), QString::number(settings->port));
        c.setParamValue(q("Database"), settings->database);
        c.setParamValue(q("User_Name"), settings->user);
        c.setParamValue(q("Password"), settings->password);
        c.Open();
        return true;
    }
    // Adds a row to the project's query table, under the name that ForceOpenTableR is later given.
    // Post is needed to store the appended row.
    void addSavedQuery(const char* name, const QString& sql)
    {
        plat::MemTable& queries = *w.ImportManager1->tblQuery;
        queries.Append();
        queries.FieldByName(q("Name"))->setValue(q(name));
        queries.FieldByName(q("REGOLE"))->setValue(QByteArray("0\r\n"));
        queries.FieldByName(q("QUERY"))->setValue(sql);
        queries.Post();
    }

    // The order of these members matters. The folders and the scripted windows exist before the
    // main window is constructed and outlive it, and the temporary folder is removed only after
    // the window is gone.
    testsupport::ScopedFolders folders;
    testsupport::ScopedWindowUi ui { { q("TFitsParamQV"), q("TShowParams"),
                                         q("TShowFieldValue_dlg") },
        [](plat::QtUi& qt) { registerAppDialogs(qt); } };
    QTemporaryDir dir;
    QString project;
    MainWindow w;
    plat::FormatSettings saved;
};

// Closes the window at the end of a driver, also when an assertion left it early.
struct CloseGuard {
    QWidget* w;
    // ASSERT macros return from the driver's lambda, so the closing sits in a destructor, which
    // runs on that path too. A window that the driver already closed is no longer visible and is
    // not rejected a second time.
    ~CloseGuard()
    {
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
            d->reject();
    }
};

// Returns the first row whose name matches exactly, case included, or null. The drivers use the
// result at once, so the name must be a parameter of the query being run.
TPanelQV* rowOf(TFitsParamQV* d, const char* name)
{
    for (TPanelQV* r : d->rows())
        if (r->GetName() == q(name))
            return r;
    return nullptr;
}

// Chooses a type in the row's caption menu, as a right click on the caption offers it.
void chooseType(TPanelQV* row, RowType type)
{
    // Emitting the signal stands in for the right click. The row must have its TypeMenu child by
    // the time the emit returns, since it is looked up on the next line.
    emit row->Caption->customContextMenuRequested(QPoint(2, 2));
    auto* menu = row->findChild<QMenu*>(q("TypeMenu"));
    ASSERT_NE(menu, nullptr);
    // The type's enum value is used as the menu position, so the menu entries have to stay in the
    // order of RowType.
    menu->actions().at(int(type))->trigger();
    // Triggering an action from code does not close the menu that shows it.
    menu->close();
}

} // namespace

// Covers one parameter of each type in a single statement: the driver types the values, runs the
// query from the form and leaves, then the result row and the stored rules are checked against
// what was typed.
TEST(QueryExecWindows, RowsOfEachTypeTypedBoundRunAndKeptAsRules)
{
    Bench b;
    b.originOnSqlite();
    TQueryManagerQV& m = *b.w.QueryManagerQV1;
    m.Importer = b.w.ImporterOrg;
    m.OrigineConnection = b.w.ImporterOrg->Connection;
    m.UseLocalSQL = false;
    QStringList captions;
    bool confirmHidden = false;
    // Queued here and run when ExecuteSQL below opens the form. What it sees is kept in the
    // captured locals, so that it can be checked after the call returns.
    b.ui->drive([&](QWidget* w) {
        CloseGuard guard { w };
        auto* d = qobject_cast<TFitsParamQV*>(w);
        ASSERT_NE(d, nullptr);
        confirmHidden = !d->BtConferma->isVisible();
        // One row per parameter: S, I, F, D, T, DT, B and E. Stopping here on another count keeps
        // the row lookups below from returning null.
        ASSERT_EQ(d->rows().size(), 8u);
        chooseType(rowOf(d, "I"), RowType::Integer);
        chooseType(rowOf(d, "F"), RowType::Float);
        chooseType(rowOf(d, "D"), RowType::Date);
        chooseType(rowOf(d, "T"), RowType::Time);
        chooseType(rowOf(d, "DT"), RowType::DateTime);
        chooseType(rowOf(d, "B"), RowType::Bool);
        // Read after the types are chosen. S and E were not touched, so their captions show the
        // default, String.
        for (TPanelQV* r : d->rows())
            captions << r->Caption->text();
        // The apostrophe would end a quoted SQL literal early, so reading it back unchanged shows
        // that the value was bound.
        QTest::keyClicks(rowOf(d, "S")->Edit, q("O'Neil"));
        // The integer row drops the letter: "7x" leaves "7".
        QTest::keyClicks(rowOf(d, "I")->Edit, q("7x"));
        // "." typed in a decimal row becomes the locale's separator; a letter is not taken.
        QTest::keyClicks(rowOf(d, "F")->Edit, q("1.x5"));
        rowOf(d, "D")->DatePicker->setDate(QDate(2024, 3, 5));
        rowOf(d, "T")->TimePicker->setTime(QTime(14, 30, 15));
        // A DateTime row takes its value from both pickers, where the Date and Time rows above use
        // one each.
        rowOf(d, "DT")->DatePicker->setDate(QDate(2024, 3, 6));
        rowOf(d, "DT")->TimePicker->setTime(QTime(8, 5, 0));
        rowOf(d, "B")->Check->setChecked(true);
        EXPECT_EQ(rowOf(d, "I")->Edit->text(), q("7"));
        EXPECT_EQ(rowOf(d, "F")->Edit->text(), q("1,5"));
        // Ticked before the run, as the GetParamQuery checks at the end read the values this
        // option keeps.
        d->CheckRegola->setChecked(true);
        // The query runs while the form stays open, so the error label can be checked before
        // BtAnnulla closes it.
        QTest::mouseClick(d->BtEsegui, Qt::LeftButton);
        EXPECT_FALSE(d->LabelError->isVisible()) << d->LabelError->text().toStdString();
        QTest::mouseClick(d->BtAnnulla, Qt::LeftButton);
    });
    // True although the form was left through BtAnnulla: the run had already been made from inside
    // it.
    ASSERT_TRUE(m.ExecuteSQL(q("SELECT :S AS S, :I AS I, :F AS F, :D AS D, :T AS T, :DT AS DT, "
                               ":B AS B, :E AS E")));
    EXPECT_TRUE(b.ui->allDriven());
    EXPECT_TRUE(confirmHidden);
    EXPECT_EQ(captions,
        (QStringList { q("S [String]"), q("I [Integer]"), q("F [Float]"), q("D [Date]"),
            q("T [Time]"), q("DT [DateTime]"), q("B [Bool]"), q("E [String]") }));
    ASSERT_TRUE(m.MemTable && m.MemTable->Active());
    plat::MemTable& r = *m.MemTable;
    EXPECT_EQ(r.FieldByName(q("S"))->AsString(), q("O'Neil"));
    EXPECT_EQ(r.FieldByName(q("I"))->AsInteger(), 7);
    EXPECT_DOUBLE_EQ(r.FieldByName(q("F"))->AsFloat(), 1.5);
    // Only the start of the text is compared here, and only a part of it for DT, so whatever
    // follows the typed date or time does not matter.
    EXPECT_TRUE(r.FieldByName(q("D"))->AsString().startsWith(q("2024-03-05")));
    EXPECT_TRUE(r.FieldByName(q("T"))->AsString().startsWith(q("14:30:15")));
    EXPECT_TRUE(r.FieldByName(q("DT"))->AsString().contains(q("08:05")));
    // SQLite has no boolean type, so the ticked box comes back as the integer 1.
    EXPECT_EQ(r.FieldByName(q("B"))->AsInteger(), 1);
    // The empty row bound NULL.
    EXPECT_TRUE(r.FieldByName(q("E"))->IsNull());
    // The values are the project's query-parameter rules now, read back by their types.
    TImportManager& pm = *b.w.ImportManager1;
    QVariant v;
    // Starts as true so that the EXPECT_FALSE below proves GetParamQuery cleared it: a kept value
    // needs no question.
    bool ask = true;
    ASSERT_TRUE(pm.GetParamQuery(q("F"), v, ask));
    EXPECT_DOUBLE_EQ(v.toDouble(), 1.5);
    EXPECT_FALSE(ask);
    ASSERT_TRUE(pm.GetParamQuery(q("DT"), v, ask));
    EXPECT_EQ(v.toDateTime(), QDateTime(QDate(2024, 3, 6), QTime(8, 5)));
    ASSERT_TRUE(pm.GetParamQuery(q("B"), v, ask));
    EXPECT_TRUE(v.toBool());
    // E was left empty, so there is no value to give back for it and the lookup returns false.
    EXPECT_FALSE(pm.GetParamQuery(q("E"), v, ask));
}

// Opening a saved query by name needs its parameter's value but not a run from the form. The form
// therefore offers BtConferma alone, and the opening itself executes the query with the confirmed
// value.
TEST(QueryExecWindows, ASavedQueryAsTheOriginAsksItsParameterConfirmOnly)
{
    Bench b;
    b.originOnSqlite();
    plat::Connection& c = *b.w.ImporterOrg->Connection;
    c.ExecSQL(q("CREATE TABLE QX_CITTA (NOME TEXT, CITTA TEXT)"));
    c.ExecSQL(q("INSERT INTO QX_CITTA VALUES ('Anna', 'Roma'), ('Bruno', 'Pisa')"));
    b.addSavedQuery("Per citta", q("SELECT NOME FROM QX_CITTA WHERE CITTA = :CITTA"));
    TImporter& org = *b.w.ImporterOrg;
    bool eseguiHidden = false;
    b.ui->drive([&](QWidget* w) {
        CloseGuard guard { w };
        auto* d = qobject_cast<TFitsParamQV*>(w);
        ASSERT_NE(d, nullptr);
        // Both halves are needed: the run button hidden and the confirm button shown, the reverse
        // of what a direct run offers.
        eseguiHidden = !d->BtEsegui->isVisible() && d->BtConferma->isVisible();
        ASSERT_EQ(d->rows().size(), 1u);
        QTest::keyClicks(d->rows()[0]->Edit, q("Roma"));
        QTest::mouseClick(d->BtConferma, Qt::LeftButton);
    });
    org.ForceOpenTableR(q("Per citta"), false);
    EXPECT_TRUE(eseguiHidden);
    ASSERT_TRUE(org.DataSet && org.DataSet->Active());
    // Two rows were inserted and only Anna's has Roma, so a count of 1 shows that the typed value
    // reached the WHERE clause.
    ASSERT_EQ(org.DataSet->RecordCount(), 1);
    EXPECT_EQ(org.DataSet->FieldByName(q("NOME"))->AsString(), q("Anna"));
}

// Opens the same kind of saved query without driving a form: first with an answer scripted for the
// dialog, then with an empty one, which has to end in an error.
TEST(QueryExecWindows, ASavedQuerysParameterScriptedOrUnanswered)
{
    Bench b;
    b.originOnSqlite();
    plat::Connection& c = *b.w.ImporterOrg->Connection;
    c.ExecSQL(q("CREATE TABLE QX_CITTA2 (NOME TEXT, CITTA TEXT)"));
    c.ExecSQL(q("INSERT INTO QX_CITTA2 VALUES ('Anna', 'Roma'), ('Bruno', 'Pisa')"));
    b.addSavedQuery("Per citta", q("SELECT NOME FROM QX_CITTA2 WHERE CITTA = :CITTA"));
    TImporter& org = *b.w.ImporterOrg;
    // A scripted answer by name (a test, or a caller that knows the value).
    testsupport::ScopedWindowUi scripted({}, [](plat::QtUi& qt) { registerAppDialogs(qt); });
    plat::Ui::DialogResult answer;
    answer.accepted = true;
    // The output is keyed by the parameter's name. Pisa selects Bruno, the row that the form test
    // does not return.
    answer.outputs.insert(q("CITTA"), q("Pisa"));
    scripted->answerDialog(q("TFitsParamQV"), answer);
    org.ForceOpenTableR(q("Per citta"), false);
    ASSERT_EQ(org.DataSet->RecordCount(), 1);
    EXPECT_EQ(org.DataSet->FieldByName(q("NOME"))->AsString(), q("Bruno"));
    // Nobody answers: the open fails naming the parameter, it never waits.
    scripted->answerDialog(q("TFitsParamQV"), {});
    try {
        org.ForceOpenTableR(q("Per citta"), false);
        // Reached only when the open did not throw, which would mean that the query ran without
        // its value.
        FAIL() << "a query without its parameter's value opened";
    } catch (const plat::Error& e) {
        EXPECT_TRUE(e.message().contains(q("CITTA"))) << e.message().toStdString();
    }
}

// The parameter is the server's key, "PG" or "FB". It selects the connection settings, the driver
// kind, the SQL dialect and the case of the expected names.
class ProcedureFromTheTree : public ::testing::TestWithParam<const char*> { };

// Creates a procedure on the server, finds its node in the tree and double-clicks it. The
// parameter form and then the output viewer open in turn, each handled by its own driver.
TEST_P(ProcedureFromTheTree, DoubleClickRunsItAndTheViewerShowsItsOutputs)
{
    const bool pg = q(GetParam()) == q("PG");
    Bench b;
    if (!b.originOnServer(pg ? "PostgreSQL Native" : "Firebird Native", GetParam())) {
        SKIP_OR_FAIL_WITHOUT(std::optional<int>(), GetParam());
    }
    plat::Connection& c = *b.w.ImporterOrg->Connection;
    // A random suffix keeps the name from clashing with procedures left on a shared server or
    // created by a run at the same time.
    const QString n = QString::number(QRandomGenerator::global()->bounded(100000, 999999));
    // Unquoted names are folded to lower case by PostgreSQL and to upper case by Firebird, so each
    // name is spelled as its server will store it.
    const QString proc = pg ? q("qx_tree_") + n : q("QX_TREE_") + n;
    // One output is computed and the other is NULL, so that the viewer is checked on both: 21
    // typed for A gives 42 and an empty value.
    if (pg)
        c.ExecSQL(q("CREATE PROCEDURE %1(IN a integer, OUT doppio integer, OUT nota varchar) "
                    "LANGUAGE plpgsql AS $$ BEGIN doppio := a * 2; nota := NULL; END $$")
                      .arg(proc));
    else
        c.ExecSQL(q("CREATE PROCEDURE %1 (A INTEGER) RETURNS (DOPPIO INTEGER, NOTA VARCHAR(10)) "
                    "AS BEGIN DOPPIO = A * 2; NOTA = NULL; END")
                      .arg(proc));
    // Drops the procedure however the test ends, failed assertions included. It is declared after
    // the Bench and so destroyed before it, while the connection still exists.
    struct Drop {
        plat::Connection& c;
        QString proc;
        ~Drop()
        {
            // An exception leaving a destructor would end the whole test program, so a failed drop
            // is ignored.
            try {
                c.ExecSQL(q("DROP PROCEDURE %1").arg(proc));
            } catch (const std::exception&) {
            }
        }
    } drop { c, proc };

    TTreeViewImpCore& tree = b.w.TreeViewImp1->core();
    // Refreshed after the procedure is created and the origin moved to the server, so that the
    // walk below sees the new origin.
    tree.UpdateOrg();
    QModelIndex section;
    // Searches the second level of the tree for the stored-procedure section. The side is tested
    // as well as the role, so that a section of the destination is not taken for the origin's.
    for (int r = 0; r < tree.rowCount({}) && !section.isValid(); ++r) {
        const QModelIndex side = tree.index(r, 0, {});
        for (int k = 0; k < tree.rowCount(side); ++k) {
            const QModelIndex i = tree.index(k, 0, side);
            if (i.data(TreeRoleRole).toInt() == int(TreeRole::StoredSection)
                && i.data(TreeSideRole).toInt() == int(TreeSide::Origin))
                section = i;
        }
    }
    ASSERT_TRUE(section.isValid());
    tree.Expand(section);
    QModelIndex node;
    // Case is ignored, so the match does not depend on how the server or the tree spells the name.
    for (int r = 0; r < tree.rowCount(section); ++r)
        if (tree.index(r, 0, section).data().toString().compare(proc, Qt::CaseInsensitive) == 0)
            node = tree.index(r, 0, section);
    ASSERT_TRUE(node.isValid()) << proc.toStdString();

    QString caption;
    QStringList outputs;
    // Drivers are used in the order they are queued: this one takes the parameter form, the next
    // one the viewer of the outputs.
    b.ui->drive([&](QWidget* w) {
        CloseGuard guard { w };
        auto* d = qobject_cast<TFitsParamQV*>(w);
        ASSERT_NE(d, nullptr);
        caption = d->windowTitle();
        ASSERT_EQ(d->rows().size(), 1u);
        QTest::keyClicks(d->rows()[0]->Edit, q("21"));
        QTest::mouseClick(d->BtEsegui, Qt::LeftButton);
        EXPECT_FALSE(d->LabelError->isVisible()) << d->LabelError->text().toStdString();
        QTest::mouseClick(d->BtAnnulla, Qt::LeftButton);
    });
    b.ui->drive([&](QWidget* w) {
        CloseGuard guard { w };
        auto* v = qobject_cast<TShowParams*>(w);
        ASSERT_NE(v, nullptr);
        // Each output becomes one "caption=value" string, such as "doppio [Integer]=42", so names,
        // types, values and order are compared together.
        for (TPanelQV* r : v->rows())
            outputs << r->Caption->text() + u'=' + r->ReadOnlyValue->text();
        v->accept();
    });
    tree.DoubleClick(node, false);
    EXPECT_TRUE(b.ui->allDriven());
    EXPECT_TRUE(caption.contains(proc, Qt::CaseInsensitive)) << caption.toStdString();
    // The NULL output is expected as an empty text after the equals sign.
    EXPECT_EQ(outputs,
        (QStringList { q("%1 [Integer]=42").arg(pg ? q("doppio") : q("DOPPIO")),
            q("%1 [String]=").arg(pg ? q("nota") : q("NOTA")) }));
}

// The server's key becomes the suffix of the test name, so that a result or a filter can name one
// server.
INSTANTIATE_TEST_SUITE_P(Servers, ProcedureFromTheTree, ::testing::Values("PG", "FB"),
    [](const auto& info) { return std::string(info.param); });

// Compares the values window with a scan of the origin data made by the test itself, opening the
// window through the field list's own menu.
TEST(QueryExecWindows, TheOriginFieldListShowsTheDistinctValuesOfItsField)
{
    Bench b;
    TListBoxField* org = b.w.Lists->ListFieldOrg();
    ASSERT_FALSE(org->items().isEmpty());
    org->SetItemIndex(0);
    const QString field = org->currentItem();
    plat::DataSet* ds = org->dataSet();
    ASSERT_TRUE(ds && ds->Active());
    QStringList expected;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const QString v = ds->FieldByName(field)->AsString();
        // Keeps the first occurrence of each value, so the expected list holds no duplicates.
        if (!expected.contains(v))
            expected << v;
    }
    expected.sort();
    QMenu* menu = b.w.Lists->originView()->buildMenu();
    ASSERT_NE(menu, nullptr);
    QAction* values = nullptr;
    // The action is found by its visible label, so changing that text in the menu makes the test
    // stop at the assertion below.
    for (QAction* a : menu->actions())
        if (a->text() == q("Mostra tutti i valori del Campo"))
            values = a;
    ASSERT_NE(values, nullptr);
    EXPECT_TRUE(values->isEnabled());
    QStringList shown;
    QString title;
    b.ui->drive([&](QWidget* w) {
        CloseGuard guard { w };
        auto* d = qobject_cast<TShowFieldValue_dlg*>(w);
        ASSERT_NE(d, nullptr);
        title = d->windowTitle();
        auto* model = d->DBGrid1->model();
        for (int r = 0; r < model->rowCount(); ++r)
            shown << model->index(r, 0).data().toString();
        d->accept();
    });
    values->trigger();
    EXPECT_TRUE(b.ui->allDriven());
    // Both lists are sorted, so the window may show its values in another order. A value shown
    // twice would still make them differ.
    shown.sort();
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(title.contains(field));
}

// A remote-table origin: the query's parameter goes to the server with the statement, and a
// server's stored procedure runs there with the values typed for its parameters.
class RemoteOrigin : public ::testing::Test {
protected:
    RemoteOrigin()
        : server(dir.filePath(q("remote.db")))
    {
        // The client is installed for the whole process, so the destructor takes it out again
        // before the next test.
        WebRemoteTableClient::install();
        server.exec(q("CREATE TABLE CLIENTI (ID INTEGER, NOME VARCHAR(40))"));
        server.exec(q("INSERT INTO CLIENTI VALUES (1, 'Anna'), (2, 'Bruno'), (3, 'Carla')"));
        imp.TipoFile = q("QVREST");
        imp.MasterDriver = q("QVREST");
        imp.ConnessioneRest = server.connection();
        // Records each request for the tests to inspect. The empty optional supplies no answer of
        // its own, which leaves the reply to the server.
        server.intercept = [this](const remoteserver::Request& r) {
            requests.push_back(r);
            return std::optional<httppeer::Answer>();
        };
    }
    ~RemoteOrigin() override { WebRemoteTableClient::uninstall(); }

    // Declared before the server, whose database path is built from it in the constructor's
    // initializer list.
    QTemporaryDir dir;
    remoteserver::RemoteTableServer server;
    TImporter imp;
    std::vector<remoteserver::Request> requests;
    testsupport::ScopedWindowUi ui { { q("TFitsParamQV"), q("TShowParams") },
        [](plat::QtUi& qt) { registerAppDialogs(qt); } };
};

// Runs a query model with no main window around it, and checks both the rows that come back and
// the form in which the parameter travelled.
TEST_F(RemoteOrigin, AQueryWithAParameterRunsOnTheServer)
{
    TQueryManagerQV m;
    m.RootManager = &m;
    m.Importer = &imp;
    QStringList rowsInForm;
    ui->drive([&](QWidget* w) {
        CloseGuard guard { w };
        auto* d = qobject_cast<TFitsParamQV*>(w);
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(d->rows().size(), 1u);
        chooseType(d->rows()[0], RowType::Integer);
        QTest::keyClicks(d->rows()[0]->Edit, q("1"));
        QTest::mouseClick(d->BtEsegui, Qt::LeftButton);
        EXPECT_FALSE(d->LabelError->isVisible()) << d->LabelError->text().toStdString();
        // Read inside the driver, between the run and the closing, to show that the rows are there
        // while the form is still open.
        if (m.MemTable && m.MemTable->Active())
            for (m.MemTable->First(); !m.MemTable->Eof(); m.MemTable->Next())
                rowsInForm << m.MemTable->Fields()[0]->AsString();
        QTest::mouseClick(d->BtAnnulla, Qt::LeftButton);
    });
    EXPECT_TRUE(m.ExecuteSQL(q("SELECT NOME FROM CLIENTI WHERE ID > :MINIMO ORDER BY ID")));
    EXPECT_TRUE(ui->allDriven());
    // IDs run from 1 to 3 and the typed limit is 1, so ID > 1 leaves Bruno and Carla, in ID order.
    EXPECT_EQ(rowsInForm, (QStringList { q("Bruno"), q("Carla") }));
    bool sent = false;
    // The command must still hold the :MINIMO placeholder while the value "1" travels beside it,
    // so a value spliced into the SQL text would fail here.
    for (const auto& r : requests)
        sent = sent || (r.command.contains(q(":MINIMO")) && r.values.value(q("MINIMO")) == q("1"));
    EXPECT_TRUE(sent);
}

// The parameters come from the server's own listing, with types and defaults, and the typed values
// must be in the request that goes back to it.
TEST_F(RemoteOrigin, AServersProcedureRunsWithTheValuesTyped)
{
    // Each entry gives a parameter's name, type and default value. The form is expected to show
    // the default 2020 before anything is typed.
    server.procedures.insert(q("CALCOLA"),
        { { q("ANNO"), q("ftInteger"), q("2020") }, { q("NOTA"), q("ftString"), q("") } });
    ui->drive([&](QWidget* w) {
        CloseGuard guard { w };
        auto* d = qobject_cast<TFitsParamQV*>(w);
        ASSERT_NE(d, nullptr);
        // The server lists the rows once the window is up.
        ASSERT_TRUE(QTest::qWaitFor([d] { return d->rows().size() == 2; }, 5000));
        EXPECT_EQ(d->rows()[0]->Caption->text(), q("ANNO [Integer]"));
        EXPECT_EQ(d->rows()[0]->Edit->text(), q("2020"));
        // Typed keys are inserted into the text already there, so the default has to be cleared or
        // 2024 would be added to 2020.
        d->rows()[0]->Edit->clear();
        QTest::keyClicks(d->rows()[0]->Edit, q("2024"));
        QTest::keyClicks(d->rows()[1]->Edit, q("prova"));
        QTest::mouseClick(d->BtEsegui, Qt::LeftButton);
        EXPECT_FALSE(d->LabelError->isVisible()) << d->LabelError->text().toStdString();
        QTest::mouseClick(d->BtAnnulla, Qt::LeftButton);
    });
    TImportInfo info;
    info.BindImporter(&imp);
    info.ExecuteProcedure(q("CALCOLA"));
    // An error shown to the user is recorded among the questions, so a procedure that failed with
    // a message is caught here with its text.
    for (const auto& question : ui->questions())
        EXPECT_NE(question.kind, plat::ScriptedUi::Kind::Error) << question.text.toStdString();
    EXPECT_TRUE(ui->allDriven());
    const remoteserver::Request* posted = nullptr;
    // Keeps the last matching request. The pointer goes into the requests vector, so it holds only
    // while no further request is recorded.
    for (const auto& r : requests)
        if (r.command == q("PostProcParams"))
            posted = &r;
    ASSERT_NE(posted, nullptr);
    EXPECT_EQ(posted->values.value(q("sProcName")), q("CALCOLA"));
    EXPECT_TRUE(posted->body.contains("2024")) << posted->body.constData();
    EXPECT_TRUE(posted->body.contains("prova")) << posted->body.constData();
}

} // namespace queryexecwindowstest
