#pragma once
// The unattended runs of the command line (a project, "-a", re-pointed endpoints, a run
// list), without any window: the run, the run log lines around it, the report file of "-n:"
// and the exit status. The window calls run() from its start-up dispatcher and then closes.
//
// Exit status: 0 when every run succeeded, 1 when a run, a phase or a run-list entry failed,
// 2 when this build cannot run projects at all, 3 when every run ended but some dropped
// records for values their fields refused (each named in the log).
//
// A run list runs every entry even when one fails: each failure is logged with its line
// number and counted, and the status says so, so one bad entry neither hides the others'
// results nor leaves the program waiting for someone to close it.

#include "app/core/CommandLine.h"

#include <QString>

class ProjectRuns;
class TMemoReport;
class TImportManager;

class CommandLineRun {
public:
    enum ExitCode { ExitOk = 0, ExitFailed = 1, ExitNotAvailable = 2, ExitWithErrors = 3 };

    struct Outcome {
        int exitCode = ExitOk;
        int entries = 0; // runs attempted (run-list entries, or 1)
        int failed = 0;
        int withErrors = 0; // runs that ended but dropped records for refused values
        QString reportFile; // the "-n:" report, when one was written
    };

    // Runs what commandLine asks (an unattended form; others give ExitOk and do nothing).
    // Errors are written to the log and told through the Ui port; nothing escapes.
    static Outcome run(const CommandLine& commandLine, ProjectRuns& runs, TMemoReport& log,
        TImportManager& manager);

    // The report file of a run: "~" + the project file's name with the extension ".TXT", in
    // the process's private temporary folder.
    static QString reportFileName(const QString& projectFile);
    // The lines of a run list that are entries (blank lines are not).
    static QStringList readRunList(const QString& fileName);
};
