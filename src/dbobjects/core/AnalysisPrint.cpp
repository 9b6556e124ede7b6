/*
 * Turns an analysis result into report templates that read a sorted copy of the data. reports()
 * drives the work: copiedColumns fills the copy and fixes the column order, the number of fields
 * decides the page format, and titleBand, columnBands and printEvents build the table report.
 * Cells carry no text of their own; printEvents installs callbacks that find the column from the
 * cell's name and read the copy's current record. Those callbacks and the master link hold the
 * address of the copy, which therefore has to outlive the templates.
 */
#include "dbobjects/core/AnalysisPrint.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/report/Report.h"
#include "platform/ui/LangText.h"

namespace analysisprint {

namespace {

using plat::FieldType;

bool isText(FieldType t)
{
    // Text columns are aligned left and cannot be totalled. A type outside this list, a date for
    // instance, counts as not text and is aligned right.
    return t == FieldType::ftString || t == FieldType::ftWideString || t == FieldType::ftMemo
        || t == FieldType::ftWideMemo || t == FieldType::ftFixedChar
        || t == FieldType::ftFixedWideChar || t == FieldType::ftGuid;
}

QList<const plat::Field*> visibleFields(const plat::DataSet& ds)
{
    QList<const plat::Field*> out;
    for (const plat::Field* f : ds.Fields())
        if (f->Visible())
            out << f;
    return out;
}

// Millimetres. A step of 27 with a width of 25 leaves a gap of 2 between columns. Six columns end
// at 55 + 4 * 27 + 25 = 188 of the 190 wide portrait page, nine at 55 + 7 * 27 + 25 = 269 of the
// 277 wide landscape page, so a wider column or a higher limit needs these sums redone.
constexpr double kFirstWidth = 53;
constexpr double kWidth = 25;
constexpr double kStep = 27;

double columnLeft(int i)
{
    // Column 0 starts at 0, column 1 at 53 + 2 = 55, column 2 at 82.
    return i == 0 ? 0 : kFirstWidth + 2 + (i - 1) * kStep;
}

double columnWidth(int i)
{
    return i == 0 ? kFirstWidth : kWidth;
}

// The copy filled from the result, sorted on the group field; the columns in print order.
QStringList copiedColumns(
    plat::DataSet& result, const Options& options, plat::MemTable& copy, QString& groupField)
{
    // The copy keeps the caller's dataset as it was; its field order is the print's.
    copy.Close();
    // The copy takes both structure and rows, and the loop after it sets each field's visibility
    // from the field of the same name in the result, since visibility decides which columns print.
    copy.CopyDataSet(result, plat::coStructure | plat::coRestart | plat::coAppend);
    for (plat::Field* f : copy.Fields())
        if (const plat::Field* own = result.FindField(f->FieldName()))
            f->setVisible(own->Visible());

    QStringList columns;
    for (const plat::Field* f : visibleFields(copy))
        columns << f->FieldName();
    // Only the first grouping field groups, and only with subtotals on. In all other cases
    // groupField stays as the caller passed it, which in reports() is empty, and the copy keeps
    // the row order of the result.
    if (options.subtotals && !options.groupFields.isEmpty())
        groupField = options.groupFields.first();
    if (!groupField.isEmpty() && copy.FindField(groupField)) {
        // The group field moves to the front even when it was hidden or stood further right: A, B,
        // C grouped on C prints as C, A, B. Indexing the copy on it brings equal values together,
        // so a group is not split into several runs.
        columns.removeAll(groupField);
        columns.prepend(groupField);
        copy.setIndexFieldNames(groupField);
    }
    // The index change comes before this, so that the first record is the first in sorted order.
    copy.First();
    return columns;
}

plat::ReportObject chartObject(const Options& options, double width, double height)
{
    plat::ReportObject pic;
    pic.name = QStringLiteral("Picture1");
    pic.picture = options.chartPng;
    pic.widthMm = width;
    pic.heightMm = height;
    return pic;
}

// The page of a landscape print that holds the chart alone.
plat::ReportTemplate chartPage(const Options& options)
{
    // This page has no master dataset and a single title band as tall as the picture, so it prints
    // the chart once.
    plat::ReportTemplate page;
    page.name = options.title;
    page.page.landscape = true;
    plat::ReportBand title;
    title.kind = plat::BandKind::Title;
    title.name = QStringLiteral("ReportTitle1");
    title.heightMm = 180;
    title.objects << chartObject(options, 274, 180);
    page.bands << title;
    return page;
}

// The title, the columns left out of the print, and the chart of a portrait print.
plat::ReportBand titleBand(
    const Options& options, double width, int maxColumns, const QStringList& left, bool landscape)
{
    plat::ReportBand title;
    title.kind = plat::BandKind::Title;
    title.name = QStringLiteral("ReportTitle1");
    // The height grows as parts are added, and each part takes its top from the height reached so
    // far. A title alone is 8 mm. A note adds 5. A chart starts 1 mm below and adds 117 for its
    // 115: without a note it runs from 9 to 124 in a band of 125.
    title.heightMm = 8;
    plat::ReportObject titleText;
    titleText.name = QStringLiteral("Title");
    titleText.text = options.title;
    titleText.widthMm = width;
    titleText.bold = true;
    titleText.italic = true;
    titleText.fontPx = 16;
    titleText.align = Qt::AlignHCenter | Qt::AlignVCenter;
    titleText.heightMm = 8;
    title.objects << titleText;
    if (!left.isEmpty()) {
        plat::ReportObject note;
        note.name = QStringLiteral("NotPrinted");
        note.text = plat::txt("ANP_NotPrinted", "Colonne non stampate (oltre la %1ª): %2")
                        .arg(maxColumns)
                        .arg(left.join(QStringLiteral(", ")));
        note.topMm = title.heightMm;
        note.widthMm = width;
        note.heightMm = 5;
        note.fontPx = 10;
        title.objects << note;
        title.heightMm += 5;
    }
    // On landscape the chart has its own page from chartPage, so it is left out here to avoid
    // printing it twice.
    if (options.chart && !landscape && !options.chartPng.isEmpty()) {
        plat::ReportObject pic = chartObject(options, 188, 115);
        pic.topMm = title.heightMm + 1;
        title.objects << pic;
        title.heightMm += 117;
    }
    return title;
}

plat::ReportBand band(plat::BandKind kind, const char* name, double height)
{
    plat::ReportBand b;
    b.kind = kind;
    b.name = QString::fromLatin1(name);
    b.heightMm = height;
    return b;
}

// The column headers, the group header, the rows and the totals, a column each printed field.
void columnBands(plat::ReportTemplate& t, plat::MemTable& copy, const QStringList& printed,
    const QString& groupField, const Options& options, const Theme& theme, double width)
{
    plat::ReportBand header = band(plat::BandKind::Header, "Header1", 6);
    plat::ReportBand groupHeader = band(plat::BandKind::GroupHeader, "GroupHeader1", 6);
    plat::ReportBand master = band(plat::BandKind::Master, "MasterData1", 5);
    plat::ReportBand groupFooter = band(plat::BandKind::GroupFooter, "GroupFooter1", 6);
    plat::ReportBand footer = band(plat::BandKind::Footer, "Footer1", 6);
    header.fill = groupHeader.fill = groupFooter.fill = footer.fill = theme.titleBackground;
    // All five bands are added whatever the options say; the ones not wanted are only made
    // invisible.
    groupHeader.visible = groupFooter.visible = options.subtotals;
    footer.visible = options.totals;
    // Without a group field the header falls back to the first printed column, and to an empty
    // name when nothing prints.
    groupHeader.groupField
        = groupField.isEmpty() && !printed.isEmpty() ? printed.first() : groupField;

    plat::ReportObject g1;
    g1.name = QStringLiteral("G1");
    g1.field = groupHeader.groupField;
    g1.widthMm = width;
    g1.bold = true;
    g1.italic = true;
    g1.ink = theme.titleFont;
    groupHeader.objects << g1;

    for (int i = 0; i < printed.size(); ++i) {
        const plat::Field* f = copy.FieldByName(printed[i]);
        const bool text = isText(f->DataType());
        const Qt::Alignment align = (text ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
        // Object names count from 1, so the cell of column 0 is Memo1. printEvents turns that
        // number back into a column index, which ties the two functions to the same naming.
        const QString n = QString::number(i + 1);
        plat::ReportObject head;
        head.name = QStringLiteral("T") + n;
        head.text = f->FieldName();
        head.leftMm = columnLeft(i);
        head.widthMm = columnWidth(i);
        head.align = align;
        head.ink = theme.titleFont;
        head.bold = true;
        header.objects << head;

        plat::ReportObject cell;
        cell.name = QStringLiteral("Memo") + n;
        cell.leftMm = columnLeft(i);
        cell.widthMm = columnWidth(i);
        cell.align = align;
        cell.ink = theme.detailFont;
        master.objects << cell;

        // A total needs a field that is not text and was ticked. The same object is used twice,
        // renamed in between, because the group footer and the grand footer differ only in their
        // name prefix: column 3 gives GF3 and F3.
        if (!text && options.totalFields.contains(f->FieldName())) {
            plat::ReportObject total;
            total.sumField = f->FieldName();
            total.leftMm = columnLeft(i);
            total.widthMm = columnWidth(i);
            total.align = Qt::AlignRight | Qt::AlignVCenter;
            total.ink = theme.titleFont;
            total.bold = true;
            total.name = QStringLiteral("GF") + n;
            groupFooter.objects << total;
            total.name = QStringLiteral("F") + n;
            footer.objects << total;
        }
    }
    t.bands << header << groupHeader << master << groupFooter << footer;
}

// The rows' alternating fill and the texts of their cells.
void printEvents(plat::ReportTemplate& t, plat::MemTable& copy, const QStringList& printed,
    const Options& options, const Theme& theme)
{
    // The callbacks run later, while the report prints, so they capture the column list and
    // colours by value. The rows are captured by address because they have to follow the record
    // the report is on.
    plat::MemTable* rows = &copy;
    const QStringList shown = printed;
    const bool subtotals = options.subtotals;
    const plat::TColor detailBackground = theme.detailBackground;
    t.BeforePrintBand = [rows, detailBackground](plat::ReportRow& b) {
        // Record 1 is white, record 2 takes the detail colour, and so on. Counting by record
        // number lets the pattern run on across groups.
        if (b.band == QLatin1String("MasterData1"))
            b.fill = rows->RecNo() % 2 == 0 ? detailBackground : plat::clWhite;
    };
    t.BeforePrint = [rows, shown, subtotals](plat::ReportObject& o, const plat::ReportRow& b) {
        if (b.band != QLatin1String("MasterData1") || !o.name.startsWith(QLatin1String("Memo")))
            return;
        // Memo3 gives "3" and so index 2. A name without a number converts to 0 and index -1,
        // which the range test turns away.
        const int i = o.name.mid(4).toInt() - 1;
        if (i < 0 || i >= shown.size())
            return;
        // The group header names the group: its first column stays empty under it.
        o.text = subtotals && i == 0 ? QString() : cellText(*rows->FieldByName(shown[i]));
    };
}

} // namespace

Theme themeColours(int theme, const Options& o)
{
    static const plat::TColor title[]
        = { plat::clNone, 12419407, 5066944, 5880731, 10642560, 13020235, 4626167 };
    static const plat::TColor detail[]
        = { plat::clNone, 15853019, 14474738, 14545386, 15524069, 15396571, 14281213 };
    Theme t;
    // The custom theme has number 7, one past the last entry of both tables, so it has to be
    // handled before they are indexed. Its title font is fixed to white; only the detail font can
    // be chosen.
    if (theme == kCustomTheme) {
        t.titleBackground = o.customTitleBackground;
        t.detailBackground = o.customDetailBackground;
        t.titleFont = plat::clWhite;
        t.detailFont = o.customDetailFont;
        return t;
    }
    // After the custom case this leaves 1 to 6, the entries the tables hold besides the unused one
    // at 0. An unknown number gets the plain theme instead of reading outside the arrays.
    if (theme <= 0 || theme >= kThemes)
        return t; // theme 0: no band colours, black titles
    t.titleBackground = title[theme];
    t.detailBackground = detail[theme];
    t.titleFont = plat::clWhite;
    return t;
}

QStringList groupingFields(const QString& groupText)
{
    QStringList out;
    // Empty parts go twice: SkipEmptyParts drops those between adjacent commas, and the trim test
    // drops those made of blanks. "a, ,b" gives a and b.
    for (const QString& s : groupText.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!s.trimmed().isEmpty())
            out << s.trimmed();
    return out;
}

QStringList numericFields(const plat::DataSet& result)
{
    QStringList out;
    for (const plat::Field* f : visibleFields(result))
        if (!isText(f->DataType()))
            out << f->FieldName();
    return out;
}

QString cellText(const plat::Field& f)
{
    // A null prints as an empty cell, so it can be told from a real zero, which prints as a
    // number.
    if (f.IsNull())
        return {};
    switch (f.Kind()) {
    case plat::ValueKind::Float:
    case plat::ValueKind::Currency:
        return plat::formatReportNumber(f.AsFloat(), 2);
    case plat::ValueKind::Integer:
        return plat::formatReportNumber(double(f.AsLargeInt()), 0);
    case plat::ValueKind::Date:
        return f.AsDate().toString(QStringLiteral("dd/MM/yyyy"));
    case plat::ValueKind::DateTime:
        return f.AsDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    default:
        return f.AsString();
    }
}

QList<plat::ReportTemplate> reports(
    plat::DataSet& result, const Options& options, plat::MemTable& copy)
{
    QString groupField;
    const QStringList columns = copiedColumns(result, options, copy, groupField);

    // The page format follows all fields of the copy, hidden ones included, while the printed
    // columns are only the visible ones plus a group field. Eight fields with three hidden give a
    // landscape page with five columns.
    const int allFields = copy.FieldCount();
    const bool landscape = allFields > 6;
    const int maxColumns = landscape ? 9 : 6;
    const QStringList printed = columns.mid(0, maxColumns);
    // Eleven columns on landscape print nine and leave two for the note in the title. On portrait
    // there are at most six fields in all, so nothing is left over.
    const QStringList left = columns.mid(maxColumns);
    const Theme theme = themeColours(options.theme, options);

    QList<plat::ReportTemplate> out;
    // The chart page is added before the table because the list is in print order. It needs the
    // option, a landscape table and picture data; empty picture data gives no page.
    if (options.chart && landscape && !options.chartPng.isEmpty())
        out << chartPage(options);

    plat::ReportTemplate t;
    t.name = options.title;
    t.page.landscape = landscape;
    t.master = &copy;
    const double width = landscape ? 277 : 190;
    t.bands << titleBand(options, width, maxColumns, left, landscape);
    columnBands(t, copy, printed, groupField, options, theme, width);
    printEvents(t, copy, printed, options, theme);
    out << t;
    return out;
}

} // namespace analysisprint
