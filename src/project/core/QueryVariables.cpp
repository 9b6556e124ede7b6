/*
 * Moves the query variables between the project record's blob and the dialog that edits them. Edit
 * starts from Load, and the project changes only after the dialog is accepted.
 */
#include "project/core/QueryVariables.h"

#include "platform/db/MemTable.h"
#include "platform/ui/Ui.h"
#include "project/core/TImportManager.h"

namespace {

const QString kField = QStringLiteral("QVariabili");

} // namespace

QStringList QueryVariables::Load(TImportManager& project)
{
    // The tables must exist before tblProject is dereferenced below.
    project.CreateProjectTables();
    QStringList lines;
    if (!project.tblProject->IsEmpty())
        project.LoadFromStream(lines, *project.tblProject, kField);
    // A blob of blank lines thus counts as empty, and Edit shows no dialog for it.
    lines.removeAll(QString());
    return lines;
}

bool QueryVariables::Edit(TImportManager& project, QStringList* editorList)
{
    const QStringList lines = Load(project);
    if (lines.isEmpty())
        return false;
    const plat::Ui::DialogResult r = plat::Ui::instance().runDialog(
        QStringLiteral("TQueryVariabili"), { { QStringLiteral("Variables"), lines } });
    if (!r.accepted)
        return false;
    const QStringList edited = r.outputs.value(QStringLiteral("Variables")).toStringList();
    // Load returned lines, so tblProject has a record to write to.
    project.SaveToStream(edited, *project.tblProject, kField);
    if (editorList)
        *editorList = edited;
    project.SetStato(spModified);
    return true;
}
