#pragma once
// The referential-integrity diagram of one database endpoint, without windows: which tables
// take part (every table that has a foreign key or is the target of one) and one line per
// column pair of every key, with the kind, colour and clause it is drawn with. The keys come
// from the inspector (TImportInfo over the per-driver catalogue). The arrangement a user
// gives the diagram is kept in the project record, apart for the origin and the destination.
// Main thread only.

#include "platform/rtl/Colors.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class ProjectDocument;
class TImportInfo;

namespace dbobjects {

// How a key treats the rows that refer to a deleted or updated row.
enum class IntegrityKind : unsigned char {
    Plain, // neither cascades
    DeleteCascade, // deleting cascades, updating does not
    UpdateCascade, // updating cascades, deleting does not
    BothCascade, // both cascade
};

// The colour a kind is drawn with: plain green, delete red, update yellow, both orange.
plat::TColor integrityColor(IntegrityKind kind);

// One column pair of a foreign key.
struct IntegrityLine {
    // The key: its table and name ("T.FK_NAME"), so that two tables' keys of one name stay
    // apart; a key without a name (SQLite's) is "T.FK" + its place among the table's unnamed
    // keys, from 1.
    QString key;
    // The name the line is kept under: the key, and for the second and later pairs of a key
    // of several columns the key + "#" + the pair's place from 1.
    QString ruleName;
    QString name; // the constraint's name as the catalogue holds it (empty on SQLite)
    QString table;
    QString field;
    QString refTable;
    QString refField;
    // "FOREIGN KEY (" + fields + ") REFERENCES " + table + "(" + fields + ")" with every pair
    // of the key and its cascades, the same on every line of the key.
    QString clause;
    IntegrityKind kind = IntegrityKind::Plain;
    plat::TColor color = plat::clGreen;

    bool operator==(const IntegrityLine&) const = default;
};

struct IntegrityDiagram {
    // False when the endpoint's driver cannot list foreign keys (the window says so); then
    // there are no tables and no lines.
    bool listed = true;
    QStringList tables; // sorted, each once
    std::vector<IntegrityLine> lines; // by table (as given), key name, pair
};

// Reads the foreign keys of every table of tables through the inspector. progress, when set,
// runs after each key, so that a window stays responsive. Database errors pass to the caller.
IntegrityDiagram readIntegrityDiagram(
    TImportInfo& info, const QStringList& tables, const std::function<void()>& progress = {});

// The arrangement of a side's diagram as the project keeps it: the diagram text of the query
// model and its zoom steps. The origin's is "IntegrityORG" and "ScaleFactoryORG", the
// destination's "IntegrityDEST" and "ScaleFactoryDEST"; neither side touches the other's.
struct IntegrityArrangement {
    QStringList text;
    int scale = 0;

    bool operator==(const IntegrityArrangement&) const = default;
};
// A side without a saved diagram gives an empty text and 0 steps.
IntegrityArrangement loadIntegrityArrangement(ProjectDocument& project, bool originSide);
// Writes into the project record (the row left posted); it goes to the file with the project.
void saveIntegrityArrangement(
    ProjectDocument& project, bool originSide, const IntegrityArrangement& arrangement);

// A diagram kept in two fields of the project record, its text and its zoom steps: what the
// integrity and the documentation diagrams share. The record is made when the project has
// none; a field without a value reads as an empty text or 0 steps.
IntegrityArrangement loadDiagramFields(
    ProjectDocument& project, const QString& textField, const QString& scaleField);
void saveDiagramFields(ProjectDocument& project, const QString& textField,
    const QString& scaleField, const IntegrityArrangement& arrangement);

} // namespace dbobjects
