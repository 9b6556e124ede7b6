#include "platform/db/BatchMoveReaders.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/RecordStore.h"
#include "platform/db/Field.h"
#include "platform/rtl/Error.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstring>

namespace plat {

// ---------------------------------------------------------------- text

BatchMoveTextReader::BatchMoveTextReader(QString fileName) : m_fileName(std::move(fileName)) {}

BatchMoveTextReader::~BatchMoveTextReader() = default;

void BatchMoveTextReader::open()
{
    close();
    m_file.setFileName(m_fileName);
    if (!m_file.open(QIODevice::ReadOnly))
        throw FileError(m_fileName, QStringLiteral("Cannot open file %1: %2")
                                        .arg(m_fileName, m_file.errorString()));
    qint64 size = m_file.size();
    const char* data = nullptr;
    if (size > 0)
        data = reinterpret_cast<const char*>(m_file.map(0, size));
    if (!data) { // not mappable (a pipe, a special file): read it whole instead
        m_converted = m_file.readAll();
        data = m_converted.constData();
        size = m_converted.size();
    }
    auto startsWith = [&](const char* bom, qsizetype n) {
        return size >= n && std::memcmp(data, bom, size_t(n)) == 0;
    };
    QByteArray decoded;
    if (startsWith("\xEF\xBB\xBF", 3)) {
        data += 3;
        size -= 3;
    } else if (startsWith("\xFF\xFE", 2) || startsWith("\xFE\xFF", 2)) {
        decoded = decodeText(QByteArray::fromRawData(data, qsizetype(size))).toUtf8();
    } else if (!isValidUtf8(data, qsizetype(size))) {
        decoded = decodeLegacy(QByteArray::fromRawData(data, qsizetype(size)), Legacy).toUtf8();
    }
    if (!decoded.isNull()) {
        m_converted = decoded;
        data = m_converted.constData();
        size = m_converted.size();
    }
    m_pos = data;
    m_end = data + size;

    m_names.clear();
    m_pending = false;
    if (!parseLine())
        return;
    if (FirstRowNames) {
        for (size_t i = 0; i < m_cells.size(); ++i) {
            const RawCell& c = m_cells[i];
            const char* p = c.inScratch ? m_scratch.data() + c.offset : c.data;
            QString name = QString::fromUtf8(p, c.size).trimmed();
            if (name.isEmpty())
                name = QStringLiteral("Field%1").arg(i + 1);
            m_names << name;
        }
    } else {
        for (size_t i = 0; i < m_cells.size(); ++i)
            m_names << QStringLiteral("Field%1").arg(i + 1);
        m_pending = true;
    }
}

void BatchMoveTextReader::close()
{
    if (m_file.isOpen())
        m_file.close(); // also unmaps
    m_converted.clear();
    m_pos = m_end = nullptr;
}

bool BatchMoveTextReader::parseLine()
{
    const char sep = Separator;
    const char quote = Quote;
    const char* p = m_pos;
    const char* const end = m_end;
    // Empty lines carry no row.
    while (p < end && (*p == '\n' || *p == '\r'))
        ++p;
    if (p >= end) {
        m_pos = p;
        return false;
    }
    m_cells.clear();
    m_scratch.clear();
    for (;;) {
        RawCell cell{BatchCell::Null, false, p, 0, 0};
        if (quote && p < end && *p == quote) {
            ++p;
            const char* start = p;
            bool copied = false;
            for (;;) {
                const char* q = static_cast<const char*>(std::memchr(p, quote, size_t(end - p)));
                if (!q) { // unterminated: the value runs to the end of the file
                    if (copied)
                        m_scratch.append(p, size_t(end - p));
                    p = end;
                    break;
                }
                if (q + 1 < end && q[1] == quote) { // a doubled quote stands for one
                    if (!copied) {
                        cell.inScratch = true;
                        cell.offset = qsizetype(m_scratch.size());
                        copied = true;
                    }
                    m_scratch.append(p, size_t(q + 1 - p));
                    p = q + 2;
                    continue;
                }
                if (copied)
                    m_scratch.append(p, size_t(q - p));
                else
                    cell.size = q - start;
                p = q + 1;
                break;
            }
            cell.kind = BatchCell::Text;
            cell.data = start;
            // Characters between the closing quote and the separator belong to the value.
            const char* tail = p;
            while (p < end && *p != sep && *p != '\n' && *p != '\r')
                ++p;
            if (p > tail) {
                if (!copied) {
                    cell.inScratch = true;
                    cell.offset = qsizetype(m_scratch.size());
                    m_scratch.append(start, size_t(cell.size));
                    copied = true;
                }
                m_scratch.append(tail, size_t(p - tail));
            }
            if (copied)
                cell.size = qsizetype(m_scratch.size()) - cell.offset;
        } else {
            const char* start = p;
            while (p < end && *p != sep && *p != '\n' && *p != '\r')
                ++p;
            cell.data = start;
            cell.size = p - start;
            cell.kind = cell.size ? BatchCell::Text : BatchCell::Null;
        }
        m_cells.push_back(cell);
        if (p < end && *p == sep) {
            ++p;
            continue;
        }
        if (p < end && *p == '\r')
            ++p;
        if (p < end && *p == '\n')
            ++p;
        break;
    }
    m_pos = p;
    return true;
}

bool BatchMoveTextReader::readRow(BatchRow& row)
{
    if (m_pending)
        m_pending = false;
    else if (!parseLine())
        return false;
    const size_t n = std::max(m_cells.size(), size_t(m_names.size()));
    if (row.size() != n)
        row.resize(n);
    for (size_t i = 0; i < n; ++i) {
        BatchCell& out = row[i];
        if (i >= m_cells.size()) {
            out.kind = BatchCell::Null;
            continue;
        }
        const RawCell& c = m_cells[i];
        out.kind = c.kind;
        out.text = c.inScratch ? m_scratch.data() + c.offset : c.data;
        out.size = c.size;
    }
    return true;
}

// ---------------------------------------------------------------- dataset

void BatchMoveDataSetReader::open()
{
    if (!m_dataSet.Active())
        m_dataSet.Open();
    m_dataSet.CheckBrowseMode();
    if (Rewind)
        m_dataSet.First();
    m_started = false;
}

QStringList BatchMoveDataSetReader::fieldNames() const { return m_dataSet.GetFieldNames(); }

bool BatchMoveDataSetReader::readRow(BatchRow& row)
{
    if (StayOnRow && m_started)
        m_dataSet.Next();
    m_started = true;
    if (m_dataSet.Eof())
        return false;
    const std::vector<Field*>& fields = m_dataSet.Fields();
    row.resize(fields.size());
    if (TextCells) {
        m_scratch.clear();
        m_scratchAt.assign(fields.size(), -1);
    }
    for (size_t i = 0; i < fields.size(); ++i) {
        BatchCell& c = row[i];
        TextRef text;
        if (TextCells && fields[i]->currentText(text)) {
            c.kind = BatchCell::Text;
            c.value = QVariant();
            c.size = 0;
            if (text.latin1) {
                const char* p = static_cast<const char*>(text.data);
                bool ascii = true;
                for (qsizetype k = 0; k < text.length && ascii; ++k)
                    ascii = (static_cast<unsigned char>(p[k]) & 0x80) == 0;
                if (ascii) {
                    // Latin-1 that is ASCII is UTF-8 as it stands.
                    c.text = p;
                    c.size = text.length;
                    continue;
                }
            }
            const QByteArray utf8 = text.latin1
                ? QString::fromLatin1(static_cast<const char*>(text.data), text.length).toUtf8()
                : QStringView(static_cast<const char16_t*>(text.data), text.length).toUtf8();
            m_scratchAt[i] = qsizetype(m_scratch.size());
            m_scratch.append(utf8.constData(), size_t(utf8.size()));
            c.size = utf8.size();
            continue;
        }
        if (fields[i]->IsNull()) {
            c.kind = BatchCell::Null;
            c.value = QVariant();
        } else {
            c.kind = BatchCell::Value;
            c.value = fields[i]->Value();
        }
    }
    // The scratch buffer has stopped growing: the converted texts point into it now.
    if (TextCells)
        for (size_t i = 0; i < m_scratchAt.size(); ++i)
            if (m_scratchAt[i] >= 0)
                row[i].text = m_scratch.data() + m_scratchAt[i];
    if (!StayOnRow)
        m_dataSet.Next();
    return true;
}

// ---------------------------------------------------------------- query

BatchMoveSQLReader::BatchMoveSQLReader(Connection& connection, QString sql, QVariantList params)
    : m_connection(connection), m_sql(std::move(sql)), m_params(std::move(params))
{
}

BatchMoveSQLReader::~BatchMoveSQLReader() = default;

void BatchMoveSQLReader::open()
{
    if (!m_connection.Connected())
        m_connection.Open();
    m_query = std::make_unique<QSqlQuery>(m_connection.database());
    m_query->setForwardOnly(true);
    bool ok = m_query->prepare(m_sql);
    if (ok) {
        for (const QVariant& v : m_params)
            m_query->addBindValue(v);
        ok = m_query->exec();
    }
    if (!ok) {
        const QString message = m_query->lastError().text();
        m_query.reset();
        m_connection.fail(message, m_sql);
    }
    m_names.clear();
    const QSqlRecord rec = m_query->record();
    for (int i = 0; i < rec.count(); ++i)
        m_names << rec.fieldName(i);
}

bool BatchMoveSQLReader::readRow(BatchRow& row)
{
    if (!m_query || !m_query->next())
        return false;
    const int n = int(m_names.size());
    row.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        BatchCell& c = row[size_t(i)];
        c.value = m_query->value(i);
        c.kind = c.value.isNull() ? BatchCell::Null : BatchCell::Value;
    }
    return true;
}

void BatchMoveSQLReader::close() { m_query.reset(); }

} // namespace plat
