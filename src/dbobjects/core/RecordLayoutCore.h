#pragma once
// What the record-layout editor does without a window: the layout table of a fixed-layout
// text origin (Nome, IDTIPO, Size, Precision; one row per record field, in record order),
// the rows made from a pasted list, the scratch table a layout makes, the cut of a test
// line, and the *.trc file (docs/formats.md, "Record layouts").

#include "dbobjects/core/NewTableCore.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace plat {
class DataSet;
class MemTable;
} // namespace plat

namespace dbobjects {

struct LayoutRow {
    QString nome;
    int idTipo = 24; // ftWideString: a text of the row's width
    int size = 0;
    int precision = 0;
};

// Defines and opens the layout table.
void createLayoutTable(plat::MemTable& layout);
std::vector<LayoutRow> layoutRows(plat::DataSet& layout);
void appendLayoutRows(plat::MemTable& layout, const std::vector<LayoutRow>& rows);

// The rows of a pasted list ("[Nome campo] [Tipo]" or "[Nome campo] [size] [Tipo]"): name
// FixNomeField of the first piece, a text row whose width is the list's size, or the
// format's default size where the list gives none. A size that is not a whole number
// throws plat::ConvertError naming the line.
std::vector<LayoutRow> layoutRowsFromList(const QStringList& lines, const FieldListFormat& format);

// The scratch table of a layout (one field a row, FixNomeField of its name: text of its
// width or 255; integer, date, boolean, decimal and blob types without size; other types
// without size when saving, left out when testing). included[i] says whether row i got a
// field.
void buildLayoutScratch(const std::vector<LayoutRow>& rows, bool forTest, plat::MemTable& scratch,
    std::vector<bool>* included = nullptr);

// The pieces of a line cut by the widths: each field takes the next width characters (fewer
// where the line ends); a field starting past the line's end, and every one after it, is
// empty. Pieces are not trimmed.
QStringList SplitTestLine(const QString& line, const std::vector<int>& widths);

// The test of a layout on text lines: the scratch table (test form) with one row per line.
void fillLayoutTest(
    const std::vector<LayoutRow>& rows, const QStringList& lines, plat::MemTable& scratch);

// The layout written to fileName (atomically, binary dataset stream). plat::Error with
// "Tabella tracciato vuota" when it has no rows; the scratch table must build first, so a
// layout that cannot become a table writes nothing.
void saveRecordLayout(plat::MemTable& layout, const QString& fileName);

} // namespace dbobjects
