#include "engine/core/UnattendedProject.h"

#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/TImporter.h"
#include "platform/rtl/Error.h"
#include "platform/ui/Lang.h"
#include "project/core/TImportManager.h"
#include "runlog/core/TMemoReport.h"

#include <QObject>

struct UnattendedProject::Parts {
    QObject owner;
    ChoiceListModel orgKinds;
    ChoiceListModel destKinds;
    TImporter org { &owner };
    TImporter dest { &owner };
    TMemoReport log;
    TImportManager manager;

    Parts()
    {
        org.SetName(QStringLiteral("ImporterOrg"));
        org.SetTipoLista(tlOrigine);
        org.SetOrgDriver(&orgKinds);
        dest.SetName(QStringLiteral("ImporterDest"));
        dest.SetTipoLista(tlDestinazione);
        dest.SetOrgDriver(&destKinds);
        manager.SetImporter(&org, &dest, nullptr);
        manager.MemoInfo = &log;
        manager.CreateProjectTables();
    }
    ~Parts()
    {
        manager.MemoInfo = nullptr;
        org.SetActive(false);
        dest.SetActive(false);
    }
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
        ok = m_parts->manager.RunProjectUnattended(projectPath, varAssign, &log);
    } catch (const plat::Error& e) {
        throw plat::Error(failed.arg(projectPath, e.message()));
    } catch (const std::exception& e) {
        throw plat::Error(failed.arg(projectPath, QString::fromUtf8(e.what())));
    }
    if (!ok)
        throw plat::Error(failed.arg(projectPath, m_parts->manager.RunError));
}
