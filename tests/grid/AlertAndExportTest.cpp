// The colour alert dialog's core (condition texts written and read back, the entries it
// makes, the project alert rule) and the grid's exports, written to real files and read
// back.
#include "endpoints/core/TImporter.h"
#include "grid/core/GridAlerts.h"
#include "grid/core/GridExports.h"
#include "grid/core/TAlertDlgCore.h"
#include "grid/core/TDBGridImportCore.h"
#include "platform/db/Abort.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/LongTask.h"
#include "project/core/TImportManager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using plat::FieldType;

namespace alertandexporttest {

namespace {

const QString S(QChar(0x0004));
const QString TAB(QChar(0x0009));
const QString U1(QChar(0x0001));
const QString U3(QChar(0x0003));

struct Fixture {
    plat::FormatSettings saved = plat::formatSettings();
    plat::MemTable t;
    TDBGridImportCore grid;
    Fixture()
    {
        plat::formatSettings() = plat::FormatSettings::italian();
        t.FieldDefs().Add("NAME", FieldType::ftWideString, 30);
        t.FieldDefs().Add("N", FieldType::ftInteger);
        t.FieldDefs().Add("DAY", FieldType::ftDateTime);
        t.FieldDefs().Add("OK", FieldType::ftBoolean);
        t.FieldDefs().Add("NOTE", FieldType::ftWideMemo);
        t.CreateDataSet();
        t.AppendRecord(
            { "a;b \"q\"", 1, QDateTime(QDate(2024, 3, 5), QTime(10, 30)), true, "x\ny" });
        t.AppendRecord({ "", QVariant(), QVariant(), false, QVariant() });
        t.AppendRecord({ "c", 3, QDateTime(QDate(2024, 1, 2), QTime(0, 0)), QVariant(), "z" });
        grid.setDataSet(&t);
    }
    ~Fixture() { plat::formatSettings() = saved; }
};

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(AlertDialogCore, ConditionTextsWrittenAndReadBack)
{
    Fixture fx;
    struct Case {
        QString field;
        AlertControls controls;
        QString text;
    };
    AlertControls textEmpty; // "Uguale a:" with an empty value
    AlertControls numberEmpty;
    numberEmpty.op1 = 2;
    AlertControls second;
    second.op1 = 3;
    second.value1 = "ab";
    second.join = 1;
    second.op2 = 5;
    second.value2 = "z";
    AlertControls date;
    date.op1 = 1;
    date.date1 = QDate(2024, 3, 5);
    AlertControls boolean;
    boolean.op1 = 2;
    boolean.join = 1;
    boolean.op2 = 3;
    const Case cases[] = {
        { "NAME", textEmpty, "1" + S + TAB + S + "0" + S + "0" + S + TAB },
        { "N", numberEmpty, "2" + S + "0" + S + "0" + S + "0" + S + TAB },
        { "NAME", second, "3" + S + "ab" + S + "1" + S + "5" + S + "z" },
        { "DAY", date, "1" + S + "05/03/2024" + S + "0" + S + "0" + S + TAB },
        { "OK", boolean, "2" + S + "1" + S + "3" + S },
    };
    int key = 0;
    fx.grid.OnGetIDRegola = [&](QObject*, int& id) { id = ++key; };
    for (const Case& c : cases) {
        TAlertDlgCore core(fx.grid);
        core.FieldName = c.field;
        EXPECT_EQ(core.MakeRule(c.controls), c.text) << c.field.toStdString();
        // Confirmed without the project, then reopened: the same controls come back.
        AlertControls confirmed = c.controls;
        confirmed.saveInProject = false;
        confirmed.font = plat::clRed;
        confirmed.back = plat::clYellow;
        core.Confirm(confirmed, false);
        TAlertDlgCore again(fx.grid);
        again.FieldName = c.field;
        AlertControls back;
        again.Open(back);
        EXPECT_TRUE(again.Editing);
        EXPECT_EQ(back.op1, c.controls.op1);
        EXPECT_EQ(back.join, c.controls.join);
        EXPECT_EQ(back.op2, c.controls.op2);
        EXPECT_EQ(back.value1, c.field == "N" ? QString("0") : c.controls.value1);
        EXPECT_EQ(back.date1, c.controls.date1);
        EXPECT_EQ(back.font, plat::clRed);
        EXPECT_EQ(back.back, plat::clYellow);
    }
    EXPECT_EQ(fx.grid.MapRegole.size(), 4u); // NAME twice: its entry was updated

    // Without a host every new entry takes the key 2024: only the first one enters.
    Fixture fk;
    for (const char* field : { "NAME", "N" }) {
        TAlertDlgCore core(fk.grid);
        core.FieldName = field;
        AlertControls c;
        c.saveInProject = false;
        core.Confirm(c, false);
    }
    ASSERT_EQ(fk.grid.MapRegole.size(), 1u);
    EXPECT_EQ(fk.grid.MapRegole.begin()->first, 2024);

    // With the host's numbers each field gets its entry; "Crea nuova Regola" adds a second.
    Fixture fy;
    int next = 0;
    fy.grid.OnGetIDRegola = [&](QObject*, int& id) { id = ++next; };
    TAlertDlgCore one(fy.grid);
    one.FieldName = "NAME";
    AlertControls c1 = second;
    c1.saveInProject = false;
    one.Confirm(c1, false);
    one.Confirm(c1, true);
    EXPECT_EQ(fy.grid.MapRegole.size(), 2u);
    // The value of the current cell presets the first condition.
    TAlertDlgCore preset(fy.grid);
    preset.FieldName = "NAME";
    preset.CurrentValue = "c";
    AlertControls p;
    preset.Open(p);
    EXPECT_EQ(p.op1, 1);
    EXPECT_EQ(p.value1, "c");
    EXPECT_EQ(p.op2, 5); // the rest of the first entry (smaller key) as stored
    TAlertDlgCore day(fy.grid);
    day.FieldName = "DAY";
    day.CurrentValue = "05/03/2024 10:30:00";
    AlertControls d;
    day.Open(d);
    EXPECT_EQ(d.date1, QDate(2024, 3, 5));
}

TEST(AlertDialogCore, TheProjectAlertRuleIsReplacedAndMarksTheProjectModified)
{
    Fixture fx;
    TImporter org;
    TImporter dest;
    dest.SetTipoLista(tlDestinazione);
    TImportManager pm;
    pm.CreateProjectTables();
    pm.SetImporter(&org, &dest, nullptr);
    int next = 0;
    fx.grid.OnGetIDRegola = [&](QObject*, int& id) { id = ++next; };
    fx.grid.Importer = &dest;
    // A filter entry in the map is not written.
    fx.grid.SetRules({ "A" + U1 + "NAME" + U1 + "0" + U1 + "state" });
    TAlertDlgCore core(fx.grid);
    core.FieldName = "NAME";
    AlertControls c;
    c.op1 = 7;
    c.font = plat::clRed;
    c.back = plat::clWhite;
    core.Confirm(c, false);
    const QString params = "1" + U3 + "NAME" + U1 + "clRed;clWhite;" + U1 + "7" + S + TAB + S + "0"
        + S + "0" + S + TAB + U3;
    EXPECT_EQ(core.GetAlertRulesText(), params);
    const tRegola* rule = nullptr;
    for (const auto& [k, r] : pm.MapRegole)
        if (r.Tipo == RuleKind::ColorAlert)
            rule = &r;
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->Parametri, params);
    EXPECT_EQ(rule->Origine, " ");
    EXPECT_EQ(pm.GetStato(), spModified);
    // Saved, then changed again in place: the project is modified once more.
    pm.SetStato(spOpened);
    c.font = plat::clBlue;
    core.Confirm(c, false);
    EXPECT_EQ(pm.GetStato(), spModified);
    EXPECT_TRUE(rule->Parametri.contains("clBlue;clWhite;"));
    int alertRules = 0;
    for (const auto& [k, r] : pm.MapRegole)
        alertRules += r.Tipo == RuleKind::ColorAlert;
    EXPECT_EQ(alertRules, 1);

    // The project hands the lines back to a grid, which paints with them.
    TDBGridImportCore other;
    other.setDataSet(&fx.t);
    pm.GetRulesColorAlert([&](const QStringList& lines) { other.SetRulesAlert(lines); });
    ASSERT_EQ(other.MapRegole.size(), 1u);
    plat::TColor font = 0, back = 0;
    bool hf = false, hb = false;
    EXPECT_TRUE(
        other.AlertColours(*fx.t.FieldByName("NAME"), fx.t.rowIdAt(1), false, font, hf, back, hb));
    EXPECT_EQ(font, plat::clBlue);
    EXPECT_FALSE(
        other.AlertColours(*fx.t.FieldByName("NAME"), fx.t.rowIdAt(0), false, font, hf, back, hb));

    // The grid filter kept as the project's initial filter rule, made once and then replaced.
    fx.t.setFilter("N > 1");
    pm.SetStato(spOpened);
    fx.grid.SaveFilterAsProjectRule(pm, plat::clWindowText);
    fx.grid.SaveFilterAsProjectRule(pm, plat::clWindowText);
    int filterRules = 0;
    for (const auto& [k, r] : pm.MapRegole)
        if (r.Tipo == RuleKind::InitialFilter) {
            ++filterRules;
            EXPECT_TRUE(r.Parametri.startsWith("N > 1" + U3 + "A" + U1 + "NAME"));
        }
    EXPECT_EQ(filterRules, 1);
    EXPECT_EQ(pm.GetStato(), spModified);
}

TEST(GridExports, DelimitedTextWithTheDialogsChoices)
{
    Fixture fx;
    QTemporaryDir dir;
    fx.t.setRecNo(2);
    const QString file = dir.filePath("out.csv");
    // Every field, ";" and double quotes: what the options dialog starts with.
    GridExports::ExportCSV(fx.t, file, CsvExportOptions::fromDialog(false, "", "", true, {}));
    const QByteArray all = readAll(file);
    EXPECT_TRUE(all.startsWith("NAME;N;DAY;OK;NOTE\r\n")) << all.constData();
    EXPECT_TRUE(all.contains("\"a;b \"\"q\"\"\";1;")) << all.constData();
    EXPECT_EQ(all.count("\r\n"), 4); // the header and three rows (the memo keeps its LF)
    EXPECT_EQ(fx.t.RecNo(), 2);
    EXPECT_FALSE(QFile::exists(file + ".part"));

    // A tab, several separator characters ignored, no names row, two fields in dataset
    // order whatever the current record.
    fx.t.Last();
    GridExports::ExportCSV(
        fx.t, file, CsvExportOptions::fromDialog(true, "|#", "'", false, { "N", "NAME" }));
    const QByteArray part = readAll(file);
    // Quoted only where a value needs it: an empty text as two delimiters, a null as nothing.
    EXPECT_EQ(part, "a;b \"q\"\t1\r\n''\t\r\nc\t3\r\n");
    EXPECT_EQ(part.count("\r\n"), 3);
    EXPECT_EQ(fx.t.RecNo(), 3);
    EXPECT_EQ(CsvExportOptions::fromDialog(false, "|#", "", true, {}).separator, QChar('|'));

    // A file that cannot be written leaves the old one and says so.
    EXPECT_THROW(GridExports::ExportCSV(fx.t, dir.filePath("no/such/dir/x.csv")), plat::Error);
}

TEST(GridExports, DatasetFilesReadBack)
{
    Fixture fx;
    QTemporaryDir dir;
    const QString cdc = dir.filePath("t.ELX");
    GridExports::ExportClientDataSet(fx.t, cdc);
    const QString xml = dir.filePath("t.xml");
    GridExports::ExportBinary(fx.t, xml);
    const QString json = dir.filePath("t.json");
    GridExports::ExportBinary(fx.t, json);
    EXPECT_TRUE(readAll(xml).trimmed().startsWith("<"));
    EXPECT_TRUE(readAll(json).trimmed().startsWith("{"));
    for (const QString& f : { cdc, xml, json, dir.filePath("t.bin") }) {
        if (f.endsWith(".bin"))
            GridExports::ExportBinary(fx.t, f);
        plat::MemTable back;
        back.LoadFromFile(f);
        ASSERT_EQ(back.RecordCount(), 3) << f.toStdString();
        ASSERT_EQ(back.FieldCount(), 5);
        back.First();
        EXPECT_EQ(back.FieldByName("NAME")->AsString(), "a;b \"q\"");
        EXPECT_EQ(
            back.FieldByName("DAY")->AsDateTime(), QDateTime(QDate(2024, 3, 5), QTime(10, 30)));
        back.Next();
        EXPECT_TRUE(back.FieldByName("N")->IsNull());
        EXPECT_EQ(back.FieldByName("NOTE")->DataType(), FieldType::ftWideMemo);
    }
    // The record copy appends by position and skips nulls.
    plat::MemTable target;
    target.FieldDefs().Add("A", FieldType::ftWideString, 30);
    target.FieldDefs().Add("B", FieldType::ftInteger);
    target.CreateDataSet();
    GridExports::CopyClientDataSet(fx.t, target);
    EXPECT_EQ(target.RecordCount(), 3);
    target.Last();
    EXPECT_EQ(target.FieldByName("B")->AsInteger(), 3);
    EXPECT_EQ(GridExports::FixApice("a\"b\"\""), "ab");
}

// A long export shows how far it is through the long-work window, writes every row, and a
// cancel there leaves the file of that name as it was.
TEST(GridExports, ALongExportCountsItsRowsAndACancelLeavesTheFile)
{
    QTemporaryDir dir;
    plat::MemTable t;
    t.FieldDefs().Add(QStringLiteral("ID"), FieldType::ftInteger);
    t.FieldDefs().Add(QStringLiteral("NAME"), FieldType::ftString, 20);
    t.CreateDataSet();
    const int rows = 60000;
    t.DisableControls();
    for (int i = 1; i <= rows; ++i)
        t.AppendRecord({ i, QStringLiteral("n%1").arg(i) });
    t.EnableControls();
    t.First();
    const QString file = dir.filePath(QStringLiteral("out.csv"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old\r\n");
    }
    struct Task : plat::LongTask {
        std::vector<qint64>* seen;
        int cancelAt;
        bool progress(qint64 done, qint64) override
        {
            seen->push_back(done);
            return int(seen->size()) != cancelAt;
        }
    };
    std::vector<qint64> seen;
    int cancelAt = 1;
    plat::LongTask::factory() = [&](const QString&) {
        auto task = std::make_unique<Task>();
        task->seen = &seen;
        task->cancelAt = cancelAt;
        return task;
    };
    struct Uninstall {
        ~Uninstall() { plat::LongTask::factory() = {}; }
    } uninstall;

    EXPECT_THROW(GridExports::ExportCSV(t, file), plat::Abort);
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("old\r\n"));
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { QStringLiteral("out.csv") });

    seen.clear();
    cancelAt = 0;
    GridExports::ExportCSV(t, file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().count("\r\n"), rows + 1);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), rows);
    EXPECT_EQ(t.RecNo(), 1);
}

} // namespace alertandexporttest
