// A project whose origin is a folder of fixed-layout text files, run by the built program
// without a display, in every unattended form (by name, with "-a", with its report, from a
// run list): every file of the folder goes into SQLite, nothing waits for an answer, and the
// program ends with 0 by itself.

#include "ProgramProcess.h"
#include "common/TestSupport.h"
#include "common/TrackProject.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace programtest;

namespace programtracktest {

struct Form {
    const char* name;
    // {P} stands for the project file, {L} for a run list naming it.
    std::vector<const char*> arguments;
};

class ProgramTrack : public ::testing::TestWithParam<Form> { };

TEST_P(ProgramTrack, EveryFileOfTheFolderRunsUnattendedWithoutADisplay)
{
    testsupport::ScopedFolders folders;
    const QString folder = folders.root() + u8("/tracciato");
    const QString project = trackproject::write(folder,
        { { u8("a.txt"), "1Anna   \r\n2Bruno  \r\n" }, { u8("b.txt"), "3Carla  \r\n" },
            { u8("c.txt"), "4Dario  \r\n" } });
    const QString list = folders.root() + u8("/notte.ICF");
    {
        QFile f(list);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(project.toUtf8() + "\n");
    }
    QStringList arguments;
    for (const char* a : GetParam().arguments)
        arguments << u8(a).replace(u8("{P}"), project).replace(u8("{L}"), list);

    const Result r = run(arguments, Screen::None);

    ASSERT_TRUE(r.finished) << shown(r);
    EXPECT_FALSE(r.crashed) << shown(r);
    EXPECT_EQ(r.exitCode, 0) << shown(r);
    EXPECT_EQ(trackproject::ids(folder), (QStringList { u8("1"), u8("2"), u8("3"), u8("4") }))
        << shown(r);
}

const Form kForms[] = {
    { "ByName", { "{P}" } },
    { "RunAll", { "{P}", "-a" } },
    { "Report", { "-n:{P}" } },
    { "RunList", { "{L}" } },
};

INSTANTIATE_TEST_SUITE_P(Forms, ProgramTrack, ::testing::ValuesIn(kForms),
    [](const ::testing::TestParamInfo<Form>& info) { return std::string(info.param.name); });

} // namespace programtracktest
