#include "query/core/DiagramStore.h"

#include "dbobjects/core/IntegrityDiagram.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "project/core/ProjectDocument.h"

#include <algorithm>
#include <limits>

namespace diagramstore {

namespace {

QString documentaText(bool originSide)
{
    return originSide ? QStringLiteral("DocumentaORG") : QStringLiteral("DocumentaDest");
}

QString documentaScale(bool originSide)
{
    return originSide ? QStringLiteral("ScaleFactoryDOrg") : QStringLiteral("ScaleFactoryDDest");
}

plat::MemTable& projectRecord(ProjectDocument& project)
{
    project.CreateProjectTables();
    plat::MemTable& t = *project.tblProject;
    if (t.RecordCount() == 0) {
        t.Append();
        t.Post();
    }
    return t;
}

} // namespace

Arrangement Load(ProjectDocument& project, Diagram diagram, bool originSide)
{
    if (diagram == Diagram::Integrity) {
        const dbobjects::IntegrityArrangement a
            = dbobjects::loadIntegrityArrangement(project, originSide);
        return { a.text, a.scale };
    }
    Arrangement a;
    plat::MemTable& t = projectRecord(project);
    project.LoadFromStream(a.text, t, documentaText(originSide));
    const plat::Field* scale = t.FieldByName(documentaScale(originSide));
    a.scale = scale->IsNull() ? 0 : scale->AsInteger();
    return a;
}

void Save(ProjectDocument& project, Diagram diagram, bool originSide, const Arrangement& a)
{
    if (diagram == Diagram::Integrity) {
        dbobjects::saveIntegrityArrangement(project, originSide, { a.text, a.scale });
        return;
    }
    plat::MemTable& t = projectRecord(project);
    if (t.State() != plat::dsEdit && t.State() != plat::dsInsert)
        t.Edit();
    // The field is a 16-bit number: a count beyond it is kept at its end.
    const int steps = std::clamp(
        a.scale, int(std::numeric_limits<qint16>::min()), int(std::numeric_limits<qint16>::max()));
    t.FieldByName(documentaScale(originSide))->setAsInteger(steps);
    t.Post();
    project.SaveToStream(a.text, t, documentaText(originSide));
}

} // namespace diagramstore
