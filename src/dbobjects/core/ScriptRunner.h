#pragma once
// The run of a script of many statements on one connection in one transaction, as the script
// window does it: the text is split by plat::Script with the window's separator ("GO" lines
// by default), every statement runs, also after one failed, and the transaction is committed
// only when every statement ran. A failed statement or an exception rolls everything back.
//  - PostgreSQL aborts a transaction at its first failed statement: each statement runs under
//    a savepoint of its own, so that the statements after a failure still run and the log
//    names the one that failed.
//  - MariaDB/MySQL commit by themselves before and after a DDL statement: the runner starts
//    its transaction again behind each such statement, and when the run is rolled back the
//    log says which statements could not be undone.
// The log receives each statement as it is sent, "Error:" + the server's message for a
// failed one, "Command:" + each terminator command the splitter read, and a closing line.

#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

namespace plat {
class Connection;
}

namespace dbobjects {

// One variable of a script: every "<" + key + ">" becomes value.
using ScriptVariable = std::pair<QString, QString>;

// The variables applied in order, each a case-sensitive replace of "<key>"; a value is not
// searched again for its own key. Rows with an empty key change nothing.
QString applyVariables(const QString& text, const std::vector<ScriptVariable>& variables);

struct ScriptRunOutcome {
    int statements = 0;
    int errors = 0;
    bool committed = false;
    // The statements the server committed by itself although the run was rolled back.
    QStringList notUndone;
    bool ok() const { return committed; }
};

class ScriptRunner {
public:
    explicit ScriptRunner(plat::Connection& connection);

    // "GO" (the default) for blocks between GO lines, ";" or any other terminator.
    QString Separator = QStringLiteral("GO");
    std::function<void(const QString& line)> OnLog;
    std::function<void(int done, int total)> OnProgress;

    // Runs text (variables already applied). Throws only what is not a statement's failure
    // (the connection cannot be opened, a transaction is already active, a commit fails),
    // after rolling back.
    ScriptRunOutcome Run(const QString& text);

private:
    plat::Connection& m_connection;
    void log(const QString& line) const;
};

} // namespace dbobjects
