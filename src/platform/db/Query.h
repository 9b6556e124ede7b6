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
// last insert id on SQLite and MariaDB); set, it is written as it is. An UPDATE or DELETE that
// reaches no row fails with "The record was changed or deleted by another user", so a lost update
// is never reported as success.
//
// Without CachedUpdates every Post and Delete runs its statement at once: a server error
// throws DatabaseError and the record stays in edit or insert state (Delete: the record
// stays). With CachedUpdates the changes stay in the change log until ApplyUpdates writes
// them (or CancelUpdates drops them).
//
// Fields of a query are not Required even for NOT NULL columns: the server decides (a
// column may have a default), and a refusal throws as above.
//
// Each query prepares its INSERT once and runs it for every new record (on SQLite through
// the native handle); see InsertWriter.
//
// Held inserts (DeferInserts, PostgreSQL, MariaDB and SQLite, without CachedUpdates, while the
// connection is in a transaction): a posted new record whose written fields are all text, numbers
// or booleans and that leaves no column the database fills null is held. Held records stream into
// one COPY, kInsertBlock at a time, while the posts go on (on MariaDB one LOAD DATA per
// kInsertBlock rows, all under one savepoint, a refused one stopping the rest; on SQLite the
// prepared INSERT run by a thread of its own, a block at a time, under one savepoint, which every
// other use of the connection waits for); the COPY ends, and
// the database answers for every row sent, before any other write of the query, before any
// statement of the connection runs (Connection::setPendingWrites), before its Commit, at
// Close and at FlushInserts. A COPY the database refuses is taken back whole and written
// again: the rows before the refused one in one COPY, the refused one alone as an INSERT
// (it leaves the held rows and throws DeferredInsertError, with that INSERT's message and
// the tag set by setInsertTag when it was posted), the rows after it stay held. A Rollback
// of the connection drops the held rows with the transaction; a close that cannot send them
// marks the transaction incomplete, so that its Commit fails instead of committing without
// them. Other records are written at once; so are all records on MariaDB once the server or
// the client has refused local files.
//
// The connection must outlive the query, or the query must be closed and unprepared first.

#include "platform/db/Connection.h"
#include "platform/db/MemTable.h"
#include "platform/db/QueryParams.h"
#include "platform/db/TextRows.h"
#include "platform/rtl/Error.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QSqlQuery;

namespace plat {

class Connection;
class InsertWriter;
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

// A held insert the database refused; tag() is the tag it was posted with.
class DeferredInsertError : public DatabaseError {
public:
    DeferredInsertError(const QString& message, QString statement, qint64 tag)
        : DatabaseError(message, std::move(statement))
        , m_tag(tag)
    {
    }
    qint64 tag() const noexcept { return m_tag; }

private:
    qint64 m_tag;
};

class Query : public MemTable, private PendingWrites {
public:
    // Held inserts sent in one COPY at most.
    static constexpr qsizetype kInsertBlock = 10000;
    // Held rows sent in one COPY at most when straight rows are posted (texts alone), and the
    // bytes of their texts that end a block sooner (rows are held twice at most: the block
    // sent and the block being made).
    static qsizetype StraightBlockRows; // 50000, never under kInsertBlock
    static constexpr size_t kStraightBytes = size_t(4) << 20;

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

    // A result read a block at a time (a large table shown at once and filled while the window
    // stays live): from now on Open reads only the first `rows` rows (0 or below: every row, as
    // before) and keeps the rest of the result for FetchNextBlock. A row limit still counts
    // over the whole result.
    void setFirstBlock(int rows) { m_firstBlock = rows; }
    // Whether the result has rows that Open or FetchNextBlock did not read yet.
    bool MoreRows() const { return m_stream != nullptr; }
    // Replaces the records with the next `rows` rows of the result (fewer at its end, which
    // ends the result); returns how many were read. Nothing is written anywhere: the records
    // only change in memory. No other statement of the connection may run while rows remain
    // (some drivers lose a result that is still being fetched).
    int FetchNextBlock(int rows);
    // As FetchNextBlock, but the rows read are appended to the records, the cursor staying on
    // its record: a table the user edits in place fills a block at a time.
    int FetchMoreRows(int rows);

    plat::FetchOptions& FetchOptions() { return m_fetchOptions; }
    int MaxRows() const { return m_fetchOptions.RecsMax; }
    void setMaxRows(int rows) { m_fetchOptions.RecsMax = rows; }

    // The table writes go to as given (empty: taken from the SQL text at Open).
    const QString& UpdateTableName() const { return m_updateTableName; }
    void setUpdateTableName(const QString& name) { m_updateTableName = name; }
    // The table writes go to since the last Open (empty when the query is read-only).
    const QString& updateTable() const { return m_updateTable; }
    // The update table's columns as the catalog gave them at Open, in the table's order.
    const std::vector<ColumnInfo>& updateTableColumns() const { return m_updateColumns; }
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

    // Held inserts (see above). Turning them off sends nothing: rows already held go out at
    // the next occasion.
    bool DeferInserts() const { return m_deferInserts; }
    void setDeferInserts(bool on);
    // The tag of the records posted from now on, given back by DeferredInsertError.
    void setInsertTag(qint64 tag) { m_insertTag = tag; }
    // Sends the held records; throws DeferredInsertError for a refused one.
    void FlushInserts();
    qsizetype HeldInserts() const { return qsizetype(m_held.size() + m_streamed.size()); }

    // Straight rows: new rows given as their texts, never records of the query (a walk that
    // only copies texts sends the origin's bytes without making a record of them). While
    // holdsStraight() says so, a row whose cells (one per field of straightFields(), in that
    // order: UTF-8 bytes or null, as TextRows has them) are written into straightRow() and then
    // handed to postStraight() is held, sent and answered for as the held post of a new record
    // with those values: a refused one is written alone, from its texts, as that record's INSERT,
    // and throws DeferredInsertError with the tag of setInsertTag. A straight row counts as a
    // posted record that has left the records (PostedLeft). takesStraight() is the same but
    // for the transaction, which the first write may begin.
    bool takesStraight();
    bool holdsStraight();
    const std::vector<const Field*>& straightFields() { return copyFields(); }
    TextRows& straightRow() { return m_straight; }
    // Throws as a post does; the row is then forgotten.
    void postStraight();

    // Posted records kept (the default) or let go: off, a new record posted without
    // CachedUpdates leaves the query's records once the database has it (written, or held and
    // answered for), the current record always excepted, so that a long run of appends holds
    // a bounded number of records; held records then go out kInsertBlock at a time. Rows
    // the query read stay. Turning it on again keeps what is there.
    bool KeepPosted() const { return m_keepPosted; }
    void setKeepPosted(bool keep);
    // Whether a posted record has left the records since the query was opened.
    bool PostedLeft() const { return m_postedLeft; }

    // The table name of a plain single-table SELECT text, as written (quoted, qualified);
    // empty when the text is no such SELECT.
    static QString singleTableOf(const QString& sql, const QString& driverName);

protected:
    void InternalOpen() override;
    void InternalClose() override;
    void closing() override;
    void fieldsCreated() override;
    void postingRow(RowId newValues, RowId oldValues) override;
    void deletingRow(RowId row) override;
    void rowPosted(RowId row, bool inserted) override;
    // Whether a post of these rows would be held rather than written.
    bool holdsPost(RowId newValues, RowId oldValues);

private:
    struct Statement {
        QString sql; // with "?" for every parameter occurrence
        QStringList names; // the parameter of each "?"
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
    void writeInsert(RowId row);
    void writeUpdate(RowId newValues, RowId oldValues, QSqlQuery& q);
    void writeDelete(RowId oldValues, QSqlQuery& q);
    bool unchangedRowExists(
        const std::vector<const Field*>& where, RowId oldValues, const QList<bool>& nulls);
    void checkUpdatable() const;
    std::vector<const Field*> whereFields(RowId newValues, RowId oldValues) const;
    int execWrite(QSqlQuery& q, const QString& sql);
    void mergeApplied(UpdateStatus kind, RowId row, RowId original);
    InsertWriter& inserts();
    // The fields a held or copied insert writes (every field of the update table), and
    // whether row can be written so: plain kinds, no column the database fills left null.
    const std::vector<const Field*>& copyFields();
    bool streamsHeld();
    bool copyable(RowId row);
    void sendPending() override;
    // sendPending, without letting go of straight rows (the caller has some set aside).
    void sendHeld();
    // Straight rows among the held ones: their ids (above every row of the store), their
    // serials, the line or the INSERT of a held row of either kind, and the straight rows no
    // longer held let go.
    static constexpr RowId kStraight = 0x80000000u;
    static constexpr quint64 kStraightSpan = 0x7FFFFFFFu;
    static bool isStraight(RowId row) { return row != kNoRow && (row & kStraight) != 0; }
    quint64 straightSerial(RowId row) const;
    bool straightBlockFull() const;
    void addHeldLine(InsertWriter& w, RowId row);
    void insertHeld(RowId row);
    void trimStraight();
    struct Sending;
    int m_sending = 0;
    // The COPY lines of the held rows, made as they are posted while every held row is a
    // straight one (PostgreSQL here; MariaDB's LOAD DATA lines in the insert writer), so that
    // a block goes out without being made after the block before is answered for;
    // m_aheadFirst is the serial of its first row, m_aheadRows counts the lines of either.
    std::string m_ahead;
    size_t m_aheadRows = 0;
    quint64 m_aheadFirst = 0;
    bool aheadHoldsHeld() const;
    void dropAhead();
    void dropPending() noexcept override;
    void waitForStatement() noexcept override;
    // The rows sent before are answered for, then the held ones go out (held records let go).
    void answerThenStream();
    void releaseHeld() noexcept;
    // The held rows into the open COPY (opened first); they count as held until it ends.
    void streamHeld();
    // rows[from, to) each alone under a savepoint; the first refused throws
    // DeferredInsertError and leaves the rows after it held.
    void writeHeldAlone(
        const std::vector<RowId>& rows, const std::vector<qint64>& tags, size_t from, size_t to);

    plat::Connection* m_connection = nullptr;
    QString m_sql;
    QueryParams m_params;
    std::unique_ptr<QSqlQuery> m_prepared;
    QString m_preparedSql;
    int m_rowsAffected = -1;
    plat::FetchOptions m_fetchOptions;
    int m_firstBlock = 0;
    int m_fetchedTotal = 0;
    // The open result while rows remain (m_streamOwned when Open made it, else the prepared one).
    QSqlQuery* m_stream = nullptr;
    std::unique_ptr<QSqlQuery> m_streamOwned;
    // Rows of q into the records, up to max (negative: to the end); ends the result at its end.
    int fetchRows(QSqlQuery& q, int max);
    void endStream() noexcept;

    QString m_updateTableName;
    QString m_updateTable; // normalised: each part quoted as the database holds it
    plat::UpdateMode m_updateMode = upWhereKeyOnly;
    // Per result column: crTable when it is a column of the update table, crAutoInc when
    // the database fills it.
    enum ColumnRole : unsigned char { crTable = 0x1, crAutoInc = 0x2 };
    std::vector<unsigned char> m_columnRoles;
    std::vector<ColumnInfo> m_updateColumns;
    QStringList m_primaryKey;
    std::unique_ptr<SqlCommandBuilder> m_builder;
    std::vector<ApplyError> m_applyErrors;
    std::unique_ptr<InsertWriter> m_inserts;
    std::vector<const Field*> m_copyFields;
    std::vector<const Field*> m_copyAutoInc; // of m_copyFields, the columns the database fills
    int m_copyPlain = -1; // unknown, 0, 1
    bool m_copyTexts = false; // every field of m_copyFields a text, none filled by the database
    TextRows m_straight;
    bool m_deferInserts = false;
    qint64 m_insertTag = -1;
    std::vector<RowId> m_held;
    std::vector<qint64> m_heldTags;
    std::vector<RowId> m_streamed; // sent into the open COPY, not yet confirmed
    std::vector<qint64> m_streamedTags;
    bool m_registered = false;
    // Records posted as new while KeepPosted is off, with their generation in the store.
    static constexpr size_t kPostedRelease = 1024;
    bool m_keepPosted = true;
    bool m_postedLeft = false;
    std::vector<std::pair<RowId, quint32>> m_posted;
    size_t m_releaseAt = kPostedRelease;
    void releasePosted();
    // Forgets the posted records listed for release (they stay in the records).
    void forgetPosted();
};

} // namespace plat
