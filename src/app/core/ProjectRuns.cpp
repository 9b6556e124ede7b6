#include "app/core/ProjectRuns.h"

#include "app/core/CommandLine.h"
#include "platform/ui/Lang.h"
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
        QStringLiteral("L'apertura e l'esecuzione dei progetti non sono disponibili in questa "
                       "versione del programma"));
}

// The project document does not run projects yet; until it does, every run says so instead
// of pretending to succeed.

bool ManagerRuns::runProject(const QString& file, const QString& params)
{
    Q_UNUSED(params);
    throw NotAvailable(file);
}

bool ManagerRuns::runProjectWithEndpoints(const CommandLine& commandLine)
{
    throw NotAvailable(commandLine.FileProject);
}

bool ManagerRuns::runListEntry(const QString& line)
{
    throw NotAvailable(line);
}

void ManagerRuns::newProjectTemplate()
{
    throw NotAvailable(QStringLiteral("TEMPLATE"));
}

void ManagerRuns::selectProject(const QString& params, const QString& folder, bool checkUpdate)
{
    Q_UNUSED(params);
    Q_UNUSED(checkUpdate);
    throw NotAvailable(folder == QLatin1String("0") ? QString() : folder);
}

bool ManagerRuns::saveProject()
{
    // Save asks for a file name when the project has none.
    return m_manager.Save();
}

void ManagerRuns::saveProjectAsUltimo()
{
    throw NotAvailable(QStringLiteral("Ultimo.TSP"));
}
