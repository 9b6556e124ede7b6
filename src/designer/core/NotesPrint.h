#pragma once
// The field-notes print of the schema designer: for every table window with at least one
// note, the table's name on a green band followed by its annotated fields (in sorted order)
// with their notes on one line each (a note's line breaks printed as blanks), under the
// drawing's title. The rows go into two memory tables, tblMaster (ID, NomeTabella) and
// tblDettaglio (ID, Field, Nota), linked by ID, which the report reads.

#include "platform/report/Report.h"

#include <QString>

class TQueryManagerQV;

namespace plat {
class MemTable;
}

namespace notesprint {

// Creates both tables (when not open), empties them and fills them from the model's windows
// in window order.
void fill(const TQueryManagerQV& model, plat::MemTable& tblMaster, plat::MemTable& tblDettaglio);

// The report: A4 portrait, 10 mm margins; the title in Memo3, the table names white bold on
// the colour 4227072 (red 0, green 128, blue 64), each field name bold (42 mm) beside its
// note (138 mm), Arial 13 px.
plat::ReportTemplate report(
    plat::MemTable& tblMaster, plat::MemTable& tblDettaglio, const QString& title);

} // namespace notesprint
