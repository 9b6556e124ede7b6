// MemTable's files and streams: the binary dataset stream, the XML and the JSON forms
// (docs/formats.md). What is stored is the structure and the rows in cursor order; the
// change log, the index, the filter and the cursor position are not, so a loaded table
// starts with an empty log on its first record.

#include "MemTable.h"

#include "DataSetJson.h"
#include "DataSetStream.h"
#include "DataSetXml.h"
#include "RecordStore.h"

#include "platform/rtl/Error.h"
#include "platform/sys/AtomicSave.h"
#include "platform/ui/LangText.h"

#include <QFile>
#include <QFileInfo>

namespace plat {

namespace {

using Format = MemTable::StorageFormat;

QString fileDeviceName(const QIODevice& device)
{
    const auto* file = qobject_cast<const QFileDevice*>(&device);
    return file ? file->fileName() : QString();
}

Format formatForFileName(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix.compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0)
        return Format::sfXML;
    if (suffix.compare(QLatin1String("json"), Qt::CaseInsensitive) == 0)
        return Format::sfJSON;
    return Format::sfBinary;
}

// The format of the content at device's position: the binary magic, or the first
// character after an optional UTF-8 byte-order mark and white space: "<" XML, "{" JSON.
Format sniff(QIODevice& device, const QString& name)
{
    const QByteArray head = device.peek(256);
    const QByteArray& magic = DataSetStream::magic();
    if (DataSetStream::looksLikeStream(head) || (head.size() >= 4 && magic.startsWith(head)))
        return Format::sfBinary;
    qsizetype i = head.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < head.size()
        && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n'))
        ++i;
    if (i < head.size() && head[i] == '<')
        return Format::sfXML;
    if (i < head.size() && head[i] == '{')
        return Format::sfJSON;
    throw DataSetStream::notADataSet(name);
}

void writeAs(const DataSet& table, QIODevice& device, Format format)
{
    switch (format) {
    case Format::sfXML:
        DataSetXml::write(table, device);
        return;
    case Format::sfJSON:
        DataSetJson::write(table, device);
        return;
    case Format::sfAuto:
    case Format::sfBinary:
        break;
    }
    DataSetStream::write(table, device);
}

std::shared_ptr<RecordStore> parseAs(QIODevice& device, Format format, const QString& name)
{
    switch (format) {
    case Format::sfXML:
        return DataSetXml::parse(device, name);
    case Format::sfJSON:
        return DataSetJson::parse(device, name);
    case Format::sfAuto:
    case Format::sfBinary:
        break;
    }
    return DataSetStream::parse(device, name);
}

} // namespace

void MemTable::SaveToFile(const QString& fileName, StorageFormat format, bool privateFile)
{
    checkActive();
    CheckBrowseMode();
    if (format == StorageFormat::sfAuto)
        format = formatForFileName(fileName);
    saveFileAtomically(
        fileName, [&](QIODevice& out) { writeAs(*this, out, format); },
        QStringLiteral("dataset file"), privateFile ? FileAccess::Private : FileAccess::Shared);
}

void MemTable::LoadFromFile(const QString& fileName, StorageFormat format)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(fileName,
            plat::txt("MemTable_CannotOpen", "Impossibile aprire il file \"%1\": %2")
                .arg(fileName, file.errorString()));
    LoadFromStream(file, format);
}

void MemTable::SaveToStream(QIODevice& stream, StorageFormat format)
{
    checkActive();
    CheckBrowseMode();
    writeAs(*this, stream, format);
}

void MemTable::LoadFromStream(QIODevice& stream, StorageFormat format)
{
    const QString name = fileDeviceName(stream);
    if (format == StorageFormat::sfAuto)
        format = sniff(stream, name);
    // Parsed whole into a storage of its own; the table changes only once that succeeded.
    const std::shared_ptr<RecordStore> loaded = parseAs(stream, format, name);

    const bool logging = CachedUpdates();
    Close();
    m_cloneStore = loaded;
    try {
        Open();
    } catch (const Error&) {
        // The index or the filter names fields the new structure lacks: they are dropped
        // rather than the loaded rows.
        setIndexFieldNames(QString());
        setFiltered(false);
        setFilter(QString());
        m_cloneStore = loaded;
        Open();
    }
    store()->setLogging(logging);
}

} // namespace plat
