#pragma once
// The one exception hierarchy of the system. Every error that crosses a layer is a
// plat::Error (or a subclass carrying what it concerns), so callers catch one type.

#include <QString>
#include <exception>

namespace plat {

class Error : public std::exception {
public:
    explicit Error(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toUtf8())
    {
    }
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A file that cannot be read, written or parsed; file() names it.
class FileError : public Error {
public:
    FileError(QString file, const QString& message)
        : Error(message)
        , m_file(std::move(file))
    {
    }
    const QString& file() const noexcept { return m_file; }

private:
    QString m_file;
};

// A value that does not convert to what was asked (a text that is no number or date).
class ConvertError : public Error {
public:
    using Error::Error;
};

// A dataset or field used against its rules (post without edit, a missing field);
// field() names the field where one is concerned.
class DataSetError : public Error {
public:
    explicit DataSetError(const QString& message, QString field = {})
        : Error(message)
        , m_field(std::move(field))
    {
    }
    const QString& field() const noexcept { return m_field; }

private:
    QString m_field;
};

// A database or SQL failure; statement() is the SQL concerned, when known.
class DatabaseError : public Error {
public:
    explicit DatabaseError(const QString& message, QString statement = {})
        : Error(message)
        , m_statement(std::move(statement))
    {
    }
    const QString& statement() const noexcept { return m_statement; }

private:
    QString m_statement;
};

// A statement that waited for a lock another session holds longer than the connection's lock
// wait allows. table() names the table concerned when the statement names one;
// waitSeconds() is the wait that ran out.
class LockWaitError : public DatabaseError {
public:
    LockWaitError(const QString& message, QString statement, QString table, int waitSeconds)
        : DatabaseError(message, std::move(statement))
        , m_table(std::move(table))
        , m_waitSeconds(waitSeconds)
    {
    }
    const QString& table() const noexcept { return m_table; }
    int waitSeconds() const noexcept { return m_waitSeconds; }

private:
    QString m_table;
    int m_waitSeconds = 0;
};

// A statement that ended because the user cancelled it while it ran
// (Connection::cancelStatement); the connection stays open and usable.
class CancelledError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

} // namespace plat
