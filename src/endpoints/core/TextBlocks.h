#pragma once
// A delimited-text origin read a block of records at a time: the endpoint's table holds one
// block, built exactly as the whole load would build those records (the column types and
// sizes come from a first pass over the whole file), and the next block replaces it. Its
// records are numbered as in the whole file (DataSet::setRecNoBase).

#include <QtGlobal>

class TextBlocks {
public:
    virtual ~TextBlocks() = default;
    // Replaces the table's records by the next block and stands on its first record; false
    // (and an empty table) when the file has no more records.
    virtual bool nextBlock() = 0;
    // The records of the whole file.
    virtual qint64 records() const = 0;
};
