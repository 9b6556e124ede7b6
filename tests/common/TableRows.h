#pragma once
// A table's rows as text, to compare with the rows a test expects.

#include "platform/db/Field.h"
#include "platform/db/MemTable.h"

#include <QStringList>

namespace testsupport {

// Every row in cursor order as "a|b|c", a null shown as "~"; nothing for a closed table.
inline QStringList rowsOf(plat::MemTable& t)
{
    QStringList rows;
    if (!t.Active())
        return rows;
    for (t.First(); !t.Eof(); t.Next()) {
        QStringList cells;
        for (plat::Field* f : t.Fields())
            cells << (f->IsNull() ? QStringLiteral("~") : f->AsString());
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace testsupport
