/*
 * Looks up origin fields in the origin importer's dataset at the time of the call and keeps
 * nothing between calls. A missing importer, dataset or field gives false or -1, which the rule
 * texts must expect.
 */
#include "widgets/core/ProjectFieldInfo.h"

#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/DataSet.h"

namespace rules {

namespace {

plat::DataSet* originDataset(const ProjectLink& project)
{
    TImporter* org = project.GetImporterOrg();
    bool isMemory = false;
    return org ? org->GetDB(isMemory) : nullptr;
}

} // namespace

bool ProjectFieldInfo::hasOriginDataset() const
{
    return originDataset(m_project) != nullptr;
}

int ProjectFieldInfo::originFieldCategory(const QString& name) const
{
    plat::DataSet* db = originDataset(m_project);
    const plat::Field* field = db ? db->FindField(name) : nullptr;
    return field ? ProjectLink::GetTipoCampo(*field) : -1;
}

} // namespace rules
