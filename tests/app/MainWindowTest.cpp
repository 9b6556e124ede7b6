/*
 * Drives the main window offscreen through construction, first show, close, restart and
 * command-line runs, and checks its state, its exit code and the files it leaves. Each test
 * creates the scoped folders and the scripted interface before the window, so both are in place
 * while it starts and are destroyed only after it. Answers are queued before the action that asks
 * for them. Where a run is only to be observed, a FakeRuns object is handed to the window and its
 * recorded calls are compared. Settings and favourites files are the state that passes from one
 * window to the next.
 */
#include "app/lib/MainWindow.h"
#include "FakeRuns.h"
#include "app/core/AppSettings.h"
#include "app/core/CommandLineRun.h"
#include "app/core/Favourites.h"
#include "app/lib/TBanner_dlg.h"
#include "app/lib/TListNewProject.h"
#include "common/MainWindowClose.h"
#include "common/TestFiles.h"
#include "common/TestSupport.h"
#include "endpoints/core/TImporter.h"
#include "platform/rtl/Colors.h"
#include "platform/sys/IniFile.h"
#include "platform/ui/ScriptedUi.h"
#include "project/core/RuleListModel.h"
#include "project/core/TImportManager.h"
#include "runlog/core/TMemoReport.h"
#include "widgets/core/TListBoxField.h"
#include "widgets/core/TListBoxRegole.h"
#include "widgets/ui/ImportLists.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace mainwindowtest {

using testsupport::waitForClose;
using testsupport::writeFile;

namespace {

} // namespace

TEST(MainWindow, ConstructsHeadlessWithTheComponentsBound)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    // Written before the window exists because the settings are read during construction; MAX=12
    // must come back below as MaxThread 12.
    writeFile(AppSettings::fileName(), "[Thread]\nMAX=12\n");
    MainWindow w;
    EXPECT_EQ(w.windowTitle(), "Calpurna - senza nome");
    TImportManager* m = w.ImportManager1;
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetImporterOrg(), w.ImporterOrg);
    EXPECT_EQ(m->GetImporterDest(), w.ImporterDest);
    EXPECT_EQ(m->MemoInfo, w.Memo1);
    EXPECT_EQ(w.ImporterOrg->MemoInfo, w.Memo1);
    EXPECT_EQ(w.ImporterDest->MemoInfo, w.Memo1);
    EXPECT_EQ(m->ListBoxRegole(), w.ListRegole);
    EXPECT_EQ(w.logView()->model(), w.Memo1);
    // The rule list shows the project's full list through its filter; the field lists are
    // the project's and the endpoints'.
    ASSERT_NE(w.Lists, nullptr);
    EXPECT_EQ(w.ruleView()->model(), w.Lists->ListRegole());
    EXPECT_EQ(w.Lists->ListRegole()->sourceModel(), w.ListRegole);
    EXPECT_EQ(m->ListBoxFieldOrg, w.Lists->ListFieldOrg());
    EXPECT_EQ(w.ImporterDest->ListFieldDB, w.Lists->ListFieldDest());
    EXPECT_EQ(m->MaxThread, 12);
    EXPECT_FALSE(m->HasCommandLineParams);
    EXPECT_TRUE(QFileInfo(folders.user()).isDir());

    // The row hooks protect with the row cipher and pass an empty text through.
    EXPECT_EQ(m->Version, 1);
    // An assertion rather than an expectation, since the round trip below has no meaning unless
    // both hooks are set.
    ASSERT_TRUE(m->OnCriptaRiga && m->OnDeCriptaRiga);
    const QString sealed = m->CriptaRiga("password=segreta");
    EXPECT_NE(sealed, "password=segreta");
    EXPECT_FALSE(sealed.contains("segreta"));
    EXPECT_EQ(m->DeCriptaRiga(sealed), "password=segreta");
    EXPECT_EQ(m->CriptaRiga(""), "");
    EXPECT_TRUE(ui->failures().isEmpty());
}

TEST(MainWindow, DamagedFavouritesStopTheStartUp)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    writeFile(Favourites::fileName(), "garbage");
    // The declaration inside the macro builds the window there, so the exception has to leave the
    // constructor itself.
    EXPECT_THROW(MainWindow w, plat::FileError);
}

TEST(MainWindow, FavouritesSurviveARestart)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    {
        // The inner scope destroys this window before the second one is built, so the values
        // checked afterwards can only have come through the files.
        MainWindow w;
        w.shell().favourites().table().AppendRecord({ "Clienti", "/p/c.tsp", "", "", "", "" });
        w.shell().settings().PathBigA = "/srv/progetti";
        // Closing is what writes the favourites and the settings, so both changes have to be made
        // before it.
        w.close();
    }
    MainWindow again;
    EXPECT_EQ(again.shell().favourites().table().RecordCount(), 1);
    EXPECT_EQ(again.shell().settings().PathBigA, "/srv/progetti");
}

TEST(MainWindow, CancelledCloseKeepsTheWindowAndWritesNothing)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    MainWindow w;
    bool closed = false;
    QObject::connect(&w, &MainWindow::closeAccepted, [&] { closed = true; });
    // The modified state is what makes the close ask a question; the Cancel answer queued next
    // then has to stop it.
    w.ImportManager1->SetStato(spModified);
    ui->answerConfirm(plat::Ui::Answer::Cancel);
    EXPECT_FALSE(w.close());
    EXPECT_FALSE(closed);
    EXPECT_FALSE(QFileInfo::exists(AppSettings::fileName()));
    EXPECT_TRUE(ui->allAnswered());
}

TEST(MainWindow, AutoRunOffscreenEndsWithItsStatus)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    // The content need not be a real project, because FakeRuns records the call instead of loading
    // the file.
    const QString project = writeFile(folders.root() + "/p/a.tsp", "x");
    auto runs = std::make_unique<FakeRuns>();
    // The plain pointer is taken before ownership moves into the window, and is usable only while
    // the window lives.
    FakeRuns* calls = runs.get();
    MainWindow w({ "-n:" + project, "-a" }, std::move(runs));
    EXPECT_TRUE(w.ImportManager1->HasCommandLineParams);
    w.show();
    ASSERT_TRUE(waitForClose(w));
    // Comparing the whole list checks the order as well, and shows that no other call was
    // recorded.
    EXPECT_EQ(calls->calls, QStringList({ "runProject " + project + " ", "saveProjectAsUltimo" }));
    EXPECT_EQ(w.exitCode(), CommandLineRun::ExitOk);
    EXPECT_TRUE(QFileInfo::exists(w.reportFile()));
    // A command-line run never writes the settings.
    EXPECT_FALSE(QFileInfo::exists(AppSettings::fileName()));
}

TEST(MainWindow, AutoRunOfADamagedProjectFailsClearly)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    const QString project = writeFile(folders.root() + "/p/a.tsp", "x");
    // No FakeRuns is passed here, so the one-letter file is really read as a project and must
    // fail.
    MainWindow w({ project, "-a" });
    w.show();
    ASSERT_TRUE(waitForClose(w));
    EXPECT_EQ(w.exitCode(), CommandLineRun::ExitFailed);
    // Checked before front() is called, which needs at least one question.
    ASSERT_FALSE(ui->questions().empty());
    EXPECT_EQ(ui->questions().front().kind, plat::ScriptedUi::Kind::Error);
    EXPECT_TRUE(w.Memo1->FullList().join("\n").contains(project));
}

TEST(MainWindow, RunListWithOneFailingEntryRunsAllAndCloses)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    const QString list
        = writeFile(folders.root() + "/p/notte.ICF", "/p/uno.tsp\n/p/FAIL.tsp\n/p/tre.tsp\n");
    auto runs = std::make_unique<FakeRuns>();
    FakeRuns* calls = runs.get();
    MainWindow w({ list }, std::move(runs));
    w.show();
    ASSERT_TRUE(waitForClose(w));
    // Three recorded entries show that the failure of the second did not keep the third from
    // running, while the exit code still reports it.
    EXPECT_EQ(calls->calls.filter("runListEntry").size(), 3);
    EXPECT_EQ(w.exitCode(), CommandLineRun::ExitFailed);
    EXPECT_TRUE(w.RunDone);
}

TEST(MainWindow, ChooserFormsEndTheProgramAfterTheChooser)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    auto runs = std::make_unique<FakeRuns>();
    FakeRuns* calls = runs.get();
    MainWindow w({ "-p:[A=1]" + folders.root() + "/missing.tsp" }, std::move(runs));
    w.show();
    ASSERT_TRUE(waitForClose(w));
    ASSERT_FALSE(calls->calls.isEmpty());
    // The bracketed part of "-p:[A=1]" reaches the chooser without its brackets, as "A=1".
    EXPECT_EQ(calls->calls.front(), "selectProject A=1 0");
    EXPECT_EQ(w.exitCode(), CommandLineRun::ExitOk);
}

// "TEMPLATE" opens the template window with no template chosen; cancelled, the program
// stays open on its home page.
TEST(MainWindow, TemplateFormOpensTheTemplateWindowAndStaysOpen)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    ui->answerDialog("TTemplateList", {});
    MainWindow w({ "TEMPLATE" });
    w.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ui->allAnswered(); }, 20000));
    // The extra 50 ms let a queued close take effect, if there were one; without them the
    // visibility check could pass too early.
    QTest::qWait(50);
    EXPECT_TRUE(w.isVisible());
    ASSERT_EQ(ui->questions().size(), size_t(1));
    EXPECT_EQ(ui->questions().front().kind, plat::ScriptedUi::Kind::Dialog);
    EXPECT_EQ(ui->questions().front().inputs.value("templateFile").toString(), QString());
    EXPECT_TRUE(ui->failures().isEmpty());
    w.close();
}

TEST(MainWindow, TheSplashStaysUntilTheStartUpIsDone)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    {
        MainWindow w;
        ASSERT_FALSE(w.Banner.isNull());
        EXPECT_TRUE(w.Banner->isVisible());
        EXPECT_EQ(w.Banner->size(), QSize(560, 386));
        EXPECT_EQ(w.Banner->Label1->text(), QStringLiteral("Caricamento.."));
        w.show();
        // Polls for at most 100 times 50 ms, or 5 seconds, and stops as soon as the splash is
        // gone.
        for (int i = 0; i < 100 && !w.Banner.isNull(); ++i)
            QTest::qWait(50);
        EXPECT_TRUE(w.Banner.isNull()) << "removed by the start-up dispatch";
        EXPECT_TRUE(w.isVisible());
    }
    // An unattended start shows none.
    MainWindow run({ QStringLiteral("-a"), folders.root() + QStringLiteral("/x.tsp") },
        std::make_unique<FakeRuns>());
    EXPECT_TRUE(run.Banner.isNull());
}

TEST(MainWindow, FirstShowAppliesTheStyleColoursOnce)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    writeFile(AppSettings::fileName(), "[Main]\nStyleDark=0\n");
    MainWindow w;
    // 4227327 is hexadecimal 4080FF, the same value expected after the show, so this colour alone
    // would not reveal the change. The origin node colour does, going from white to blue.
    EXPECT_EQ(w.ImportManager1->ColorFontDestinazione, 4227327);
    EXPECT_EQ(w.ImportManager1->ColorFontNodeOrigine, plat::clWhite);
    w.show();
    EXPECT_TRUE(w.StyleDone);
    EXPECT_EQ(w.ImportManager1->ColorFontDestinazione, plat::StringToColor("$004080FF"));
    EXPECT_EQ(w.ImportManager1->ColorFontNodeOrigine, plat::clBlue);
    EXPECT_EQ(w.ImportManager1->ColorFontBaseNode, plat::clRed);
    // A marker colour: if the second show applied the style again, it would turn back to red.
    w.ImportManager1->ColorFontBaseNode = plat::clGreen;
    w.hide();
    w.show();
    EXPECT_EQ(w.ImportManager1->ColorFontBaseNode, plat::clGreen);
    EXPECT_EQ(w.sourceKindList()->count(), 26);
    w.hide();
}

TEST(MainWindow, CloseWithDockedToolWindowClosesOnlyThatWindow)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    MainWindow w;
    // The guarded pointer becomes null when the widget is deleted, which lets the test see the
    // deletion without touching freed memory.
    QPointer<QWidget> tool = new QWidget(&w);
    w.DockedForms.append(tool);
    EXPECT_FALSE(w.close());
    QCoreApplication::sendPostedEvents();
    // Outside a running event loop, deferred deletions are delivered only when asked for by type,
    // so a second call is needed after the general one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.DockedForms.isEmpty());
    EXPECT_TRUE(tool.isNull());
    // The absent favourites file shows that the first close stopped before saving; the second
    // close, with no docked form left, writes it.
    EXPECT_FALSE(QFileInfo::exists(Favourites::fileName()));
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(QFileInfo::exists(Favourites::fileName()));
}

} // namespace mainwindowtest
