#include "SqlIdentifier.h"

#include <algorithm>

namespace plat {

namespace {

bool isIdentStart(QChar c)
{
    return c.isLetter() || c == u'_';
}
bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// The end of a literal opened by `quote` at pos, with the quote doubled inside.
qsizetype skipQuoted(const QString& s, qsizetype pos, QChar close, bool backslash)
{
    const qsizetype n = s.size();
    qsizetype i = pos + 1;
    while (i < n) {
        const QChar c = s.at(i);
        if (backslash && c == u'\\') {
            i += 2;
            continue;
        }
        if (c == close) {
            if (i + 1 < n && s.at(i + 1) == close) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return n;
}

} // namespace

// The reserved words of a driver kind's dialect (SqlKeywords.cpp).
const QStringList* reservedWordsOf(DriverKind kind);

SqlSyntax sqlSyntaxOf(DriverKind kind)
{
    SqlSyntax s;
    s.reservedWords = reservedWordsOf(kind);
    switch (kind) {
    case DriverKind::MySQL:
        s.quoteOpen = s.quoteClose = u'`';
        s.backslashEscapes = true;
        s.hashComments = true;
        s.delimiterCommand = true;
        break;
    case DriverKind::MSSQL:
    case DriverKind::MSAccess:
        s.quoteOpen = u'[';
        s.quoteClose = u']';
        break;
    case DriverKind::SQLite:
        s.sqliteCompletion = true;
        break;
    case DriverKind::PostgreSQL:
        s.foldCase = SqlSyntax::IdentifierCase::Lower;
        s.dollarQuotes = true;
        break;
    case DriverKind::Firebird:
    case DriverKind::InterBase:
    case DriverKind::Oracle:
    case DriverKind::DB2:
        s.foldCase = SqlSyntax::IdentifierCase::Upper;
        break;
    default:
        break;
    }
    return s;
}

SqlSyntax sqlSyntaxOf(const QString& driverName)
{
    const DriverInfo* d = findDriver(driverName);
    return d ? sqlSyntaxOf(d->kind) : SqlSyntax {};
}

bool isReservedWord(const SqlSyntax& syntax, const QString& name)
{
    if (!syntax.reservedWords)
        return false;
    const QString upper = name.toUpper();
    const auto it
        = std::lower_bound(syntax.reservedWords->cbegin(), syntax.reservedWords->cend(), upper);
    return it != syntax.reservedWords->cend() && *it == upper;
}

QString quoteIdentifier(const QString& driverName, const QString& name)
{
    return quoteIdentifier(sqlSyntaxOf(driverName), name);
}

QString quoteIdentifier(const SqlSyntax& syntax, const QString& name)
{
    QString inner = name;
    inner.replace(syntax.quoteClose, QString(2, syntax.quoteClose));
    return syntax.quoteOpen + inner + syntax.quoteClose;
}

QString quoteIdentifierIfNeeded(const SqlSyntax& syntax, const QString& name)
{
    bool plain = !name.isEmpty() && isIdentStart(name.at(0));
    for (qsizetype i = 0; plain && i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (!(c.isLetterOrNumber() || c == u'_') || c.unicode() > 127)
            plain = false;
        else if (syntax.foldCase == SqlSyntax::IdentifierCase::Lower && c.isUpper())
            plain = false;
        else if (syntax.foldCase == SqlSyntax::IdentifierCase::Upper && c.isLower())
            plain = false;
    }
    return plain ? name : quoteIdentifier(syntax, name);
}

QString foldIdentifierCase(const SqlSyntax& syntax, const QString& name)
{
    switch (syntax.foldCase) {
    case SqlSyntax::IdentifierCase::Upper:
        return name.toUpper();
    case SqlSyntax::IdentifierCase::Lower:
        return name.toLower();
    case SqlSyntax::IdentifierCase::AsIs:
        break;
    }
    return name;
}

QString catalogTableName(const SqlSyntax& syntax, const QString& name)
{
    QStringList parts = splitQualifiedName(syntax, name.trimmed());
    for (QString& p : parts) {
        p = p.trimmed();
        if (!isQuotedIdentifier(syntax, p))
            p = quoteIdentifier(syntax, foldIdentifierCase(syntax, p));
    }
    return parts.join(u'.');
}

QString quoteQualifiedName(const SqlSyntax& syntax, const QString& name)
{
    QStringList parts = splitQualifiedName(syntax, name.trimmed());
    for (QString& p : parts)
        if (!isQuotedIdentifier(syntax, p))
            p = quoteIdentifier(syntax, p);
    return parts.join(u'.');
}

bool isQuotedIdentifier(const SqlSyntax& syntax, const QString& name)
{
    return name.size() >= 2 && name.front() == syntax.quoteOpen && name.back() == syntax.quoteClose;
}

QString unquoteIdentifier(const SqlSyntax& syntax, const QString& name)
{
    if (!isQuotedIdentifier(syntax, name))
        return name;
    QString inner = name.mid(1, name.size() - 2);
    inner.replace(QString(2, syntax.quoteClose), QString(syntax.quoteClose));
    return inner;
}

QStringList splitQualifiedName(const SqlSyntax& syntax, const QString& name)
{
    QStringList parts;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < name.size()) {
        const QChar c = name.at(i);
        if (c == syntax.quoteOpen) {
            i = skipQuoted(name, i, syntax.quoteClose, false);
            continue;
        }
        if (c == u'.') {
            parts << name.mid(start, i - start);
            start = i + 1;
        }
        ++i;
    }
    parts << name.mid(start);
    return parts;
}

qsizetype skipSqlNonCode(const QString& s, qsizetype pos, const SqlSyntax& syntax)
{
    const qsizetype n = s.size();
    if (pos >= n)
        return pos;
    const QChar c = s.at(pos);
    const QChar next = pos + 1 < n ? s.at(pos + 1) : QChar();
    if (c == u'\'')
        return skipQuoted(s, pos, u'\'', syntax.backslashEscapes);
    if (c == u'"')
        return skipQuoted(s, pos, u'"', syntax.backslashEscapes && syntax.quoteOpen != u'"');
    if (c == syntax.quoteOpen)
        return skipQuoted(s, pos, syntax.quoteClose, false);
    if ((c == u'-' && next == u'-') || (c == u'#' && syntax.hashComments)) {
        const qsizetype eol = s.indexOf(u'\n', pos);
        return eol < 0 ? n : eol;
    }
    if (c == u'/' && next == u'*') {
        const qsizetype end = s.indexOf(QStringLiteral("*/"), pos + 2);
        return end < 0 ? n : end + 2;
    }
    if (c == u'$' && syntax.dollarQuotes && (pos == 0 || !isIdentChar(s.at(pos - 1)))) {
        // $$ or $tag$ where the tag is a word that does not start with a digit ($1 is a
        // positional parameter, not a body).
        qsizetype j = pos + 1;
        if (j < n && isIdentStart(s.at(j)))
            while (j < n && (s.at(j).isLetterOrNumber() || s.at(j) == u'_'))
                ++j;
        if (j < n && s.at(j) == u'$') {
            const QString tag = s.mid(pos, j - pos + 1);
            const qsizetype end = s.indexOf(tag, j + 1);
            return end < 0 ? n : end + tag.size();
        }
    }
    return pos;
}

std::vector<std::pair<qsizetype, qsizetype>> sqlLiteralRanges(
    const QString& sql, const SqlSyntax& syntax)
{
    std::vector<std::pair<qsizetype, qsizetype>> out;
    qsizetype pos = 0;
    while (pos < sql.size()) {
        const qsizetype end = skipSqlNonCode(sql, pos, syntax);
        if (end > pos) {
            if (sql.at(pos) == u'\'')
                out.emplace_back(pos, end);
            pos = end;
        } else {
            ++pos;
        }
    }
    return out;
}

std::vector<SqlToken> sqlTokens(const QString& sql, const SqlSyntax& syntax)
{
    std::vector<SqlToken> out;
    int depth = 0;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    const auto wordChar
        = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; };
    while (i < n) {
        const qsizetype skip = skipSqlNonCode(sql, i, syntax);
        if (skip != i) {
            const QChar c = sql.at(i);
            if (c == syntax.quoteOpen)
                out.push_back({ SqlToken::Quoted, i, skip, depth });
            else if (c == u'\'' || c == u'"' || c == u'$')
                out.push_back({ SqlToken::Literal, i, skip, depth });
            i = skip;
            continue;
        }
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (wordChar(c)) {
            qsizetype j = i + 1;
            while (j < n && wordChar(sql.at(j)))
                ++j;
            out.push_back({ SqlToken::Word, i, j, depth });
            i = j;
        } else {
            if (c == u')')
                --depth;
            out.push_back({ SqlToken::Punct, i, i + 1, depth });
            if (c == u'(')
                ++depth;
            ++i;
        }
    }
    return out;
}

qsizetype sqlParameterEnd(const QString& sql, qsizetype pos)
{
    const qsizetype n = sql.size();
    const auto wordChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
    if (pos + 1 >= n || sql.at(pos) != u':'
        || !(sql.at(pos + 1).isLetter() || sql.at(pos + 1) == u'_'))
        return pos;
    if (pos > 0 && (sql.at(pos - 1) == u':' || wordChar(sql.at(pos - 1))))
        return pos;
    qsizetype j = pos + 1;
    while (j < n && wordChar(sql.at(j)))
        ++j;
    return j;
}

QString positionalSql(const QString& sql, const SqlSyntax& syntax,
    const std::function<QString(const QString&)>& take, QStringList& names)
{
    QString out;
    out.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype skip = skipSqlNonCode(sql, i, syntax);
        if (skip != i) {
            out += QStringView(sql).mid(i, skip - i);
            i = skip;
            continue;
        }
        const qsizetype j = sqlParameterEnd(sql, i);
        if (j != i) {
            const QString name = take(sql.mid(i + 1, j - i - 1));
            if (name.isNull()) {
                out += QStringView(sql).mid(i, j - i);
            } else {
                out += u'?';
                names << name;
            }
            i = j;
            continue;
        }
        out += sql.at(i);
        ++i;
    }
    return out;
}

} // namespace plat
