/*
 * Turns the inspector's text descriptions of table fields into rows, loads these into a memory
 * table and describes the report that prints them. The steps run in that order: build collects the
 * rows, parsing each line with readDescription, fill loads them, and report lays out the bands
 * over the filled table. Headings and fields share one table, and a null Type is what tells the
 * report that a row is a heading. The template's callbacks read the table's current record while
 * printing, so the table must outlive the template.
 */
#include "dbobjects/core/StructurePrint.h"

#include "dbobjects/core/TImportInfo.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/ui/LangText.h"

namespace structureprint {

namespace {

// The low byte is red, then green, then blue: 79 + 129 * 256 + 189 * 65536 = 12419407.
constexpr plat::TColor kHeading = 12419407; // red 79, green 129, blue 189
constexpr plat::TColor kEven = 15853019; // red 219, green 229, blue 241

} // namespace

Row readDescription(const QString& line, const QStringList& keys)
{
    Row r;
    const qsizetype open = line.indexOf(QLatin1Char('['));
    r.fieldName = (open < 0 ? line : line.left(open)).trimmed();
    r.key = keys.contains(r.fieldName, Qt::CaseInsensitive);
    if (open < 0) {
        // Without brackets the whole line serves as the type as well as the name, so a bare field
        // name still gets a type and is not printed as a heading.
        r.type = line.trimmed();
    } else {
        const qsizetype close = line.indexOf(QLatin1Char(']'), open);
        r.type = line.mid(open + 1, close < 0 ? -1 : close - open - 1).trimmed();
    }
    if (r.type.isEmpty())
        return r;
    // Parentheses win over a second pair of brackets: "AMOUNT [NUMERIC] [8] (12,2)" gives 12,
    // while "NAME [VARCHAR] [40]" has none and gets 40 further down.
    const qsizetype paren = line.indexOf(QLatin1Char('('));
    if (paren >= 0) {
        // The text up to the closing parenthesis: "(20)" after the type, or inside it as
        // SQLite declares it ("[VARCHAR(40)]"). "(precision,scale)": the precision prints.
        const qsizetype shut = line.indexOf(QLatin1Char(')'), paren);
        const QString inner = line.mid(paren + 1, shut < 0 ? -1 : shut - paren - 1);
        // Text that is not a number, as in "(MAX)", gives 0, which the report prints as blank.
        r.size = inner.section(QLatin1Char(','), 0, 0).trimmed().toInt();
        return r;
    }
    const qsizetype second
        = open < 0 ? -1 : line.indexOf(QLatin1Char('['), line.indexOf(QLatin1Char(']'), open));
    if (second >= 0) {
        const qsizetype end = line.indexOf(QLatin1Char(']'), second);
        r.size = line.mid(second + 1, end < 0 ? -1 : end - second - 1).trimmed().toInt();
    }
    return r;
}

QList<Row> build(TImportInfo& info, const QStringList& tables, const QSet<QString>& ticked,
    const std::function<void(int, int)>& progress)
{
    QList<Row> rows;
    int done = 0;
    for (const QString& table : tables) {
        if (ticked.contains(table)) {
            Row heading;
            heading.fieldName = table;
            heading.heading = true;
            rows << heading;
            QStringList lines;
            QStringList keys;
            if (info.GetFullFieldNames(table, lines, keys))
                for (const QString& line : lines)
                    rows << readDescription(line, keys);
        }
        // Unticked tables count too, so done reaches total at the last table even when few are
        // ticked.
        if (progress)
            progress(++done, int(tables.size()));
    }
    return rows;
}

void fill(plat::MemTable& table, const QList<Row>& rows)
{
    table.Close();
    table.FieldDefs().Clear();
    table.FieldDefs().Add(QStringLiteral("FieldName"), plat::FieldType::ftString, 255);
    table.FieldDefs().Add(QStringLiteral("Type"), plat::FieldType::ftString, 30);
    table.FieldDefs().Add(QStringLiteral("Size"), plat::FieldType::ftInteger);
    table.FieldDefs().Add(QStringLiteral("KEY"), plat::FieldType::ftBoolean);
    table.CreateDataSet();
    for (const Row& r : rows) {
        // Only the name is given, which leaves Type null; report recognises headings by that.
        if (r.heading)
            table.AppendRecord({ r.fieldName });
        else
            table.AppendRecord({ r.fieldName, r.type, r.size, r.key });
    }
    table.First();
}

plat::ReportTemplate report(plat::MemTable& table, const QString& title)
{
    plat::ReportTemplate t;
    t.name = title;
    t.master = &table;
    plat::ReportBand header;
    header.kind = plat::BandKind::Header;
    header.name = QStringLiteral("Header1");
    header.heightMm = 6;
    auto titleObject = [](const char* name, const QString& text, double left, double width) {
        plat::ReportObject o;
        o.name = QString::fromLatin1(name);
        o.text = text;
        o.leftMm = left;
        o.widthMm = width;
        o.bold = true;
        return o;
    };
    header.objects << titleObject("Memo5", QStringLiteral("FieldName"), 0, 66)
                   << titleObject("Memo6", QStringLiteral("Type"), 66, 36)
                   << titleObject("Memo7", QStringLiteral("Primary Key"), 116, 33);
    t.bands << header;
    plat::ReportBand master;
    master.kind = plat::BandKind::Master;
    master.name = QStringLiteral("MasterData1");
    master.heightMm = 5;
    master.stretch = true;
    auto memo = [](const char* name, const char* field, double left, double width) {
        plat::ReportObject o;
        o.name = QString::fromLatin1(name);
        o.field = QString::fromLatin1(field);
        o.leftMm = left;
        o.widthMm = width;
        return o;
    };
    master.objects << memo("Memo1", "FieldName", 0, 66) << memo("Memo2", "Type", 66, 36)
                   << memo("Memo3", "Size", 102, 14) << memo("Memo4", "KEY", 116, 33);
    // Index 2 is Memo3, the size column; it depends on the order in which the memos were added
    // above.
    master.objects[2].align = Qt::AlignRight | Qt::AlignVCenter;
    t.bands << master;

    plat::MemTable* rows = &table;
    auto isHeading = [rows] { return rows->FieldByName(QStringLiteral("Type"))->IsNull(); };
    t.BeforePrintBand = [rows, isHeading](plat::ReportRow& band) {
        if (band.band != QLatin1String("MasterData1"))
            return;
        // RecNo counts heading rows as well, so the striping runs on from one table to the next
        // instead of starting afresh.
        band.fill = isHeading() ? kHeading : (rows->RecNo() % 2 == 0 ? kEven : plat::clWhite);
    };
    t.BeforePrint = [rows, isHeading](plat::ReportObject& o, const plat::ReportRow& band) {
        const bool inMaster = band.band == QLatin1String("MasterData1");
        if (o.name == QLatin1String("Memo3")) {
            const plat::Field* size = rows->FieldByName(QStringLiteral("Size"));
            // Headings have no size and types without a length carry 0; both print as blank.
            o.text = !size->IsNull() && size->AsInteger() > 0 ? size->AsString() : QString();
        } else if (o.name == QLatin1String("Memo4")) {
            o.text = rows->FieldByName(QStringLiteral("KEY"))->AsBoolean()
                ? QStringLiteral("PRIMARY KEY")
                : QString();
        }
        // Heading rows: white bold 12; field rows and the titles: black, regular 8.
        if (inMaster && isHeading()) {
            // The objects of the header band take neither branch and keep the bold that
            // titleObject gave them.
            o.ink = plat::clWhite;
            o.bold = true;
            // Pixels at 96 to the inch: 12 * 96 / 72 = 16, and 8 * 96 / 72 = 10.67, rounded to 11.
            o.fontPx = 16; // 12 points
        } else if (inMaster) {
            o.ink = plat::clBlack;
            o.bold = false;
            o.fontPx = 11; // 8 points
        }
    };
    return t;
}

} // namespace structureprint
