#include "Connection.h"

#include <algorithm>

#include "platform/db/MariaDbLoad.h"
#include "platform/db/NativeText.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/SecretMask.h"
#include "platform/sys/SettingsStore.h"
#include "platform/ui/LangText.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QLibrary>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <libpq-fe.h>
#include <mutex>
#include <sqlite3.h>

namespace plat {

namespace {

std::atomic<int> g_connectionSerial { 0 };

// The text with the named placeholders whose names the map holds replaced by "?", and
// those names in the order they occur (a name used twice is bound twice).
struct BoundText {
    QString sql;
    QStringList names;
};

BoundText bindNamed(const QString& sql, const SqlSyntax& syntax, const QVariantMap& params)
{
    QHash<QString, QString> known; // lower-case name -> name as in the map
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        known.insert(it.key().toLower(), it.key());
    BoundText out;
    out.sql = positionalSql(
        sql, syntax,
        [&](const QString& name) {
            const auto found = known.constFind(name.toLower());
            return found != known.cend() ? found.value() : QString();
        },
        out.names);
    return out;
}

QString sqlErrorText(const QSqlError& e)
{
    QString text = e.databaseText().trimmed();
    const QString driverText = e.driverText().trimmed();
    if (text.isEmpty())
        text = driverText;
    else if (!driverText.isEmpty() && !text.contains(driverText))
        text = driverText + QStringLiteral(": ") + text;
    if (!e.nativeErrorCode().isEmpty() && !text.contains(e.nativeErrorCode()))
        text += QStringLiteral(" [") + e.nativeErrorCode() + u']';
    return text.isEmpty() ? QStringLiteral("unknown error") : text;
}

// A value of an ODBC connection string, braced when it holds a character that would end or
// confuse the attribute.
QString odbcValue(const QString& v)
{
    if (!v.contains(u';') && !v.contains(u'{') && !v.contains(u'}') && !v.contains(u'=')
        && v.trimmed() == v)
        return v;
    QString inner = v;
    inner.replace(u'}', QStringLiteral("}}"));
    return u'{' + inner + u'}';
}

QStringList odbcDriversFromIni(const QString& path)
{
    QStringList names;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return names;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            if (!name.isEmpty() && name.compare(QStringLiteral("ODBC"), Qt::CaseInsensitive) != 0)
                names << name;
        }
    }
    return names;
}

// True when the driver's message says a lock wait ran out (or a lock that is not waited for
// was refused). The server's code is looked for as well as its text, which may be in the
// server's language.
bool lockWaitRanOut(DriverKind kind, const QString& message)
{
    const auto has = [&](const char* text) {
        return message.contains(QLatin1StringView(text), Qt::CaseInsensitive);
    };
    switch (kind) {
    case DriverKind::PostgreSQL:
        return has("[55P03]") || has("lock timeout");
    case DriverKind::MySQL:
        return has("[1205]") || has("Lock wait timeout exceeded");
    case DriverKind::SQLite:
        return has("database is locked") || has("database table is locked");
    case DriverKind::MSSQL:
        return has("[1222]") || has("Lock request time out period exceeded");
    default:
        return false;
    }
}

// The table a statement works on, as it names it (quotes taken off a plain quoted name);
// empty when it names none (a COMMIT).
QString tableOfStatement(const QString& sql)
{
    static const QRegularExpression re(
        QStringLiteral(
            R"(\b(?:INSERT\s+(?:IGNORE\s+)?INTO|UPDATE|DELETE\s+FROM|TRUNCATE(?:\s+TABLE)?|)"
            R"(LOCK\s+TABLES?|ALTER\s+TABLE|DROP\s+TABLE(?:\s+IF\s+EXISTS)?|COPY|)"
            R"(INTO\s+TABLE|FROM)\s+((?:"[^"]+"|`[^`]+`|\[[^\]]+\]|[\w$]+))"
            R"((?:\.(?:"[^"]+"|`[^`]+`|\[[^\]]+\]|[\w$]+))?))"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(sql);
    if (!m.hasMatch())
        return {};
    QString name = m.captured(1);
    if (name.size() > 2 && !name.contains(u'.')) {
        const QChar a = name.front();
        const QChar b = name.back();
        if ((a == u'"' && b == u'"') || (a == u'`' && b == u'`') || (a == u'[' && b == u']'))
            name = name.mid(1, name.size() - 2);
    }
    return name;
}

} // namespace

FieldDef ColumnInfo::fieldDef() const
{
    FieldDef def;
    def.name = name;
    def.dataType = dataType;
    def.required = !nullable && !autoIncrement;
    if (dataType == FieldType::ftBCD || dataType == FieldType::ftFMTBcd) {
        def.size = scale.value_or(0);
        def.precision = precision;
    } else if (isSizedTextType(dataType) || dataType == FieldType::ftBytes
        || dataType == FieldType::ftVarBytes) {
        def.size = length;
    }
    return def;
}

struct Connection::CancelState {
    std::atomic<bool> requested { false };
    std::atomic<int> running { 0 }; // statements in the driver (StatementRun)
    std::atomic<QThread*> worker { nullptr }; // the thread the connection is lent to
    // The driver's means of cancelling, taken when the connection opened; the mutex keeps
    // Close from freeing them while another thread uses them.
    std::mutex mutex;
    bool open = false;
    DriverKind kind = DriverKind::SQLite;
    sqlite3* sqlite = nullptr;
    PGcancel* pg = nullptr;
    unsigned long mysqlThread = 0;
    QByteArray server, user, password;
    unsigned int port = 0;
    std::uintptr_t firebird = 0; // the isc_db_handle
};

Connection::Connection()
    : m_connectionName(QStringLiteral("calpurna-connection-%1").arg(++g_connectionSerial))
    , m_cancel(std::make_shared<CancelState>())
{
}

Connection::~Connection()
{
    try {
        Close();
    } catch (const Error&) {
        // A failing close while destroying has nobody to report to.
    }
}

void Connection::setDriverName(const QString& name)
{
    if (name == m_driverName)
        return;
    Close();
    m_driverName = name;
}

QString Connection::paramValue(const QString& name) const
{
    const QString prefix = name + u'=';
    for (const QString& line : m_params)
        if (line.startsWith(prefix, Qt::CaseInsensitive))
            return line.mid(prefix.size());
    return {};
}

void Connection::setParamValue(const QString& name, const QString& value)
{
    const QString prefix = name + u'=';
    for (QString& line : m_params) {
        if (line.startsWith(prefix, Qt::CaseInsensitive)) {
            line = prefix + value;
            return;
        }
    }
    m_params << prefix + value;
}

const DriverInfo& Connection::driver() const
{
    const QString name
        = m_driverName.isEmpty() ? paramValue(QStringLiteral("DriverID")) : m_driverName;
    // Asked for every statement and every written row: the lookup is kept for the name.
    if (m_driverCache && name == m_driverCacheName)
        return *m_driverCache;
    const DriverInfo* d = findDriver(name);
    if (d) {
        m_driverCache = d;
        m_driverCacheName = name;
    }
    if (!d)
        throw DatabaseError(name.isEmpty()
                ? plat::txt(
                    "Connection_NoDriver", "Nessun driver di database impostato per la connessione")
                : plat::txt("Connection_UnknownDriver", "Driver di database sconosciuto \"%1\"")
                      .arg(name));
    return *d;
}

QString Connection::scrub(const QString& text) const
{
    return maskSecrets(text, Params());
}

QString Connection::describeTarget() const
{
    QStringList parts;
    const QString server = paramValue(QStringLiteral("Server"));
    const QString port = paramValue(QStringLiteral("Port"));
    if (!server.isEmpty())
        parts << (port.isEmpty() ? server : server + u':' + port);
    const QString dsn = paramValue(QStringLiteral("DataSource"));
    if (!dsn.isEmpty())
        parts << QStringLiteral("data source ") + dsn;
    const QString db = paramValue(QStringLiteral("Database"));
    if (!db.isEmpty())
        parts << QStringLiteral("database ") + db;
    const QString user = paramValue(QStringLiteral("User_Name"));
    if (!user.isEmpty())
        parts << QStringLiteral("user ") + user;
    return parts.join(QStringLiteral(", "));
}

int Connection::lockWaitSeconds()
{
    const SettingsStore store;
    const int seconds = store.readInteger(lockWaitKeyPath(), lockWaitValueName(), 0);
    // A day at most: the servers' limits are counted in milliseconds.
    return seconds >= 1 ? std::min(seconds, 86400) : kDefaultLockWaitSeconds;
}

void Connection::setServerLockWait(const DriverInfo& d)
{
    const int ms = m_lockWaitMs;
    const int seconds = (ms + 999) / 1000;
    switch (d.kind) {
    case DriverKind::PostgreSQL:
        // Each wait for a lock has the limit; a statement that has its locks runs on.
        ExecSQL(QStringLiteral("SET lock_timeout = %1").arg(ms));
        break;
    case DriverKind::MySQL:
        // Row locks (InnoDB) and the locks on a table's definition (metadata locks).
        ExecSQL(QStringLiteral("SET SESSION innodb_lock_wait_timeout = %1, "
                               "SESSION lock_wait_timeout = %1")
                    .arg(seconds));
        break;
    case DriverKind::MSSQL:
        ExecSQL(QStringLiteral("SET LOCK_TIMEOUT %1").arg(ms));
        break;
    default:
        // SQLite has its busy timeout among the connect options. Qt's Firebird driver starts
        // every transaction with the default parameters (waiting without a limit) and has no
        // option for them.
        break;
    }
}

void Connection::fail(const QString& message, const QString& statement)
{
    // A worker lent the connection tells nobody itself: OnError may show a window, which only
    // the connection's own thread may; runOnWorker reports the error there.
    const bool away = m_cancel->worker.load() == QThread::currentThread();
    const auto report = [&](const DatabaseError& error) {
        if (OnError && !away)
            OnError(*this, error);
    };
    // The cancel is the running statement's: while a worker has the connection, only its
    // failures are the cancelled ones.
    if (cancelRequested() && (away || !lentToWorker())) {
        // The cancel is done with: the connection runs the next statement as usual.
        clearCancel();
        QString text = plat::txt("Connection_Cancelled", "Istruzione annullata dall'utente");
        if (!message.isEmpty())
            text += QStringLiteral(" (") + scrub(message) + u')';
        const CancelledError error(text, scrub(statement));
        report(error);
        throw error;
    }
    if (m_open && m_openDriver && lockWaitRanOut(m_openDriver->kind, message)) {
        const QString table = tableOfStatement(statement);
        const int seconds = (m_lockWaitMs + 999) / 1000;
        QString text = scrub(message);
        text += table.isEmpty()
            ? QStringLiteral(" (a lock held by another session was not released within the "
                             "lock wait of %1 s)")
                  .arg(seconds)
            : QStringLiteral(" (table %1: a lock held by another session was not released "
                             "within the lock wait of %2 s)")
                  .arg(table)
                  .arg(seconds);
        const LockWaitError error(text, scrub(statement), table, seconds);
        report(error);
        throw error;
    }
    const DatabaseError error(scrub(message), scrub(statement));
    report(error);
    throw error;
}

QStringList Connection::odbcDriverNames()
{
    // The driver manager's own list (it also reads the user's odbcinst.ini); the system
    // file when the library is not there.
    using GetInstalledDrivers = int (*)(char*, unsigned short, unsigned short*);
    QLibrary lib(QStringLiteral("odbcinst"), 2);
    if (auto fn = reinterpret_cast<GetInstalledDrivers>(lib.resolve("SQLGetInstalledDrivers"))) {
        QByteArray buffer(64 * 1024, '\0');
        unsigned short used = 0;
        if (fn(buffer.data(), static_cast<unsigned short>(buffer.size() - 1), &used)) {
            QStringList names;
            const char* p = buffer.constData();
            const char* end = p + buffer.size();
            while (p < end && *p) {
                const QByteArray name(p);
                names << QString::fromLocal8Bit(name);
                p += name.size() + 1;
            }
            return names;
        }
    }
    const QString dir = qEnvironmentVariable("ODBCSYSINI", QStringLiteral("/etc"));
    return odbcDriversFromIni(dir + QStringLiteral("/odbcinst.ini"));
}

QString Connection::odbcConnectionString(const DriverInfo& d)
{
    const QString dsn = paramValue(QStringLiteral("DataSource"));
    QString odbcDriver = paramValue(QStringLiteral("ODBCDriver"));
    const QStringList installed = odbcDriverNames();
    if (dsn.isEmpty()) {
        if (odbcDriver.isEmpty() && !d.odbcDrivers.isEmpty()) {
            for (const QString& wanted : d.odbcDrivers) {
                for (const QString& have : installed)
                    if (have.startsWith(wanted, Qt::CaseInsensitive)) {
                        odbcDriver = have;
                        break;
                    }
                if (!odbcDriver.isEmpty())
                    break;
            }
            if (odbcDriver.isEmpty())
                fail(QStringLiteral("Cannot connect with driver \"%1\" (%2): %3 is not installed "
                                    "on this system")
                         .arg(m_driverName.isEmpty() ? d.id : m_driverName, d.caption,
                             d.missingClient));
        }
        if (odbcDriver.isEmpty())
            fail(QStringLiteral("Cannot connect with driver \"%1\": neither an ODBC driver "
                                "(ODBCDriver) nor a data source (DataSource) is set")
                     .arg(m_driverName.isEmpty() ? d.id : m_driverName));
        if (!installed.contains(odbcDriver, Qt::CaseInsensitive))
            fail(QStringLiteral("The ODBC driver \"%1\" is not installed on this system "
                                "(installed: %2)")
                     .arg(odbcDriver,
                         installed.isEmpty() ? QStringLiteral("none")
                                             : installed.join(QStringLiteral(", "))));
    }
    QStringList attrs;
    if (!dsn.isEmpty())
        attrs << QStringLiteral("DSN=") + odbcValue(dsn);
    else
        attrs << QStringLiteral("DRIVER={") + odbcDriver + u'}';
    const auto add = [&](const char* key, const QString& value) {
        if (!value.isEmpty())
            attrs << QString::fromLatin1(key) + u'=' + odbcValue(value);
    };
    add("SERVER", paramValue(QStringLiteral("Server")));
    add("PORT", paramValue(QStringLiteral("Port")));
    add(d.kind == DriverKind::MSAccess ? "DBQ" : "DATABASE",
        paramValue(QStringLiteral("Database")));
    add("UID", paramValue(QStringLiteral("User_Name")));
    add("PWD", paramValue(QStringLiteral("Password")));
    const QString advanced = paramValue(QStringLiteral("ODBCAdvanced"));
    if (!advanced.isEmpty())
        attrs << advanced;
    // Qt takes the text as a full connection string when it names a driver; otherwise it
    // puts "DSN=" in front of it itself.
    if (!dsn.isEmpty())
        attrs.front() = odbcValue(dsn);
    return attrs.join(u';');
}

void Connection::Open()
{
    if (m_open)
        return;
    // Whatever a driver or server later says of this password, a log line or an error shown
    // masks it.
    rememberSecrets(m_params);
    const DriverInfo& d = driver();
    const QString shownName = m_driverName.isEmpty() ? d.id : m_driverName;
    if (d.qtDriver.isEmpty())
        fail(QStringLiteral("Cannot connect with driver \"%1\" (%2): %3 is not installed on "
                            "this system")
                 .arg(shownName, d.caption, d.missingClient));
    if (!QSqlDatabase::isDriverAvailable(d.qtDriver))
        fail(QStringLiteral("Cannot connect with driver \"%1\" (%2): the Qt Sql driver %3 "
                            "(needing %4) is not installed on this system")
                 .arg(shownName, d.caption, d.qtDriver, d.missingClient));

    const QString server = paramValue(QStringLiteral("Server"));
    const QString portText = paramValue(QStringLiteral("Port"));
    const QString database = paramValue(QStringLiteral("Database"));
    const QString user = paramValue(QStringLiteral("User_Name"));
    const QString password = paramValue(QStringLiteral("Password"));
    const QString timeoutText = paramValue(QStringLiteral("LoginTimeout"));
    const int loginTimeout = timeoutText.isEmpty() ? 10 : timeoutText.toInt();
    int lockWaitMs = lockWaitSeconds() * 1000;

    QString connectionString;
    if (d.qtDriver == QLatin1String("QODBC"))
        connectionString = odbcConnectionString(d); // may fail before any Qt state exists

    QStringList options;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(d.qtDriver, m_connectionName);
        switch (d.kind) {
        case DriverKind::SQLite: {
            db.setDatabaseName(database);
            bool given = false;
            const int busy = paramValue(QStringLiteral("BusyTimeout")).toInt(&given);
            if (given && busy > 0)
                lockWaitMs = busy;
            options << QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(lockWaitMs);
            if (paramValue(QStringLiteral("OpenMode"))
                    .compare(QStringLiteral("ReadOnly"), Qt::CaseInsensitive)
                == 0)
                options << QStringLiteral("QSQLITE_OPEN_READONLY");
            break;
        }
        case DriverKind::PostgreSQL: {
            db.setHostName(server);
            db.setDatabaseName(database);
            db.setUserName(user);
            db.setPassword(password);
            if (!portText.isEmpty())
                db.setPort(portText.toInt());
            options << QStringLiteral("connect_timeout=%1").arg(loginTimeout);
            const QString app = paramValue(QStringLiteral("ApplicationName"));
            if (!app.isEmpty() && !app.contains(u';'))
                options << QStringLiteral("application_name=") + app;
            break;
        }
        case DriverKind::MySQL:
            db.setHostName(server);
            db.setDatabaseName(database);
            db.setUserName(user);
            db.setPassword(password);
            if (!portText.isEmpty())
                db.setPort(portText.toInt());
            options << QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(loginTimeout);
            break;
        case DriverKind::Firebird:
        case DriverKind::InterBase: {
            db.setHostName(server);
            db.setDatabaseName(database);
            db.setUserName(user);
            db.setPassword(password);
            if (!portText.isEmpty())
                db.setPort(portText.toInt());
            const QString charset = paramValue(QStringLiteral("CharacterSet"));
            options << QStringLiteral("ISC_DPB_LC_CTYPE=")
                    + (charset.isEmpty() ? QStringLiteral("UTF8") : charset);
            const QString role = paramValue(QStringLiteral("RoleName"));
            if (!role.isEmpty())
                options << QStringLiteral("ISC_DPB_SQL_ROLE_NAME=") + role;
            break;
        }
        default: // the ODBC-backed kinds
            db.setDatabaseName(connectionString);
            options << QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(loginTimeout);
            break;
        }
        db.setConnectOptions(options.join(u';'));
        if (!db.open()) {
            const QString message = sqlErrorText(db.lastError());
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connectionName);
            const QString target = describeTarget();
            fail(QStringLiteral("Cannot connect to %1%2: %3")
                     .arg(d.caption,
                         target.isEmpty() ? QString() : QStringLiteral(" (") + target + u')',
                         message));
        }
    }
    m_open = true;
    m_openDriver = &d;
    m_inTransaction = false;
    m_lockWaitMs = lockWaitMs;
    captureCancel(d);
    try {
        setServerLockWait(d);
    } catch (...) {
        // A connection whose waits would have no limit is not handed out.
        Close();
        throw;
    }
    if (d.kind == DriverKind::SQLite
        && paramValue(QStringLiteral("ForeignKeys"))
                .compare(QStringLiteral("Off"), Qt::CaseInsensitive)
            != 0)
        ExecSQL(QStringLiteral("PRAGMA foreign_keys = ON"));
}

void Connection::Close()
{
    // A worker still running a statement of this connection is asked to end it and waited
    // for: the driver comes back before it closes.
    if (QThread* worker = m_cancel->worker.load(); worker && worker != QThread::currentThread()) {
        cancelStatement();
        worker->wait();
    }
    if (m_pending) {
        PendingWrites* w = m_pending;
        m_pending = nullptr;
        w->dropPending();
    }
    const std::vector<StatementOwner*> owners = std::move(m_statementOwners);
    m_statementOwners.clear();
    for (StatementOwner* o : owners)
        o->connectionClosing();
    if (!m_open)
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (m_inTransaction)
            db.rollback();
        releaseCancel();
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    m_open = false;
    m_inTransaction = false;
    ++m_transactionSerial;
    m_incomplete.clear();
    m_openDriver = nullptr;
    m_lockWaitMs = 0;
}

bool Connection::Connected() const
{
    return m_open;
}

QSqlDatabase Connection::database() const
{
    if (m_pending)
        m_pending->waitForStatement();
    return QSqlDatabase::database(m_connectionName, false);
}

QVariant Connection::nativeHandle() const
{
    if (!m_open)
        return {};
    QSqlDatabase db = database();
    return db.driver() ? db.driver()->handle() : QVariant();
}

void Connection::ensureOpen()
{
    if (!m_open)
        fail(QStringLiteral("The connection to %1 is not open")
                 .arg(findDriver(m_driverName) ? findDriver(m_driverName)->caption : m_driverName));
}

void Connection::StartTransaction()
{
    ensureOpen();
    checkThread();
    if (m_inTransaction)
        fail(QStringLiteral("A transaction is already active on this connection"));
    // Rows held outside a transaction go out before it begins.
    sendPendingWrites();
    QSqlDatabase db = database();
    if (!db.transaction())
        fail(m_openDriver->caption + QStringLiteral(": cannot start a transaction: ")
            + sqlErrorText(db.lastError()));
    m_inTransaction = true;
    ++m_transactionSerial;
    m_incomplete.clear();
}

void Connection::Commit()
{
    if (!m_open || !m_inTransaction)
        return;
    checkThread();
    // A refused held row throws here, before the commit: the transaction stays open for
    // the caller to roll back.
    sendPendingWrites();
    if (!m_incomplete.isEmpty()) {
        const QString why = m_incomplete;
        Rollback();
        fail(m_openDriver->caption + QStringLiteral(": commit refused: ") + why);
    }
    QSqlDatabase db = database();
    m_inTransaction = false;
    ++m_transactionSerial;
    if (!db.commit())
        fail(m_openDriver->caption + QStringLiteral(": commit failed: ")
            + sqlErrorText(db.lastError()));
}

void Connection::Rollback()
{
    if (m_pending) {
        PendingWrites* w = m_pending;
        m_pending = nullptr;
        w->dropPending();
    }
    m_incomplete.clear();
    if (!m_open || !m_inTransaction)
        return;
    checkThread();
    QSqlDatabase db = database();
    m_inTransaction = false;
    ++m_transactionSerial;
    if (!db.rollback())
        fail(m_openDriver->caption + QStringLiteral(": rollback failed: ")
            + sqlErrorText(db.lastError()));
}

void Connection::setPendingWrites(PendingWrites* writer)
{
    if (writer == m_pending)
        return;
    sendPendingWrites();
    m_pending = writer;
}

void Connection::clearPendingWrites(const PendingWrites* writer)
{
    if (writer == m_pending)
        m_pending = nullptr;
}

void Connection::addStatementOwner(StatementOwner* owner)
{
    if (std::find(m_statementOwners.begin(), m_statementOwners.end(), owner)
        == m_statementOwners.end())
        m_statementOwners.push_back(owner);
}

void Connection::removeStatementOwner(const StatementOwner* owner)
{
    m_statementOwners.erase(std::remove(m_statementOwners.begin(), m_statementOwners.end(), owner),
        m_statementOwners.end());
}

void Connection::sendPendingWrites()
{
    // The writer's own statements come through here too.
    if (!m_pending || m_sendingPending)
        return;
    m_sendingPending = true;
    try {
        m_pending->sendPending();
    } catch (...) {
        m_sendingPending = false;
        throw;
    }
    m_sendingPending = false;
}

void Connection::markTransactionIncomplete(const QString& why)
{
    if (m_inTransaction && m_incomplete.isEmpty())
        m_incomplete = why;
}

namespace {

// Firebird checks much of a DDL statement (a column still used by a trigger or a view, a
// key still referred to) only when its transaction commits. Qt's driver runs a statement
// outside a transaction in one of its own, drops a failed commit's error after reporting
// success, and forgets the still active transaction, whose locks then stall every later
// change of the same objects. Such a statement is run here through the client library on
// the driver's attachment, in a transaction of its own that is rolled back when its commit
// fails.
namespace fbapi {

using Status = intptr_t;
#if defined(_LP64) || defined(__LP64__) || defined(__arch64__) || defined(_WIN64)
using Handle = unsigned int;
#else
using Handle = void*;
#endif
using StartTransaction = Status (*)(Status*, Handle*, short, ...);
using ExecuteImmediate = Status (*)(
    Status*, Handle*, Handle*, unsigned short, const char*, unsigned short, const void*);
using EndTransaction = Status (*)(Status*, Handle*);
using Interpret = int (*)(char*, unsigned int, const Status**);
using SqlCode = int (*)(const Status*);

struct Api {
    StartTransaction start = nullptr;
    ExecuteImmediate execute = nullptr;
    EndTransaction commit = nullptr;
    EndTransaction rollback = nullptr;
    Interpret interpret = nullptr;
    SqlCode sqlCode = nullptr;
};

// The client library Qt's driver has loaded (the same one, so its handles are valid here);
// null when it cannot be found, and the driver's own way is taken.
const Api* api()
{
    static const Api* const loaded = []() -> const Api* {
        static QLibrary lib(QStringLiteral("fbclient"), 2);
        static Api a;
        a.start = reinterpret_cast<StartTransaction>(lib.resolve("isc_start_transaction"));
        a.execute = reinterpret_cast<ExecuteImmediate>(lib.resolve("isc_dsql_execute_immediate"));
        a.commit = reinterpret_cast<EndTransaction>(lib.resolve("isc_commit_transaction"));
        a.rollback = reinterpret_cast<EndTransaction>(lib.resolve("isc_rollback_transaction"));
        a.interpret = reinterpret_cast<Interpret>(lib.resolve("fb_interpret"));
        a.sqlCode = reinterpret_cast<SqlCode>(lib.resolve("isc_sqlcode"));
        if (!a.start || !a.execute || !a.commit || !a.rollback || !a.interpret || !a.sqlCode)
            return nullptr;
        return &a;
    }();
    return loaded;
}

QString statusText(const Api& a, const Status* status)
{
    QStringList parts;
    const Status* p = status;
    char buffer[1024];
    while (a.interpret(buffer, sizeof buffer, &p))
        parts << QString::fromUtf8(buffer).trimmed();
    QString text = parts.join(u' ');
    if (text.isEmpty())
        text = QStringLiteral("unknown error");
    return text + QStringLiteral(" [%1]").arg(a.sqlCode(status));
}

// A collision with another session's change of the same records (isc_deadlock,
// isc_update_conflict, isc_lock_conflict), which a new transaction may not meet.
bool isConflict(const Status* status)
{
    if (status[0] != 1)
        return false;
    const Status code = status[1];
    return code == 335544336 || code == 335544451 || code == 335544345;
}

// A statement whose effects Firebird completes at commit.
bool isDdl(const QString& sql)
{
    static const QRegularExpression ddl(
        QStringLiteral(R"(^\s*(CREATE|ALTER|DROP|RECREATE|COMMENT|GRANT|REVOKE|DECLARE)\b)"),
        QRegularExpression::CaseInsensitiveOption);
    return ddl.match(sql).hasMatch();
}

} // namespace fbapi

// Runs a DDL statement of a Firebird connection outside a transaction in a transaction of
// its own; false when this way is not open (the driver's is taken then).
bool runFirebirdDdl(Connection& c, const QString& sql)
{
    const DriverKind kind = c.driver().kind;
    if ((kind != DriverKind::Firebird && kind != DriverKind::InterBase) || c.InTransaction()
        || !fbapi::isDdl(sql))
        return false;
    // The text goes to the server in the attachment's character set.
    const QString charset = c.paramValue(QStringLiteral("CharacterSet"));
    if (!charset.isEmpty() && charset.compare(QStringLiteral("UTF8"), Qt::CaseInsensitive) != 0)
        return false;
    const fbapi::Api* a = fbapi::api();
    const QVariant handle = c.nativeHandle();
    if (!a || !handle.isValid())
        return false;
    fbapi::Handle db = handle.value<fbapi::Handle>();
    if (!db)
        return false;
    const QByteArray text = sql.toUtf8();
    const QString caption = c.driver().caption + QStringLiteral(": ");
    // Read committed, so that a change of the catalogue that another session committed
    // meanwhile is waited for and read again.
    static const char tpb[] = { 3 /* version3 */, 9 /* write */, 6 /* wait */,
        15 /* read_committed */, 17 /* rec_version */ };
    // Sessions changing the catalogue at the same moment can still collide on its records
    // when they commit; the loser's transaction is rolled back whole, so it runs again, after
    // a wait that grows and differs from session to session: sessions that collided and waited
    // alike would meet again at their next commit.
    constexpr int kAttempts = 12;
    QString message;
    for (int attempt = 1;; ++attempt) {
        fbapi::Status status[20] = {};
        fbapi::Handle tr = 0;
        if (a->start(status, &tr, 1, &db, static_cast<short>(sizeof tpb), tpb))
            c.fail(
                caption + QStringLiteral("Could not start transaction: ") + statusText(*a, status),
                sql);
        // Length 0: the text ends at its terminating zero (it may be longer than 64 KiB).
        const bool executed = a->execute(status, &db, &tr, 0, text.constData(), 3, nullptr) == 0;
        if (!executed)
            message = QStringLiteral("Unable to execute query: ") + statusText(*a, status);
        else if (a->commit(status, &tr) != 0)
            message = QStringLiteral("Unable to commit transaction: ") + statusText(*a, status);
        else
            return true;
        const bool collided = fbapi::isConflict(status);
        fbapi::Status rollbackStatus[20] = {};
        if (tr && a->rollback(rollbackStatus, &tr) != 0) {
            message
                += QStringLiteral(" (rollback failed: ") + statusText(*a, rollbackStatus) + u')';
            break;
        }
        if (!collided || attempt == kAttempts)
            break;
        const int step = 20 * std::min(attempt, 6);
        QThread::msleep(unsigned(step + int(QRandomGenerator::global()->bounded(step))));
    }
    c.fail(caption + message, sql);
}

// Runs a statement: unprepared when nothing is bound (so that texts the driver cannot
// prepare, and ":word" texts of procedure bodies, go through as they are), prepared with
// positional values otherwise.
QSqlQuery execute(Connection& c, const QString& sql, const QVariantList& values, bool prepared)
{
    if (!c.Connected())
        c.fail(QStringLiteral("The connection is not open"), sql);
    const Connection::StatementRun running(c);
    c.sendPendingWrites();
    if (!prepared && runFirebirdDdl(c, sql))
        return QSqlQuery();
    QSqlQuery q(c.database());
    q.setForwardOnly(true);
    bool ok = false;
    if (!prepared) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        if (ok) {
            for (const QVariant& v : values)
                q.addBindValue(v);
            ok = q.exec();
        }
    }
    // Qt's Firebird driver commits a statement run outside a transaction after it, and
    // reports a failed commit only in the error it keeps.
    if (ok && q.lastError().type() == QSqlError::TransactionError)
        ok = false;
    if (!ok)
        c.fail(c.driver().caption + QStringLiteral(": ") + sqlErrorText(q.lastError()), sql);
    return q;
}

struct Prepared {
    QString sql;
    QVariantList values;
    bool prepared = false;
};

Prepared prepareNamed(const Connection& c, const QString& sql, const QVariantMap& params)
{
    if (params.isEmpty())
        return { sql, {}, false };
    QHash<QString, QVariant> byLower;
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        byLower.insert(it.key().toLower(), it.value());
    const BoundText bound = bindNamed(sql, sqlSyntaxOf(c.driver().kind), params);
    if (bound.names.isEmpty())
        return { sql, {}, false };
    Prepared p { bound.sql, {}, true };
    for (const QString& name : bound.names)
        p.values << byLower.value(name.toLower());
    return p;
}

// Rows affected by a statement. The Firebird driver can only count for DML and warns on
// everything else, so other statements there answer -1 without asking it.
int rowsAffected(const Connection& c, QSqlQuery& q, const QString& sql)
{
    const DriverKind kind = c.driver().kind;
    if (kind == DriverKind::Firebird || kind == DriverKind::InterBase) {
        static const QRegularExpression dml(QStringLiteral("^\\s*(INSERT|UPDATE|DELETE|MERGE)\\b"),
            QRegularExpression::CaseInsensitiveOption);
        if (!dml.match(sql).hasMatch())
            return -1;
    }
    return q.numRowsAffected();
}

// After a fetch: rows that a cancel cut short are not the result.
void checkFetch(Connection& c, const QSqlQuery& q, const QString& sql)
{
    if (c.cancelRequested() && q.lastError().type() != QSqlError::NoError)
        c.fail(c.driver().caption + QStringLiteral(": ") + sqlErrorText(q.lastError()), sql);
}

QVariant firstValue(Connection& c, QSqlQuery& q, const QString& sql)
{
    if (q.isSelect() && q.next())
        return q.value(0);
    checkFetch(c, q, sql);
    return {};
}

} // namespace

void Connection::CreateFirebirdDatabase()
{
    const DriverKind kind = driver().kind;
    if (kind != DriverKind::Firebird && kind != DriverKind::InterBase)
        fail(QStringLiteral("Only a Firebird or InterBase database can be created this way"));
    const fbapi::Api* a = fbapi::api();
    static QLibrary lib(QStringLiteral("fbclient"), 2);
    using Detach = fbapi::Status (*)(fbapi::Status*, fbapi::Handle*);
    const auto detach = reinterpret_cast<Detach>(lib.resolve("isc_detach_database"));
    if (!a || !detach)
        fail(QStringLiteral("Cannot create the database: the Firebird client library (fbclient) "
                            "is not installed on this system"));
    rememberSecrets(m_params);
    const QString server = paramValue(QStringLiteral("Server"));
    const QString port = paramValue(QStringLiteral("Port"));
    QString target = paramValue(QStringLiteral("Database"));
    if (!server.isEmpty())
        target = server + (port.isEmpty() ? QString() : u'/' + port) + u':' + target;
    const auto literal
        = [](QString text) { return u'\'' + text.replace(u'\'', QStringLiteral("''")) + u'\''; };
    const QString charset = paramValue(QStringLiteral("CharacterSet"));
    QString sql = QStringLiteral("CREATE DATABASE ") + literal(target);
    const QString user = paramValue(QStringLiteral("User_Name"));
    if (!user.isEmpty())
        sql += QStringLiteral(" USER ") + literal(user);
    const QString password = paramValue(QStringLiteral("Password"));
    if (!password.isEmpty())
        sql += QStringLiteral(" PASSWORD ") + literal(password);
    sql += QStringLiteral(" PAGE_SIZE 16384 DEFAULT CHARACTER SET ")
        + (charset.isEmpty() ? QStringLiteral("UTF8") : charset);
    const QByteArray text = sql.toUtf8();
    fbapi::Status status[20] = {};
    fbapi::Handle db = 0;
    fbapi::Handle tr = 0;
    if (a->execute(status, &db, &tr, 0, text.constData(), 3, nullptr) != 0)
        fail(driver().caption + QStringLiteral(": cannot create the database ") + target
            + QStringLiteral(": ") + scrub(fbapi::statusText(*a, status)));
    fbapi::Status detachStatus[20] = {};
    if (db)
        detach(detachStatus, &db);
}

int Connection::ExecSQL(const QString& sql)
{
    QSqlQuery q = execute(*this, sql, {}, false);
    return rowsAffected(*this, q, sql);
}

int Connection::ExecSQL(const QString& sql, const QVariantList& params)
{
    QSqlQuery q = execute(*this, sql, params, !params.isEmpty());
    return rowsAffected(*this, q, sql);
}

int Connection::ExecSQL(const QString& sql, const QVariantMap& params)
{
    const Prepared p = prepareNamed(*this, sql, params);
    QSqlQuery q = execute(*this, p.sql, p.values, p.prepared);
    return rowsAffected(*this, q, sql);
}

QVariant Connection::ExecSQLScalar(const QString& sql, const QVariantList& params)
{
    // The statement and the fetch of its row (where a selectable procedure does its work).
    const StatementRun running(*this);
    QSqlQuery q = execute(*this, sql, params, !params.isEmpty());
    return firstValue(*this, q, sql);
}

QVariant Connection::ExecSQLScalar(const QString& sql, const QVariantMap& params)
{
    const StatementRun running(*this);
    const Prepared p = prepareNamed(*this, sql, params);
    QSqlQuery q = execute(*this, p.sql, p.values, p.prepared);
    return firstValue(*this, q, sql);
}

QList<QVariantList> Connection::queryRows(const QString& sql, const QVariantList& params)
{
    const StatementRun running(*this);
    QSqlQuery q = execute(*this, sql, params, !params.isEmpty());
    QList<QVariantList> rows;
    const int columns = q.record().count();
    while (q.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row << q.value(i);
        rows << row;
    }
    checkFetch(*this, q, sql);
    return rows;
}

// ---- Cancelling the running statement ----

namespace {

// fb_cancel_operation's option that cancels the attachment's running request.
constexpr unsigned short kFbCancelRaise = 3;

using FbCancelOperation = fbapi::Status (*)(fbapi::Status*, fbapi::Handle*, unsigned short);

FbCancelOperation fbCancelOperation()
{
    static const FbCancelOperation fn = [] {
        static QLibrary lib(QStringLiteral("fbclient"), 2);
        return reinterpret_cast<FbCancelOperation>(lib.resolve("fb_cancel_operation"));
    }();
    return fn;
}

void sendCancel(Connection::CancelState& s)
{
    const std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.open)
        return;
    switch (s.kind) {
    case DriverKind::SQLite:
        if (s.sqlite)
            sqlite3_interrupt(s.sqlite);
        break;
    case DriverKind::PostgreSQL:
        if (s.pg) {
            char message[256];
            PQcancel(s.pg, message, int(sizeof message));
        }
        break;
    case DriverKind::MySQL:
        // MariaDB and MySQL end a statement only on another session's word.
        if (s.mysqlThread)
            mariadb::killQuery(s.server, s.port, s.user, s.password, s.mysqlThread);
        break;
    case DriverKind::Firebird:
    case DriverKind::InterBase:
        if (const FbCancelOperation cancel = fbCancelOperation(); cancel && s.firebird) {
            fbapi::Status status[20] = {};
            auto handle = fbapi::Handle(s.firebird);
            cancel(status, &handle, kFbCancelRaise);
        }
        break;
    default:
        // The ODBC kinds: no cancel through Qt's driver; the statement runs to its end.
        break;
    }
}

} // namespace

void Connection::captureCancel(const DriverInfo& d)
{
    CancelState& s = *m_cancel;
    const std::lock_guard<std::mutex> lock(s.mutex);
    s.requested.store(false);
    s.kind = d.kind;
    s.open = true;
    switch (d.kind) {
    case DriverKind::SQLite:
        s.sqlite = native::handleOf<sqlite3>(*this, "sqlite3*");
        break;
    case DriverKind::PostgreSQL: {
        PGconn* pg = native::handleOf<PGconn>(*this, "pg_conn*");
        if (!pg)
            pg = native::handleOf<PGconn>(*this, "PGconn*");
        s.pg = pg ? PQgetCancel(pg) : nullptr;
        break;
    }
    case DriverKind::MySQL: {
        s.mysqlThread = mariadb::threadId(*this);
        s.server = paramValue(QStringLiteral("Server")).toUtf8();
        s.user = paramValue(QStringLiteral("User_Name")).toUtf8();
        s.password = paramValue(QStringLiteral("Password")).toUtf8();
        s.port = paramValue(QStringLiteral("Port")).toUInt();
        break;
    }
    case DriverKind::Firebird:
    case DriverKind::InterBase: {
        const QVariant h = nativeHandle();
        s.firebird = h.isValid() ? std::uintptr_t(h.value<fbapi::Handle>()) : 0;
        break;
    }
    default:
        break;
    }
}

void Connection::releaseCancel() noexcept
{
    CancelState& s = *m_cancel;
    const std::lock_guard<std::mutex> lock(s.mutex);
    s.open = false;
    s.sqlite = nullptr;
    if (s.pg)
        PQfreeCancel(s.pg);
    s.pg = nullptr;
    s.mysqlThread = 0;
    s.password.fill('\0');
    s.password.clear();
    s.firebird = 0;
    s.requested.store(false);
}

void Connection::cancelStatement() noexcept
{
    CancelState& s = *m_cancel;
    s.requested.store(true);
    // A statement starting after this sees the request itself (StatementRun).
    if (s.running.load() > 0)
        sendCancel(s);
}

bool Connection::cancelRequested() const noexcept
{
    return m_cancel->requested.load();
}

void Connection::clearCancel() noexcept
{
    m_cancel->requested.store(false);
}

bool Connection::statementRunning() const noexcept
{
    return m_cancel->running.load() > 0;
}

bool Connection::lentToWorker() const noexcept
{
    return m_cancel->worker.load() != nullptr;
}

void Connection::checkThread()
{
    QThread* worker = m_cancel->worker.load();
    if (!worker || worker == QThread::currentThread())
        return;
    const DatabaseError error(plat::txt("Connection_Busy",
        "La connessione sta eseguendo un'istruzione: attendere la sua fine o interromperla"));
    if (OnError)
        OnError(*this, error);
    throw error;
}

Connection::StatementRun::StatementRun(Connection& c)
    : m_c(c)
{
    c.checkThread();
    CancelState& s = *c.m_cancel;
    s.running.fetch_add(1);
    if (s.requested.load()) {
        s.running.fetch_sub(1);
        c.fail(QString());
    }
}

Connection::StatementRun::~StatementRun()
{
    m_c.m_cancel->running.fetch_sub(1);
}

void Connection::runOnWorker(const std::function<void()>& work)
{
    ensureOpen();
    checkThread();
    const std::shared_ptr<CancelState> state = m_cancel;
    if (state->worker.load() == QThread::currentThread()) {
        work(); // already on the worker
        return;
    }
    QSqlDriver* driver = QSqlDatabase::database(m_connectionName, false).driver();
    QThread* home = QThread::currentThread();
    std::exception_ptr error;
    std::unique_ptr<QThread> worker(QThread::create([&work, &error, driver, home] {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        // Back to the connection's thread before the worker ends (only the driver's own
        // thread may push it on).
        driver->moveToThread(home);
    }));
    worker->setObjectName(QStringLiteral("calpurna-statement"));
    driver->moveToThread(worker.get());
    state->worker.store(worker.get());
    worker->start();
    if (QCoreApplication::instance()) {
        QEventLoop loop;
        QObject::connect(
            worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        // A cancel that reached the database just before the statement started there is
        // not kept by it: while one is asked and a statement runs, it goes again.
        QTimer again;
        again.setInterval(500);
        QObject::connect(&again, &QTimer::timeout, &loop, [state] {
            if (state->requested.load() && state->running.load() > 0)
                sendCancel(*state);
        });
        again.start();
        if (!worker->isFinished())
            loop.exec();
    }
    worker->wait();
    state->worker.store(nullptr);
    if (!error)
        return;
    try {
        std::rethrow_exception(error);
    } catch (const DatabaseError& e) {
        // Told here, on the connection's own thread (see fail).
        if (OnError)
            OnError(*this, e);
        throw;
    }
}

} // namespace plat
