#pragma once
// A query on a Connection whose result is held in memory: Open runs the SQL text and fetches
// the rows (up to a row limit) into the dataset's storage in one pass over a forward-only
// result; from then on it is a MemTable (navigation, index, filter, clones, files).
// ExecSQL runs a statement that returns no rows.
//
// Parameters: every ":name" of the SQL text outside literals, quoted names and comments is
// a parameter (a "::" cast is not), bound by value wherever it occurs; Params() lists them
// when the text is set. Values never enter the SQL text.
//
// Column types: a column of the update table (below) takes its type from the database's
// catalog (Connection::fields), so that sizes, precisions and exact numerics are those of
// the table; other columns (expressions, other tables) take theirs from the driver's result
// description. Duplicate column names get "_1", "_2", ... appended; a nameless column is
// "COLUMN<n>".
//
// Updatable mode. The update table is UpdateTableName, or else the one table of a plain
// "SELECT ... FROM t [alias] [WHERE ...]" (no join, no list of tables, no set operation, no
// subquery in FROM); without one the query is read-only and writes throw DataSetError. Only
// fields that are columns of the update table are written (provider flag pfInUpdate), and
// the where clause of UPDATE and DELETE compares (with the values the record had when it
// was fetched):
//   upWhereKeyOnly  the key fields (pfInKey; set from the table's primary key at Open);
//   upWhereChanged  the key fields and the fields the edit changed;
//   upWhereAll      every field with pfInWhere, blobs and memos excepted.
// UPDATE sets only the fields the edit changed (none changed: no statement). A column the
// database fills (identity, serial, AUTO_INCREMENT, SQLite's INTEGER PRIMARY KEY) is an
// integer field: left null in a new record it stays out of the INSERT and the value the
// database gave it is read back into the record (RETURNING on PostgreSQL and Firebird, the
// last insert id on SQLite and MariaDB); set, it is written as it is. An UPDATE or DELETE that reaches no row fails with "The record was
// changed or deleted by another user", so a lost update is never reported as success.
//
// Without CachedUpdates every Post and Delete runs its statement at once: a server error
// throws DatabaseError and the record stays in edit or insert state (Delete: the record
// stays). With CachedUpdates the changes stay in the change log until ApplyUpdates writes
// them (or CancelUpdates drops them).
//
// Fields of a query are not Required even for NOT NULL columns: the server decides (a
// column may have a default), and a refusal throws as above.
//
// The connection must outlive the query, or the query must be closed and unprepared first.

#include "platform/db/MemTable.h"
#include "platform/db/QueryParams.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QSqlQuery;

namespace plat {

class Connection;
class SqlCommandBuilder;

enum UpdateMode { upWhereAll, upWhereChanged, upWhereKeyOnly };

struct FetchOptions {
    // Rows Open fetches at most; negative for all (the default), 0 for the structure only.
    int RecsMax = -1;
};

// A change ApplyUpdates could not write.
struct ApplyError {
    UpdateStatus kind = UpdateStatus::usUnmodified;
    RowId row = kNoRow; // the record's row (its values now)
    QString message;
};

class Query : public MemTable {
public:
    Query();
    explicit Query(plat::Connection* connection);
    ~Query() override;

    plat::Connection* connection() const { return m_connection; }
    // Changing the connection closes and unprepares the query, and reads the parameters
    // again under the new driver's rules (values of names that stay are kept).
    void setConnection(plat::Connection* connection);

    const QString& SQL() const { return m_sql; }
    // Closes and unprepares the query; the parameters become those of the new text (values
    // of names that stay are kept).
    void setSQL(const QString& sql);

    QueryParams& Params() { return m_params; }
    const QueryParams& Params() const { return m_params; }
    QueryParam& ParamByName(const QString& name) { return m_params.ParamByName(name); }

    // Prepares the statement on the server once; Open and ExecSQL then only bind and run.
    // Without Prepare each run prepares the statement itself. DatabaseError on a bad text.
    void Prepare();
    void Unprepare();
    bool Prepared() const { return m_prepared != nullptr; }

    using DataSet::Open;
    // setSQL(sql), then Open.
    void Open(const QString& sql);
    // Runs the statement; returns the rows it affected (-1 when the driver cannot tell).
    int ExecSQL();
    // setSQL(sql), then ExecSQL.
    int ExecSQL(const QString& sql);
    // Rows the last ExecSQL affected, or the rows the last Open fetched.
    int RowsAffected() const { return m_rowsAffected; }

    plat::FetchOptions& FetchOptions() { return m_fetchOptions; }
    int MaxRows() const { return m_fetchOptions.RecsMax; }
    void setMaxRows(int rows) { m_fetchOptions.RecsMax = rows; }

    // The table writes go to as given (empty: taken from the SQL text at Open).
    const QString& UpdateTableName() const { return m_updateTableName; }
    void setUpdateTableName(const QString& name) { m_updateTableName = name; }
    // The table writes go to since the last Open (empty when the query is read-only).
    const QString& updateTable() const { return m_updateTable; }
    bool Updatable() const { return Active() && !m_updateTable.isEmpty(); }
    plat::UpdateMode UpdateMode() const { return m_updateMode; }
    void setUpdateMode(plat::UpdateMode mode) { m_updateMode = mode; }

    // Writes the change log to the update table, in the order the records were first
    // changed, in one transaction when the connection has none (else in the caller's). A
    // change that fails is counted and kept in the log (ApplyErrors() tells why); the
    // successful ones leave the log. When the count exceeds maxErrors (negative: no
    // limit) the work stops, the transaction this call started is rolled back and the
    // log stays as it was. Returns the number of failed changes.
    int ApplyUpdates(int maxErrors = -1);
    const std::vector<ApplyError>& ApplyErrors() const { return m_applyErrors; }

    // The table name of a plain single-table SELECT text, as written (quoted, qualified);
    // empty when the text is no such SELECT.
    static QString singleTableOf(const QString& sql, const QString& driverName);

protected:
    void InternalOpen() override;
    void InternalClose() override;
    void fieldsCreated() override;
    void postingRow(RowId newValues, RowId oldValues) override;
    void deletingRow(RowId row) override;

private:
    struct Statement {
        QString sql;        // with "?" for every parameter occurrence
        QStringList names;  // the parameter of each "?"
    };

    plat::Connection& requireConnection();
    Statement parse() const;
    void bindParams(QSqlQuery& q, const Statement& st) const;
    // Runs the statement (prepared or not) and returns the query positioned before the
    // first row.
    QSqlQuery& run(std::unique_ptr<QSqlQuery>& scratch);
    void resolveUpdateTable();
    std::vector<const Field*> writableFields() const;
    std::vector<const Field*> keyFields() const;
    // The statements of one change; they throw DatabaseError (or DataSetError when the
    // query cannot be written).
    void writeInsert(RowId row, QSqlQuery& q);
    void writeUpdate(RowId newValues, RowId oldValues, QSqlQuery& q);
    void writeDelete(RowId oldValues, QSqlQuery& q);
    bool unchangedRowExists(const std::vector<const Field*>& where, RowId oldValues,
                            const QList<bool>& nulls);
    void checkUpdatable() const;
    std::vector<const Field*> whereFields(RowId newValues, RowId oldValues) const;
    int execWrite(QSqlQuery& q, const QString& sql);
    void mergeApplied(UpdateStatus kind, RowId row, RowId original);

    plat::Connection* m_connection = nullptr;
    QString m_sql;
    QueryParams m_params;
    std::unique_ptr<QSqlQuery> m_prepared;
    QString m_preparedSql;
    int m_rowsAffected = -1;
    plat::FetchOptions m_fetchOptions;

    QString m_updateTableName;
    QString m_updateTable; // normalised: each part quoted as the database holds it
    plat::UpdateMode m_updateMode = upWhereKeyOnly;
    // Per result column: crTable when it is a column of the update table, crAutoInc when
    // the database fills it.
    enum ColumnRole : unsigned char { crTable = 0x1, crAutoInc = 0x2 };
    std::vector<unsigned char> m_columnRoles;
    QStringList m_primaryKey;
    std::unique_ptr<SqlCommandBuilder> m_builder;
    std::vector<ApplyError> m_applyErrors;
};

} // namespace plat
