#include "app/core/ProjectRuns.h"

#include "app/core/CommandLine.h"
#include "platform/db/MemTable.h"
#include "platform/ui/Lang.h"
#include "platform/ui/Ui.h"
#include "project/core/TImportManager.h"

NotAvailable::NotAvailable(const QString& what)
    : plat::Error(what.isEmpty() ? ManagerRuns::notAvailableText()
                                 : ManagerRuns::notAvailableText() + QStringLiteral(": ") + what)
{
}

ProjectRuns::~ProjectRuns() = default;

QString ManagerRuns::notAvailableText()
{
    return plat::Lang::tr(QStringLiteral("IDS_SH1"),
        QStringLiteral("Non disponibile in questa versione del programma"));
}

// The runs of the command line ask nothing and put the manager's flags back when they end;
// a project that cannot be opened throws, a phase that fails makes the result false.

bool ManagerRuns::runProject(const QString& file, const QString& params)
{
    return m_manager.RunProjectUnattended(file, params, nullptr);
}

bool ManagerRuns::runProjectWithEndpoints(const CommandLine& commandLine)
{
    const bool askUser = m_manager.AskUser;
    const bool askPassword = m_manager.AskPassword;
    m_manager.AskUser = false;
    m_manager.AskPassword = false;
    bool ok = false;
    try {
        m_manager.Open(commandLine.FileProject, commandLine.ParamsProject, true,
            commandLine.OrgDB.isEmpty() ? QStringLiteral("0") : commandLine.OrgDB,
            commandLine.DestDB.isEmpty() ? QStringLiteral("0") : commandLine.DestDB,
            commandLine.OrgTable, commandLine.DestTable);
        if (m_manager.GetProjectFileName().isEmpty())
            throw plat::FileError(commandLine.FileProject, commandLine.FileProject);
        ok = m_manager.ImportAll();
    } catch (...) {
        m_manager.AskUser = askUser;
        m_manager.AskPassword = askPassword;
        throw;
    }
    m_manager.AskUser = askUser;
    m_manager.AskPassword = askPassword;
    return ok;
}

bool ManagerRuns::runListEntry(const QString& line)
{
    // A program entry counts as done when it started; a project entry as its run went.
    m_manager.ExecuteProjectSchedule(line, QString());
    return !m_manager.RunFailed;
}

void ManagerRuns::newProjectTemplate()
{
    m_manager.NewProjectTemplate();
}

bool ManagerRuns::selectProject(const QString& params, const QString& folder, bool checkUpdate)
{
    // "0" (or nothing) stands for the favourites; without them there is nothing to show.
    const bool favourites = folder.isEmpty() || folder == QLatin1String("0");
    if (favourites && (!m_manager.tblPreferiti || !m_manager.tblPreferiti->Active()))
        return false;
    plat::Ui::instance().runDialog(QStringLiteral("TProjectSelDLG"),
        { { QStringLiteral("manager"), QVariant::fromValue<QObject*>(&m_manager) },
            { QStringLiteral("params"), params },
            { QStringLiteral("folder"), favourites ? QString() : folder },
            { QStringLiteral("checkUpdate"), checkUpdate } });
    return true;
}

bool ManagerRuns::saveProject()
{
    // A project never saved asks for its file name.
    return m_manager.SaveProject();
}

void ManagerRuns::saveProjectAsUltimo()
{
    m_manager.SaveProjectAsUltimo();
}
