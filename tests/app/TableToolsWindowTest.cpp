// The table tools reached from the workbench with the sample project open (customers of a
// delimited file imported into SQLite): the bulk export from the origin menu, the destination
// menu and the start dialog, each read back from the written files; the phase wizard from its
// command, creating nothing on Cancel and one phase once confirmed; both comparisons; and the
// correspondence window.

#include "app/lib/AppDialogs.h"
#include "app/lib/MainWindow.h"
#include "app/lib/TActionStartDlg.h"
#include "common/TestSupport.h"
#include "common/WindowUi.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/SampleProject.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "project/core/TImportManager.h"
#include "tools/core/TCorrispCore.h"
#include "tools/ui/TAutoFasi.h"
#include "tools/ui/TConfrontaALL.h"
#include "tools/ui/TConfrontaDlg.h"
#include "tools/ui/TCorrispDLG.h"
#include "tools/ui/TExportCDCDLG.h"
#include "tools/ui/TablePairLists.h"
#include "tools/ui/ToolDialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace tabletoolswindowtest {

using testsupport::q;

namespace {

// The main window with the sample project loaded, built anew by each test. Members are destroyed
// in reverse order, so w goes first, while the temporary folders and the ui it works with still
// exist.
struct Bench {
    Bench()
    {
        plat::installSqliteFilterEvaluator();
        // Writes 12 customers; the line counts checked after the export follow from this number.
        project = SampleProject::write(dir.path(), 12);
        w.show();
        // The answer has to be waiting before the command is triggered, because the file is asked
        // for while trigger() runs.
        ui->answerFile(project);
        w.action(q("open"))->trigger();
        w.showProjectPages();
    }
    QStringList phases() const { return w.ImportManager1->PhaseNames(); }

    testsupport::ScopedFolders folders;
    // Lists the windows that are to open for real, so that a test can drive them;
    // registerAppDialogs makes them known to the ui.
    testsupport::ScopedWindowUi ui { QStringList { q("TExportCDCDLG"), q("TAutoFasi"),
                                         q("TConfrontaALL"), q("TConfrontaDlg"), q("TCorrispDLG") },
        [](plat::QtUi& qt) { registerAppDialogs(qt); } };
    QTemporaryDir dir;
    // Exports go to a folder of their own, so the sample's files in dir are never counted among
    // them.
    QTemporaryDir out;
    QString project;
    MainWindow w;
};

// Returns an empty array when the file cannot be opened, so a missing export shows up as a failed
// header check in the caller.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Drives the export window: every table as delimited text into folder, then closes it.
testsupport::WindowUi::Driver exportTo(const QString& folder, QString* seen)
{
    // The pointer seen is kept until the window opens, so the caller's string must live until
    // then. An ASSERT in here leaves only the driver, not the test.
    return [folder, seen](QWidget* w) {
        auto* dlg = qobject_cast<TExportCDCDLG*>(w);
        ASSERT_NE(dlg, nullptr);
        *seen = dlg->objectName();
        // Format and folder are set before Avvio is clicked, since the export takes them from the
        // window.
        dlg->ComboBox1->setCurrentIndex(2);
        dlg->cboNoEmpty->setChecked(false);
        dlg->DirectoryListBox1->setText(folder);
        QTest::mouseClick(dlg->Avvio, Qt::LeftButton);
        QTest::mouseClick(dlg->Button1, Qt::LeftButton);
    };
}

} // namespace

TEST(TableToolsWindow, TheBulkExportRunsFromBothMenusAndTheStartDialog)
{
    Bench b;
    // The origin folder's customers file.
    QString seen;
    // Each way into the export gets its own subfolder, so a file left by one cannot pass for the
    // result of another.
    const QString fromOrigin = b.out.filePath(q("org"));
    QDir().mkpath(fromOrigin);
    // Queued before the trigger: the window opens and closes inside trigger(), and the files can
    // be read as soon as it returns.
    b.ui->drive(exportTo(fromOrigin, &seen));
    b.w.action(q("A1"))->trigger();
    EXPECT_EQ(seen, q("TExportCDCDLG"));
    const QStringList files = QDir(fromOrigin).entryList(QDir::Files);
    // Has to stop the test on failure, because files.first() is not valid on an empty list.
    ASSERT_EQ(files.size(), 1) << files.join(u',').toStdString();
    const QByteArray origin = readFile(QDir(fromOrigin).filePath(files.first()));
    EXPECT_TRUE(origin.startsWith("\"ID\";\"NOME\";\"CITTA\"\r\n")) << origin.toStdString();
    // One header line and 12 customers make 13 line ends, which means that the last row is
    // terminated as well.
    EXPECT_EQ(origin.count("\r\n"), 13);

    // The destination's table, written by a run first.
    QTest::mouseClick(b.w.startButton(), Qt::LeftButton);
    ASSERT_FALSE(b.w.ImportManager1->RunFailed);
    // Cleared so that the name left by the first export cannot satisfy the next check.
    seen.clear();
    const QString fromDest = b.out.filePath(q("dest"));
    QDir().mkpath(fromDest);
    b.ui->drive(exportTo(fromDest, &seen));
    b.w.action(q("A2"))->trigger();
    EXPECT_EQ(seen, q("TExportCDCDLG"));
    const QByteArray dest = readFile(QDir(fromDest).filePath(q("CLIENTI.CSV")));
    EXPECT_TRUE(dest.startsWith("\"ID\";\"NOME\";\"CITTA\"\r\n")) << dest.toStdString();
    // The header plus the rows counted in the destination itself, so the check follows what the
    // run really wrote instead of assuming 12.
    EXPECT_EQ(dest.count("\r\n"), 1 + SampleProject::destinationRows(b.dir.path()));

    // "Esportazione diretta origine" of the start dialog.
    seen.clear();
    const QString fromStart = b.out.filePath(q("start"));
    QDir().mkpath(fromStart);
    // Lives on the stack with the main window as its parent. Being declared after b it is
    // destroyed first, before the window could delete it as a child.
    TActionStartDlg start(*b.w.ImportManager1, &b.w);
    start.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&start));
    // The origin step first (its choice cancelled: the project's origin stays).
    QTest::mouseClick(start.SpeedButton1, Qt::LeftButton);
    // The direct export is reached only after the origin step, so a disabled button here would
    // make the click below do nothing.
    ASSERT_TRUE(start.SpeedButton5->isEnabled());
    b.ui->drive(exportTo(fromStart, &seen));
    QTest::mouseClick(start.SpeedButton5, Qt::LeftButton);
    EXPECT_EQ(seen, q("TExportCDCDLG"));
    // Compares file names only: the same origin must give the same file as the export from the
    // menu.
    EXPECT_EQ(QDir(fromStart).entryList(QDir::Files), files);
    EXPECT_TRUE(b.ui->allDriven());
}

TEST(TableToolsWindow, ThePhaseWizardAsksFirstAndMakesOnePhasePerPair)
{
    Bench b;
    QAction* command = b.w.action(q("Creafasisutabelleselezionate1"));
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->isEnabled());
    const QStringList before = b.phases();
    QStringList origin;
    QStringList destination;
    // Used for both rounds. It copies the selected tables before clicking, because the dialog is
    // not available once the command has returned.
    auto run = [&](QWidget* w) {
        auto* dlg = qobject_cast<TAutoFasi*>(w);
        ASSERT_NE(dlg, nullptr);
        origin = dlg->Lists->SelOrg();
        destination = dlg->Lists->SelDest();
        QTest::mouseClick(dlg->Button1, Qt::LeftButton);
        QTest::mouseClick(dlg->Button2, Qt::LeftButton);
    };
    // Cancel at the question: nothing is made.
    b.ui->answerConfirm(plat::Ui::Answer::No);
    b.ui->drive(run);
    command->trigger();
    // The whole list is compared, so a phase that was added, renamed or moved would fail.
    EXPECT_EQ(b.phases(), before);
    // Exactly one table per side is selected, which is why one new phase is expected below;
    // first() also relies on it.
    ASSERT_EQ(origin.size(), 1);
    ASSERT_EQ(destination.size(), 1);

    b.ui->answerConfirm(plat::Ui::Answer::Yes);
    b.ui->drive(run);
    command->trigger();
    // The new phase goes at the end and is named after its pair, the origin table, a hyphen and
    // the destination table.
    EXPECT_EQ(b.phases(), before + QStringList { origin.first() + u'-' + destination.first() });
    EXPECT_EQ(b.w.ImportManager1->CurrentPhaseName(), origin.first() + u'-' + destination.first());
}

TEST(TableToolsWindow, BothComparisonsReportTheSampleTables)
{
    Bench b;
    b.w.action(q("ConfrontadueDatabase1"))->trigger();
    // This window is not modal, so trigger() returns with it still open and no driver is queued
    // for it.
    auto* compare = qobject_cast<TConfrontaDlg*>(openConfrontaDlg());
    ASSERT_NE(compare, nullptr);
    EXPECT_TRUE(compare->isVisible());
    EXPECT_FALSE(compare->isModal());
    QTest::mouseClick(compare->Confronta, Qt::LeftButton);
    QTest::mouseClick(compare->Confronta, Qt::LeftButton);
    const QStringList lines = TConfrontaDlg::ReportLines(compare->Memo1);
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(lines.first().startsWith(q("Check "))) << lines.join(u'\n').toStdString();
    // The second comparison is appended below the first.
    EXPECT_EQ(lines.count(lines.first()), 2);
    QTest::mouseClick(compare->Button1, Qt::LeftButton);
    EXPECT_FALSE(compare->isVisible());
    b.w.action(q("ConfrontadueDatabase1"))->trigger();
    // Closing only hid the window: the same object comes back, with its report still in the memo.
    EXPECT_EQ(openConfrontaDlg(), compare);
    EXPECT_EQ(TConfrontaDlg::ReportLines(compare->Memo1), lines);

    QStringList all;
    // Unlike the window above, this one is driven while the command runs, so its report is copied
    // out before Button2 closes it.
    b.ui->drive([&all](QWidget* w) {
        auto* dlg = qobject_cast<TConfrontaALL*>(w);
        ASSERT_NE(dlg, nullptr);
        dlg->CheckBox1->setChecked(true);
        QTest::mouseClick(dlg->Button1, Qt::LeftButton);
        all = TConfrontaDlg::ReportLines(dlg->Memo1);
        QTest::mouseClick(dlg->Button2, Qt::LeftButton);
    });
    b.w.action(q("ControntaAllTable"))->trigger();
    ASSERT_FALSE(all.isEmpty());
    EXPECT_TRUE(all.first().startsWith(q("Check.."))) << all.join(u'\n').toStdString();
    EXPECT_TRUE(all.first().contains(q(" Vs. ")));
}

TEST(TableToolsWindow, TheCorrespondenceWindowOpensOnTheOpenTables)
{
    Bench b;
    QAction* command = b.w.action(q("CreacorrispondenzeORIGINEDESTINAZIONE1"));
    ASSERT_NE(command, nullptr);
    TImporter* dest = b.w.ImporterDest;
    // Opens the destination's table first, and stops the test if that fails, since the window is
    // meant to work on open tables.
    ASSERT_TRUE(dest->OpenTableR(dest->TableName, -1));
    QStringList fields;
    b.ui->drive([&fields](QWidget* w) {
        auto* dlg = qobject_cast<TCorrispDLG*>(w);
        ASSERT_NE(dlg, nullptr);
        // Copies the texts, as the list items belong to the dialog and cannot be read after it
        // closes.
        for (int i = 0; i < dlg->LOrg->count(); ++i)
            fields << dlg->LOrg->item(i)->text();
        // Adds the pair ID with ID straight to the list instead of choosing it by mouse, so that
        // Button7 has a correspondence to build from.
        dlg->LCRegole->addItem(q("ID+ID"));
        QTest::mouseClick(dlg->Button7, Qt::LeftButton);
        EXPECT_TRUE(dlg->Core().Built());
        QTest::mouseClick(dlg->Button1, Qt::LeftButton);
    });
    // Enabled by hand because a disabled action ignores trigger(). When the command is enabled is
    // covered by the tests of StateRules.
    command->setEnabled(true);
    command->trigger();
    EXPECT_TRUE(fields.contains(q("ID"))) << fields.join(u',').toStdString();
}

} // namespace tabletoolswindowtest
