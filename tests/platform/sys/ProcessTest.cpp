#include "platform/sys/Process.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

using plat::Process;

namespace {

TEST(ProcessTest, ArgumentsReachTheProgramVerbatim)
{
    QTemporaryDir dir;
    const QString marker = dir.filePath("pwned");
    const QStringList args = { "$(touch " + marker + ")", "`touch " + marker + "`",
        "a b; touch " + marker, "'\"*?|&>x", "$HOME" };
    QString output;
    EXPECT_EQ(Process::run("/bin/echo", args, 10000, &output, dir.path()), 0);
    EXPECT_EQ(output, args.join(' ') + "\n");
    EXPECT_FALSE(QFileInfo::exists(marker));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("x")));
}

TEST(ProcessTest, ExitCodesAndFailures)
{
    EXPECT_EQ(Process::run("/bin/false", {}, 10000), 1);
    EXPECT_EQ(Process::run("/nonexistent/program", {}, 10000), -1);
    EXPECT_EQ(Process::run("", {}, 10000), -1);
    QString output = "stale";
    EXPECT_EQ(Process::run("/bin/sleep", { "30" }, 200, &output), -1); // killed, not waited for
    EXPECT_TRUE(output.isEmpty());
    EXPECT_FALSE(Process::startDetached("", {}));
    EXPECT_FALSE(Process::startDetached("/nonexistent/program", {}));
}

// Waits for a detached program's effect; fails the test when it never shows.
bool waitForFile(const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    while (!QFileInfo::exists(path) && timer.elapsed() < 10000)
        QThread::msleep(20);
    return QFileInfo::exists(path);
}

TEST(ProcessTest, OpenDocumentPassesOneAbsolutePath)
{
    QTemporaryDir dir;
    const QString saved = Process::openProgram();
    const QString savedCwd = QDir::currentPath();
    // `touch` as the handler shows which single argument the handler received.
    Process::setOpenProgram("/usr/bin/touch");
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    EXPECT_FALSE(Process::openDocument(""));
    EXPECT_FALSE(Process::openDocument("  "));
    EXPECT_TRUE(Process::openDocument("-r name with spaces.txt"));
    QDir::setCurrent(savedCwd);
    Process::setOpenProgram(saved);

    EXPECT_TRUE(waitForFile(dir.filePath("-r name with spaces.txt")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { "-r name with spaces.txt" });
}

} // namespace
