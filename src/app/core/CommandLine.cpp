/*
 * Turns the argument list into a CommandLine value whose action says what the start will do.
 * parse() takes the markers out of argument 1 first, since the file tests that follow need the
 * bare path, then reads the second and third arguments if that path is an existing file. The
 * automatic-run flags set there decide the action, and without them singleArgumentAction() judges
 * argument 1 alone. Every question about the disk goes through the PathProbe, so a caller can
 * answer them with its own functions.
 */
#include "app/core/CommandLine.h"

#include "platform/sys/Paths.h"

#include <QFileInfo>

namespace {

// Has to stay equal to the "0" that the header gives OrgTable and DestTable as their initial
// value, since both mean a value that was not given.
const QString kNotGiven = QStringLiteral("0");
const QString kTemplate = QStringLiteral("TEMPLATE");
const QString kReportMarker = QStringLiteral("-n:");
const QString kParamsMarker = QStringLiteral("-p:[");
const QString kTableMarker = QStringLiteral("-t:");
const QString kFileMarker = QStringLiteral("-f:");
const QString kAutoRun = QStringLiteral("-a");

// A dot anywhere in the text rules a folder out before the disk is asked, so an existing folder
// such as C:\work\v1.2 is not taken as one.
bool namesFolder(const QString& text, const PathProbe& probe)
{
    return !text.contains(QLatin1Char('.')) && !text.isEmpty() && probe.isDir(text);
}

} // namespace

PathProbe PathProbe::disk()
{
    return PathProbe {
        [](const QString& p) { return !p.isEmpty() && QFileInfo(p).isFile(); },
        [](const QString& p) { return !p.isEmpty() && QFileInfo(p).isDir(); },
    };
}

bool CommandLine::unattended() const
{
    switch (action) {
    case Action::RunList:
    case Action::RunProject:
    case Action::RunAll:
    case Action::RunWithEndpoints:
        return true;
    default:
        return false;
    }
}

// Together with unattended() this splits the actions in two: each present value gives true in
// exactly one of them. A new action falls into both defaults and gives false twice until it is
// added to one of the lists.
bool CommandLine::needsScreen() const
{
    switch (action) {
    case Action::Interactive:
    case Action::NewFromTemplate:
    case Action::ChooseInFolder:
    case Action::ChooseFavourites:
        return true;
    default:
        return false;
    }
}

bool CommandLine::isRunList(const QString& fileName)
{
    return plat::ExtractFileExt(fileName).compare(QStringLiteral(".ICF"), Qt::CaseInsensitive) == 0;
}

void CommandLine::splitTable(const QString& argument, QString& db, QString& table)
{
    // For example "C:\a.db-t:CLIENTI" gives the database "C:\a.db" and the table "CLIENTI".
    // Nothing is trimmed, and a marker at the very end gives an empty table, not "0".
    const qsizetype at = argument.indexOf(kTableMarker);
    if (at < 0) {
        db = argument;
        table = kNotGiven;
        return;
    }
    db = argument.left(at);
    table = argument.mid(at + kTableMarker.size());
}

bool CommandLine::fileCheck(QString& db, const PathProbe& probe)
{
    // Only a leading marker is one: a "-f:" inside a path is part of the name, and cutting
    // three characters off the front of such a path would point the run somewhere else.
    if (!db.startsWith(kFileMarker))
        return true;
    // The marker is cut off before the test, so db is changed even when the check fails.
    db = db.mid(kFileMarker.size());
    return probe.isFile(db);
}

CommandLine::Action CommandLine::singleArgumentAction(
    const QString& fileProject, const PathProbe& probe)
{
    // Compared before any disk test and with exact case, so a folder called TEMPLATE in the
    // current directory does not take the word over.
    if (fileProject == kTemplate)
        return Action::NewFromTemplate;
    if (namesFolder(fileProject, probe))
        return Action::ChooseInFolder;
    if (probe.isFile(fileProject))
        return isRunList(fileProject) ? Action::RunList : Action::RunProject;
    return Action::ChooseFavourites;
}

CommandLine CommandLine::parse(const QStringList& arguments, const PathProbe& probe)
{
    CommandLine cl;
    cl.Arguments = arguments;
    const qsizetype count = arguments.size();
    if (count == 0)
        return cl;

    // StartHidden is judged on the argument as typed, before the markers are removed, and only
    // when it is the sole argument.
    const QString& raw = arguments.at(0);
    cl.StartHidden = count == 1 && (namesFolder(raw, probe) || probe.isFile(raw));

    cl.FileProject = raw;
    const qsizetype report = cl.FileProject.indexOf(kReportMarker);
    if (report >= 0) {
        cl.FileProject.remove(report, kReportMarker.size());
        cl.ReportToFile = true;
    }
    const qsizetype params = cl.FileProject.indexOf(kParamsMarker);
    if (params >= 0) {
        const qsizetype valueStart = params + kParamsMarker.size();
        const qsizetype close = cl.FileProject.indexOf(QLatin1Char(']'), valueStart);
        // Without a closing bracket there is no variable: only the marker goes, and the text after
        // it stays part of the path.
        if (close < 0) {
            cl.FileProject.remove(params, kParamsMarker.size());
        } else {
            // Only the bracketed text is the variable; text written before the marker stays
            // with the path instead of slipping into the variable's name.
            cl.ParamsProject = cl.FileProject.mid(valueStart, close - valueStart);
            // For example "p.tsp-p:[X=5]" leaves "p.tsp" as the project and "X=5" as the variable.
            cl.FileProject = cl.FileProject.left(params) + cl.FileProject.mid(close + 1);
        }
    }

    // Tested on the cleaned path. When it is false, the later arguments are not looked at,
    // although they remain in Arguments.
    const bool projectExists = probe.isFile(cl.FileProject);
    if (count == 2 && projectExists) {
        if (arguments.at(1) == kAutoRun) {
            cl.AutoRunAll = true;
        } else {
            splitTable(arguments.at(1), cl.OrgDB, cl.OrgTable);
            if (fileCheck(cl.OrgDB, probe)) {
                cl.AutoRunDB = true;
                cl.DestDB = kNotGiven;
                cl.LogOnly = true;
            } else {
                // The origin is put back to its initial values and AutoRunDB stays false, so the
                // action is then chosen from argument 1.
                cl.OrgDB.clear();
                cl.OrgTable = kNotGiven;
            }
        }
    } else if (count == 3 && projectExists) {
        cl.AutoRunDB = true;
        splitTable(arguments.at(1), cl.OrgDB, cl.OrgTable);
        // The two results are kept in variables instead of being joined in one condition:
        // fileCheck also strips the "-f:" marker, and a short-circuit would leave it on the
        // destination when the origin fails. With three arguments a failed check only turns
        // LogOnly off; the action is still RunWithEndpoints.
        const bool orgPasses = fileCheck(cl.OrgDB, probe);
        splitTable(arguments.at(2), cl.DestDB, cl.DestTable);
        const bool destPasses = fileCheck(cl.DestDB, probe);
        cl.LogOnly = orgPasses && destPasses;
    }

    if (cl.AutoRunAll)
        cl.action = Action::RunAll;
    else if (cl.AutoRunDB)
        cl.action = Action::RunWithEndpoints;
    else
        cl.action = singleArgumentAction(cl.FileProject, probe);
    return cl;
}

QString CommandLine::actionName(Action action)
{
    // There is no default case, so a compiler can warn when a new action has no name here.
    switch (action) {
    case Action::Interactive:
        return QStringLiteral("Interactive");
    case Action::NewFromTemplate:
        return QStringLiteral("NewFromTemplate");
    case Action::ChooseInFolder:
        return QStringLiteral("ChooseInFolder");
    case Action::ChooseFavourites:
        return QStringLiteral("ChooseFavourites");
    case Action::RunList:
        return QStringLiteral("RunList");
    case Action::RunProject:
        return QStringLiteral("RunProject");
    case Action::RunAll:
        return QStringLiteral("RunAll");
    case Action::RunWithEndpoints:
        return QStringLiteral("RunWithEndpoints");
    }
    return {};
}
