// The new-table dialog and the record-layout editor opened offscreen from the workbench's
// Destinazione and Origine menus, the table tree and the database-selection dialog, driven as
// a user drives them; the effect is read back from the files written and the sample's
// database, and a layout written in the editor imports a fixed-layout origin into SQLite.
#include "app/lib/AppDialogs.h"
#include "app/lib/MainWindow.h"
#include "common/TestSupport.h"
#include "common/TrackProject.h"
#include "common/WindowUi.h"
#include "connections/ui/TSelectDB_DLG.h"
#include "dbobjects/core/NewTableCore.h"
#include "dbobjects/ui/TNewTable_dlg.h"
#include "dbobjects/ui/TNewTable_dlgSK.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/SampleProject.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "runlog/core/TMemoReport.h"
#include "sql/ui/TSynMemoSQL.h"
#include "tools/ui/TMultiImportFile.h"
#include "widgets/core/TTreeViewImpCore.h"
#include "widgets/ui/TTreeViewImp.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace newtablewindowstest {

using testsupport::q;

namespace {

void copyMapping(const testsupport::ScopedFolders& folders, const char* name)
{
    const QString mapping = folders.program() + q("/mapping");
    QDir().mkpath(mapping);
    QFile::copy(QDir::cleanPath(testsupport::fixturePath(q("app"), q("x"))
                    + q("/../../../../data/mapping/") + q(name)),
        mapping + u'/' + q(name));
}

struct Bench {
    Bench()
    {
        plat::installSqliteFilterEvaluator();
        project = SampleProject::write(dir.path(), 12);
        w.show();
        ui->answerFile(project);
        w.action(q("open"))->trigger();
        w.showProjectPages();
    }
    QString database() const { return dir.filePath(q("sample.sqlite")); }
    int count(const QString& sql) const
    {
        plat::Connection c;
        c.setDriverName(q("SQLite"));
        c.setParamValue(q("Database"), database());
        c.Open();
        return c.ExecSQLScalar(sql).toInt();
    }

    testsupport::ScopedFolders folders;
    testsupport::ScopedWindowUi ui { { q("TNewTable_dlg"), q("TNewTable_dlgSK"),
                                         q("TSelectDB_DLG") },
        [](plat::QtUi& qt) { registerAppDialogs(qt); } };
    QTemporaryDir dir;
    QString project;
    MainWindow w;
};

QModelIndex find(
    const QAbstractItemModel& m, TreeRole role, TreeSide side, const QModelIndex& parent = {})
{
    for (int r = 0; r < m.rowCount(parent); ++r) {
        const QModelIndex i = m.index(r, 0, parent);
        if (i.data(TreeRoleRole).toInt() == int(role) && i.data(TreeSideRole).toInt() == int(side))
            return i;
        const QModelIndex inner = find(m, role, side, i);
        if (inner.isValid())
            return inner;
    }
    return {};
}

QStringList tableNames(TTreeViewImpCore& tree, TreeSide side)
{
    const QModelIndex tables = find(tree, TreeRole::TablesSection, side);
    QStringList names;
    for (int r = 0; r < tree.rowCount(tables); ++r)
        names << tree.index(r, 0, tables).data().toString();
    return names;
}

} // namespace

TEST(NewTableWindows, TheDestinationMenuWritesAMemoryTableWithTheDestinationsFields)
{
    Bench b;
    // A run opens the destination's table.
    QTest::mouseClick(b.w.startButton(), Qt::LeftButton);
    ASSERT_FALSE(b.w.ImportManager1->RunFailed) << b.w.ImportManager1->RunError.toStdString();
    const QString file = b.dir.filePath(q("copia.bin"));
    QStringList copied;
    b.ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TNewTable_dlg*>(w);
        ASSERT_NE(d, nullptr);
        for (const auto& r : dbobjects::newTableRows(d->tblTable()))
            copied << r.nome;
        // One more field, a date, made by the grid's buttons.
        QTest::mouseClick(d->findChild<QPushButton*>(q("AddRow")), Qt::LeftButton);
        QTest::mouseClick(d->findChild<QPushButton*>(q("SpeedButton6")), Qt::LeftButton);
        b.ui->answerFile(file);
        QTest::mouseClick(d->Button1, Qt::LeftButton);
    });
    QAction* command = b.w.action(q("CreaunatabellaMemDataSetbin1"));
    command->setEnabled(true);
    command->trigger();
    EXPECT_TRUE(b.ui->allDriven());
    ASSERT_FALSE(copied.isEmpty());
    plat::MemTable back;
    back.LoadFromFile(file);
    ASSERT_EQ(back.FieldCount(), copied.size() + 1);
    EXPECT_EQ(back.Fields(0)->FieldName(), copied.front());
    EXPECT_EQ(back.Fields(back.FieldCount() - 1)->DataType(), plat::FieldType::ftDate);
    EXPECT_TRUE(b.ui->failures().isEmpty()) << b.ui->failures().join(q("\n")).toStdString();
}

TEST(NewTableWindows, TheTreesNewTableShowsTheScriptRunsItAndListsTheTable)
{
    Bench b;
    copyMapping(b.folders, "SQLLite.txt");
    TTreeViewImpCore& tree = b.w.TreeViewImp1->core();
    const QModelIndex tables = find(tree, TreeRole::TablesSection, TreeSide::Destination);
    ASSERT_TRUE(tables.isValid());
    bool offered = false;
    for (const TreeMenuItem& item : tree.MenuFor(tables))
        offered = offered || (item.tag == 997 && item.enabled);
    ASSERT_TRUE(offered);
    QString script;
    bool stayedOpen = false;
    QString failedLog;
    b.ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TNewTable_dlg*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->cboMap->isChecked());
        d->Memo1->setPlainText(q("codice\t8\tvarchar\nnome\t30\tvarchar\nnato\t0\tdate"));
        d->ComboBox1->setCurrentIndex(1);
        QTest::mouseClick(d->Button4, Qt::LeftButton);
        QTest::mouseClick(d->Button3, Qt::LeftButton);
        ASSERT_EQ(d->tblTable().RecordCount(), 3);
        // The first row is the key.
        d->tblTable().First();
        d->tblTable().Edit();
        d->tblTable().FieldByName(q("Key"))->setAsBoolean(true);
        d->tblTable().Post();
        // A table of that name stands already: the run fails and the dialog stays.
        b.ui->answerText(q("CLIENTI"));
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        EXPECT_EQ(d->Stack->currentWidget(), d->Panel1);
        QTest::mouseClick(d->ButtonCrea, Qt::LeftButton);
        stayedOpen = d->isVisible() && d->result() != QDialog::Accepted;
        failedLog = d->Memo2->toPlainText();
        QTest::mouseClick(d->ButtonAnnullaScript, Qt::LeftButton);
        b.ui->answerText(q("NUOVA_T"));
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        script = d->SynMemo1->text();
        QTest::mouseClick(d->ButtonCrea, Qt::LeftButton);
    });
    tree.MenuProcess(997);
    EXPECT_TRUE(b.ui->allDriven());
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(failedLog.contains(q("Error:"))) << failedLog.toStdString();
    EXPECT_TRUE(script.contains(q("\"CODICE\" VARCHAR(8)"))) << script.toStdString();
    EXPECT_EQ(b.count(q("SELECT COUNT(*) FROM sqlite_master WHERE name = 'NUOVA_T'")), 1);
    EXPECT_TRUE(tableNames(tree, TreeSide::Destination).contains(q("NUOVA_T")))
        << tableNames(tree, TreeSide::Destination).join(u' ').toStdString();
}

TEST(NewTableWindows, TheTreesStructureItemCopiesTheTablesFieldsAndKey)
{
    Bench b;
    TTreeViewImpCore& tree = b.w.TreeViewImp1->core();
    const QModelIndex tables = find(tree, TreeRole::TablesSection, TreeSide::Destination);
    ASSERT_TRUE(tables.isValid() && tree.rowCount(tables) > 0);
    const QModelIndex table = tree.index(0, 0, tables);
    bool offered = false;
    for (const TreeMenuItem& item : tree.MenuFor(table))
        offered = offered || (item.tag == 708 && item.enabled);
    ASSERT_TRUE(offered);
    const QString file = b.dir.filePath(q("struttura.cds"));
    int fields = 0;
    b.ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TNewTable_dlg*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->Ext->isVisible());
        EXPECT_FALSE(d->CheckBox3->isVisible());
        fields = d->tblTable().RecordCount();
        d->Ext->setCurrentText(q("CDS"));
        d->cboTipo->setCurrentIndex(0);
        b.ui->answerFile(file);
        QTest::mouseClick(d->Button1, Qt::LeftButton);
    });
    tree.MenuProcess(708);
    EXPECT_TRUE(b.ui->allDriven());
    ASSERT_GT(fields, 0);
    plat::MemTable back;
    back.LoadFromFile(file);
    EXPECT_EQ(back.FieldCount(), fields);
}

TEST(NewTableWindows, TheSelectionDialogsButtonMakesAFileTableInTheTypedFolder)
{
    Bench b;
    QTemporaryDir folder;
    TImporter& dest = *b.w.ImporterDest;
    TSelectDB_DLG sel(&dest, true);
    sel.SpeedButton1Click(12);
    sel.findChild<QLineEdit*>(q("EDBase"))->setText(folder.path());
    QPushButton* create = nullptr;
    for (QPushButton* p : sel.findChildren<QPushButton*>())
        if (p->text() == q("Crea tabella destinazione") && p->isVisibleTo(&sel))
            create = p;
    ASSERT_NE(create, nullptr);
    // The endpoint is in the folder already: the name is asked and the file goes there.
    dest.PathDatabase = folder.path() + q("/");
    bool offersOrigin = false;
    QString refused;
    b.ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TNewTable_dlg*>(w);
        ASSERT_NE(d, nullptr);
        offersOrigin = d->OriginStructure->isEnabled();
        // The origin's open table gives the structure.
        d->OriginStructure->trigger();
        EXPECT_GT(d->tblTable().RecordCount(), 0);
        // A name with a folder part is refused and nothing is written.
        const size_t before = b.ui->questions().size();
        b.ui->answerText(q("../fuori"));
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        EXPECT_TRUE(d->isVisible());
        if (b.ui->questions().size() > before)
            refused = b.ui->questions().back().text;
        b.ui->answerText(q("nuova"));
        QTest::mouseClick(d->Button1, Qt::LeftButton);
    });
    QTest::mouseClick(create, Qt::LeftButton);
    EXPECT_TRUE(b.ui->allDriven());
    EXPECT_TRUE(offersOrigin);
    EXPECT_TRUE(refused.contains(q("../fuori"))) << refused.toStdString();
    const QStringList made = QDir(folder.path()).entryList({ q("nuova.*") }, QDir::Files);
    ASSERT_EQ(made.size(), 1) << made.join(u' ').toStdString();
    plat::MemTable back;
    back.LoadFromFile(folder.filePath(made.front()));
    EXPECT_GT(back.FieldCount(), 0);
    EXPECT_TRUE(QDir(folder.path()).entryList({ q("fuori*") }).isEmpty());
    QDir parent(folder.path());
    parent.cdUp();
    EXPECT_TRUE(parent.entryList({ q("fuori*") }).isEmpty());
    // The dialog took the folder of the file made and was confirmed.
    EXPECT_EQ(sel.findChild<QLineEdit*>(q("EDBase"))->text(), folder.path());
}

TEST(NewTableWindows, ALayoutWrittenInTheEditorImportsTheFixedLayoutOriginIntoSqlite)
{
    testsupport::ScopedFolders folders;
    testsupport::ScopedWindowUi ui { { q("TNewTable_dlgSK"), q("TMultiImportFile") },
        [](plat::QtUi& qt) { registerAppDialogs(qt); } };
    plat::installSqliteFilterEvaluator();
    QTemporaryDir dir;
    const QString project
        = trackproject::write(dir.path(), { { q("a.txt"), "1Anna   \r\n2Bruno  \r\n" } });
    MainWindow w;
    w.show();
    ui->answerFile(project);
    w.action(q("open"))->trigger();
    ASSERT_EQ(w.ImportManager1->GetProjectFileName(), project);
    const QString before = w.ImporterOrg->FileTracciato;
    const QString layout = dir.filePath(q("nuovo.trc"));
    QStringList tested;
    ui->drive([&](QWidget* window) {
        auto* d = qobject_cast<TNewTable_dlgSK*>(window);
        ASSERT_NE(d, nullptr);
        // An empty layout is refused.
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        EXPECT_TRUE(d->isVisible());
        d->PageControl1->setCurrentIndex(1);
        d->Memo1->setPlainText(q("ID\t1\tchar\nNOME\t7\tchar"));
        QTest::mouseClick(d->Button3, Qt::LeftButton);
        ASSERT_EQ(d->tblTable().RecordCount(), 2);
        // The test of the layout on a data file.
        ui->answerFile(dir.filePath(q("in/a.txt")));
        QTest::mouseClick(d->Button5, Qt::LeftButton);
        d->tblNew().First();
        tested << d->tblNew().Fields(0)->AsString() << d->tblNew().Fields(1)->AsString();
        // A cancelled save dialog keeps the editor and the endpoint's layout.
        ui->answerFile(QString());
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        EXPECT_TRUE(d->isVisible());
        ui->answerFile(layout);
        QTest::mouseClick(d->Button1, Qt::LeftButton);
    });
    QAction* command = w.action(q("Creaschemapertracciatoimportazione1"));
    command->setEnabled(true);
    command->trigger();
    EXPECT_TRUE(ui->allDriven());
    EXPECT_EQ(tested, (QStringList { q("1"), q("Anna   ") }));
    ASSERT_NE(before, layout);
    EXPECT_EQ(w.ImporterOrg->FileTracciato, layout);
    // Only the new layout is there to read the origin with.
    QFile::remove(before);
    // A fixed-layout phase runs over the folder's files; the destination is not emptied.
    ui->answerConfirm(plat::Ui::Answer::No);
    ui->drive([](QWidget* window) {
        auto* dlg = qobject_cast<TMultiImportFile*>(window);
        ASSERT_NE(dlg, nullptr);
        QTest::mouseClick(dlg->Button1, Qt::LeftButton);
    });
    QTest::mouseClick(w.startButton(), Qt::LeftButton);
    ASSERT_FALSE(w.ImportManager1->RunFailed) << w.ImportManager1->RunError.toStdString();
    EXPECT_EQ(trackproject::ids(dir.path()), (QStringList { q("1"), q("2") }))
        << w.Memo1->FullList().join(q("\n")).toStdString();
}

} // namespace newtablewindowstest
