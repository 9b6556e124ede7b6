#include "FilterRewriter.h"

#include "DataSet.h"
#include "DataSetVirtualTable.h"
#include "Field.h"
#include "SqliteCell.h"

#include "platform/rtl/DateTimeUtils.h"
#include "platform/rtl/Error.h"

#include <QHash>
#include <vector>

namespace plat {

namespace {

enum class Tok { Field, String, Number, Keyword, Bool, Null, Function, Op, LParen, RParen, Comma };

struct FilterToken {
    Tok kind;
    QString text; // the source text (literals unquoted, names unbracketed)
    QString out; // what goes into the SQL
    const Field* field = nullptr;
    int fnFrame = -1; // innermost enclosing function call, -1 for none
    int segment = 0; // the comparison the token belongs to
    bool integer = false; // a Number without fraction or exponent
};

const QHash<QString, QString>& functionNames()
{
    // The library's names (upper case) and the SQLite function each one calls.
    static const QHash<QString, QString> map = {
        { QStringLiteral("UPPER"), QStringLiteral("upper") },
        { QStringLiteral("LOWER"), QStringLiteral("lower") },
        { QStringLiteral("TRIM"), QStringLiteral("trim") },
        { QStringLiteral("TRIMLEFT"), QStringLiteral("ltrim") },
        { QStringLiteral("TRIMRIGHT"), QStringLiteral("rtrim") },
        { QStringLiteral("LTRIM"), QStringLiteral("ltrim") },
        { QStringLiteral("RTRIM"), QStringLiteral("rtrim") },
        { QStringLiteral("SUBSTRING"), QStringLiteral("substr") },
        { QStringLiteral("SUBSTR"), QStringLiteral("substr") },
        { QStringLiteral("LENGTH"), QStringLiteral("length") },
        { QStringLiteral("LEN"), QStringLiteral("length") },
        { QStringLiteral("ABS"), QStringLiteral("abs") },
        { QStringLiteral("ROUND"), QStringLiteral("round") },
        { QStringLiteral("COALESCE"), QStringLiteral("coalesce") },
        { QStringLiteral("IFNULL"), QStringLiteral("ifnull") },
        { QStringLiteral("NULLIF"), QStringLiteral("nullif") },
        { QStringLiteral("IIF"), QStringLiteral("iif") },
        { QStringLiteral("INSTR"), QStringLiteral("instr") },
        { QStringLiteral("REPLACE"), QStringLiteral("replace") },
        { QStringLiteral("MIN"), QStringLiteral("min") },
        { QStringLiteral("MAX"), QStringLiteral("max") },
        { QStringLiteral("YEAR"), QStringLiteral("year") },
        { QStringLiteral("MONTH"), QStringLiteral("month") },
        { QStringLiteral("DAY"), QStringLiteral("day") },
        { QStringLiteral("HOUR"), QStringLiteral("hour") },
        { QStringLiteral("MINUTE"), QStringLiteral("minute") },
        { QStringLiteral("SECOND"), QStringLiteral("second") },
        { QStringLiteral("GETDATE"), QStringLiteral("getdate") },
        { QStringLiteral("DATE"), QStringLiteral("date") },
        { QStringLiteral("TIME"), QStringLiteral("time") },
        { QStringLiteral("DATETIME"), QStringLiteral("datetime") },
        { QStringLiteral("STRFTIME"), QStringLiteral("strftime") },
        { QStringLiteral("JULIANDAY"), QStringLiteral("julianday") },
    };
    return map;
}

bool isKeyword(const QString& upper)
{
    static const QStringList words = { QStringLiteral("AND"), QStringLiteral("OR"),
        QStringLiteral("NOT"), QStringLiteral("LIKE"), QStringLiteral("GLOB"), QStringLiteral("IN"),
        QStringLiteral("IS"), QStringLiteral("BETWEEN"), QStringLiteral("ESCAPE"),
        QStringLiteral("CASE"), QStringLiteral("WHEN"), QStringLiteral("THEN"),
        QStringLiteral("ELSE"), QStringLiteral("END") };
    return words.contains(upper);
}

QString quoteLiteral(const QString& s)
{
    QString out = s;
    out.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

bool isFilterIdentStart(QChar c)
{
    return c.isLetter() || c == u'_';
}
bool isIdentPart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

class Rewriter {
public:
    Rewriter(const QString& text, const DataSet& ds, const FormatSettings& fs)
        : m_text(text)
        , m_ds(ds)
        , m_fs(fs)
    {
    }

    QString run()
    {
        tokenize();
        if (m_tokens.empty())
            fail(QStringLiteral("The expression is empty"));
        mergeUnquotedDates();
        convertLiterals();
        convertConcatenation();
        QString sql;
        for (const FilterToken& t : m_tokens) {
            if (!sql.isEmpty())
                sql += QLatin1Char(' ');
            sql += t.out;
        }
        return sql;
    }

private:
    [[noreturn]] void fail(const QString& what, const QString& field = {}) const
    {
        throw DataSetError(QStringLiteral("%1 in '%2'").arg(what, m_text), field);
    }

    void push(FilterToken t)
    {
        t.fnFrame = currentFunctionFrame();
        t.segment = m_segment;
        m_tokens.push_back(std::move(t));
    }

    int currentFunctionFrame() const
    {
        for (auto it = m_frames.rbegin(); it != m_frames.rend(); ++it)
            if (it->function)
                return it->id;
        return -1;
    }

    void fieldToken(const QString& name)
    {
        const Field* f = m_ds.FindField(name);
        if (!f)
            throw DataSetError(QStringLiteral("Field '%1' not found").arg(name), name);
        FilterToken t { Tok::Field, name, DataSetVirtualTable::quoteIdentifier(f->FieldName()) };
        t.field = f;
        push(std::move(t));
    }

    // The next character after blanks from i, or a null QChar.
    QChar nextNonBlank(qsizetype i) const
    {
        while (i < m_text.size() && m_text[i].isSpace())
            ++i;
        return i < m_text.size() ? m_text[i] : QChar();
    }

    // Reads text delimited by close from after the opening character at i; doubled close
    // characters stand for one (when doubling is allowed). Returns the index after close.
    qsizetype readDelimited(
        qsizetype i, QChar close, bool doubling, QString& out, const QString& what) const
    {
        const qsizetype start = i;
        ++i;
        out.clear();
        while (i < m_text.size()) {
            const QChar c = m_text[i];
            if (c == close) {
                if (doubling && i + 1 < m_text.size() && m_text[i + 1] == close) {
                    out += c;
                    i += 2;
                    continue;
                }
                return i + 1;
            }
            out += c;
            ++i;
        }
        fail(QStringLiteral("Unterminated %1 at position %2").arg(what).arg(start + 1));
    }

    void tokenize()
    {
        const QString& s = m_text;
        qsizetype i = 0;
        bool functionPending = false;
        int betweenPending = 0;
        while (i < s.size()) {
            const QChar c = s[i];
            if (c.isSpace()) {
                ++i;
                continue;
            }
            if (c == u'\'') {
                QString v;
                i = readDelimited(i, u'\'', true, v, QStringLiteral("string"));
                push(FilterToken { Tok::String, v, quoteLiteral(v) });
                continue;
            }
            if (c == u'[') {
                QString v;
                i = readDelimited(i, u']', false, v, QStringLiteral("field name"));
                if (v.trimmed().isEmpty())
                    fail(QStringLiteral("Empty field name at position %1").arg(i));
                fieldToken(v);
                continue;
            }
            if (c == u'"') {
                QString v;
                i = readDelimited(i, u'"', true, v, QStringLiteral("field name"));
                fieldToken(v);
                continue;
            }
            if (c.isDigit() || (c == u'.' && i + 1 < s.size() && s[i + 1].isDigit())) {
                const qsizetype start = i;
                bool integer = true;
                while (i < s.size() && s[i].isDigit())
                    ++i;
                if (i < s.size() && s[i] == u'.') {
                    integer = false;
                    ++i;
                    while (i < s.size() && s[i].isDigit())
                        ++i;
                }
                if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
                    qsizetype j = i + 1;
                    if (j < s.size() && (s[j] == u'+' || s[j] == u'-'))
                        ++j;
                    if (j < s.size() && s[j].isDigit()) {
                        integer = false;
                        i = j;
                        while (i < s.size() && s[i].isDigit())
                            ++i;
                    }
                }
                if (i < s.size() && isIdentPart(s[i]))
                    fail(QStringLiteral("Invalid number at position %1").arg(start + 1));
                const QString num = s.mid(start, i - start);
                FilterToken t { Tok::Number, num, num };
                t.integer = integer;
                push(std::move(t));
                continue;
            }
            if (isFilterIdentStart(c)) {
                const qsizetype start = i;
                while (i < s.size() && isIdentPart(s[i]))
                    ++i;
                const QString word = s.mid(start, i - start);
                const QString upper = word.toUpper();
                if (isKeyword(upper)) {
                    if (upper == u"BETWEEN")
                        ++betweenPending;
                    const bool splits = upper == u"OR" || upper == u"CASE" || upper == u"WHEN"
                        || upper == u"THEN" || upper == u"ELSE" || upper == u"END"
                        || (upper == u"AND" && betweenPending == 0);
                    if (upper == u"AND" && betweenPending > 0)
                        --betweenPending;
                    if (splits)
                        ++m_segment;
                    push(FilterToken { Tok::Keyword, word, upper });
                    if (splits)
                        ++m_segment;
                } else if (upper == u"TRUE" || upper == u"FALSE") {
                    push(FilterToken { Tok::Bool, word,
                        upper == u"TRUE" ? QStringLiteral("1") : QStringLiteral("0") });
                } else if (upper == u"NULL") {
                    push(FilterToken { Tok::Null, word, upper });
                } else if (nextNonBlank(i) == u'(') {
                    const auto it = functionNames().constFind(upper);
                    if (it == functionNames().constEnd())
                        fail(QStringLiteral("Unknown function '%1'").arg(word));
                    push(FilterToken { Tok::Function, word, it.value() });
                    functionPending = true;
                } else {
                    fieldToken(word);
                }
                continue;
            }
            if (c == u'(') {
                push(FilterToken { Tok::LParen, QStringLiteral("("), QStringLiteral("(") });
                m_frames.push_back({ m_nextFrame++, functionPending });
                functionPending = false;
                ++i;
                continue;
            }
            if (c == u')') {
                if (m_frames.empty())
                    fail(QStringLiteral("Unbalanced ')' at position %1").arg(i + 1));
                m_frames.pop_back();
                push(FilterToken { Tok::RParen, QStringLiteral(")"), QStringLiteral(")") });
                ++i;
                continue;
            }
            if (c == u',') {
                // Arguments of a function are separate comparisons; items of an IN list
                // share the one before the list.
                const bool argument = !m_frames.empty() && m_frames.back().function;
                if (argument)
                    ++m_segment;
                push(FilterToken { Tok::Comma, QStringLiteral(","), QStringLiteral(",") });
                if (argument)
                    ++m_segment;
                ++i;
                continue;
            }
            const QString op = readOperator(i);
            if (op.isEmpty())
                fail(QStringLiteral("Invalid character '%1' at position %2").arg(c).arg(i + 1));
            i += op.size();
            push(FilterToken { Tok::Op, op, op == u"==" ? QStringLiteral("=") : op });
        }
        if (!m_frames.empty())
            fail(QStringLiteral("Missing ')'"));
    }

    QString readOperator(qsizetype i) const
    {
        static const char* const two[] = { "<>", "<=", ">=", "!=", "==", "||" };
        static const char* const one[] = { "=", "<", ">", "+", "-", "*", "/", "%" };
        const QStringView rest = QStringView(m_text).mid(i);
        for (const char* op : two)
            if (rest.startsWith(QLatin1String(op)))
                return QString::fromLatin1(op);
        for (const char* op : one)
            if (rest.startsWith(QLatin1String(op)))
                return QString::fromLatin1(op);
        return QString();
    }

    // The field a literal spanning tokens [first, last] is compared with, or null.
    const Field* contextField(size_t first, size_t last) const
    {
        const FilterToken& lit = m_tokens[first];
        for (size_t j = first; j-- > 0;) {
            const FilterToken& t = m_tokens[j];
            if (t.segment != lit.segment)
                break;
            if (t.kind == Tok::Field && t.fnFrame == lit.fnFrame)
                return t.field;
        }
        for (size_t j = last + 1; j < m_tokens.size(); ++j) {
            const FilterToken& t = m_tokens[j];
            if (t.segment != lit.segment)
                break;
            if (t.kind == Tok::Field && t.fnFrame == lit.fnFrame)
                return t.field;
        }
        return nullptr;
    }

    static bool isDateKind(const Field* f)
    {
        return f
            && (f->Kind() == ValueKind::Date || f->Kind() == ValueKind::Time
                || f->Kind() == ValueKind::DateTime);
    }

    void mergeUnquotedDates()
    {
        const QChar sep = m_fs.dateSeparator;
        if (sep != u'/' && sep != u'-')
            return;
        const QString sepText(sep);
        for (size_t i = 0; i + 4 < m_tokens.size(); ++i) {
            const FilterToken* t = &m_tokens[i];
            auto isInt = [](const FilterToken& x) { return x.kind == Tok::Number && x.integer; };
            auto isSep
                = [&](const FilterToken& x) { return x.kind == Tok::Op && x.text == sepText; };
            if (!(isInt(t[0]) && isSep(t[1]) && isInt(t[2]) && isSep(t[3]) && isInt(t[4])))
                continue;
            if (!isDateKind(contextField(i, i + 4)))
                continue;
            FilterToken merged = m_tokens[i];
            merged.kind = Tok::String;
            merged.text = t[0].text + sepText + t[2].text + sepText + t[4].text;
            merged.out = quoteLiteral(merged.text);
            m_tokens.erase(
                m_tokens.begin() + std::ptrdiff_t(i), m_tokens.begin() + std::ptrdiff_t(i + 5));
            m_tokens.insert(m_tokens.begin() + std::ptrdiff_t(i), std::move(merged));
        }
    }

    QString dateLiteral(const QString& text, const Field& f) const
    {
        if (f.Kind() == ValueKind::Time) {
            QTime t;
            if (TryStrToTime(text, t, m_fs) || SqliteCell::parseIsoTime(text, t))
                return SqliteCell::isoTime(t);
            fail(QStringLiteral("'%1' is not a valid time for field '%2'").arg(text, f.FieldName()),
                f.FieldName());
        }
        QDateTime dt;
        if (!TryStrToDateTime(text, dt, m_fs) && !SqliteCell::parseIsoDateTime(text, dt))
            fail(QStringLiteral("'%1' is not a valid date for field '%2'").arg(text, f.FieldName()),
                f.FieldName());
        if (f.Kind() == ValueKind::Date && dt.time() == QTime(0, 0))
            return SqliteCell::isoDate(dt.date());
        return SqliteCell::isoDateTime(dt);
    }

    QString boolLiteral(const QString& text, const Field& f) const
    {
        const QString t = text.trimmed();
        if (t == u"1")
            return QStringLiteral("1");
        if (t == u"0")
            return QStringLiteral("0");
        if (!t.isEmpty() && QStringLiteral("true").startsWith(t, Qt::CaseInsensitive))
            return QStringLiteral("1");
        if (!t.isEmpty() && QStringLiteral("false").startsWith(t, Qt::CaseInsensitive))
            return QStringLiteral("0");
        fail(QStringLiteral("'%1' is not a valid boolean for field '%2'").arg(text, f.FieldName()),
            f.FieldName());
    }

    static QString globPrefix(const QString& prefix)
    {
        QString out;
        for (QChar c : prefix) {
            if (c == u'*' || c == u'?' || c == u'[')
                out += QLatin1Char('[') + c + QLatin1Char(']');
            else
                out += c;
        }
        return quoteLiteral(out + QLatin1Char('*'));
    }

    void convertLiterals()
    {
        for (size_t i = 0; i < m_tokens.size(); ++i) {
            FilterToken& lit = m_tokens[i];
            if (lit.kind != Tok::String)
                continue;
            FilterToken* prev = i > 0 ? &m_tokens[i - 1] : nullptr;
            if (prev && prev->kind == Tok::Keyword
                && (prev->out == u"LIKE" || prev->out == u"GLOB" || prev->out == u"ESCAPE"))
                continue;
            const Field* f = contextField(i, i);
            if (f && f->Kind() == ValueKind::Boolean) {
                lit.out = boolLiteral(lit.text, *f);
                continue;
            }
            if (isDateKind(f)) {
                lit.out = quoteLiteral(dateLiteral(lit.text, *f));
                continue;
            }
            if (prev && prev->kind == Tok::Op && lit.text.endsWith(u'*')
                && (prev->out == u"=" || prev->out == u"<>" || prev->out == u"!=")) {
                prev->out = prev->out == u"=" ? QStringLiteral("GLOB") : QStringLiteral("NOT GLOB");
                lit.out = globPrefix(lit.text.chopped(1));
            }
        }
    }

    static bool isTextOperand(const FilterToken& t)
    {
        return t.kind == Tok::String
            || (t.kind == Tok::Field && t.field->Kind() == ValueKind::Text);
    }

    void convertConcatenation()
    {
        for (size_t i = 1; i + 1 < m_tokens.size(); ++i) {
            FilterToken& t = m_tokens[i];
            if (t.kind == Tok::Op && t.out == u"+"
                && (isTextOperand(m_tokens[i - 1]) || isTextOperand(m_tokens[i + 1])))
                t.out = QStringLiteral("||");
        }
    }

    struct Frame {
        int id;
        bool function;
    };

    const QString& m_text;
    const DataSet& m_ds;
    const FormatSettings& m_fs;
    std::vector<FilterToken> m_tokens;
    std::vector<Frame> m_frames;
    int m_nextFrame = 0;
    int m_segment = 0;
};

} // namespace

QString FilterRewriter::rewrite(
    const QString& text, const DataSet& dataSet, const FormatSettings& settings)
{
    return Rewriter(text, dataSet, settings).run();
}

} // namespace plat
