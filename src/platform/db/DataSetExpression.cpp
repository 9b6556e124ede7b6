#include "DataSetExpression.h"

#include "DataSet.h"
#include "DataSetEvalConnection.h"
#include "FilterRewriter.h"
#include "SqliteCell.h"

#include <sqlite3.h>

namespace plat {

DataSetExpression::DataSetExpression(const QString& text, DataSet& dataSet)
    : m_text(text)
    , m_sql(FilterRewriter::rewrite(text, dataSet))
    , m_conn(std::make_unique<DataSetEvalConnection>(dataSet))
{
    m_stmt = m_conn->prepare(
        QStringLiteral("SELECT (%1) FROM %2 WHERE %3 = ?1")
            .arg(m_sql, QLatin1String(DataSetEvalConnection::kTable), m_conn->rowidName()),
        text);
    // A bare column keeps its declared type; the virtual table names the kinds whose SQL
    // value (ISO text, 0/1) is not the one the dataset hands out.
    const char* decl = sqlite3_column_decltype(m_stmt, 0);
    const QByteArray type = decl ? QByteArray(decl).toUpper() : QByteArray();
    if (type == "DATE")
        m_resultKind = ResultKind::Date;
    else if (type == "TIME")
        m_resultKind = ResultKind::Time;
    else if (type == "DATETIME")
        m_resultKind = ResultKind::DateTime;
    else if (type == "BOOLEAN")
        m_resultKind = ResultKind::Boolean;
}

DataSetExpression::~DataSetExpression()
{
    sqlite3_finalize(m_stmt);
}

QVariant DataSetExpression::evaluate()
{
    return evaluate(m_conn->dataSet().activeRow());
}

QVariant DataSetExpression::evaluate(RowId row)
{
    if (row == kNoRow)
        return QVariant();
    sqlite3_reset(m_stmt);
    sqlite3_bind_int64(m_stmt, 1, sqlite3_int64(row));
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_DONE)
        return QVariant();
    if (rc != SQLITE_ROW)
        m_conn->throwError(m_text);
    QVariant v = SqliteCell::columnValue(m_stmt, 0);
    sqlite3_reset(m_stmt);
    if (!v.isValid() || m_resultKind == ResultKind::Plain)
        return v;
    if (m_resultKind == ResultKind::Boolean)
        return QVariant(v.toLongLong() != 0);
    const QString s = v.toString();
    if (m_resultKind == ResultKind::Time) {
        QTime t;
        return SqliteCell::parseIsoTime(s, t) ? QVariant(t) : v;
    }
    QDateTime dt;
    if (!SqliteCell::parseIsoDateTime(s, dt))
        return v;
    return m_resultKind == ResultKind::Date ? QVariant(dt.date()) : QVariant(dt);
}

} // namespace plat
