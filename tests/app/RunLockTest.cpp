// What a user can reach in the main window (offscreen) while a run goes on: the sample
// project (a delimited origin into SQLite) started with the start button and watched from
// inside the run, the first time the run lets the window handle its events. Every command
// that could change the project, its endpoints or its phase is off in the menus, the tool
// bar and the shortcuts, the phase selector with them; a press of "Nuovo Progetto.." on the
// tool bar or of its shortcut does nothing; after the run (completed, stopped or failed)
// they are all back.

#include "app/core/Commands.h"
#include "app/lib/MainWindow.h"
#include "common/TestSupport.h"
#include "engine/core/SampleProject.h"
#include "platform/db/Connection.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "platform/ui/ScriptedUi.h"
#include "project/core/TImportManager.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

namespace runlocktest {

namespace {

using testsupport::q;

// The commands a user reaches for to change what a run reads.
const char* const kWatched[]
    = { "FileNew", "open", "NewImport", "NewTemplate", "SetOrigine", "SetDest", "Save", "SaveAs" };

struct Seen {
    bool probed = false;
    QStringList enabled; // the commands enabled while the run went on
    QStringList menusEnabled;
    bool phasesEnabled = true;
    bool toolButtonEnabled = true;
    QString phaseAfterPresses;
};

struct Case {
    const char* name;
    bool stop; // the stop button is pressed from inside the run
    bool fail; // the destination table is gone before the start: the run fails at once
};

std::ostream& operator<<(std::ostream& os, const Case& c)
{
    return os << c.name;
}

const Case kCases[] = {
    { "Completed", false, false },
    { "Stopped", true, false },
    { "Failed", false, true },
};

class RunLock : public ::testing::TestWithParam<Case> { };

} // namespace

TEST_P(RunLock, CommandsAreOffDuringTheRunAndBackAfter)
{
    const Case& c = GetParam();
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    plat::installSqliteFilterEvaluator();
    QTemporaryDir dir;
    const int rows = 4000;
    const QString project = SampleProject::write(dir.path(), rows);
    MainWindow w;
    w.show();
    QApplication::setActiveWindow(&w);
    ui->answerFile(project);
    w.action(q("open"))->trigger();
    ASSERT_EQ(w.ImportManager1->GetProjectFileName(), project);
    for (const char* name : kWatched)
        ASSERT_TRUE(w.action(QString::fromLatin1(name))->isEnabled() || q(name) == q("Save"))
            << name;
    ASSERT_TRUE(w.phaseSelector()->isEnabled());

    Seen seen;
    QToolBar* toolBar = w.findChild<QToolBar*>(q("ToolBar1"));
    ASSERT_NE(toolBar, nullptr);
    QWidget* newButton = toolBar->widgetForAction(w.action(q("FileNew")));
    ASSERT_NE(newButton, nullptr);
    // The probe runs inside the run, at its first pass through the window's events.
    TOnAfterClientLogin before = w.ImportManager1->OnStartImport;
    w.ImportManager1->OnStartImport = [&](QObject* sender) {
        if (before)
            before(sender);
        QTimer::singleShot(0, &w, [&] {
            seen.probed = true;
            for (const CommandDef& command : Commands::all())
                if (w.action(command.name)->isEnabled())
                    seen.enabled << command.name;
            for (const Commands::MenuDef& m : Commands::menus())
                if (w.menu(m.name)->isEnabled())
                    seen.menusEnabled << m.name;
            seen.phasesEnabled = w.phaseSelector()->isEnabled();
            seen.toolButtonEnabled = newButton->isEnabled();
            // What the user presses: the tool bar's button and the shortcut. Neither may
            // start a new project (it would ask for a phase name and empty the tables).
            QTest::mouseClick(newButton, Qt::LeftButton);
            QTest::keyClick(&w, Qt::Key_N, Qt::ControlModifier);
            QTest::keyClick(&w, Qt::Key_A, Qt::ControlModifier);
            seen.phaseAfterPresses = w.ImportManager1->CurrentPhaseName();
            if (c.stop)
                QTest::mouseClick(w.stopButton(), Qt::LeftButton);
        });
    };
    if (c.fail) {
        plat::Connection db;
        db.setDriverName(q("SQLite"));
        db.setParamValue(q("Database"), dir.filePath(q("sample.sqlite")));
        db.Open();
        db.ExecSQL(q("DROP TABLE CLIENTI"));
        if (db.InTransaction())
            db.Commit();
    }
    ASSERT_TRUE(w.startButton()->isEnabled());
    QTest::mouseClick(w.startButton(), Qt::LeftButton);
    EXPECT_EQ(w.ImportManager1->RunFailed, c.fail || c.stop)
        << w.ImportManager1->RunError.toStdString();

    // A run that fails at once never lets the window handle its events: only what follows
    // it is looked at.
    if (!c.fail) {
        ASSERT_TRUE(seen.probed) << "the run never let the window handle its events";
        // Only the arrangement of the windows and the stop are left.
        EXPECT_EQ(seen.enabled.join(u','), q("Closeall1,ile1,Cascate1,ileCascate1,BEND"));
        EXPECT_EQ(seen.menusEnabled, QStringList({ q("Finestre2") }));
        EXPECT_FALSE(seen.phasesEnabled);
        EXPECT_FALSE(seen.toolButtonEnabled);
        EXPECT_EQ(seen.phaseAfterPresses, q("Clienti"));
    }
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(q("\n")).toStdString();

    // The project and the run are those of before: every customer with a city is written
    // (a stopped run writes fewer), the project still open.
    EXPECT_EQ(w.ImportManager1->GetProjectFileName(), project);
    EXPECT_EQ(w.ImportManager1->CurrentPhaseName(), q("Clienti"));
    if (c.stop) {
        EXPECT_LT(SampleProject::destinationRows(dir.path()), rows * 3 / 4);
    } else if (!c.fail) {
        EXPECT_EQ(SampleProject::destinationRows(dir.path()), rows * 3 / 4);
    }

    // After the run everything is back.
    for (const char* name : kWatched)
        EXPECT_TRUE(w.action(QString::fromLatin1(name))->isEnabled() || q(name) == q("Save"))
            << name;
    for (const Commands::MenuDef& m : Commands::menus())
        EXPECT_TRUE(w.menu(m.name)->isEnabled()) << m.name.toStdString();
    EXPECT_TRUE(w.phaseSelector()->isEnabled());
    EXPECT_TRUE(newButton->isEnabled());
    EXPECT_TRUE(w.startButton()->isEnabled());
    ui->answerConfirm(plat::Ui::Answer::No);
}

INSTANTIATE_TEST_SUITE_P(Runs, RunLock, ::testing::ValuesIn(kCases),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace runlocktest
