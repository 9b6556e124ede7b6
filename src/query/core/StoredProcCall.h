#pragma once
// A stored procedure (or function) of a database, called with bound values: its parameters
// read from the server's catalogue, the inputs bound, the call run, and the output and
// result values read back.
//
// How each server is called: PostgreSQL "CALL p(...)" for a procedure (its OUT and INOUT
// values come back as a row), "SELECT * FROM f(...)" for a function with OUT parameters and
// "SELECT f(...)" for one returning a value (the "Result" parameter); MariaDB and MySQL
// "CALL p(...)" with session variables for the OUT and INOUT parameters, read back after
// the call, and "SELECT f(...)" for a function; Firebird "EXECUTE PROCEDURE p(...)", whose
// reply row holds the outputs. Input values are always bound, never written into the text;
// the procedure's name is quoted part by part as the server's rules ask. SQLite has no
// stored procedures.
//
// Errors: a procedure the catalogue does not hold, or a server whose catalogue is not read,
// throws plat::DatabaseError naming it; the server's errors pass as they are.

#include <QString>
#include <QVariant>
#include <vector>

namespace plat {
class Connection;
enum class FieldType : unsigned char;
} // namespace plat

class StoredProcCall {
public:
    enum class Direction { Input, Output, InputOutput, Result };
    struct Param {
        QString name;
        Direction direction = Direction::Input;
        plat::FieldType dataType {};
        QString typeName; // the server's own type name
        QVariant value; // the bound value of an input; the value read back of an output
        bool isOutput() const { return direction != Direction::Input; }
        bool isInput() const
        {
            return direction == Direction::Input || direction == Direction::InputOutput;
        }
    };

    StoredProcCall(plat::Connection& connection, QString procedure);

    const QString& ProcedureName() const { return m_name; }
    plat::Connection& connection() const { return m_connection; }
    // Reads the parameters from the catalogue (the connection is opened when closed).
    void Prepare();
    bool Prepared() const { return m_prepared; }
    std::vector<Param>& Params() { return m_params; }
    const std::vector<Param>& Params() const { return m_params; }
    // A parameter is an output or the result.
    bool HasOutput() const;
    // Runs the procedure with the inputs' values; the outputs' values are then those the
    // server gave (null when it gave none). Prepares first when needed.
    void ExecProc();

    // The field type of a server's type name ("integer", "character varying", "NUMERIC").
    static plat::FieldType fieldTypeOfName(const QString& typeName);

private:
    void readPostgres();
    void readMySql();
    void readFirebird();
    void execPostgres();
    void execMySql();
    void execFirebird();

    plat::Connection& m_connection;
    QString m_name;
    std::vector<Param> m_params;
    bool m_prepared = false;
    bool m_function = false; // PostgreSQL and MariaDB: a function, not a procedure
};
