/*
 * Turns the rule lines stored with each phase into printable rows and lays out the report over
 * them. projectRows walks the phase table and passes each phase's lines and table names to
 * phaseRows, which formats them. fill then loads the rows into a memory table, and report joins
 * that table to the phases by phase name. The template keeps pointers to both datasets, so they
 * must outlive it.
 */
#include "designer/core/RulePrint.h"

#include "designer/core/PrintBands.h"

#include "endpoints/core/TImporter.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/ui/LangText.h"
#include "project/core/RuleLine.h"
#include "project/core/TImportManager.h"
#include "widgets/core/TDrawRules.h"

namespace ruleprint {

namespace {

// The table named in a phase's settings block, read without connecting.
QString tableOf(TImportManager& project, plat::DataSet& phases, const QString& field)
{
    QStringList block;
    project.LoadFromStream(block, phases, field);
    TImporter reader;
    // The text options get their defaults before the block is read into this temporary endpoint,
    // which is dropped once the table name is known.
    reader.CSVSeparator = QStringLiteral(";");
    reader.CSVTextDelimitaror = QStringLiteral("\"");
    reader.CSVWithFieldNames = true;
    // A block of five lines or fewer gives an empty table name; the origin prefix then prints as
    // "[Org:].".
    if (block.size() <= 5)
        return {};
    reader.SetParamsSaveReadOnly(block);
    return reader.GetTableName();
}

// The print describes every phase's rules, not only those of the phase whose origin is open
// in the window: every field a rule names counts as there, of no particular kind.
class EveryField : public rules::RuleFieldInfo {
public:
    bool hasOriginDataset() const override { return true; }
    int originFieldCategory(const QString&) const override { return 7; }
};

// Keeps the phase table where it was.
class KeepRecord {
public:
    // Remembers the position on construction and restores it on destruction, so the cursor also
    // returns when reading a phase throws.
    explicit KeepRecord(plat::DataSet& ds)
        : m_ds(ds)
        , m_recNo(ds.RecNo())
    {
    }
    ~KeepRecord()
    {
        // An exception leaving a destructor ends the program, so a failed move back is swallowed
        // and the cursor stays where it is.
        try {
            // Record numbers start at 1; zero or less means there was no record to return to.
            if (m_recNo > 0)
                m_ds.setRecNo(m_recNo);
        } catch (...) {
        }
    }
    KeepRecord(const KeepRecord&) = delete;
    KeepRecord& operator=(const KeepRecord&) = delete;

private:
    plat::DataSet& m_ds;
    int m_recNo;
};

} // namespace

QList<Row> phaseRows(const QString& phase, const QStringList& ruleLines, const QString& originTable,
    const QString& destinationTable)
{
    // With origin CLIENTI the first prefix is "[Org:CLIENTI]."; the destination prefix begins with
    // a blank that sets it apart from the text before it.
    const rules::RulePrefixes prefixes { QStringLiteral("[Org:") + originTable
            + QStringLiteral("]."),
        QStringLiteral(" [Dest:") + destinationTable + QStringLiteral("].") };
    // The renderer receives the address of this object, so it is declared first and destroyed
    // last.
    const EveryField fields;
    const rules::TDrawRules renderer(&fields);
    QList<Row> rows;
    for (const QString& line : ruleLines) {
        // A fresh rule for each line keeps values of the previous line from carrying over.
        tRegola rule;
        // The rule codec: a line without a rule takes no row.
        if (!RuleLine::Read(line, rule))
            continue;
        rows << Row { phase, renderer.printLine(rule, prefixes), rule.Tipo };
    }
    return rows;
}

QList<Row> projectRows(TImportManager& project, plat::DataSet& phases)
{
    QList<Row> rows;
    // Has to be created before the loop, since First and Next move the caller's cursor.
    KeepRecord keep(phases);
    // The rules, the name and both settings blocks are read from the record the cursor stands on,
    // so nothing in the body may move it.
    for (phases.First(); !phases.Eof(); phases.Next()) {
        QStringList lines;
        project.LoadFromStream(lines, phases, QStringLiteral("REGOLE"));
        rows += phaseRows(phases.FieldByName(QStringLiteral("Name"))->AsString(), lines,
            tableOf(project, phases, QStringLiteral("ORIGINE")),
            tableOf(project, phases, QStringLiteral("DESTINAZIONE")));
    }
    return rows;
}

void fill(plat::MemTable& table, const QList<Row>& rows)
{
    // Least column widths, widened to the longest text: a name of 32 characters makes Nome 32
    // wide, while shorter names leave it at 20. A cut name would no longer match its phase in the
    // report's link.
    int nameWidth = 20;
    int ruleWidth = 250;
    for (const Row& r : rows) {
        nameWidth = qMax(nameWidth, int(r.phase.size()));
        ruleWidth = qMax(ruleWidth, int(r.rule.size()));
    }
    // The widths depend on the rows, so the table is closed and defined anew at each call, and its
    // former rows are lost.
    table.Close();
    table.FieldDefs().Clear();
    table.FieldDefs().Add(QStringLiteral("Nome"), plat::FieldType::ftString, nameWidth);
    table.FieldDefs().Add(QStringLiteral("Regola"), plat::FieldType::ftString, ruleWidth);
    table.FieldDefs().Add(QStringLiteral("Tipo"), plat::FieldType::ftInteger);
    table.CreateDataSet();
    for (const Row& r : rows)
        table.AppendRecord({ r.phase, r.rule, r.kind });
    table.First();
}

plat::ReportTemplate report(plat::DataSet& phases, plat::MemTable& rows, const QString& title)
{
    plat::ReportTemplate t;
    t.name = title;
    t.master = &phases;

    plat::ReportBand head;
    head.kind = plat::BandKind::Title;
    head.name = QStringLiteral("ReportTitle1");
    head.heightMm = 6;
    plat::ReportObject memo1;
    memo1.name = QStringLiteral("Memo1");
    memo1.text = title;
    memo1.widthMm = 155;
    memo1.bold = true;
    memo1.fontPx = 13;
    plat::ReportObject date;
    date.name = QStringLiteral("Date");
    date.text = QStringLiteral("[Date]");
    // 162 + 28 = 190 mm puts the date's right edge at the page margin, clear of the title, which
    // ends at 155 mm.
    date.leftMm = 162;
    date.widthMm = 28;
    date.align = Qt::AlignRight | Qt::AlignVCenter;
    head.objects << memo1 << date;
    t.bands << head;

    t.bands << printbands::masterHeading(
        QStringLiteral("frxDBDataset1Name"), QStringLiteral("Name"), false);

    // The detail's Nome is matched with the phase table's Name, so the link relies on phase names
    // being distinct.
    plat::ReportBand rule
        = printbands::detailRows(&rows, QStringLiteral("Nome"), QStringLiteral("Name"));
    plat::ReportObject text;
    text.name = QStringLiteral("frxDBDataset2Regola");
    text.field = QStringLiteral("Regola");
    text.widthMm = 188;
    // The rule text carries the renderer's markup, which has to be interpreted rather than printed
    // as characters.
    text.html = true;
    rule.objects << text;
    t.bands << rule;

    plat::ReportBand foot;
    foot.kind = plat::BandKind::PageFooter;
    foot.name = QStringLiteral("PageFooter1");
    foot.heightMm = 6;
    plat::ReportObject page;
    page.name = QStringLiteral("Page");
    // "[Page]" and "[TotalPages#]" are the report's fields, the words between them the user's.
    page.text = plat::txt("RulePrint_PageOfPages", "[Page] di [TotalPages#]");
    page.widthMm = 190;
    page.fontPx = 13;
    page.align = Qt::AlignHCenter | Qt::AlignVCenter;
    foot.objects << page;
    t.bands << foot;
    return t;
}

} // namespace ruleprint
