#include "web/core/JsonRecords.h"

#include "platform/rtl/Error.h"
#include "platform/rtl/TextCodec.h"

#include <QFile>
#include <QIODevice>

#include <rapidjson/encodings.h>
#include <rapidjson/reader.h>

#include <cstring>
#include <vector>

namespace {

// Deeper texts go to the tree reader, which refuses past its own limit with its own message.
constexpr size_t kMaxStreamDepth = 500;
constexpr qint64 kFileChunk = 1 << 20;
constexpr size_t kTextStep = 1 << 20;

// A file as RapidJSON's input stream of UTF-8 bytes, read a chunk at a time. A read error or
// a cancel ends the stream early (the reader then fails, and the caller looks at why).
class FileStream {
public:
    using Ch = char;

    FileStream(QFile& file, const JsonProgress& progress)
        : m_file(file)
        , m_progress(progress)
        , m_total(file.size())
    {
        m_buffer.resize(size_t(kFileChunk));
        fill();
        // A UTF-8 byte order mark is no part of the text.
        if (m_size - m_pos >= 3 && std::memcmp(m_buffer.data() + m_pos, "\xEF\xBB\xBF", 3) == 0)
            m_pos += 3;
    }

    Ch Peek() const { return m_pos < m_size ? m_buffer[m_pos] : '\0'; }
    Ch Take()
    {
        if (m_pos >= m_size)
            return '\0';
        const Ch c = m_buffer[m_pos++];
        if (m_pos == m_size)
            fill();
        return c;
    }
    size_t Tell() const { return size_t(m_done) - (m_size - m_pos); }
    Ch* PutBegin() { return nullptr; }
    void Put(Ch) { }
    void Flush() { }
    size_t PutEnd(Ch*) { return 0; }

    bool failed = false;
    bool cancelled = false;

private:
    void fill()
    {
        m_pos = 0;
        m_size = 0;
        if (failed || cancelled)
            return;
        const qint64 n = m_file.read(m_buffer.data(), kFileChunk);
        if (n < 0) {
            failed = true;
            return;
        }
        m_size = size_t(n);
        m_done += n;
        if (m_progress && !m_progress(m_done, m_total)) {
            cancelled = true;
            m_size = 0;
        }
    }

    QFile& m_file;
    const JsonProgress& m_progress;
    qint64 m_total = 0;
    qint64 m_done = 0;
    std::vector<char> m_buffer;
    size_t m_pos = 0;
    size_t m_size = 0;
};

// Characters in memory as RapidJSON's input stream, after a byte-order mark; a NUL ends it (the
// reader then fails, and the tree reader says why). Progress is told every kTextStep
// characters, and a progress that answers false ends the stream there.
template <typename C> class MemoryStream {
public:
    using Ch = C;

    MemoryStream(const C* data, size_t size, size_t mark, const JsonProgress& progress)
        : m_data(data)
        , m_size(size)
        , m_pos(mark)
        , m_progress(progress)
        , m_next(kTextStep)
    {
    }

    Ch Peek() const { return m_pos < m_size ? m_data[m_pos] : Ch(0); }
    Ch Take()
    {
        if (m_pos >= m_size)
            return Ch(0);
        const Ch c = m_data[m_pos++];
        if (m_pos == m_next) {
            m_next += kTextStep;
            if (m_progress && !m_progress(qint64(m_pos), qint64(m_size))) {
                cancelled = true;
                m_size = m_pos;
            }
        }
        return c;
    }
    size_t Tell() const { return m_pos; }
    Ch* PutBegin() { return nullptr; }
    void Put(Ch) { }
    void Flush() { }
    size_t PutEnd(Ch*) { return 0; }

    bool cancelled = false;

private:
    const C* m_data;
    size_t m_size;
    size_t m_pos;
    const JsonProgress& m_progress;
    size_t m_next;
};

// A text in memory as a stream of UTF-16 units.
MemoryStream<char16_t> textStream(const QString& text, const JsonProgress& progress)
{
    const auto* data = reinterpret_cast<const char16_t*>(text.utf16());
    const auto size = size_t(text.size());
    return { data, size, size > 0 && data[0] == 0xFEFF ? 1u : 0u, progress };
}

// UTF-8 bytes in memory as a stream of bytes.
MemoryStream<char> bytesStream(const QByteArray& bytes, const JsonProgress& progress)
{
    const auto size = size_t(bytes.size());
    const bool mark = size >= 3 && std::memcmp(bytes.constData(), "\xEF\xBB\xBF", 3) == 0;
    return { bytes.constData(), size, mark ? 3u : 0u, progress };
}

QString toQString(const char* s, rapidjson::SizeType n)
{
    return QString::fromUtf8(s, qsizetype(n));
}

// The SAX handler: follows the root path through the objects that lead to it, builds each
// record as a tree of its own, hands it on and forgets it; everything else is only counted
// through.
template <typename Ch> class RecordHandler {
public:
    RecordHandler(const QString& path, const JsonRecordSink& sink)
        : m_sink(sink)
    {
        if (!path.isEmpty())
            m_path = path.split(u'.');
    }

    JsonRecordsFound found;
    bool refused = false;

    bool Null() { return scalar(JsonNode::Kind::Null, QString()); }
    bool Bool(bool b)
    {
        return scalar(JsonNode::Kind::Bool, b ? QStringLiteral("true") : QStringLiteral("false"));
    }
    // Numbers come as written (the reader is told to keep them as text).
    bool Int(int) { return refuse(); }
    bool Uint(unsigned) { return refuse(); }
    bool Int64(int64_t) { return refuse(); }
    bool Uint64(uint64_t) { return refuse(); }
    bool Double(double) { return refuse(); }
    bool RawNumber(const Ch* s, rapidjson::SizeType n, bool)
    {
        return scalar(JsonNode::Kind::Number, toQString(s, n));
    }
    bool String(const Ch* s, rapidjson::SizeType n, bool)
    {
        return scalar(JsonNode::Kind::String, toQString(s, n));
    }
    bool StartObject() { return open(JsonNode::Kind::Object); }
    bool Key(const Ch* s, rapidjson::SizeType n, bool)
    {
        QString name = toQString(s, n);
        if (!m_build.empty()) {
            m_key = std::move(name);
            return true;
        }
        Frame& f = m_frames.back();
        if (f.role == Frame::PathObject) {
            f.matched = name == m_path.at(f.level);
            if (f.matched) {
                // The tree reader takes the last of a repeated name; the stream has already
                // passed the first.
                if (f.seen)
                    return refuse();
                f.seen = true;
            }
        }
        return true;
    }
    bool EndObject(rapidjson::SizeType) { return close(); }
    bool StartArray() { return open(JsonNode::Kind::Array); }
    bool EndArray(rapidjson::SizeType) { return close(); }

private:
    struct Frame {
        enum Role { Skip, PathObject, Records } role = Skip;
        int level = 0; // PathObject: how many path members lead to it
        bool matched = false; // PathObject: the member being read is the path's next
        bool seen = false;
    };
    // Where the value about to start goes.
    enum class Place { Skip, PathStep, Record, Build };

    bool refuse()
    {
        refused = true;
        return false;
    }

    // The value about to start: at step (how many path members lead to it) when PathStep.
    Place place(int& step) const
    {
        if (!m_build.empty())
            return Place::Build;
        if (m_frames.empty()) {
            step = 0;
            return Place::PathStep;
        }
        const Frame& f = m_frames.back();
        if (f.role == Frame::Records)
            return Place::Record;
        if (f.role == Frame::PathObject && f.matched) {
            step = f.level + 1;
            return Place::PathStep;
        }
        return Place::Skip;
    }

    // The node a value becomes inside the record being built (or the record itself).
    JsonNode* attach(JsonNode::Kind kind)
    {
        JsonNode* node = nullptr;
        if (m_build.empty()) {
            m_record = JsonNode();
            node = &m_record;
        } else if (JsonNode* parent = m_build.back(); parent->isArray()) {
            parent->items.emplace_back();
            node = &parent->items.back();
        } else {
            parent->members.emplace_back(std::move(m_key), JsonNode());
            m_key.clear();
            node = &parent->members.back().second;
        }
        node->kind = kind;
        return node;
    }

    void deliver()
    {
        // An element of the records' array, or the value at the path itself.
        const bool element = !m_frames.empty() && m_frames.back().role == Frame::Records;
        const qint64 index = found.records++;
        m_sink(m_record, element ? index : -1);
        m_record = JsonNode();
    }

    // The text is moved into its node.
    bool scalar(JsonNode::Kind kind, QString text) // NOLINT(performance-unnecessary-value-param)
    {
        int step = 0;
        switch (place(step)) {
        case Place::Skip:
            return true;
        case Place::PathStep:
            if (step < m_path.size())
                return true; // a scalar where the path needs an object: nothing there
            found.found = true;
            found.kind = kind;
            break;
        case Place::Record:
        case Place::Build:
            break;
        }
        const bool whole = m_build.empty();
        attach(kind)->text = std::move(text);
        if (whole)
            deliver();
        return true;
    }

    bool open(JsonNode::Kind kind)
    {
        if (m_frames.size() + m_build.size() >= kMaxStreamDepth)
            return refuse();
        int step = 0;
        switch (place(step)) {
        case Place::Skip:
            m_frames.push_back(Frame {});
            return true;
        case Place::PathStep:
            if (step < m_path.size()) {
                Frame f;
                if (kind == JsonNode::Kind::Object) {
                    f.role = Frame::PathObject;
                    f.level = step;
                }
                m_frames.push_back(f);
                return true;
            }
            found.found = true;
            found.kind = kind;
            if (kind == JsonNode::Kind::Array) {
                Frame f;
                f.role = Frame::Records;
                m_frames.push_back(f);
                return true;
            }
            break;
        case Place::Record:
        case Place::Build:
            break;
        }
        m_build.push_back(attach(kind));
        return true;
    }

    bool close()
    {
        if (!m_build.empty()) {
            m_build.pop_back();
            if (m_build.empty())
                deliver();
            return true;
        }
        m_frames.pop_back();
        return true;
    }

    const JsonRecordSink& m_sink;
    QStringList m_path;
    std::vector<Frame> m_frames; // containers outside the record being built
    std::vector<JsonNode*> m_build; // the open containers of the record being built
    JsonNode m_record;
    QString m_key;
};

constexpr unsigned kReadFlags = rapidjson::kParseNumbersAsStringsFlag
    | rapidjson::kParseValidateEncodingFlag | rapidjson::kParseIterativeFlag;

// The handler always takes UTF-8: RapidJSON 1.1 garbles a number kept as text for any other
// target encoding (it widens it in place over its own source bytes).
template <typename Encoding, typename Stream>
JsonRecordsFound run(Stream& stream, const QString& path, const JsonRecordSink& sink)
{
    RecordHandler<char> handler(path, sink);
    rapidjson::GenericReader<Encoding, rapidjson::UTF8<>> reader;
    const rapidjson::ParseResult ok = reader.template Parse<kReadFlags>(stream, handler);
    if (stream.cancelled)
        throw JsonReadCancelled {};
    if (!ok)
        throw JsonStreamRefused {};
    return handler.found;
}

} // namespace

JsonSource JsonSource::file(const QString& path)
{
    JsonSource s;
    s.m_isFile = true;
    s.m_path = path;
    return s;
}

JsonSource JsonSource::text(const QString& text)
{
    JsonSource s;
    s.m_text = text;
    return s;
}

JsonSource JsonSource::utf8(const QByteArray& bytes)
{
    JsonSource s;
    s.m_isUtf8 = true;
    s.m_bytes = bytes;
    return s;
}

QString JsonSource::wholeText() const
{
    if (m_isUtf8)
        return plat::decodeText(m_bytes);
    if (!m_isFile)
        return m_text;
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly))
        throw plat::FileError(m_path, f.errorString());
    return plat::decodeText(f.readAll());
}

JsonRecordsFound streamJsonRecords(const JsonSource& source, const QString& path,
    const JsonRecordSink& sink, const JsonProgress& progress)
{
    if (source.isUtf8()) {
        auto stream = bytesStream(source.bytes(), progress);
        return run<rapidjson::UTF8<>>(stream, path, sink);
    }
    if (!source.isFile()) {
        auto stream = textStream(source.heldText(), progress);
        return run<rapidjson::UTF16<char16_t>>(stream, path, sink);
    }
    QFile f(source.path());
    if (!f.open(QIODevice::ReadOnly))
        throw plat::FileError(source.path(), f.errorString());
    FileStream stream(f, progress);
    try {
        return run<rapidjson::UTF8<>>(stream, path, sink);
    } catch (const JsonStreamRefused&) {
        if (stream.failed)
            throw plat::FileError(source.path(), f.errorString());
        throw;
    }
}

JsonRecordsFound treeJsonRecords(
    const JsonNode& document, const QString& path, const JsonRecordSink& sink)
{
    JsonRecordsFound found;
    const JsonNode* at = &document;
    if (!path.isEmpty()) {
        for (const QString& part : path.split(u'.')) {
            at = at->isObject() ? at->member(part) : nullptr;
            if (!at)
                return found;
        }
    }
    found.found = true;
    found.kind = at->kind;
    if (at->isArray()) {
        for (const JsonNode& item : at->items)
            sink(item, found.records++);
    } else {
        ++found.records;
        sink(*at, -1);
    }
    return found;
}
