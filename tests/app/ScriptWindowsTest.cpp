// The script runner, the record script and the script from a field list, opened offscreen
// from the workbench's menus, the table tree's "Script.." and the grid's command, driven as
// a user drives them; the effect is read back from the sample's database.
#include "app/lib/AppDialogs.h"
#include "app/lib/MainWindow.h"
#include "common/TestSupport.h"
#include "common/WindowUi.h"
#include "dbobjects/ui/TModifyFieldTypeDlg.h"
#include "dbobjects/ui/TNewFields.h"
#include "dbobjects/ui/TNewIndex.h"
#include "dbobjects/ui/TScriptDlg.h"
#include "dbobjects/ui/TScriptGen.h"
#include "dbobjects/ui/TSeq_dlg.h"
#include "designer/ui/TScriptFromForm.h"
#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/SampleProject.h"
#include "grid/ui/TDBGridImport.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "sql/ui/TSynMemoSQL.h"
#include "widgets/core/TTreeViewImpCore.h"
#include "widgets/ui/TTreeViewImp.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace scriptwindowstest {

using testsupport::q;

namespace {

// Shared state of the tests below: a sample project in a temporary folder, opened in a real main
// window. Members are destroyed in reverse order, so the window goes first, while its folder, the
// scripted answers and the program folders still exist. Keep `w` declared last.
struct Bench {
    Bench()
    {
        plat::installSqliteFilterEvaluator();
        project = SampleProject::write(dir.path(), 12);
        w.show();
        // The file answer is queued before the action is triggered, because the open command asks
        // for its file while trigger() is still running.
        ui->answerFile(project);
        w.action(q("open"))->trigger();
        w.showProjectPages();
    }
    QString database() const { return dir.filePath(q("sample.sqlite")); }
    // The origin turned into the sample's SQLite database, as choosing it in the kind list
    // and connecting does.
    void originOnSqlite()
    {
        TImporter& org = *w.ImporterOrg;
        auto* kinds = dynamic_cast<ChoiceListModel*>(org.GetOrgDriver());
        // An ASSERT returns from the function it stands in, which must be void. A failure here
        // therefore leaves this helper and not the test that called it.
        ASSERT_TRUE(kinds && kinds->choose(q("SQLLite Native")));
        org.TipoDriver = q("SQLLite Native");
        org.PathDatabase = database();
        org.Connection->setParamValue(q("Database"), database());
        org.Connection->Open();
    }
    // Reads through a connection of its own, opened anew for each call. SQLite shows a second
    // connection only committed data, so the count proves that the window's work was committed and
    // not just visible in its own session.
    int count(const char* sql) const
    {
        plat::Connection c;
        c.setDriverName(q("SQLite"));
        c.setParamValue(q("Database"), database());
        c.Open();
        return c.ExecSQLScalar(q(sql)).toInt();
    }

    testsupport::ScopedFolders folders;
    testsupport::ScopedWindowUi ui { { q("TScriptDlg"), q("TScriptGen"), q("TSeq_dlg"),
                                         q("TScriptFromForm"), q("TNewFields"), q("TNewIndex"),
                                         q("TModifyFieldTypeDlg") },
        [](plat::QtUi& qt) { registerAppDialogs(qt); } };
    QTemporaryDir dir;
    QString project;
    MainWindow w;
};

// The node of a role on a side of the tree model.
QModelIndex find(
    const QAbstractItemModel& m, TreeRole role, TreeSide side, const QModelIndex& parent = {})
{
    // Depth-first search that tests a node before its children and stops at the first match. The
    // side is compared along with the role because the same role can occur under origin and
    // destination. A leaf has no rows, which ends the recursion.
    for (int r = 0; r < m.rowCount(parent); ++r) {
        const QModelIndex i = m.index(r, 0, parent);
        if (i.data(TreeRoleRole).toInt() == int(role) && i.data(TreeSideRole).toInt() == int(side))
            return i;
        const QModelIndex inner = find(m, role, side, i);
        if (inner.isValid())
            return inner;
    }
    // An invalid index means that nothing matched, so callers check isValid() before using the
    // result.
    return {};
}

} // namespace

// One opening of the window covers two runs. The first fails at its second statement, the second
// creates the same table again. That CREATE can succeed only if the failed run was rolled back,
// table included, so the final count also checks the rollback.
TEST(ScriptWindows, TheOriginMenuRunsAScriptInOneTransaction)
{
    Bench b;
    b.originOnSqlite();
    // Triggering an action from code does not open its menu, so the signal is sent by hand before
    // the action's state is checked.
    emit b.w.menu(q("Origine1"))->aboutToShow();
    QAction* run = b.w.action(q("EseguiScriptORIGINE1"));
    ASSERT_TRUE(run->isEnabled());
    bool stayedOpen = false;
    QString failedLog;
    // The callback is registered first and runs when the window opens inside trigger() below. It
    // hands its findings out through the captured locals, which are checked after the window has
    // closed.
    b.ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TScriptDlg*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_FALSE(d->Button2->isEnabled());
        // A failing second statement: nothing stays, the window stays open with its log.
        d->SetScript(q("CREATE TABLE scr_ui (A INTEGER)\nGO\nINSERT INTO scr_missing VALUES (1)\n"
                       "GO\nINSERT INTO scr_ui VALUES (3)\nGO\n"));
        QTest::mouseClick(d->Button2, Qt::LeftButton);
        // Read between the two runs, because the second one closes the window.
        stayedOpen = d->isVisible() && d->result() != QDialog::Accepted;
        failedLog = d->Memo2->toPlainText();
        // The variable and the ";" separator, then a run that commits and closes.
        d->PageControl1->setCurrentIndex(1);
        d->Key->setText(q("N"));
        d->rValue->setText(q("7"));
        QTest::mouseClick(d->Button7, Qt::LeftButton);
        d->Edit1->setText(q(";"));
        // With N set to 7 the second statement becomes INSERT INTO scr_ui VALUES (7). The ";" now
        // parts the statements where GO did before.
        d->SetScript(q("CREATE TABLE scr_ui (A INTEGER); INSERT INTO scr_ui VALUES (<N>);"));
        QTest::mouseClick(d->Button2, Qt::LeftButton);
    });
    run->trigger();
    EXPECT_TRUE(b.ui->allDriven());
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(failedLog.count(q("Error:")), 1) << failedLog.toStdString();
    EXPECT_EQ(b.count("SELECT COUNT(*) FROM scr_ui WHERE A = 7"), 1);
}

// The menu is asked for the node first and then processed by tag alone, the order a right click
// follows. The result is checked twice, in the database file and in the tree, since a table could
// be created without the tree being refreshed.
TEST(ScriptWindows, TheTreesScriptItemRunsOnItsSideAndReadsTheTablesAgain)
{
    Bench b;
    TTreeViewImpCore& tree = b.w.TreeViewImp1->core();
    const QModelIndex tables = find(tree, TreeRole::TablesSection, TreeSide::Destination);
    ASSERT_TRUE(tables.isValid());
    bool offered = false;
    for (const TreeMenuItem& item : tree.MenuFor(tables))
        offered = offered || (item.tag == 999 && item.enabled);
    ASSERT_TRUE(offered);
    b.ui->drive([](QWidget* w) {
        auto* d = qobject_cast<TScriptDlg*>(w);
        ASSERT_NE(d, nullptr);
        d->SetScript(q("CREATE TABLE SCR_TREE (A INTEGER)\nGO\n"));
        QTest::mouseClick(d->Button2, Qt::LeftButton);
    });
    tree.MenuProcess(999);
    EXPECT_TRUE(b.ui->allDriven());
    // The comparison is case-sensitive and sqlite_master keeps the name as it was written, so the
    // script and this query must spell it alike.
    EXPECT_EQ(b.count("SELECT COUNT(*) FROM sqlite_master WHERE name = 'SCR_TREE'"), 1);
    // The side's tables were read again: the new one is in the tree.
    const QModelIndex again = find(tree, TreeRole::TablesSection, TreeSide::Destination);
    QStringList names;
    for (int r = 0; r < tree.rowCount(again); ++r)
        names << tree.index(r, 0, again).data().toString();
    EXPECT_TRUE(names.contains(q("SCR_TREE"))) << names.join(u' ').toStdString();
}

// The steps build on each other: the first adds TELEFONO, the second needs it there to be refused
// as a duplicate, and the last one indexes it. Reordering them breaks the later expectations.
TEST(ScriptWindows, TheTreesFieldAndIndexItemsOpenTheirDialogsAndReadTheGroupAgain)
{
    Bench b;
    // The shipped type map of SQLite in the program's folder.
    const QString mapping = b.folders.program() + q("/mapping");
    // QFile::copy creates no folders and does not overwrite, so the target folder has to be made
    // first.
    QDir().mkpath(mapping);
    // cleanPath works on the text of the path alone, so the "x" entry need not exist: the first
    // ".." cancels it and the other three climb from there.
    ASSERT_TRUE(QFile::copy(QDir::cleanPath(testsupport::fixturePath(q("app"), q("x"))
                                + q("/../../../../data/mapping/SQLLite.txt")),
        mapping + q("/SQLLite.txt")));
    TTreeViewImpCore& tree = b.w.TreeViewImp1->core();
    const QModelIndex fields = find(tree, TreeRole::FieldsGroup, TreeSide::Destination);
    ASSERT_TRUE(fields.isValid());
    // Taken from the model before the command runs, because the index may no longer be valid once
    // the group has been read again.
    const QString table = tree.parent(fields).data().toString();
    bool offered = false;
    for (const TreeMenuItem& item : tree.MenuFor(fields))
        offered = offered || (item.tag == 886 && item.enabled);
    ASSERT_TRUE(offered);
    QString preview;
    b.ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TNewFields*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->ComboBox1->currentData().toString(), q("ftString"));
        d->Edit1->setText(q("TELEFONO"));
        d->ESize->setValue(24);
        // Captured before the click, so it is the statement as proposed to the user. A string
        // field of size 24 has to give VARCHAR(24).
        preview = d->Script->text();
        QTest::mouseClick(d->Button1, Qt::LeftButton);
    });
    tree.MenuProcess(886);
    EXPECT_TRUE(b.ui->allDriven());
    EXPECT_EQ(preview, q("ALTER TABLE \"") + table + q("\" ADD COLUMN \"TELEFONO\" VARCHAR(24)"));
    // Looked up afresh, since model indexes must not be kept across a reload.
    const QModelIndex again = find(tree, TreeRole::FieldsGroup, TreeSide::Destination);
    QStringList names;
    for (int r = 0; r < tree.rowCount(again); ++r)
        names << tree.index(r, 0, again).data().toString();
    EXPECT_TRUE(names.join(u' ').contains(q("TELEFONO"))) << names.join(u' ').toStdString();

    // The same name again: the server's refusal is shown, never swallowed, and the window
    // stays open.
    bool stayed = false;
    b.ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TNewFields*>(w);
        ASSERT_NE(d, nullptr);
        d->Edit1->setText(q("TELEFONO"));
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        stayed = d->isVisible();
        // The refused statement leaves the window open, so the callback has to close it itself.
        d->reject();
    });
    // The count beforehand tells a new message from an old one. The later ASSERT_GT also
    // guarantees that back() has an entry to return.
    const size_t asked = b.ui->questions().size();
    // The returned items are not needed here; the call names the node that the tag below is meant
    // for.
    tree.MenuFor(again);
    tree.MenuProcess(886);
    EXPECT_TRUE(stayed);
    ASSERT_GT(b.ui->questions().size(), asked);
    EXPECT_EQ(b.ui->questions().back().kind, plat::ScriptedUi::Kind::Error);
    EXPECT_TRUE(b.ui->questions().back().text.contains(q("TELEFONO"), Qt::CaseInsensitive))
        << b.ui->questions().back().text.toStdString();

    // A field of the group: SQLite cannot change its type, so nothing is offered to run.
    const QModelIndex field = tree.index(0, 0, again);
    tree.MenuFor(field);
    bool refused = false;
    b.ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TModifyFieldTypeDlg*>(w);
        ASSERT_NE(d, nullptr);
        // All three must hold together: the run button is off, no statement is shown, and the
        // label carries some text for the user.
        refused = !d->Button1->isEnabled() && d->Script->text().isEmpty()
            && !d->Label4->text().isEmpty();
        d->reject();
    });
    tree.MenuProcess(881);
    EXPECT_TRUE(refused);

    // A unique index on the first field; "Crea" with no field runs nothing.
    const QModelIndex indexes = find(tree, TreeRole::IndexesGroup, TreeSide::Destination);
    ASSERT_TRUE(indexes.isValid());
    tree.MenuFor(indexes);
    b.ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TNewIndex*>(w);
        ASSERT_NE(d, nullptr);
        // Called directly because a mouse click would not give back the return value. At this
        // point neither a name nor a field has been entered.
        EXPECT_FALSE(d->CreaClick());
        d->Edit1->setText(q("IND_TEL"));
        d->cboUnique->setChecked(true);
        // The last row is the one wanted: ADD COLUMN appends, so TELEFONO stands at the end, and
        // the LIKE pattern below looks for that name.
        d->ListBoxField1->setCurrentRow(d->ListBoxField1->count() - 1);
        d->ListBoxField1DblClick();
        QTest::mouseClick(d->Crea, Qt::LeftButton);
    });
    tree.MenuProcess(893);
    EXPECT_TRUE(b.ui->allDriven());
    EXPECT_EQ(b.count("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = "
                      "'IND_TEL' AND sql LIKE 'CREATE UNIQUE INDEX%TELEFONO%'"),
        1);
}

// The dialog is built directly on the destination importer, without a menu. A name is filled in
// before the handler is called, so the empty result cannot be put down to a missing name.
TEST(ScriptWindows, TheSequenceEditorSaysSqliteHasNone)
{
    Bench b;
    TSeq_dlg dlg(b.w.ImporterDest);
    dlg.show();
    EXPECT_FALSE(dlg.Button4->isEnabled());
    dlg.Edit1->setText(q("S1"));
    // A disabled button ignores mouse clicks, so the handler is called directly to check that it
    // refuses as well.
    dlg.Button4Click();
    EXPECT_TRUE(dlg.ResultScript.isEmpty());
    EXPECT_TRUE(dlg.isVisible());
}

TEST(ScriptWindows, TheGridsScriptCommandWritesABlockPerRecord)
{
    Bench b;
    TDBGridImport& grid = *b.w.GridOrg;
    // The origin table is opened only if the grid does not already show an active data set.
    if (!grid.dataSet() || !grid.dataSet()->Active())
        b.w.ImporterOrg->OpenTableR(b.w.ImporterOrg->TableName, -1);
    ASSERT_TRUE(grid.dataSet() && grid.dataSet()->Active());
    const int records = grid.dataSet()->RecordCount();
    ASSERT_GT(records, 0);
    QStringList result;
    bool saveShown = false;
    b.ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TScriptGen*>(w);
        ASSERT_NE(d, nullptr);
        // A template of three lines with two real fields and one unknown name, #X#, which has to
        // be replaced by nothing. That is why the generated line must end in " -- ".
        d->Memo2->setText(
            q("<SCRIPT>\nUPDATE T SET N = '#NOME#' WHERE ID = #ID# -- #X#\n</SCRIPT>"));
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        // Carriage returns are dropped before splitting, so the line count does not depend on the
        // line ending used.
        result = d->Memo3->text().remove(u'\r').split(u'\n');
        saveShown = d->Button3->isVisible();
        QTest::mouseClick(d->SpeedButton1, Qt::LeftButton);
        d->reject();
    });
    grid.MenuProcess(18);
    EXPECT_TRUE(b.ui->allDriven());
    // Three template lines per record and no trailing line break: 12 records give 36 entries. The
    // check also guards the indexing below.
    ASSERT_EQ(result.size(), records * 3);
    EXPECT_EQ(result[0], q("<SCRIPT>"));
    EXPECT_TRUE(result[1].startsWith(q("UPDATE T SET N = '"))) << result[1].toStdString();
    EXPECT_TRUE(result[1].endsWith(q(" -- "))) << result[1].toStdString();
    EXPECT_FALSE(result[1].contains(u'#')) << result[1].toStdString();
    EXPECT_TRUE(saveShown);
    // The clipboard was filled by the SpeedButton1 click and must hold the same lines as the
    // result pane.
    EXPECT_EQ(b.ui->clipboardText().remove(u'\r').split(u'\n'), result);
}

TEST(ScriptWindows, TheFieldListScriptFromItsMenuCommand)
{
    Bench b;
    QStringList result;
    b.ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TScriptFromForm*>(w);
        ASSERT_NE(d, nullptr);
        // Each field starts with a comma, as in a list cut from a CREATE TABLE, and a blank line
        // stands between them.
        d->SynMemoSQL1->setText(q(",\"A\" INTEGER\n\n,B DATE"));
        QTest::mouseClick(d->AVVIA, Qt::LeftButton);
        result = d->SynMemoSQL2->text().remove(u'\r').split(u'\n');
        d->reject();
    });
    QAction* a = b.w.action(q("Creascriptdalistacampi1"));
    ASSERT_NE(a, nullptr);
    a->trigger();
    EXPECT_TRUE(b.ui->allDriven());
    // Four lines for each of the two fields and none for the blank one make 8. The ADD line is
    // third in its block, hence positions 2 and 6, with the leading comma gone and the quotes
    // kept.
    ASSERT_EQ(result.size(), 8);
    EXPECT_EQ(result[2], q("ADD \"A\" INTEGER"));
    EXPECT_EQ(result[6], q("ADD B DATE"));
}

} // namespace scriptwindowstest
