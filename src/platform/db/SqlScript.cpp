#include "SqlScript.h"

#include "platform/db/Connection.h"
#include "platform/rtl/Error.h"

#include <QRegularExpression>
#include <sqlite3.h>

namespace plat {

namespace {

bool isComment(const QString& s, qsizetype pos, const SqlSyntax& syn)
{
    const QChar c = s.at(pos);
    const QChar next = pos + 1 < s.size() ? s.at(pos + 1) : QChar();
    return (c == u'-' && next == u'-') || (c == u'/' && next == u'*')
        || (c == u'#' && syn.hashComments);
}

// The first position in [from, to) that is neither blank nor inside a comment; to when the
// range holds no code.
qsizetype codeStart(const QString& s, qsizetype from, qsizetype to, const SqlSyntax& syn)
{
    qsizetype i = from;
    while (i < to) {
        if (s.at(i).isSpace()) {
            ++i;
        } else if (isComment(s, i, syn)) {
            i = skipSqlNonCode(s, i, syn);
        } else {
            return i;
        }
    }
    return to;
}

} // namespace

Script::Script(Connection& connection)
    : m_connection(connection)
{
}

std::vector<ScriptStatement> Script::split(const QString& text, const SqlSyntax& syn)
{
    return split(text, syn, QStringLiteral(";"));
}

bool Script::isGoSeparator(const QString& separator)
{
    return separator.trimmed().compare(QLatin1String("GO"), Qt::CaseInsensitive) == 0;
}

std::vector<ScriptStatement> Script::split(
    const QString& text, const SqlSyntax& syn, const QString& separator, QStringList* hostCommands)
{
    static const QRegularExpression setTerm(
        QStringLiteral("^SET\\s+TERM\\s+(\\S+)\\s*$"), QRegularExpression::CaseInsensitiveOption);
    std::vector<ScriptStatement> out;
    const bool goBlocks = isGoSeparator(separator);
    // Empty in the GO form: only the GO lines (and a terminator the script sets) end a block.
    QString terminator = goBlocks       ? QString()
        : separator.trimmed().isEmpty() ? QStringLiteral(";")
                                        : separator.trimmed();
    const qsizetype n = text.size();
    qsizetype stmtStart = 0;
    qsizetype pos = 0;
    qsizetype lineNo = 1; // line of pos
    qsizetype countedUpTo = 0; // newlines before this position are counted in lineNo
    // Statements are found in text order, so the line count only moves forward.
    const auto lineOf = [&](qsizetype at) {
        lineNo += QStringView(text).mid(countedUpTo, at - countedUpTo).count(u'\n');
        countedUpTo = at;
        return int(lineNo);
    };
    // Ends the statement [stmtStart, end): a terminator change, a statement, or nothing.
    const auto finish = [&](qsizetype end) {
        const qsizetype start = codeStart(text, stmtStart, end, syn);
        if (start >= end)
            return;
        QString body = text.mid(start, end - start).trimmed();
        const auto m = setTerm.match(body);
        if (m.hasMatch()) {
            terminator = m.captured(1);
            if (hostCommands)
                *hostCommands << body;
            return;
        }
        if (goBlocks && terminator.isEmpty() && body.endsWith(u';')) {
            body.chop(1);
            body = body.trimmed();
            if (body.isEmpty())
                return;
        }
        out.push_back({ int(out.size()), lineOf(start), body });
    };
    while (pos < n) {
        if (pos == 0 || text.at(pos - 1) == u'\n') {
            qsizetype eol = text.indexOf(u'\n', pos);
            if (eol < 0)
                eol = n;
            const QString line = text.mid(pos, eol - pos).trimmed();
            if (line.compare(QLatin1String("GO"), Qt::CaseInsensitive) == 0) {
                finish(pos);
                pos = stmtStart = qMin(eol + 1, n);
                continue;
            }
            if (syn.delimiterCommand && codeStart(text, stmtStart, pos, syn) >= pos
                && line.startsWith(QLatin1String("DELIMITER "), Qt::CaseInsensitive)) {
                const QString d = line.mid(10).trimmed();
                if (!d.isEmpty())
                    terminator = d;
                if (hostCommands)
                    *hostCommands << line;
                pos = stmtStart = qMin(eol + 1, n);
                continue;
            }
        }
        const qsizetype skip = skipSqlNonCode(text, pos, syn);
        if (skip != pos) {
            pos = skip;
            continue;
        }
        if (!terminator.isEmpty() && QStringView(text).mid(pos, terminator.size()) == terminator
            && !(syn.sqliteCompletion && terminator == QLatin1String(";")
                && !sqlite3_complete(
                    text.mid(stmtStart, pos + 1 - stmtStart).toUtf8().constData()))) {
            finish(pos);
            pos += terminator.size();
            stmtStart = pos;
            continue;
        }
        ++pos;
    }
    finish(n);
    return out;
}

std::vector<ScriptStatement> Script::statements() const
{
    return split(m_sql, sqlSyntaxOf(m_connection.driver().kind), m_separator);
}

ScriptResult Script::ExecuteAll()
{
    if (!m_connection.Connected())
        m_connection.Open();
    const std::vector<ScriptStatement> list = statements();
    ScriptResult result;
    result.statementCount = int(list.size());
    for (const ScriptStatement& s : list) {
        try {
            m_connection.ExecSQL(s.text, m_params);
            ++result.executed;
        } catch (const DatabaseError& e) {
            const ScriptFailure failure { s.index, s.line, s.text, e.message() };
            result.failures.push_back(failure);
            if (OnError)
                OnError(failure);
            if (!m_continueOnError) {
                result.stopped = s.index + 1 < result.statementCount;
                break;
            }
        }
    }
    return result;
}

} // namespace plat
