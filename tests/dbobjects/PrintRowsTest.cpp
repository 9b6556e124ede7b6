// The rows of the table-structure and analysis prints: descriptions read as the inspector
// gives them, on SQLite and the three servers; analysis results of 6, 7 and 10 fields with
// themes, totals and groups; and the exports that need no pages read back.

#include "dbobjects/ServerEndpoint.h"
#include "dbobjects/core/AnalysisPrint.h"
#include "dbobjects/core/StructurePrint.h"
#include "dbobjects/core/TImportInfo.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/report/Report.h"
#include "platform/report/ReportExport.h"
#include "platform/ui/ScriptedUi.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace printrowstest {

using plat::FieldType;

// Decoding as UTF-8 matters for accented literals: the "Città" of the export test has to reach the
// dataset and the comparisons as the same characters.
QString q(const char* s)
{
    return QString::fromUtf8(s);
}

TEST(StructurePrint, DescriptionLinesAsTheInspectorGivesThem)
{
    // One description line and the four values expected from it; the line itself is also printed
    // with a failed check, to tell the cases apart.
    struct Case {
        const char* line;
        const char* name;
        const char* type;
        int size;
        bool key;
    };
    // The size comes from the first number found with the type, whichever brackets hold it: "[10]
    // (10,2)" and "[NUMERIC(10,2)]" both give 10, never the scale 2. Without brackets the trimmed
    // name serves as the type too, and an empty type gives size 0 even though "(5)" follows it.
    const Case cases[] = {
        { "CODICE [ftString] (20)", "CODICE", "ftString", 20, true },
        { "NOTE [ftMemo]", "NOTE", "ftMemo", 0, false },
        // A database field: the length in a second pair of brackets.
        { "NOME [varchar] [40]", "NOME", "varchar", 40, false },
        // "(p,s)" prints its precision.
        { "PREZZO [numeric] [10] (10,2)", "PREZZO", "numeric", 10, false },
        // SQLite declares the size inside the type, as the table was created.
        { "NOME [VARCHAR(40)]", "NOME", "VARCHAR(40)", 40, false },
        { "PREZZO [NUMERIC(10,2)]", "PREZZO", "NUMERIC(10,2)", 10, false },
        { "  SENZA  ", "SENZA", "SENZA", 0, false },
        { "VUOTO [] (5)", "VUOTO", "", 0, false },
    };
    for (const Case& c : cases) {
        // The key list is given in lower case while the line says "CODICE", so the key flag holds
        // only if names are compared ignoring case.
        const structureprint::Row r = structureprint::readDescription(q(c.line), { q("codice") });
        EXPECT_EQ(r.fieldName, q(c.name)) << c.line;
        EXPECT_EQ(r.type, q(c.type)) << c.line;
        EXPECT_EQ(r.size, c.size) << c.line;
        EXPECT_EQ(r.key, c.key) << c.line;
    }
}

class StructureOnServer : public OnServer { };

TEST_P(StructureOnServer, TickedTablesPrintTheirFieldsKeysAndSizes)
{
    const QString a = uniqueName("prt_a");
    const QString b = uniqueName("prt_b");
    fresh(q("DROP TABLE ") + a);
    fresh(q("DROP TABLE ") + b);
    conn().ExecSQL(q("CREATE TABLE ") + a
        + q(" (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), PREZZO NUMERIC(10,2))"));
    conn().ExecSQL(q("CREATE TABLE ") + b + q(" (X INTEGER)"));
    // The CREATE TABLE statements may have left a transaction open; it is closed before the
    // structure is read through info.
    if (conn().InTransaction())
        conn().Commit();
    TImportInfo info;
    ep.imp.SetImportInfo(&info);
    // Headings are compared with these folded names exactly, while field names are upper-cased
    // before comparing because servers differ in the case they store.
    const QString tableA = folded(a.toLatin1().constData());
    const QString tableB = folded(b.toLatin1().constData());
    QList<int> progress;
    // The first list holds both tables and the second only the ticked one. Progress still counts
    // both, giving 1 then 2, but the rows come from tableA alone: a heading plus ID, NOME and
    // PREZZO makes 4. Printing tableB as well would add its heading and X, making 6.
    const QList<structureprint::Row> rows = structureprint::build(
        info, { tableA, tableB }, { tableA }, [&](int done, int) { progress << done; });
    EXPECT_EQ(progress, (QList<int> { 1, 2 }));
    // An ASSERT and not an EXPECT, since the checks below index up to rows[3] and must not run on
    // a shorter list.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_TRUE(rows[0].heading);
    EXPECT_EQ(rows[0].fieldName, tableA);
    EXPECT_EQ(rows[1].fieldName.toUpper(), q("ID"));
    EXPECT_TRUE(rows[1].key);
    EXPECT_EQ(rows[2].fieldName.toUpper(), q("NOME"));
    EXPECT_FALSE(rows[2].key);
    // SQLite names the size in its type text, the servers give it as the length: the size
    // prints either way; a decimal prints its precision.
    EXPECT_EQ(rows[2].size, 40) << rows[2].type.toStdString();
    EXPECT_EQ(rows[3].fieldName.toUpper(), q("PREZZO"));
    EXPECT_EQ(rows[3].size, 10) << rows[3].type.toStdString();

    plat::MemTable table;
    // The rows pass through a dataset: fill loads them, report lays a template over that dataset,
    // and prepare turns it into printed rows.
    structureprint::fill(table, rows);
    plat::ReportTemplate t = structureprint::report(table, q("Schema"));
    const plat::PreparedReport p = t.prepare();
    // The header, then one row per printed row: the heading in white bold on blue.
    ASSERT_EQ(p.rows.size(), 5);
    // The column header takes index 0, so p.rows[i + 1] prints rows[i]: 1 is the table heading, 2
    // is ID and 3 is NOME. The fill is the same value that theme 1 of the analysis print uses for
    // its titles.
    EXPECT_EQ(p.rows[1].fill, 12419407);
    EXPECT_TRUE(p.rows[1].objects[0].bold);
    EXPECT_EQ(p.rows[1].objects[0].ink, plat::clWhite);
    // Cell 3 carries the key text and cell 2 the size. A field outside the key keeps its cell with
    // empty text, so the cell positions are the same for both rows.
    EXPECT_EQ(p.rows[2].objects[3].text, q("PRIMARY KEY"));
    EXPECT_EQ(p.rows[3].objects[2].text, q("40"));
    EXPECT_EQ(p.rows[3].objects[3].text, QString());
    // Field rows alternate white and tinted.
    EXPECT_NE(p.rows[2].fill, p.rows[3].fill);
}

// The test above runs once for each entry of kDbServers, with serverName supplying the suffix of
// its name.
INSTANTIATE_TEST_SUITE_P(Servers, StructureOnServer, ::testing::ValuesIn(kDbServers), serverName);

// ---- Analysis ----

// A result of n fields: "Zona" (text), "Anno" (integer), then decimals, a date among them.
void result(plat::MemTable& t, int n)
{
    // Names follow the field index: n = 6 gives Zona, Anno, V2, V3, Giorno and V5. "V9" therefore
    // exists only when n is 10, and the column test relies on that.
    t.FieldDefs().Add(q("Zona"), FieldType::ftString, 20);
    t.FieldDefs().Add(q("Anno"), FieldType::ftInteger);
    for (int i = 2; i < n; ++i)
        t.FieldDefs().Add(i == 4 ? q("Giorno") : q("V%1").arg(i),
            i == 4 ? FieldType::ftDate : FieldType::ftFloat);
    // The field definitions must be complete before the dataset is created, and records can be
    // appended only after it.
    t.CreateDataSet();
    // Each decimal field Vi holds v * i, so V2 is 2469, 20.5 and 0.25, and V3 is 3703.5, 30.75 and
    // 0.375. The values are exact in binary, which keeps the expected totals free of rounding
    // noise. The two "Sud" records are not adjacent, so grouping by Zona has to reorder them.
    const struct {
        const char* zona;
        int anno;
        double v;
    } rows[] = { { "Sud", 2024, 1234.5 }, { "Nord", 2023, 10.25 }, { "Sud", 2023, 0.125 } };
    for (const auto& r : rows) {
        // Values go in by position, in the order the fields were defined, with the date at index 4
        // just as in the definitions.
        QVariantList values { q(r.zona), r.anno };
        for (int i = 2; i < n; ++i)
            values << (i == 4 ? QVariant(QDate(2024, 3, 7)) : QVariant(r.v * i));
        t.AppendRecord(values);
    }
}

TEST(AnalysisPrint, ColumnsPageAndTemplateByTheNumberOfFields)
{
    struct Case {
        int fields;
        bool landscape;
        int columns;
        bool notPrintedNamed;
    };
    // Six fields still fit a portrait page and seven turn it to landscape. Ten exceed what is
    // printed: nine columns remain, and the tenth field, V9, is named in the title row.
    const Case cases[] = { { 6, false, 6, false }, { 7, true, 7, false }, { 10, true, 9, true } };
    for (const Case& c : cases) {
        plat::MemTable res;
        result(res, c.fields);
        // The middle record is chosen on purpose: if building the reports moved the cursor to the
        // first record or to the end without restoring it, the RecNo check below would notice.
        res.setRecNo(2);
        analysisprint::Options o;
        o.title = q("Vendite");
        o.totalFields = analysisprint::numericFields(res);
        plat::MemTable copy;
        QList<plat::ReportTemplate> reports = analysisprint::reports(res, o, copy);
        ASSERT_EQ(reports.size(), 1);
        const plat::PreparedReport p = reports[0].prepare();
        EXPECT_EQ(p.page.landscape, c.landscape) << c.fields;
        // Title, header, three records, footer.
        ASSERT_EQ(p.rows.size(), 6) << c.fields;
        EXPECT_EQ(p.rows[1].objects.size(), c.columns) << c.fields;
        // The size is tested first, so a title row with a single object counts as "not named" and
        // nothing is read past its end.
        const bool named
            = p.rows[0].objects.size() > 1 && p.rows[0].objects[1].text.contains(q("V9"));
        EXPECT_EQ(named, c.notPrintedNamed) << c.fields;
        // The caller's dataset kept its record.
        EXPECT_EQ(res.RecNo(), 2);
        // Decimals with their decimals, whole numbers grouped, dates as dates.
        const plat::ReportRow& first = p.rows[2];
        EXPECT_EQ(first.objects[0].text, q("Sud"));
        EXPECT_EQ(first.objects[1].text, q("2.024"));
        EXPECT_EQ(first.objects[2].text, q("2.469,00"));
        if (c.fields > 4) {
            EXPECT_EQ(first.objects[4].text, q("07/03/2024"));
        }
        // The grand total sums every record; the text column has none.
        const plat::ReportRow& footer = p.rows.last();
        // Footer cells are found by name, counted from 1: F1 is Zona and F3 is V2, whose total is
        // 2469 + 20.5 + 0.25 = 2489.75. The flag is needed because a loop that met no F3 cell
        // would otherwise pass without checking anything.
        bool totalled = false;
        for (const plat::ReportObject& obj : footer.objects)
            if (obj.name == q("F3")) {
                EXPECT_EQ(obj.text, q("2.489,75"));
                totalled = true;
            }
        EXPECT_TRUE(totalled);
        for (const plat::ReportObject& obj : footer.objects)
            EXPECT_NE(obj.name, q("F1"));
    }
}

TEST(AnalysisPrint, GroupsSortACopyAndTotalEachGroup)
{
    plat::MemTable res;
    result(res, 4);
    analysisprint::Options o;
    o.theme = 2;
    o.subtotals = true;
    o.groupFields = { q("Zona") };
    o.totalFields = { q("V3") }; // V2 not ticked: no total cells
    // The sorted order cannot be made in res, which must come out unchanged, so the caller
    // supplies a second dataset for it.
    plat::MemTable copy;
    const plat::PreparedReport p = analysisprint::reports(res, o, copy)[0].prepare();
    QStringList kinds;
    for (const plat::ReportRow& r : p.rows)
        kinds << r.band;
    // Nord has one record and Sud two, each group wrapped in its own header and footer. This fixes
    // the indexes used below: headers at 2 and 5, records at 3, 6 and 7, group footers at 4 and 8.
    EXPECT_EQ(kinds,
        (QStringList { q("ReportTitle1"), q("Header1"), q("GroupHeader1"), q("MasterData1"),
            q("GroupFooter1"), q("GroupHeader1"), q("MasterData1"), q("MasterData1"),
            q("GroupFooter1"), q("Footer1") }));
    EXPECT_EQ(p.rows[2].objects[0].text, q("Nord"));
    EXPECT_EQ(p.rows[5].objects[0].text, q("Sud"));
    // The first column stays empty under its group header.
    EXPECT_EQ(p.rows[3].objects[0].text, QString());
    // Only V3 was ticked, so a group footer has a single cell. Sud adds 3703.5 + 0.375 = 3703.875,
    // which prints rounded as 3.703,88; Nord is its one value, 30.75.
    ASSERT_EQ(p.rows[8].objects.size(), 1);
    EXPECT_EQ(p.rows[8].objects[0].text, q("3.703,88"));
    EXPECT_EQ(p.rows[4].objects[0].text, q("30,75"));
    // Theme 2: titles on its colour, rows alternate white and tinted.
    EXPECT_EQ(p.rows[1].fill, 5066944);
    // Rows 3 and 6 are the first and second records printed, though they belong to different
    // groups: the alternation runs on across groups and does not start again at each header.
    EXPECT_EQ(p.rows[3].fill, plat::clWhite);
    EXPECT_EQ(p.rows[6].fill, 14474738);
    // The caller's result kept its order.
    res.First();
    EXPECT_EQ(res.FieldByName(q("Zona"))->AsString(), q("Sud"));
}

TEST(AnalysisPrint, ThemesAndTheChartPage)
{
    analysisprint::Options o;
    // The custom colour is set before all the theme checks, showing that themes 0 and 1 ignore it
    // and that theme 7 takes it.
    o.customTitleBackground = 0x123456;
    EXPECT_EQ(analysisprint::themeColours(0, o).titleBackground, plat::clNone);
    EXPECT_EQ(analysisprint::themeColours(0, o).titleFont, plat::clBlack);
    EXPECT_EQ(analysisprint::themeColours(1, o).titleBackground, 12419407);
    EXPECT_EQ(analysisprint::themeColours(1, o).titleFont, plat::clWhite);
    EXPECT_EQ(analysisprint::themeColours(7, o).titleBackground, 0x123456);

    plat::MemTable res;
    result(res, 9);
    o.chart = true;
    // These bytes are not a drawable image; the checks only ask that the prepared page carries a
    // non-empty picture.
    o.chartPng = QByteArray("\x89PNG fake", 9);
    plat::MemTable copy;
    QList<plat::ReportTemplate> reports = analysisprint::reports(res, o, copy);
    // The chart adds a report of its own, placed ahead of the table: index 0 is the chart page,
    // holding one row with the picture.
    ASSERT_EQ(reports.size(), 2);
    const plat::PreparedReport chart = reports[0].prepare();
    EXPECT_TRUE(chart.page.landscape);
    ASSERT_EQ(chart.rows.size(), 1);
    EXPECT_FALSE(chart.rows[0].objects[0].picture.isEmpty());
    // Empty and blank pieces are dropped: the text splits into "Zona", "", "Anno" and " ", and
    // only two names remain.
    EXPECT_EQ(
        analysisprint::groupingFields(q("Zona,,Anno, ")), (QStringList { q("Zona"), q("Anno") }));
}

TEST(ReportExports, CsvHtmlAndRtfReadBack)
{
    plat::MemTable res;
    result(res, 4);
    // The fourth record sets Zona alone and leaves the other three fields unset. Its text holds
    // characters that are special in CSV or HTML, plus a letter outside ASCII for RTF.
    res.Append();
    res.FieldByName(q("Zona"))->setAsString(q("Città; \"c\" & <b>"));
    res.Post();
    analysisprint::Options o;
    o.title = q("Vendite");
    o.totalFields = { q("V2") };
    plat::MemTable copy;
    const plat::PreparedReport p = analysisprint::reports(res, o, copy)[0].prepare();
    // The directory and the exported files are removed when dir goes out of scope, so they must be
    // read before the test returns.
    QTemporaryDir dir;
    const QString csv = dir.filePath(q("a.csv"));
    const QString html = dir.filePath(q("a.html"));
    const QString rtf = dir.filePath(q("a.rtf"));
    plat::saveReport(p, plat::ReportExportKind::Csv, csv);
    plat::saveReport(p, plat::ReportExportKind::Html, html);
    plat::saveReport(p, plat::ReportExportKind::Rtf, rtf);
    // EXPECT is required here: the ASSERT macros return without a value and would not compile in a
    // lambda that returns a string.
    auto read = [](const QString& f) {
        QFile file(f);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QString::fromUtf8(file.readAll());
    };
    const QStringList lines = read(csv).split(q("\r\n"), Qt::SkipEmptyParts);
    EXPECT_EQ(lines[0], q("Vendite"));
    EXPECT_EQ(lines[1], q("Zona;Anno;V2;V3"));
    EXPECT_EQ(lines[2], q("Sud;2.024;2.469,00;3.703,50"));
    // The separator and the quotes inside the text force the field to be quoted, with inner quotes
    // doubled; the three unset fields leave only their separators, ";;;".
    EXPECT_TRUE(lines.contains(q("\"Città; \"\"c\"\" & <b>\";;;")))
        << lines.join('|').toStdString();
    const QString h = read(html);
    EXPECT_TRUE(h.contains(q("Città; &quot;c&quot; &amp; &lt;b&gt;")));
    EXPECT_TRUE(h.contains(q("2.469,00")));
    const QString r = read(rtf);
    EXPECT_TRUE(r.startsWith(q("{\\rtf1")));
    // RTF writes "à" as its decimal code, U+00E0 = 224, followed by "?" for readers that cannot
    // show it. The semicolon, quotes and angle brackets have no meaning in RTF and pass unchanged.
    EXPECT_TRUE(r.contains(q("Citt\\u224?; \"c\" & <b>")));
    EXPECT_TRUE(r.trimmed().endsWith(q("}")));
    // Every printed row becomes one RTF table row. This counts a substring, so any other control
    // word that begins with "\row" would be counted as well.
    EXPECT_EQ(r.count(q("\\row")), p.rows.size());
}

} // namespace printrowstest
