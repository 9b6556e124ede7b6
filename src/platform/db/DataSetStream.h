#pragma once
// The binary dataset stream of this program (docs/formats.md, "Dataset stream"): the
// structure and rows of a dataset in one versioned, checksummed byte stream. It is the form
// of every memory-table and client-dataset file and of nested datasets, whose cells
// (ftDataSet) hold this same stream.
//
// Writing takes the rows in cursor order (filter and index applied) and reads the stored
// cells directly, without moving the cursor. Reading re-creates the target table from the
// stream; it checks every length against the data, so a damaged or truncated stream, or
// one of another program, ends in FileError, never in a crash.

#include "platform/rtl/Error.h"

#include <QByteArray>
#include <QString>
#include <memory>

class QIODevice;

namespace plat {

class DataSet;
class MemTable;
class RecordStore;

class DataSetStream {
public:
    // The stream's first eight bytes.
    static const QByteArray& magic();
    // The highest format version this program reads; the one it writes.
    static constexpr quint16 kVersion = 1;
    // How deep the XML and JSON forms nest datasets in one another. Their readers refuse a
    // deeper document (FileError naming the file) instead of running out of stack; their
    // writers write a dataset nested deeper as the Base64 of its stream, which reads back
    // as the same bytes.
    static constexpr int kMaxNesting = 64;

    // Writes the active dataset's structure and rows (cursor order) to device at its
    // position. The stream ends with a CRC-32 of everything before it. DataSetError when the
    // dataset is closed or has no fields; FileError (naming device's file when it is a
    // file) when the device refuses the bytes.
    static void write(const DataSet& dataSet, QIODevice& device);
    // The same stream as bytes (a nested dataset's cell).
    static QByteArray toBytes(const DataSet& dataSet);
    // The stream of a bare storage's rows in natural order (a nested dataset read from
    // another file form).
    static QByteArray storeToBytes(const RecordStore& store);

    // Replaces target's structure and rows with those of the stream at device's position
    // (target.LoadFromStream with sfBinary): FileError naming device's file, and target
    // unchanged, when the stream is not one of this program, is of a newer version, or is
    // damaged or truncated.
    static void read(MemTable& target, QIODevice& device);
    static void fromBytes(MemTable& target, const QByteArray& bytes);

    // The parser under read: a new storage holding the stream's structure and its rows in
    // order. Leaves the device just after the stream (on a sequential device more may have
    // been read). sourceName names the file in errors (empty: a stream).
    static std::shared_ptr<RecordStore> parse(QIODevice& device, const QString& sourceName);

    // The bytes the parser has consumed in this thread so far, nested streams that the XML
    // and JSON writers open included: a measure of the readers' and writers' work.
    static quint64 bytesParsed();

    // The errors every dataset reader gives, naming sourceName.
    static FileError notADataSet(const QString& sourceName);
    static FileError newerVersion(const QString& sourceName, qint64 version);
    static FileError damaged(const QString& sourceName, const QString& detail);
    // A number of the file that lies outside what the reader takes: what names it by its
    // place in the file ("version", "fields[2].size"), value is the number as written.
    static FileError outOfRange(
        const QString& sourceName, const QString& what, const QString& value);
    static FileError nestedTooDeep(const QString& sourceName);

    // True when data starts with magic() (enough to choose this format when sniffing).
    static bool looksLikeStream(const QByteArray& head);
};

} // namespace plat
