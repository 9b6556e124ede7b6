// The log viewer on the offscreen platform: which files it lists, opening and deleting them.
#include "app/schedule/TSchedulReport.h"
#include "common/TestSupport.h"
#include "platform/sys/Paths.h"
#include "platform/ui/ScriptedUi.h"
#include "schedule/core/ScheduleFile.h"
#include "service/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>

#include <gtest/gtest.h>

namespace {

// Google Test builds a new fixture object for each test, so every test starts with its own folders
// and its own script of answers. m_folders is declared before m_ui and therefore outlives it.
class LogViewer : public ::testing::Test {
protected:
    void TearDown() override
    {
        EXPECT_TRUE(m_ui->failures().isEmpty());
        // An answer queued but never asked for fails the test, so each answerConfirm also proves
        // that its question was put.
        EXPECT_TRUE(m_ui->allAnswered());
    }

    QString write(const QString& name)
    {
        // QFile::open creates the file but not its folder, so the log folder has to be there
        // first.
        QDir().mkpath(ScheduleFile::userLogFolder());
        const QString path = plat::joinPath(ScheduleFile::userLogFolder(), name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Start >> ...\n");
        return path;
    }

    void select(TSchedulReport& dlg, const QString& name)
    {
        const auto items = dlg.FileList()->findItems(name, Qt::MatchExactly);
        // A failed ASSERT in a void helper leaves only the helper, so the calling test still runs
        // on, with the selection unchanged.
        ASSERT_EQ(items.size(), 1);
        dlg.FileList()->setCurrentItem(items.first());
    }

    testsupport::ScopedFolders m_folders;
    plat::ScopedScriptedUi m_ui;
};

// Compared as text, "01..." comes before "31...", so listing by name puts kNew first.
const QString kNew = QStringLiteral("01012025_000100_ScheduleService.dTXT");
const QString kOld = QStringLiteral("31122024_235900_ScheduleService.dTXT");

TEST_F(LogViewer, MissingFolderIsCreatedAndListedEmpty)
{
    TSchedulReport dlg;
    dlg.show();
    EXPECT_TRUE(QDir(ScheduleFile::userLogFolder()).exists());
    EXPECT_TRUE(dlg.listedFiles().isEmpty());
    // Deleting all asks even when the list is empty, so an answer must be queued here.
    m_ui->answerConfirm(plat::Ui::Answer::Yes);
    dlg.sdDeleteAllClick();
    EXPECT_EQ(m_ui->questions().back().text, QStringLiteral("Eliminare tutti i report?"));
    dlg.sbDeleteRegolaClick(); // nothing selected: no question
}

TEST_F(LogViewer, ListsOnlyLogsByName)
{
    write(kOld);
    write(kNew);
    write(QStringLiteral("note.txt"));
    TSchedulReport dlg;
    dlg.show();
    EXPECT_EQ(dlg.listedFiles(), (QStringList { kNew, kOld }));
}

TEST_F(LogViewer, ClickOpensTheLog)
{
    const QString path = write(kOld);
    TSchedulReport dlg;
    QStringList opened;
    // The replaced OpenFile records the path and reports success, so no outside program is
    // started.
    dlg.OpenFile = [&](const QString& p) {
        opened << p;
        return true;
    };
    dlg.show();
    dlg.FileListBox1Click(); // nothing selected
    select(dlg, kOld);
    dlg.FileListBox1Click();
    // Exactly one path shows both that the click without a selection opened nothing and that the
    // list name was turned back into the full path.
    EXPECT_EQ(opened, QStringList { path });
}

TEST_F(LogViewer, DeleteOneAsksWithItsName)
{
    const QString old = write(kOld);
    const QString recent = write(kNew);
    TSchedulReport dlg;
    dlg.show();
    select(dlg, kOld);
    // Answers are used in the order they are queued: the first delete gets No and the second Yes.
    m_ui->answerConfirm(plat::Ui::Answer::No).answerConfirm(plat::Ui::Answer::Yes);
    dlg.sbDeleteRegolaClick();
    EXPECT_TRUE(QFileInfo::exists(old));
    // Selected again so that the second delete does not depend on the refused one keeping the
    // selection.
    select(dlg, kOld);
    dlg.sbDeleteRegolaClick();
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_TRUE(QFileInfo::exists(recent));
    EXPECT_EQ(dlg.listedFiles(), QStringList { kNew });
    EXPECT_EQ(m_ui->questions().back().text, QStringLiteral("Eliminare il report ") + kOld);
    EXPECT_EQ(m_ui->questions().back().title, QStringLiteral("Conferma"));
}

TEST_F(LogViewer, DeleteAllLeavesOtherFiles)
{
    write(kOld);
    write(kNew);
    const QString other = write(QStringLiteral("note.txt"));
    TSchedulReport dlg;
    dlg.show();
    m_ui->answerConfirm(plat::Ui::Answer::No).answerConfirm(plat::Ui::Answer::Yes);
    dlg.sdDeleteAllClick();
    EXPECT_EQ(dlg.listedFiles().size(), 2);
    dlg.sdDeleteAllClick();
    EXPECT_TRUE(dlg.listedFiles().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(other));
    // QDir::Files leaves out folders, so the comparison covers every plain file still on disk, not
    // just those the viewer lists.
    EXPECT_EQ(QDir(ScheduleFile::userLogFolder()).entryList(QDir::Files),
        QStringList { QStringLiteral("note.txt") });
}

TEST_F(LogViewer, AndTheServiceWritesWhereTheViewerLooks)
{
    // The service's log folder for this user's UserDir is the viewer's folder.
    EXPECT_EQ(QDir(ScheduleFile::logFolderIn(plat::IncludeTrailingPathDelimiter(
                       QDir(ScheduleFile::userLogFolder()).absolutePath() + QStringLiteral("/.."))))
                  .canonicalPath(),
        QDir(ScheduleFile::userLogFolder()).canonicalPath());
}

} // namespace
