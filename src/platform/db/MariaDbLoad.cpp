#include "platform/db/MariaDbLoad.h"
#include "platform/db/DateCell.h"

#include "platform/db/ByteScan.h"
#include "platform/db/Connection.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>
#include <QVariant>
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <errmsg.h>
#include <mutex>
#include <mysql.h>

namespace plat::mariadb {

namespace {

// Errors that mean the local file was refused before anything ran: the server's
// ER_NOT_ALLOWED_COMMAND and ER_LOAD_INFILE_CAPABILITY_DISABLED, MySQL clients'
// CR_LOAD_DATA_LOCAL_INFILE_REJECTED.
bool refusesLocalFiles(unsigned int code)
{
    return code == 1148 || code == 4166 || code == 2068;
}

// The memory the local-file callbacks serve.
struct LocalSource {
    const char* data = nullptr;
    size_t size = 0;
    size_t at = 0;
    bool opened = false;
};

int sourceInit(void** ptr, const char* /*name*/, void* userdata)
{
    // Whatever file the server names, only the rows of this statement are served.
    auto* s = static_cast<LocalSource*>(userdata);
    s->at = 0;
    s->opened = true;
    *ptr = s;
    return 0;
}

int sourceRead(void* ptr, char* buf, unsigned int length)
{
    auto* s = static_cast<LocalSource*>(ptr);
    const size_t n = std::min(size_t(length), s->size - s->at);
    std::memcpy(buf, s->data + s->at, n);
    s->at += n;
    return int(n);
}

void sourceEnd(void*) { }

int sourceError(void*, char* message, unsigned int length)
{
    std::snprintf(message, length, "%s", "the rows could not be read");
    return CR_UNKNOWN_ERROR;
}

QString clientError(MYSQL* m)
{
    return QStringLiteral("MariaDB: ") + QString::fromUtf8(mysql_error(m));
}

// The warnings of the last statement, notes left out (what an INSERT also takes); the first
// one's message and the row it names.
bool readWarnings(MYSQL* m, QString& message, qint64& line)
{
    static const char sql[] = "SHOW WARNINGS";
    if (mysql_real_query(m, sql, sizeof sql - 1) != 0) {
        message = clientError(m);
        return true;
    }
    MYSQL_RES* r = mysql_store_result(m);
    if (!r) {
        message = clientError(m);
        return true;
    }
    bool any = false;
    while (MYSQL_ROW row = mysql_fetch_row(r)) {
        if (mysql_num_fields(r) < 3 || !row[0] || qstrcmp(row[0], "Note") == 0)
            continue;
        if (!any) {
            message = QStringLiteral("MariaDB: ") + QString::fromUtf8(row[2] ? row[2] : "");
            static const QRegularExpression atRow(QStringLiteral(" at row (\\d+)"));
            const QRegularExpressionMatch match = atRow.match(message);
            if (match.hasMatch())
                line = match.captured(1).toLongLong();
        }
        any = true;
    }
    mysql_free_result(r);
    return any;
}

void appendEscaped(std::string& out, const char* p, size_t n)
{
    const char* end = p + n;
    while (p < end) {
        const char* run = p;
        p = firstOfBytes(p, end, '\\', '"', '\n', '\r', '\t', '\0');
        out.append(run, size_t(p - run));
        if (p == end)
            break;
        switch (*p) {
        case '\\':
            out.append("\\\\");
            break;
        case '"':
            out.append("\\\"");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        default:
            out.append("\\0");
            break;
        }
        ++p;
    }
}

} // namespace

st_mysql* handleOf(const Connection& c)
{
    const QVariant h = c.nativeHandle();
    // Qt names the type as the compiler sees it: the client library's struct.
    if (!h.isValid()
        || (qstrcmp(h.typeName(), "st_mysql*") != 0 && qstrcmp(h.typeName(), "MYSQL*") != 0))
        return nullptr;
    return *static_cast<MYSQL* const*>(h.constData());
}

unsigned long threadId(const Connection& c)
{
    st_mysql* m = handleOf(c);
    return m ? mysql_thread_id(m) : 0;
}

void killQuery(const QByteArray& server, unsigned int port, const QByteArray& user,
    const QByteArray& password, unsigned long threadId) noexcept
{
    MYSQL* m = mysql_init(nullptr);
    if (!m)
        return;
    const unsigned int timeout = 10;
    mysql_options(m, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    mysql_options(m, MYSQL_OPT_READ_TIMEOUT, &timeout);
    mysql_options(m, MYSQL_OPT_WRITE_TIMEOUT, &timeout);
    if (mysql_real_connect(m, server.isEmpty() ? nullptr : server.constData(), user.constData(),
            password.constData(), nullptr, port, nullptr, 0)) {
        const QByteArray sql = "KILL QUERY " + QByteArray::number(qulonglong(threadId));
        mysql_query(m, sql.constData());
    }
    mysql_close(m);
}

qint64 maxAllowedPacket(Connection& c)
{
    return c.ExecSQLScalar(QStringLiteral("SELECT @@max_allowed_packet")).toLongLong();
}

QByteArray loadDataSql(const QString& table, const QStringList& columns)
{
    return (QStringLiteral("LOAD DATA LOCAL INFILE 'calpurna-rows' INTO TABLE ") + table
        + QStringLiteral(" CHARACTER SET utf8mb4 FIELDS TERMINATED BY '\\t' ENCLOSED BY '\"' "
                         "ESCAPED BY '\\\\' LINES STARTING BY '' TERMINATED BY '\\n' (")
        + columns.join(u',') + u')')
        .toUtf8();
}

void LoadText::text(const char* p, size_t n)
{
    std::string& out = field();
    // A field is enclosed only where the server would read it otherwise: the word NULL alone
    // is a null (the escaped quotes, tabs and line ends need no enclosing), so that the rows
    // take no more bytes than their texts.
    const bool word = n == 4 && qstrnicmp(p, "NULL", 4) == 0;
    if (word)
        out.push_back('"');
    appendEscaped(out, p, n);
    if (word)
        out.push_back('"');
}

void LoadText::value(const QVariant& v)
{
    if (v.isNull()) {
        null();
        return;
    }
    QByteArray s;
    switch (v.typeId()) {
    case QMetaType::Bool:
        s = v.toBool() ? QByteArrayLiteral("1") : QByteArrayLiteral("0");
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        s = QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest).toLatin1();
        break;
    case QMetaType::QDate: {
        char iso[10];
        s = detail::isoDateBytes(v.toDate(), iso) ? QByteArray(iso, sizeof iso)
                                                  : v.toDate().toString(Qt::ISODate).toLatin1();
        break;
    }
    case QMetaType::QTime: {
        const QTime t = v.toTime();
        s = t.toString(t.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"))
                .toLatin1();
        break;
    }
    case QMetaType::QDateTime: {
        const QDateTime d = v.toDateTime();
        s = d.toString(d.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                       : QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                .toLatin1();
        break;
    }
    case QMetaType::QByteArray:
        s = v.toByteArray();
        break;
    default:
        s = v.toString().toUtf8();
        break;
    }
    text(s.constData(), size_t(s.size()));
}

bool exec(const Connection& c, const char* sql, QString& error) noexcept
{
    return exec(handleOf(c), sql, error);
}

bool exec(MYSQL* m, const char* sql, QString& error) noexcept
{
    if (!m) {
        error = QStringLiteral("The connection offers no MariaDB client handle");
        return false;
    }
    if (mysql_real_query(m, sql, static_cast<unsigned long>(std::strlen(sql))) != 0) {
        error = clientError(m);
        return false;
    }
    return true;
}

namespace {

// The outcome of a LOAD DATA that returned rc, which read the local text when opened and was
// to store lines() rows: the client's refusal of local files, the server's refusal, a warning
// (a value changed or cut), or fewer rows stored than sent are each a refusal. lines is asked
// only of a statement that ended well: a streamed text may still be written while a refused
// statement returns.
template <class Lines> LoadOutcome loadOutcome(st_mysql* m, int rc, bool opened, const Lines& lines)
{
    LoadOutcome out;
    if (rc != 0) {
        const unsigned int code = mysql_errno(m);
        out.message = clientError(m);
        // The client's own refusal (its local-file option off) comes before the callbacks.
        out.kind = refusesLocalFiles(code) || (!opened && code == CR_UNKNOWN_ERROR)
            ? LoadOutcome::NoLocalFiles
            : LoadOutcome::Refused;
        return out;
    }
    const qint64 stored = qint64(mysql_affected_rows(m));
    if (mysql_warning_count(m) > 0 && readWarnings(m, out.message, out.line)) {
        out.kind = LoadOutcome::Refused;
        return out;
    }
    const qint64 sent = lines();
    if (stored != sent) {
        out.kind = LoadOutcome::Refused;
        out.message = QStringLiteral("MariaDB: %1 of %2 rows were stored").arg(stored).arg(sent);
    }
    return out;
}

} // namespace

LoadOutcome load(Connection& c, const QByteArray& sql, const LoadText& text, qint64 from, qint64 to)
{
    return load(handleOf(c), sql, text, from, to);
}

LoadOutcome load(MYSQL* m, const QByteArray& sql, const LoadText& text, qint64 from, qint64 to)
{
    if (to < 0)
        to = text.lines();
    LoadOutcome out;
    if (!m) {
        out.kind = LoadOutcome::NoLocalFiles;
        out.message = QStringLiteral("The connection offers no MariaDB client handle");
        return out;
    }
    LocalSource source;
    source.data = text.data().data() + text.lineStart(from);
    source.size = text.lineStart(to) - text.lineStart(from);
    mysql_set_local_infile_handler(m, sourceInit, sourceRead, sourceEnd, sourceError, &source);
    const int rc = mysql_real_query(m, sql.constData(), static_cast<unsigned long>(sql.size()));
    mysql_set_local_infile_default(m);
    return loadOutcome(m, rc, source.opened, [&] { return to - from; });
}

struct LoadStream::Queue {
    std::mutex mutex;
    std::condition_variable more;
    std::deque<std::string> pieces;
    // Pieces read, their room kept for the next ones.
    std::vector<std::string> spare;
    bool closed = false;
    // The statement's side: the piece it reads and how far.
    std::string reading;
    size_t at = 0;
    bool opened = false;
};

LoadStream::LoadStream()
    : m_queue(std::make_unique<Queue>())
{
}

LoadStream::~LoadStream() = default;

void LoadStream::publish()
{
    if (m_piece.size() == 0)
        return;
    std::string piece;
    std::string room;
    m_written += m_piece.size();
    {
        std::lock_guard<std::mutex> lock(m_queue->mutex);
        if (!m_queue->spare.empty()) {
            room.swap(m_queue->spare.back());
            m_queue->spare.pop_back();
        }
    }
    if (room.capacity() < kPieceBytes)
        room.reserve(kPieceBytes + (size_t(16) << 10));
    room.clear();
    m_piece.take(piece, std::move(room));
    {
        std::lock_guard<std::mutex> lock(m_queue->mutex);
        m_queue->pieces.push_back(std::move(piece));
    }
    m_queue->more.notify_one();
}

void LoadStream::close()
{
    if (m_closed)
        return;
    publish();
    m_closed = true;
    {
        std::lock_guard<std::mutex> lock(m_queue->mutex);
        m_queue->closed = true;
    }
    m_queue->more.notify_one();
}

void LoadStream::reset()
{
    m_piece.clear();
    m_written = 0;
    m_lines = 0;
    m_closed = false;
    std::lock_guard<std::mutex> lock(m_queue->mutex);
    m_queue->pieces.clear();
    m_queue->closed = false;
    m_queue->reading.clear();
    m_queue->at = 0;
    m_queue->opened = false;
}

// The local-file callbacks on a stream: a read waits for the next piece until the stream is
// closed.
struct StreamReader {
    static int init(void** ptr, const char* /*name*/, void* userdata)
    {
        // Whatever file the server names, only the stream's lines are served.
        auto* q = static_cast<LoadStream::Queue*>(userdata);
        q->opened = true;
        *ptr = q;
        return 0;
    }
    static int read(void* ptr, char* buf, unsigned int length)
    {
        auto* q = static_cast<LoadStream::Queue*>(ptr);
        if (q->at == q->reading.size()) {
            std::unique_lock<std::mutex> lock(q->mutex);
            q->more.wait(lock, [q] { return !q->pieces.empty() || q->closed; });
            if (q->pieces.empty())
                return 0;
            if (q->spare.size() < 4 && q->reading.capacity() > 0)
                q->spare.push_back(std::move(q->reading));
            q->reading.swap(q->pieces.front());
            q->pieces.pop_front();
            q->at = 0;
        }
        const size_t n = std::min(size_t(length), q->reading.size() - q->at);
        std::memcpy(buf, q->reading.data() + q->at, n);
        q->at += n;
        return int(n);
    }
};

LoadOutcome load(MYSQL* m, const QByteArray& sql, LoadStream& stream)
{
    LoadOutcome out;
    if (!m) {
        out.kind = LoadOutcome::NoLocalFiles;
        out.message = QStringLiteral("The connection offers no MariaDB client handle");
        return out;
    }
    LoadStream::Queue* q = stream.m_queue.get();
    mysql_set_local_infile_handler(
        m, StreamReader::init, StreamReader::read, sourceEnd, sourceError, q);
    const int rc = mysql_real_query(m, sql.constData(), static_cast<unsigned long>(sql.size()));
    mysql_set_local_infile_default(m);
    // Every line was read: the stream was closed before the statement could end.
    return loadOutcome(m, rc, q->opened, [&] { return stream.lines(); });
}

} // namespace plat::mariadb
