#pragma once
// A saved position of a dataset: the row's id and its generation, so that a bookmark stays
// on its row across index and filter changes and never lands on a row that reused the id.

#include "platform/db/RowId.h"

namespace plat {

struct Bookmark {
    RowId row = kNoRow;
    quint32 generation = 0;
    bool isNull() const { return row == kNoRow; }
    friend bool operator==(const Bookmark&, const Bookmark&) = default;
};

} // namespace plat
