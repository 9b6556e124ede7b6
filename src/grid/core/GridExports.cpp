/*
 * Exports rows to CSV or to table files and copies rows between datasets. For CSV, a reader over a
 * dataset or over the blocks of a paged table feeds a text writer inside moveCsv; the output goes
 * to a part file that takes the target's name only after success. Table files are saved from a
 * MemTable, which is the dataset itself when it already is one and a gathered copy otherwise.
 * Cancelling travels as a plat::Abort exception, so it takes the same cleanup path as a failure.
 */
#include "grid/core/GridExports.h"

#include "platform/db/Abort.h"
#include "platform/db/BatchMove.h"
#include "platform/db/BatchMoveReaders.h"
#include "platform/db/BatchMoveWriters.h"
#include "platform/db/ControlsOff.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/PagedTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/LongTask.h"

#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <filesystem>
#include <memory>

namespace {

// The temporary name beside the target, renamed over it once the file is complete.
QString partName(const QString& fileName)
{
    // Staying in the target's directory keeps the later rename within one file system.
    return fileName + QStringLiteral(".part");
}

void replaceWith(const QString& part, const QString& fileName)
{
    std::error_code ec;
    // This rename replaces an existing target, which QFile::rename refuses to do. The error_code
    // form does not throw on a file system error, so the part file can be removed before the
    // failure is reported under the target's name.
    std::filesystem::rename(
        QFile::encodeName(part).toStdString(), QFile::encodeName(fileName).toStdString(), ec);
    if (ec) {
        QFile::remove(part);
        throw plat::FileError(fileName, QString::fromStdString(ec.message()));
    }
}

// A memory table holding dataSet's fields (or the named ones) and records from the first.
std::unique_ptr<plat::MemTable> copyOf(plat::DataSet& dataSet, const QStringList& fields = {})
{
    auto table = std::make_unique<plat::MemTable>();
    // Columns follow the dataset's order, not that of the list, and a listed name the dataset
    // lacks is ignored. The definitions have to be complete before CreateDataSet builds the table
    // from them.
    for (const plat::Field* f : dataSet.Fields())
        if (fields.isEmpty() || fields.contains(f->FieldName()))
            table->FieldDefs().Add(f->FieldName(), f->DataType(), f->Size());
    table->CreateDataSet();
    table->CopyDataSet(dataSet, plat::coRestart | plat::coAppend);
    return table;
}

} // namespace

CsvExportOptions CsvExportOptions::fromDialog(bool tab, const QString& separatorBox,
    const QString& delimiterBox, bool fieldNames, const QStringList& fields)
{
    CsvExportOptions o;
    // The tab choice wins over the box, and only the first character of a box counts: "||" gives
    // '|'.
    o.separator = tab            ? QChar(0x0009)
        : separatorBox.isEmpty() ? QLatin1Char(';')
                                 : separatorBox.at(0);
    o.quote = delimiterBox.isEmpty() ? QLatin1Char('"') : delimiterBox.at(0);
    o.fieldNames = fieldNames;
    o.fields = fields;
    return o;
}

namespace {

// Rows from which an export shows its progress and can be cancelled.
constexpr qint64 kLiveExportRows = 50000;

// Writes the reader's total rows as CSV into part: a long export keeps the window live, with
// progress and Cancel (plat::Abort), and a cancelled one leaves the file of that name as it
// was.
void moveCsv(std::unique_ptr<plat::BatchMoveReader> reader, qint64 total, const QString& part,
    const QString& fileName, const CsvExportOptions& options)
{
    auto writer = std::make_unique<plat::BatchMoveTextWriter>(part);
    // toLatin1 gives 0 for a character outside Latin-1, such as U+20AC, and the defaults ';' and
    // '"' then step in.
    const char sep = options.separator.toLatin1();
    const char quote = options.quote.toLatin1();
    writer->Separator = sep ? sep : ';';
    writer->Quote = quote ? quote : '"';
    writer->FirstRowNames = options.fieldNames;
    plat::BatchMove move;
    move.setReader(std::move(reader));
    move.setWriter(std::move(writer));
    move.Mode = plat::BatchMoveMode::dmAlwaysInsert;
    std::unique_ptr<plat::LongTask> task = total >= kLiveExportRows
        ? plat::LongTask::open(plat::txt("GridExports_Writing", "Esportazione in %1").arg(fileName))
        : nullptr;
    // Asked once before any row moves, so an early cancel ends the export without starting the
    // move.
    if (task && !task->progress(0, total))
        throw plat::Abort();
    if (task) {
        move.ProgressInterval = 10;
        // Borrows task by reference, which holds because task outlives Execute.
        move.OnProgress = [&task, total](plat::BatchMove& m, const plat::BatchMoveCounts& c) {
            if (!task->progress(c.read, total))
                m.AbortJob();
        };
    }
    move.Execute();
    // A cancelled move returns from Execute normally; turning it into an exception keeps the
    // caller from renaming an incomplete file over the target.
    if (move.Aborted())
        throw plat::Abort();
}

} // namespace

void GridExports::ExportCSV(
    plat::DataSet& dataSet, const QString& fileName, const CsvExportOptions& options)
{
    // Kept because reading moves the cursor; both the normal and the failing path below put it
    // back.
    const int recNo = dataSet.RecNo();
    const QString part = partName(fileName);
    QFile::remove(part);
    try {
        // Lives inside the try block: on success the position is restored while the guard still
        // holds, on failure the guard is already gone when the handler runs.
        plat::ControlsOff off(&dataSet);
        std::unique_ptr<plat::MemTable> subset;
        // A copy is made only when the choice narrows the fields: 3 of 8 go through a subset, 8 of
        // 8 are read straight from the dataset.
        if (!options.fields.isEmpty() && options.fields.size() < dataSet.FieldCount())
            subset = copyOf(dataSet, options.fields);
        plat::DataSet& source = subset ? *subset : dataSet;
        moveCsv(std::make_unique<plat::BatchMoveDataSetReader>(source), source.RecordCount(), part,
            fileName, options);
        // Record numbers start at 1; a position of 0 or one beyond the present count is not
        // restored.
        if (recNo > 0 && recNo <= dataSet.RecordCount())
            dataSet.setRecNo(recNo);
    } catch (...) {
        QFile::remove(part);
        if (recNo > 0 && recNo <= dataSet.RecordCount())
            dataSet.setRecNo(recNo);
        // Rethrows the original exception, so a cancel still reaches the caller as plat::Abort.
        throw;
    }
    // Outside the try because replaceWith removes the part file itself when it fails. By now
    // moveCsv has returned and destroyed the move that owned the writer.
    replaceWith(part, fileName);
}

namespace {

// The rows of a table browsed a block at a time, read for a move block after block (the whole
// table, not the rows the view holds), each block through a dataset reader of its own.
class PagedReader : public plat::BatchMoveReader {
public:
    PagedReader(plat::PagedTable& table, const QStringList& fields)
        : m_walk(table)
        , m_fields(fields)
    {
        for (const plat::FieldDef& d : table.fieldDefs())
            if (m_fields.isEmpty() || m_fields.contains(d.name))
                m_names << d.name;
    }
    // Loads the first block so that fieldNames and readRow agree from the start; with no block at
    // all m_reader stays null and readRow returns false at once.
    void open() override { nextBlock(); }
    QStringList fieldNames() const override { return m_names; }
    void useFields(const std::vector<bool>& used) override
    {
        // Remembered because each block gets a new reader, which nextBlock must tell again.
        m_used = used;
        if (m_reader)
            m_reader->useFields(used);
    }
    bool readRow(plat::BatchRow& row) override
    {
        // A loop rather than a single retry, so that blocks without rows are passed over until one
        // yields a row or the walk ends.
        while (m_reader) {
            if (m_reader->readRow(row))
                return true;
            nextBlock();
        }
        return false;
    }

private:
    void nextBlock()
    {
        // The reader goes before the subset it reads from, and both go before the walk moves on
        // from the block they came from.
        m_reader.reset();
        m_subset.reset();
        plat::MemTable* rows = m_walk.next();
        if (!rows)
            return;
        plat::DataSet* source = rows;
        if (m_names.size() < rows->FieldCount()) {
            m_subset = copyOf(*rows, m_names);
            source = m_subset.get();
        }
        m_reader = std::make_unique<plat::BatchMoveDataSetReader>(*source);
        m_reader->open();
        if (!m_used.empty())
            m_reader->useFields(m_used);
    }

    plat::PagedTable::Walk m_walk;
    QStringList m_fields;
    QStringList m_names;
    std::vector<bool> m_used;
    std::unique_ptr<plat::MemTable> m_subset;
    // Declared last so that it is destroyed first, ahead of the subset and the walk whose rows it
    // reads.
    std::unique_ptr<plat::BatchMoveDataSetReader> m_reader;
};

} // namespace

void GridExports::ExportCSV(
    plat::PagedTable& table, const QString& fileName, const CsvExportOptions& options)
{
    const QString part = partName(fileName);
    QFile::remove(part);
    try {
        // The whole table, not the rows the view holds.
        moveCsv(std::make_unique<PagedReader>(table, options.fields), table.count(), part, fileName,
            options);
    } catch (...) {
        QFile::remove(part);
        throw;
    }
    replaceWith(part, fileName);
}

void GridExports::ExportClientDataSet(plat::DataSet& dataSet, const QString& fileName)
{
    // A memory table is saved as it stands, without the cost of a copy. ExportBinary works the
    // same way and differs only in the storage format it asks for.
    if (auto* table = dynamic_cast<plat::MemTable*>(&dataSet)) {
        table->SaveToFile(fileName, plat::MemTable::StorageFormat::sfBinary);
        return;
    }
    copyOf(dataSet)->SaveToFile(fileName, plat::MemTable::StorageFormat::sfBinary);
}

void GridExports::ExportBinary(plat::DataSet& dataSet, const QString& fileName)
{
    if (auto* table = dynamic_cast<plat::MemTable*>(&dataSet)) {
        table->SaveToFile(fileName, plat::MemTable::StorageFormat::sfAuto);
        return;
    }
    copyOf(dataSet)->SaveToFile(fileName, plat::MemTable::StorageFormat::sfAuto);
}

namespace {

// Every row of table in one memory table of its fields, read block after block apart from the
// view's rows; a long read shows its progress and may be cancelled (plat::Abort).
std::unique_ptr<plat::MemTable> wholeTable(plat::PagedTable& table, const QString& fileName)
{
    auto all = std::make_unique<plat::MemTable>();
    all->FieldDefs() = table.fieldDefs();
    all->CreateDataSet();
    const qint64 total = table.count();
    std::unique_ptr<plat::LongTask> task = total >= kLiveExportRows
        ? plat::LongTask::open(plat::txt("GridExports_Writing", "Esportazione in %1").arg(fileName))
        : nullptr;
    if (task && !task->progress(0, total))
        throw plat::Abort();
    plat::PagedTable::Walk walk(table);
    qint64 done = 0;
    while (plat::MemTable* rows = walk.next()) {
        // Each block is read from its first row and added behind the rows already gathered.
        all->CopyDataSet(*rows, plat::coRestart | plat::coAppend);
        done += rows->RecordCount();
        if (task && !task->progress(done, total))
            throw plat::Abort();
    }
    all->First();
    return all;
}

// Writes the table to fileName on a worker (the window stays live meanwhile).
void saveBeside(
    plat::MemTable& table, const QString& fileName, plat::MemTable::StorageFormat format)
{
    std::atomic<bool> cancel { false };
    // The lambda borrows the table and the name by reference, and the callers free the table right
    // after this call, so runBeside must not return before the worker has finished.
    plat::LongTask::runBeside(plat::txt("GridExports_Writing", "Esportazione in %1").arg(fileName),
        cancel, [&table, &fileName, format] { table.SaveToFile(fileName, format); });
}

} // namespace

void GridExports::ExportClientDataSet(plat::PagedTable& table, const QString& fileName)
{
    // Gathering comes first and throws on cancel, so a cancel at that stage leaves the target file
    // untouched.
    const std::unique_ptr<plat::MemTable> all = wholeTable(table, fileName);
    saveBeside(*all, fileName, plat::MemTable::StorageFormat::sfBinary);
}

void GridExports::ExportBinary(plat::PagedTable& table, const QString& fileName)
{
    const std::unique_ptr<plat::MemTable> all = wholeTable(table, fileName);
    saveBeside(*all, fileName, plat::MemTable::StorageFormat::sfAuto);
}

void GridExports::CopyClientDataSet(plat::DataSet& source, plat::DataSet& target)
{
    plat::ControlsOff off({ &source, &target });
    source.First();
    const auto& from = source.Fields();
    const auto& to = target.Fields();
    while (!source.Eof()) {
        target.Append();
        // Fields pair up by position, not by name, and surplus fields on either side are left
        // alone. With 5 source and 3 target fields, the first 3 are copied. A null is not written,
        // so the target field keeps what Append gave it.
        for (size_t i = 0; i < from.size() && i < to.size(); ++i)
            if (!from[i]->IsNull())
                to[i]->setValue(from[i]->Value());
        target.Post();
        source.Next();
    }
}

QString GridExports::FixApice(const QString& text)
{
    QString out = text;
    // Drops every double quote and leaves apostrophes alone: a"b"c becomes abc.
    out.remove(QLatin1Char('"'));
    return out;
}
