/*
 * Carries out the starts that need no user and sums them up in an exit status. run() picks the
 * work from the action and passes each project, or each line of a run list, through one wrapper
 * that counts it, catches its exceptions and reports trouble to the log and the user interface.
 * The optional report is cut from the log after the runs, and the status is worked out last, so
 * that a report that cannot be saved still counts as a failure.
 */
#include "app/core/CommandLineRun.h"
#include "engine/core/RunText.h"

#include "app/core/ProjectRuns.h"
#include "platform/rtl/TextCodec.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Paths.h"
#include "platform/ui/Lang.h"
#include "platform/ui/Ui.h"
#include "project/core/TImportManager.h"
#include "runlog/core/TMemoReport.h"

#include <QFile>

namespace {

void reportError(TMemoReport& log, const QString& text)
{
    log.AddR(QStringLiteral("[E] ") + text, true);
    plat::Ui::instance().error(text);
}

} // namespace

QString CommandLineRun::reportFileName(const QString& projectFile)
{
    // For example "C:\work\sample.tsp" gives "~sample.TXT", placed in the temporary folder and not
    // beside the project.
    const QString name = plat::ChangeFileExt(
        QStringLiteral("~") + plat::ExtractFileName(projectFile), QStringLiteral(".TXT"));
    return plat::joinPath(plat::Folders::tempDir(), name);
}

QStringList CommandLineRun::readRunList(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw plat::FileError(fileName,
            plat::Lang::tr(
                QStringLiteral("IDS_SH2"), QStringLiteral("Impossibile leggere il file "))
                + fileName + QStringLiteral(": ") + file.errorString());
    const QString text = plat::decodeText(file.readAll());
    QStringList entries;
    for (QString line : text.split(QLatin1Char('\n'))) {
        // Splitting at the line feed leaves a carriage return on files with Windows line ends. It
        // is removed here, since it would otherwise become part of the entry.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Blank lines are dropped, but the other lines keep their leading and trailing spaces.
        if (!line.trimmed().isEmpty())
            entries.append(line);
    }
    return entries;
}

CommandLineRun::Outcome CommandLineRun::run(
    const CommandLine& commandLine, ProjectRuns& runs, TMemoReport& log, TImportManager& manager)
{
    Outcome outcome;
    if (!commandLine.unattended())
        return outcome;

    // Remembers where the log stands now, so that the report file holds only the lines added from
    // here on.
    const int firstLine = int(log.FullList().size());
    manager.ClearRep();
    bool notAvailable = false;

    // Runs one piece of work and turns its result into counts and messages. The exceptions handled
    // here do not leave it, so a failing entry of a run list does not keep the following ones from
    // running.
    auto attempt = [&](const QString& what, const std::function<bool()>& body) {
        ++outcome.entries;
        // The manager's counters can already hold records of earlier entries, so each entry is
        // charged with the difference: 3 before and 5 after means 2 refused by this one.
        const qint64 refusedBefore = manager.RefusedRecords;
        const qint64 cutBefore = manager.CutRecords;
        try {
            const bool ok = body();
            const qint64 refused = manager.RefusedRecords - refusedBefore;
            const qint64 cut = manager.CutRecords - cutBefore;
            // Looked at only for a run that returned true. A failed run counts under failed alone,
            // so one entry never raises both counts.
            if (ok && (refused > 0 || cut > 0)) {
                // The run ended, but records were dropped for values their fields refused,
                // or stored with texts cut: the status says so, and so do the log and the
                // standard error.
                ++outcome.withErrors;
                const QString text = plat::Lang::tr(QStringLiteral("IDS_SH4"),
                                         QStringLiteral("Esecuzione terminata con errori: "))
                    + what + QStringLiteral(": ") + runtext::valueErrors(refused, cut);
                log.AddR(QStringLiteral("[E] ") + text, true);
                plat::Ui::instance().warn(text);
            }
            if (!ok) {
                ++outcome.failed;
                // Said where the user looks too (the standard error of an unattended run),
                // with the reason: a failed run never ends in silence.
                QString text = plat::Lang::tr(QStringLiteral("IDS_SH3"),
                                   QStringLiteral("Esecuzione con errori: "))
                    + what;
                if (!manager.RunError.isEmpty())
                    text += QStringLiteral(": ") + manager.RunError;
                reportError(log, text);
            }
        } catch (const NotAvailable& e) {
            ++outcome.failed;
            // Remembered for the whole run: one such entry is enough to make the final status
            // ExitNotAvailable, even if others failed for different reasons.
            notAvailable = true;
            reportError(log, e.message());
        } catch (const plat::Error& e) {
            ++outcome.failed;
            reportError(log, what + QStringLiteral(": ") + e.message());
        } catch (const std::exception& e) {
            ++outcome.failed;
            reportError(log, what + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        }
    };

    switch (commandLine.action) {
    case CommandLine::Action::RunProject:
    case CommandLine::Action::RunAll:
        attempt(commandLine.FileProject,
            [&] { return runs.runProject(commandLine.FileProject, commandLine.ParamsProject); });
        break;
    case CommandLine::Action::RunWithEndpoints:
        attempt(commandLine.FileProject, [&] { return runs.runProjectWithEndpoints(commandLine); });
        break;
    case CommandLine::Action::RunList: {
        QStringList entries;
        try {
            entries = readRunList(commandLine.FileProject);
        } catch (const plat::Error& e) {
            // An unreadable list counts as a failure but not as an entry. The list stays empty, so
            // the loop below does nothing and the report and status steps still follow.
            ++outcome.failed;
            reportError(log, e.message());
        }
        for (int i = 0; i < entries.size(); ++i) {
            // Messages name the entry by its place, such as "jobs.icf [2] a.tsp". The number
            // counts the entries that were kept, so blank lines in the file shift it.
            const QString what = commandLine.FileProject + QStringLiteral(" [")
                + QString::number(i + 1) + QStringLiteral("] ") + entries.at(i);
            attempt(what, [&] { return runs.runListEntry(entries.at(i)); });
        }
        break;
    }
    default:
        break;
    }

    if (commandLine.ReportToFile) {
        // The lines are copied before the file is saved, so a message about a failed save reaches
        // the log but not the report.
        const QStringList lines = log.FullList().mid(firstLine);
        TMemoReport report;
        for (const QString& line : lines)
            report.AddR(line);
        try {
            const QString file = reportFileName(commandLine.FileProject);
            report.SaveToFile(file);
            outcome.reportFile = file;
        } catch (const plat::Error& e) {
            ++outcome.failed;
            reportError(log, e.message());
        }
    }

    // Failures outrank runs that ended with refused or cut records: one failed entry and two with
    // errors give ExitFailed or ExitNotAvailable, not ExitWithErrors. A readable list without
    // entries leaves both counts at zero and gives ExitOk.
    if (outcome.failed == 0)
        outcome.exitCode = outcome.withErrors == 0 ? ExitOk : ExitWithErrors;
    else if (notAvailable)
        outcome.exitCode = ExitNotAvailable;
    else
        outcome.exitCode = ExitFailed;
    return outcome;
}
