#pragma once
// A dataset expression (a calculated value): the text, in the filter syntax of the
// data-access library and rewritten by FilterRewriter, is compiled once against a dataset
// and evaluated for any of its rows by the same engine as filters.
//
// Results: integers as qlonglong, numbers as double, texts as QString, blobs as QByteArray,
// null as an invalid QVariant. An expression that is a date, time, date-time or boolean
// field (or wraps one in parentheses) gives QDate, QTime, QDateTime or bool; comparisons give
// 0 or 1.
//
//   DataSetExpression e("PREZZO * QTA", table);
//   QVariant total = e.evaluate();          // the current record
//
// Errors (an unknown field, a syntax error with the text) throw DataSetError from the
// constructor; the dataset must stay open while the expression lives.

#include "platform/db/RowId.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

struct sqlite3_stmt;

namespace plat {

class DataSet;
class DataSetEvalConnection;
class Field;

class DataSetExpression {
public:
    DataSetExpression(const QString& text, DataSet& dataSet);
    ~DataSetExpression();
    DataSetExpression(const DataSetExpression&) = delete;
    DataSetExpression& operator=(const DataSetExpression&) = delete;

    const QString& text() const { return m_text; }
    // The SQL expression the text became.
    const QString& sql() const { return m_sql; }

    // The value for the stored row (also the record being inserted or the edit copy);
    // null for kNoRow or a row that is gone.
    QVariant evaluate(RowId row);
    // The value for the record the fields read now (DataSet::activeRow()).
    QVariant evaluate();

private:
    enum class ResultKind { Plain, Date, Time, DateTime, Boolean };
    struct Arithmetic;

    QString m_text;
    QString m_sql;
    std::unique_ptr<DataSetEvalConnection> m_conn;
    sqlite3_stmt* m_stmt = nullptr;
    ResultKind m_resultKind = ResultKind::Plain;
    // A field and a whole number joined by +, - or *: most values are worked out here, as
    // SQLite works them out, and only the others go through the statement.
    std::unique_ptr<Arithmetic> m_arithmetic;
};

// The expressions a run evaluates value by value, each compiled once per text and dataset
// (compiling one is many times the cost of evaluating it). An entry serves while its dataset
// has the fields it was compiled against (the same objects, names and types, in the same
// order); a dataset whose fields changed gets the expression compiled again. The last 16 texts
// are kept.
class DataSetExpressionCache {
public:
    DataSetExpressionCache();
    ~DataSetExpressionCache();
    DataSetExpressionCache(const DataSetExpressionCache&) = delete;
    DataSetExpressionCache& operator=(const DataSetExpressionCache&) = delete;

    // The compiled text on dataSet; throws as the constructor of DataSetExpression does.
    DataSetExpression& get(const QString& text, DataSet& dataSet);

private:
    struct Entry;
    std::vector<std::unique_ptr<Entry>> m_entries;
};

} // namespace plat
