// The files of query results that a session which crashed left in its temporary folder are
// removed when the program starts again; those of a session still running stay.

#include "ProgramProcess.h"
#include "common/TestSupport.h"

#include "engine/core/SampleProject.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace programtest;

TEST(ProgramResultFiles, AStartRemovesTheResultFilesOfSessionsThatEnded)
{
    testsupport::ScopedFolders folders;
    // A process that has ended, and this one, which runs.
    QProcess ended;
    ended.start(u8("true"));
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 gone = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    QDir crashed(folders.temp());
    ASSERT_TRUE(crashed.mkpath(u8("calpurna-crashed")));
    crashed.cd(u8("calpurna-crashed"));
    const QString stale = crashed.filePath(u8("result-%1-3.db").arg(gone));
    const QString running
        = crashed.filePath(u8("result-%1-1.db").arg(QCoreApplication::applicationPid()));
    for (const QString& f : { stale, running }) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString project = SampleProject::write(folders.root() + u8("/sample"), 5);
    const Result r = run({ u8("-n:") + project }, Screen::None);
    ASSERT_TRUE(r.finished) << shown(r);
    EXPECT_EQ(r.exitCode, 0) << shown(r);
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_TRUE(QFileInfo::exists(running));
}
