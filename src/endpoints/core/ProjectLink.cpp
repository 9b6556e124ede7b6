#include "endpoints/core/ProjectLink.h"

#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/TextMarks.h"
#include "platform/ui/LangText.h"

#include <QFileInfo>

#include <algorithm>
#include <vector>

using plat::FieldType;

ProjectLink::~ProjectLink() = default;

bool ProjectLink::EditPath(int side, const QString& message, const QString& path)
{
    Q_UNUSED(side);
    Q_UNUSED(message);
    Q_UNUSED(path);
    return false;
}

bool ProjectLink::CheckAnalisi(bool show)
{
    Q_UNUSED(show);
    return false;
}

QVariant ProjectLink::CheckSubRegoleOrg(
    TFDBatchMoveMappingItemQV* item, const QVariant& value, const QString& originField)
{
    Q_UNUSED(item);
    Q_UNUSED(originField);
    return value;
}

void ProjectLink::WriteTableJSONArray(plat::DataSet* dataSet, const QString& fileName)
{
    Q_UNUSED(dataSet);
    throw plat::FileError(fileName,
        plat::txt("ProjectLink_NoJson", "L'esportazione JSON non è disponibile: %1").arg(fileName));
}

bool ProjectLink::CheckValidDatabase(const QString& path) const
{
    const QString p = FixVarSost(path);
    return !p.isEmpty() && QFileInfo::exists(p);
}

QString ProjectLink::VarValue(const QString& stored)
{
    const qsizetype semi = stored.indexOf(QLatin1Char(';'));
    return semi < 0 ? stored : stored.left(semi);
}

namespace {

bool nameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

} // namespace

qsizetype ProjectLink::IndexOfVarName(const QString& text, const QString& name, qsizetype from)
{
    if (name.isEmpty())
        return -1;
    const bool wordStart = nameChar(name.front());
    const bool wordEnd = nameChar(name.back());
    for (qsizetype at = text.indexOf(name, from, Qt::CaseSensitive); at >= 0;
         at = text.indexOf(name, at + 1, Qt::CaseSensitive)) {
        const qsizetype end = at + name.size();
        if (wordStart && at > 0 && nameChar(text.at(at - 1)))
            continue;
        if (wordEnd && end < text.size() && nameChar(text.at(end)))
            continue;
        return at;
    }
    return -1;
}

QString ProjectLink::ReplaceVarName(const QString& text, const QString& name, const QString& value)
{
    qsizetype at = IndexOfVarName(text, name);
    if (at < 0)
        return text;
    QString out;
    qsizetype from = 0;
    while (at >= 0) {
        out += QStringView(text).mid(from, at - from);
        out += value;
        from = at + name.size();
        at = IndexOfVarName(text, name, from);
    }
    out += QStringView(text).mid(from);
    return out;
}

QString ProjectLink::FixQueryText(const QString& text, bool toOneLine)
{
    QString out = text;
    if (toOneLine)
        out.replace(QLatin1String("\r\n"), QString(plat::marks::LineBreak));
    else
        out.replace(plat::marks::LineBreak, QLatin1String("\r\n"));
    return out;
}

namespace {

using plat::SqlToken;

// The outermost level of a SELECT statement as its tokens give it, for the helpers that put
// a condition or a row limit into it. Keywords are found ignoring case at their own
// parenthesis depth, never inside a literal, a quoted name or a comment; the text itself is
// only ever added to, so names, quoted names and literals keep their letters.
class SelectText {
public:
    SelectText(const QString& sql, const plat::SqlSyntax& syntax)
        : m_sql(sql)
        , m_tokens(plat::sqlTokens(sql, syntax))
    {
        // A closing ";" (or several) is not part of the statement.
        m_count = m_tokens.size();
        while (m_count > 0 && m_tokens[m_count - 1].depth == 0
            && m_tokens[m_count - 1].isPunct(m_sql, u';'))
            --m_count;
    }

    bool empty() const { return m_count == 0; }
    // Where the statement's code ends: behind its last token, before a closing ";", a
    // trailing comment or blanks.
    qsizetype codeEnd() const { return m_count == 0 ? 0 : m_tokens[m_count - 1].end; }

    // The SELECTs joined by UNION, INTERSECT, EXCEPT or MINUS at depth: [first, last) token
    // ranges.
    std::vector<std::pair<size_t, size_t>> branches(size_t first, size_t last, int depth) const
    {
        std::vector<std::pair<size_t, size_t>> out;
        size_t from = first;
        for (size_t i = first; i < last; ++i) {
            if (m_tokens[i].depth == depth && isSetOperator(i)) {
                out.emplace_back(from, i);
                from = i + 1;
                // UNION ALL, UNION DISTINCT
                if (from < last && (word(from, "ALL") || word(from, "DISTINCT")))
                    ++from;
            }
        }
        out.emplace_back(from, last);
        return out;
    }
    size_t count() const { return m_count; }
    const SqlToken& at(size_t i) const { return m_tokens[i]; }

    bool word(size_t i, const char* keyword) const
    {
        return i < m_count && m_tokens[i].isWord(m_sql, QLatin1String(keyword));
    }
    // The index of the ")" that closes the "(" at open.
    size_t closing(size_t open, size_t last) const
    {
        for (size_t i = open + 1; i < last; ++i)
            if (m_tokens[i].depth == m_tokens[open].depth && m_tokens[i].isPunct(m_sql, u')'))
                return i;
        return last;
    }
    // The first token in [from, last) at depth that is keyword (a reserved word: SELECT,
    // WHERE), or last.
    size_t find(size_t from, size_t last, int depth, const char* keyword) const
    {
        for (size_t i = from; i < last; ++i)
            if (m_tokens[i].depth == depth && word(i, keyword))
                return i;
        return last;
    }
    // The same for a word that may also be a name (LIMIT, ROWS): only where it is used as
    // a keyword.
    size_t findClause(size_t from, size_t last, int depth, const char* keyword) const
    {
        for (size_t i = from; i < last; ++i)
            if (m_tokens[i].depth == depth && word(i, keyword) && usedAsKeyword(i))
                return i;
        return last;
    }
    // The first clause in [from, last) at depth that ends a WHERE condition (GROUP BY,
    // HAVING, WINDOW, ORDER BY, LIMIT, OFFSET, FETCH, ROWS, PLAN, FOR UPDATE), or last.
    size_t conditionEnd(size_t from, size_t last, int depth) const
    {
        for (size_t i = from; i < last; ++i)
            if (m_tokens[i].depth == depth && endsCondition(i))
                return i;
        return last;
    }

    // The statement's SELECT at depth in [first, last) (behind a WITH list), or last.
    size_t selectOf(size_t first, size_t last, int depth) const
    {
        return find(first, last, depth, "SELECT");
    }

    bool endsCondition(size_t i) const
    {
        if (!usedAsKeyword(i))
            return false;
        if (word(i, "GROUP") || word(i, "ORDER"))
            return word(i + 1, "BY");
        if (word(i, "FETCH"))
            return word(i + 1, "FIRST") || word(i + 1, "NEXT");
        if (word(i, "FOR"))
            return word(i + 1, "UPDATE") || word(i + 1, "SHARE") || word(i + 1, "NO")
                || word(i + 1, "KEY") || word(i + 1, "READ");
        static const char* const kClauses[]
            = { "HAVING", "WINDOW", "LIMIT", "OFFSET", "ROWS", "PLAN" };
        for (const char* k : kClauses)
            if (word(i, k))
                return true;
        return false;
    }

private:
    bool isSetOperator(size_t i) const
    {
        return usedAsKeyword(i)
            && (word(i, "UNION") || word(i, "INTERSECT") || word(i, "EXCEPT") || word(i, "MINUS"));
    }
    // A word that stands where a clause can begin: not an operand of an operator, a comma
    // or a keyword that wants an operand, nor followed by an operator (a column called
    // "rows" or "offset" stays a name).
    bool usedAsKeyword(size_t i) const
    {
        static const QString kOperators = QStringLiteral("=<>!+-*/%|,.");
        if (i + 1 < m_count && m_tokens[i + 1].kind == SqlToken::Punct
            && (kOperators.contains(m_sql.at(m_tokens[i + 1].begin))
                || m_sql.at(m_tokens[i + 1].begin) == u')'))
            return false;
        if (i == 0)
            return true;
        const SqlToken& before = m_tokens[i - 1];
        if (before.kind == SqlToken::Punct)
            return !kOperators.contains(m_sql.at(before.begin)) && m_sql.at(before.begin) != u'(';
        static const char* const kOperandBefore[]
            = { "WHERE", "AND", "OR", "NOT", "SELECT", "BY", "ON", "AS", "DISTINCT", "IS", "LIKE",
                  "IN", "BETWEEN", "WHEN", "THEN", "ELSE", "HAVING", "SET" };
        for (const char* k : kOperandBefore)
            if (word(i - 1, k))
                return false;
        return true;
    }

    const QString& m_sql;
    std::vector<SqlToken> m_tokens;
    size_t m_count = 0;
};

// Text insertions into a statement, applied from the end so that the places found stay
// valid; insertions at one place follow each other in the order they were made.
class Edits {
public:
    void insert(qsizetype at, const QString& text) { m_edits.push_back({ at, text }); }
    QString applied(QString sql) const
    {
        std::vector<size_t> order(m_edits.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(), [this](size_t a, size_t b) {
            return m_edits[a].first != m_edits[b].first ? m_edits[a].first > m_edits[b].first
                                                        : a > b;
        });
        for (const size_t i : order)
            sql.insert(m_edits[i].first, m_edits[i].second);
        return sql;
    }
    bool empty() const { return m_edits.empty(); }

private:
    std::vector<std::pair<qsizetype, QString>> m_edits;
};

bool blankBefore(const QString& sql, qsizetype at)
{
    return at == 0 || sql.at(at - 1).isSpace();
}

// Combines condition with the WHERE of the SELECT of the branch [first, last) at depth:
// "WHERE (old) AND (condition)", or with conditionFirst "WHERE (condition) AND (old)"; a
// SELECT without WHERE gets "WHERE condition" before its first clause that follows a
// condition, else behind its code. False when the branch has no SELECT.
bool addCondition(const QString& sql, const SelectText& st, size_t first, size_t last, int depth,
    const QString& condition, bool conditionFirst, Edits& edits)
{
    // The no-row condition is written in brackets also where it stands alone.
    const QString alone
        = conditionFirst ? QLatin1Char('(') + condition + QLatin1Char(')') : condition;
    const size_t select = st.selectOf(first, last, depth);
    if (select >= last)
        return false;
    const size_t where = st.find(select + 1, last, depth, "WHERE");
    const size_t clause = st.conditionEnd(where < last ? where + 1 : select + 1, last, depth);
    if (where < last && where + 1 < clause) {
        const qsizetype begin = st.at(where + 1).begin;
        const qsizetype end = st.at(clause - 1).end;
        if (conditionFirst) {
            edits.insert(begin, QLatin1Char('(') + condition + QStringLiteral(") AND ("));
            edits.insert(end, QStringLiteral(")"));
        } else {
            edits.insert(begin, QStringLiteral("("));
            edits.insert(end, QStringLiteral(") AND (") + condition + QLatin1Char(')'));
        }
        return true;
    }
    if (where < last) // a WHERE with nothing behind it: the text is broken anyway
        return true;
    if (clause < last) {
        const qsizetype at = st.at(clause).begin;
        edits.insert(at,
            (blankBefore(sql, at) ? QString() : QStringLiteral(" ")) + QStringLiteral("WHERE ")
                + alone + QLatin1Char(' '));
    } else {
        edits.insert(st.at(last - 1).end, QStringLiteral(" WHERE ") + alone);
    }
    return true;
}

// The no-row condition in every SELECT of [first, last) at depth, parenthesized SELECTs of a
// UNION included.
void addNoRowCondition(
    const QString& sql, const SelectText& st, size_t first, size_t last, int depth, Edits& edits)
{
    for (const auto& [b, e] : st.branches(first, last, depth)) {
        if (b >= e)
            continue;
        if (st.at(b).isPunct(sql, u'(')) {
            const size_t close = st.closing(b, e);
            addNoRowCondition(sql, st, b + 1, close, depth + 1, edits);
            continue;
        }
        addCondition(sql, st, b, e, depth, QStringLiteral("1 = -1"), true, edits);
    }
}

// The statement as the derived table of a SELECT that limits its rows: for a statement whose
// outermost level a clause cannot limit as a whole (a UNION, a limit of its own).
QString wrapped(const QString& sql, const SelectText& st, const QString& head, const QString& tail)
{
    const qsizetype end = st.codeEnd();
    return head + QStringLiteral(" * FROM (") + sql.left(end) + QStringLiteral(") LIMITED_ROWS")
        + tail + sql.mid(end);
}

} // namespace

QString ProjectLink::ChangeQueryToOpenOnlyField(const QString& sql, const plat::SqlSyntax& syntax)
{
    const SelectText st(sql, syntax);
    if (st.empty())
        return sql + QStringLiteral(" WHERE (1 = -1)");
    Edits edits;
    addNoRowCondition(sql, st, 0, st.count(), 0, edits);
    if (edits.empty()) // not a SELECT: the condition goes behind it, as it always did
        edits.insert(st.codeEnd(), QStringLiteral(" WHERE (1 = -1)"));
    return edits.applied(sql);
}

QString ProjectLink::LimitRecord(
    const QString& sql, const QString& clause, int position, const plat::SqlSyntax& syntax)
{
    if (position < 1 || position > 3)
        return sql;
    const SelectText st(sql, syntax);
    const QString bare = clause.trimmed();
    if (st.empty() || bare.isEmpty())
        return sql;
    const size_t n = st.count();
    const auto branches = st.branches(0, n, 0);
    const bool compound = branches.size() > 1 || st.at(0).isPunct(sql, u'(');
    const size_t select = st.selectOf(0, n, 0);
    if (select >= n && !compound)
        return sql; // not a SELECT

    // A limit of the statement's own at its outermost level: the new one limits its rows.
    const bool ownLimit = st.findClause(0, n, 0, "LIMIT") < n || st.findClause(0, n, 0, "FETCH") < n
        || st.findClause(0, n, 0, "ROWS") < n
        || (select < n
            && (st.word(select + 1, "FIRST") || st.word(select + 1, "SKIP")
                || st.word(select + 1, "TOP")
                || ((st.word(select + 1, "DISTINCT") || st.word(select + 1, "ALL"))
                    && st.word(select + 2, "TOP"))));

    Edits edits;
    switch (position) {
    case 1: {
        // FIRST n before DISTINCT (Firebird), TOP n behind it (SQL Server); a UNION is
        // limited as a whole.
        if (compound || ownLimit)
            return wrapped(sql, st, QStringLiteral("SELECT ") + bare, QString());
        size_t after = select;
        if (bare.startsWith(QLatin1String("TOP"), Qt::CaseInsensitive)
            && (st.word(select + 1, "DISTINCT") || st.word(select + 1, "ALL")))
            after = select + 1;
        edits.insert(st.at(after).end, QLatin1Char(' ') + bare);
        break;
    }
    case 2:
        if (compound || ownLimit)
            return wrapped(sql, st, QStringLiteral("SELECT"), QStringLiteral(" WHERE ") + bare);
        addCondition(sql, st, 0, n, 0, bare, false, edits);
        break;
    case 3: {
        if (ownLimit)
            return wrapped(sql, st, QStringLiteral("SELECT"), QLatin1Char(' ') + bare);
        // Before an OFFSET or a FOR UPDATE of the outermost level, else behind the code.
        size_t before = n;
        for (size_t i = select < n ? select : 0; i < n; ++i)
            if (st.at(i).depth == 0 && (st.word(i, "OFFSET") || st.word(i, "FOR"))
                && st.endsCondition(i)) {
                before = i;
                break;
            }
        if (before < n) {
            const qsizetype at = st.at(before).begin;
            edits.insert(at,
                (blankBefore(sql, at) ? QString() : QStringLiteral(" ")) + bare + QLatin1Char(' '));
        } else if (st.codeEnd() < sql.size() && sql.mid(st.codeEnd()).trimmed().isEmpty()) {
            // Only blanks or line ends behind the code: the clause goes at the end, where the
            // query window puts it behind its last line.
            return sql + bare;
        } else {
            edits.insert(st.codeEnd(), QLatin1Char(' ') + bare);
        }
        break;
    }
    }
    return edits.applied(sql);
}

int ProjectLink::GetTipoCampo(FieldType type)
{
    switch (type) {
    case FieldType::ftString:
    case FieldType::ftMemo:
    case FieldType::ftFmtMemo:
    case FieldType::ftFixedChar:
    case FieldType::ftWideString:
    case FieldType::ftFixedWideChar:
    case FieldType::ftWideMemo:
        return 0;
    // ftSingle counts as an integer and ftVarBytes as a decimal: the query builder keeps
    // the same table, and stored rules rely on both.
    case FieldType::ftSmallint:
    case FieldType::ftInteger:
    case FieldType::ftWord:
    case FieldType::ftAutoInc:
    case FieldType::ftLargeint:
    case FieldType::ftLongWord:
    case FieldType::ftShortint:
    case FieldType::ftSingle:
        return 1;
    case FieldType::ftDate:
    case FieldType::ftTime:
    case FieldType::ftDateTime:
    case FieldType::ftTimeStamp:
    case FieldType::ftOraTimeStamp:
    case FieldType::ftTimeStampOffset:
        return 2;
    case FieldType::ftBoolean:
        return 3;
    case FieldType::ftFloat:
    case FieldType::ftCurrency:
    case FieldType::ftBCD:
    case FieldType::ftVarBytes:
    case FieldType::ftFMTBcd:
        return 5;
    case FieldType::ftBlob:
    case FieldType::ftGraphic:
    case FieldType::ftParadoxOle:
    case FieldType::ftDBaseOle:
    case FieldType::ftTypedBinary:
    case FieldType::ftOraBlob:
    case FieldType::ftOraClob:
    case FieldType::ftStream:
    case FieldType::ftObject:
        return 6;
    default:
        return 7;
    }
}

int ProjectLink::GetTipoCampo(const plat::Field& field)
{
    return GetTipoCampo(field.DataType());
}
