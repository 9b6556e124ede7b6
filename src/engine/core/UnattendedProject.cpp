/*
 * Runs a project on one ImportHost and turns a false result or a caught exception into one
 * plat::Error text. The host lives as long as the object, so stop() and the record counts go
 * through the host that run() used.
 */
#include "engine/core/UnattendedProject.h"

#include "engine/core/ImportHost.h"
#include "platform/rtl/Error.h"
#include "platform/ui/Lang.h"
#include "project/core/TImportManager.h"

struct UnattendedProject::Parts {
    ImportHost host;
};

UnattendedProject::UnattendedProject()
    : m_parts(std::make_unique<Parts>())
{
}

UnattendedProject::~UnattendedProject() = default;

void UnattendedProject::run(const QString& projectPath, const QString& varAssign, QStringList& log)
{
    const QString failed = plat::Lang::tr(
        QStringLiteral("IDS_RUN8"), QStringLiteral("il progetto %1 non è stato eseguito: %2"));
    bool ok = false;
    try {
        ok = m_parts->host.runProject(projectPath, varAssign, &log);
    } catch (const plat::Error& e) {
        // Both places are filled in one arg call, so a "%2" within the path stays as it is.
        throw plat::Error(failed.arg(projectPath, e.message()));
    } catch (const std::exception& e) {
        throw plat::Error(failed.arg(projectPath, QString::fromUtf8(e.what())));
    }
    if (!ok)
        throw plat::Error(failed.arg(projectPath, m_parts->host.manager().RunError));
}

void UnattendedProject::stop()
{
    // Only raises the two flags and returns without waiting for the run to end; nothing here
    // lowers them again.
    TImportManager& pm = m_parts->host.manager();
    pm.StopImport = true;
    pm.StopImport2 = true;
}

qint64 UnattendedProject::refusedRecords() const
{
    return m_parts->host.manager().RefusedRecords;
}

qint64 UnattendedProject::cutRecords() const
{
    return m_parts->host.manager().CutRecords;
}
