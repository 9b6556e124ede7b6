#pragma once
// TImportInfo: the database-object inspector of one endpoint. It answers which kinds of
// object the endpoint's driver can list and reads the names of its stored procedures, key
// fields, fields, indexes and table layouts. It holds no connection of its own: every call
// goes through the endpoint it is bound to (TImporter::SetImportInfo binds it) and decides
// afresh, from the endpoint's kind, which road to take:
//  - the remote-table server (TipoFile "QVREST"): a remote-table client made for the one call;
//  - a database connection (MasterDriver "CON"): the connection's catalogue, connected on
//    demand and left open; each server is asked its own catalogue (information_schema, the
//    RDB$ tables, pg_catalog, SQLite's pragmas), names always bound as values;
//  - any other kind: the endpoint's own field lists where the operation says so, otherwise
//    false or an empty answer.
// What a driver cannot tell (the indexes or procedures of an ODBC source, the procedures of
// SQLite) is an empty list, never a made-up one. Database errors are exceptions for the
// caller. Main thread only.

#include "endpoints/core/ComponentEvents.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <vector>

class TImporter;

namespace plat {
class MemTable;
}
namespace catalogue {
struct ForeignKey;
}

class TImportInfo : public QObject {
public:
    explicit TImportInfo(QObject* owner = nullptr);

    // When assigned, the view and trigger editors hand the rebuilt source text to it instead
    // of opening their dialog.
    TOnClickField OnEditTrigger;

    // The endpoint described; set by TImporter::SetImportInfo (the later binding wins).
    TImporter* Importer() const { return m_importer; }
    void BindImporter(TImporter* importer) { m_importer = importer; }
    // Installs TImporter's hook so that SetImportInfo points the inspector at the endpoint.
    static void InstallBinding();

    // ---- Which object kinds can be listed (read only the kind; open nothing) ----
    bool AsTriggerRead() const;
    bool AsConstraintsRead() const;
    bool AsGenerator() const;
    bool AsStoredRead() const;
    bool AsKeyRead() const;
    bool AsSpeedQuery() const;

    // ---- Metadata reads ----
    // The database's own stored procedures (and functions), qualified when outside the
    // default schema; the list is cleared first. False (list untouched) for other kinds.
    bool GetStoredProc(QStringList& list);
    // The primary key's fields in key order.
    bool GetKeyFieldNames(const QString& table, QStringList& list);
    // The names of the table's indexes. The connection is not closed and reopened for it
    // (that would drop the work of an open transaction).
    bool GetIndexes(const QString& table, QStringList& list);
    // The table's triggers, its named constraints and the database's sequences (generators),
    // from the server's catalogue. False (list untouched) for kinds without a database.
    bool GetTrigger(const QString& table, QStringList& list);
    bool GetConstraints(const QString& table, QStringList& list);
    bool GetGenerator(QStringList& list);
    // The table's foreign keys, every column pair in key order, ordered by name. False (keys
    // untouched) for kinds without a database.
    bool GetForeignKeys(const QString& table, std::vector<catalogue::ForeignKey>& keys);
    // One clause a foreign key, ordered by name: name + " FOREIGN KEY (" + fields + ")
    // REFERENCES " + table + "(" + fields + ")", then " ON DELETE CASCADE" and " ON UPDATE
    // CASCADE" where the database says so; with withPrefix "CONSTRAINT " (first) or
    // ",CONSTRAINT " before it. The names go to names when given.
    bool GetConstraints(const QString& table, QStringList& clauses, bool withPrefix, bool first,
        QStringList* names);
    // A trigger's source text and a constraint's definition; empty when unknown.
    QString GetTriggerSource(const QString& table, const QString& name);
    QString GetConstraint(const QString& table, const QString& name);
    // The field names of the table (its quotes removed first). For kinds without a database
    // the endpoint's own list fills list and the result is false.
    bool GetFieldNames(const QString& table, QStringList& list);
    bool GetFieldNamesAndKey(const QString& table, QStringList& fields, QStringList& keys);
    // One line a column: "NAME [TYPE]", then " [length]" when it has one, then
    // " (precision,scale)" when both are stated; keys receives the key fields. Other kinds
    // give the endpoint's own lines, keys untouched.
    bool GetFullFieldNames(const QString& table, QStringList& lines, QStringList& keys);
    // Appends one record a column to layout (fields "NOME", "Size", "PRECISION"): the name,
    // the length, and for exact numerics the precision with the scale in "Size" (as a
    // decimal field's size holds its decimals).
    bool GetTableSchema(const QString& table, plat::MemTable& layout);
    // The field names joined with ",", and the same with the names of text fields of the
    // open dataset between single quotes: the column and value lists of an INSERT template.
    QString GetStringFields(const QString& table);
    QString GetStringValues(const QString& table);

    // Drops the foreign-key constraint of table on the endpoint's connection (connecting it
    // first when needed), names quoted by the driver's rules: MariaDB/MySQL with "DROP
    // FOREIGN KEY", every other driver with "DROP CONSTRAINT"; then closes and reopens the
    // connection. True after the statement ran, false without a database connection; a
    // database error passes to the caller. The caller asks the user first.
    bool DeleteForegeinKey(const QString& table, const QString& constraint);

    // ---- Windows ----
    // The create-table script of the endpoint's open table ("TSQLTabDlg"; inputs "importer",
    // "table").
    void ShowSQL(const QString& table);
    // Asks for a stored procedure's parameters and runs it ("TFitsParamQV"; inputs
    // "importer", "procedure", "Caption"). Nothing for kinds without a database.
    void ExecuteProcedure(const QString& procedure);
    // The script window on the endpoint's connection ("TScriptDlg"; inputs "importer",
    // "lines"), filled with lines when given. True when its run committed; false at once for
    // kinds without a database.
    bool Script(const QStringList& lines = {});
    // The sequence editor ("TSeq_dlg"; inputs "importer", "EditMode", "SequenceName",
    // "value"; output "ResultScript"). NewGen creates a sequence, EditGenerator restarts the
    // one named, proposing its current value. The statements run in one transaction; a
    // failed one rolls back and is thrown as a DatabaseError. True when they ran.
    bool NewGen();
    bool EditGenerator(const QString& name);
    // The field-type, new-field and new-index dialogs ("TModifyFieldTypeDlg", "TNewFields",
    // "TNewIndex"; inputs "importer", "table", "field"), which run their statement
    // themselves. True when it ran.
    bool ModifyField(const QString& table, const QString& field);
    bool NewField(const QString& table);
    bool NewIndex(const QString& table);
    // The new-table dialog ("TNewTable_dlg"; inputs "importer", "mode" 0, "folder" the
    // endpoint's database path, "sqlMode" for a database connection, where the table is made
    // by a script; other kinds get the file-table form). True when it closed with OK.
    bool NewTable();
    // Runs one statement of a dialog as typed, on the endpoint's connection (connected on
    // demand), committed unless a transaction of the caller's is open. Throws DatabaseError.
    static void RunStatement(TImporter& importer, const QString& sql);

private:
    TImporter* m_importer = nullptr;

    bool remote() const;
    bool database() const;
    bool namedDriver() const;
    QStringList fieldNames(const QString& table);
    bool runSequenceDialog(const QVariantMap& inputs);
    bool tableDialog(const char* name, const QString& table, const QString& field);
};
