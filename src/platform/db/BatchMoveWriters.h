#pragma once
// The writers of the batch move into a delimited text file and into a dataset. The table
// writer (a table on a connection) is BatchMoveSQLWriter.

#include "platform/db/BatchMove.h"

#include <QFile>
#include <string>

namespace plat {

class DataSet;
class Field;

// A delimited text file in UTF-8: a header line with the field names, then one line per row.
// A null is written as nothing, an empty text as two quotes, so a text reader with the same
// settings reads both back apart; values holding the separator, the quote or a line end are
// quoted with inner quotes doubled. Only the append modes apply. Rows reach the file at every
// block commit.
class BatchMoveTextWriter : public BatchMoveWriter {
public:
    explicit BatchMoveTextWriter(QString fileName);
    ~BatchMoveTextWriter() override;

    char Separator = ',';
    char Quote = '"';
    bool FirstRowNames = true;
    // "\r\n" or "\n".
    QByteArray LineEnd = "\r\n";
    bool WriteBom = false;

    QStringList fieldNames() override { return {}; }
    void open(BatchMoveJob& job) override;
    void writeRow(const BatchCell* const* cells, qint64 rowNo) override;
    void commitBlock() override;
    void close() override;

private:
    void appendValue(const char* data, qsizetype size);

    QString m_fileName;
    QFile m_file;
    std::string m_buffer;
    size_t m_columns = 0;
};

// Any dataset, written through its fields' setters (so the fields' conversions and checks
// apply). Append modes append records; the key modes find the record by Locate on the key
// fields. A dataset has no transactions: a rolled-back block keeps the rows posted before the
// failing one.
class BatchMoveDataSetWriter : public BatchMoveWriter {
public:
    explicit BatchMoveDataSetWriter(DataSet& dataSet) : m_dataSet(dataSet) {}

    QStringList fieldNames() override;
    void open(BatchMoveJob& job) override;
    void writeRow(const BatchCell* const* cells, qint64 rowNo) override;

private:
    void assign(const BatchCell* const* cells);

    DataSet& m_dataSet;
    BatchMoveJob* m_job = nullptr;
    std::vector<Field*> m_fields;
    QString m_keyText;
};

} // namespace plat
