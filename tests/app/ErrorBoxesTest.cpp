// An error reaches the user once, in one box, and the windows stay as they were: an event
// handler that throws inside a modal window, a missing folder chosen in the start wizard,
// and a run from the main window into a destination file that cannot be written.
#include "app/lib/MainWindow.h"
#include "app/lib/TActionStartDlg.h"
#include "common/TestSupport.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/ImportHost.h"
#include "engine/core/SampleProject.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "platform/rtl/Error.h"
#include "platform/ui/ScriptedUi.h"
#include "project/core/TImportManager.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace errorboxestest {

namespace {

QStringList boxes(const plat::ScriptedUi& ui)
{
    using K = plat::ScriptedUi::Kind;
    QStringList out;
    for (const auto& q : ui.questions())
        if (q.kind == K::Inform || q.kind == K::Warn || q.kind == K::Error)
            out << q.text;
    return out;
}

} // namespace

TEST(ErrorBoxes, AHandlerThatThrowsInAModalWindowIsToldOnceAndTheWindowStays)
{
    plat::ScopedScriptedUi ui;
    QWidget owner;
    owner.show();
    QDialog dialog(&owner);
    auto* button = new QPushButton(QStringLiteral("Go"), &dialog);
    QObject::connect(button, &QPushButton::clicked, &dialog, [] {
        throw plat::FileError(QStringLiteral("/nowhere"), QStringLiteral("No folder /nowhere"));
    });
    bool openAfter = false;
    QTimer::singleShot(0, &dialog, [&] {
        QTest::mouseClick(button, Qt::LeftButton);
        openAfter = dialog.isVisible();
        dialog.accept();
    });
    const int result = dialog.exec();
    EXPECT_TRUE(openAfter);
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(boxes(*ui), QStringList { QStringLiteral("No folder /nowhere") });
    EXPECT_EQ(ui->questions().front().kind, plat::ScriptedUi::Kind::Error);
}

// The start wizard of a new project: the origin chosen is a folder that is not there. The
// user is told once, and the wizard stays open for another choice.
TEST(ErrorBoxes, AMissingFolderChosenInTheStartWizardIsToldOnceAndTheWizardStays)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    ImportHost host;
    TImporter& org = host.origin();
    ASSERT_TRUE(host.chooseKind(org, QStringLiteral("CSV,TXT")));
    const QString missing = folders.root() + QStringLiteral("/no/such/folder");
    org.PathDatabase = missing;
    plat::Ui::DialogResult chosen;
    chosen.accepted = true;
    ui->answerDialog(QStringLiteral("TSelectDB_DLG"), chosen);
    QWidget owner;
    owner.show();
    TActionStartDlg wizard(host.manager(), &owner);
    wizard.show();
    QTest::mouseClick(wizard.SpeedButton1, Qt::LeftButton);
    EXPECT_TRUE(wizard.isVisible());
    EXPECT_TRUE(owner.isVisible());
    const QStringList shown = boxes(*ui);
    ASSERT_EQ(shown.size(), 1) << shown.join("\n").toStdString();
    EXPECT_TRUE(shown.front().contains(missing)) << shown.front().toStdString();
    // The other steps are there to go on with.
    EXPECT_TRUE(wizard.SpeedButton2->isEnabled());
}

TEST(ErrorBoxes, ARunIntoADestinationThatCannotBeWrittenNamesItsPathAndReasonOnce)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    plat::installSqliteFilterEvaluator();
    QTemporaryDir dir;
    // A plain file where the destination's folder should be: no user, root included, can
    // write below it.
    QFile blocker(dir.path() + "/ro");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SampleProject::Destination dest;
    const QString db = dir.path() + "/ro/sample.sqlite";
    dest.Params.insert(QStringLiteral("Database"), db);
    dest.PathDatabase = db;
    const QString project = SampleProject::write(dir.path(), 12, dest);
    MainWindow w;
    w.show();
    ui->answerFile(project);
    // The open offers to repair the missing path; the user keeps it.
    ui->answerDialog(QStringLiteral("TChangePathDlg"), {});
    w.action(QStringLiteral("open"))->trigger();
    const qsizetype before = boxes(*ui).size();
    QTest::mouseClick(w.startButton(), Qt::LeftButton);
    EXPECT_TRUE(w.ImportManager1->RunFailed);
    const QStringList shown = boxes(*ui).mid(before);
    ASSERT_EQ(shown.size(), 1) << shown.join("\n").toStdString();
    EXPECT_TRUE(shown.front().contains(db)) << shown.front().toStdString();
    EXPECT_TRUE(shown.front().contains(QStringLiteral("Not a directory")))
        << shown.front().toStdString();
    EXPECT_TRUE(w.isVisible());
}

} // namespace errorboxestest
