#pragma once
// One result, one set of rows: a memory table that shows the rows another holds takes that
// table's storage as a cursor of its own (MemTable::CloneCursor) instead of a copy, so that
// a large result is in memory once, whoever shows it. The storage lives while any of the
// tables is open on it; a table that opens on other rows lets go of it.

#include "platform/db/MemTable.h"

namespace plat {

// into shows the rows of from (structure and records, no copy); into starts on its first
// record. keepSettings: into keeps its own index and filter settings (as a copy into it
// would); otherwise it has none.
// Whether changes are logged stays into's own (the switch is the storage's: from, which
// shares it, follows).
inline void ShareRows(MemTable& into, MemTable& from, bool keepSettings = false)
{
    const bool logged = into.CachedUpdates();
    into.CloneCursor(from, !keepSettings, keepSettings);
    into.setWideIntegers(from.WideIntegers());
    if (into.CachedUpdates() != logged)
        into.setCachedUpdates(logged);
}

} // namespace plat
