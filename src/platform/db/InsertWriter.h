#pragma once
// The INSERT of an updatable query, built and prepared once and run for every new record,
// so that a long run of posts costs one bind and one execution per row instead of building,
// parsing and planning the statement each time.
//
// The statement is built again when the fields it writes change (a column the database
// fills is left out while it is null) and after the connection's transaction changes, so
// that no driver runs a statement prepared under a transaction that has ended. Firebird,
// where a prepared statement keeps its table in use for other attachments, prepares the
// statement for each row as before.
//
// Rows whose written fields are all of plain kinds (text, integer, float, boolean) go
// through the driver's native handle where there is one: a prepared sqlite3 statement on
// SQLite, and for a block of rows held by the query one COPY on PostgreSQL, LOAD DATA LOCAL
// INFILE fed from memory on MariaDB (see MariaDbLoad.h), and on SQLite the prepared statement
// run by a thread of its own while the posts go on (SQLite has no COPY: its "COPY" is that
// thread's run of the rows, under a savepoint as on the servers). The values reach the
// database as the Qt driver would have sent them (the same text, numbers and booleans), so
// the native path stores what the bound statement stores.

#include "platform/db/Connection.h"
#include "platform/db/MariaDbLoad.h"
#include "platform/db/RowId.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

class QSqlQuery;
struct sqlite3;
struct sqlite3_stmt;
struct pg_conn;

namespace plat {

class Field;
class RecordStore;
class SqlCommandBuilder;
class TextRows;
namespace detail {
class SqliteRowWriter;
}

class InsertWriter : private StatementOwner {
public:
    InsertWriter(Connection& connection, const SqlCommandBuilder& builder);
    ~InsertWriter();
    InsertWriter(const InsertWriter&) = delete;
    InsertWriter& operator=(const InsertWriter&) = delete;

    // Whether every field is of a plain kind (text, integer, float, boolean).
    static bool plainKinds(const std::vector<const Field*>& fields);

    // Writes row now: values are the fields written, generated the columns the database
    // fills, whose values are read back into the row. Throws DatabaseError as the bound
    // statement does.
    void insert(RecordStore& store, RowId row, const std::vector<const Field*>& values,
        const std::vector<const Field*>& generated);

    // One COPY line for row (values of plain kinds only, the same fields for every line of a
    // COPY). On MariaDB the "COPY" is LOAD DATA: putCopy runs one for the lines added so far
    // (a refused one stops the rest), endCopy answers for all of them as a COPY does.
    void addCopyLine(const RecordStore& store, const std::vector<const Field*>& values, RowId row);
    // The same for a row of texts (a cell for each of values, text fields only): the line of a
    // record holding those texts as UTF-8.
    void addCopyLine(const TextRows& rows, quint64 serial, const std::vector<const Field*>& values);
    // PostgreSQL: the lines of rows of texts may be made ahead, into a text of their own
    // (formatCopyLine, the line addCopyLine adds), and handed over whole (addCopyText, count
    // lines; lines is left empty).
    bool copiesText() const;
    static void formatCopyLine(
        std::string& out, const TextRows& rows, quint64 serial, size_t cells);
    void addCopyText(std::string& lines, qsizetype count);
    // MariaDB: the same, made ahead into a LOAD DATA text the writer keeps apart from the
    // lines being loaded (addAheadLine: the line addCopyLine adds), handed over whole
    // (takeAheadLines, count lines) or dropped.
    bool loadsText() const;
    void addAheadLine(const TextRows& rows, quint64 serial, size_t cells);
    void takeAheadLines(qsizetype count);
    void dropAheadLines() noexcept { m_loadAhead.clear(); }
    qint64 aheadLines() const { return m_loadAhead.lines(); }
    qsizetype copyLines() const { return m_copyLines; }
    // A COPY under a savepoint, open while rows stream in, so that the server stores one
    // block while the next is made: startCopy opens it, putCopy sends the lines added so far,
    // endCopy ends it and answers whether the database took every row sent (false: the
    // savepoint is rolled back, error holds the server's message and line the 1-based line of
    // the refused row, 0 when the server names none).
    bool copying() const { return m_copying; }
    void startCopy(const std::vector<const Field*>& values);
    void putCopy();
    bool endCopy(QString& error, qint64& line);
    // Ends an open COPY and takes back what it sent (the transaction is ending); never throws.
    void abortCopy() noexcept;
    // startCopy, putCopy, endCopy.
    bool sendCopy(const std::vector<const Field*>& values, QString& error);
    void clearCopy();
    // MariaDB: the server or the client refused local files; rows are written one by one.
    bool copyRefused() const { return m_loadRefused; }
    // SQLite: whether its library lets the rows of a COPY be written by a thread of their own.
    static bool sqliteStreams();
    // Until the thread writing a COPY's rows (SQLite) has written those handed to it: every
    // other use of the connection's driver waits here first.
    void waitForWrites() noexcept;

    // Drops the prepared statements (before the connection closes).
    void reset();

private:
    struct Shape;
    struct SqliteStream;
    struct MariaDbStream;
    void prepare(
        const std::vector<const Field*>& values, const std::vector<const Field*>& generated);
    void insertNative(RecordStore& store, RowId row, const std::vector<const Field*>& values,
        const std::vector<const Field*>& generated);
    void insertBound(RecordStore& store, RowId row, const std::vector<const Field*>& values,
        const std::vector<const Field*>& generated);
    void connectionClosing() noexcept override;
    void pgExec(const char* sql);
    bool pgTry(const char* sql) noexcept;
    void mysqlExec(const char* sql);
    bool mysqlTry(const char* sql) noexcept;
    void addLoadLine(const RecordStore& store, const std::vector<const Field*>& values, RowId row);
    void addStreamLine(
        const RecordStore& store, const std::vector<const Field*>& values, RowId row);
    bool isSqlite() const;
    // SQLite: the statement of many rows for the COPY's rows, next to m_stmt.
    void prepareRows(const std::vector<const Field*>& values);
    void sqliteExec(const char* sql);
    bool sqliteTry(const char* sql) noexcept;
    // On the MariaDB thread: the LOAD DATA of the lines handed, under a savepoint of its own.
    void loadHanded() noexcept;
    // The 0-based line of the lines [from, to) of the load in hand that the database
    // refuses, when the warning names none (on the MariaDB thread).
    qint64 refusedLine(qint64 from, qint64 to);
    // After the MariaDB thread has loaded what it was handed: a savepoint statement of its
    // that failed fails here, as it would have where the load was asked for.
    void mariaDbLoaded();

    Connection& m_connection;
    const SqlCommandBuilder& m_builder;
    // What the prepared statement was built for: the written and the filled fields, the
    // transaction serial.
    std::vector<const Field*> m_values;
    std::vector<const Field*> m_generated;
    quint64 m_serial = ~quint64(0);
    bool m_prepared = false;
    bool m_owning = false; // registered with the connection as a statement owner
    QString m_sql;
    // Firebird: the refusal of a null for each NOT NULL column (upper-case name), read from
    // the catalog once (see SqlCommandBuilder::nullRefusal).
    std::vector<std::pair<QString, QString>> m_nullRefusals;
    bool m_nullRefusalsRead = false;
    bool m_returning = false;
    std::unique_ptr<QSqlQuery> m_query;
    sqlite3* m_sqlite = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    std::vector<std::string> m_scratch; // UTF-8 of non-ASCII latin-1 text, one per value
    pg_conn* m_pg = nullptr;
    // MariaDB: the lines not yet loaded, the statement, the lines loaded since startCopy,
    // and the first refusal (its message and the line it names, 0 for none); the thread that
    // loads the lines handed to it (it writes the outcome while it is busy).
    std::unique_ptr<MariaDbStream> m_mariaDb;
    mariadb::LoadText m_load;
    mariadb::LoadText m_loadAhead;
    QByteArray m_loadSql;
    qint64 m_loadedLines = 0;
    bool m_loadFailed = false;
    bool m_loadRefused = false;
    QString m_loadError;
    qint64 m_loadLine = 0;
    std::string m_copy;
    // SQLite: the rows of the COPY and the thread that writes them.
    std::unique_ptr<SqliteStream> m_stream;
    std::unique_ptr<detail::SqliteRowWriter> m_rows;
    qsizetype m_copyLines = 0;
    bool m_copying = false;
};

} // namespace plat
