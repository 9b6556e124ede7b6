#include "DataSetEvalConnection.h"

#include "DataSet.h"
#include "DataSetVirtualTable.h"
#include "SqliteFunctions.h"

#include "platform/rtl/Error.h"

#include <sqlite3.h>

namespace plat {

namespace {

// Only reading: the compiled texts are single SELECTs over "t".
int readOnlyAuthorizer(void*, int action, const char*, const char*, const char*, const char*)
{
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
        return SQLITE_OK;
    default:
        return SQLITE_DENY;
    }
}

// SQLite keeps its memory statistics (which nothing here reads) under one lock that every
// allocation takes: expressions evaluated on several threads at once would queue on it. Set
// before SQLite starts, which it does on first use.
[[maybe_unused]] const bool kNoMemoryStatistics = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return true;
}();

} // namespace

DataSetEvalConnection::DataSetEvalConnection(DataSet& dataSet)
    : m_dataSet(dataSet)
{
    const int rc = sqlite3_open_v2(":memory:", &m_db,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg
            = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw DatabaseError(QStringLiteral("Cannot open the expression engine: %1").arg(msg));
    }
    try {
        SqliteFunctions::install(m_db);
        DataSetVirtualTable::Options options;
        options.readOnly = true;
        options.rowAccess = DataSetVirtualTable::RowAccess::AnyStoredRow;
        DataSetVirtualTable::registerDataSet(m_db, QString::fromLatin1(kTable), dataSet, options);
    } catch (...) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw;
    }
    sqlite3_set_authorizer(m_db, readOnlyAuthorizer, nullptr);
    for (const char* name : { "rowid", "_rowid_", "oid" }) {
        if (!dataSet.FindField(QString::fromLatin1(name))) {
            m_rowidName = QString::fromLatin1(name);
            break;
        }
    }
}

DataSetEvalConnection::~DataSetEvalConnection()
{
    // Closing drops the virtual table with the connection; the dataset is not touched.
    sqlite3_close_v2(m_db);
}

sqlite3_stmt* DataSetEvalConnection::prepare(const QString& sql, const QString& text) const
{
    if (m_rowidName.isEmpty())
        throw DataSetError(
            QStringLiteral("The fields rowid, _rowid_ and oid leave no way to reach a record"));
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        throwError(text);
    }
    while (tail && *tail && (*tail == ' ' || *tail == '\t' || *tail == '\n' || *tail == '\r'))
        ++tail;
    if (!stmt || (tail && *tail)) {
        sqlite3_finalize(stmt);
        throw DataSetError(QStringLiteral("Only one expression is allowed in '%1'").arg(text));
    }
    return stmt;
}

void DataSetEvalConnection::throwError(const QString& text) const
{
    throw DataSetError(
        QStringLiteral("%1 in '%2'").arg(QString::fromUtf8(sqlite3_errmsg(m_db)), text));
}

void DataSetEvalConnection::setScanRows(const std::vector<RowId>* rows)
{
    DataSetVirtualTable::setScanRows(m_db, QString::fromLatin1(kTable), rows);
}

} // namespace plat
