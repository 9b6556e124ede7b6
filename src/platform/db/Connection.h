#pragma once
// A connection to one database, kept the way the endpoints keep theirs: a driver identifier
// (DriverName: "PG", "FB", "SQLite", "ODBC", ... or one of those followed by an endpoint's
// component name) and a list of "name=value" parameter lines (Params: Database, Server, Port,
// User_Name, Password, CharacterSet, ODBCDriver, DataSource, ODBCAdvanced, ...). It runs on a
// Qt Sql driver: QSQLITE, QPSQL, QMYSQL (MariaDB), QIBASE (Firebird, InterBase) and QODBC
// (unixODBC, also for MS SQL Server through FreeTDS and Access through MDB Tools). Kinds
// without a client on this system are known drivers that fail to open with a DatabaseError
// naming the missing client.
//
// Recognised parameters (names case-insensitive; the first line of a name counts):
//   all:     Database, User_Name, Password, Server, Port, LoginTimeout (seconds, default 10),
//            DriverID (used when DriverName is empty), MetaDefCatalog, MetaDefSchema
//   SQLite:  OpenMode=ReadOnly, BusyTimeout (ms, default the lock wait below),
//            ForeignKeys=Off (default on)
//   PG:      ApplicationName
//   FB/IB:   CharacterSet (default UTF8), RoleName
//   ODBC:    ODBCDriver (an installed unixODBC driver name) or DataSource (a DSN),
//            ODBCAdvanced ("key=value;key=value" appended to the connection string)
//
// Lock wait: no statement waits longer than lockWaitSeconds() for a lock that another session
// holds. The limit is given to each server as its own lock wait when the connection opens
// (PostgreSQL lock_timeout; MariaDB and MySQL innodb_lock_wait_timeout for rows and
// lock_wait_timeout for a table's definition; SQLite its busy timeout; SQL Server
// LOCK_TIMEOUT), never as a statement time-out, so a long statement that holds what it needs
// still runs. Firebird through Qt's driver cannot be given one: its transactions wait as the
// server's default says. A statement whose wait ran out fails with a LockWaitError naming the
// table (as the statement names it) and the wait.
//
// Errors are DatabaseError with the driver's message and, for statements, the statement
// text; the password never appears in a message. Before an error is thrown, OnError sees it.
//
// Thread affinity: a Connection is used only from the thread that opened it (Qt Sql's rule
// for a database connection); a worker thread opens a Connection of its own, or is lent this
// one for a while by runOnWorker. Every Connection has its own Qt connection name, so any
// number of them may exist at once.
//
// Cancelling: cancelStatement, from any thread, asks the database to end the statement the
// connection is running (SQLite sqlite3_interrupt, PostgreSQL a cancel request, MariaDB and
// MySQL "KILL QUERY" over a second short connection with the same settings, Firebird
// fb_cancel_operation). The statement then fails with a CancelledError, and the connection
// stays open. What the statement had changed is undone by the database; a transaction it ran
// in stays open on MariaDB/MySQL and Firebird, is left aborted on PostgreSQL (only a Rollback
// ends it), and on SQLite is rolled back by SQLite when the statement was a change.

#include "platform/db/DriverInfo.h"
#include "platform/db/FieldDef.h"
#include "platform/db/FieldType.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QSqlDatabase;

namespace plat {

class DatabaseError;

// One column of a table as the database's catalog describes it.
struct ColumnInfo {
    QString name;
    QString typeName; // the database's own type name ("varchar", "NUMERIC", ...)
    FieldType dataType = FieldType::ftUnknown;
    int length = 0; // characters of a text type, bytes of a binary type; 0 = none
    int precision = 0; // digits of an exact numeric; 0 = not stated
    std::optional<int> scale; // decimals of an exact numeric, when the catalog states them
    bool nullable = true;
    bool autoIncrement = false;
    int position = 0; // 1-based, in the table's order

    // The field definition a dataset reading this column uses (text length as size; for
    // ftBCD/ftFMTBcd the decimals as size and the digits as precision).
    FieldDef fieldDef() const;
};

// Which objects a name listing covers.
enum ObjectScope : unsigned { osMy = 0x1, osOther = 0x2, osSystem = 0x4 };
using ObjectScopes = unsigned;
enum TableKind : unsigned { tkTable = 0x1, tkView = 0x2, tkSynonym = 0x4, tkTempTable = 0x8 };
using TableKinds = unsigned;

// A writer that holds rows back to send them together (a block of inserts) registers with
// its connection, so that nothing can read, commit or run past rows that are not yet in the
// table: every statement of the connection and its Commit send them first, and Rollback
// and Close drop them with the transaction they belong to.
class PendingWrites {
public:
    virtual ~PendingWrites() = default;
    // Sends the held rows; throws when the database refuses one.
    virtual void sendPending() = 0;
    // Forgets the held rows (their transaction is ending without them).
    virtual void dropPending() noexcept = 0;
    // A writer whose statement runs on a thread of its own waits here for it to end: every
    // use of the connection's driver comes through this first.
    virtual void waitForStatement() noexcept { }
};

// An owner of statements prepared on a connection: told before the connection closes or
// goes, so that it frees them while the driver is still there (it is unregistered then).
class StatementOwner {
public:
    virtual ~StatementOwner() = default;
    virtual void connectionClosing() noexcept = 0;
};

class Connection {
public:
    using ErrorEvent = std::function<void(Connection&, const DatabaseError&)>;

    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The driver identifier; changing it closes an open connection.
    const QString& DriverName() const { return m_driverName; }
    void setDriverName(const QString& name);
    // The parameter lines; changes take effect at the next Open.
    QStringList& Params() { return m_params; }
    const QStringList& Params() const { return m_params; }
    void setParams(const QStringList& lines) { m_params = lines; }
    // The value of the first line for name (case-insensitive), empty when there is none.
    QString paramValue(const QString& name) const;
    // Replaces the value of the first line for name, or appends "name=value".
    void setParamValue(const QString& name, const QString& value);

    // Kept for the settings that store it; a connection never asks for a login itself.
    bool LoginPrompt() const { return m_loginPrompt; }
    void setLoginPrompt(bool v) { m_loginPrompt = v; }

    // The driver DriverName (or the DriverID parameter) resolves to; throws DatabaseError
    // when it names no known driver.
    const DriverInfo& driver() const;

    void Open();
    void Close();
    bool Connected() const;
    void setConnected(bool v) { v ? Open() : Close(); }

    // One transaction at a time. Without one, every statement commits by itself.
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const { return m_inTransaction; }
    // Counts the transactions begun and ended: a statement prepared under one serial is
    // prepared again under another.
    quint64 transactionSerial() const { return m_transactionSerial; }

    // The writer holding rows for this connection (one at a time: a new one has the rows of
    // the previous one sent first). Rollback and Close drop its rows and unregister it.
    void setPendingWrites(PendingWrites* writer);
    void clearPendingWrites(const PendingWrites* writer);
    void addStatementOwner(StatementOwner* owner);
    void removeStatementOwner(const StatementOwner* owner);
    // Sends what the registered writer holds (nothing when none is registered).
    void sendPendingWrites();
    // Rows of the current transaction were dropped unsent: its Commit rolls back and fails
    // with this message, so that an incomplete transaction is never reported as written.
    void markTransactionIncomplete(const QString& why);

    // Called with every error before it is thrown (it may show it, log it or note it).
    ErrorEvent OnError;

    // Runs one statement and returns the rows it affected (-1 when the driver cannot tell).
    // Values are bound, never spliced into the text. Positional parameters are "?";
    // named ones ":name", bound from the map by name (case-insensitive) wherever they occur.
    // A ":word" whose name is not in the map stays text (a Firebird PSQL variable, a PG cast
    // "::int" is never a parameter).
    int ExecSQL(const QString& sql);
    int ExecSQL(const QString& sql, const QVariantList& params);
    int ExecSQL(const QString& sql, const QVariantMap& params);
    // The first column of the first row; a null QVariant when there is no row.
    QVariant ExecSQLScalar(const QString& sql, const QVariantList& params = {});
    QVariant ExecSQLScalar(const QString& sql, const QVariantMap& params);
    // Every row of a small result (catalog reads, lookups), each a list of column values.
    QList<QVariantList> queryRows(const QString& sql, const QVariantList& params = {});

    // Metadata. Catalog and schema empty mean the connection's defaults (MetaDefCatalog,
    // MetaDefSchema, else the database's current ones); a pattern is an SQL LIKE pattern,
    // empty for all. Table names come back sorted case-insensitively; with fullName, a name
    // outside the default schema is qualified ("schema.table"), quoted where the database
    // needs quotes. Table names given to the field and key reads may be quoted or qualified;
    // an unquoted name that the catalog does not hold as written is looked up in the
    // database's folding case too (upper for Firebird, lower for PostgreSQL).
    QStringList GetTableNames(const QString& catalog, const QString& schema, const QString& pattern,
        ObjectScopes scopes = osMy, TableKinds kinds = tkTable | tkView | tkSynonym,
        bool fullName = true);
    // Several listings from one read of the catalog: one list of names per scopes and kinds.
    struct TableListing {
        ObjectScopes scopes;
        TableKinds kinds;
    };
    std::vector<QStringList> GetTableNameLists(const QString& catalog, const QString& schema,
        const QString& pattern, const std::vector<TableListing>& listings, bool fullName = true);
    QStringList GetFieldNames(const QString& catalog, const QString& schema, const QString& table,
        const QString& pattern = {});
    // The primary key's fields in key order; empty when the table has no primary key.
    QStringList GetKeyFieldNames(const QString& catalog, const QString& schema,
        const QString& table, const QString& pattern = {});
    // Sequences (generators); empty on drivers without them (SQLite, MariaDB before 10.3).
    QStringList GetGeneratorNames(const QString& catalog, const QString& schema,
        const QString& pattern = {}, ObjectScopes scopes = osMy);
    std::vector<ColumnInfo> fields(
        const QString& table, const QString& catalog = {}, const QString& schema = {});
    // The columns of fields(table) and the primary key of GetKeyFieldNames({}, {}, table), in
    // one read of the catalog where the server allows it.
    std::vector<ColumnInfo> fieldsAndKeys(const QString& table, QStringList& keys);

    // Firebird and InterBase: creates the database that the parameters name (Server, Port,
    // Database, User_Name, Password, CharacterSet) and leaves it closed. DatabaseError when
    // the server refuses (the file exists, no right to create it) or the client library is
    // missing; the password never appears in the message.
    void CreateFirebirdDatabase();

    // The lock wait a connection opened now is given, in seconds: the value "LockWait" of
    // section lockWaitKeyPath() in the settings store (at most a day), kDefaultLockWaitSeconds
    // when it is missing or below 1. Read afresh at every Open.
    static constexpr int kDefaultLockWaitSeconds = 60;
    static QString lockWaitKeyPath() { return QStringLiteral("Software\\Brenvale\\Tessiro"); }
    static QString lockWaitValueName() { return QStringLiteral("LockWait"); }
    static int lockWaitSeconds();
    // The lock wait this connection was opened with, in milliseconds; 0 when closed.
    int lockWaitMs() const { return m_lockWaitMs; }

    // The unixODBC drivers installed on this machine, as the driver manager lists them.
    static QStringList odbcDriverNames();

    // For the dataset classes and bulk paths of this layer.
    QString connectionName() const { return m_connectionName; }
    QSqlDatabase database() const;
    // The driver's native handle (QSqlDriver::handle(): sqlite3*, PGconn*, MYSQL*, the
    // Firebird isc_db_handle, the ODBC HDBC); invalid when closed.
    QVariant nativeHandle() const;

    // A DatabaseError for a message, with the password masked; OnError sees it first. While
    // a cancel is asked (cancelStatement), the error is a CancelledError and the cancel is
    // done with.
    [[noreturn]] void fail(const QString& message, const QString& statement = {});

    // ---- Cancelling the running statement ----
    // Asks the database to end the statement this connection runs; any thread may call it,
    // at any time. A statement that starts while the cancel is asked fails at once. The
    // cancel stays asked until a statement fails with it (CancelledError) or clearCancel.
    void cancelStatement() noexcept;
    bool cancelRequested() const noexcept;
    void clearCancel() noexcept;
    // True while a statement of this connection is in the driver (any thread may ask).
    bool statementRunning() const noexcept;
    // Runs work on a thread of its own, lent this connection (its Qt driver moves there and
    // back), while this thread keeps its event loop running; returns when work has ended and
    // passes its exception on. Meanwhile this thread must not use the connection: its
    // statements fail saying that the connection is busy.
    void runOnWorker(const std::function<void()>& work);
    // True while the connection is lent to a worker of runOnWorker.
    bool lentToWorker() const noexcept;

    // Marks a statement in the driver for the time it lives, so that a cancel asked
    // meanwhile reaches the database; throws the CancelledError at once when a cancel is
    // asked already, and the busy error when the connection is lent to another thread.
    class StatementRun {
    public:
        explicit StatementRun(Connection& c);
        ~StatementRun();
        StatementRun(const StatementRun&) = delete;
        StatementRun& operator=(const StatementRun&) = delete;

    private:
        Connection& m_c;
    };

    struct CancelState;

private:
    QString odbcConnectionString(const DriverInfo& d);
    void ensureOpen();
    QString scrub(const QString& text) const;
    QString describeTarget() const;
    void setServerLockWait(const DriverInfo& d);

    QString m_driverName;
    QStringList m_params;
    QString m_connectionName;
    bool m_loginPrompt = false;
    bool m_open = false;
    bool m_inTransaction = false;
    quint64 m_transactionSerial = 0;
    mutable const DriverInfo* m_driverCache = nullptr;
    mutable QString m_driverCacheName;
    PendingWrites* m_pending = nullptr;
    std::vector<StatementOwner*> m_statementOwners;
    bool m_sendingPending = false;
    QString m_incomplete;
    const DriverInfo* m_openDriver = nullptr;
    int m_lockWaitMs = 0;
    // Shared with a worker of runOnWorker, which may outlive a wait for it.
    std::shared_ptr<CancelState> m_cancel;

    void captureCancel(const DriverInfo& d);
    void releaseCancel() noexcept;
    void checkThread();
};

// While it lives, the connection's OnError is off: for a caller that catches the connection's
// errors and shows them itself, so that the handler (which shows them too) does not tell the
// same error a second time. The handler is given back when it goes.
class ErrorsToCaller {
public:
    explicit ErrorsToCaller(Connection* c)
        : m_c(c)
        , m_saved(c ? std::exchange(c->OnError, {}) : Connection::ErrorEvent())
    {
    }
    explicit ErrorsToCaller(Connection& c)
        : ErrorsToCaller(&c)
    {
    }
    ~ErrorsToCaller()
    {
        if (m_c)
            m_c->OnError = std::move(m_saved);
    }
    ErrorsToCaller(const ErrorsToCaller&) = delete;
    ErrorsToCaller& operator=(const ErrorsToCaller&) = delete;

private:
    Connection* m_c;
    Connection::ErrorEvent m_saved;
};

} // namespace plat
