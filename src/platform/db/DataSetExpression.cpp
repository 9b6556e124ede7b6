#include "DataSetExpression.h"

#include "DataSet.h"
#include "DataSetEvalConnection.h"
#include "Field.h"

#include "FilterRewriter.h"
#include "RecordStore.h"
#include "SqliteCell.h"

#include "platform/rtl/Error.h"

#include <QStringList>

#include <sqlite3.h>

namespace plat {

// A field and a whole number joined by +, - or * (in either order): the value of a record
// whose field holds a whole number (an integer, or a text of one that SQLite reads as one) or
// a text without a number at its start is worked out here exactly as SQLite works it out;
// any other (a number that may overflow, a decimal, a text SQLite reads in its own ways)
// goes through the statement.
struct DataSetExpression::Arithmetic {
    int field = -1; // in the dataset's fields
    int fields = 0; // the dataset's field count when compiled
    char op = 0;
    qint64 number = 0;
    bool numberFirst = false;
    // The value for a text that starts with a letter, one that SQLite reads as holding no
    // number: asked of SQLite itself once (its versions differ in it).
    QVariant ofWord;
    bool wordKnown = false;

    static std::unique_ptr<Arithmetic> of(const QString& sql, const DataSet& dataSet);
    // False: the statement gives the value.
    bool evaluate(const DataSet& dataSet, RowId row, QVariant& value) const;
    QString wordSql() const
    {
        const QString n = QString::number(number);
        return QStringLiteral("SELECT ") + (numberFirst ? n : QStringLiteral("'a'"))
            + QLatin1Char(' ') + QLatin1Char(op) + QLatin1Char(' ')
            + (numberFirst ? QStringLiteral("'a'") : n);
    }
};

namespace {

// The most digits a whole number of the fast form has: far from the 64-bit limits.
constexpr int kMostDigits = 15;

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// The tokens of the rewritten text: a quoted name, a number of digits, an operator.
struct ArithmeticToken {
    enum Kind { Name, Number, Op } kind = Op;
    QString name;
    qint64 number = 0;
    char op = 0;
};

bool arithmeticTokens(QStringView sql, std::vector<ArithmeticToken>& out)
{
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const char16_t c = sql[i].unicode();
        if (c == u' ') {
            ++i;
            continue;
        }
        if (out.size() >= 3)
            return false;
        ArithmeticToken t;
        if (c == u'"') {
            t.kind = ArithmeticToken::Name;
            for (++i;; ++i) {
                if (i >= n)
                    return false;
                if (sql[i] == u'"') {
                    if (i + 1 < n && sql[i + 1] == u'"') {
                        t.name += QLatin1Char('"');
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                t.name += sql[i];
            }
        } else if (isDigit(c)) {
            t.kind = ArithmeticToken::Number;
            int digits = 0;
            for (; i < n && isDigit(sql[i].unicode()); ++i) {
                if (++digits > kMostDigits)
                    return false;
                t.number = t.number * 10 + (sql[i].unicode() - u'0');
            }
            // 2.5, 2e3, 0x1F: not a whole number of this form.
            if (i < n && sql[i] != u' ' && sql[i] != u'+' && sql[i] != u'-' && sql[i] != u'*')
                return false;
        } else if (c == u'+' || c == u'-' || c == u'*') {
            t.kind = ArithmeticToken::Op;
            t.op = char(c);
            ++i;
        } else {
            return false;
        }
        out.push_back(std::move(t));
    }
    return out.size() == 3;
}

enum class TextNumber { Whole, Word, Other };

// How SQLite reads a text in arithmetic, where the answer is certain: a whole number of a
// few digits with at most a sign before it (and nothing else), or a text that starts with a
// letter (no number; the letters of exponents and of infinity and NaN are left out).
TextNumber textNumber(const TextRef& t, qint64& value)
{
    const auto unit = [&t](qsizetype i) -> char16_t {
        return t.utf16() ? t.units()[i] : char16_t(static_cast<unsigned char>(t.bytes()[i]));
    };
    if (t.length <= 0)
        return TextNumber::Other;
    const char16_t first = unit(0);
    if ((first >= u'a' && first <= u'z') || (first >= u'A' && first <= u'Z')) {
        switch (first) {
        case u'e':
        case u'E':
        case u'i':
        case u'I':
        case u'n':
        case u'N':
            return TextNumber::Other;
        default:
            return TextNumber::Word;
        }
    }
    qsizetype i = 0;
    const bool negative = first == u'-';
    if (first == u'-' || first == u'+')
        ++i;
    const qsizetype digits = t.length - i;
    if (digits < 1 || digits > kMostDigits)
        return TextNumber::Other;
    qint64 v = 0;
    for (; i < t.length; ++i) {
        const char16_t c = unit(i);
        if (!isDigit(c))
            return TextNumber::Other;
        v = v * 10 + (c - u'0');
    }
    value = negative ? -v : v;
    return TextNumber::Whole;
}

} // namespace

std::unique_ptr<DataSetExpression::Arithmetic> DataSetExpression::Arithmetic::of(
    const QString& sql, const DataSet& dataSet)
{
    std::vector<ArithmeticToken> t;
    if (!arithmeticTokens(sql, t) || t[1].kind != ArithmeticToken::Op)
        return nullptr;
    const bool numberFirst = t[0].kind == ArithmeticToken::Number;
    const ArithmeticToken& name = numberFirst ? t[2] : t[0];
    const ArithmeticToken& number = numberFirst ? t[0] : t[2];
    if (name.kind != ArithmeticToken::Name || number.kind != ArithmeticToken::Number)
        return nullptr;
    // The one field of that name, in any case (SQLite's match of names ignores the case of
    // ASCII letters).
    int found = -1;
    const std::vector<Field*>& fields = dataSet.Fields();
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i]->FieldName().compare(name.name, Qt::CaseInsensitive) != 0)
            continue;
        if (found >= 0 || fields[i]->FieldName() != name.name)
            return nullptr;
        found = int(i);
    }
    if (found < 0)
        return nullptr;
    auto a = std::make_unique<Arithmetic>();
    a->field = found;
    a->fields = int(fields.size());
    a->op = t[1].op;
    a->number = number.number;
    a->numberFirst = numberFirst;
    return a;
}

bool DataSetExpression::Arithmetic::evaluate(
    const DataSet& dataSet, RowId row, QVariant& value) const
{
    // What the table's cursor checks before it reads the row.
    const RecordStore* store = dataSet.store();
    if (!store || !dataSet.Active() || dataSet.FieldCount() != fields || row >= store->capacity())
        return false;
    const RecordStore::RowState state = store->rowState(row);
    if (state != RecordStore::rsLive && state != RecordStore::rsPending)
        return false;
    const Field& f = *dataSet.Fields()[size_t(field)];
    const int column = f.column();
    if (store->isNull(column, row)) {
        value = QVariant();
        return true;
    }
    qint64 v = 0;
    switch (f.Kind()) {
    case ValueKind::Integer:
        v = store->int64At(column, row);
        break;
    case ValueKind::Text:
        switch (textNumber(store->textRef(column, row), v)) {
        case TextNumber::Whole:
            break;
        case TextNumber::Word:
            if (!wordKnown)
                return false;
            value = ofWord;
            return true;
        case TextNumber::Other:
            return false;
        }
        break;
    default:
        return false;
    }
    const qint64 a = numberFirst ? number : v;
    const qint64 b = numberFirst ? v : number;
    qint64 r = 0;
    const bool overflow = op == '+' ? __builtin_add_overflow(a, b, &r)
        : op == '-'                 ? __builtin_sub_overflow(a, b, &r)
                                    : __builtin_mul_overflow(a, b, &r);
    // Far from the limits, where SQLite turns to floating point.
    constexpr qint64 kFar = qint64(1) << 62;
    if (overflow || r > kFar || r < -kFar)
        return false;
    value = QVariant(qlonglong(r));
    return true;
}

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
    if (m_resultKind == ResultKind::Plain)
        m_arithmetic = Arithmetic::of(m_sql, dataSet);
    if (m_arithmetic) {
        sqlite3_stmt* word = nullptr;
        try {
            word = m_conn->prepare(m_arithmetic->wordSql(), text);
        } catch (const Error&) {
            word = nullptr;
        }
        if (word && sqlite3_step(word) == SQLITE_ROW) {
            m_arithmetic->ofWord = SqliteCell::columnValue(word, 0);
            m_arithmetic->wordKnown = true;
        }
        sqlite3_finalize(word);
    }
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
    if (QVariant v; m_arithmetic && m_arithmetic->evaluate(m_conn->dataSet(), row, v))
        return v;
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
