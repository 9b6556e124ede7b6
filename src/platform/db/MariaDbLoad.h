#pragma once
// Rows into a MariaDB table in bulk: LOAD DATA LOCAL INFILE fed from memory through the
// client library's local-file callbacks (no file is ever read from disk, whatever name the
// server asks for), and the text it reads. The statement states every terminator and the
// NULL mark, so no server or session default changes what is read:
//   CHARACTER SET utf8mb4 FIELDS TERMINATED BY '\t' ENCLOSED BY '"' ESCAPED BY '\\'
//   LINES STARTING BY '' TERMINATED BY '\n'
// Every value has backslash escapes for the backslash, the quote, tab, line ends and NUL; a
// text that is the word NULL (in any letter case) is enclosed in double quotes so that it
// stays a text, no other is; a NULL is \N outside quotes.
//
// LOAD DATA LOCAL turns what an INSERT refuses (a duplicate key, a value too long, a bad
// number) into warnings and goes on; load() reads the warnings and reports any warning or
// error, or a row count other than the lines sent, as a refusal. The rows the statement did
// store stay in the transaction: the caller takes them back (a savepoint, or the block).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <memory>
#include <string>
#include <vector>

struct st_mysql;
class QVariant;

namespace plat {

class Connection;

namespace mariadb {

// The client library's handle of an open MariaDB connection; null when it offers none.
st_mysql* handleOf(const Connection& c);

// The server's max_allowed_packet (the largest statement it takes); 0 when unknown.
qint64 maxAllowedPacket(Connection& c);

// LOAD DATA LOCAL INFILE of the text below into table (quoted) with columns (quoted).
QByteArray loadDataSql(const QString& table, const QStringList& columns);

// The text LOAD DATA reads: fields and lines as the statement above states them.
class LoadText {
public:
    void null() { field().append("\\N"); }
    void text(const char* p, size_t n);
    // A typed value as the database reads it back as the same value: ISO dates and times,
    // '.' decimals, the shortest round-trip double, booleans as 1 and 0.
    void value(const QVariant& v);
    void endLine()
    {
        m_data.push_back('\n');
        m_fieldOpen = false;
        m_ends.push_back(m_data.size());
        ++m_lines;
    }
    // The lines of other after those here.
    void append(const LoadText& other)
    {
        const size_t base = m_data.size();
        m_data.append(other.m_data);
        for (size_t end : other.m_ends)
            m_ends.push_back(base + end);
        m_lines += other.m_lines;
        m_fieldOpen = false;
    }
    // Where the 0-based line begins in data(); lineStart(lines()) is the end.
    size_t lineStart(qint64 line) const { return line <= 0 ? 0 : m_ends[size_t(line - 1)]; }

    const std::string& data() const { return m_data; }
    // Hands the text over and goes on in buffer (its bytes dropped, its room kept).
    void take(std::string& out, std::string&& buffer)
    {
        out.swap(m_data);
        m_data.swap(buffer);
        clear();
    }
    qint64 lines() const { return m_lines; }
    size_t size() const { return m_data.size(); }
    bool empty() const { return m_lines == 0; }
    void clear()
    {
        m_data.clear();
        m_ends.clear();
        m_lines = 0;
        m_fieldOpen = false;
    }

private:
    std::string& field()
    {
        if (m_fieldOpen)
            m_data.push_back('\t');
        m_fieldOpen = true;
        return m_data;
    }

    std::string m_data;
    std::vector<size_t> m_ends;
    qint64 m_lines = 0;
    bool m_fieldOpen = false;
};

struct LoadOutcome {
    enum Kind {
        Loaded, // every line stored, no warning
        Refused, // an error, a warning or a missing row: message says which
        NoLocalFiles // the server or the client does not take local files; nothing was run
    };
    Kind kind = Loaded;
    QString message;
    // The 1-based line a warning names ("... at row 3"), 0 when it names none.
    qint64 line = 0;
};

// The text of one LOAD DATA read by the server while it is written: the statement starts with
// the first lines and reads every line ended since, a piece at a time, until close(). The
// writer never waits for the server (the pieces queue up); the statement's thread waits for
// the writer when it has read everything so far.
class LoadStream {
public:
    LoadStream();
    ~LoadStream();
    LoadStream(const LoadStream&) = delete;
    LoadStream& operator=(const LoadStream&) = delete;

    void null() { m_piece.null(); }
    void text(const char* p, size_t n) { m_piece.text(p, n); }
    void value(const QVariant& v) { m_piece.value(v); }
    void endLine()
    {
        m_piece.endLine();
        ++m_lines;
        if (m_piece.size() >= kPieceBytes)
            publish();
    }
    // No more lines: the statement ends once it has read those written.
    void close();
    bool closed() const { return m_closed; }
    qint64 lines() const { return m_lines; }
    // The bytes written so far (those read included).
    size_t bytes() const { return m_written + m_piece.size(); }
    bool empty() const { return m_lines == 0; }
    // Forgets every line, read or not, and opens the stream again (no statement reads it).
    void reset();

private:
    friend struct StreamReader;
    friend LoadOutcome load(st_mysql* m, const QByteArray& sql, LoadStream& stream);
    static constexpr size_t kPieceBytes = size_t(256) << 10;
    void publish();

    struct Queue;
    std::unique_ptr<Queue> m_queue;
    LoadText m_piece;
    size_t m_written = 0;
    qint64 m_lines = 0;
    bool m_closed = false;
};

// Runs one statement that returns no rows on the client handle itself, past the
// connection's own statement hooks (held rows are not sent first); false with the message.
bool exec(const Connection& c, const char* sql, QString& error) noexcept;
// The same on the handle (handleOf), from a thread that has it to itself.
bool exec(st_mysql* m, const char* sql, QString& error) noexcept;

// Runs sql (from loadDataSql) with the lines [from, to) of text as the local file it reads
// (to < 0: up to the end).
LoadOutcome load(
    Connection& c, const QByteArray& sql, const LoadText& text, qint64 from = 0, qint64 to = -1);
// The same on the client handle (handleOf): it may run on a thread of its own while nothing
// else uses the connection; null gives NoLocalFiles.
LoadOutcome load(
    st_mysql* m, const QByteArray& sql, const LoadText& text, qint64 from = 0, qint64 to = -1);

// The server's id of the connection's session (what "KILL QUERY" names); 0 without a handle.
unsigned long threadId(const Connection& c);
// Ends the statement that session threadId runs, through a short connection of its own with
// these settings (another session's "KILL QUERY"); any thread may call it. Nothing happens
// when the server cannot be reached.
void killQuery(const QByteArray& server, unsigned int port, const QByteArray& user,
    const QByteArray& password, unsigned long threadId) noexcept;

// Runs sql (from loadDataSql) reading the lines of stream as they are written, up to its
// close(); on a thread of its own, while the stream is written on another (which never waits
// for it, whatever the outcome).
LoadOutcome load(st_mysql* m, const QByteArray& sql, LoadStream& stream);

} // namespace mariadb
} // namespace plat
