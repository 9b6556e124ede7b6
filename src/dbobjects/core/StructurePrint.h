#pragma once
// The rows of the table-structure print: for every ticked table a heading row (the table's
// name, no type) and one row per field with its name, type, size and whether it belongs to
// the primary key, read from the inspector's field descriptions; and the report that prints
// them (alternating rows, headings white on blue).

#include "platform/report/Report.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

class TImportInfo;

namespace plat {
class MemTable;
}

namespace structureprint {

struct Row {
    QString fieldName;
    QString type; // empty on a heading row
    int size = 0;
    bool key = false;
    bool heading = false;
};

// One description line: "NAME [TYPE]" with " [length]" and/or " (precision,scale)" or
// " (size)" after it, or the size inside the type as SQLite declares it ("[VARCHAR(40)]").
// A "(p,s)" size is its precision; without parentheses the length in a second pair of
// brackets is the size.
Row readDescription(const QString& line, const QStringList& keys);

// The rows of the tables in list order, only the ticked ones; progress(done, total) after each
// listed table. A table whose description cannot be read gets its heading row only.
QList<Row> build(TImportInfo& info, const QStringList& tables, const QSet<QString>& ticked,
    const std::function<void(int, int)>& progress = {});

// The printed rows as the memory table tblStruttura: FieldName, Type (null on headings), Size,
// KEY.
void fill(plat::MemTable& table, const QList<Row>& rows);

// The report over tblStruttura (the table's cursor is kept).
plat::ReportTemplate report(plat::MemTable& table, const QString& title);

} // namespace structureprint
