#include "DataSetXml.h"

#include "DataSetCellText.h"
#include "DataSetStream.h"
#include "RecordStore.h"
#include "StoredRows.h"

#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"

#include <QBuffer>
#include <QFileDevice>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>

namespace plat {

namespace {

const QString kTrue = QStringLiteral("true");
const QString kFalse = QStringLiteral("false");

// XML 1.0 cannot carry these characters, not even as references.
bool xmlSafe(QStringView s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            return false;
        if (c == 0xFFFE || c == 0xFFFF)
            return false;
        if (c >= 0xD800 && c < 0xDC00) {
            if (i + 1 >= s.size() || s[i + 1].unicode() < 0xDC00 || s[i + 1].unicode() >= 0xE000)
                return false;
            ++i;
        } else if (c >= 0xDC00 && c < 0xE000) {
            return false;
        }
    }
    return true;
}

class Writer {
public:
    explicit Writer(QIODevice& device)
        : m_w(&device)
    {
    }

    void document(const StoredRows& t)
    {
        m_w.writeStartDocument();
        m_w.writeCharacters(QStringLiteral("\n"));
        table(t, 0);
        m_w.writeEndDocument(); // ends the last line
    }
    bool failed() const { return m_w.hasError(); }

private:
    // Deep documents are indented no further than this, so that the indentation stays a
    // bounded part of every line and the document grows with its content only.
    static constexpr int kMaxIndent = 32;

    void newline(int depth)
    {
        m_w.writeCharacters(
            QLatin1Char('\n') + QString(std::min(depth, kMaxIndent) * 2, QLatin1Char(' ')));
    }

    void table(const StoredRows& t, int depth)
    {
        m_w.writeStartElement(QStringLiteral("dataset"));
        m_w.writeAttribute(QStringLiteral("format"), DataSetXml::formatName());
        m_w.writeAttribute(QStringLiteral("version"), QString::number(DataSetXml::kVersion));
        newline(depth + 1);
        m_w.writeStartElement(QStringLiteral("fields"));
        for (const FieldDef& d : t.defs()) {
            if (!xmlSafe(d.name))
                throw DataSetError(plat::txt("DataSetXml_BadName",
                                       "Il nome di campo \"%1\" non si può scrivere in XML")
                                       .arg(d.name),
                    d.name);
            newline(depth + 2);
            m_w.writeEmptyElement(QStringLiteral("field"));
            m_w.writeAttribute(QStringLiteral("name"), d.name);
            m_w.writeAttribute(QStringLiteral("type"), fieldTypeName(d.dataType));
            m_w.writeAttribute(QStringLiteral("size"), QString::number(d.size));
            m_w.writeAttribute(QStringLiteral("precision"), QString::number(d.precision));
            m_w.writeAttribute(QStringLiteral("required"), d.required ? kTrue : kFalse);
            m_w.writeAttribute(QStringLiteral("readOnly"), d.readOnly ? kTrue : kFalse);
        }
        newline(depth + 1);
        m_w.writeEndElement();
        newline(depth + 1);
        m_w.writeStartElement(QStringLiteral("rows"));
        const int rows = t.rowCount();
        for (int pos = 0; pos < rows; ++pos) {
            newline(depth + 2);
            m_w.writeStartElement(QStringLiteral("row"));
            const RowId row = t.rowAt(pos);
            for (int i = 0; i < t.fieldCount(); ++i)
                cell(t, i, row, depth + 2);
            m_w.writeEndElement();
        }
        newline(depth + 1);
        m_w.writeEndElement();
        newline(depth);
        m_w.writeEndElement();
    }

    void text(const QString& s)
    {
        if (!xmlSafe(s)) {
            m_w.writeAttribute(QStringLiteral("enc"), QStringLiteral("base64"));
            m_w.writeCharacters(QString::fromLatin1(s.toUtf8().toBase64()));
            return;
        }
        // A carriage return written as itself would read back as a line feed.
        qsizetype from = 0;
        for (qsizetype i = s.indexOf(QLatin1Char('\r')); i >= 0;
             i = s.indexOf(QLatin1Char('\r'), from)) {
            if (i > from)
                m_w.writeCharacters(s.mid(from, i - from));
            m_w.writeEntityReference(QStringLiteral("#13"));
            from = i + 1;
        }
        if (from < s.size())
            m_w.writeCharacters(from == 0 ? s : s.mid(from));
    }

    void cell(const StoredRows& t, int field, RowId row, int depth)
    {
        const RecordStore& store = t.store();
        const int col = t.column(field);
        const FieldType type = t.defs()[size_t(field)].dataType;
        m_w.writeStartElement(QStringLiteral("v"));
        if (store.isNull(col, row)) {
            m_w.writeAttribute(QStringLiteral("null"), kTrue);
            m_w.writeEndElement();
            return;
        }
        switch (valueKindOf(type)) {
        case ValueKind::Bytes: {
            const QByteArray& b = store.bytesAt(col, row);
            if (type == FieldType::ftDataSet && !b.isEmpty() && nested(b, depth + 1))
                break;
            m_w.writeCharacters(QString::fromLatin1(b.toBase64()));
            break;
        }
        case ValueKind::Variant: {
            const QVariant& v = store.variantAt(col, row);
            const auto tag = DataSetCellText::variantTagOf(v);
            m_w.writeAttribute(QStringLiteral("t"), DataSetCellText::variantTagName(tag));
            text(DataSetCellText::variantText(v, tag));
            break;
        }
        case ValueKind::Text:
            text(store.textAt(col, row));
            break;
        default:
            m_w.writeCharacters(DataSetCellText::cellText(store, col, row, type));
            break;
        }
        m_w.writeEndElement();
    }

    // A nested dataset as a nested document; false (nothing written) when the bytes are
    // not a dataset stream or lie deeper than readers follow, which then go as Base64 like
    // any blob.
    bool nested(const QByteArray& bytes, int depth)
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
        newline(depth);
        ++m_level;
        table(StoredRows::of(*store), depth);
        --m_level;
        newline(depth - 1);
        return true;
    }

    QXmlStreamWriter m_w;
    int m_level = 0; // how deep the table being written is nested
};

class Reader {
public:
    Reader(QIODevice& device, const QString& name)
        : m_r(&device)
        , m_name(name)
    {
    }

    std::shared_ptr<RecordStore> document()
    {
        if (!m_r.readNextStartElement() || m_r.name() != QLatin1String("dataset")
            || m_r.attributes().value(QLatin1String("format")) != DataSetXml::formatName())
            throw DataSetStream::notADataSet(m_name);
        return table();
    }

private:
    FileError damaged(const QString& detail) const
    {
        return DataSetStream::damaged(
            m_name, QStringLiteral("%1 (line %2)").arg(detail).arg(m_r.lineNumber()));
    }
    void checkError() const
    {
        if (m_r.hasError())
            throw damaged(m_r.errorString());
    }
    [[noreturn]] void unexpected() const
    {
        checkError();
        throw damaged(QStringLiteral("unexpected element <%1>").arg(m_r.name().toString()));
    }
    bool boolAttr(const QXmlStreamAttributes& a, QLatin1String key) const
    {
        const QStringView v = a.value(key);
        if (v.isEmpty() || v == kFalse)
            return false;
        if (v == kTrue)
            return true;
        throw damaged(QStringLiteral("attribute %1 is \"%2\"").arg(key, v.toString()));
    }
    // at names the element in errors ("field[2]").
    int intAttr(const QXmlStreamAttributes& a, QLatin1String key, const QString& at) const
    {
        const QStringView v = a.value(key);
        if (v.isEmpty())
            return 0;
        bool ok = false;
        const int n = v.toInt(&ok);
        if (!ok)
            throw DataSetStream::outOfRange(
                m_name, at + QLatin1String("/@") + key, v.left(40).toString());
        return n;
    }

    // At the start element of a <dataset>; ends at its end element.
    std::shared_ptr<RecordStore> table()
    {
        // Each nested dataset takes a few frames of this reader's stack.
        if (++m_level > DataSetStream::kMaxNesting + 1)
            throw DataSetStream::nestedTooDeep(m_name);
        struct Leave {
            int& level;
            ~Leave() { --level; }
        } leave { m_level };
        bool ok = false;
        const QStringView versionText = m_r.attributes().value(QLatin1String("version"));
        if (versionText.isEmpty())
            throw damaged(QStringLiteral("its version is missing"));
        const int version = versionText.toInt(&ok);
        if (!ok || version < 1)
            throw DataSetStream::outOfRange(
                m_name, QStringLiteral("version"), versionText.left(40).toString());
        if (version > DataSetXml::kVersion)
            throw DataSetStream::newerVersion(m_name, version);

        if (!m_r.readNextStartElement() || m_r.name() != QLatin1String("fields"))
            unexpected();
        FieldDefs defs;
        int index = 0;
        while (m_r.readNextStartElement()) {
            if (m_r.name() != QLatin1String("field"))
                unexpected();
            const QString at = QStringLiteral("field[%1]").arg(index++);
            const QXmlStreamAttributes a = m_r.attributes();
            FieldDef def;
            def.name = a.value(QLatin1String("name")).toString();
            def.dataType = fieldTypeFromName(a.value(QLatin1String("type")).toString(), &ok);
            if (!ok)
                throw damaged(QStringLiteral("field type \"%1\" is unknown")
                                  .arg(a.value(QLatin1String("type")).toString()));
            def.size = intAttr(a, QLatin1String("size"), at);
            def.precision = intAttr(a, QLatin1String("precision"), at);
            def.required = boolAttr(a, QLatin1String("required"));
            def.readOnly = boolAttr(a, QLatin1String("readOnly"));
            try {
                defs.Add(def);
            } catch (const Error& e) {
                throw damaged(e.message());
            }
            m_r.skipCurrentElement();
        }
        checkError();
        if (defs.isEmpty())
            throw damaged(QStringLiteral("it has no fields"));

        if (!m_r.readNextStartElement() || m_r.name() != QLatin1String("rows"))
            unexpected();
        auto store = std::make_shared<RecordStore>(defs);
        while (m_r.readNextStartElement()) {
            if (m_r.name() != QLatin1String("row"))
                unexpected();
            const RowId row = store->allocRow();
            int field = 0;
            while (m_r.readNextStartElement()) {
                if (m_r.name() != QLatin1String("v") || field >= defs.Count())
                    throw damaged(QStringLiteral("a record has more values than fields"));
                cell(*store, field, defs[field].dataType, row);
                ++field;
            }
            checkError();
            if (field != defs.Count())
                throw damaged(QStringLiteral("a record has fewer values than fields"));
            store->setRowState(row, RecordStore::rsLive);
            store->order().push_back(row);
        }
        checkError();
        // The end of <dataset>.
        if (m_r.readNextStartElement())
            unexpected();
        checkError();
        return store;
    }

    // At the start element of a <v>; ends at its end element.
    void cell(RecordStore& store, int col, FieldType type, RowId row)
    {
        const QXmlStreamAttributes a = m_r.attributes();
        if (boolAttr(a, QLatin1String("null"))) {
            m_r.skipCurrentElement();
            checkError();
            return;
        }
        const bool base64 = a.value(QLatin1String("enc")) == QLatin1String("base64");
        const ValueKind kind = valueKindOf(type);
        if (kind == ValueKind::Bytes) {
            QString text;
            bool nestedSeen = false;
            while (!m_r.atEnd()) {
                const auto token = m_r.readNext();
                if (token == QXmlStreamReader::Characters) {
                    text += m_r.text();
                } else if (token == QXmlStreamReader::StartElement) {
                    if (m_r.name() != QLatin1String("dataset") || nestedSeen)
                        unexpected();
                    std::shared_ptr<RecordStore> inner = table();
                    store.setBytes(col, row, DataSetStream::storeToBytes(*inner));
                    nestedSeen = true;
                } else if (token == QXmlStreamReader::EndElement) {
                    break;
                }
            }
            checkError();
            if (nestedSeen)
                return;
            const auto r = QByteArray::fromBase64Encoding(
                text.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (!r)
                throw damaged(QStringLiteral("a value of field \"%1\" is not Base64")
                                  .arg(store.defs()[col].name));
            store.setBytes(col, row, r.decoded);
            return;
        }

        QString text = m_r.readElementText();
        checkError();
        if (base64) {
            const auto r = QByteArray::fromBase64Encoding(
                text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (!r)
                throw damaged(QStringLiteral("a value of field \"%1\" is not Base64")
                                  .arg(store.defs()[col].name));
            text = QString::fromUtf8(r.decoded);
        }
        if (kind == ValueKind::Variant) {
            DataSetCellText::VariantTag tag;
            QVariant v;
            if (!DataSetCellText::variantTagFromName(a.value(QLatin1String("t")), tag)
                || !DataSetCellText::variantFromText(tag, text, v))
                throw badValue(store, col, text);
            store.setVariant(col, row, v);
            return;
        }
        if (!DataSetCellText::setCellText(store, col, row, type, text))
            throw badValue(store, col, text);
    }

    FileError badValue(const RecordStore& store, int col, const QString& text) const
    {
        const FieldDef& d = store.defs()[col];
        return damaged(QStringLiteral("\"%1\" is not a value of field \"%2\" (%3)")
                           .arg(text.left(40), d.name, fieldTypeName(d.dataType)));
    }

    QXmlStreamReader m_r;
    QString m_name;
    int m_level = 0; // <dataset> elements open
};

} // namespace

const QString& DataSetXml::formatName()
{
    static const QString name = QStringLiteral("calpurna-dataset");
    return name;
}

void DataSetXml::write(const DataSet& dataSet, QIODevice& device)
{
    const StoredRows rows = StoredRows::of(dataSet);
    Writer w(device);
    w.document(rows);
    if (w.failed()) {
        const auto* file = qobject_cast<const QFileDevice*>(&device);
        const QString name = file ? file->fileName() : QString();
        throw FileError(name,
            plat::txt("DataSet_CannotWrite", "Impossibile scrivere %1: %2")
                .arg(name.isEmpty() ? plat::txt("DataSet_TheStream", "il flusso")
                                    : plat::txt("DataSet_TheFile", "il file \"%1\"").arg(name),
                    device.errorString()));
    }
}

std::shared_ptr<RecordStore> DataSetXml::parse(QIODevice& device, const QString& sourceName)
{
    Reader r(device, sourceName);
    try {
        return r.document();
    } catch (const FileError&) {
        throw;
    } catch (const Error& e) {
        throw DataSetStream::damaged(sourceName, e.message());
    }
}

} // namespace plat
