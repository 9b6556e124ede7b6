/*
 * Gathers the notes of the model's table windows into a master and a detail memory table, then
 * describes the report that prints them. The two steps share only those tables: fill writes the
 * rows and rewinds, report stores the tables' addresses and reads no rows itself. The tables must
 * therefore outlive the template, and fill has to run before the template is printed.
 */
#include "designer/core/NotesPrint.h"

#include "designer/core/PrintBands.h"

#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/FieldType.h"
#include "platform/db/MemTable.h"
#include "query/core/TQueryManagerQV.h"
#include "query/core/TTableFieldsDlgCore.h"

namespace notesprint {

void fill(const TQueryManagerQV& model, plat::MemTable& tblMaster, plat::MemTable& tblDettaglio)
{
    // Columns are defined only while the table is closed, so a repeated print keeps the open table
    // and replaces just its rows.
    if (!tblMaster.Active()) {
        tblMaster.FieldDefs().Clear();
        tblMaster.FieldDefs().Add(QStringLiteral("ID"), plat::FieldType::ftInteger);
        tblMaster.FieldDefs().Add(
            QStringLiteral("NomeTabella"), plat::FieldType::ftWideString, 200);
        tblMaster.CreateDataSet();
    }
    if (!tblDettaglio.Active()) {
        tblDettaglio.FieldDefs().Clear();
        tblDettaglio.FieldDefs().Add(QStringLiteral("ID"), plat::FieldType::ftInteger);
        tblDettaglio.FieldDefs().Add(QStringLiteral("Field"), plat::FieldType::ftWideString, 200);
        tblDettaglio.FieldDefs().Add(QStringLiteral("Nota"), plat::FieldType::ftWideMemo);
        tblDettaglio.CreateDataSet();
    }
    tblMaster.EmptyDataSet();
    tblDettaglio.EmptyDataSet();
    // Counts only windows that have notes, so the IDs have no gaps: with windows A (no notes), B
    // (two notes) and C (one), B gets 1, C gets 2, and the detail rows carry 1, 1, 2.
    int id = 0;
    for (const auto& w : model.GetFormTable()) {
        if (w->Notes.empty())
            continue;
        ++id;
        tblMaster.AppendRecord({ id, w->TableName });
        // The map keeps its fields sorted: the print lists them so.
        for (const auto& [field, note] : w->Notes)
            tblDettaglio.AppendRecord({ id, field, TTableFieldsDlgCore::ReadSave(note, true) });
    }
    tblMaster.First();
    tblDettaglio.First();
}

plat::ReportTemplate report(
    plat::MemTable& tblMaster, plat::MemTable& tblDettaglio, const QString& title)
{
    plat::ReportTemplate t;
    t.name = title;
    t.master = &tblMaster;

    plat::ReportBand head;
    head.kind = plat::BandKind::Title;
    head.name = QStringLiteral("ReportTitle1");
    head.heightMm = 8;
    plat::ReportObject memo3;
    memo3.name = QStringLiteral("Memo3");
    memo3.text = title;
    memo3.widthMm = 190;
    memo3.bold = true;
    memo3.fontPx = 16;
    head.objects << memo3;
    t.bands << head;

    t.bands << printbands::masterHeading(
        QStringLiteral("frxDBDataset1NomeTabella"), QStringLiteral("NomeTabella"), true);

    // Both tables name their link column ID, hence the same name twice.
    plat::ReportBand note
        = printbands::detailRows(&tblDettaglio, QStringLiteral("ID"), QStringLiteral("ID"));
    plat::ReportObject field;
    field.name = QStringLiteral("frxDBDataset2Field");
    field.field = QStringLiteral("Field");
    field.widthMm = 42;
    field.bold = true;
    field.fontPx = 13;
    field.fill = plat::clWhite;
    plat::ReportObject text;
    text.name = QStringLiteral("frxDBDataset2Nota");
    text.field = QStringLiteral("Nota");
    // The note starts where the 42 mm field name ends, and the pair reaches 42 + 138 = 180 mm.
    text.leftMm = 42;
    text.widthMm = 138;
    text.fontPx = 13;
    text.fill = plat::clWhite;
    note.objects << field << text;
    t.bands << note;
    return t;
}

} // namespace notesprint
