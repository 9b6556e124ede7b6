// A command-line run stopped while its phase runs, through the command line's own runner
// and the real project runs: the sample project with a closing rule that deletes, renames
// or moves its origin file, started as a run-list entry or as "-a". The origin stays, the
// run is a failed one, the log says where it stopped and the exit status is not 0.

#include "app/core/CommandLineRun.h"
#include "app/core/ProjectRuns.h"
#include "common/TestSupport.h"
#include "engine/core/ImportHost.h"
#include "engine/core/SampleProject.h"
#include "platform/ui/ScriptedUi.h"
#include "project/core/RunRuleParams.h"
#include "project/core/TImportManager.h"
#include "runlog/core/TMemoReport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace commandlinestoptest {

namespace {

QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

QString readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// HOME for the test's length: the move rule's folder is under the user's documents.
struct ScopedHome {
    QByteArray saved = qgetenv("HOME");
    explicit ScopedHome(const QString& home) { qputenv("HOME", home.toUtf8()); }
    ~ScopedHome() { qputenv("HOME", saved); }
};

struct StopCase {
    const char* name;
    int kind; // 49 delete, 50 rename to .III, 51 move to the documents folder
    bool recordLoop; // a start statement (kind 38) keeps the phase off the batch path
    bool runList; // a run-list entry; else "-a"
};

const StopCase kStops[] = {
    { "DeleteRunList", kindNumber(RuleKind::DeleteOriginFile), false, true },
    { "DeleteRunAllRecordLoop", kindNumber(RuleKind::DeleteOriginFile), true, false },
    { "RenameRunListRecordLoop", kindNumber(RuleKind::ChangeOriginExtension), true, true },
    { "RenameRunAll", kindNumber(RuleKind::ChangeOriginExtension), false, false },
    { "MoveRunList", kindNumber(RuleKind::MoveOriginFile), false, true },
    { "MoveRunAllRecordLoop", kindNumber(RuleKind::MoveOriginFile), true, false },
};

class CommandLineStop : public ::testing::TestWithParam<StopCase> { };

TEST_P(CommandLineStop, TheOriginStaysAndTheRunFailsSayingWhereItStopped)
{
    const StopCase& c = GetParam();
    testsupport::ScopedFolders folders;
    const ScopedHome home(folders.user());
    plat::ScopedScriptedUi ui;
    const QString folder = folders.root() + u8("/sample");
    SampleProject::write(folder, 8); // the database with its empty table
    SampleProject::Destination dest;
    const QString db = QDir(folder).absoluteFilePath(u8("sample.sqlite"));
    dest.Params.insert(u8("Database"), db);
    dest.PathDatabase = db;
    if (c.recordLoop)
        dest.MoreRules << SampleProject::Destination::Rule { kindNumber(RuleKind::StartQuery),
            u8(" "), u8(" "), ruleparams::QueryRuleParams {}.encode() };
    dest.MoreRules << SampleProject::Destination::Rule { c.kind, u8(" "), u8(" "), u8(" ") };
    const QString project = SampleProject::write(folder, 8, dest);
    const QString origin = QDir(folder).absoluteFilePath(u8("clienti.csv"));
    const QByteArray before = readFile(origin).toUtf8();
    const QString list = folders.root() + u8("/notte.ICF");
    {
        QFile f(list);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((project + u8("\n")).toUtf8());
    }

    ImportHost host;
    TImportManager& pm = host.manager();
    // The stop comes as the phase starts: the start of a run-list entry's run, or the phase
    // of a run of every phase.
    const auto stop = [&pm](QObject*) { pm.ClickFerma(); };
    pm.OnStartImport = stop;
    pm.OnUpdateBallons = stop;
    ManagerRuns runs(pm);
    TMemoReport& log = host.log();
    const auto outcome = CommandLineRun::run(
        CommandLine::parse(c.runList ? QStringList { list } : QStringList { project, u8("-a") }),
        runs, log, pm);
    const QString all = log.FullList().join(u8("\n"));

    EXPECT_EQ(outcome.exitCode, CommandLineRun::ExitFailed) << all.toStdString();
    EXPECT_TRUE(pm.RunFailed) << all.toStdString();
    EXPECT_TRUE(QFileInfo::exists(origin)) << all.toStdString();
    EXPECT_EQ(readFile(origin).toUtf8(), before);
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).absoluteFilePath(u8("clienti.III"))));
    EXPECT_FALSE(QFileInfo::exists(folders.user() + u8("/Documents/calpurna/clienti.csv")));
    // The phase's own line (the failure that follows names it again).
    int stopLines = 0;
    for (const QString& line : log.FullList())
        stopLines += line.startsWith(u8("[Clienti] Importazione interrotta dopo il record 0 di 8"));
    EXPECT_EQ(stopLines, 1) << all.toStdString();
    if (c.runList) {
        const QString report = readFile(QDir(folder).absoluteFilePath(u8("process.txt")));
        EXPECT_TRUE(report.contains(project + u8(" failed "))) << report.toStdString();
        EXPECT_FALSE(report.contains(u8(" success "))) << report.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, CommandLineStop, ::testing::ValuesIn(kStops),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

} // namespace commandlinestoptest
