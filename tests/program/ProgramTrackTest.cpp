// A project whose origin is a folder of fixed-layout text files, run by the built program
// without a display: every file of the folder goes into SQLite, nothing waits for an answer,
// and the program ends with 0.

#include "ProgramProcess.h"
#include "common/TestSupport.h"
#include "common/TrackProject.h"

#include <gtest/gtest.h>

using namespace programtest;

namespace programtracktest {

TEST(ProgramTrack, EveryFileOfTheFolderRunsUnattendedWithoutADisplay)
{
    testsupport::ScopedFolders folders;
    const QString folder = folders.root() + u8("/tracciato");
    const QString project = trackproject::write(folder,
        { { u8("a.txt"), "1Anna   \r\n2Bruno  \r\n" }, { u8("b.txt"), "3Carla  \r\n" },
            { u8("c.txt"), "4Dario  \r\n" } });

    const Result r = run({ project }, Screen::None);

    ASSERT_TRUE(r.finished) << shown(r);
    EXPECT_FALSE(r.crashed) << shown(r);
    EXPECT_EQ(r.exitCode, 0) << shown(r);
    EXPECT_EQ(trackproject::ids(folder), (QStringList { u8("1"), u8("2"), u8("3"), u8("4") }))
        << shown(r);
}

} // namespace programtracktest
