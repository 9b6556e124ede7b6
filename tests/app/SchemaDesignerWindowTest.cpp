// The schema designer opened offscreen from the table tree's "Disegna database..", docked into
// the workbench with its own menu, driven as a user drives it: a table added from the origin
// through the object tree, a field edited, the schema saved, opened again from the recent
// list, the field notes printed as a PDF, and the window closed and undocked. A broken schema
// file is opened and the next save asks for a file of its own.
#include "app/lib/AppDialogs.h"
#include "app/lib/MainWindow.h"
#include "common/TestSupport.h"
#include "common/WindowUi.h"
#include "dbobjects/core/NewTableCore.h"
#include "dbobjects/core/TListViewSQLCore.h"
#include "dbobjects/ui/TListViewSQL.h"
#include "dbobjects/ui/TNewTable_dlg.h"
#include "dbobjects/ui/TScriptDlg.h"
#include "designer/core/TDisegnaDlgCore.h"
#include "designer/ui/TDisegnaDlg.h"
#include "designer/ui/TStampaNoteDlg.h"
#include "engine/core/SampleProject.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "platform/report/Report.h"
#include "platform/widgets/ReportPreview.h"
#include "query/core/TQueryManagerQV.h"
#include "query/core/TTableFieldsDlgCore.h"
#include "query/ui/TScrollBoxSQL.h"
#include "sql/core/TColorManager.h"
#include "sql/ui/SqlLexer.h"
#include "sql/ui/TSynMemoSQL.h"
#include "widgets/core/TListRecentModel.h"
#include "widgets/core/TTreeViewImpCore.h"
#include "widgets/ui/TTreeViewImp.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

namespace schemadesignerwindowtest {

using testsupport::q;

namespace {

struct Bench {
    Bench()
    {
        plat::installSqliteFilterEvaluator();
        project = SampleProject::write(dir.path(), 6);
        w.show();
        ui->answerFile(project);
        w.action(q("open"))->trigger();
        w.showProjectPages();
    }
    testsupport::ScopedFolders folders;
    testsupport::ScopedWindowUi ui { { q("TStampaNoteDlg"), q("TScriptDlg"), q("TNewTable_dlg") },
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

// The designer docked by the tree's "Disegna database.." of a side.
TDisegnaDlg* drawDatabase(Bench& b, TreeSide side)
{
    TTreeViewImpCore& tree = b.w.TreeViewImp1->core();
    const QModelIndex db = find(tree, TreeRole::DatabaseEntry, side);
    if (!db.isValid())
        return nullptr;
    const int tag = side == TreeSide::Origin ? 1002 : 1004;
    bool offered = false;
    for (const TreeMenuItem& item : tree.MenuFor(db))
        offered = offered || (item.tag == tag && item.enabled);
    if (!offered)
        return nullptr;
    tree.MenuProcess(tag);
    // The new schema and the tree's filling follow the first show.
    QApplication::processEvents();
    return b.w.DockedForms.isEmpty() ? nullptr
                                     : qobject_cast<TDisegnaDlg*>(b.w.DockedForms.last().data());
}

QStringList fieldNames(const TTableFieldsDlgCore& w)
{
    QStringList out;
    for (const plat::Field* f : w.DataSet->Fields())
        out << f->FieldName();
    return out;
}

} // namespace

TEST(SchemaDesignerWindow, DrawDatabaseDocksTheDesignerThatAddsEditsSavesReopensAndCloses)
{
    Bench b;
    TDisegnaDlg* d = drawDatabase(b, TreeSide::Origin);
    ASSERT_NE(d, nullptr);
    // Its menu takes the place of the workbench's.
    EXPECT_FALSE(b.w.menu(q("File1"))->menuAction()->isVisible());
    ASSERT_FALSE(d->menus().isEmpty());
    EXPECT_TRUE(b.w.menuBar()->actions().contains(d->menus().first()->menuAction()));
    EXPECT_TRUE(d->isVisible());

    // The object tree lists the origin's tables; a double click adds one as a window.
    TListViewSQLCore& tree = d->ListViewSQL1->core();
    ASSERT_FALSE(tree.GetTablesOrg().isEmpty());
    EXPECT_TRUE(d->Panel1->isVisible());
    const QString table = tree.GetTablesOrg().first();
    const QModelIndex node = tree.child(tree.group(QString(), ObjRole::TablesGroup), table);
    ASSERT_TRUE(node.isValid());
    tree.DoubleClick(node);
    TQueryManagerQV& model = d->core().QueryManagerQV1();
    ASSERT_EQ(model.GetFormTable().size(), 1u);
    TTableFieldsDlgCore& w = *model.GetFormTable().front();
    const int rows = w.DataSet->RecordCount();
    EXPECT_GT(rows, 0);
    EXPECT_EQ(d->ScrollBoxSQL1->windows().size(), 1);
    // Adding it again adds nothing.
    tree.DoubleClick(node);
    EXPECT_EQ(model.GetFormTable().size(), 1u);

    // The field editor renames the first field; the rows stay.
    const QString field = w.CheckListBox1.front().Name;
    model.OnClickField(w.DataSet, w.TableName, field);
    EXPECT_EQ(d->Edit1->text(), field);
    EXPECT_TRUE(d->QueryTools[4]->isEnabled()) << "IN comes on with the other query tools";
    d->Edit1->setText(field + q("_X"));
    d->Memo1->setPlainText(q("riga uno\nriga due"));
    QTest::mouseClick(d->Button1, Qt::LeftButton);
    EXPECT_EQ(fieldNames(w).front(), field + q("_X"));
    EXPECT_EQ(w.DataSet->RecordCount(), rows);
    EXPECT_TRUE(d->core().Modified);

    // Saved under a name of its own: the recent list holds it.
    const QString file = b.dir.filePath(q("disegno.isc"));
    b.ui->answerFile(file);
    d->action(q("Save"))->trigger();
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_FALSE(d->core().Modified);
    ASSERT_GE(d->RecentModel->rowCount(), 1);
    EXPECT_EQ(d->RecentModel->entry(0)->File, file);

    // A new schema, then the saved one opened again from the recent list.
    d->action(q("Nuovoschema"))->trigger();
    EXPECT_TRUE(model.GetFormTable().empty());
    QListView* recent = d->ListRecent1;
    const QModelIndex first = recent->model()->index(0, 0);
    recent->setCurrentIndex(first);
    QTest::keyClick(recent, Qt::Key_Return);
    ASSERT_EQ(model.GetFormTable().size(), 1u);
    const TTableFieldsDlgCore& back = *model.GetFormTable().front();
    EXPECT_EQ(back.TableName, table);
    EXPECT_EQ(fieldNames(back).front(), field + q("_X"));
    EXPECT_EQ(back.DataSet->RecordCount(), rows);
    EXPECT_EQ(back.GetNoteField(field + q("_X")), q("riga uno\r\nriga due"));

    // "Note sui campi.." opens the notes print on the drawing.
    const QString pdf = b.dir.filePath(q("note.pdf"));
    int listed = -1;
    b.ui->drive([&](QWidget* top) {
        auto* n = qobject_cast<TStampaNoteDlg*>(top);
        ASSERT_NE(n, nullptr);
        listed = n->DBGrid1->model()->rowCount();
        plat::ReportPreview::exportTo({ n->prepared() }, plat::ReportExportKind::Pdf, pdf);
        QTest::mouseClick(n->Button2, Qt::LeftButton);
    });
    d->action(q("Notesuicampi1"))->trigger();
    EXPECT_TRUE(b.ui->allDriven());
    EXPECT_EQ(listed, 1);
    EXPECT_TRUE(QFile::exists(pdf));

    // "Chiudi": nothing to save, the window undocks and the menus come back.
    QPointer<TDisegnaDlg> gone(d);
    d->action(q("Chiudi1"))->trigger();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(b.w.DockedForms.isEmpty());
    EXPECT_TRUE(gone.isNull());
    EXPECT_TRUE(b.w.menu(q("File1"))->menuAction()->isVisible());
    EXPECT_TRUE(b.ui->failures().isEmpty()) << b.ui->failures().join(q("\n")).toStdString();
}

TEST(SchemaDesignerWindow, UnsavedChangesAskFirstAndABrokenFileIsNeverOverwritten)
{
    Bench b;
    TDisegnaDlg* d = drawDatabase(b, TreeSide::Destination);
    ASSERT_NE(d, nullptr);
    plat::MemTable t;
    t.FieldDefs().Add(q("A"), plat::FieldType::ftInteger);
    t.CreateDataSet();
    t.AppendRecord({ 1 });
    d->core().AddTableWindow(q("G90_W"), t, nullptr, true, nullptr);
    ASSERT_TRUE(d->core().Modified);

    const QString broken = b.dir.filePath(q("rotto.isc"));
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("non uno schema");
    }
    // Another schema with unsaved changes: the question comes first; Cancel keeps all.
    b.ui->answerConfirm(plat::Ui::Answer::Cancel);
    d->OpenSchema(broken);
    EXPECT_EQ(d->core().QueryManagerQV1().GetFormTable().size(), 1u);
    // No: the broken file fails to load, the drawing is empty and has no file.
    b.ui->answerConfirm(plat::Ui::Answer::No);
    d->OpenSchema(broken);
    EXPECT_TRUE(d->core().SchemaFileName.isEmpty());
    EXPECT_TRUE(d->core().QueryManagerQV1().GetFormTable().empty());
    // The next save asks for a file; the broken one keeps its bytes.
    d->core().AddTableWindow(q("G90_W"), t, nullptr, true, nullptr);
    const QString other = b.dir.filePath(q("nuovo.isc"));
    b.ui->answerFile(other);
    d->action(q("Save"))->trigger();
    EXPECT_TRUE(QFile::exists(other));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("non uno schema"));

    // Closing with unsaved changes and Cancel keeps the window docked; Yes saves and closes.
    d->core().SetModified(true);
    b.ui->answerConfirm(plat::Ui::Answer::Cancel);
    d->action(q("Chiudi1"))->trigger();
    QApplication::processEvents();
    EXPECT_EQ(b.w.DockedForms.size(), 1);
    b.ui->answerConfirm(plat::Ui::Answer::Yes);
    d->action(q("Chiudi1"))->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(b.w.DockedForms.isEmpty());
    EXPECT_TRUE(b.ui->allAnswered());
}

TEST(SchemaDesignerWindow, TheSchemaScriptRunsOnTheDestinationThroughTheScriptWindow)
{
    Bench b;
    const QString mapping = b.folders.program() + q("/mapping");
    QDir().mkpath(mapping);
    for (const char* f : { "SQLLite.txt", "SQLLite_index.txt", "SQLLite_indexUnique.txt" })
        ASSERT_TRUE(QFile::copy(QDir::cleanPath(testsupport::fixturePath(q("app"), q("x"))
                                    + q("/../../../../data/mapping/") + q(f)),
            mapping + u'/' + q(f)));
    TDisegnaDlg* d = drawDatabase(b, TreeSide::Destination);
    ASSERT_NE(d, nullptr);
    plat::MemTable p, c;
    p.FieldDefs().Add(q("ID"), plat::FieldType::ftInteger);
    p.CreateDataSet();
    c.FieldDefs().Add(q("ID"), plat::FieldType::ftInteger);
    c.FieldDefs().Add(q("PADRE"), plat::FieldType::ftInteger);
    c.CreateDataSet();
    const QStringList k { q("ID") };
    d->core().AddTableWindow(q("G90_FIGLI"), c, &k, true, nullptr);
    d->core().AddTableWindow(q("G90_PADRI"), p, &k, true, nullptr);
    tRuleQuery r(trqForeignKey, q("G90_FIGLI"), q("PADRE"), QString(), QString(), QString());
    r.Table2 = q("G90_PADRI");
    r.Field2 = q("ID");
    d->core().QueryManagerQV1().Rules.Insert(q("FK_G90"), r);
    d->cboMapping->setCurrentText(q("SQLLite"));
    ASSERT_EQ(d->cboMapping->currentText(), q("SQLLite"));
    d->action(q("SQLALLDB"))->trigger();
    const QString script = d->SynMemo1->text();
    EXPECT_TRUE(script.contains(q("FOREIGN KEY (\"PADRE\") REFERENCES \"G90_PADRI\"(\"ID\")")))
        << script.toStdString();
    QString shown;
    b.ui->drive([&](QWidget* top) {
        auto* s = qobject_cast<TScriptDlg*>(top);
        ASSERT_NE(s, nullptr);
        shown = s->findChild<TSynMemoSQL*>() ? s->findChild<TSynMemoSQL*>()->text() : QString();
        QTest::mouseClick(s->Button2, Qt::LeftButton);
    });
    emit d->menus().at(2)->aboutToShow();
    QAction* run = d->action(q("Eseguiscriptsudestinazione1"));
    ASSERT_TRUE(run->isEnabled());
    run->trigger();
    EXPECT_TRUE(b.ui->allDriven());
    EXPECT_TRUE(shown.contains(q("CREATE TABLE \"G90_FIGLI\""))) << shown.toStdString();
    plat::Connection db;
    db.setDriverName(q("SQLite"));
    db.setParamValue(q("Database"), b.dir.filePath(q("sample.sqlite")));
    db.Open();
    EXPECT_EQ(db.ExecSQLScalar(q("SELECT COUNT(*) FROM sqlite_master WHERE name IN "
                                 "('G90_FIGLI', 'G90_PADRI')"))
                  .toInt(),
        2);
    // The destination's tables were read again: the tree lists the new ones.
    TTreeViewImpCore& tree = b.w.TreeViewImp1->core();
    const QModelIndex tables = find(tree, TreeRole::TablesSection, TreeSide::Destination);
    QStringList names;
    for (int row = 0; row < tree.rowCount(tables); ++row)
        names << tree.index(row, 0, tables).data().toString();
    EXPECT_TRUE(names.contains(q("G90_FIGLI"))) << names.join(u' ').toStdString();
    d->core().Modified = false;
}

TEST(SchemaDesignerWindow, NewTableIsDesignedInTheNewTableDialogAndQueriesAreKept)
{
    Bench b;
    TDisegnaDlg* d = drawDatabase(b, TreeSide::Destination);
    ASSERT_NE(d, nullptr);
    bool memoryChoiceHidden = false;
    b.ui->drive([&](QWidget* top) {
        auto* n = qobject_cast<TNewTable_dlg*>(top);
        ASSERT_NE(n, nullptr);
        memoryChoiceHidden = !n->CheckBox3->isVisible() && n->CheckBox3->isChecked();
        n->Memo1->setPlainText(q("codice\t8\tvarchar\nnome\t30\tvarchar"));
        n->ComboBox1->setCurrentIndex(1);
        QTest::mouseClick(n->Button4, Qt::LeftButton);
        QTest::mouseClick(n->Button3, Qt::LeftButton);
        n->tblTable().First();
        n->tblTable().Edit();
        n->tblTable().FieldByName(q("Key"))->setAsBoolean(true);
        n->tblTable().Post();
        QTest::mouseClick(n->Button1, Qt::LeftButton);
    });
    d->action(q("NewTable"))->trigger();
    EXPECT_TRUE(b.ui->allDriven());
    EXPECT_TRUE(memoryChoiceHidden);
    TQueryManagerQV& model = d->core().QueryManagerQV1();
    ASSERT_EQ(model.GetFormTable().size(), 1u);
    const TTableFieldsDlgCore& w = *model.GetFormTable().front();
    EXPECT_TRUE(w.TableName.startsWith(q("tbl"))) << w.TableName.toStdString();
    EXPECT_EQ(fieldNames(w).size(), 2);
    EXPECT_EQ(w.KeyFields.size(), 1);

    // The Query tab shows the rule list and the saved queries; a query saved under a name
    // marks the schema modified and comes back with its SQL on a double click.
    d->PageControl3->setCurrentIndex(1);
    EXPECT_EQ(model.DisegnoSchema, qtQuery);
    EXPECT_TRUE(d->DBCtrlGrid1->isVisible());
    EXPECT_TRUE(d->ListRuleSQL1->isVisible());
    d->core().SetModified(false);
    QTest::mouseClick(d->findChild<QPushButton*>(q("NewQuery")), Qt::LeftButton);
    d->SynMemo1->setText(q("SELECT CODICE FROM T"));
    b.ui->answerText(q("Prima"));
    QTest::mouseClick(d->findChild<QPushButton*>(q("SaveQueryAs")), Qt::LeftButton);
    EXPECT_TRUE(d->core().Modified);
    ASSERT_EQ(d->DBCtrlGrid1->model()->rowCount(), 1);
    d->SynMemo1->setText(QString());
    d->SavedQueryDoubleClick(0);
    EXPECT_EQ(d->SynMemo1->text(), q("SELECT CODICE FROM T"));
    // A lower-case search does not find an upper-case name.
    d->SearchBox1->setText(q("prima"));
    EXPECT_TRUE(d->DBCtrlGrid1->isRowHidden(0));
    d->SearchBox1->setText(q("Prima"));
    EXPECT_FALSE(d->DBCtrlGrid1->isRowHidden(0));
    d->PageControl3->setCurrentIndex(0);
    EXPECT_EQ(model.DisegnoSchema, qtDocumenta);
    EXPECT_FALSE(d->DBCtrlGrid1->isVisible());

    // "Delta X (all)" to 50 and back to 0 puts the window back where it started.
    const int left = model.GetFormTable().front()->Left;
    d->TrackBar2->setValue(50);
    EXPECT_EQ(model.GetFormTable().front()->Left, left + 50);
    d->TrackBar2->setValue(0);
    EXPECT_EQ(model.GetFormTable().front()->Left, left);

    // "Stampa" writes the canvas as a picture and hands it to the picture viewer.
    QString picture;
    auto opener = TScrollBoxSQL::pictureOpener();
    TScrollBoxSQL::pictureOpener() = [&picture](const QString& file) {
        picture = file;
        return true;
    };
    d->action(q("Stampa1"))->trigger();
    TScrollBoxSQL::pictureOpener() = opener;
    ASSERT_FALSE(picture.isEmpty());
    EXPECT_FALSE(QImage(picture).isNull());
    d->core().Modified = false;
}

TEST(SchemaDesignerWindow, TheFileBrowserOpensASchemaChosenInItsList)
{
    Bench b;
    TDisegnaDlg* d = drawDatabase(b, TreeSide::Destination);
    ASSERT_NE(d, nullptr);
    // A schema of one table written by the designer's own core.
    QTemporaryDir folder;
    {
        TDisegnaDlgCore other;
        plat::MemTable t;
        t.FieldDefs().Add(q("A"), plat::FieldType::ftInteger);
        t.CreateDataSet();
        other.AddTableWindow(q("G90_SFOGLIA"), t, nullptr, true, nullptr);
        other.SchemaFileName = folder.filePath(q("sfoglia.isc"));
        other.SaveSchemaFile();
    }
    QFile::copy(b.project, folder.filePath(q("non_schema.tsp")));
    EXPECT_TRUE(d->ListRecent1->isVisible());
    QTest::mouseClick(d->SpeedButton12, Qt::LeftButton);
    EXPECT_TRUE(d->FileListBox1->isVisible());
    EXPECT_FALSE(d->ListRecent1->isVisible());
    auto* files = qobject_cast<QFileSystemModel*>(d->FileListBox1->model());
    ASSERT_NE(files, nullptr);
    QSignalSpy loaded(files, &QFileSystemModel::directoryLoaded);
    d->SetBrowserFolder(folder.path());
    ASSERT_TRUE(loaded.count() > 0 || loaded.wait());
    const QModelIndex root = d->FileListBox1->rootIndex();
    QStringList listed;
    int schemaRow = -1;
    for (int r = 0; r < files->rowCount(root); ++r) {
        const QModelIndex i = files->index(r, 0, root);
        if (d->FileListBox1->isRowHidden(r) || !(files->flags(i) & Qt::ItemIsEnabled))
            continue;
        listed << i.data().toString();
        if (i.data().toString() == q("sfoglia.isc"))
            schemaRow = r;
    }
    EXPECT_EQ(listed, QStringList { q("sfoglia.isc") });
    ASSERT_GE(schemaRow, 0);
    d->FileListBox1->setCurrentIndex(files->index(schemaRow, 0, root));
    ASSERT_EQ(d->core().QueryManagerQV1().GetFormTable().size(), 1u);
    EXPECT_EQ(d->core().QueryManagerQV1().GetFormTable().front()->TableName, q("G90_SFOGLIA"));
    EXPECT_EQ(d->core().SchemaFileName, folder.filePath(q("sfoglia.isc")));
    QTest::mouseClick(d->SpeedButton12, Qt::LeftButton);
    EXPECT_TRUE(d->ListRecent1->isVisible());
}

TEST(SchemaDesignerWindow, AnExampleTakenFromTheSqlLibraryFillsTheSqlPage)
{
    Bench b;
    TDisegnaDlg* d = drawDatabase(b, TreeSide::Origin);
    ASSERT_NE(d, nullptr);
    b.ui->answerDialog(q("TREDIDEZE"), { true, { { q("SQL"), q("SELECT * FROM CLIENTI") } } });
    d->QueryToolClick(5);
    ASSERT_FALSE(b.ui->questions().empty());
    const auto& asked = b.ui->questions().back();
    EXPECT_EQ(asked.text, q("TREDIDEZE"));
    EXPECT_EQ(asked.inputs.value(q("mode")).toInt(), 0);
    EXPECT_EQ(d->SynMemo1->text(), q("SELECT * FROM CLIENTI"));
    EXPECT_EQ(d->PageControl1->currentWidget(), d->SynMemo1);
}

// The panel of the recent list and the file browser closes to its menu image and opens again
// at its full width; the SQL page's highlighter takes its identifier colour from the main
// window's style colours whenever the page is shown.
TEST(SchemaDesignerWindow, TheFilePanelClosesToItsImageAndTheSqlPageTakesTheStyleColours)
{
    Bench b;
    TDisegnaDlg* d = drawDatabase(b, TreeSide::Origin);
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->SplitViewIsOpen());
    EXPECT_TRUE(d->ListRecent1->isVisible());
    QTest::mouseClick(d->MenuVirtualImage, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(d->SplitViewIsOpen());
    EXPECT_TRUE(d->MenuVirtualImage->isVisible());
    EXPECT_FALSE(d->ListRecent1->isVisible());
    EXPECT_FALSE(d->SpeedButton12->isVisible());
    EXPECT_LE(d->SplitView->width(), d->MenuVirtualImage->width() + 10);
    QTest::mouseClick(d->MenuVirtualImage, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(d->SplitViewIsOpen());
    EXPECT_TRUE(d->ListRecent1->isVisible());
    EXPECT_FALSE(d->FileListBox1->isVisible());
    EXPECT_GT(d->SplitView->width(), 150);
    EXPECT_LE(d->SplitView->width(), 250);

    auto* colours = b.w.findChild<TColorManager*>(q("ColorManager1"));
    ASSERT_NE(colours, nullptr);
    d->PageControl1->setCurrentWidget(d->SynMemo1);
    const QColor before = d->SynMemo1->Lexer()->color(SqlLexer::Identifier);
    TColorManager::Install(&b.w, !colours->Dark, plat::clBlack);
    d->PageControl1->setCurrentIndex(0);
    d->PageControl1->setCurrentWidget(d->SynMemo1);
    EXPECT_NE(d->SynMemo1->Lexer()->color(SqlLexer::Identifier), before);
}

} // namespace schemadesignerwindowtest
