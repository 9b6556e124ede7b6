#pragma once
// What closing the main window does, without the window: refuse while a tool window is
// docked, save the last project, ask to save a changed one, stop a run, close the
// connections, and save favourites and settings.
//
// Order:
//   1. tool windows docked: refused (the window undocks the last one); nothing else happens
//   2. the project is saved as the last project of the shared folder
//   3. unless an unattended run has finished (RunDone) or one was asked for ("-a", endpoints
//      on the command line): a modified project, or a new one never saved, is offered for
//      saving: Yes saves, No does not, Cancel refuses the close with nothing changed. The
//      answer holds for the retries of the same close.
//   4. only then is the stop request of a running import set; while the run goes on the
//      close is refused and the window retries it, the remaining steps still run now
//   5. when no run is in progress both endpoints close their connections
//   6. the favourites are saved
//   7. the settings are written, only when the program started without arguments and the
//      project is not in its hidden-import mode
// An error in a step is shown through the Ui port; saving errors never pass silently.

#include <QString>

class Favourites;
class ProjectRuns;
class TImportManager;
struct AppSettings;

struct CloseState {
    int DockedWindows = 0;
    bool RunDone = false;
    bool AutoRunAll = false;
    bool AutoRunDB = false;
    bool StartedWithoutArguments = true;
    // The save question was answered (Yes or No) in an earlier attempt of this close.
    bool Confirmed = false;
};

enum class CloseDecision {
    Close,
    RefuseDocked, // undock the last tool window
    RefuseCancelled, // the user kept the program open
    RefuseRunning, // a run is ending: try again shortly
};

class ShutDown {
public:
    struct Parts {
        TImportManager& manager;
        ProjectRuns& runs;
        Favourites* favourites = nullptr;
        QString favouritesFile;
        const AppSettings* settings = nullptr;
        QString settingsFile;
    };

    static CloseDecision close(CloseState& state, const Parts& parts);

    static QString questionText();
    static QString questionTitle();
};
