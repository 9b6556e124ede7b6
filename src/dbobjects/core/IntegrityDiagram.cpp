/*
 * Collects the foreign keys of a list of tables into a sorted table list and one line per column
 * pair, and stores the user's arrangement of such a diagram in the project. readIntegrityDiagram
 * asks the inspector for each table's keys, classifies every key with kindOf and takes its colour
 * from integrityColor. The load and save functions go through projectRecord, so the record is
 * there before a field is read or written. The integrity pair only picks the two field names of a
 * side and leaves the work to loadDiagramFields and saveDiagramFields.
 */
#include "dbobjects/core/IntegrityDiagram.h"

#include "dbobjects/core/CatalogueReader.h"
#include "dbobjects/core/TImportInfo.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "project/core/ProjectDocument.h"

#include <QSet>

namespace dbobjects {

namespace {

IntegrityKind kindOf(const catalogue::ForeignKey& fk)
{
    // Both flags are tested first; after the single tests a key with both cascades would come out
    // as DeleteCascade.
    if (fk.deleteCascade && fk.updateCascade)
        return IntegrityKind::BothCascade;
    if (fk.deleteCascade)
        return IntegrityKind::DeleteCascade;
    if (fk.updateCascade)
        return IntegrityKind::UpdateCascade;
    return IntegrityKind::Plain;
}

QString textField(bool originSide)
{
    return originSide ? QStringLiteral("IntegrityORG") : QStringLiteral("IntegrityDEST");
}

QString scaleField(bool originSide)
{
    return originSide ? QStringLiteral("ScaleFactoryORG") : QStringLiteral("ScaleFactoryDEST");
}

// The project record, made when the project has none yet.
plat::MemTable& projectRecord(ProjectDocument& project)
{
    // Has to run before tblProject is dereferenced.
    project.CreateProjectTables();
    plat::MemTable& t = *project.tblProject;
    if (t.RecordCount() == 0) {
        // The empty row is posted at once, so callers find a settled record whose fields have no
        // values yet.
        t.Append();
        t.Post();
    }
    return t;
}

} // namespace

plat::TColor integrityColor(IntegrityKind kind)
{
    switch (kind) {
    case IntegrityKind::DeleteCascade:
        return plat::clRed;
    case IntegrityKind::UpdateCascade:
        return plat::clYellow;
    case IntegrityKind::BothCascade:
        return plat::TColor(0x0080FF); // orange: red 255, green 128, blue 0
    case IntegrityKind::Plain:
        break;
    }
    return plat::clGreen;
}

IntegrityDiagram readIntegrityDiagram(
    TImportInfo& info, const QStringList& tables, const std::function<void()>& progress)
{
    IntegrityDiagram diagram;
    if (!info.AsConstraintsRead()) {
        diagram.listed = false;
        return diagram;
    }
    QSet<QString> seen;
    const auto addTable = [&](const QString& table) {
        if (!seen.contains(table)) {
            seen.insert(table);
            diagram.tables << table;
        }
    };
    for (const QString& table : tables) {
        std::vector<catalogue::ForeignKey> keys;
        if (!info.GetForeignKeys(table, keys)) {
            // One table whose keys cannot be listed discards what the earlier tables gave, so a
            // caller gets a full diagram or none.
            diagram = IntegrityDiagram();
            diagram.listed = false;
            return diagram;
        }
        if (!keys.empty())
            addTable(table);
        // Counts per table and rises only for a key without a name: keys "", "FK_A", "" of table T
        // become T.FK1, T.FK_A and T.FK2.
        int unnamed = 0;
        for (const catalogue::ForeignKey& fk : keys) {
            addTable(fk.refTable);
            const QString key = table + u'.'
                + (fk.name.isEmpty() ? QStringLiteral("FK") + QString::number(++unnamed) : fk.name);
            // Filled once per key; the pair loop changes only ruleName, field and refField before
            // it stores a copy.
            IntegrityLine line;
            line.key = key;
            line.name = fk.name;
            line.table = table;
            line.refTable = fk.refTable;
            line.clause = catalogue::foreignKeyClause(fk);
            line.kind = kindOf(fk);
            line.color = integrityColor(line.kind);
            // The shorter list sets the count, so neither is read past its end. A key listed
            // without target columns adds its tables but no line.
            const qsizetype pairs = std::min(fk.fields.size(), fk.refFields.size());
            for (qsizetype i = 0; i < pairs; ++i) {
                line.ruleName = i == 0 ? key : key + u'#' + QString::number(i + 1);
                line.field = fk.fields.at(i).trimmed();
                line.refField = fk.refFields.at(i).trimmed();
                diagram.lines.push_back(line);
            }
            if (progress)
                progress();
        }
    }
    // Only the table names are sorted; the lines keep the order in which tables was given.
    diagram.tables.sort();
    return diagram;
}

IntegrityArrangement loadDiagramFields(
    ProjectDocument& project, const QString& textField, const QString& scaleField)
{
    IntegrityArrangement a;
    plat::MemTable& t = projectRecord(project);
    project.LoadFromStream(a.text, t, textField);
    const plat::Field* scale = t.FieldByName(scaleField);
    a.scale = scale->IsNull() ? 0 : scale->AsInteger();
    return a;
}

void saveDiagramFields(ProjectDocument& project, const QString& textField,
    const QString& scaleField, const IntegrityArrangement& arrangement)
{
    plat::MemTable& t = projectRecord(project);
    // A record already being edited or inserted is used as it is, and the Post below then also
    // stores what was pending in it.
    if (t.State() != plat::dsEdit && t.State() != plat::dsInsert)
        t.Edit();
    t.FieldByName(scaleField)->setAsInteger(arrangement.scale);
    t.Post();
    project.SaveToStream(arrangement.text, t, textField);
}

IntegrityArrangement loadIntegrityArrangement(ProjectDocument& project, bool originSide)
{
    return loadDiagramFields(project, textField(originSide), scaleField(originSide));
}

void saveIntegrityArrangement(
    ProjectDocument& project, bool originSide, const IntegrityArrangement& arrangement)
{
    saveDiagramFields(project, textField(originSide), scaleField(originSide), arrangement);
}

} // namespace dbobjects
