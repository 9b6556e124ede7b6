#include "DataSetStream.h"

#include "DataSet.h"
#include "DataSetCellText.h"
#include "DateCell.h"
#include "Field.h"
#include "MemTable.h"
#include "RecordStore.h"
#include "StoredRows.h"
#include "platform/ui/LangText.h"

#include <QBuffer>
#include <QFileDevice>
#include <QStringDecoder>
#include <QtEndian>
#include <algorithm>
#include <climits>
#include <cstring>
#include <zlib.h>

namespace plat {

namespace {

constexpr quint16 kFlagChecksum = 0x1;
constexpr quint16 kKnownFlags = kFlagChecksum;
constexpr quint8 kAttrRequired = 0x1;
constexpr quint8 kAttrReadOnly = 0x2;
constexpr quint8 kKnownAttrs = kAttrRequired | kAttrReadOnly;
constexpr size_t kBufferSize = 1 << 20;
constexpr quint64 kMaxFields = 65535;
constexpr quint64 kMaxNameBytes = 65535;
constexpr quint64 kMaxCellBytes = quint64(1) << 31;

QString deviceName(const QIODevice& device)
{
    const auto* file = qobject_cast<const QFileDevice*>(&device);
    return file ? file->fileName() : QString();
}

QString subject(const QString& sourceName)
{
    return sourceName.isEmpty() ? QStringLiteral("The data")
                                : QStringLiteral("File \"%1\"").arg(sourceName);
}

quint64 zigzagEncode(qint64 v)
{
    return (quint64(v) << 1) ^ quint64(v >> 63);
}
qint64 zigzagDecode(quint64 v)
{
    return qint64(v >> 1) ^ -qint64(v & 1);
}

// ---- UTF-8 from the store's texts (Latin-1 or UTF-16); lone surrogates become U+FFFD ----

bool isHigh(char16_t c)
{
    return c >= 0xD800 && c < 0xDC00;
}
bool isLow(char16_t c)
{
    return c >= 0xDC00 && c < 0xE000;
}

size_t utf8Length(const TextRef& t)
{
    size_t n = size_t(t.length);
    if (t.utf8())
        return n;
    if (t.latin1()) {
        const auto* p = static_cast<const unsigned char*>(t.data);
        for (qsizetype i = 0; i < t.length; ++i)
            n += p[i] >> 7;
        return n;
    }
    const auto* p = static_cast<const char16_t*>(t.data);
    n = 0;
    for (qsizetype i = 0; i < t.length; ++i) {
        const char16_t c = p[i];
        if (c < 0x80)
            n += 1;
        else if (c < 0x800)
            n += 2;
        else if (isHigh(c) && i + 1 < t.length && isLow(p[i + 1])) {
            n += 4;
            ++i;
        } else
            n += 3;
    }
    return n;
}

size_t encodeUtf8(const TextRef& t, char* out)
{
    char* o = out;
    if (t.utf8()) {
        if (t.length)
            std::memcpy(out, t.data, size_t(t.length));
        return size_t(t.length);
    }
    if (t.latin1()) {
        const auto* p = static_cast<const unsigned char*>(t.data);
        for (qsizetype i = 0; i < t.length; ++i) {
            const unsigned char c = p[i];
            if (c < 0x80) {
                *o++ = char(c);
            } else {
                *o++ = char(0xC0 | (c >> 6));
                *o++ = char(0x80 | (c & 0x3F));
            }
        }
        return size_t(o - out);
    }
    const auto* p = static_cast<const char16_t*>(t.data);
    for (qsizetype i = 0; i < t.length; ++i) {
        char32_t c = p[i];
        if (c < 0x80) {
            *o++ = char(c);
        } else if (c < 0x800) {
            *o++ = char(0xC0 | (c >> 6));
            *o++ = char(0x80 | (c & 0x3F));
        } else if (isHigh(char16_t(c)) && i + 1 < t.length && isLow(p[i + 1])) {
            c = 0x10000 + ((c - 0xD800) << 10) + (p[i + 1] - 0xDC00);
            ++i;
            *o++ = char(0xF0 | (c >> 18));
            *o++ = char(0x80 | ((c >> 12) & 0x3F));
            *o++ = char(0x80 | ((c >> 6) & 0x3F));
            *o++ = char(0x80 | (c & 0x3F));
        } else {
            if (isHigh(char16_t(c)) || isLow(char16_t(c)))
                c = 0xFFFD;
            *o++ = char(0xE0 | (c >> 12));
            *o++ = char(0x80 | ((c >> 6) & 0x3F));
            *o++ = char(0x80 | (c & 0x3F));
        }
    }
    return size_t(o - out);
}

// ---- Writing: a buffer flushed to the device, with the running CRC-32 ----

class Sink {
public:
    Sink(QIODevice& device)
        : m_device(device)
        , m_crc(crc32_z(0, nullptr, 0))
    {
        m_buf.resize(kBufferSize);
    }

    char* room(size_t need)
    {
        if (m_n + need > m_buf.size()) {
            flush();
            if (need > m_buf.size())
                m_buf.resize(need);
        }
        return m_buf.data() + m_n;
    }
    void advance(size_t k) { m_n += k; }

    void raw(const char* p, size_t len)
    {
        if (len <= 4096) {
            std::memcpy(room(len), p, len);
            advance(len);
            return;
        }
        flush();
        m_crc = crc32_z(m_crc, reinterpret_cast<const Bytef*>(p), len);
        writeOut(p, len);
    }
    void byte(quint8 v)
    {
        *room(1) = char(v);
        advance(1);
    }
    void u16(quint16 v)
    {
        qToLittleEndian(v, room(2));
        advance(2);
    }
    void varint(quint64 v)
    {
        char* p = room(10);
        size_t k = 0;
        while (v >= 0x80) {
            p[k++] = char(v | 0x80);
            v >>= 7;
        }
        p[k++] = char(v);
        advance(k);
    }
    void zigzag(qint64 v) { varint(zigzagEncode(v)); }
    void dbl(double d)
    {
        quint64 bits;
        std::memcpy(&bits, &d, sizeof bits);
        qToLittleEndian(bits, room(8));
        advance(8);
    }
    void utf8(const QString& s)
    {
        const QByteArray b = s.toUtf8();
        varint(quint64(b.size()));
        raw(b.constData(), size_t(b.size()));
    }
    void text(const TextRef& t)
    {
        const size_t most = size_t(t.length) * (t.utf8() ? 1 : t.latin1() ? 2 : 3);
        if (most < 128) {
            char* p = room(1 + most);
            const size_t k = encodeUtf8(t, p + 1);
            p[0] = char(k);
            advance(1 + k);
            return;
        }
        const size_t k = utf8Length(t);
        varint(k);
        advance(encodeUtf8(t, room(k)));
    }
    void bytes(const QByteArray& b)
    {
        varint(quint64(b.size()));
        raw(b.constData(), size_t(b.size()));
    }
    // Flushes and appends the CRC-32 of everything written.
    void finish()
    {
        flush();
        char tail[4];
        qToLittleEndian(quint32(m_crc), tail);
        writeOut(tail, 4);
    }

private:
    void flush()
    {
        if (m_n == 0)
            return;
        m_crc = crc32_z(m_crc, reinterpret_cast<const Bytef*>(m_buf.data()), m_n);
        writeOut(m_buf.data(), m_n);
        m_n = 0;
    }
    void writeOut(const char* p, size_t n)
    {
        size_t done = 0;
        while (done < n) {
            const qint64 w = m_device.write(p + done, qint64(n - done));
            if (w <= 0) {
                const QString name = deviceName(m_device);
                throw FileError(name,
                    plat::txt("DataSet_CannotWrite", "Impossibile scrivere %1: %2")
                        .arg(name.isEmpty()
                                ? plat::txt("DataSet_TheStream", "il flusso")
                                : plat::txt("DataSet_TheFile", "il file \"%1\"").arg(name),
                            m_device.errorString()));
            }
            done += size_t(w);
        }
    }

    QIODevice& m_device;
    std::vector<char> m_buf;
    size_t m_n = 0;
    uLong m_crc;
};

void writeVariant(Sink& out, const QVariant& v)
{
    using T = DataSetCellText;
    const T::VariantTag tag = T::variantTagOf(v);
    out.byte(tag);
    switch (tag) {
    case T::vtNull:
        break;
    case T::vtBool:
        out.byte(v.toBool() ? 1 : 0);
        break;
    case T::vtInt:
        out.zigzag(v.toLongLong());
        break;
    case T::vtUInt:
        out.varint(v.toULongLong());
        break;
    case T::vtDouble:
        out.dbl(v.toDouble());
        break;
    case T::vtString:
        out.utf8(v.toString());
        break;
    case T::vtBytes:
        out.bytes(v.toByteArray());
        break;
    case T::vtDate:
        out.zigzag(detail::dateTimeToCell(v.toDate(), QTime(0, 0)));
        break;
    case T::vtTime:
        out.zigzag(detail::dateTimeToCell(QDate(), v.toTime()));
        break;
    case T::vtDateTime: {
        const QDateTime dt = v.toDateTime();
        out.zigzag(detail::dateTimeToCell(dt.date(), dt.time()));
        break;
    }
    }
}

// ---- Reading: chunks pulled from the device, every length checked ----

class Source {
public:
    Source(QIODevice& device, const QString& name)
        : m_device(device)
        , m_name(name)
    {
        m_crc = crc32_z(0, nullptr, 0);
        if (!device.isSequential()) {
            m_start = device.pos();
            m_size = device.size(); // once: a file's size() asks the file system each time
        }
    }

    // The bytes taken so far.
    quint64 consumed() const { return quint64(m_dropped) + m_pos; }

    // The unread bytes the device is known to hold, -1 when it cannot tell.
    qint64 knownRemaining() const
    {
        if (m_size < 0)
            return -1;
        return std::max<qint64>(0, m_size - (m_start + m_dropped + qint64(m_pos)));
    }

    // Peeks at up to n bytes without consuming them (fewer at the end of the data).
    QByteArray peek(size_t n)
    {
        fillAtLeast(n, false);
        return QByteArray(m_buf.data() + m_pos, qsizetype(std::min(n, m_end - m_pos)));
    }

    const char* take(size_t n)
    {
        if (m_end - m_pos < n)
            fillAtLeast(n, true);
        const char* p = m_buf.data() + m_pos;
        m_pos += n;
        return p;
    }
    quint8 byte() { return quint8(*take(1)); }
    quint16 u16() { return qFromLittleEndian<quint16>(take(2)); }
    quint32 u32() { return qFromLittleEndian<quint32>(take(4)); }
    double dbl()
    {
        const quint64 bits = qFromLittleEndian<quint64>(take(8));
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    quint64 varint()
    {
        quint64 v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (m_pos == m_end)
                fillAtLeast(1, true);
            const quint8 b = quint8(m_buf[m_pos++]);
            if (shift == 63 && b > 1)
                throw DataSetStream::damaged(m_name, QStringLiteral("a number is out of range"));
            v |= quint64(b & 0x7F) << shift;
            if (!(b & 0x80))
                return v;
        }
        throw DataSetStream::damaged(m_name, QStringLiteral("a number is out of range"));
    }
    qint64 zigzag() { return zigzagDecode(varint()); }
    size_t length(quint64 limit)
    {
        const quint64 n = varint();
        const qint64 known = knownRemaining();
        if (n > limit || (known >= 0 && n > quint64(known)))
            throw truncated();
        return size_t(n);
    }

    QStringView utf8(size_t n)
    {
        const char* p = take(n);
        if (m_u16.size() < n)
            m_u16.resize(n);
        char16_t* out = m_u16.data();
        unsigned acc = 0;
        for (size_t i = 0; i < n; ++i) {
            const auto c = static_cast<unsigned char>(p[i]);
            out[i] = c;
            acc |= c;
        }
        if (acc < 0x80)
            return QStringView(out, qsizetype(n));
        QChar* end = m_decoder.appendToBuffer(
            reinterpret_cast<QChar*>(out), QByteArrayView(p, qsizetype(n)));
        m_decoder.resetState();
        return QStringView(out, end - reinterpret_cast<QChar*>(out));
    }
    QString string(quint64 limit) { return utf8(length(limit)).toString(); }
    QByteArray bytes()
    {
        const size_t n = length(kMaxCellBytes);
        return QByteArray(take(n), qsizetype(n));
    }

    quint32 crcSoFar() const
    {
        return quint32(crc32_z(m_crc, reinterpret_cast<const Bytef*>(m_buf.data()), m_pos));
    }
    // Puts a random-access device just after the bytes consumed.
    void settle()
    {
        if (!m_device.isSequential())
            m_device.seek(m_start + m_dropped + qint64(m_pos));
    }

    FileError truncated() const
    {
        return DataSetStream::damaged(m_name, QStringLiteral("it ends before its last record"));
    }

private:
    void fillAtLeast(size_t n, bool required)
    {
        if (m_pos > 0) {
            m_crc = crc32_z(m_crc, reinterpret_cast<const Bytef*>(m_buf.data()), m_pos);
            m_dropped += qint64(m_pos);
            std::memmove(m_buf.data(), m_buf.data() + m_pos, m_end - m_pos);
            m_end -= m_pos;
            m_pos = 0;
        }
        while (m_end < n) {
            if (m_buf.size() < m_end + kBufferSize)
                m_buf.resize(std::max(m_end + kBufferSize, m_buf.size() * 2));
            const qint64 got = m_device.read(m_buf.data() + m_end, qint64(kBufferSize));
            if (got <= 0) {
                if (required)
                    throw truncated();
                return;
            }
            m_end += size_t(got);
        }
    }

    QIODevice& m_device;
    QString m_name;
    std::vector<char> m_buf;
    size_t m_pos = 0;
    size_t m_end = 0;
    qint64 m_start = 0;
    qint64 m_size = -1;
    qint64 m_dropped = 0;
    uLong m_crc;
    std::vector<char16_t> m_u16;
    QStringDecoder m_decoder { QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom };
};

QVariant readVariant(Source& in, const QString& name)
{
    using T = DataSetCellText;
    const quint8 tag = in.byte();
    switch (tag) {
    case T::vtNull:
        return QVariant();
    case T::vtBool:
        return QVariant(in.byte() != 0);
    case T::vtInt:
        return QVariant(qlonglong(in.zigzag()));
    case T::vtUInt:
        return QVariant(qulonglong(in.varint()));
    case T::vtDouble:
        return QVariant(in.dbl());
    case T::vtString:
        return QVariant(in.string(kMaxCellBytes));
    case T::vtBytes:
        return QVariant(in.bytes());
    case T::vtDate:
        return QVariant(detail::cellDate(in.zigzag()));
    case T::vtTime:
        return QVariant(detail::cellTime(in.zigzag()));
    case T::vtDateTime:
        return QVariant(detail::cellToDateTime(in.zigzag()));
    default:
        break;
    }
    throw DataSetStream::damaged(
        name, QStringLiteral("a value has the unknown type tag %1").arg(tag));
}

std::shared_ptr<RecordStore> parseStream(Source& in, const QString& name)
{
    const QByteArray& magic = DataSetStream::magic();
    const QByteArray head = in.peek(size_t(magic.size()));
    if (head != magic) {
        // Only a file cut inside the magic itself counts as ours.
        if (!head.isEmpty() && magic.startsWith(head) && head.size() >= 4)
            throw in.truncated();
        throw DataSetStream::notADataSet(name);
    }
    in.take(size_t(magic.size()));
    const quint16 version = in.u16();
    if (version == 0)
        throw DataSetStream::damaged(name, QStringLiteral("its format version is 0"));
    if (version > DataSetStream::kVersion)
        throw DataSetStream::newerVersion(name, version);
    const quint16 flags = in.u16();
    if (flags & ~kKnownFlags)
        throw DataSetStream::damaged(name, QStringLiteral("it has unknown flags"));

    const quint64 fieldCount = in.varint();
    if (fieldCount == 0 || fieldCount > kMaxFields)
        throw DataSetStream::outOfRange(
            name, QStringLiteral("the field count"), QString::number(fieldCount));
    FieldDefs defs;
    for (quint64 i = 0; i < fieldCount; ++i) {
        FieldDef def;
        def.name = in.string(kMaxNameBytes);
        const quint8 type = in.byte();
        bool ok = false;
        def.dataType = fieldTypeFromOrdinal(type, &ok);
        if (!ok)
            throw DataSetStream::damaged(
                name, QStringLiteral("field type %1 is unknown").arg(type));
        const qint64 size = in.zigzag();
        const qint64 precision = in.zigzag();
        const quint8 attrs = in.byte();
        const QString at = QStringLiteral("fields[%1].").arg(i);
        if (size < INT_MIN || size > INT_MAX)
            throw DataSetStream::outOfRange(
                name, at + QLatin1String("size"), QString::number(size));
        if (precision < INT_MIN || precision > INT_MAX)
            throw DataSetStream::outOfRange(
                name, at + QLatin1String("precision"), QString::number(precision));
        if (attrs & ~kKnownAttrs)
            throw DataSetStream::damaged(
                name, QStringLiteral("field \"%1\" is malformed").arg(def.name));
        def.size = int(size);
        def.precision = int(precision);
        def.required = attrs & kAttrRequired;
        def.readOnly = attrs & kAttrReadOnly;
        defs.Add(def);
    }

    const int n = defs.Count();
    const size_t bitmapBytes = size_t(n + 7) / 8;
    const quint64 rowCount = in.varint();
    const qint64 known = in.knownRemaining();
    if (rowCount >= quint64(kNoRow))
        throw DataSetStream::outOfRange(
            name, QStringLiteral("the record count"), QString::number(rowCount));
    // Every record takes at least its null bitmap.
    if (known >= 0 && rowCount > quint64(known) / bitmapBytes)
        throw in.truncated();

    auto store = std::make_shared<RecordStore>(defs);
    store->reserve(size_t(known >= 0 ? rowCount : std::min<quint64>(rowCount, 1 << 16)));
    std::vector<StorageKind> kinds(static_cast<size_t>(n));
    std::vector<bool> autoInc(static_cast<size_t>(n));
    for (int c = 0; c < n; ++c) {
        kinds[size_t(c)] = storageKindOf(defs[c].dataType);
        autoInc[size_t(c)] = defs[c].dataType == FieldType::ftAutoInc;
    }
    std::vector<quint8> bitmap(bitmapBytes);
    std::vector<RowId>& order = store->order();
    for (quint64 r = 0; r < rowCount; ++r) {
        std::memcpy(bitmap.data(), in.take(bitmapBytes), bitmapBytes);
        const RowId row = store->allocRow();
        for (int c = 0; c < n; ++c) {
            if (bitmap[size_t(c) >> 3] & (1u << (c & 7)))
                continue;
            switch (kinds[size_t(c)]) {
            case StorageKind::Int64: {
                const qint64 v = in.zigzag();
                store->setInt64(c, row, v);
                if (autoInc[size_t(c)])
                    store->noteAutoInc(c, v);
                break;
            }
            case StorageKind::Double:
                store->setDouble(c, row, in.dbl());
                break;
            case StorageKind::Text:
                store->setText(c, row, in.utf8(in.length(kMaxCellBytes)));
                break;
            case StorageKind::Bytes:
                store->setBytes(c, row, in.bytes());
                break;
            case StorageKind::Variant:
                store->setVariant(c, row, readVariant(in, name));
                break;
            }
        }
        store->setRowState(row, RecordStore::rsLive);
        order.push_back(row);
    }

    if (flags & kFlagChecksum) {
        const quint32 computed = in.crcSoFar();
        if (in.u32() != computed)
            throw DataSetStream::damaged(name, QStringLiteral("its checksum does not match"));
    }
    in.settle();
    return store;
}

void writeRows(const StoredRows& t, QIODevice& device)
{
    const RecordStore& store = t.store();
    Sink out(device);
    const QByteArray& magic = DataSetStream::magic();
    out.raw(magic.constData(), size_t(magic.size()));
    out.u16(DataSetStream::kVersion);
    out.u16(kFlagChecksum);
    const int n = t.fieldCount();
    out.varint(quint64(n));
    for (const FieldDef& d : t.defs()) {
        out.utf8(d.name);
        out.byte(quint8(d.dataType));
        out.zigzag(d.size);
        out.zigzag(d.precision);
        out.byte(quint8((d.required ? kAttrRequired : 0) | (d.readOnly ? kAttrReadOnly : 0)));
    }

    std::vector<StorageKind> kinds(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        kinds[size_t(i)] = store.storageKind(t.column(i));
    const size_t bitmapBytes = size_t(n + 7) / 8;
    const int rows = t.rowCount();
    out.varint(quint64(rows));
    for (int pos = 0; pos < rows; ++pos) {
        const RowId row = t.rowAt(pos);
        char* bm = out.room(bitmapBytes);
        std::memset(bm, 0, bitmapBytes);
        for (int i = 0; i < n; ++i)
            if (store.isNull(t.column(i), row))
                bm[i >> 3] = char(bm[i >> 3] | (1 << (i & 7)));
        out.advance(bitmapBytes);
        for (int i = 0; i < n; ++i) {
            const int col = t.column(i);
            if (store.isNull(col, row))
                continue;
            switch (kinds[size_t(i)]) {
            case StorageKind::Int64:
                out.zigzag(store.int64At(col, row));
                break;
            case StorageKind::Double:
                out.dbl(store.doubleAt(col, row));
                break;
            case StorageKind::Text:
                out.text(store.textRef(col, row));
                break;
            case StorageKind::Bytes:
                out.bytes(store.bytesAt(col, row));
                break;
            case StorageKind::Variant:
                writeVariant(out, store.variantAt(col, row));
                break;
            }
        }
    }
    out.finish();
}

QByteArray rowsToBytes(const StoredRows& t)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    writeRows(t, buffer);
    return bytes;
}

} // namespace

const QByteArray& DataSetStream::magic()
{
    static const QByteArray m("CALPDS\x1A\n", 8);
    return m;
}

bool DataSetStream::looksLikeStream(const QByteArray& head)
{
    return head.startsWith(magic());
}

FileError DataSetStream::notADataSet(const QString& sourceName)
{
    return FileError(sourceName,
        plat::txt("DataSetStream_NotOurs", "%1 non è un file di dati di questo programma.")
            .arg(subject(sourceName)));
}

FileError DataSetStream::newerVersion(const QString& sourceName, qint64 version)
{
    return FileError(sourceName,
        plat::txt("DataSetStream_Newer",
            "%1 è stato scritto da una versione più recente di questo programma (versione del "
            "formato %2; questa versione legge fino alla %3).")
            .arg(subject(sourceName))
            .arg(version)
            .arg(kVersion));
}

FileError DataSetStream::damaged(const QString& sourceName, const QString& detail)
{
    return FileError(sourceName,
        plat::txt("DataSetStream_Damaged", "%1 è danneggiato o incompleto: %2.")
            .arg(subject(sourceName), detail));
}

void DataSetStream::write(const DataSet& dataSet, QIODevice& device)
{
    writeRows(StoredRows::of(dataSet), device);
}

QByteArray DataSetStream::toBytes(const DataSet& dataSet)
{
    return rowsToBytes(StoredRows::of(dataSet));
}

QByteArray DataSetStream::storeToBytes(const RecordStore& store)
{
    return rowsToBytes(StoredRows::of(store));
}

namespace {
thread_local quint64 t_bytesParsed = 0;
}

quint64 DataSetStream::bytesParsed()
{
    return t_bytesParsed;
}

FileError DataSetStream::outOfRange(
    const QString& sourceName, const QString& what, const QString& value)
{
    return FileError(sourceName,
        plat::txt("DataSetStream_OutOfRange",
            "%1 è danneggiato: %2 vale %3, fuori dall'intervallo ammesso.")
            .arg(subject(sourceName), what, value));
}

FileError DataSetStream::nestedTooDeep(const QString& sourceName)
{
    return damaged(sourceName,
        QStringLiteral("its datasets are nested more than %1 levels deep").arg(kMaxNesting));
}

std::shared_ptr<RecordStore> DataSetStream::parse(QIODevice& device, const QString& sourceName)
{
    Source in(device, sourceName);
    struct Count {
        Source& in;
        ~Count() { t_bytesParsed += in.consumed(); }
    } count { in };
    try {
        return parseStream(in, sourceName);
    } catch (const FileError&) {
        throw;
    } catch (const Error& e) {
        throw damaged(sourceName, e.message());
    } catch (const std::bad_alloc&) {
        throw damaged(sourceName, QStringLiteral("it declares more data than fits in memory"));
    }
}

void DataSetStream::read(MemTable& target, QIODevice& device)
{
    target.LoadFromStream(device, MemTable::StorageFormat::sfBinary);
}

void DataSetStream::fromBytes(MemTable& target, const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    read(target, buffer);
}

} // namespace plat
