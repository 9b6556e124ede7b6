#pragma once
// The host of a diagram of a connection's schema that the project keeps: the referential-
// integrity diagram (TIntegritaDlg) and the documentation diagram (TDocumentaDlg). Both are a
// query model on a schema canvas, bound to one endpoint and one side (origin or destination),
// whose arrangement (the model's diagram text and its zoom steps) is loaded from and saved into
// the project; both move their table windows by the track bars, add every table of the
// endpoint, show a table's rows, and ask before they close when the diagram was edited. The
// windows are thin over this; what differs between them (the foreign keys read from the
// database, the relations made by hand) is in integrityrules and documentarules below.
// Main thread only.

#include "query/core/DiagramStore.h"
#include "query/core/tRuleQuery.h"

#include <QString>
#include <QStringList>

#include <functional>

class TImportInfo;
class TImporter;
class TQueryManagerQV;
class TTableFieldsDlgCore;
namespace dbobjects {
struct IntegrityDiagram;
enum class IntegrityKind : unsigned char;
} // namespace dbobjects

class DiagramHost {
public:
    DiagramHost(TQueryManagerQV& model, diagramstore::Diagram diagram);

    TQueryManagerQV& Model;
    const diagramstore::Diagram Kind;
    TImporter* Importer = nullptr; // not owned
    bool OriginSide = true;

    // Where the arrangement is kept: unset, the importer's project (its side's fields).
    std::function<diagramstore::Arrangement()> LoadArrangement;
    std::function<void(const diagramstore::Arrangement&)> SaveArrangement;
    // The canvas's zoom counter is set to the loaded steps, nothing rescaled.
    std::function<void(int steps)> OnZoomSteps;

    // Binds the model to the endpoint and the side: its importer, its connection (when it has
    // one), the diagram's drawing mode and relation kind at start (a foreign key in the
    // integrity diagram, one to one in the documentation), the table viewer for a table's rows.
    void Bind(TImporter* importer, bool originSide);
    // The endpoint's driver class and kind, as its tables are added.
    QString DriverClass() const;
    QString TipoFile() const;
    // The endpoint's tables (its list, as the object tree shows it).
    QStringList Tables() const;

    // The side's saved arrangement into the model: the zoom steps, then (when there is text)
    // its windows and rules, then the lines drawn. False, told, when the text names a table the
    // endpoint no longer lists (the windows before it stay).
    bool LoadSchema();
    // The model's arrangement into the side's fields. True when it was stored: the diagram is
    // no longer edited. A failure is told and leaves the diagram edited, so that the question
    // on closing still comes.
    bool SaveSchema();
    // Whether the window may close: without edits at once; otherwise "save change in schema?"
    // (Yes, No, Cancel): Yes saves and closes when the save succeeded, No closes without
    // saving, Cancel keeps the window open with its changes.
    bool QueryClose();

    // Every table of the list gets a window of the given height (the model places them).
    void AddAllTables(const QStringList& tables, int height);
    // Every window (or the active one only) placed position pixels from where it stood at its
    // first such move, down (vertical) or right; the window's own move handling stays quiet
    // meanwhile. The lines follow and the diagram is edited. MoveActive is false without an
    // active window.
    void MoveAll(bool vertical, int position);
    bool MoveActive(bool vertical, int position);
    // The kind of the next line a field drag makes (11 to 13, 14 or 15).
    void SetRelationKind(int kind);

private:
    void move(TTableFieldsDlgCore& window, bool vertical, int position);
    void movedAll();
};

namespace integrityrules {

// The rule kind of a key's line: 11 plain, 12 on delete, 13 on update, 18 both ways.
TTypeRuleQuery KindOf(dbobjects::IntegrityKind kind);
// Puts a rule per line into the model's map under the line's name (a name already there stays
// as it is) and a window per table, in alphabetical order (no second window for a table that
// has one); then the lines are drawn and the model refreshed. How many rules were added.
int Put(DiagramHost& host, const dbobjects::IntegrityDiagram& diagram);
// Reads the foreign keys of the endpoint's tables through its inspector and puts them (Put).
// progress runs after each key. False when the endpoint's driver cannot list foreign keys:
// nothing is added. Database errors pass to the caller.
bool ReadForeignKeys(DiagramHost& host, TImportInfo& info, const std::function<void()>& progress);

} // namespace integrityrules

namespace documentarules {

// The names of the active window's ticked fields, in its order; empty without an active window.
QStringList ActiveCheckedFields(const TQueryManagerQV& model);
// The table names of every window, in the model's order.
QStringList WindowTables(const TQueryManagerQV& model);
// The fields of a table: from the endpoint's inspector, else from its window.
QStringList TableFields(const DiagramHost& host, const QString& table);
// The relation from table.field of the active window to table2.field2, one to one or one to
// many, keyed and coloured as a dragged relation is; the lines are drawn again and the diagram
// is edited. False when that relation is there already (it stays as it was).
bool AddRelation(DiagramHost& host, bool oneToOne, const QString& table, const QString& field,
    const QString& table2, const QString& field2);
// The relations read from a saved diagram keyed again as a dragged relation is (the saved
// text keys them by the names as they stand, a drag by the names as the dialect writes them),
// so that the same relation dragged again after the project was reopened is not made twice.
void Rekey(TQueryManagerQV& model);

} // namespace documentarules
