// The workbench window driven as a user drives it: menus, tool bar and buttons, with the
// answers of the dialogs scripted; projects are real files and the runs write a real SQLite
// destination, read back here.
#include "app/core/AppSettings.h"
#include "app/core/Favourites.h"
#include "app/lib/MainWindow.h"
#include "common/TestSupport.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/SampleProject.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "platform/sys/IniFile.h"
#include "platform/ui/Lang.h"
#include "platform/ui/ScriptedUi.h"
#include "project/core/RuleListModel.h"
#include "project/core/TImportManager.h"
#include "runlog/core/TMemoReport.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace workbenchtest {

namespace {

// The enabled check matters because QAction::trigger() does nothing on a disabled action, and the
// test would fail later for an unclear reason. A failed ASSERT returns from this helper only, not
// from the test.
void trigger(MainWindow& w, const char* name)
{
    QAction* a = w.action(QString::fromLatin1(name));
    ASSERT_NE(a, nullptr) << name;
    ASSERT_TRUE(a->isEnabled()) << name;
    a->trigger();
}

// The sample project (delimited customers into SQLite) in a folder of its own.
struct Sample {
    // Deleted with everything in it when the Sample goes. The tests declare the Sample before the
    // window, so the window is destroyed while the files still exist.
    QTemporaryDir dir;
    QString project;
    // With the default 10 customers, the fourth and the eighth are refused and a full run leaves 8
    // rows.
    explicit Sample(int rows = 10)
    {
        plat::installSqliteFilterEvaluator();
        project = SampleProject::write(dir.path(), rows);
    }
    // Reads the destination at each call, so it shows the state after the latest run.
    int rows() const { return SampleProject::destinationRows(dir.path()); }
};

// The file answer is queued first because the open action asks for it while trigger() runs. If the
// window already holds a changed project, the caller must queue the answer to the save question
// before calling this.
void openSample(MainWindow& w, plat::ScriptedUi& ui, const Sample& sample)
{
    ui.answerFile(sample.project);
    trigger(w, "open");
    EXPECT_EQ(w.ImportManager1->GetProjectFileName(), sample.project);
}

// Looks for the text inside each line of the log, so timestamps or other words around it do not
// matter.
bool logHas(const MainWindow& w, const QString& part)
{
    for (const QString& line : w.Memo1->FullList())
        if (line.contains(part))
            return true;
    return false;
}

} // namespace

// Answers are queued before each action and used up by it. The test goes from no project to one
// phase, then to two, and checks at each stage which commands are enabled.
TEST(Workbench, NewProjectFromTheMenuAsksThePhaseAndOffersSaving)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    MainWindow w;
    w.show();
    EXPECT_FALSE(w.action("Save")->isEnabled());
    // Without a project there is no phase to add to nor a project to protect.
    EXPECT_FALSE(w.action("NewImport")->isEnabled());
    EXPECT_FALSE(w.action("Aggiungiunapassworddiprotezione1")->isEnabled());
    EXPECT_EQ(w.action("FileNew")->shortcut(), QKeySequence("Ctrl+N"));
    // The new project shows the start wizard, closed here at once.
    ui->answerText(QStringLiteral("Clienti 2024"))
        .answerDialog(QStringLiteral("TActionStartDlg"), {});
    trigger(w, "FileNew");
    EXPECT_EQ(w.ImportManager1->GetStato(), spNew);
    EXPECT_EQ(w.phaseSelector()->count(), 1);
    EXPECT_EQ(w.phaseSelector()->currentText(), "Clienti 2024");
    EXPECT_TRUE(w.windowTitle().contains("senza nome"));
    EXPECT_TRUE(w.action("Save")->isEnabled());
    EXPECT_TRUE(w.action("NewImport")->isEnabled());
    // The only phase of a project cannot be deleted; the command comes on below, once there are
    // two.
    EXPECT_FALSE(w.action("DeleteCurImport")->isEnabled());
    // The project pages replace the home page.
    EXPECT_FALSE(w.homePage()->isVisible());
    EXPECT_TRUE(w.projectPages()->isVisible());

    // The new project is offered for saving first; then an emptied answer changes nothing.
    ui->answerConfirm(plat::Ui::Answer::No).answerText(QString());
    // No drops the save and the empty name then cancels the new project, so the phase from before
    // must still be selected.
    trigger(w, "FileNew");
    EXPECT_EQ(w.phaseSelector()->currentText(), "Clienti 2024");

    // A second phase enables deleting one.
    ui->answerText(QStringLiteral("Ordini"));
    trigger(w, "NewImport");
    EXPECT_EQ(w.phaseSelector()->count(), 2);
    EXPECT_TRUE(w.action("DeleteCurImport")->isEnabled());
    EXPECT_TRUE(w.action("DeleteAllFAsi")->isEnabled());
    // Every queued answer has been asked for, and no question came without one.
    EXPECT_TRUE(ui->allAnswered());
    EXPECT_TRUE(ui->failures().isEmpty());
    // Nothing is left to ask when the window closes: the user throws the project away.
    ui->answerConfirm(plat::Ui::Answer::No);
    EXPECT_TRUE(w.close());
}

TEST(Workbench, OpenTheSampleStartAndReadTheDestinationBack)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    // Out of 25 customers, numbers 4, 8, 12, 16, 20 and 24 are refused, which gives the 19
    // expected below.
    Sample sample(25);
    MainWindow w;
    w.show();
    openSample(w, *ui, sample);
    EXPECT_EQ(w.ImportManager1->GetStato(), spOpened);
    EXPECT_EQ(w.phaseSelector()->currentText(), "Clienti");
    EXPECT_GT(w.ListRegole->Count(), 0);
    ASSERT_TRUE(w.startButton()->isEnabled());
    EXPECT_FALSE(w.stopButton()->isVisible());

    // The click returns when the run is over, so the rows can be read on the next line without
    // waiting.
    QTest::mouseClick(w.startButton(), Qt::LeftButton);
    // Every fourth customer of the sample has no city and is not accepted.
    EXPECT_EQ(sample.rows(), 19);
    EXPECT_EQ(w.ImportManager1->LastRunCounts.inserted, 19);
    EXPECT_FALSE(w.ImportManager1->RunFailed) << w.ImportManager1->RunError.toStdString();
    // The log's summary of the phase.
    EXPECT_TRUE(logHas(w, QStringLiteral("Clienti Elaborati:25 Importare n.19")))
        << w.Memo1->FullList().join("\n").toStdString();
    EXPECT_TRUE(w.startButton()->isEnabled());
    EXPECT_FALSE(w.stopButton()->isVisible());
    // A second start empties the destination first (the phase's own rule).
    QTest::mouseClick(w.startButton(), Qt::LeftButton);
    // Still 19 and not 38: the rows of the first run were removed before the second wrote its own.
    EXPECT_EQ(sample.rows(), 19);
    EXPECT_TRUE(ui->failures().isEmpty());
}

TEST(Workbench, TheStopButtonStopsARunAndTheWindowAnswersMeanwhile)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    // Large enough for the run to be still going when the timer below gets its turn.
    const int total = 300000;
    Sample sample(total);
    MainWindow w;
    w.show();
    openSample(w, *ui, sample);
    bool servedDuringRun = false;
    // Runs from the event loop, which only the run itself can give a turn while it lasts.
    QTimer::singleShot(0, &w, [&] {
        // The stop button shows only during a run, so its visibility proves that the timer fired
        // inside one. It is clicked only in that case.
        servedDuringRun = w.stopButton()->isVisible();
        if (servedDuringRun)
            QTest::mouseClick(w.stopButton(), Qt::LeftButton);
    });
    QTest::mouseClick(w.startButton(), Qt::LeftButton);
    // False would mean that the run never handed control to the event loop, and then no click
    // could reach the stop button.
    EXPECT_TRUE(servedDuringRun);
    EXPECT_LT(sample.rows(), total - 1);
    EXPECT_FALSE(w.stopButton()->isVisible());
    EXPECT_TRUE(w.startButton()->isEnabled());
}

// Each row repeats the same change, one rule deleted, and closes the window with a different
// answer. The return value of close(), the time of the project file and a reopened copy show what
// the answer did.
TEST(Workbench, CloseOffersToSaveAChangedProject)
{
    struct Row {
        const char* what;
        plat::Ui::Answer answer;
        // What close() returns: false when the window refuses to close.
        bool closes;
        // Whether the project file must have a new modification time afterwards.
        bool saved;
    };
    const QList<Row> rows = {
        { "cancel keeps the window and the project", plat::Ui::Answer::Cancel, false, false },
        { "no closes without saving", plat::Ui::Answer::No, true, false },
        { "yes saves, then closes", plat::Ui::Answer::Yes, true, true },
    };
    for (const Row& row : rows) {
        // Folders, scripted answers and sample are built anew for each row, so nothing left by one
        // answer reaches the next.
        testsupport::ScopedFolders folders;
        plat::ScopedScriptedUi ui;
        Sample sample;
        MainWindow w;
        w.show();
        openSample(w, *ui, sample);
        const QDateTime before = QFileInfo(sample.project).lastModified();
        // A rule removed: the project is modified.
        ui->answerConfirm(plat::Ui::Answer::Yes);
        // The delete command works on the current rule, so one has to be selected first.
        w.ruleView()->setCurrentIndex(w.ruleView()->model()->index(0, 0));
        trigger(w, "sbDeleteRegola");
        ASSERT_EQ(w.ImportManager1->GetStato(), spModified) << row.what;
        // Kept to compare with the reopened project, which shows that the deletion itself was
        // saved and not just that the file was touched.
        const int rulesLeft = w.ListRegole->Count();
        QTest::qWait(20); // the file time must be able to differ

        ui->answerConfirm(row.answer);
        EXPECT_EQ(w.close(), row.closes) << row.what;
        EXPECT_TRUE(ui->allAnswered()) << row.what;
        EXPECT_EQ(QFileInfo(sample.project).lastModified() != before, row.saved) << row.what;
        // After Cancel the project is still modified, so closing asks again. No ends the row with
        // the window closed.
        if (!row.closes) {
            EXPECT_EQ(w.ImportManager1->GetStato(), spModified);
            ui->answerConfirm(plat::Ui::Answer::No);
            EXPECT_TRUE(w.close());
        }
        if (row.saved) {
            // The saved file holds the project as it was left.
            MainWindow again;
            // A second window reads the project from disk and shares no state with the first,
            // which still holds the rules in memory.
            ui->answerFile(sample.project);
            again.action("open")->trigger();
            EXPECT_EQ(again.ListRegole->Count(), rulesLeft) << row.what;
        }
        EXPECT_TRUE(ui->failures().isEmpty()) << row.what;
    }
}

// Focus entering the phase selector saves a changed project, with three cases in turn: a named
// project is saved, a locked one is left alone, and one without a file is not asked for a name.
TEST(Workbench, EnteringThePhaseSelectorSavesANamedUnlockedProject)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    Sample sample;
    MainWindow w;
    w.show();
    w.activateWindow();
    // Widgets receive focus events only in the active window; without this wait the selector might
    // never notice being entered.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    openSample(w, *ui, sample);
    // Focus goes to the rule view first because setting it on a widget that already has it sends
    // no event, and a second call would then do nothing. Events are processed after each step so
    // that work posted by the change is done before the checks.
    const auto enter = [&w] {
        w.ruleView()->setFocus();
        QCoreApplication::processEvents();
        w.phaseSelector()->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    };

    // Makes a real change for the save to pick up. It is called again for the locked case, since
    // the first save left the project unmodified.
    const auto deleteRule = [&] {
        ui->answerConfirm(plat::Ui::Answer::Yes);
        w.ruleView()->setCurrentIndex(w.ruleView()->model()->index(0, 0));
        trigger(w, "sbDeleteRegola");
    };
    deleteRule();
    ASSERT_EQ(w.ImportManager1->GetStato(), spModified);
    const int rulesLeft = w.ListRegole->Count();
    enter();
    EXPECT_EQ(w.ImportManager1->GetStato(), spSaved);
    {
        MainWindow again;
        ui->answerFile(sample.project);
        again.action("open")->trigger();
        EXPECT_EQ(again.ListRegole->Count(), rulesLeft) << "the change reached the file";
    }

    // A locked project stays as it is, and nothing is asked.
    deleteRule();
    // The lock is a field of the project record, so it is set between Edit and Post like any other
    // value.
    plat::MemTable& record = *w.ImportManager1->tblProject;
    record.Edit();
    record.FieldByName(QStringLiteral("Lock"))->setAsBoolean(true);
    record.Post();
    const QDateTime before = QFileInfo(sample.project).lastModified();
    // Counting the questions before and after shows that the locked project was skipped in
    // silence, not refused through a message.
    const size_t asked = ui->questions().size();
    enter();
    EXPECT_EQ(w.ImportManager1->GetStato(), spModified);
    EXPECT_EQ(QFileInfo(sample.project).lastModified(), before);
    EXPECT_EQ(ui->questions().size(), asked);

    // A project never saved is not asked for a file name by a change of focus.
    ui->answerConfirm(plat::Ui::Answer::No)
        .answerText(QStringLiteral("Fase1"))
        .answerDialog(QStringLiteral("TActionStartDlg"), {});
    // Uses the three answers in order: No to saving the locked project, the name of the phase, and
    // the start wizard closed.
    trigger(w, "FileNew");
    enter();
    EXPECT_EQ(w.ImportManager1->GetStato(), spNew);
    EXPECT_TRUE(ui->allAnswered());
    EXPECT_TRUE(ui->failures().isEmpty());
    ui->answerConfirm(plat::Ui::Answer::No);
    EXPECT_TRUE(w.close());
}

// A project without a file needs two answers on closing: whether to save, then where. Giving up at
// the second must count as not closing, or the project would be lost.
TEST(Workbench, ANewProjectNeverSavedIsOfferedTooAndAsksItsFile)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    QTemporaryDir dir;
    MainWindow w;
    w.show();
    ui->answerText(QStringLiteral("Fase1")).answerDialog(QStringLiteral("TActionStartDlg"), {});
    trigger(w, "FileNew");
    const QString file = dir.filePath("nuovo.tsp");
    // Yes, then the file dialog cancelled: nothing is lost, the window stays.
    ui->answerConfirm(plat::Ui::Answer::Yes).answerFile(QString());
    // The empty file name queued above stands for a cancelled file dialog.
    EXPECT_FALSE(w.close());
    EXPECT_FALSE(QFileInfo::exists(file));
    // Yes with a file: saved under it, then closed.
    ui->answerConfirm(plat::Ui::Answer::Yes).answerFile(file);
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(ui->allAnswered());
}

// The save question comes before the file dialog. In the first half only Cancel is queued, so a
// file dialog opened in spite of it would find no answer.
TEST(Workbench, OpeningAnotherProjectAsksToSaveAndCancelKeepsTheOpenOne)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    Sample sample;
    MainWindow w;
    ui->answerText(QStringLiteral("Fase1")).answerDialog(QStringLiteral("TActionStartDlg"), {});
    trigger(w, "FileNew");
    ui->answerConfirm(plat::Ui::Answer::Cancel);
    w.action("open")->trigger();
    EXPECT_EQ(w.ImportManager1->GetStato(), spNew);
    EXPECT_TRUE(w.ImportManager1->GetProjectFileName().isEmpty());
    // No gives up the new project, and only then is the file asked for.
    ui->answerConfirm(plat::Ui::Answer::No).answerFile(sample.project);
    w.action("open")->trigger();
    EXPECT_EQ(w.ImportManager1->GetProjectFileName(), sample.project);
    EXPECT_TRUE(ui->allAnswered());
}

// Closing writes the open project to the file named by UltimoFileName(). The first window has no
// project, so the file must not exist until the second one closes.
TEST(Workbench, TheLastProjectIsWrittenOnCloseForTheOwnerOnly)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    {
        // Nothing open, nothing to keep.
        MainWindow w;
        EXPECT_TRUE(w.close());
    }
    EXPECT_FALSE(QFileInfo::exists(TImportManager::UltimoFileName()));
    Sample sample;
    {
        MainWindow w;
        openSample(w, *ui, sample);
        EXPECT_TRUE(w.close());
    }
    const QFileInfo last(TImportManager::UltimoFileName());
    ASSERT_TRUE(last.exists());
    // Neither the group nor other users may read the file: both bits must be clear.
    EXPECT_EQ(last.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    // It opens as the project it was, with its phase and rules.
    MainWindow again;
    // Opens the kept copy without a file dialog, so no answer is queued for it.
    ASSERT_TRUE(again.ImportManager1->OpenProjectUltimo());
    EXPECT_EQ(again.phaseSelector()->currentText(), "Clienti");
    EXPECT_GT(again.ListRegole->Count(), 0);
}

// Switches from Italian to English and back in one window, and checks the texts on screen and the
// stored setting after each switch.
TEST(Workbench, LanguageSwitchChangesTheMenusAndBack)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    // The shipped English table.
    const QString shipped
        = QDir::cleanPath(testsupport::fixturePath("app", "x") + "/../../../../data/lang/en.lang");
    // The copy goes into the test's own program folder. QFile::copy does not create folders, so
    // lang has to exist first.
    QDir().mkpath(folders.program() + "/lang");
    ASSERT_TRUE(QFile::copy(shipped, folders.program() + "/lang/en.lang"));
    MainWindow w;
    ui->answerText(QStringLiteral("Fase1")).answerDialog(QStringLiteral("TActionStartDlg"), {});
    // Gives the phase selector a text typed by the user, which the translation below must not
    // touch.
    trigger(w, "FileNew");
    EXPECT_EQ(w.menu("File1")->title(), "File");
    EXPECT_EQ(w.menu("Azioni1")->title(), "Regole");
    EXPECT_EQ(w.action("FileNew")->text(), "Nuovo Progetto..");

    trigger(w, "English1");
    EXPECT_EQ(plat::Lang::language(), "en");
    EXPECT_EQ(w.menu("Azioni1")->title(), "Rules");
    EXPECT_EQ(w.action("FileNew")->text(), "New project..");
    EXPECT_EQ(w.startButton()->text(), "Start import");
    // The phase selector is kept as it was.
    EXPECT_EQ(w.phaseSelector()->currentText(), "Fase1");
    // The setting is written at the switch itself; the window is still open here.
    EXPECT_EQ(plat::IniFile(AppSettings::fileName()).ReadString("Main", "Language", ""), "en");
    // The menu ticks the active language.
    emit w.menu("Linguage1")->aboutToShow();
    // The ticks are set when the menu is about to show, which is why the signal is sent by hand
    // just before.
    EXPECT_TRUE(w.action("English1")->isChecked());
    EXPECT_FALSE(w.action("Italiano1")->isChecked());

    trigger(w, "Italiano1");
    EXPECT_EQ(w.menu("Azioni1")->title(), "Regole");
    EXPECT_EQ(w.action("FileNew")->text(), "Nuovo Progetto..");
    EXPECT_EQ(plat::IniFile(AppSettings::fileName()).ReadString("Main", "Language", ""), "it");
    ui->answerConfirm(plat::Ui::Answer::No);
    EXPECT_TRUE(w.close());
}

// Docked forms come off in reverse order, one for each call of TimerDockTimer. The main menus stay
// off until the last one is gone, while the Info1 menu stays usable.
TEST(Workbench, ADockedToolWindowSwitchesTheMenusOffUntilItIsGone)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    MainWindow w;
    w.show();
    auto* first = new QWidget;
    auto* second = new QWidget;
    w.DockForm(first);
    w.DockForm(second);
    EXPECT_FALSE(w.menu("File1")->isEnabled());
    EXPECT_TRUE(w.menu("Info1")->isEnabled());
    EXPECT_TRUE(second->isVisible());
    // Called directly instead of waiting for the timer. It takes away the second form, so the
    // first shows again and the menus are still off.
    w.TimerDockTimer();
    EXPECT_FALSE(w.menu("File1")->isEnabled());
    EXPECT_TRUE(first->isVisible());
    // The last form goes, the list is empty, and the menus and the usual pages return.
    w.TimerDockTimer();
    EXPECT_TRUE(w.menu("File1")->isEnabled());
    EXPECT_TRUE(w.DockedForms.isEmpty());
    EXPECT_TRUE(w.projectPages()->isVisible() || w.homePage()->isVisible());
}

TEST(Workbench, EveryMainMenuButViewHasItsCommandsAndConvertWaitsForAConnection)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    Sample sample;
    MainWindow w;
    openSample(w, *ui, sample);
    // These menus must have entries as soon as a project is open, without being shown first.
    for (const char* name : { "File1", "Origine1", "Destinazione1", "Azioni1", "Schedulazione1",
             "Linguage1", "raslatate1", "Utilit1", "Finestre2", "Info1" })
        EXPECT_FALSE(w.menu(name)->actions().isEmpty()) << name;
    // The sample's origin is a delimited file: no schema script to make.
    emit w.menu("raslatate1")->aboutToShow();
    // The conversion items are switched off while the menu is about to show, so the signal above
    // has to come before this loop.
    for (const char* name : { "oFirebird30orLater1", "In1", "InMariaDB1", "InMSAccess1" })
        EXPECT_FALSE(w.action(name)->isEnabled()) << name;
    EXPECT_TRUE(ui->failures().isEmpty());
}

// Adding a favourite saves it at once, while the favourites window writes the file only when it is
// confirmed.
TEST(Workbench, FavouritesAddTheOpenProjectAndAreSaved)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    Sample sample;
    MainWindow w;
    openSample(w, *ui, sample);
    trigger(w, "Aggiungiapreferiti2");
    // A separate object loads the file, so the entry found here was really stored and is not just
    // held by the window.
    Favourites stored;
    stored.load(Favourites::fileName());
    ASSERT_EQ(stored.table().RecordCount(), 1);
    stored.table().First();
    EXPECT_EQ(stored.table().FieldByName("Path")->AsString(), sample.project);
    EXPECT_EQ(stored.table().FieldByName("Name")->AsString(), "sample.tsp");
    EXPECT_EQ(stored.table().FieldByName("DriverDest")->AsString(), "SQLLite");
    EXPECT_EQ(stored.table().FieldByName("DBOrg")->AsString(), w.ImporterOrg->PathDatabase);

    // The favourites window's OK saves them; its Cancel leaves the file alone.
    QFile::remove(Favourites::fileName());
    // The first value is the result of the dialog: false for Cancel, true for OK. The file was
    // removed above, so its existence tells whether the dialog saved.
    ui->answerDialog(QStringLiteral("TFavoritesManager"), { false, {} });
    trigger(w, "GestionePreferiti");
    EXPECT_FALSE(QFileInfo::exists(Favourites::fileName()));
    ui->answerDialog(QStringLiteral("TFavoritesManager"), { true, {} });
    trigger(w, "GestionePreferiti");
    EXPECT_TRUE(QFileInfo::exists(Favourites::fileName()));
    EXPECT_TRUE(ui->failures().isEmpty());
}

// Both explore commands start a new project but keep the databases. They differ in the side they
// ask for: ExploraE opens the selection for the destination, Explora for the origin.
TEST(Workbench, ExploringStartsABlankProjectOnTheSameDatabases)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    Sample sample;
    MainWindow w;
    openSample(w, *ui, sample);
    // Copied before the command, because the importer is compared with it after the project has
    // been replaced.
    const QString destPath = w.ImporterDest->PathDatabase;
    ui->answerDialog(QStringLiteral("TSelectDB_DLG"), { false, {} });
    trigger(w, "ExploraE");
    EXPECT_EQ(w.phaseSelector()->currentText(), "Blank");
    EXPECT_EQ(w.ListRegole->Count(), 0);
    EXPECT_EQ(w.ImportManager1->GetStato(), spNew);
    EXPECT_TRUE(w.ImportManager1->GetProjectFileName().isEmpty());
    EXPECT_EQ(w.ImporterDest->PathDatabase, destPath) << "the databases stay chosen";
    ASSERT_FALSE(ui->questions().empty());
    const auto& asked = ui->questions().back();
    EXPECT_EQ(asked.text, "TSelectDB_DLG");
    // The recorded question keeps the inputs given to the dialog, and its mode tells which side
    // would be chosen.
    EXPECT_EQ(asked.inputs.value("mode").toString(), "destination");

    // The read-only exploration sets up the origin; a new project is asked to be saved first.
    ui->answerConfirm(plat::Ui::Answer::No);
    ui->answerDialog(QStringLiteral("TSelectDB_DLG"), { false, {} });
    // The blank project from the first command counts as unsaved, so the No queued above is used
    // before the selection opens.
    trigger(w, "Explora");
    EXPECT_EQ(ui->questions().back().inputs.value("mode").toString(), "origin");
    EXPECT_TRUE(ui->allAnswered());
    EXPECT_TRUE(ui->failures().isEmpty());
}

// Which destination commands are enabled depends on the kind of destination, and this is worked
// out as the menu is about to show. The sample writes to SQLite.
TEST(Workbench, TheDestinationMenuFollowsTheDestination)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    Sample sample;
    MainWindow w;
    openSample(w, *ui, sample);
    emit w.menu("Destinazione1")->aboutToShow();
    EXPECT_TRUE(w.action("Modificanometabledest1")->isEnabled());
    EXPECT_TRUE(w.action("SpeedqueryDEst1")->isEnabled());
    EXPECT_TRUE(w.action("EseguiScriptDESTINAZIONE1")->isEnabled());
    // The REST and JSON commands do not apply to a SQLite destination.
    EXPECT_FALSE(w.action("CaricaprofiloREST1")->isEnabled());
    EXPECT_FALSE(w.action("CreastrutturaJSON1")->isEnabled());
    EXPECT_TRUE(w.action("SetDest")->isEnabled());
    // Each item reaches its operation: the table chooser of the destination.
    ui->answerDialog(QStringLiteral("TChangeDBNameDlg"), { false, {} });
    // The dialog is answered with Cancel: the test wants to see which window the command opens,
    // not a change of table.
    trigger(w, "Modificanometabledest1");
    EXPECT_EQ(ui->questions().back().text, "TChangeDBNameDlg");
    EXPECT_TRUE(ui->failures().isEmpty());
}

} // namespace workbenchtest
