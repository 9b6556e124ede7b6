#pragma once
// The project operations the shell starts: the command-line runs, the template and chooser
// forms, and the two saves of the close. The shell calls them only through this interface;
// ManagerRuns is the one that drives the program's TImportManager, tests give their own.
//
// Each operation throws plat::Error when it fails as a whole, and NotAvailable when this
// build cannot do it at all.

#include "platform/rtl/Error.h"

#include <QString>

struct CommandLine;
class TImportManager;

// An operation this build does not have yet.
class NotAvailable : public plat::Error {
public:
    explicit NotAvailable(const QString& what);
};

class ProjectRuns {
public:
    virtual ~ProjectRuns();

    // Opens the project with the variable "name=value" (may be empty) and runs every phase.
    // Returns false when a phase reported an error (the following phases still ran).
    virtual bool runProject(const QString& file, const QString& params) = 0;
    // As runProject with the origin and destination of every phase re-pointed to the
    // command line's databases and tables ("0": keep the phase's own).
    virtual bool runProjectWithEndpoints(const CommandLine& commandLine) = 0;
    // One line of a run list: a file, then ";"-separated values of the run.
    virtual bool runListEntry(const QString& line) = 0;
    // The dialog that makes a new project from a template.
    virtual void newProjectTemplate() = 0;
    // The project chooser on a folder's projects (folder given) or on the favourites ("0";
    // nothing is shown without favourites), until the user closes it; checkUpdate puts the
    // update check at its top. True when it was shown; the caller then ends the program.
    virtual bool selectProject(const QString& params, const QString& folder, bool checkUpdate) = 0;
    // Saves the open project under its name (asking for one when it has none); returns
    // false when the user cancelled.
    virtual bool saveProject() = 0;
    // Saves the open project as the last project of the shared folder.
    virtual void saveProjectAsUltimo() = 0;
};

// The operations on the program's project document.
class ManagerRuns : public ProjectRuns {
public:
    explicit ManagerRuns(TImportManager& manager)
        : m_manager(manager)
    {
    }

    bool runProject(const QString& file, const QString& params) override;
    bool runProjectWithEndpoints(const CommandLine& commandLine) override;
    bool runListEntry(const QString& line) override;
    void newProjectTemplate() override;
    bool selectProject(const QString& params, const QString& folder, bool checkUpdate) override;
    bool saveProject() override;
    void saveProjectAsUltimo() override;

    // The message of every operation this build lacks.
    static QString notAvailableText();

private:
    TImportManager& m_manager;
};
