// The project file (*.tsp) as the project window opens it: the project record, its nested
// phase, query and auxiliary tables, the phases' settings blocks and rule lines, read into
// a project with both endpoints over an empty folder.

#include "FuzzSupport.h"

#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/TImporter.h"
#include "platform/rtl/Error.h"
#include "project/core/RuleListModel.h"
#include "project/core/TImportManager.h"

namespace {

struct Side {
    Side(const char* name, TTipoLista side)
        : importer(&owner)
    {
        importer.SetName(QString::fromLatin1(name));
        importer.SetTipoLista(side);
        importer.SetOrgDriver(&kinds);
    }
    ~Side() { importer.SetActive(false); }
    QObject owner;
    ChoiceListModel kinds;
    TImporter importer;
};

struct Project {
    Project()
    {
        manager.SetImporter(&org.importer, &dest.importer, nullptr);
        manager.SetComboImportazioni(&phases);
        manager.SetListBoxRegole(&rules);
        manager.CreateProjectTables();
    }
    Side org { "ImporterOrg", tlOrigine };
    Side dest { "ImporterDest", tlDestinazione };
    ChoiceListModel phases;
    RuleListModel rules;
    TImportManager manager;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ensureApplication();
    const QString path = fuzz::writeFile(QStringLiteral("fuzz.tsp"), fuzz::bytesOf(data, size));
    Project project;
    try {
        project.manager.Open(path);
    } catch (const plat::Error&) {
    }
    return 0;
}
