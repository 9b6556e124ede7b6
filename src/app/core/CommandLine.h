#pragma once
// The command line of the workbench, read once at start into what the window does with it.
//
// Forms (argument 1 is the first argument once its markers are taken out):
//   none                      interactive start
//   "TEMPLATE"                a new project from a template; the window stays open
//   a folder (no ".")         the project chooser on that folder's projects
//   an existing *.ICF file    every line of the run list is run in turn, then the program ends
//   an existing file          the project is opened and every phase run, then the program ends
//   anything else             the project chooser on the favourites
//   project "-a"              open, run every phase and end
//   project origin [dest]     every phase re-pointed to the origin (and destination) and run
// With a missing project, or four or more arguments, argument 1 alone decides.
//
// Markers in argument 1: "-n:" (first occurrence, anywhere) turns the run report file on;
// "-p:[name=value]" gives the project variable. In an origin or destination argument "-t:"
// separates database and table, and a leading "-f:" says the database is a file that must
// exist. The text "0" stands for a value that was not given.
//
// Parsing is a pure function of the arguments and of what exists on disk (the probe), so the
// whole grammar is checked without touching the file system.

#include <QString>
#include <QStringList>
#include <functional>

struct PathProbe {
    std::function<bool(const QString&)> isFile;
    std::function<bool(const QString&)> isDir;
    // The file system as it is.
    static PathProbe disk();
};

struct CommandLine {
    enum class Action {
        Interactive,
        NewFromTemplate,
        ChooseInFolder,
        ChooseFavourites,
        RunList,
        RunProject,
        RunAll,
        RunWithEndpoints,
    };

    QStringList Arguments; // as given, without the program name
    QString FileProject;
    QString ParamsProject;
    QString OrgDB;
    QString DestDB;
    QString OrgTable = QStringLiteral("0");
    QString DestTable = QStringLiteral("0");
    bool AutoRunAll = false;
    bool AutoRunDB = false;
    bool ReportToFile = false; // "-n:"
    Action action = Action::Interactive;
    // The window starts invisible with its home page hidden (one argument naming a folder or
    // an existing file); it is shown again when the event loop starts.
    bool StartHidden = false;
    // Only the run log and the progress area are shown: the run re-points its endpoints and
    // every file check passed.
    bool LogOnly = false;

    bool hasArguments() const { return !Arguments.isEmpty(); }
    // A run nobody needs to attend: its exit status says whether it succeeded.
    bool unattended() const;
    // A start that waits for the user in a window (no arguments, the template window, the
    // project chooser): without a screen it cannot do anything.
    bool needsScreen() const;

    static CommandLine parse(
        const QStringList& arguments, const PathProbe& probe = PathProbe::disk());

    // Splits "db-t:table" at the first "-t:"; without the marker the table stays "0".
    static void splitTable(const QString& argument, QString& db, QString& table);
    // The file check of a database: a leading "-f:" is taken out and the rest must be an
    // existing file; without the marker the check passes and the text stays as it is.
    static bool fileCheck(QString& db, const PathProbe& probe);
    // The one-argument form that a text names.
    static Action singleArgumentAction(const QString& fileProject, const PathProbe& probe);
    static bool isRunList(const QString& fileName);

    static QString actionName(Action action);
};
