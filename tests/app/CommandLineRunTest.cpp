/*
 * Checks what CommandLineRun does with parsed arguments: the runs it starts, the exit status, the
 * report file and the errors it tells. Arguments go through CommandLine::parse into
 * CommandLineRun::run, and the results are read from the outcome, the log, the calls noted by
 * FakeRuns and the scripted questions. A Runner holds these for one test; the test of an
 * unreadable run list calls readRunList directly instead. The damaged-project test swaps FakeRuns
 * for ManagerRuns on the same manager.
 */
#include "app/core/CommandLineRun.h"
#include "FakeRuns.h"
#include "common/TestFiles.h"
#include "common/TestSupport.h"
#include "platform/sys/Folders.h"
#include "platform/ui/ScriptedUi.h"
#include "project/core/TImportManager.h"
#include "runlog/core/TMemoReport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace commandlineruntest {

using testsupport::writeFile;

namespace {

QString readFile(const QString& path)
{
    // A file that cannot be opened gives an empty string, so a contains check on it fails as an
    // ordinary expectation.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

struct Runner {
    // Members are destroyed in reverse order: runs goes before the log it points to, and folders
    // and ui outlast the manager.
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    TImportManager manager;
    TMemoReport log;
    FakeRuns runs;
    Runner() { runs.log = &log; }

    // other replaces the fake for one call and stays owned by the caller; log and manager are the
    // Runner's either way.
    CommandLineRun::Outcome run(const QStringList& args, ProjectRuns* other = nullptr)
    {
        return CommandLineRun::run(CommandLine::parse(args), other ? *other : runs, log, manager);
    }
    int errorMessages() const
    {
        int n = 0;
        for (const auto& q : ui->questions())
            n += q.kind == plat::ScriptedUi::Kind::Error;
        return n;
    }
};

} // namespace

TEST(CommandLineRun, RunListRunsEveryEntryAndReportsTheFailingOne)
{
    Runner r;
    // Four lines, one of them blank, must give three entries. The text after a semicolon is handed
    // on with the path, and the number in the log counts from 1, so the failing second entry is
    // [2].
    const QString list = writeFile(r.folders.root() + "/work/nightly.icf",
        "/p/one.tsp\r\n/p/FAIL.tsp;2024;x\r\n\r\n/p/three.tsp;a\r\n");
    const auto outcome = r.run({ list });
    EXPECT_EQ(r.runs.calls,
        QStringList({ "runListEntry /p/one.tsp", "runListEntry /p/FAIL.tsp;2024;x",
            "runListEntry /p/three.tsp;a" }));
    EXPECT_EQ(outcome.entries, 3);
    EXPECT_EQ(outcome.failed, 1);
    EXPECT_EQ(outcome.exitCode, CommandLineRun::ExitFailed);
    const QString errors = r.log.FullList().filter("[E]").join("\n");
    EXPECT_TRUE(errors.contains("[2] /p/FAIL.tsp;2024;x")) << errors.toStdString();
    EXPECT_TRUE(errors.contains("cannot open")) << errors.toStdString();
    EXPECT_EQ(r.errorMessages(), 1);
}

TEST(CommandLineRun, RunListThatCannotBeReadIsAnErrorNamingIt)
{
    testsupport::ScopedFolders folders;
    const QString missing = folders.root() + "/gone.ICF";
    try {
        CommandLineRun::readRunList(missing);
        FAIL() << "a missing run list was read";
    } catch (const plat::FileError& e) {
        EXPECT_EQ(e.file(), missing);
    }
}

TEST(CommandLineRun, AutoRunWithReportWritesItToThePrivateTemporaryFolder)
{
    Runner r;
    const QString project = writeFile(r.folders.root() + "/p/Clienti.tsp", "x");
    // Taking out "-n:" asks for the report, "-p:[ANNO=2024]" gives ANNO=2024 as the parameters,
    // and the rest is the project path. The file is written first because a path naming no file
    // does not parse as a project run.
    const auto outcome = r.run({ "-n:-p:[ANNO=2024]" + project, "-a" });
    EXPECT_EQ(r.runs.calls, QStringList({ "runProject " + project + " ANNO=2024" }));
    EXPECT_EQ(outcome.exitCode, CommandLineRun::ExitOk);
    ASSERT_FALSE(outcome.reportFile.isEmpty());
    EXPECT_EQ(QFileInfo(outcome.reportFile).fileName(), "~Clienti.TXT");
    EXPECT_TRUE(outcome.reportFile.startsWith(QFileInfo(plat::Folders::tempDir()).filePath()));
    EXPECT_TRUE(readFile(outcome.reportFile).contains("[I] run " + project));
}

TEST(CommandLineRun, PhaseErrorMakesTheStatusAFailure)
{
    Runner r;
    const QString project = writeFile(r.folders.root() + "/p/PHASE.tsp", "x");
    const auto outcome = r.run({ project });
    EXPECT_EQ(outcome.exitCode, CommandLineRun::ExitFailed);
    EXPECT_TRUE(outcome.reportFile.isEmpty());
    // Told, not only logged: an unattended run's standard error says it.
    EXPECT_EQ(r.errorMessages(), 1);
}

TEST(CommandLineRun, EndpointsFromTheCommandLineReachTheRun)
{
    Runner r;
    const QString project = writeFile(r.folders.root() + "/p/a.tsp", "x");
    const QString org = writeFile(r.folders.root() + "/d/org.db", "x");
    // "-f:" and "-t:" split the second argument into the database path and table T1; the third has
    // no marker and passes as it stands. The noted call shows the two databases but not the table.
    const auto outcome = r.run({ project, "-f:" + org + "-t:T1", "pg:dest" });
    EXPECT_EQ(r.runs.calls,
        QStringList({ "runProjectWithEndpoints " + project + " " + org + " pg:dest" }));
    EXPECT_EQ(outcome.exitCode, CommandLineRun::ExitOk);
}

TEST(CommandLineRun, ADamagedProjectIsAFailureNamingIt)
{
    Runner r;
    // ManagerRuns works on r.manager, so the test can also check that AskUser is on after the
    // failed run.
    ManagerRuns real(r.manager);
    const QString project = writeFile(r.folders.root() + "/p/a.tsp", "x");
    const auto outcome = r.run({ project, "-a" }, &real);
    EXPECT_EQ(outcome.exitCode, CommandLineRun::ExitFailed);
    EXPECT_EQ(r.errorMessages(), 1);
    EXPECT_TRUE(r.log.FullList().join("\n").contains(project));
    EXPECT_TRUE(r.manager.AskUser);
}

TEST(CommandLineRun, AttendedFormsRunNothing)
{
    Runner r;
    EXPECT_EQ(r.run({}).exitCode, CommandLineRun::ExitOk);
    EXPECT_EQ(r.run({ "TEMPLATE" }).exitCode, CommandLineRun::ExitOk);
    EXPECT_TRUE(r.runs.calls.isEmpty());
}

} // namespace commandlineruntest
