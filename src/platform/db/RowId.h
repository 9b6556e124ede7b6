#pragma once
// Row identifiers of the shared record storage. A row keeps its id for its whole life
// (through edits, index and filter changes), so ids serve as bookmarks and as the
// positions that order and index vectors hold.

#include <QtGlobal>

namespace plat {

using RowId = quint32;
inline constexpr RowId kNoRow = 0xFFFFFFFFu;

} // namespace plat
