#pragma once
// The records of a JSON text read as a stream, for the table converters: the text is never
// held as a tree, only one record at a time (an element of the array at a root path, or the
// value at that path when it is no array), so a file of a gigabyte converts in the memory its
// table takes.
//
// A text is a file, read again on each pass and never whole (UTF-8, with or without its byte
// order mark), or a text in memory. The stream takes what RFC 8259 allows; what it does not
// take (a text that is not JSON, another encoding, a lone surrogate, nesting past 500 levels,
// a member of the root path that an object repeats) it refuses with JsonStreamRefused before
// it has a doubt, and the caller reads the whole text as a tree instead (parseJson), which
// gives the exact "Invalid JSON at position ..." message or the same records.

#include "web/core/JsonTree.h"

#include <QByteArray>
#include <QString>
#include <functional>

// A JSON text to read: a file or a text in memory.
class JsonSource {
public:
    JsonSource() = default;
    static JsonSource file(const QString& path);
    static JsonSource text(const QString& text);
    // UTF-8 bytes in memory (shared, not copied): a large reply kept as it came.
    static JsonSource utf8(const QByteArray& bytes);

    bool isFile() const { return m_isFile; }
    bool isUtf8() const { return m_isUtf8; }
    const QByteArray& bytes() const { return m_bytes; }
    // No text held and no file named.
    bool isEmpty() const
    {
        return m_isFile ? m_path.isEmpty() : m_isUtf8 ? m_bytes.isEmpty() : m_text.isEmpty();
    }
    const QString& path() const { return m_path; }
    const QString& heldText() const { return m_text; }
    // The whole text: the text held, or the file decoded (its byte order mark, else UTF-8,
    // else the legacy code page). plat::FileError when the file cannot be read.
    QString wholeText() const;

private:
    bool m_isFile = false;
    bool m_isUtf8 = false;
    QString m_path;
    QString m_text;
    QByteArray m_bytes;
};

// What the stream could not take; the caller reads the whole text instead.
struct JsonStreamRefused { };

// A read ended by its progress callback.
struct JsonReadCancelled { };

// What a pass found at the root path.
struct JsonRecordsFound {
    bool found = false; // the path names a value (an empty path names the whole text)
    JsonNode::Kind kind = JsonNode::Kind::Null; // that value's kind
    qint64 records = 0;
};

// done and total in bytes (a file) or characters (a text); false ends the read
// (JsonReadCancelled).
using JsonProgress = std::function<bool(qint64 done, qint64 total)>;
// index: the record's place in the array at the root path, from 0; -1 when the record is the
// value at the root path itself (it is no array).
using JsonRecordSink = std::function<void(const JsonNode& record, qint64 index)>;

// Hands each record at path (members separated by ".", the last of a repeated name counts)
// to sink, in text order: the elements when the value there is an array, else the value.
// A pass that throws may have handed some records on already.
// Throws JsonStreamRefused, JsonReadCancelled, or plat::FileError for a file that cannot be
// read.
JsonRecordsFound streamJsonRecords(const JsonSource& source, const QString& path,
    const JsonRecordSink& sink, const JsonProgress& progress = {});

// The same over a parsed tree (for the texts the stream refuses).
JsonRecordsFound treeJsonRecords(
    const JsonNode& document, const QString& path, const JsonRecordSink& sink);
