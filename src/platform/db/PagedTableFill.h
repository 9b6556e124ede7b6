#pragma once
// The fill rule a PagedTable keeps (PagedTable::addFill), for the table's own sources.

#include "platform/db/DataSetExpression.h"
#include "platform/db/MemTable.h"
#include "platform/db/PagedTable.h"

#include <memory>
#include <optional>
#include <vector>

namespace plat {

struct PagedTable::FillRule {
    Fill fill;
    quint64 stamp = 0;
    QVariantList first; // the key of the first record visited
    std::optional<QVariantList> last; // the key of the last; none: to the end
    qint64 firstPos = 0; // the first record's place in the table's order under where
    QString where;
    QVariantMap whereParams;
    // Only empty: the fields edited before the fill, empty or not then (the server's value
    // does not tell), and the earlier fills of the field (their rows are full).
    std::vector<QVariantList> emptyKeys;
    std::vector<QVariantList> fullKeys;
    std::vector<size_t> earlier;
    // An expression fill: one record of the table's fields to evaluate it on.
    std::unique_ptr<MemTable> scratch;
    std::unique_ptr<DataSetExpression> expression;
};

} // namespace plat
