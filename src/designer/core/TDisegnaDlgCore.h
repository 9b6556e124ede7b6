#pragma once
// The schema designer without its window (TDisegnaDlg): the drawing is a query model of its
// own (QueryManagerQV1) whose table windows each hold an in-memory copy of their table, the
// saved queries of the drawing (tblQuery), the schema file (*.isc) that keeps it all, the
// field editor that rebuilds the active window's table, and the DDL script of the active
// table or of the whole drawing.
//
// Schema file: one dataset stream (docs/formats.md, "Schema designer file") of one record,
// TABELLE (the table windows, a nested stream), EDITOR (the rule lines), Scale (the zoom) and
// QUERY (the saved queries, a nested stream). Its text blobs are UTF-8 lines, each followed by
// CR LF. A file that lacks fields, or has fields this version does not know, still loads.
//
// Nothing is lost: a failed load leaves the drawing empty and no file name, so the next save
// asks for one and the broken file stays as it was; every field edit carries the window's
// rows over by field name; a field edit that cannot build its table leaves the table as it
// was. Main thread only.

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>

class TImporter;
class TQueryManagerQV;
class TTableFieldsDlgCore;

namespace dbobjects {
class TSQLConvert;
}

namespace plat {
class DataSet;
class MemTable;
enum class FieldType : unsigned char;
} // namespace plat

class TDisegnaDlgCore {
public:
    TDisegnaDlgCore();
    ~TDisegnaDlgCore();
    TDisegnaDlgCore(const TDisegnaDlgCore&) = delete;
    TDisegnaDlgCore& operator=(const TDisegnaDlgCore&) = delete;

    // ---- State ----
    QString SchemaFileName; // empty for a schema without a file
    bool Modified = false;
    bool Closing = false;
    int StartSide = -1; // -1 none, 0 the origin's tables, any other the destination's
    QString CurrentFieldName;
    bool LastScriptForActive = false;
    int RelationKind = 14; // what a drag makes in the relational mode (14 1:1, 15 1:many)

    TQueryManagerQV& QueryManagerQV1() const { return *m_model; }
    // The saved queries: Nome (wide string 200), SQL (wide memo), Rules (blob).
    plat::MemTable& tblQuery() const { return *m_queries; }

    // Told after every SetModified, with the new state.
    std::function<void(bool modified)> OnModified;
    // A schema file was opened or saved: the window puts it in its recent list.
    std::function<void(const QString& file)> OnRecentFile;

    void SetModified(bool modified);
    // "Project:" and the file, or "Project: senza nome".
    QString Caption() const;

    // ---- Table windows ----
    // A window over a copy of table (structure and rows) named name. position, when given
    // with three lines and a non-empty third, orders the fields by its third line; its first
    // line ticks the fields it names, its second ("L;T;W;H") places the window (a text that
    // is not a number gives 0). Without position, or with activate, the window becomes the
    // active one.
    TTableFieldsDlgCore& AddTableWindow(const QString& name, plat::DataSet& table,
        const QStringList* keys, bool activate, const QStringList* position);
    // The window of that table name (exact); null when none.
    TTableFieldsDlgCore* FindWindow(const QString& name) const;
    // "tbl" and a number from 0 to 9999 that no window's table name holds yet.
    QString NewTableName() const;
    // The table (or, with query, the saved query of the importer's project) read whole from
    // the importer into a window of that name, its keys those the importer's inspector
    // reads. Null, adding nothing, when a window of that name exists. Reading errors pass to
    // the caller; the importer's own current table is not changed.
    TTableFieldsDlgCore* AddFromImporter(TImporter& importer, const QString& table, bool query);
    // A memory-table or client-dataset file as a window named by the file name without its
    // folder. FileError when the file cannot be read (nothing added).
    TTableFieldsDlgCore& AddFromFile(const QString& file);

    // ---- Schema file ----
    // An empty drawing without a file, not modified.
    void NewSchema();
    // Writes the drawing to SchemaFileName (atomically: a failed save leaves the old file),
    // tells OnRecentFile and clears Modified. plat::FileError when it cannot be written.
    void SaveSchemaFile();
    // Replaces the drawing with the file's. On any failure the drawing is left empty,
    // SchemaFileName empty and Modified clear, and the error passes to the caller.
    void LoadSchemaFile(const QString& file);
    // The table windows' rows as tblSchema holds them (one row per window, in order).
    void FillSchemaTable(plat::MemTable& tblSchema) const;
    static void DefineSchemaFields(plat::MemTable& table);
    static void DefineProjectFields(plat::MemTable& table);
    static void DefineQueryFields(plat::MemTable& table);

    // Text lines as a blob (UTF-8, CR LF after each line) and back (a BOM decides; without
    // one UTF-8, else the legacy code page).
    static QByteArray linesToBlob(const QStringList& lines);
    static QStringList blobToLines(const QByteArray& blob);
    // "field;text" lines into a map: the field is the text before the first ";", the text
    // all that follows it; lines without a text part are skipped, the first of a field kept.
    static std::map<QString, QString> readPairs(const QStringList& lines);

    // ---- Field editor ----
    // The 51 type names the editor offers ("ftUnknown" .. "ftObject"), by ordinal.
    static QStringList TypeNames();
    static bool AsSize(plat::FieldType type);
    static bool AsPrecision(plat::FieldType type);

    struct FieldForm {
        QString table; // "Table Name"
        QString name; // "Field Name"
        QString type; // the type's name; empty for none
        int size = 0;
        int precision = 0;
        bool key = false;
        bool required = false;
        QString defaultValue;
        QString constraint;
        QString note; // line breaks as typed
    };
    // The editor's fields for a field of the window (its constraint box starts empty).
    static FieldForm ReadField(const TTableFieldsDlgCore& window, const QString& field);

    enum class FieldResult { Done, NoWindow, NoName, NoNameOrType, NameExists, NoField };
    // The message of a result; empty for Done.
    static QString FieldResultText(FieldResult result);
    // "Salva (F5)": the field CurrentFieldName of the active window becomes the form's
    // (type, name, size, precision, required, key, default, constraint, note); the table is
    // renamed to form.table. Rows are kept; a value that the new type cannot hold is left
    // empty. Modified is set.
    FieldResult SaveField(const FieldForm& form);
    // "Nuovo campo": a field appended to the active window's table.
    FieldResult NewField(const FieldForm& form);
    // "Elimina campo": the field named name leaves the active window's table.
    FieldResult DeleteField(const QString& name);

    // ---- Scripts ----
    // The DDL of the active window (activeOnly) or of every window, from the converter with
    // its mapping loaded: every CREATE TABLE (with its sequences and triggers) in window
    // order, then every foreign key, then every index. Names are quoted by the converter's
    // dialect. Empty without windows (or without an active one).
    QString CreateScript(dbobjects::TSQLConvert& convert, bool activeOnly, bool blocks);

    // ---- Saved queries ----
    // Appends a saved query (a name in use adds a second row) with the model's rules; sets
    // Modified.
    void SaveQueryAs(const QString& name, const QString& sql);
    // The current saved query's rules become the drawing's query rules; its SQL is returned.
    QString OpenSavedQuery();
    // Deletes the current saved query; false when there is none.
    bool DeleteSavedQuery();

private:
    struct Rebuilt;
    FieldResult rebuild(TTableFieldsDlgCore& w, const QString& table,
        const std::vector<std::pair<QString, QString>>& names, plat::MemTable& next,
        const QString& oldField, const QString& newField);
    void clearDrawing();

    std::unique_ptr<TQueryManagerQV> m_model;
    std::unique_ptr<plat::MemTable> m_queries;
    bool m_quiet = false; // loading: the model's changes do not mark the drawing modified
};
