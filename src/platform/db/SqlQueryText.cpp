#include "platform/db/SqlQueryText.h"

#include "platform/db/SqlIdentifier.h"

namespace plat {

namespace {

// The first word of the code at pos (blanks and comments skipped), upper-cased; pos moves
// behind it.
QString nextWord(const QString& sql, qsizetype& pos, const SqlSyntax& syntax)
{
    for (;;) {
        while (pos < sql.size() && sql.at(pos).isSpace())
            ++pos;
        const qsizetype after = skipSqlNonCode(sql, pos, syntax);
        if (after == pos)
            break;
        pos = after;
    }
    const qsizetype start = pos;
    while (pos < sql.size() && (sql.at(pos).isLetterOrNumber() || sql.at(pos) == u'_'))
        ++pos;
    return sql.mid(start, pos - start).toUpper();
}

} // namespace

bool isRowQueryText(const QString& sql)
{
    const SqlSyntax syntax = sqlSyntaxOf(QString());
    qsizetype pos = 0;
    const QString first = nextWord(sql, pos, syntax);
    if (first == QLatin1String("SELECT"))
        return true;
    if (first != QLatin1String("WITH"))
        return false;
    // The main statement is the first word outside every parenthesis after the common table
    // expressions ("name AS (...)", "name (cols) AS (...)", separated by commas).
    int depth = 0;
    while (pos < sql.size()) {
        const qsizetype after = skipSqlNonCode(sql, pos, syntax);
        if (after != pos) {
            pos = after;
            continue;
        }
        const QChar c = sql.at(pos);
        if (c == u'(') {
            ++depth;
            ++pos;
        } else if (c == u')') {
            --depth;
            ++pos;
        } else if (depth == 0 && (c.isLetter() || c == u'_')) {
            const QString w = nextWord(sql, pos, syntax);
            if (w == QLatin1String("SELECT"))
                return true;
            if (w == QLatin1String("INSERT") || w == QLatin1String("UPDATE")
                || w == QLatin1String("DELETE") || w == QLatin1String("MERGE"))
                return false;
        } else {
            ++pos;
        }
    }
    return false;
}

} // namespace plat
