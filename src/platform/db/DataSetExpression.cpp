#include "DataSetExpression.h"

#include "DataSet.h"
#include "DataSetEvalConnection.h"
#include "Field.h"

#include "FilterRewriter.h"
#include "SqliteCell.h"
#include <QStringList>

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

struct DataSetExpressionCache::Entry {
    QString text;
    DataSet* dataSet = nullptr;
    // The fields as they were when the text was compiled.
    std::vector<const Field*> fields;
    QStringList names;
    std::vector<FieldType> types;
    std::unique_ptr<DataSetExpression> expression;

    bool fits(const QString& t, DataSet& ds) const
    {
        if (dataSet != &ds || text != t || size_t(ds.FieldCount()) != fields.size())
            return false;
        for (size_t i = 0; i < fields.size(); ++i) {
            const Field* f = ds.Fields()[i];
            if (f != fields[i] || f->DataType() != types[i]
                || f->FieldName() != names[qsizetype(i)])
                return false;
        }
        return true;
    }
};

DataSetExpressionCache::DataSetExpressionCache() = default;
DataSetExpressionCache::~DataSetExpressionCache() = default;

DataSetExpression& DataSetExpressionCache::get(const QString& text, DataSet& dataSet)
{
    for (const auto& e : m_entries)
        if (e->fits(text, dataSet))
            return *e->expression;
    auto made = std::make_unique<DataSetExpression>(text, dataSet);
    // An entry of the same text and dataset whose fields changed gives way to the new one.
    std::erase_if(
        m_entries, [&](const auto& e) { return e->dataSet == &dataSet && e->text == text; });
    // A text made per record (a value put into it) would fill the cache: the oldest goes.
    constexpr size_t kKept = 16;
    if (m_entries.size() >= kKept)
        m_entries.erase(m_entries.begin());
    auto e = std::make_unique<Entry>();
    e->text = text;
    e->dataSet = &dataSet;
    for (const Field* f : dataSet.Fields()) {
        e->fields.push_back(f);
        e->names << f->FieldName();
        e->types.push_back(f->DataType());
    }
    e->expression = std::move(made);
    m_entries.push_back(std::move(e));
    return *m_entries.back()->expression;
}

} // namespace plat
