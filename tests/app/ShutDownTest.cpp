/*
 * Exercises ShutDown::close, which decides whether the program may end and what it saves on the
 * way out. A Closing holds everything that decision reads; a test sets the project state and start
 * mode, queues the user's answers in the order the questions will come, and then closes. The
 * outcome is read from the returned CloseDecision and from the traces left behind: the calls noted
 * by the fake runs, the StopImport flag, and the favourites and settings files on disk. The last
 * two tests put ManagerRuns in place of the fake.
 */
#include "app/core/ShutDown.h"
#include "FakeRuns.h"
#include "app/core/AppSettings.h"
#include "app/core/Favourites.h"
#include "app/core/ProjectRuns.h"
#include "common/TestSupport.h"
#include "platform/ui/ScriptedUi.h"
#include "project/core/TImportManager.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace shutdowntest {

namespace {

using Answer = plat::Ui::Answer;

// Members are built in this order and destroyed in reverse, so the folders and the scripted
// interface exist before the manager, the favourites and the settings, and outlast them.
struct Closing {
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    TImportManager manager;
    FakeRuns runs;
    Favourites favourites;
    AppSettings settings;
    CloseState state;

    // The parts are built anew on each call, but state belongs to the struct, so a second close()
    // sees what the first one left in it.
    CloseDecision close()
    {
        const ShutDown::Parts parts { manager, runs, &favourites, Favourites::fileName(), &settings,
            AppSettings::fileName() };
        return ShutDown::close(state, parts);
    }
    // Tests only that something exists at the path: a folder there would count too, so this means
    // "written" only where the test put nothing there itself.
    bool settingsWritten() const { return QFileInfo::exists(AppSettings::fileName()); }
    bool favouritesWritten() const { return QFileInfo::exists(Favourites::fileName()); }
    // Counts the yes/no/cancel questions alone; error messages sit in the same list and are left
    // out.
    int questions() const
    {
        int n = 0;
        for (const auto& q : ui->questions())
            n += q.kind == plat::ScriptedUi::Kind::ConfirmCancel;
        return n;
    }
};

} // namespace

TEST(ShutDown, ModifiedProjectYesSavesAndCloses)
{
    Closing c;
    c.manager.SetStato(spModified);
    c.ui->answerConfirm(Answer::Yes);
    EXPECT_EQ(c.close(), CloseDecision::Close);
    // The whole list is compared, so the order of the two calls counts and a third call would fail
    // the test.
    EXPECT_EQ(c.runs.calls, QStringList({ "saveProjectAsUltimo", "saveProject" }));
    ASSERT_EQ(c.questions(), 1);
    EXPECT_EQ(c.ui->questions().front().text, "Salvare le modifiche");
    EXPECT_EQ(c.ui->questions().front().title, "Conferma");
    EXPECT_TRUE(c.manager.StopImport);
    EXPECT_TRUE(c.favouritesWritten());
    EXPECT_TRUE(c.settingsWritten());
    EXPECT_TRUE(c.ui->failures().isEmpty());
}

TEST(ShutDown, ModifiedProjectNoClosesWithoutSaving)
{
    Closing c;
    c.manager.SetStato(spModified);
    c.ui->answerConfirm(Answer::No);
    EXPECT_EQ(c.close(), CloseDecision::Close);
    EXPECT_FALSE(c.runs.calls.contains("saveProject"));
    EXPECT_TRUE(c.settingsWritten());
}

TEST(ShutDown, CancelKeepsEverythingAndDoesNotStopTheRun)
{
    Closing c;
    c.manager.SetStato(spModified);
    // With the import unfinished, a close that went on past the cancelled question would have a
    // run to stop; StopImport staying false shows that it did not.
    c.manager.ImportFinished = false;
    c.ui->answerConfirm(Answer::Cancel);
    EXPECT_EQ(c.close(), CloseDecision::RefuseCancelled);
    EXPECT_FALSE(c.manager.StopImport);
    EXPECT_FALSE(c.favouritesWritten());
    EXPECT_FALSE(c.settingsWritten());
}

TEST(ShutDown, NewNeverSavedProjectIsOfferedForSaving)
{
    Closing c;
    c.manager.SetStato(spNew);
    c.ui->answerConfirm(Answer::Yes);
    EXPECT_EQ(c.close(), CloseDecision::Close);
    EXPECT_EQ(c.questions(), 1);
    EXPECT_TRUE(c.runs.calls.contains("saveProject"));
}

TEST(ShutDown, SaveThatFailsOrIsCancelledKeepsTheProgramOpen)
{
    Closing c;
    c.manager.SetStato(spModified);
    c.runs.saveThrows = true;
    c.ui->answerConfirm(Answer::Yes);
    EXPECT_EQ(c.close(), CloseDecision::RefuseCancelled);
    ASSERT_FALSE(c.ui->questions().empty());
    // The save question was recorded first and the error after it, so the last entry is the one to
    // read.
    EXPECT_EQ(c.ui->questions().back().kind, plat::ScriptedUi::Kind::Error);
    EXPECT_TRUE(c.ui->questions().back().text.contains("disk full"));

    c.runs.saveThrows = false;
    c.runs.saveResult = false; // the user cancelled the file name
    c.ui->answerConfirm(Answer::Yes);
    EXPECT_EQ(c.close(), CloseDecision::RefuseCancelled);
    EXPECT_FALSE(c.manager.StopImport);
}

TEST(ShutDown, UnchangedProjectAsksNothing)
{
    for (TStateProject stato : { spNone, spOpened, spSaved }) {
        Closing c;
        c.manager.SetStato(stato);
        EXPECT_EQ(c.close(), CloseDecision::Close);
        EXPECT_EQ(c.questions(), 0);
        EXPECT_TRUE(c.ui->failures().isEmpty());
    }
}

TEST(ShutDown, UnattendedRunsAskNothingAndWriteNoSettings)
{
    // Each pass sets exactly one flag: RunDone for 0, AutoRunAll for 1, AutoRunDB for 2. The
    // project is modified, yet no answer is queued, because no question may come.
    for (int form = 0; form < 3; ++form) {
        Closing c;
        c.manager.SetStato(spModified);
        c.state.StartedWithoutArguments = false;
        c.state.RunDone = form == 0;
        c.state.AutoRunAll = form == 1;
        c.state.AutoRunDB = form == 2;
        EXPECT_EQ(c.close(), CloseDecision::Close);
        EXPECT_EQ(c.questions(), 0);
        EXPECT_TRUE(c.favouritesWritten());
        EXPECT_FALSE(c.settingsWritten());
    }
}

TEST(ShutDown, HiddenImportModeWritesNoSettings)
{
    Closing c;
    c.manager.SetImportazioneHide(true);
    EXPECT_EQ(c.close(), CloseDecision::Close);
    EXPECT_FALSE(c.settingsWritten());
    EXPECT_TRUE(c.favouritesWritten());
}

TEST(ShutDown, DockedToolWindowRefusesWithNothingDone)
{
    Closing c;
    c.manager.SetStato(spModified);
    // The project is modified and no answer is queued: the docked window has to refuse the close
    // before the save question is reached.
    c.state.DockedWindows = 1;
    EXPECT_EQ(c.close(), CloseDecision::RefuseDocked);
    EXPECT_TRUE(c.runs.calls.isEmpty());
    EXPECT_FALSE(c.manager.StopImport);
    EXPECT_FALSE(c.favouritesWritten());
}

TEST(ShutDown, RunningImportStopsAndRetriesWithoutAskingAgain)
{
    Closing c;
    c.manager.SetStato(spModified);
    c.manager.ImportFinished = false;
    c.ui->answerConfirm(Answer::No);
    // The question, the stop request and the favourites all come before this refusal, so the
    // user's answer is already known when the close is tried again.
    EXPECT_EQ(c.close(), CloseDecision::RefuseRunning);
    EXPECT_TRUE(c.manager.StopImport);
    EXPECT_TRUE(c.favouritesWritten());

    // The retry after the run ended: the answer already given holds.
    c.manager.ImportFinished = true;
    EXPECT_EQ(c.close(), CloseDecision::Close);
    EXPECT_EQ(c.questions(), 1);
    EXPECT_TRUE(c.ui->failures().isEmpty());
}

TEST(ShutDown, SettingsThatCannotBeWrittenAreReported)
{
    Closing c;
    // A folder where the settings file should be.
    QDir().mkpath(AppSettings::fileName());
    // A failed settings write is told to the user but does not hold the program open.
    EXPECT_EQ(c.close(), CloseDecision::Close);
    ASSERT_FALSE(c.ui->questions().empty());
    EXPECT_EQ(c.ui->questions().back().kind, plat::ScriptedUi::Kind::Error);
}

TEST(ShutDown, NewProjectIsSavedUnderTheChosenNameByTheProjectDocument)
{
    Closing c;
    ManagerRuns real(c.manager);
    c.manager.SetStato(spNew);
    const QString file = c.folders.root() + "/nuovo.tsp";
    c.ui->answerConfirm(Answer::Yes).answerFile(file);
    const ShutDown::Parts parts { c.manager, real, &c.favourites, Favourites::fileName(),
        &c.settings, AppSettings::fileName() };
    EXPECT_EQ(ShutDown::close(c.state, parts), CloseDecision::Close);
    EXPECT_TRUE(QFileInfo(file).isFile());
    EXPECT_EQ(c.manager.GetProjectFileName(), file);
    // Both queued answers were used, so the file name really was asked for after the Yes.
    EXPECT_TRUE(c.ui->allAnswered());
    EXPECT_TRUE(c.ui->failures().isEmpty());
}

TEST(ShutDown, NewProjectWhoseNameIsCancelledKeepsTheProgramOpen)
{
    Closing c;
    ManagerRuns real(c.manager);
    c.manager.SetStato(spNew);
    c.ui->answerConfirm(Answer::Yes).answerFile("");
    const ShutDown::Parts parts { c.manager, real, &c.favourites, Favourites::fileName(),
        &c.settings, AppSettings::fileName() };
    EXPECT_EQ(ShutDown::close(c.state, parts), CloseDecision::RefuseCancelled);
    EXPECT_FALSE(c.manager.StopImport);
}

} // namespace shutdowntest
