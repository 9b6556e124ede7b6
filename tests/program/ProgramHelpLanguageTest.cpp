// The command-line help and the refusals before the window speak the language the settings
// keep: Italian at the first start and when Italian is stored, English or German when that is
// stored and its table ships, and Italian for a language whose table is missing; the scheduler
// service's usage likewise.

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
    const char* serviceUsage; // the scheduler service's usage, its first line
    bool withTable; // the stored language's shipped table is installed beside English
};

const Case kCases[] = {
    { "FirstStart", nullptr, "Riga di comando", "-n:PROGETTO", "File del progetto non trovato",
        "Uso: calpurna-schedule", false },
    { "Italian", "it", "Riga di comando", "-n:PROGETTO", "File del progetto non trovato",
        "Uso: calpurna-schedule", false },
    { "English", "en", "Command line", "-n:PROJECT", "Project file not found",
        "Usage: calpurna-schedule", false },
    { "German", "de", "Befehlszeile", "-n:PROJEKT", "Projektdatei nicht gefunden",
        "Aufruf: calpurna-schedule", true },
    { "GermanWithoutTable", "de", "Riga di comando", "-n:PROGETTO", "File del progetto non trovato",
        "Uso: calpurna-schedule", false },
};

class ProgramHelpLanguage : public ::testing::TestWithParam<Case> { };

} // namespace

namespace {

// The shipped tables where the programs find their data, and the case's stored language.
void prepare(const testsupport::ScopedFolders& folders, const Case& c)
{
    const QString shipped = QDir::cleanPath(
        testsupport::fixturePath(u8("app"), u8("x")) + u8("/../../../../data/lang"));
    ASSERT_TRUE(QDir().mkpath(folders.program() + u8("/lang")));
    ASSERT_TRUE(QFile::copy(shipped + u8("/en.lang"), folders.program() + u8("/lang/en.lang")));
    if (c.withTable) {
        const QString table = u8("/") + QString::fromLatin1(c.stored) + u8(".lang");
        ASSERT_TRUE(QFile::copy(shipped + table, folders.program() + u8("/lang") + table));
    }
    if (c.stored)
        AppSettings::writeLanguage(AppSettings::fileName(), QString::fromLatin1(c.stored));
}

} // namespace

TEST_P(ProgramHelpLanguage, HelpAndRefusalSpeakTheStoredLanguage)
{
    testsupport::ScopedFolders folders;
    prepare(folders, GetParam());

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

// The service reads the language the window stored: its usage, asked for or shown for a switch
// it does not know.
TEST_P(ProgramHelpLanguage, TheServiceUsageSpeaksTheStoredLanguage)
{
    testsupport::ScopedFolders folders;
    prepare(folders, GetParam());
    const Result help
        = programtest::runFile(programtest::scheduleFile(), { u8("-help") }, Screen::None);
    ASSERT_TRUE(help.finished) << shown(help);
    EXPECT_EQ(help.exitCode, 0) << shown(help);
    EXPECT_TRUE(help.out.startsWith(u8(GetParam().serviceUsage))) << shown(help);
    const Result unknown
        = programtest::runFile(programtest::scheduleFile(), { u8("-nessuno") }, Screen::None);
    ASSERT_TRUE(unknown.finished) << shown(unknown);
    EXPECT_EQ(unknown.exitCode, 2) << shown(unknown);
    EXPECT_TRUE(unknown.err.startsWith(u8(GetParam().serviceUsage))) << shown(unknown);
}

INSTANTIATE_TEST_SUITE_P(Stored, ProgramHelpLanguage, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace programhelplanguagetest
