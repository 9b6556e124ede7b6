/*
 * Moves a record layout between the dataset that is edited, a plain vector of LayoutRow, and a
 * scratch table that has one field for each usable row. The vector is the common form: layoutRows
 * reads it from a dataset, layoutRowsFromList makes it from pasted lines, and the scratch, test
 * and save steps all start from it. A test depends on the included flags of buildLayoutScratch to
 * keep cut pieces in step with the fields. Saving builds a scratch table purely as a trial before
 * it writes.
 */
#include "dbobjects/core/RecordLayoutCore.h"

#include "endpoints/core/ImporterHelpers.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"

namespace dbobjects {

namespace {

// A missing column and a null value both count as 0, so a layout without Size or Precision can
// still be read.
int intOf(const plat::DataSet& ds, const char* name)
{
    const plat::Field* f = ds.FindField(QString::fromLatin1(name));
    return f && !f->IsNull() ? f->AsInteger() : 0;
}

} // namespace

void createLayoutTable(plat::MemTable& layout)
{
    using plat::FieldType;
    layout.Close();
    // Old definitions are cleared so that a second call does not add the four columns twice.
    layout.FieldDefs().Clear();
    layout.FieldDefs().Add(QStringLiteral("Nome"), FieldType::ftString, 255);
    layout.FieldDefs().Add(QStringLiteral("IDTIPO"), FieldType::ftInteger);
    layout.FieldDefs().Add(QStringLiteral("Size"), FieldType::ftInteger);
    layout.FieldDefs().Add(QStringLiteral("Precision"), FieldType::ftInteger);
    layout.CreateDataSet();
}

// A closed dataset gives no rows. The walk moves the dataset's own cursor and leaves it at the
// end, so a caller that needs its current record must keep it.
std::vector<LayoutRow> layoutRows(plat::DataSet& layout)
{
    std::vector<LayoutRow> out;
    if (!layout.Active())
        return out;
    layout.DisableControls();
    layout.First();
    while (!layout.Eof()) {
        LayoutRow r;
        const plat::Field* nome = layout.FindField(QStringLiteral("Nome"));
        r.nome = nome ? nome->AsString() : QString();
        const plat::Field* id = layout.FindField(QStringLiteral("IDTIPO"));
        // A missing or null type becomes 24, the same default as LayoutRow::idTipo; intOf would
        // give 0, another type ordinal.
        r.idTipo = id && !id->IsNull() ? id->AsInteger() : 24;
        r.size = intOf(layout, "Size");
        r.precision = intOf(layout, "Precision");
        out.push_back(r);
        layout.Next();
    }
    layout.EnableControls();
    return out;
}

// Values go in by position, so their order must stay that of the columns in createLayoutTable.
void appendLayoutRows(plat::MemTable& layout, const std::vector<LayoutRow>& rows)
{
    for (const LayoutRow& r : rows)
        layout.AppendRecord({ r.nome, r.idTipo, r.size, r.precision });
}

std::vector<LayoutRow> layoutRowsFromList(const QStringList& lines, const FieldListFormat& format)
{
    std::vector<LayoutRow> out;
    for (int n = 0; n < lines.size(); ++n) {
        const QStringList p = splitListLine(lines.at(n), format);
        if (p.isEmpty() || p.front().trimmed().isEmpty())
            continue;
        LayoutRow r;
        r.nome = ImporterHelpers::FixNomeField(p.front().trimmed());
        r.size = format.defaultSize;
        if (format.withSize && p.size() > 1 && !p.at(1).trimmed().isEmpty()) {
            bool ok = false;
            r.size = p.at(1).trimmed().toInt(&ok);
            if (!ok)
                throw plat::ConvertError(
                    plat::txt("TNewTable_dlg_BadSize", "Riga %1: dimensione non valida: %2")
                        .arg(n + 1)
                        .arg(p.at(1).trimmed()));
        }
        out.push_back(r);
    }
    return out;
}

void buildLayoutScratch(const std::vector<LayoutRow>& rows, bool forTest, plat::MemTable& scratch,
    std::vector<bool>* included)
{
    scratch.Close();
    scratch.FieldDefs().Clear();
    // Every flag starts false, so a row skipped below needs no further marking.
    if (included)
        included->assign(rows.size(), false);
    for (size_t i = 0; i < rows.size(); ++i) {
        const LayoutRow& r = rows[i];
        const int cat = TypeCategory(r.idTipo);
        if (cat == 7 && forTest)
            continue;
        bool ok = false;
        plat::FieldType type = plat::fieldTypeFromOrdinal(r.idTipo, &ok);
        if (!ok)
            type = plat::FieldType::ftUnknown;
        const QString name = ImporterHelpers::FixNomeField(r.nome);
        // Only category 0 carries a width; zero or a negative size becomes 255.
        if (cat == 0)
            scratch.FieldDefs().Add(name, type, r.size > 0 ? r.size : 255);
        else
            scratch.FieldDefs().Add(name, type);
        if (included)
            (*included)[i] = true;
    }
    scratch.CreateDataSet();
}

QStringList SplitTestLine(const QString& line, const std::vector<int>& widths)
{
    QStringList out;
    qsizetype at = 0;
    bool past = false;
    for (const int w : widths) {
        const int width = w > 0 ? w : 0;
        // Once a field starts past the end, the flag keeps all later ones empty. With widths 3, 0,
        // 4 and the line "abcd" the pieces are "abc", "" and "d"; the position is then 7, past the
        // size of 4, so a further field is empty.
        if (past || at > line.size() || (at == line.size() && width > 0)) {
            past = true;
            out << QString();
            continue;
        }
        out << line.mid(at, width);
        at += width;
    }
    return out;
}

void fillLayoutTest(
    const std::vector<LayoutRow>& rows, const QStringList& lines, plat::MemTable& scratch)
{
    std::vector<bool> included;
    buildLayoutScratch(rows, true, scratch, &included);
    // Widths come from all rows, even those without a field, because a left-out field still takes
    // up characters of the line. With sizes 2, 3, 2 and the middle row left out, "AB123CD" gives
    // the values "AB" and "CD".
    std::vector<int> widths;
    for (const LayoutRow& r : rows)
        widths.push_back(r.size);
    scratch.DisableControls();
    for (const QString& line : lines) {
        const QStringList pieces = SplitTestLine(line, widths);
        QVariantList values;
        for (size_t i = 0; i < rows.size(); ++i)
            if (included[i])
                values << pieces.at(qsizetype(i));
        scratch.AppendRecord(values);
    }
    scratch.EnableControls();
    scratch.First();
}

void saveRecordLayout(plat::MemTable& layout, const QString& fileName)
{
    const std::vector<LayoutRow> rows = layoutRows(layout);
    if (rows.empty())
        throw plat::Error(plat::txt("TNewTable_dlgSK_Empty", "Tabella tracciato vuota"));
    plat::MemTable scratch;
    buildLayoutScratch(rows, false, scratch);
    // Only the four stored columns reach the file.
    plat::MemTable out;
    createLayoutTable(out);
    appendLayoutRows(out, rows);
    out.SaveToFile(fileName, plat::MemTable::StorageFormat::sfBinary);
}

} // namespace dbobjects
