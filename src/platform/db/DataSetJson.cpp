#include "DataSetJson.h"

#include "DataSetCellText.h"
#include "DataSetStream.h"
#include "RecordStore.h"
#include "StoredRows.h"

#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"

#include <QBuffer>
#include <QFileDevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <cmath>
#include <limits>

namespace plat {

namespace {

// Integers beyond this magnitude are written as strings: JSON readers commonly hold numbers
// as doubles.
constexpr qint64 kExactInDouble = qint64(1) << 53;

class JsonWriter {
public:
    explicit JsonWriter(QIODevice& device)
        : m_device(device)
    {
        m_out.reserve(1 << 20);
    }

    void document(const StoredRows& t)
    {
        table(t, true);
        m_out += '\n';
        flush();
    }

private:
    void flush()
    {
        qint64 done = 0;
        while (done < m_out.size()) {
            const qint64 w = m_device.write(m_out.constData() + done, m_out.size() - done);
            if (w <= 0) {
                const auto* file = qobject_cast<const QFileDevice*>(&m_device);
                const QString name = file ? file->fileName() : QString();
                throw FileError(name,
                    plat::txt("DataSet_CannotWrite", "Impossibile scrivere %1: %2")
                        .arg(name.isEmpty()
                                ? plat::txt("DataSet_TheStream", "il flusso")
                                : plat::txt("DataSet_TheFile", "il file \"%1\"").arg(name),
                            m_device.errorString()));
            }
            done += w;
        }
        m_out.clear();
    }

    void string(QStringView s)
    {
        m_out += '"';
        const QByteArray u = s.toUtf8();
        for (qsizetype i = 0; i < u.size(); ++i) {
            const char ch = u[i];
            const auto c = static_cast<unsigned char>(ch);
            // Qt's reader drops a U+FEFF at the start of a string unless it is escaped.
            if (c == 0xEF && u.mid(i, 3) == "\xEF\xBB\xBF") {
                m_out += "\\ufeff";
                i += 2;
                continue;
            }
            switch (c) {
            case '"':
                m_out += "\\\"";
                break;
            case '\\':
                m_out += "\\\\";
                break;
            case '\n':
                m_out += "\\n";
                break;
            case '\r':
                m_out += "\\r";
                break;
            case '\t':
                m_out += "\\t";
                break;
            case '\b':
                m_out += "\\b";
                break;
            case '\f':
                m_out += "\\f";
                break;
            default:
                if (c < 0x20) {
                    static const char hex[] = "0123456789abcdef";
                    m_out += "\\u00";
                    m_out += hex[c >> 4];
                    m_out += hex[c & 15];
                } else {
                    m_out += ch;
                }
            }
        }
        m_out += '"';
    }
    void latin1(const QString& s) { m_out += s.toLatin1(); }

    void table(const StoredRows& t, bool top)
    {
        const char* nl = top ? "\n" : "";
        const char* in1 = top ? "  " : "";
        const char* in2 = top ? "    " : "";
        const char* sep = top ? ": " : ":";
        m_out += '{';
        m_out += nl;
        m_out += in1;
        m_out += "\"format\"";
        m_out += sep;
        string(DataSetJson::formatName());
        m_out += ',';
        m_out += nl;
        m_out += in1;
        m_out += "\"version\"";
        m_out += sep;
        m_out += QByteArray::number(DataSetJson::kVersion);
        m_out += ',';
        m_out += nl;
        m_out += in1;
        m_out += "\"fields\"";
        m_out += sep;
        m_out += '[';
        bool first = true;
        for (const FieldDef& d : t.defs()) {
            m_out += first ? "" : ",";
            first = false;
            m_out += nl;
            m_out += in2;
            m_out += "{\"name\":";
            string(d.name);
            m_out += ",\"type\":";
            string(fieldTypeName(d.dataType));
            m_out += ",\"size\":" + QByteArray::number(d.size);
            m_out += ",\"precision\":" + QByteArray::number(d.precision);
            m_out += d.required ? ",\"required\":true" : ",\"required\":false";
            m_out += d.readOnly ? ",\"readOnly\":true}" : ",\"readOnly\":false}";
        }
        m_out += nl;
        m_out += in1;
        m_out += "],";
        m_out += nl;
        m_out += in1;
        m_out += "\"rows\"";
        m_out += sep;
        m_out += '[';
        const int rows = t.rowCount();
        for (int pos = 0; pos < rows; ++pos) {
            m_out += pos == 0 ? "" : ",";
            m_out += nl;
            m_out += in2;
            m_out += '[';
            const RowId row = t.rowAt(pos);
            for (int i = 0; i < t.fieldCount(); ++i) {
                if (i > 0)
                    m_out += ',';
                cell(t, i, row);
            }
            m_out += ']';
            if (m_out.size() >= (1 << 20))
                flush();
        }
        m_out += nl;
        m_out += in1;
        m_out += ']';
        m_out += nl;
        m_out += '}';
    }

    void cell(const StoredRows& t, int field, RowId row)
    {
        const RecordStore& store = t.store();
        const int col = t.column(field);
        const FieldType type = t.defs()[size_t(field)].dataType;
        if (store.isNull(col, row)) {
            m_out += "null";
            return;
        }
        switch (valueKindOf(type)) {
        case ValueKind::Integer: {
            const qint64 v = store.int64At(col, row);
            if (v >= -kExactInDouble && v <= kExactInDouble)
                m_out += QByteArray::number(v);
            else
                string(QString::number(v));
            return;
        }
        case ValueKind::Boolean:
            m_out += store.int64At(col, row) != 0 ? "true" : "false";
            return;
        case ValueKind::Float: {
            const double d = store.doubleAt(col, row);
            // A number -0 would read back as the integer 0.
            if (std::isfinite(d) && !(d == 0 && std::signbit(d)))
                latin1(DataSetCellText::doubleText(d));
            else
                string(DataSetCellText::doubleText(d));
            return;
        }
        case ValueKind::Bytes: {
            const QByteArray& b = store.bytesAt(col, row);
            if (type == FieldType::ftDataSet && !b.isEmpty() && nested(b))
                return;
            m_out += '"';
            m_out += b.toBase64();
            m_out += '"';
            return;
        }
        case ValueKind::Variant: {
            const QVariant& v = store.variantAt(col, row);
            const auto tag = DataSetCellText::variantTagOf(v);
            m_out += "{\"type\":";
            string(DataSetCellText::variantTagName(tag));
            m_out += ",\"value\":";
            string(DataSetCellText::variantText(v, tag));
            m_out += '}';
            return;
        }
        case ValueKind::Text:
            string(store.textAt(col, row));
            return;
        default:
            string(DataSetCellText::cellText(store, col, row, type));
            return;
        }
    }

    // A nested dataset as a nested object; false (nothing written) when the bytes are not a
    // dataset stream or lie deeper than readers follow, which then go as Base64 like any
    // blob.
    bool nested(const QByteArray& bytes)
    {
        if (m_level >= DataSetStream::kMaxNesting)
            return false;
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        std::shared_ptr<RecordStore> store;
        try {
            store = DataSetStream::parse(buffer, QString());
        } catch (const FileError&) {
            return false;
        }
        ++m_level;
        table(StoredRows::of(*store), false);
        --m_level;
        return true;
    }

    QIODevice& m_device;
    QByteArray m_out;
    int m_level = 0; // how deep the table being written is nested
};

class JsonReader {
public:
    explicit JsonReader(const QString& name)
        : m_name(name)
    {
    }

    std::shared_ptr<RecordStore> table(const QJsonObject& o)
    {
        const QJsonValue version = o.value(QLatin1String("version"));
        if (!version.isDouble())
            throw damaged(QStringLiteral("its version is missing"));
        const int v = wholeNumber(version, QStringLiteral("version"), 1);
        if (v > DataSetJson::kVersion)
            throw DataSetStream::newerVersion(m_name, v);

        const QJsonValue fields = o.value(QLatin1String("fields"));
        if (!fields.isArray() || fields.toArray().isEmpty())
            throw damaged(QStringLiteral("it has no fields"));
        FieldDefs defs;
        int index = 0;
        for (const QJsonValue& fv : fields.toArray()) {
            const QJsonObject f = fv.toObject();
            const QString at = QStringLiteral("fields[%1].").arg(index++);
            FieldDef def;
            def.name = f.value(QLatin1String("name")).toString();
            bool ok = false;
            def.dataType = fieldTypeFromName(f.value(QLatin1String("type")).toString(), &ok);
            if (!ok)
                throw damaged(QStringLiteral("field type \"%1\" is unknown")
                                  .arg(f.value(QLatin1String("type")).toString()));
            def.size = optionalNumber(f, QLatin1String("size"), at);
            def.precision = optionalNumber(f, QLatin1String("precision"), at);
            def.required = f.value(QLatin1String("required")).toBool();
            def.readOnly = f.value(QLatin1String("readOnly")).toBool();
            try {
                defs.Add(def);
            } catch (const Error& e) {
                throw damaged(e.message());
            }
        }

        const QJsonValue rowsValue = o.value(QLatin1String("rows"));
        if (!rowsValue.isArray())
            throw damaged(QStringLiteral("it has no rows"));
        const QJsonArray rows = rowsValue.toArray();
        auto store = std::make_shared<RecordStore>(defs);
        store->reserve(size_t(rows.size()));
        const int n = defs.Count();
        for (const QJsonValue& rv : rows) {
            if (!rv.isArray() || rv.toArray().size() != n)
                throw damaged(QStringLiteral("a record does not have one value per field"));
            const QJsonArray values = rv.toArray();
            const RowId row = store->allocRow();
            for (int c = 0; c < n; ++c)
                cell(*store, c, defs[c].dataType, row, values.at(c));
            store->setRowState(row, RecordStore::rsLive);
            store->order().push_back(row);
        }
        return store;
    }

private:
    FileError damaged(const QString& detail) const
    {
        return DataSetStream::damaged(m_name, detail);
    }

    static QString numberText(const QJsonValue& v)
    {
        if (v.isString())
            return v.toString().left(40);
        // The number as JSON writes it, without the array that carries it.
        const QByteArray a = QJsonDocument(QJsonArray { v }).toJson(QJsonDocument::Compact);
        return QString::fromUtf8(a.mid(1, a.size() - 2)).left(40);
    }

    // A whole number from low up to what an int holds; anything else (a fraction, 1e30, a
    // text) is the file's error naming the number and its value.
    int wholeNumber(const QJsonValue& v, const QString& what, int low) const
    {
        const double d = v.toDouble(std::nan(""));
        if (!v.isDouble() || !(d >= low && d <= std::numeric_limits<int>::max())
            || d != std::floor(d))
            throw DataSetStream::outOfRange(m_name, what, numberText(v));
        return int(d);
    }

    // A member that a writer leaves out when it has nothing to say reads as 0.
    int optionalNumber(const QJsonObject& o, QLatin1String key, const QString& at) const
    {
        const QJsonValue v = o.value(key);
        if (v.isUndefined() || v.isNull())
            return 0;
        return wholeNumber(v, at + key, std::numeric_limits<int>::min());
    }

    FileError badValue(const RecordStore& store, int col, const QJsonValue& v) const
    {
        const FieldDef& d = store.defs()[col];
        QString text = v.isString()
            ? v.toString()
            : QString::fromUtf8(QJsonDocument(QJsonArray { v }).toJson(QJsonDocument::Compact));
        return damaged(QStringLiteral("%1 is not a value of field \"%2\" (%3)")
                           .arg(text.left(40), d.name, fieldTypeName(d.dataType)));
    }

    void cell(RecordStore& store, int col, FieldType type, RowId row, const QJsonValue& v)
    {
        if (v.isNull())
            return;
        switch (valueKindOf(type)) {
        case ValueKind::Integer:
            if (v.isDouble()) {
                constexpr qint64 none = std::numeric_limits<qint64>::min();
                const qint64 i = v.toInteger(none);
                if (i == none && v.toDouble() != double(none))
                    throw badValue(store, col, v);
                store.setInt64(col, row, i);
                if (type == FieldType::ftAutoInc)
                    store.noteAutoInc(col, i);
                return;
            }
            break;
        case ValueKind::Boolean:
            if (v.isBool()) {
                store.setInt64(col, row, v.toBool() ? 1 : 0);
                return;
            }
            break;
        case ValueKind::Float:
            if (v.isDouble()) {
                store.setDouble(col, row, v.toDouble());
                return;
            }
            break;
        case ValueKind::Bytes:
            if (v.isObject()) {
                std::shared_ptr<RecordStore> inner = nestedTable(v.toObject());
                store.setBytes(col, row, DataSetStream::storeToBytes(*inner));
                return;
            }
            if (v.isString()) {
                const auto r = QByteArray::fromBase64Encoding(
                    v.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
                if (!r)
                    throw badValue(store, col, v);
                store.setBytes(col, row, r.decoded);
                return;
            }
            throw badValue(store, col, v);
        case ValueKind::Variant: {
            const QJsonObject o = v.toObject();
            DataSetCellText::VariantTag tag;
            QVariant value;
            if (!v.isObject()
                || !DataSetCellText::variantTagFromName(
                    o.value(QLatin1String("type")).toString(), tag)
                || !DataSetCellText::variantFromText(
                    tag, o.value(QLatin1String("value")).toString(), value))
                throw badValue(store, col, v);
            store.setVariant(col, row, value);
            return;
        }
        default:
            break;
        }
        if (!v.isString() || !DataSetCellText::setCellText(store, col, row, type, v.toString()))
            throw badValue(store, col, v);
    }

    std::shared_ptr<RecordStore> nestedTable(const QJsonObject& o)
    {
        if (o.value(QLatin1String("format")).toString() != DataSetJson::formatName())
            throw damaged(QStringLiteral("a nested dataset is not in this program's form"));
        if (m_level >= DataSetStream::kMaxNesting)
            throw DataSetStream::nestedTooDeep(m_name);
        ++m_level;
        struct Leave {
            int& level;
            ~Leave() { --level; }
        } leave { m_level };
        return table(o);
    }

    QString m_name;
    int m_level = 0; // nested datasets open
};

} // namespace

const QString& DataSetJson::formatName()
{
    static const QString name = QStringLiteral("calpurna-dataset");
    return name;
}

void DataSetJson::write(const DataSet& dataSet, QIODevice& device)
{
    const StoredRows rows = StoredRows::of(dataSet);
    JsonWriter(device).document(rows);
}

std::shared_ptr<RecordStore> DataSetJson::parse(QIODevice& device, const QString& sourceName)
{
    const QByteArray data = device.readAll();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
    if (error.error == QJsonParseError::DeepNesting)
        throw DataSetStream::nestedTooDeep(sourceName);
    if (error.error != QJsonParseError::NoError) {
        // Ours when the start says so: then the rest is damaged or missing.
        const QByteArray head = data.left(256);
        if (head.contains("\"format\"") && head.contains(formatName().toLatin1()))
            throw DataSetStream::damaged(sourceName,
                QStringLiteral("%1 at offset %2").arg(error.errorString()).arg(error.offset));
        throw DataSetStream::notADataSet(sourceName);
    }
    const QJsonObject top = doc.object();
    if (!doc.isObject() || top.value(QLatin1String("format")).toString() != formatName())
        throw DataSetStream::notADataSet(sourceName);
    try {
        return JsonReader(sourceName).table(top);
    } catch (const FileError&) {
        throw;
    } catch (const Error& e) {
        throw DataSetStream::damaged(sourceName, e.message());
    }
}

} // namespace plat
