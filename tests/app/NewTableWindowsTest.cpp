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
#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/ImportHost.h"
#include "engine/core/SampleProject.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "platform/rtl/Error.h"
#include "project/core/RuleListModel.h"
#include "project/core/TImportManager.h"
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
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace newtablewindowstest {

using testsupport::q;

namespace {

// Puts one type-mapping file from the source tree into the scoped program folder, where the
// new-table dialog looks for it. The fixture path serves only as a starting point: cleanPath
// resolves the four ".." as text, so "app/x" need not exist.
void copyMapping(const testsupport::ScopedFolders& folders, const char* name)
{
    const QString mapping = folders.program() + q("/mapping");
    QDir().mkpath(mapping);
    QFile::copy(QDir::cleanPath(testsupport::fixturePath(q("app"), q("x"))
                    + q("/../../../../data/mapping/") + q(name)),
        mapping + u'/' + q(name));
}

// The sample project opened in a main window, shared by several tests. Member order matters:
// folders, interface and temporary directory are built before the window and destroyed after it.
// The project is written and opened in the constructor body, once all members exist.
struct Bench {
    Bench()
    {
        plat::installSqliteFilterEvaluator();
        project = SampleProject::write(dir.path(), 12);
        w.show();
        // Queued before "open" is triggered, because the file dialog asks for its answer during
        // the trigger.
        ui->answerFile(project);
        w.action(q("open"))->trigger();
        w.showProjectPages();
    }
    QString database() const { return dir.filePath(q("sample.sqlite")); }
    // Reads through a connection of its own, so it sees what was committed to the database file
    // and not what the window merely holds in memory. Meant for queries giving one number.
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

// Searches depth first and returns the first node with both the role and the side, since origin
// and destination have sections of the same role. It sees only the rows the model reports at that
// moment, and gives an invalid index when there is no match.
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

// Expects the section to exist: in a Qt model an invalid parent means the root, so the names would
// then be those of the top-level nodes.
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
    // The dialog copies the fields of the open destination table, so a failed run would make
    // everything after it pointless.
    ASSERT_FALSE(b.w.ImportManager1->RunFailed) << b.w.ImportManager1->RunError.toStdString();
    const QString file = b.dir.filePath(q("copia.bin"));
    QStringList copied;
    b.ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TNewTable_dlg*>(w);
        ASSERT_NE(d, nullptr);
        // The names are noted before the extra row is added, so the file must later hold one field
        // more than this list.
        for (const auto& r : dbobjects::newTableRows(d->tblTable()))
            copied << r.nome;
        // One more field, a date, made by the grid's buttons.
        QTest::mouseClick(d->findChild<QPushButton*>(q("AddRow")), Qt::LeftButton);
        QTest::mouseClick(d->findChild<QPushButton*>(q("SpeedButton6")), Qt::LeftButton);
        b.ui->answerFile(file);
        QTest::mouseClick(d->Button1, Qt::LeftButton);
    });
    QAction* command = b.w.action(q("CreaunatabellaMemDataSetbin1"));
    // A disabled action ignores trigger, and the menu is not opened here, so the command is
    // enabled by hand.
    command->setEnabled(true);
    command->trigger();
    EXPECT_TRUE(b.ui->allDriven());
    // Also protects the front() call below, which needs an entry.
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
    // The mapping has to be in place before the dialog opens, since the dialog turns the field
    // types into this database's SQL types with it.
    copyMapping(b.folders, "SQLLite.txt");
    TTreeViewImpCore& tree = b.w.TreeViewImp1->core();
    const QModelIndex tables = find(tree, TreeRole::TablesSection, TreeSide::Destination);
    ASSERT_TRUE(tables.isValid());
    bool offered = false;
    // The menu entry is recognised by its number, 997, and must be enabled as well as present,
    // because MenuProcess is called directly below and does not go through the menu.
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
        // Each line holds name, size and type separated by tabs; three lines must become three
        // rows of the grid. The date has size 0.
        d->Memo1->setPlainText(q("codice\t8\tvarchar\nnome\t30\tvarchar\nnato\t0\tdate"));
        d->ComboBox1->setCurrentIndex(1);
        QTest::mouseClick(d->Button4, Qt::LeftButton);
        QTest::mouseClick(d->Button3, Qt::LeftButton);
        ASSERT_EQ(d->tblTable().RecordCount(), 3);
        // The first row is the key.
        d->tblTable().First();
        // A field can be changed only between Edit and Post, and Post is what stores the key mark
        // in the row.
        d->tblTable().Edit();
        d->tblTable().FieldByName(q("Key"))->setAsBoolean(true);
        d->tblTable().Post();
        // A table of that name stands already: the run fails and the dialog stays.
        b.ui->answerText(q("CLIENTI"));
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        // The first button does not create anything yet: it asks for the name and shows the script
        // page. ButtonCrea on that page runs the script.
        EXPECT_EQ(d->Stack->currentWidget(), d->Panel1);
        QTest::mouseClick(d->ButtonCrea, Qt::LeftButton);
        // Noted while the dialog is open, because the later successful run closes it.
        stayedOpen = d->isVisible() && d->result() != QDialog::Accepted;
        failedLog = d->Memo2->toPlainText();
        // Going back to the grid lets the same rows be scripted again under a free name; the first
        // button asks for that name anew.
        QTest::mouseClick(d->ButtonAnnullaScript, Qt::LeftButton);
        b.ui->answerText(q("NUOVA_T"));
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        // Read before the create button is clicked, so that the text is the one about to run.
        script = d->SynMemo1->text();
        QTest::mouseClick(d->ButtonCrea, Qt::LeftButton);
    });
    tree.MenuProcess(997);
    EXPECT_TRUE(b.ui->allDriven());
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(failedLog.contains(q("Error:"))) << failedLog.toStdString();
    // The typed line "codice, 8, varchar" must come out as "CODICE" VARCHAR(8): the name in upper
    // case and quoted, the size kept.
    EXPECT_TRUE(script.contains(q("\"CODICE\" VARCHAR(8)"))) << script.toStdString();
    // Asks the database file itself, while the next check asks the tree; a table created but not
    // listed would fail only there.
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
    // The row count was checked above, so the first table exists whatever its name.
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
        // The grid has one row per field, so its row count is the number of fields the saved file
        // must hold.
        fields = d->tblTable().RecordCount();
        d->Ext->setCurrentText(q("CDS"));
        d->cboTipo->setCurrentIndex(0);
        // The script queues the file name before the click, since the save dialog appears while
        // the click is being handled.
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
    // The dialog is never shown, only built, which decides how its buttons can be looked up below.
    TSelectDB_DLG sel(&dest, true);
    sel.SpeedButton1Click(12);
    sel.findChild<QLineEdit*>(q("EDBase"))->setText(folder.path());
    QPushButton* create = nullptr;
    // isVisible would be false for every child of a dialog that was not shown. isVisibleTo tells
    // whether the button would appear if the dialog did.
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
        // Noted before the entry is triggered, because a disabled action would do nothing and the
        // empty grid alone would not say why.
        offersOrigin = d->OriginStructure->isEnabled();
        // The origin's open table gives the structure.
        d->OriginStructure->trigger();
        EXPECT_GT(d->tblTable().RecordCount(), 0);
        // A name with a folder part is refused and nothing is written.
        const size_t before = b.ui->questions().size();
        b.ui->answerText(q("../fuori"));
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        EXPECT_TRUE(d->isVisible());
        // Only a question asked since the count was taken is accepted as the refusal, so an
        // earlier message cannot be mistaken for it.
        if (b.ui->questions().size() > before)
            refused = b.ui->questions().back().text;
        // The dialog is still open after the refusal, so the same button can be tried again with
        // an acceptable name.
        b.ui->answerText(q("nuova"));
        QTest::mouseClick(d->Button1, Qt::LeftButton);
    });
    QTest::mouseClick(create, Qt::LeftButton);
    EXPECT_TRUE(b.ui->allDriven());
    EXPECT_TRUE(offersOrigin);
    EXPECT_TRUE(refused.contains(q("../fuori"))) << refused.toStdString();
    // The extension is left open because the dialog chooses it; what matters is that exactly one
    // file of that name was made.
    const QStringList made = QDir(folder.path()).entryList({ q("nuova.*") }, QDir::Files);
    ASSERT_EQ(made.size(), 1) << made.join(u' ').toStdString();
    plat::MemTable back;
    back.LoadFromFile(folder.filePath(made.front()));
    EXPECT_GT(back.FieldCount(), 0);
    EXPECT_TRUE(QDir(folder.path()).entryList({ q("fuori*") }).isEmpty());
    // The refused name "../fuori" would have landed in the parent folder, so that one is searched
    // too and not just the folder itself.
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
    // Each record is eight characters and a line end: one for the identifier and seven for the
    // name padded with blanks, as in "1" followed by "Anna" and three blanks. The layout typed
    // below has to cut at the same places.
    const QString project
        = trackproject::write(dir.path(), { { q("a.txt"), "1Anna   \r\n2Bruno  \r\n" } });
    MainWindow w;
    w.show();
    ui->answerFile(project);
    w.action(q("open"))->trigger();
    ASSERT_EQ(w.ImportManager1->GetProjectFileName(), project);
    // The layout the project came with is kept for two uses: to show that the editor replaces it,
    // and to delete its file before the import.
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
        // Sizes 1 and 7 add up to the eight characters of a record; Button3 turns the two lines
        // into two rows of the layout.
        d->Memo1->setPlainText(q("ID\t1\tchar\nNOME\t7\tchar"));
        QTest::mouseClick(d->Button3, Qt::LeftButton);
        ASSERT_EQ(d->tblTable().RecordCount(), 2);
        // The test of the layout on a data file.
        ui->answerFile(dir.filePath(q("in/a.txt")));
        QTest::mouseClick(d->Button5, Qt::LeftButton);
        d->tblNew().First();
        // The values are kept with their padding, so "Anna" is expected with its three blanks.
        // This shows that the second field takes the full seven characters.
        tested << d->tblNew().Fields(0)->AsString() << d->tblNew().Fields(1)->AsString();
        // A cancelled save dialog keeps the editor and the endpoint's layout.
        ui->answerFile(QString());
        // An empty file name stands for the cancelled dialog. The editor has to stay open, or the
        // second save with a real name could not follow.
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
    // If both names were equal, the next check would prove nothing and the removal further down
    // would delete the new layout.
    ASSERT_NE(before, layout);
    EXPECT_EQ(w.ImporterOrg->FileTracciato, layout);
    // Only the new layout is there to read the origin with.
    QFile::remove(before);
    // A fixed-layout phase runs over the folder's files; the destination is not emptied.
    ui->answerConfirm(plat::Ui::Answer::No);
    // The import opens a second dialog to choose the files, so its steps have to be registered
    // before the start button is clicked.
    ui->drive([](QWidget* window) {
        auto* dlg = qobject_cast<TMultiImportFile*>(window);
        ASSERT_NE(dlg, nullptr);
        QTest::mouseClick(dlg->Button1, Qt::LeftButton);
    });
    QTest::mouseClick(w.startButton(), Qt::LeftButton);
    ASSERT_FALSE(w.ImportManager1->RunFailed) << w.ImportManager1->RunError.toStdString();
    // Both identifiers arriving in the destination show that the editor's file can be read by the
    // import, not only by the editor's own test.
    EXPECT_EQ(trackproject::ids(dir.path()), (QStringList { q("1"), q("2") }))
        << w.Memo1->FullList().join(q("\n")).toStdString();
}

namespace {

// A project of one phase "Fase1" whose origin is the file table `table` of kind `caption` in
// the folder "in", and whose destination is an SQLite database with another table; written
// with the program's own project code. Returns the project file.
struct FileOrigin {
    // Chooses the branch that writes the origin files in writeFileOriginProject, and labels the
    // failures of the test loop.
    const char* name;
    // The caption under which the endpoint kind is chosen, so it has to match an entry the program
    // offers.
    const char* caption;
    // The name on disk is in lower case while the table name below is in upper case, so the lookup
    // in the tree has to ignore case.
    const char* file;
    const char* table;
};

// Works in three stages: the origin files for the kind, a destination database holding one table,
// then a phase joining the two, saved as a project. The database has to exist before the endpoints
// point at it. A step that reports failure throws plat::Error, so no test starts on a half-made
// project.
QString writeFileOriginProject(const QString& folder, const FileOrigin& o)
{
    const QString in = QDir(folder).filePath(q("in"));
    QDir().mkpath(in);
    // A write that stops short counts as a failure too, so a truncated origin cannot pass for a
    // valid one.
    auto put = [&in](const QString& name, const QByteArray& bytes) {
        QFile f(QDir(in).filePath(name));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            throw plat::Error(q("cannot write ") + name);
    };
    // Stays empty for the kinds that need no layout, and is assigned to the origin below in either
    // case.
    QString layout;
    const QString kind = q(o.name);
    if (kind == q("CSV")) {
        put(q(o.file), "CODICE;NOME;CITTA\r\n1;Rossi;Roma\r\n2;Bianchi;Milano\r\n");
    } else if (kind == q("TRC")) {
        plat::MemTable l;
        l.FieldDefs().Add(q("Nome"), plat::FieldType::ftString, 255);
        l.FieldDefs().Add(q("IDTIPO"), plat::FieldType::ftInteger);
        l.FieldDefs().Add(q("SIZE"), plat::FieldType::ftInteger);
        l.FieldDefs().Add(q("Precision"), plat::FieldType::ftInteger);
        l.CreateDataSet();
        // One row per field of the layout: ID takes one character and NOME seven, eight in all.
        // "1Rossi" is therefore padded with two blanks, while "2Bianchi" fills the record exactly.
        l.AppendRecord({ q("ID"), 0, 1, 0 });
        l.AppendRecord({ q("NOME"), 0, 7, 0 });
        layout = QDir(folder).filePath(q("clienti.trc"));
        l.SaveToFile(layout, plat::MemTable::StorageFormat::sfBinary);
        put(q(o.file), "1Rossi  \r\n2Bianchi\r\n");
    } else {
        // A JSON table: its rows, and its structure beside it with typed fields.
        put(q(o.file), "[{\"ID\":1,\"NOME\":\"Rossi\",\"NATO\":\"2001-02-03\",\"SALDO\":1.5}]");
        // This table is saved without rows, for its field definitions alone: they give the date
        // and the number a type that the JSON text does not state.
        plat::MemTable t;
        t.FieldDefs().Add(q("ID"), plat::FieldType::ftInteger);
        t.FieldDefs().Add(q("NOME"), plat::FieldType::ftString, 30);
        t.FieldDefs().Add(q("NATO"), plat::FieldType::ftDate);
        t.FieldDefs().Add(q("SALDO"), plat::FieldType::ftFloat);
        t.CreateDataSet();
        // The structure file has to share the data file's base name: for clienti.cjson it is
        // clienti.BIN in the same folder.
        t.SaveToFile(QDir(in).filePath(QFileInfo(q(o.file)).completeBaseName() + q(".BIN")),
            plat::MemTable::StorageFormat::sfBinary);
    }
    const QString db = QDir(folder).filePath(q("dest.sqlite"));
    {
        plat::Connection c;
        c.setDriverName(q("SQLite"));
        c.setParamValue(q("Database"), db);
        c.Open();
        // The phase needs a destination table that exists. It has another name than the one the
        // test creates, so the new table cannot be confused with it.
        c.ExecSQL(q("CREATE TABLE ESISTENTE (X INTEGER)"));
        // Commits if the statement left a transaction open, as closing without that could lose the
        // table.
        if (c.InTransaction())
            c.Commit();
        c.Close();
    }
    // The phase list and the rule list are declared before the host and so outlive it, because the
    // manager is given pointers to both.
    ChoiceListModel phases;
    RuleListModel list;
    ImportHost host;
    TImporter& org = host.origin();
    TImporter& dest = host.destination();
    org.SetActive(true);
    dest.SetActive(true);
    TImportManager& pm = host.manager();
    pm.SetComboImportazioni(&phases);
    pm.SetListBoxRegole(&list);
    // The conditions are tried from left to right and stop at the first failure: the phase has to
    // exist before kinds are chosen for its endpoints.
    if (!pm.NewImport(q("Fase1")) || !host.chooseKind(org, q(o.caption))
        || !host.chooseKind(dest, q("SQLLite Native")))
        throw plat::Error(q("the phase could not be made"));
    org.PathDatabase = in;
    org.PathDatabaseOld.clear();
    org.FileTracciato = layout;
    org.TableName = q(o.table);
    dest.PathDatabase = db;
    dest.PathDatabaseOld.clear();
    dest.TableName = q("ESISTENTE");
    // The path is set on the connection as well as on the endpoint, so that both name the same
    // database file.
    dest.Connection->setParamValue(q("Database"), db);
    // Stores the endpoint settings made above in the phase. It has to come after them and before
    // the project is saved, or the file would hold the phase without them.
    pm.SaveCurImport(q("Fase1"));
    const QString project = QDir(folder).filePath(q("origine.tsp"));
    pm.SetProjectFileName(project);
    // The result is kept rather than tested at once, so that both endpoints are switched off
    // before a failure is thrown.
    const bool saved = pm.Save(false, true);
    org.SetActive(false);
    dest.SetActive(false);
    if (!saved)
        throw plat::Error(q("the project could not be saved"));
    return project;
}

// One row for each branch of writeFileOriginProject; JSON is the one that falls through to the
// last branch.
const FileOrigin kFileOrigins[] = {
    { "CSV", "CSV,TXT", "clienti.csv", "CLIENTI.CSV" },
    { "TRC", "TXT with track", "clienti.txt", "CLIENTI.TXT" },
    { "JSON", "JSON", "clienti.cjson", "CLIENTI.CJSON" },
};

// A field as "name:type ID:size", the size empty for a type without one.
QString described(const QString& name, int type, const QVariant& size)
{
    // A size of 30 ends the text with ":30", while a null size leaves the second colon with
    // nothing after it. The colon stays in both cases, so the size can be cut out again by
    // position.
    return name + u':' + QString::number(type) + u':'
        + (size.isNull() ? QString() : size.toString());
}

} // namespace

// From a file origin to a table of the destination database without typing a column: the
// origin table's "Crea SQL table con struttura tabella" is offered, its dialog lists the
// origin's fields with their types and their sizes (none for a type without one), and "Crea"
// makes the table in the destination's database.
TEST(NewTableWindows, TheOriginTablesSqlStructureItemFillsTheGridFromEveryFileOrigin)
{
    // Folders, interface, project and window are new in each round, so nothing of one origin kind
    // reaches the next.
    for (const FileOrigin& o : kFileOrigins) {
        SCOPED_TRACE(o.name);
        testsupport::ScopedFolders folders;
        testsupport::ScopedWindowUi ui { { q("TNewTable_dlg") },
            [](plat::QtUi& qt) { registerAppDialogs(qt); } };
        copyMapping(folders, "SQLLite.txt");
        QTemporaryDir dir;
        const QString project = writeFileOriginProject(dir.path(), o);
        MainWindow w;
        w.show();
        ui->answerFile(project);
        w.action(q("open"))->trigger();
        w.showProjectPages();
        ASSERT_EQ(w.ImportManager1->GetProjectFileName(), project);

        // What the origin's open dataset gives.
        bool isMemory = false;
        plat::DataSet* source = w.ImporterOrg->GetDB(isMemory);
        ASSERT_TRUE(source && source->Active()) << w.ImporterOrg->OpenError.toStdString();
        QStringList expected;
        QStringList names;
        for (int i = 0; i < source->FieldCount(); ++i) {
            const plat::Field& f = *source->Fields(i);
            const int type = dbobjects::TypeIdOf(f.DataType());
            // The expected size is left out by typeNeedsSize, so a type without a size must show
            // an empty cell and not a zero.
            expected << described(f.FieldName(), type,
                dbobjects::typeNeedsSize(type) ? QVariant(f.Size()) : QVariant());
            // Upper case on both sides, here and where the columns are read back, makes the later
            // comparison independent of letter case.
            names << f.FieldName().toUpper();
        }
        ASSERT_FALSE(expected.isEmpty());

        TTreeViewImpCore& tree = w.TreeViewImp1->core();
        // The destination's kind is shown by the database's name spelt right.
        const QModelIndex kind = find(tree, TreeRole::KindSection, TreeSide::Destination);
        ASSERT_TRUE(kind.isValid() && tree.rowCount(kind) == 1);
        // The kind was chosen as "SQLLite Native" when the project was written, yet the tree has
        // to show "SQLite Native": the stored caption and the shown one differ.
        EXPECT_EQ(tree.index(0, 0, kind).data().toString(), q("SQLite Native"));
        const QModelIndex tables = find(tree, TreeRole::TablesSection, TreeSide::Origin);
        ASSERT_TRUE(tables.isValid());
        QModelIndex table;
        // The project names the table in upper case and the file on disk is in lower case, so the
        // comparison ignores case. If no row matches, the index stays invalid and the assertion
        // lists what was there.
        for (int r = 0; r < tree.rowCount(tables); ++r)
            if (tree.index(r, 0, tables).data().toString().compare(q(o.table), Qt::CaseInsensitive)
                == 0)
                table = tree.index(r, 0, tables);
        ASSERT_TRUE(table.isValid()) << tableNames(tree, TreeSide::Origin).join(u' ').toStdString();
        bool offered = false;
        for (const TreeMenuItem& item : tree.MenuFor(table))
            offered = offered || (item.tag == 710 && item.enabled);
        ASSERT_TRUE(offered);

        QStringList grid;
        QStringList shownSizes;
        QString scriptLog;
        ui->drive([&](QWidget* window) {
            auto* d = qobject_cast<TNewTable_dlg*>(window);
            ASSERT_NE(d, nullptr);
            // The size of a row is optional; an absent one becomes a null QVariant, which
            // described() writes in the same way as in the expected list.
            for (const auto& r : dbobjects::newTableRows(d->tblTable()))
                grid << described(r.nome, r.idTipo, r.size ? QVariant(*r.size) : QVariant());
            // The size column shows nothing for a type without a size.
            QAbstractItemModel* m = d->DBGrid1->model();
            // The column is found by its heading, so moving it in the grid does not break the
            // test. The value -1 marks a heading that was not found.
            int sizeColumn = -1;
            for (int c = 0; c < m->columnCount(); ++c)
                if (m->headerData(c, Qt::Horizontal).toString() == q("Size/scale"))
                    sizeColumn = c;
            ASSERT_GE(sizeColumn, 0);
            for (int r = 0; r < m->rowCount(); ++r)
                shownSizes << m->index(r, sizeColumn).data().toString();
            // The name has to be queued before the first button asks for it; ButtonCrea then runs
            // the script shown.
            ui->answerText(q("NUOVA"));
            QTest::mouseClick(d->Button1, Qt::LeftButton);
            QTest::mouseClick(d->ButtonCrea, Qt::LeftButton);
            // Gathered only to explain a failure: the script and its log here, and the questions
            // asked after the dialog has closed.
            scriptLog = d->SynMemo1->text() + q("\n--\n") + d->Memo2->toPlainText();
        });
        tree.MenuProcess(710);
        for (const auto& question : ui->questions())
            scriptLog += q("\nQ: ") + question.text;
        EXPECT_TRUE(ui->allDriven());
        EXPECT_EQ(grid, expected);
        QStringList expectedSizes;
        // Takes what follows the second colon, so a text ending in ":30" gives "30" and one ending
        // in a colon gives an empty string. This relies on field names without a colon.
        for (const QString& e : expected)
            expectedSizes << e.section(u':', 2);
        EXPECT_EQ(shownSizes, expectedSizes);

        // The table stands in the destination's database with the origin's columns.
        plat::Connection c;
        c.setDriverName(q("SQLite"));
        c.setParamValue(q("Database"), dir.filePath(q("dest.sqlite")));
        c.Open();
        QStringList columns;
        for (const QVariantList& row :
            c.queryRows(q("SELECT name FROM pragma_table_info('NUOVA')")))
            columns << row.value(0).toString().toUpper();
        c.Close();
        EXPECT_EQ(columns, names) << scriptLog.toStdString();
        EXPECT_TRUE(tableNames(tree, TreeSide::Destination).contains(q("NUOVA")))
            << tableNames(tree, TreeSide::Destination).join(u' ').toStdString();
        EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(q("\n")).toStdString();
    }
}

// "Crea memory Table con struttura destinazione.." starts from the destination's table: its
// grid lists the destination's fields with their types and sizes, in field order.
TEST(NewTableWindows, TheDestinationStructureCommandFillsTheGridFromTheDestinationsTable)
{
    // Covers both states in which the command can be met, straight after opening and after a run,
    // each with a bench of its own so that the second does not depend on the first.
    for (const bool run : { false, true }) {
        SCOPED_TRACE(run ? "after a run" : "the project opened");
        Bench b;
        if (run) {
            QTest::mouseClick(b.w.startButton(), Qt::LeftButton);
            ASSERT_FALSE(b.w.ImportManager1->RunFailed)
                << b.w.ImportManager1->RunError.toStdString();
        }
        // Sends the signal the menu gives before it opens, so that the command's enabled state is
        // brought up to date without showing the menu.
        emit b.w.menu(q("Destinazione1"))->aboutToShow();
        QAction* command = b.w.action(q("CreamemoryTableconstrutturaorigine2"));
        // Off while the destination's table is not open, saying so (the tips' own test).
        if (!command->isEnabled())
            continue;
        plat::DataSet* dest = b.w.ImporterDest->DataSet;
        // An enabled command promises an open destination table, so from here on a closed one is a
        // failure and not a reason to skip the round.
        ASSERT_TRUE(dest && dest->Active());
        QStringList expected;
        for (int i = 0; i < dest->FieldCount(); ++i) {
            const plat::Field& f = *dest->Fields(i);
            const int type = dbobjects::TypeIdOf(f.DataType());
            expected << described(f.FieldName(), type,
                dbobjects::typeNeedsSize(type) ? QVariant(f.Size()) : QVariant());
        }
        ASSERT_FALSE(expected.isEmpty());
        QStringList grid;
        b.ui->drive([&](QWidget* w) {
            auto* d = qobject_cast<TNewTable_dlg*>(w);
            ASSERT_NE(d, nullptr);
            for (const auto& r : dbobjects::newTableRows(d->tblTable()))
                grid << described(r.nome, r.idTipo, r.size ? QVariant(*r.size) : QVariant());
            // Only the grid is under test, so the dialog is left through Button2, and no answer
            // for a name or a file is queued.
            QTest::mouseClick(d->Button2, Qt::LeftButton);
        });
        command->trigger();
        EXPECT_TRUE(b.ui->allDriven());
        EXPECT_EQ(grid, expected);
        EXPECT_TRUE(b.ui->failures().isEmpty()) << b.ui->failures().join(q("\n")).toStdString();
    }
}

} // namespace newtablewindowstest
