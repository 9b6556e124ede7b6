#pragma once
// TImportInfo: the database-object inspector of one endpoint. It answers which kinds of
// object the endpoint's driver can list, reads the names of its stored procedures, key
// fields, fields, indexes and table layouts and the texts that make a view, trigger or
// routine again, and drops or edits those objects (the drops asked first, the editors asked
// for through the Ui port by name). It holds no connection of its own: every call
// goes through the endpoint it is bound to (TImporter::SetImportInfo binds it) and decides
// afresh, from the endpoint's kind, which road to take:
//  - the remote-table server (TipoFile "QVREST"): a remote-table client made for the one call;
//  - a database connection (MasterDriver "CON"): the connection's catalogue, connected on
//    demand and left open; each server is asked its own catalogue (information_schema, the
//    RDB$ tables, pg_catalog, SQLite's pragmas), names always bound as values;
//  - any other kind: the endpoint's own field lists where the operation says so, otherwise
//    false or an empty answer.
// What a driver cannot tell (the procedures, triggers and constraints of an ODBC source,
// the procedures of SQLite) is an empty list, never a made-up one; an ODBC source's indexes
// are its driver's SQLStatistics. Database errors are exceptions for the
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
namespace dbobjects {
class TSQLConvert;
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
    // from the server's catalogue. False (list untouched) for kinds without a database; the
    // remote-table server lists neither triggers nor constraints: true, list untouched.
    bool GetTrigger(const QString& table, QStringList& list);
    bool GetConstraints(const QString& table, QStringList& list);
    bool GetGenerator(QStringList& list);
    // The table's foreign keys, every column pair in key order, ordered by name. False (keys
    // untouched) for kinds without a database; none for the remote-table server.
    bool GetForeignKeys(const QString& table, std::vector<catalogue::ForeignKey>& keys);
    // One clause a foreign key, ordered by name: name + " FOREIGN KEY (" + fields + ")
    // REFERENCES " + table + "(" + fields + ")", then " ON DELETE " and " ON UPDATE " with the
    // key's rules (CASCADE, SET NULL, SET DEFAULT, RESTRICT) where the database states one; with
    // withPrefix "CONSTRAINT " (first) or
    // ",CONSTRAINT " before it (a key without a name, as SQLite's, has neither the word nor
    // the name; "," stays). The names go to names when given.
    bool GetConstraints(const QString& table, QStringList& clauses, bool withPrefix, bool first,
        QStringList* names);
    // The statement that creates the trigger, its active state included; empty when unknown.
    QString GetTriggerSource(const QString& table, const QString& name);
    // A foreign key's clause without its name, as GetConstraints writes it: "FOREIGN KEY (" +
    // fields + ") REFERENCES " + table + "(" + fields + ")" and its rules. Another kind of
    // constraint gives the catalogue's definition of it ("CHECK (condition)", "UNIQUE (a)");
    // empty when unknown.
    QString GetConstraint(const QString& table, const QString& name);
    // The statement that makes the view again; empty when unknown.
    QString GetViewSource(const QString& view);
    // The statement that makes the stored routine again (a Firebird one with its input and
    // output parameters apart, each type whole); empty where the catalogue does not hold it.
    QString GetStored(const QString& name);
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
    // first when needed, left open), names quoted by the driver's rules: MariaDB/MySQL with
    // "DROP FOREIGN KEY", every other driver with "DROP CONSTRAINT". True after the statement
    // ran, false without a database connection; a database error passes to the caller. The
    // caller asks the user first.
    bool DeleteForegeinKey(const QString& table, const QString& constraint);

    // ---- Drops: each asks first ("Confirm"; the name after the colon) and runs nothing
    // unless confirmed. True after the statement ran on the endpoint's open connection (each
    // name quoted by the driver's rules), false when declined or without a database; a
    // database error passes to the caller. ----
    // "Drop View:"; on a kind of table files the view is a file of the endpoint's folder.
    bool DropView(const QString& view);
    // "Drop Table:"; on a kind of table files the table's file, a plain name inside the
    // folder, is deleted (false when it is not there).
    bool DropTable(const QString& table);
    bool DropFields(const QString& table, const QString& field); // "Drop Field:"
    bool DropIndex(const QString& table, const QString& index); // "Drop Index:"
    // "Drop Constraint:"; MariaDB drops a foreign key, a primary key and a unique one each
    // by its own form.
    bool DeleteConstraint(const QString& table, const QString& constraint);
    bool DeleteGenerator(const QString& name); // "Drop Sequence:"
    bool DeleteTrigger(const QString& trigger, const QString& table); // "Drop Trigger:"
    // "Drop Stored Proc:"; every routine of the name (PostgreSQL's overloads by their
    // arguments).
    bool DeleteStored(const QString& name);

    // ---- Editors of other windows, asked for by name ----
    // The trigger and view window "TTriggerForm" (inputs "importer", "kind" 0 trigger or 2
    // view, "wizard" the trigger wizard's driver code, "mode" 0 new, 1 edit, 2 delete,
    // "name" the trigger's table or the view, "text" the statement); accepted once it ran
    // its statement. EditView and EditTrigger hand the statement to OnEditTrigger instead
    // when it is assigned. Nothing for kinds without a database.
    void EditView(const QString& view);
    void EditTrigger(const QString& trigger, const QString& table);
    bool NewTrigger(const QString& table);
    // The stored-routine window "TStoredProcDlg" (inputs "importer", "mode" 0 new or 1 edit,
    // "name", "text" the routine's statement); accepted once it ran. EditStored opens it only
    // for a routine whose text the catalogue gives.
    bool NewStored();
    void EditStored(const QString& name);
    // The schema documentation "TDocumentaDlg" (inputs "importer", "origin": the origin's
    // saved diagram when true, the destination's when false); only on a database.
    void Documenta(bool origin);
    // The foreign-key designer "TIntegritaDlg" (inputs "importer", "origin": the origin's
    // diagram when true, the destination's when false); only on a database.
    void Integrita(bool origin);
    // The trigger wizard's driver code: 1 Firebird, InterBase, MariaDB, SQLite, PostgreSQL;
    // 2 SQL Server; 3 Oracle; 0 any other.
    int TriggerWizardCode() const;
    // The first "CREATE" of text (case-sensitive) as "REPLACE" (mode 1) or "ALTER".
    static QString ReplaceWithALTER(const QString& text, int mode);

    // ---- Windows ----
    // The create-table script of the endpoint's open table ("TSQLTabDlg"; inputs "importer",
    // "table").
    void ShowSQL(const QString& table);
    // The create-table script that window shows: generator (its mapping loaded) writes it
    // into its TableScript from the endpoint's open table under the name table, with the key
    // the database holds for it (none when the catalogue cannot tell); script: the
    // "<SCRIPT></SCRIPT>" form. False, nothing written, without an open table.
    bool CreateTableScript(dbobjects::TSQLConvert& generator, const QString& table, bool script);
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
    bool confirmDrop(const QString& question, const QString& name) const;
    bool dropStatement(const QString& question, const QString& name, const QString& sql);
    bool dropFile(const QString& question, const QString& name);
    void editTrigger(int kind, const QString& name, const QString& text);
    QVariantMap importerInput() const;
    bool tableDialog(const char* name, const QString& table, const QString& field);
    // A window of one side's diagram (inputs "importer", "origin"); only on a database.
    void sideDialog(const char* name, bool origin);
};
