#include "dbobjects/core/ScriptRunner.h"

#include "platform/db/Connection.h"
#include "platform/db/SqlScript.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"

namespace dbobjects {

namespace {

// MariaDB/MySQL statements that end the transaction by themselves (the server commits before
// running them): schema changes, locks and the table tools.
bool commitsByItself(const QString& statement)
{
    static const QStringList words
        = { QStringLiteral("CREATE"), QStringLiteral("ALTER"), QStringLiteral("DROP"),
              QStringLiteral("RENAME"), QStringLiteral("TRUNCATE"), QStringLiteral("GRANT"),
              QStringLiteral("REVOKE"), QStringLiteral("LOCK"), QStringLiteral("UNLOCK"),
              QStringLiteral("ANALYZE"), QStringLiteral("OPTIMIZE"), QStringLiteral("REPAIR"),
              QStringLiteral("FLUSH"), QStringLiteral("INSTALL"), QStringLiteral("UNINSTALL") };
    const QStringList head
        = statement.simplified().section(u' ', 0, 1).toUpper().split(u' ', Qt::SkipEmptyParts);
    if (head.isEmpty() || !words.contains(head[0]))
        return false;
    // A temporary table lives in the session and leaves the transaction alone.
    return !(head.size() > 1 && head[1] == QLatin1String("TEMPORARY"));
}

QString firstLine(const QString& statement)
{
    return statement.section(u'\n', 0, 0).trimmed();
}

} // namespace

QString applyVariables(const QString& text, const std::vector<ScriptVariable>& variables)
{
    QString out = text;
    for (const auto& [key, value] : variables) {
        if (key.isEmpty())
            continue;
        out.replace(u'<' + key + u'>', value, Qt::CaseSensitive);
    }
    return out;
}

ScriptRunner::ScriptRunner(plat::Connection& connection)
    : m_connection(connection)
{
}

void ScriptRunner::log(const QString& line) const
{
    if (OnLog)
        OnLog(line);
}

ScriptRunOutcome ScriptRunner::Run(const QString& text)
{
    plat::Connection& c = m_connection;
    // Each failing statement is told in the run's log, and a failure to connect is thrown to
    // the caller: the connection's own handler would show each of them a second time.
    const plat::ErrorsToCaller quiet(c);
    if (!c.Connected())
        c.Open();
    const plat::DriverKind kind = c.driver().kind;
    QStringList commands;
    const std::vector<plat::ScriptStatement> list
        = plat::Script::split(text, plat::sqlSyntaxOf(kind), Separator, &commands);
    for (const QString& command : commands)
        log(QStringLiteral("Command:") + command);
    ScriptRunOutcome outcome;
    outcome.statements = int(list.size());
    const bool savepoints = kind == plat::DriverKind::PostgreSQL;
    const bool selfCommitting = kind == plat::DriverKind::MySQL;
    const QString savepoint = QStringLiteral("calpurna_script");
    QStringList committedSoFar; // MariaDB: statements run since the last self-commit
    c.StartTransaction();
    try {
        int done = 0;
        for (const plat::ScriptStatement& s : list) {
            log(s.text);
            const bool selfCommit = selfCommitting && commitsByItself(s.text);
            if (savepoints)
                c.ExecSQL(QStringLiteral("SAVEPOINT ") + savepoint);
            try {
                c.ExecSQL(s.text);
                if (savepoints)
                    c.ExecSQL(QStringLiteral("RELEASE SAVEPOINT ") + savepoint);
                committedSoFar << firstLine(s.text);
            } catch (const plat::DatabaseError& e) {
                ++outcome.errors;
                log(QStringLiteral("Error:") + e.message());
                if (savepoints)
                    c.ExecSQL(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint);
            }
            if (selfCommit) {
                // The server committed what ran before it (and the statement itself): the
                // rest of the script goes on in a transaction of its own.
                outcome.notUndone << committedSoFar;
                committedSoFar.clear();
                c.Commit();
                c.StartTransaction();
            }
            if (OnProgress)
                OnProgress(++done, outcome.statements);
        }
        if (outcome.errors > 0) {
            c.Rollback();
            log(plat::txt("TScriptDlg_RolledBack", "Errori: %1. Transazione annullata")
                    .arg(outcome.errors));
            for (const QString& s : outcome.notUndone)
                log(plat::txt(
                    "TScriptDlg_NotUndone", "Non annullata, il server l'ha confermata da sé: %1")
                        .arg(s));
        } else {
            c.Commit();
            outcome.committed = true;
            outcome.notUndone.clear();
            log(plat::txt("TScriptDlg_Committed", "Script eseguito: %1 istruzioni")
                    .arg(outcome.statements));
        }
    } catch (...) {
        if (c.InTransaction()) {
            try {
                c.Rollback();
            } catch (const plat::Error&) {
                // The first error is the one to report.
            }
        }
        throw;
    }
    return outcome;
}

} // namespace dbobjects
