// The project utilities reached from the workbench, through their real windows: the history
// copy of every save and "Recupera da History.." putting one back (or failing to); a group file
// with a non-Latin path opened from the recent projects, saved again and its two projects run
// into SQLite; and the favourites manager cancelled and confirmed, favorite.cdc read back.

#include "app/core/Favourites.h"
#include "app/lib/AppDialogs.h"
#include "app/lib/MainWindow.h"
#include "app/lib/THomePage.h"
#include "common/TestSupport.h"
#include "common/TrackProject.h"
#include "common/WindowUi.h"
#include "engine/core/SampleProject.h"
#include "grid/ui/DBControls.h"
#include "grid/ui/TDBGridImport.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "project/core/ProjectHistoryFolder.h"
#include "project/core/TImportManager.h"
#include "tools/core/GroupFile.h"
#include "tools/core/TGroupTSPCore.h"
#include "tools/core/THistoryCore.h"
#include "tools/core/THistoryQVBrenvale.h"
#include "tools/core/TMultiImportFileCore.h"
#include "tools/ui/TFavoritesManager.h"
#include "tools/ui/TGroupTSP.h"
#include "tools/ui/THistory.h"
#include "tools/ui/TMultiImportFile.h"
#include "widgets/core/TMRUQV.h"
#include "widgets/ui/TListRecent.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QToolButton>

#include <gtest/gtest.h>

namespace projectutilitiesworkbenchtest {

using testsupport::q;

namespace {

// Most tests here build a Bench, which opens a sample project in a real main window, then queue
// answers and a callback, trigger an action and compare files and tables with what they held
// before. The callback must be queued before the trigger, since the window lives and closes inside
// that call. Results are checked twice where it matters, on disk and in the open project, because
// either one could change without the other. The last test needs a project with a fixed-layout
// origin and so sets up its own window. A file that cannot be opened reads as empty bytes, so a
// comparison means something only when one side is known to have content.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Members are built in the order they are declared and destroyed in reverse. The scripted
// interface therefore exists before the main window, and the window is gone before the temporary
// folder and the interface are. Keep w last.
struct Bench {
    // The body runs when all members exist. The file answer is queued before the open action asks
    // for it, and the project pages are shown only once the project is loaded.
    Bench()
    {
        plat::installSqliteFilterEvaluator();
        project = SampleProject::write(dir.path(), 12);
        w.show();
        ui->answerFile(project);
        w.action(q("open"))->trigger();
        w.showProjectPages();
    }
    TImportManager& pm() { return *w.ImportManager1; }

    testsupport::ScopedFolders folders;
    // These three windows open for real and wait for a drive() callback; confirmations and file
    // questions are answered from the script.
    testsupport::ScopedWindowUi ui { { q("THistory"), q("TGroupTSP"), q("TFavoritesManager") },
        [](plat::QtUi& qt) { registerAppDialogs(qt); } };
    QTemporaryDir dir;
    QString project;
    MainWindow w;
};

} // namespace

TEST(ProjectUtilitiesWorkbench, EverySaveKeepsACopyAndRecuperaPutsAnOlderOneBack)
{
    Bench b;
    const QString folder = ProjectHistoryFolder::of(b.project);
    // Nothing has been edited since the project was opened, so it is marked as modified by hand
    // before the save.
    b.pm().SetStato(spModified);
    b.w.action(q("Save"))->trigger();
    const QStringList first = THistoryQVBrenvale::Copies(folder);
    ASSERT_EQ(first.size(), 1);
    // Keeps the bytes of the one-phase project; the restore further down must bring back exactly
    // these.
    const QByteArray onePhase = readFile(b.project);
    EXPECT_EQ(readFile(QDir(folder).filePath(first.front())), onePhase);

    // A second phase, saved: the project file and the newest copy have it.
    QThread::msleep(5);
    ASSERT_TRUE(b.pm().NewImport(q("Seconda")));
    b.w.action(q("Save"))->trigger();
    ASSERT_EQ(THistoryQVBrenvale::Copies(folder).size(), 2);
    ASSERT_EQ(b.pm().PhaseNames().size(), 2);

    // The older copy chosen in the window, the question answered yes.
    QStringList listed;
    b.ui->answerConfirm(plat::Ui::Answer::Yes);
    b.ui->drive([&listed](QWidget* w) {
        auto* dlg = qobject_cast<THistory*>(w);
        ASSERT_NE(dlg, nullptr);
        for (int i = 0; i < dlg->ListBox1->count(); ++i)
            listed << dlg->ListBox1->item(i)->text();
        // The newest copy is listed first, so with two copies row 1 is the older, the name held in
        // first.front().
        dlg->ListBox1->setCurrentRow(1);
        QTest::mouseClick(dlg->Button1, Qt::LeftButton);
    });
    b.w.action(q("RecuperadaHistory1"))->trigger();

    EXPECT_TRUE(b.ui->allDriven());
    EXPECT_EQ(listed.size(), 2);
    EXPECT_EQ(listed.value(1), first.front());
    EXPECT_EQ(readFile(b.project), onePhase);
    // The file check alone would pass without a reload. Only "Clienti" being left shows that the
    // open project was read again after the restore.
    EXPECT_EQ(b.pm().PhaseNames(), QStringList { q("Clienti") });
    EXPECT_TRUE(b.ui->failures().isEmpty()) << b.ui->failures().join(q("\n")).toStdString();
}

TEST(ProjectUtilitiesWorkbench, ARestoreThatFailsIsToldAndTheProjectIsNotReopened)
{
    Bench b;
    b.pm().SetStato(spModified);
    b.w.action(q("Save"))->trigger();
    ASSERT_TRUE(b.pm().NewImport(q("Seconda")));
    QThread::msleep(5);
    b.w.action(q("Save"))->trigger();
    const QByteArray twoPhases = readFile(b.project);
    const QString folder = ProjectHistoryFolder::of(b.project);

    // The copies go away while the window shows them.
    QStringList shownAfter;
    b.ui->answerConfirm(plat::Ui::Answer::Yes);
    b.ui->drive([&](QWidget* w) {
        auto* dlg = qobject_cast<THistory*>(w);
        ASSERT_NE(dlg, nullptr);
        // The list was filled when the window opened, so row 1 can still be chosen although its
        // file no longer exists.
        for (const QString& name : THistoryQVBrenvale::Copies(folder))
            QFile::remove(QDir(folder).filePath(name));
        dlg->ListBox1->setCurrentRow(1);
        QTest::mouseClick(dlg->Button1, Qt::LeftButton);
        // A failed restore leaves the window open, so the callback has to close it with Annulla
        // for trigger() to return.
        EXPECT_TRUE(dlg->isVisible());
        QTest::mouseClick(dlg->Annulla, Qt::LeftButton);
    });
    // A phase added after the save: a reopened project would lose it.
    ASSERT_TRUE(b.pm().NewImport(q("Terza")));
    b.w.action(q("RecuperadaHistory1"))->trigger();

    EXPECT_TRUE(b.ui->allDriven());
    bool told = false;
    // The error need not be the last question, so all of them are searched, by kind and by the
    // start of the text.
    for (const auto& question : b.ui->questions())
        told = told
            || (question.kind == plat::ScriptedUi::Kind::Error
                && question.text.startsWith(q("File non recuperato")));
    EXPECT_TRUE(told);
    EXPECT_EQ(readFile(b.project), twoPhases);
    // The file holds two phases and "Terza" exists only in memory: a reload would give 2, so 3
    // means the open project was left alone.
    EXPECT_EQ(b.pm().PhaseNames().size(), 3);
}

TEST(ProjectUtilitiesWorkbench, AGroupFromTheRecentListIsSavedAndRunsItsTwoProjects)
{
    Bench b;
    const QString where = b.dir.filePath(q("Группа проектов"));
    // The two projects get different sizes so that their results cannot be confused: 8 ends as 6
    // destination rows and 4 as 3. Their folders use different scripts, so each path must survive
    // both the group file and the run.
    const QString first = SampleProject::write(where + q("/первый"), 8);
    const QString second = SampleProject::write(where + q("/第二"), 4);
    const QString group = where + q("/ночь.grtsp");
    GroupFile::Write(group, { { first, true }, { second, true } });
    THomePage& home = *b.w.home();
    // The group is put on the recent list first, because it is opened from there below.
    home.MRUQV1->AddFile(group);

    QStringList loaded;
    b.ui->drive([&](QWidget* w) {
        auto* dlg = qobject_cast<TGroupTSP*>(w);
        ASSERT_NE(dlg, nullptr);
        for (int i = 0; i < dlg->Core().Count(); ++i)
            loaded << dlg->Core().Path(i);
        // "Salva gruppo" writes the loaded group back without asking.
        QTest::mouseClick(dlg->Button5, Qt::LeftButton);
        // Runs the projects of the group. The click returns when the run is over, so the next one
        // can close the window.
        QTest::mouseClick(dlg->Button4, Qt::LeftButton);
        QTest::mouseClick(dlg->Button2, Qt::LeftButton);
    });
    home.MRUQV1->OpenFileName(group);

    EXPECT_TRUE(b.ui->allDriven());
    EXPECT_EQ(loaded, (QStringList { first, second }));
    // Read from disk again, to show that saving kept both paths and their order.
    const QList<GroupEntry> saved = GroupFile::Read(group);
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved[0].path, first);
    EXPECT_EQ(saved[1].path, second);
    EXPECT_EQ(SampleProject::destinationRows(where + q("/первый")), 6);
    EXPECT_EQ(SampleProject::destinationRows(where + q("/第二")), 3);
    EXPECT_EQ(b.ui->questions().back().text, q("Procedura terminata"));
    EXPECT_EQ(home.MRUQV1->entries().value(0).File, group);
    EXPECT_TRUE(b.ui->failures().isEmpty()) << b.ui->failures().join(q("\n")).toStdString();
}

TEST(ProjectUtilitiesWorkbench, FavouritesCancelledAreAsBeforeAndConfirmedAreWritten)
{
    Bench b;
    b.w.action(q("Aggiungiapreferiti2"))->trigger();
    // Adding the same project twice is intended: it gives two records, so one can be deleted while
    // the other remains.
    b.w.action(q("Aggiungiapreferiti2"))->trigger();
    const QByteArray stored = readFile(Favourites::fileName());
    // An unreadable file also gives empty bytes, and two empty results would make the later
    // comparison pass for nothing.
    ASSERT_FALSE(stored.isEmpty());

    // A row deleted with the navigator, then "Annulla".
    b.ui->answerConfirm(plat::Ui::Answer::Yes);
    b.ui->drive([](QWidget* w) {
        auto* dlg = qobject_cast<TFavoritesManager*>(w);
        ASSERT_NE(dlg, nullptr);
        QTest::mouseClick(dlg->DBNavigator1->button(TDBNavigator::nbDelete), Qt::LeftButton);
        // The deletion shows at once in the data set of the grid, 2 down to 1, yet after Button2
        // the list of the main window must count 2 again.
        EXPECT_EQ(dlg->DBGridImport1->dataSet()->RecordCount(), 1);
        QTest::mouseClick(dlg->Button2, Qt::LeftButton);
    });
    b.w.action(q("GestionePreferiti"))->trigger();
    EXPECT_EQ(b.w.shell().favourites().table().RecordCount(), 2);
    EXPECT_EQ(readFile(Favourites::fileName()), stored);

    // A row deleted and the other renamed in the grid, then "Conferma".
    b.ui->answerConfirm(plat::Ui::Answer::Yes);
    b.ui->drive([](QWidget* w) {
        auto* dlg = qobject_cast<TFavoritesManager*>(w);
        ASSERT_NE(dlg, nullptr);
        QTest::mouseClick(dlg->DBNavigator1->button(TDBNavigator::nbDelete), Qt::LeftButton);
        plat::DataSetModel* model = dlg->DBGridImport1->dataModel();
        // The column is looked up by its field, so the test does not depend on the order of the
        // grid columns. A negative result means the field is not shown.
        const int name = model->columnOf(dlg->DBGridImport1->dataSet()->FieldByName(q("Name")));
        ASSERT_GE(name, 0);
        // One record is left after the deletion, so row 0 is the favourite to rename. The edit
        // goes through the grid's model.
        EXPECT_TRUE(model->setData(model->index(0, name), q("Vendite di notte")));
        QTest::mouseClick(dlg->Button1, Qt::LeftButton);
    });
    b.w.action(q("GestionePreferiti"))->trigger();

    // A new object loads the file, so the checks see what was written and not what the main window
    // holds in memory.
    Favourites read;
    read.load(Favourites::fileName());
    ASSERT_EQ(read.table().RecordCount(), 1);
    read.table().First();
    EXPECT_EQ(read.table().FieldByName(q("Name"))->AsString(), q("Vendite di notte"));
    EXPECT_EQ(read.table().FieldByName(q("Path"))->AsString(), b.project);
    // The favourites of the home page are shown again from the list (filled in the background).
    for (int i = 0; i < 200 && b.w.home()->ListRecent3->count() != 1; ++i) {
        QThread::msleep(10);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(b.w.home()->ListRecent3->count(), 1);
    EXPECT_TRUE(b.ui->allDriven());
    EXPECT_TRUE(b.ui->failures().isEmpty()) << b.ui->failures().join(q("\n")).toStdString();
}

TEST(ProjectUtilitiesWorkbench, AFavouriteAddedShowsOnTheHomePageAtOnce)
{
    Bench b;
    TListRecent* favourites = b.w.home()->ListRecent3;
    // Starting from zero makes sure that the entry found later comes from the action.
    ASSERT_EQ(favourites->count(), 0);
    b.w.action(q("Aggiungiapreferiti2"))->trigger();
    // Filled in the background: waited for, never hidden and shown again.
    for (int i = 0; i < 300 && favourites->count() != 1; ++i) {
        QThread::msleep(10);
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(favourites->count(), 1);
    // GetCurFileName works on the current item, so one has to be selected first.
    favourites->setItemIndex(0);
    EXPECT_EQ(favourites->GetCurFileName(true), b.project);
    EXPECT_TRUE(b.ui->failures().isEmpty()) << b.ui->failures().join(q("\n")).toStdString();
}

TEST(ProjectUtilitiesWorkbench, TheGroupCommandOpensAnEmptyGroupWindow)
{
    Bench b;
    // Starts at -1 so that a callback that never ran cannot pass for an empty group, which counts
    // 0.
    int items = -1;
    b.ui->drive([&items](QWidget* w) {
        auto* dlg = qobject_cast<TGroupTSP*>(w);
        ASSERT_NE(dlg, nullptr);
        items = dlg->Core().Count();
        QTest::mouseClick(dlg->Button2, Qt::LeftButton);
    });
    QAction* command = b.w.action(q("Gruppiprogetti1"));
    ASSERT_NE(command, nullptr);
    command->trigger();
    EXPECT_TRUE(b.ui->allDriven());
    EXPECT_EQ(items, 0);
}

TEST(ProjectUtilitiesWorkbench, TheMultiFileCommandRunsTheTickedFilesOfAFixedLayoutOrigin)
{
    testsupport::ScopedFolders folders;
    testsupport::ScopedWindowUi ui { { q("TMultiImportFile") },
        [](plat::QtUi& qt) { registerAppDialogs(qt); } };
    plat::installSqliteFilterEvaluator();
    QTemporaryDir dir;
    // Each file holds one record whose first character is the id, so the ids found in the
    // destination tell which files were imported.
    const QString project = trackproject::write(dir.path(),
        { { q("a.txt"), "1Anna   \r\n" }, { q("b.txt"), "2Bruno  \r\n" },
            { q("c.txt"), "3Carla  \r\n" } });
    MainWindow w;
    w.show();
    ui->answerFile(project);
    w.action(q("open"))->trigger();
    ASSERT_EQ(w.ImportManager1->GetProjectFileName(), project);

    // The first file left out; the destination is not emptied (nothing is in it).
    ui->answerConfirm(plat::Ui::Answer::No);
    ui->drive([](QWidget* window) {
        auto* dlg = qobject_cast<TMultiImportFile*>(window);
        ASSERT_NE(dlg, nullptr);
        // Index 0 is a.txt with id 1. With it unticked only ids 2 and 3 may arrive.
        dlg->Core().SetChecked(0, false);
        QTest::mouseClick(dlg->Button1, Qt::LeftButton);
    });
    QAction* command = w.action(q("ImportazioneMultiFile1"));
    // QAction::trigger() does nothing on a disabled action, so the command is enabled by hand
    // first.
    command->setEnabled(true);
    command->trigger();

    EXPECT_TRUE(ui->allDriven());
    EXPECT_EQ(trackproject::ids(dir.path()), (QStringList { q("2"), q("3") }));
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(q("\n")).toStdString();
}

} // namespace projectutilitiesworkbenchtest
