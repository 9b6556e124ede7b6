#pragma once
// Where a visual query is kept and how it comes back: a row of the project's saved-query
// table (from which the origin opens it like a table), a query file (*.qrsv: a one-row table
// of the same fields, in our dataset stream), an SQL text file (*.TQT), and the project's
// query archive. Also the nested save of an IN or UNION sub-query into its parent query and
// the statement that keeps a query as a view of the database. Nothing here runs the query:
// saving never executes a text.

#include "query/core/tRuleQuery.h"

#include <QString>
#include <QStringList>

class ProjectEditor;
class TQueryManagerQV;

namespace plat {
class DataSet;
class MemTable;
struct SqlSyntax;
} // namespace plat

namespace savedqueries {

// The saved-query table's name field holds this many characters.
inline constexpr int kNameLength = 20;
// The data analysis's own saved query, which a new save overwrites.
inline constexpr char kAnalysisName[] = "q_analisi_qv";

enum class Check {
    Ok,
    Empty, // no name: nothing saved, nothing said
    TooLong, // longer than the name field: it would be stored cut, maybe as another's name
    TableName, // a table of the origin has that name (any case)
    Taken, // a saved query of the project has that name (any case)
    NoSelect, // not a SELECT, or a procedure's text
};
// What the user is told for a failed check; empty for Ok and Empty.
QString Message(Check check);

// Whether text may be kept in the project as a query: it holds SELECT and is no
// procedure's text.
bool IsSelectText(const QString& text);
// The checks of a save into the project's saved-query table, on the name as it is stored.
Check CheckForProject(const QString& name, const QString& text, const QStringList& tables,
    const plat::DataSet& queries);

// The fields of the saved-query record that every save writes from the model and the text
// into the current row of record, which the caller has put in edit or insert: QUERY, REGOLE,
// EDITOR, NumEsterne, Esterne, UseLocalSQL. The row is left in edit.
void WriteModel(const TQueryManagerQV& model, ProjectEditor& project, const QString& text,
    plat::DataSet& record);

// Saves into the project's saved-query table under name (the analysis query's row is
// overwritten, any other name must be free): a new row with every field, the zoom and the
// view flag included. The project is marked modified. Ok when saved; nothing is written on
// any other answer.
Check SaveToProject(TQueryManagerQV& model, ProjectEditor& project, const QString& name,
    const QString& text, bool asView, const QStringList& tables);
// Rewrites the saved query's current row (a window opened on that row): name and checks stay.
void UpdateProjectRow(TQueryManagerQV& model, ProjectEditor& project, const QString& text);

// What a record brings back into the editor.
struct Loaded {
    QString text;
    bool diagramLoaded = false; // the diagram was rebuilt from EDITOR
    QString message; // why the diagram could not be rebuilt; empty otherwise
};
// Shows the record's current row in the model: its external origins (switching the model to
// local SQL when it now has some), then its diagram. A diagram the active database cannot
// rebuild leaves the text, and the message says so.
Loaded LoadRecord(TQueryManagerQV& model, ProjectEditor& project, plat::DataSet& record);

// The saved-query record's layout (a one-row table, as a query file holds it).
void DefineRecord(plat::MemTable& record);
// Writes a query file: the record of name, the model and text, the zoom and view flag left
// empty (they belong to the project's row). Written whole or not at all.
void SaveQueryFile(const TQueryManagerQV& model, ProjectEditor& project, const QString& name,
    const QString& text, const QString& path, plat::MemTable& record);
// Rewrites a query file from the record it was read into, keeping what the model does not
// write (the zoom, the view flag, the name). False when the file is gone.
bool SaveQueryFileChanges(const TQueryManagerQV& model, ProjectEditor& project, const QString& text,
    const QString& path, plat::MemTable& record);
// Reads a query file into record (one row, its fields copied by name, so that older files
// without the later fields load: those read empty, 0 and false). Errors pass on; record then
// stays as it was.
void LoadQueryFile(const QString& path, plat::MemTable& record);

// An SQL text file: written UTF-8, CR LF after each line; read as UTF-8, or in the legacy
// code page when it is none.
void WriteTextFile(const QString& path, const QString& text);
QString ReadTextFile(const QString& path);

// The project's query archive: the entry of that name (case as typed) rewritten, or a new
// one; true when it is new (the archive menu gains an item).
bool Archive(
    const TQueryManagerQV& model, ProjectEditor& project, const QString& name, const QString& text);
// The archive's entry named by a menu caption into record; false when none has the name.
bool OpenArchived(ProjectEditor& project, const QString& caption, plat::MemTable& record);
// The archive's names, as the menu lists them (the last entry first).
QStringList ArchiveNames(ProjectEditor& project);
QString StripAmpersand(const QString& text);

// The statement that keeps sql as a view of that name: the name quoted by the database's
// rules, the text as the user wrote it.
QString CreateViewStatement(const plat::SqlSyntax& syntax, const QString& name, const QString& sql);

// An IN (kind trqIn) or UNION (trqUnion) sub-query saved into its parent: the parent's rule
// for that table and field text replaced by one holding sql.
void SaveIntoParent(TQueryManagerQV& parent, TTypeRuleQuery kind, const QString& table,
    const QString& field, const QString& sql);

// How the recent-files list describes a query: its text up to and with its first ";", or the
// whole text.
QString RecentDescription(const QString& sql);

} // namespace savedqueries
