/*
 * Loads and saves the text and zoom steps of one side of a diagram in the project, choosing where
 * they go by diagram kind. The integrity diagram goes through its own pair of functions in
 * dbobjects, while the documentation diagram goes through the generic field pair with the names
 * built here. Load and Save take those names from the same two helpers, so what one writes the
 * other finds.
 */
#include "query/core/DiagramStore.h"

#include "dbobjects/core/IntegrityDiagram.h"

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
    // The spellings follow no common suffix ("DocumentaORG" but "ScaleFactoryDOrg"), so each name
    // is written out whole.
    return originSide ? QStringLiteral("ScaleFactoryDOrg") : QStringLiteral("ScaleFactoryDDest");
}

} // namespace

Arrangement Load(ProjectDocument& project, Diagram diagram, bool originSide)
{
    if (diagram == Diagram::Integrity) {
        const dbobjects::IntegrityArrangement a
            = dbobjects::loadIntegrityArrangement(project, originSide);
        return { a.text, a.scale };
    }
    const dbobjects::IntegrityArrangement a = dbobjects::loadDiagramFields(
        project, documentaText(originSide), documentaScale(originSide));
    return { a.text, a.scale };
}

void Save(ProjectDocument& project, Diagram diagram, bool originSide, const Arrangement& a)
{
    if (diagram == Diagram::Integrity) {
        dbobjects::saveIntegrityArrangement(project, originSide, { a.text, a.scale });
        return;
    }
    // The field is a 16-bit number: a count beyond it is kept at its end.
    const int steps = std::clamp(
        a.scale, int(std::numeric_limits<qint16>::min()), int(std::numeric_limits<qint16>::max()));
    dbobjects::saveDiagramFields(
        project, documentaText(originSide), documentaScale(originSide), { a.text, steps });
}

} // namespace diagramstore
