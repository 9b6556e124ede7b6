// The start button of the window saves the project before its run only when there is
// something to save: an unchanged project's file is left as it was, a changed one is written
// once, its previous version kept in the backup, and the log and the status bar say so. A
// change made after the run is asked about at close.
#include "app/lib/MainWindow.h"
#include "common/TestSupport.h"
#include "engine/core/SampleProject.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "platform/ui/ScriptedUi.h"
#include "project/core/RuleListModel.h"
#include "project/core/TImportManager.h"
#include "runlog/core/TMemoReport.h"

#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace startsavetest {

namespace {

QByteArray bytesOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Ticks or unticks the rule list's last rule as a click on its box does.
void tickLast(MainWindow& w, bool checked)
{
    RuleListModel* rules = w.ImportManager1->ListBoxRegole();
    ASSERT_NE(rules, nullptr);
    ASSERT_GT(rules->Count(), 0);
    ASSERT_TRUE(rules->setData(rules->index(rules->Count() - 1),
        checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole));
}

struct Bench {
    Bench()
    {
        plat::installSqliteFilterEvaluator();
        project = SampleProject::write(dir.path(), 12);
        bak = dir.path() + "/sample.bak";
        w.show();
        ui->answerFile(project);
        w.action(QStringLiteral("open"))->trigger();
    }
    void start()
    {
        QTest::mouseClick(w.startButton(), Qt::LeftButton);
        ASSERT_FALSE(w.ImportManager1->RunFailed) << w.ImportManager1->RunError.toStdString();
    }

    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    QTemporaryDir dir;
    QString project;
    QString bak;
    MainWindow w;
};

} // namespace

TEST(StartSave, AStartOnAnUnchangedProjectLeavesItsFileAsItIs)
{
    Bench b;
    const QByteArray before = bytesOf(b.project);
    const QDateTime modified = QFileInfo(b.project).lastModified();
    b.start();
    b.start();
    EXPECT_EQ(SampleProject::destinationRows(b.dir.path()), 9);
    EXPECT_EQ(bytesOf(b.project), before);
    EXPECT_EQ(QFileInfo(b.project).lastModified(), modified);
    EXPECT_FALSE(QFileInfo::exists(b.bak));
}

TEST(StartSave, AStartOnAChangedProjectSavesItOnceKeepsThePreviousVersionAndSaysSo)
{
    Bench b;
    // A first save of the user's, which leaves its own backup.
    tickLast(b.w, false);
    b.w.action(QStringLiteral("Save"))->trigger();
    ASSERT_EQ(b.w.ImportManager1->GetStato(), spSaved);
    ASSERT_TRUE(QFileInfo::exists(b.bak));
    const QByteArray saved = bytesOf(b.project);

    // A change only tried: the start writes it, and the version before stays in the backup.
    tickLast(b.w, true);
    ASSERT_EQ(b.w.ImportManager1->GetStato(), spModified);
    b.start();
    EXPECT_NE(bytesOf(b.project), saved);
    EXPECT_EQ(bytesOf(b.bak), saved);
    EXPECT_EQ(b.w.ImportManager1->GetStato(), spSaved);
    const QString log = b.w.Memo1->FullList().join("\n");
    EXPECT_TRUE(log.contains(b.project) && log.contains(b.bak)) << log.toStdString();
    auto* status = b.w.findChild<QLabel*>(QStringLiteral("LSaved"));
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->text().contains(QStringLiteral("sample.tsp")))
        << status->text().toStdString();

    // A start with nothing new to save writes nothing.
    const QByteArray afterRun = bytesOf(b.project);
    b.start();
    EXPECT_EQ(bytesOf(b.project), afterRun);
    EXPECT_EQ(bytesOf(b.bak), saved);

    // A change after the run is asked about when the window closes; not saving leaves the
    // file as the run's save made it.
    tickLast(b.w, false);
    b.ui->answerConfirm(plat::Ui::Answer::No);
    EXPECT_TRUE(b.w.close());
    EXPECT_TRUE(b.ui->allAnswered());
    EXPECT_TRUE(b.ui->failures().isEmpty()) << b.ui->failures().join("\n").toStdString();
    EXPECT_EQ(bytesOf(b.project), afterRun);
}

} // namespace startsavetest
