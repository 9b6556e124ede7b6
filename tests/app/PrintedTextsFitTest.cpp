// Every text of the four prints shown whole on the page: the rules, a grouped analysis, a table
// structure and the field notes, each with long names that have no blanks. The laid-out lines
// of every object must fit their box and their band; the PDF written from the same pages must
// hold every name (pdftotext), and the first page of each print is turned into a picture at
// 150 dpi for a person to look at (CALPURNA_PRINT_PICTURES keeps them, else the test's
// working folder under "printed-texts").

#include "dbobjects/core/AnalysisPrint.h"
#include "dbobjects/core/StructurePrint.h"
#include "designer/core/NotesPrint.h"
#include "designer/core/RulePrint.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/report/Report.h"
#include "platform/sys/Process.h"
#include "platform/widgets/ReportPages.h"
#include "project/core/RuleLine.h"
#include "project/core/tRegola.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>

namespace printedtextsfittest {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

// Names far wider than any column they print in, without a blank to break at.
const QString kTable = q("ANAGRAFICA_CLIENTI_DELLA_SEDE_LEGALE_PRINCIPALE_CAPOGRUPPO");
const QString kField = q("CODICE_IDENTIFICATIVO_UNIVOCO_DEL_CLIENTE_NELLA_CAPOGRUPPO");
const QString kOther = q("DATA_ULTIMA_MODIFICA_DELLA_POSIZIONE_AMMINISTRATIVA");
const QString kAmount = q("IMPORTO_FATTURATO_NETTO_COMPLESSIVO");
const QString kZone = q("ZONA_COMMERCIALE_DI_RIFERIMENTO_DEL_CLIENTE");
const QString kZoneValue = q("LOMBARDIA_PIEMONTE_VALLE_DAOSTA_LIGURIA_EMILIAROMAGNA");

// The report of one print and the tables it reads, kept alive while it prints.
struct Print {
    std::vector<std::unique_ptr<plat::MemTable>> tables;
    plat::PreparedReport prepared;
    plat::MemTable& table()
    {
        tables.push_back(std::make_unique<plat::MemTable>());
        return *tables.back();
    }
};

void rules(Print& p)
{
    plat::MemTable& phases = p.table();
    phases.FieldDefs().Add(q("Name"), plat::FieldType::ftString, 200);
    phases.CreateDataSet();
    phases.AppendRecord({ kTable });
    auto line = [](const QString& org, const QString& dest) {
        return RuleLine::Write(tRegola(
            RuleKind::CopyFields, org, dest, q(" "), plat::clWindowText, q("Tahoma"), true));
    };
    plat::MemTable& rows = p.table();
    ruleprint::fill(rows,
        ruleprint::phaseRows(
            kTable, { line(kField, kOther), line(kOther, kField) }, kTable, kTable + q("_DEST")));
    plat::ReportTemplate t = ruleprint::report(phases, rows, kTable);
    p.prepared = t.prepare();
}

void analysis(Print& p)
{
    plat::MemTable& result = p.table();
    result.FieldDefs().Add(kZone, plat::FieldType::ftString, 80);
    result.FieldDefs().Add(kField, plat::FieldType::ftString, 80);
    result.FieldDefs().Add(kAmount, plat::FieldType::ftFloat);
    result.CreateDataSet();
    result.AppendRecord({ kZoneValue, kOther, 1234567.5 });
    result.AppendRecord({ kZoneValue, kTable, 10.25 });
    analysisprint::Options o;
    o.title = kTable;
    o.subtotals = true;
    o.groupFields = { kZone };
    o.totalFields = analysisprint::numericFields(result);
    plat::MemTable& copy = p.table();
    QList<plat::ReportTemplate> reports = analysisprint::reports(result, o, copy);
    ASSERT_EQ(reports.size(), 1);
    p.prepared = reports[0].prepare();
}

void structure(Print& p)
{
    // The description lines as the inspector gives them for an SQLite table.
    QList<structureprint::Row> rows;
    structureprint::Row heading;
    heading.fieldName = kTable;
    heading.heading = true;
    rows << heading << structureprint::readDescription(kField + q(" [VARCHAR(40)]"), { kField })
         << structureprint::readDescription(kOther + q(" [DECIMAL(12,3)]"), {});
    plat::MemTable& table = p.table();
    structureprint::fill(table, rows);
    plat::ReportTemplate t = structureprint::report(table, kTable);
    p.prepared = t.prepare();
}

void notes(Print& p)
{
    plat::MemTable& master = p.table();
    master.FieldDefs().Add(q("ID"), plat::FieldType::ftInteger);
    master.FieldDefs().Add(q("NomeTabella"), plat::FieldType::ftWideString, 200);
    master.CreateDataSet();
    master.AppendRecord({ 1, kTable });
    plat::MemTable& detail = p.table();
    detail.FieldDefs().Add(q("ID"), plat::FieldType::ftInteger);
    detail.FieldDefs().Add(q("Field"), plat::FieldType::ftWideString, 200);
    detail.FieldDefs().Add(q("Nota"), plat::FieldType::ftWideMemo);
    detail.CreateDataSet();
    detail.AppendRecord({ 1, kField, kOther + kOther + q(" ") + kZoneValue });
    detail.AppendRecord({ 1, kOther, q("breve") });
    master.First();
    detail.First();
    plat::ReportTemplate t = notesprint::report(master, detail, kTable);
    p.prepared = t.prepare();
}

QString folder()
{
    const QString keep = qEnvironmentVariable("CALPURNA_PRINT_PICTURES");
    const QString dir = keep.isEmpty() ? QDir::current().filePath(q("printed-texts")) : keep;
    QDir().mkpath(dir);
    return dir;
}

// The PDF's text in the order it was drawn, blanks and line ends dropped: a name broken over
// lines reads whole again.
QString drawnText(const QString& pdf)
{
    QString out;
    EXPECT_EQ(plat::Process::run(q("pdftotext"), { q("-raw"), pdf, q("-") }, 30000, &out), 0)
        << out.toStdString();
    return out.remove(QRegularExpression(q("\\s")));
}

TEST(PrintedTexts, EveryTextFitsItsBoxAndItsBandOnThePage)
{
    struct Case {
        const char* name;
        void (*build)(Print&);
        QStringList shown; // texts that must be found whole in the PDF
    };
    const Case cases[] = {
        { "rules", rules, { kTable, q("[Org:") + kTable + q("].") + kField } },
        { "analysis", analysis, { kTable, kField, kAmount, kZoneValue, kOther } },
        { "structure", structure,
            { kTable, kField, kOther, q("VARCHAR(40)40PRIMARYKEY"), q("DECIMAL(12,3)12") } },
        { "notes", notes, { kTable, kField, kOther, kZoneValue } },
    };
    const QString out = folder();
    const double eps = 0.01;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Print print;
        c.build(print);
        ASSERT_FALSE(HasFatalFailure());
        const plat::ReportPages pages(print.prepared);
        const QList<plat::ReportPages::LaidObject> objects = pages.laidOut();
        ASSERT_FALSE(objects.isEmpty());
        int wrapped = 0;
        for (const plat::ReportPages::LaidObject& o : objects) {
            const std::string where = (o.band + q(".") + o.object).toStdString();
            // The box inside its band, the band inside the page's margins.
            EXPECT_LE(o.box.bottom(), o.bandRect.bottom() + eps) << where;
            EXPECT_LE(o.box.right(), pages.pageWidth() - pages.margin() + eps) << where;
            EXPECT_LE(o.bandRect.bottom(), pages.pageHeight() - pages.margin() + eps) << where;
            for (const plat::ReportPages::TextLine& l : o.lines) {
                EXPECT_LE(l.naturalWidth, o.box.width() + eps) << where;
                EXPECT_GE(l.rect.left(), o.box.left() - eps) << where;
                EXPECT_LE(l.rect.right(), o.box.right() + eps) << where;
                EXPECT_GE(l.rect.top(), o.box.top() - eps) << where;
                EXPECT_LE(l.rect.bottom(), o.box.bottom() + eps) << where;
            }
            if (o.lines.size() > 1)
                ++wrapped;
        }
        // The long names did need more than one line somewhere.
        EXPECT_GT(wrapped, 0);

        const QString pdf = out + q("/") + q(c.name) + q(".pdf");
        pages.writePdf(pdf);
        const QString text = drawnText(pdf);
        for (const QString& s : c.shown)
            EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();
        const QString stem = out + q("/") + q(c.name);
        QString log;
        EXPECT_EQ(plat::Process::run(q("pdftoppm"),
                      { q("-png"), q("-r"), q("150"), q("-f"), q("1"), q("-l"), q("1"),
                          q("-singlefile"), pdf, stem },
                      30000, &log),
            0)
            << log.toStdString();
        EXPECT_TRUE(QFileInfo::exists(stem + q(".png")));
    }
}

// A text of words that each fit the line wraps at its blanks only, every word whole.
TEST(PrintedTexts, WordsThatFitTheLineAreNotBroken)
{
    plat::PreparedReport r;
    plat::ReportRow row;
    row.band = q("MasterData1");
    plat::ReportObject o;
    o.name = q("Memo1");
    o.text = q("uno due tre quattro cinque sei sette otto nove dieci undici dodici");
    o.widthMm = 20;
    row.objects << o;
    r.rows << row;
    const plat::ReportPages pages(r);
    const QList<plat::ReportPages::LaidObject> objects = pages.laidOut();
    ASSERT_EQ(objects.size(), 1);
    ASSERT_GT(objects[0].lines.size(), 2);
    const QStringList words = o.text.split(q(" "));
    QStringList shown;
    for (const plat::ReportPages::TextLine& l : objects[0].lines) {
        EXPECT_LE(l.naturalWidth, objects[0].box.width());
        shown << l.text.trimmed().split(q(" "));
    }
    EXPECT_EQ(shown, words);
    // The band grew from its 5 mm to hold the lines.
    EXPECT_GE(objects[0].bandRect.bottom(), objects[0].lines.last().rect.bottom());
}

} // namespace printedtextsfittest
