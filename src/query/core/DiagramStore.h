#pragma once
// Where the two diagrams of a connection's schema that a project keeps are stored: the
// referential-integrity diagram ("IntegrityORG"/"IntegrityDEST" with the zoom steps in
// "ScaleFactoryORG"/"ScaleFactoryDEST") and the documentation diagram ("DocumentaORG"/
// "DocumentaDest" with "ScaleFactoryDOrg"/"ScaleFactoryDDest"), each apart for the origin and
// the destination: a side's save never touches the other side's fields. The text is the query
// model's diagram text (TQueryManagerQV::SaveEditor); it reaches the project file with the
// next save of the project.

#include <QString>
#include <QStringList>

class ProjectDocument;

namespace diagramstore {

enum class Diagram { Integrity, Documentation };

struct Arrangement {
    QStringList text;
    int scale = 0; // zoom steps

    bool operator==(const Arrangement&) const = default;
};

// A side without a saved diagram gives an empty text and 0 steps.
Arrangement Load(ProjectDocument& project, Diagram diagram, bool originSide);
// Writes into the project record (made when the project has none). Errors pass to the caller.
void Save(ProjectDocument& project, Diagram diagram, bool originSide, const Arrangement& a);

} // namespace diagramstore
