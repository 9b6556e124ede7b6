// The command-line help and the refusals before the window speak the language the settings
// keep: Italian at the first start and when Italian is stored, English when English is, and
// Italian for a language without a table.

#include "ProgramProcess.h"
#include "app/core/AppSettings.h"
#include "common/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace programhelplanguagetest {

namespace {

using programtest::Result;
using programtest::run;
using programtest::Screen;
using programtest::shown;
using programtest::u8;

struct Case {
    const char* name;
    const char* stored; // nullptr: no settings file yet
    const char* help; // the help's first line
    const char* helpLine; // a line further down
    const char* missing; // the refusal of a project file that does not exist
};

const Case kCases[] = {
    { "FirstStart", nullptr, "Riga di comando", "-n:PROGETTO", "File del progetto non trovato" },
    { "Italian", "it", "Riga di comando", "-n:PROGETTO", "File del progetto non trovato" },
    { "English", "en", "Command line", "-n:PROJECT", "Project file not found" },
    { "GermanWithoutTable", "de", "Riga di comando", "-n:PROGETTO",
        "File del progetto non trovato" },
};

class ProgramHelpLanguage : public ::testing::TestWithParam<Case> { };

} // namespace

TEST_P(ProgramHelpLanguage, HelpAndRefusalSpeakTheStoredLanguage)
{
    testsupport::ScopedFolders folders;
    // The shipped tables, where the program finds its data.
    const QString shipped = QDir::cleanPath(
        testsupport::fixturePath(u8("app"), u8("x")) + u8("/../../../../data/lang/en.lang"));
    ASSERT_TRUE(QDir().mkpath(folders.program() + u8("/lang")));
    ASSERT_TRUE(QFile::copy(shipped, folders.program() + u8("/lang/en.lang")));
    if (GetParam().stored)
        AppSettings::writeLanguage(AppSettings::fileName(), QString::fromLatin1(GetParam().stored));

    const Result help = run({ u8("--help") }, Screen::None);
    ASSERT_TRUE(help.finished) << shown(help);
    EXPECT_EQ(help.exitCode, 0) << shown(help);
    EXPECT_EQ(help.out.section(u'\n', 0, 0), u8(GetParam().help)) << shown(help);
    EXPECT_TRUE(help.out.contains(u8(GetParam().helpLine))) << shown(help);

    const QString missing = folders.root() + u8("/nessuno.tsp");
    const Result refused = run({ missing }, Screen::None);
    ASSERT_TRUE(refused.finished) << shown(refused);
    EXPECT_EQ(refused.exitCode, 1) << shown(refused);
    EXPECT_TRUE(refused.firstLine().contains(u8(GetParam().missing) + u8(": ") + missing))
        << shown(refused);
}

INSTANTIATE_TEST_SUITE_P(Stored, ProgramHelpLanguage, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace programhelplanguagetest
