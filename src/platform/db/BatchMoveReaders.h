#pragma once
// The readers of the batch move: a delimited text file, a dataset, a query on a connection.

#include "platform/db/BatchMove.h"
#include "platform/db/DelimitedText.h"

#include <functional>
#include <memory>
#include <string>

class QSqlQuery;

namespace plat {

class Connection;
class DataSet;
class Field;

// A delimited text file, read in one pass over the mapped file by the delimited-text
// scanner (platform/db/DelimitedText.h gives the rules of quotes, line ends and encodings).
// An empty unquoted value is null, a quoted empty value ("") is an empty text, so the two
// stay apart. Empty lines are skipped. Values are text cells; the writer converts them to the
// destination's types. What the reading had to repair is in problems().
class BatchMoveTextReader : public BatchMoveReader {
public:
    explicit BatchMoveTextReader(QString fileName);
    ~BatchMoveTextReader() override;

    char Separator = ',';
    // '\0': no quoting.
    char Quote = '"';
    // The first line names the fields; without it the fields are Field1, Field2, ... as many
    // as the first line has.
    bool FirstRowNames = true;
    LegacyCodec Legacy = LegacyCodec::Windows1252;

    void open() override;
    QStringList fieldNames() const override { return m_names; }
    bool readRow(BatchRow& row) override;
    void close() override;
    const TextProblems& problems() const { return m_problems; }

private:
    // Reads the next non-empty record into the scanner; false at the end of the file.
    bool nextRecord();

    QString m_fileName;
    TextFileBytes m_bytes;
    TextProblems m_problems;
    std::unique_ptr<DelimitedTextScanner> m_scan;
    QStringList m_names;
    std::string m_value;
    std::string m_scratch; // the values that are not plain, one after the other
    bool m_pending = false; // the scanner holds a data line read while finding the field count
};

// A dataset from its first record (or from the current one with Rewind false) to its end.
class BatchMoveDataSetReader : public BatchMoveReader {
public:
    explicit BatchMoveDataSetReader(DataSet& dataSet)
        : m_dataSet(dataSet)
    {
    }
    bool Rewind = true;
    // The dataset stays on the row just read until the next read (which moves on), so that
    // the move's events see the row in hand as the dataset's current record.
    bool StayOnRow = false;
    // Texts come as UTF-8 text cells (valid until the next read) instead of values, so that a
    // writer that sends texts on sends them without a conversion of its own.
    bool TextCells = false;
    // With TextCells, per field: a text its cell carries in place of its value, appended to
    // the buffer as UTF-8 (a conversion the writer would make of every value anyway), or
    // false (nothing appended) for a null cell; an empty function, or a null value, leaves the
    // cell as it is. Run where the reader runs (a read-ahead's thread), it reads the field
    // and nothing else.
    std::vector<std::function<bool(const Field&, std::string&)>> TextForms;
    // With TextCells, per field, before its TextForms: the value its cell carries in place of
    // its text (a conversion the writer would make of every value), set into the cell (a value
    // or null) with true; false leaves the cell to be made as without it. Run where the reader
    // runs, as TextForms.
    std::vector<std::function<bool(const Field&, BatchCell&)>> ValueForms;
    // With TextCells, per field, before its TextForms: a text stored as UTF-8 is carried as
    // the part of its bytes that bounds keeps (from begin to end), pointing into the dataset
    // and not copied, or (false) as a null cell; a text stored otherwise takes its TextForms.
    using TextBounds
        = bool (*)(const char* text, qsizetype size, int limit, qsizetype& begin, qsizetype& end);
    struct TextPart {
        TextBounds bounds = nullptr;
        int limit = 0;
    };
    std::vector<TextPart> TextParts;
    // Cells made after the fields' of each row from the record the dataset stands on, named
    // after the fields in fieldNames(): make fills its cell; rowNo counts the rows read, from 1.
    // Run where the reader runs, as TextForms.
    struct MadeCell {
        QString name;
        std::function<void(DataSet& record, qint64 rowNo, BatchCell& cell)> make;
    };
    std::vector<MadeCell> MadeCells;
    // A dataset that holds one block of a longer origin: called at the dataset's end to
    // replace its records by the next block (standing on its first record); false when
    // there is none.
    std::function<bool()> NextBlock;
    DataSet& dataSet() const { return m_dataSet; }

    void open() override;
    QStringList fieldNames() const override;
    void useFields(const std::vector<bool>& used) override
    {
        m_used.assign(used.begin(), used.end());
    }
    bool readRow(BatchRow& row) override;

private:
    DataSet& m_dataSet;
    bool m_started = false;
    std::vector<char> m_used; // empty: every field is read (bytes: read once per cell)
    qint64 m_rows = 0;
    std::string m_scratch;
    std::vector<qsizetype> m_scratchAt; // per cell: its offset in m_scratch, -1 for none
};

// Another reader run on a thread of its own, up to a few batches of rows ahead of the move,
// so that reading the source and writing the destination share two cores. For a source that
// nothing but the reader touches while the move runs (no observer, no event of the move that
// looks at it). The rows come as the inner reader gives them, in order; what the inner reader
// throws reaches the move after the rows read before it.
class BatchMoveReadAhead : public BatchMoveReader {
public:
    explicit BatchMoveReadAhead(std::unique_ptr<BatchMoveReader> inner);
    ~BatchMoveReadAhead() override;

    void open() override;
    QStringList fieldNames() const override;
    void useFields(const std::vector<bool>& used) override;
    bool readRow(BatchRow& row) override;
    // Stops the thread (it may stand a few batches ahead), then closes the inner reader.
    void close() override;

private:
    struct Batch;
    struct Shared;
    void produce();
    void stop() noexcept;

    std::unique_ptr<BatchMoveReader> m_inner;
    std::unique_ptr<Shared> m_shared;
    std::unique_ptr<Batch> m_current; // the batch the move reads from
    size_t m_next = 0;
    bool m_started = false;
};

// The result of an SQL statement on a connection, read forward only.
class BatchMoveSQLReader : public BatchMoveReader {
public:
    BatchMoveSQLReader(Connection& connection, QString sql, QVariantList params = {});
    ~BatchMoveSQLReader() override;

    void open() override;
    QStringList fieldNames() const override { return m_names; }
    bool readRow(BatchRow& row) override;
    void close() override;

private:
    Connection& m_connection;
    QString m_sql;
    QVariantList m_params;
    std::unique_ptr<QSqlQuery> m_query;
    QStringList m_names;
};

} // namespace plat
