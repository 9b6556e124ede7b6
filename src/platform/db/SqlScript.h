#pragma once
// A script of SQL statements run on a Connection, one after the other. The text is split at
// the statement terminator, ";" by default, wherever it stands outside string literals,
// quoted names, comments (-- and /* */) and PostgreSQL dollar-quoted bodies; at a line that
// holds only "GO" (MS SQL style); and the terminator itself changes where the script says so:
// Firebird/isql's "SET TERM ^ ;" (and back with "SET TERM ; ^"), and the MySQL/MariaDB
// client's "DELIMITER //" line. Those commands are read by the splitter, never sent to the
// server. Statements that hold only comments are dropped.
//
// Separator: the terminator a script starts with, ";" by default. With "GO" the script's
// statements are the blocks between lines that hold only "GO": a ";" inside a block is text
// (a trigger or procedure body), and one ";" that ends a block is left out, as the servers
// take one statement without it. Any other text is the terminator itself ("^", "//").
//
// Parameters: each statement binds the ":name" placeholders whose names are in Params();
// other ":word" texts (PSQL variables in a procedure body) stay as they are.
//
// Errors: a failing statement is reported through OnError and in the result (its index,
// first line, text and the driver's message). With ContinueOnError the run goes on with the
// next statement; without it, it stops there. Statements run inside the connection's
// transaction when one is active, each committing by itself otherwise.

#include "platform/db/SqlIdentifier.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <vector>

namespace plat {

class Connection;

struct ScriptStatement {
    int index = 0; // 0-based position among the script's statements
    int line = 0; // 1-based line of the script where the statement's text starts
    QString text;
};

struct ScriptFailure {
    int index = 0;
    int line = 0;
    QString statement;
    QString message;
};

struct ScriptResult {
    int statementCount = 0; // statements in the script
    int executed = 0; // statements that ran without error
    std::vector<ScriptFailure> failures;
    bool stopped = false; // the run ended at a failure before the last statement
    bool ok() const { return failures.empty(); }
};

class Script {
public:
    using ErrorEvent = std::function<void(const ScriptFailure&)>;

    explicit Script(Connection& connection);

    const QString& SQL() const { return m_sql; }
    void setSQL(const QString& text) { m_sql = text; }
    QVariantMap& Params() { return m_params; }
    const QString& Separator() const { return m_separator; }
    void setSeparator(const QString& separator) { m_separator = separator; }
    bool ContinueOnError() const { return m_continueOnError; }
    void setContinueOnError(bool v) { m_continueOnError = v; }
    ErrorEvent OnError;

    // The statements the text holds for the connection's driver.
    std::vector<ScriptStatement> statements() const;
    // Runs the statements; failing statements do not throw (see the result). Throws
    // DatabaseError only when the connection cannot be opened.
    ScriptResult ExecuteAll();

    static std::vector<ScriptStatement> split(const QString& text, const SqlSyntax& syntax);
    // The same with a separator of the script's own (see above); hostCommands, when given,
    // receives the terminator commands ("SET TERM ^ ;", "DELIMITER //") that the splitter
    // read and did not send.
    static std::vector<ScriptStatement> split(const QString& text, const SqlSyntax& syntax,
        const QString& separator, QStringList* hostCommands = nullptr);
    // True when separator names the "GO" line form (any case, blanks around it ignored).
    static bool isGoSeparator(const QString& separator);

private:
    Connection& m_connection;
    QString m_sql;
    QVariantMap m_params;
    QString m_separator = QStringLiteral(";");
    bool m_continueOnError = false;
};

} // namespace plat
