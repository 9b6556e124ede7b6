// The data grid's core on memory tables: field classes, title-click sorts, column widths, the
// rule map's texts, the commands and the menus' states.
#include "grid/core/TDBGridImportCore.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "platform/ui/ScriptedUi.h"

#include <gtest/gtest.h>

using plat::FieldType;

namespace gridcoretest {

namespace {

const QString U1(QChar(0x0001));
const QString U3(QChar(0x0003));

struct Table {
    plat::MemTable t;
    Table()
    {
        t.FieldDefs().Add("ID", FieldType::ftInteger);
        t.FieldDefs().Add("NAME", FieldType::ftWideString, 30);
        t.FieldDefs().Add("PIC", FieldType::ftBlob);
        t.CreateDataSet();
        t.AppendRecord({ 2, "b" });
        t.AppendRecord({ 1, "c" });
        t.AppendRecord({ 3, "a" });
        t.First();
    }
    QStringList ids()
    {
        QStringList out;
        for (t.First(); !t.Eof(); t.Next())
            out << t.FieldByName("ID")->AsString();
        return out;
    }
};

} // namespace

TEST(GridCore, FieldClassesAndSortableTypes)
{
    struct Case {
        FieldType type;
        int cls;
        bool sortable;
    };
    const Case cases[] = {
        { FieldType::ftString, 0, true },
        { FieldType::ftWideMemo, 0, true },
        { FieldType::ftInteger, 1, true },
        { FieldType::ftSingle, 1, true },
        { FieldType::ftAutoInc, 1, true },
        { FieldType::ftDate, 2, true },
        { FieldType::ftDateTime, 2, true },
        { FieldType::ftBoolean, 3, true },
        { FieldType::ftFloat, 5, true },
        { FieldType::ftVarBytes, 5, false },
        { FieldType::ftFMTBcd, 5, true },
        { FieldType::ftBlob, 6, false },
        { FieldType::ftOraClob, 6, false },
        { FieldType::ftTime, 8, true },
        { FieldType::ftTimeStamp, 8, true },
        { FieldType::ftByte, 7, false },
        { FieldType::ftExtended, 7, false },
        { FieldType::ftGuid, 7, false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TDBGridImportCore::GetTipoCampo(c.type), c.cls) << int(c.type);
        EXPECT_EQ(TDBGridImportCore::sortableType(c.type), c.sortable) << int(c.type);
    }
    struct Width {
        int cls;
        int width;
        int optimized;
        int hold = 0; // the width the column's values need
    };
    // A number, date or time column is never narrowed below what its values need; a text
    // column keeps its limit.
    const Width widths[] = { { 0, 150, 150 }, { 0, 300, 200 }, { 1, 150, 120 }, { 5, 90, 90 },
        { 2, 150, 100 }, { 8, 80, 80 }, { 6, 40, 100 }, { 7, 300, 100 }, { 2, 150, 140, 140 },
        { 2, 90, 90, 140 }, { 8, 150, 100, 70 }, { 1, 200, 160, 160 }, { 5, 200, 130, 130 },
        { 0, 300, 200, 260 } };
    for (const Width& w : widths)
        EXPECT_EQ(TDBGridImportCore::OptimizedWidth(w.cls, w.width, w.hold), w.optimized)
            << w.cls << " " << w.width << " " << w.hold;
}

TEST(GridCore, TitleClicksSortFirstDescendingThenFlipAndAltAdds)
{
    Table tab;
    TDBGridImportCore grid;
    grid.setDataSet(&tab.t);
    // A fresh grid with no sort: the first click turns Descending on.
    grid.TitleClick("ID", false);
    EXPECT_TRUE(grid.Descending);
    EXPECT_EQ(grid.GetIndexF(), "ID:D");
    EXPECT_EQ(tab.ids(), QStringList({ "3", "2", "1" }));
    EXPECT_TRUE(grid.IsIndexCol("id"));
    // Again on the same column: ascending.
    grid.TitleClick("ID", false);
    EXPECT_EQ(grid.GetIndexF(), "ID");
    EXPECT_EQ(tab.ids(), QStringList({ "1", "2", "3" }));
    // Another column keeps the direction; Alt adds a column in the current direction.
    grid.TitleClick("NAME", false);
    EXPECT_FALSE(grid.Descending);
    EXPECT_EQ(grid.GetIndexF(), "NAME");
    grid.Descending = true;
    grid.TitleClick("ID", true);
    EXPECT_EQ(grid.GetIndexF(), "NAME;ID:D");
    EXPECT_TRUE(grid.IsIndexCol("NAME"));
    EXPECT_TRUE(grid.IsIndexCol("ID"));
    // A blob is not sorted on; ResetIndex keeps IndexF, so Alt appends to it.
    grid.TitleClick("PIC", false);
    EXPECT_EQ(grid.GetIndexF(), "NAME;ID:D");
    grid.ResetIndex();
    EXPECT_TRUE(tab.t.IndexFieldNames().isEmpty());
    EXPECT_FALSE(grid.IsIndexCol("NAME"));
    grid.TitleClick("ID", true);
    EXPECT_EQ(grid.GetIndexF(), "NAME;ID:D;ID:D");
    // Without a dataset nothing happens.
    TDBGridImportCore none;
    none.TitleClick("ID", false);
    EXPECT_FALSE(none.Descending);
}

TEST(GridCore, RuleMapTextsRoundTrip)
{
    plat::installSqliteFilterEvaluator();
    Table tab;
    TDBGridImportCore grid;
    grid.setDataSet(&tab.t);
    // Without filter entries: the filter text and one separator.
    tab.t.setFilter("ID > 1");
    EXPECT_EQ(grid.GetRegolaString(), "ID > 1" + U3);

    grid.SetRulesAlert({ "NAME" + U1 + "clRed;clWhite;" + U1 + "1\u0004a" });
    grid.SetRules({ "A" + U1 + "NAME" + U1 + "0" + U1 + "state",
        "B" + U1 + "NAME" + U1 + "(Upper([NAME]) = 'A')" + U1 + "-1" });
    // SetRules adds the filter entries and keeps the alert entry, so the project may hand
    // over its alerts before or after its filter.
    ASSERT_EQ(grid.MapRegole.size(), 3u);
    auto it = grid.MapRegole.begin();
    EXPECT_EQ(it->second.Tipo, kindNumber(RuleKind::ColorAlert));
    EXPECT_EQ((++it)->second.Tipo, kindNumber(RuleKind::InitialFilter));
    EXPECT_EQ(it->second.Colore, plat::clYellow);
    EXPECT_EQ(it->second.Font, "Tahoma");
    EXPECT_EQ((++it)->second.Tipo, kindNumber(RuleKind::GridFilter));
    // SetRulesAlert keeps the filter entries; GetRegolaString leaves the alerts out.
    grid.SetRulesAlert({ "NAME" + U1 + "clRed;" + U1 + "7\u0004\u0009" });
    EXPECT_EQ(grid.MapRegole.size(), 4u);
    const QString packed = grid.GetRegolaString();
    EXPECT_EQ(packed,
        "ID > 1" + U3 + "A" + U1 + "NAME" + U1 + "0" + U1 + "state" + U3 + "B" + U1 + "NAME" + U1
            + "(Upper([NAME]) = 'A')" + U1 + "-1" + U3);

    // The keys come from the host when it answers.
    int next = 100;
    grid.OnGetIDRegola = [&](QObject*, int& id) { id = ++next; };
    grid.SetRules({ "A" + U1 + "ID" + U1 + "1" + U1 + "s" });
    EXPECT_EQ(grid.MapRegole.size(), 3u); // two alerts and the one filter entry
    EXPECT_EQ(grid.MapRegole.rbegin()->first, 101);
    EXPECT_FALSE(grid.InsertRule(101, tRegola()));

    grid.Reset();
    EXPECT_TRUE(grid.MapRegole.empty());
    EXPECT_TRUE(tab.t.Filter().isEmpty());
}

TEST(GridCore, CommandsCountGoToDuplicateAndCancel)
{
    plat::installSqliteFilterEvaluator();
    plat::ScopedScriptedUi ui;
    Table tab;
    TDBGridImportCore grid;
    grid.setDataSet(&tab.t);

    grid.InfoRecordCount();
    ASSERT_FALSE(ui->questions().empty());
    EXPECT_EQ(ui->questions().back().text, "3");

    ui->answerText(QStringLiteral("3"));
    grid.GoToRecord();
    EXPECT_EQ(tab.t.RecNo(), 3);
    EXPECT_EQ(ui->questions().back().title, "Vai al record N.");
    ui->answerText(QStringLiteral("due"));
    grid.GoToRecord();
    EXPECT_EQ(tab.t.RecNo(), 3);

    // Duplicate: refused, then accepted; the copy is left being inserted.
    tab.t.setRecNo(1);
    ui->answerConfirm(plat::Ui::Answer::No);
    EXPECT_FALSE(grid.DuplicateRecord());
    EXPECT_EQ(tab.t.State(), plat::dsBrowse);
    ui->answerConfirm(plat::Ui::Answer::Yes);
    EXPECT_TRUE(grid.DuplicateRecord());
    EXPECT_EQ(ui->questions().back().text, "Duplicate record?");
    EXPECT_EQ(ui->questions().back().title, "Conferma");
    EXPECT_EQ(tab.t.State(), plat::dsInsert);
    EXPECT_EQ(tab.t.FieldByName("ID")->AsInteger(), 2);
    EXPECT_EQ(tab.t.FieldByName("NAME")->AsString(), "b");
    EXPECT_TRUE(tab.t.FieldByName("PIC")->IsNull());
    tab.t.Post();
    EXPECT_EQ(tab.t.RecordCount(), 4);

    // Cancel filter: the map (alerts too) emptied, the filtered flag off, the text kept.
    tab.t.setFilter("ID = 2");
    tab.t.setFiltered(true);
    EXPECT_EQ(tab.t.RecordCount(), 2);
    grid.SetRulesAlert({ "NAME" + U1 + "clRed;" + U1 + "7\u0004\u0009" });
    std::vector<GridMenuItem> items = grid.CommandMenuItems();
    EXPECT_TRUE(items[12].enabled);
    grid.CancelFilter();
    EXPECT_TRUE(grid.MapRegole.empty());
    EXPECT_FALSE(tab.t.Filtered());
    EXPECT_EQ(tab.t.Filter(), "ID = 2");
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join("\n").toStdString();
}

TEST(GridCore, MenuItemsAndStates)
{
    Table tab;
    TDBGridImportCore grid;
    grid.Translated = false;
    grid.DisableAlerColor = true;
    std::vector<GridMenuItem> items = grid.CommandMenuItems();
    ASSERT_EQ(items.size(), 19u);
    const char* const builtIn[] = { "Vista ottimizzata", "Controllo duplicati..",
        "Esporta in csv..", "Esporta in JSON..", "Esporta in ClientDataSet..",
        "Esporta in MemTable..", "Info n.record", "Aggiungi Rimuovi/Colonne..", "Vai a record N.",
        "Filtro valore..", "Filtro colonna..", "Filtro Lista..", "Annulla Filtro",
        "Completa Colonna", "Evidenzia con colore", "-", "Form Aggiungi/Modifica Record",
        "Analisi dati", "Script.." };
    for (int i = 0; i < 19; ++i) {
        EXPECT_EQ(items[size_t(i)].tag, i);
        EXPECT_EQ(items[size_t(i)].text, QString::fromUtf8(builtIn[i])) << i;
        // Closed: everything is disabled, the alert command by its own switch too.
        EXPECT_FALSE(items[size_t(i)].enabled) << i;
    }
    grid.setDataSet(&tab.t);
    grid.DisableRecstruture = true;
    items = grid.CommandMenuItems();
    EXPECT_TRUE(items[0].enabled);
    EXPECT_FALSE(items[7].visible);
    EXPECT_FALSE(items[12].enabled); // not filtered
    EXPECT_FALSE(items[14].enabled); // DisableAlerColor
    grid.DisableAlerColor = false;
    items = grid.CommandMenuItems();
    EXPECT_TRUE(items[14].enabled);
    // The column menu ignores DisableAlerColor and its cancel item follows the filter.
    grid.DisableAlerColor = true;
    const std::vector<GridMenuItem> column = grid.ColumnMenuItems();
    ASSERT_EQ(column.size(), 6u);
    EXPECT_TRUE(column[4].enabled);
    EXPECT_FALSE(column[3].enabled);
    // Translated texts come from the translator by identifier.
    grid.Translated = true;
    EXPECT_EQ(grid.CommandMenuItems()[17].text, "Analisi dati..");
    EXPECT_EQ(grid.CommandMenuItems()[18].text, "Script..");
}

// An endpoint replaces its dataset while no view shows it (the grids let go of theirs during
// a run): the core forgets the old one, so taking it back after the run shows nothing freed.
TEST(GridCore, ForgetsADataSetDestroyedWhileNoViewShowsIt)
{
    TDBGridImportCore core;
    std::vector<plat::DataSet*> told;
    core.OnDataSetChanged = [&told](plat::DataSet* ds) { told.push_back(ds); };
    {
        Table first;
        core.setDataSet(&first.t);
        Table second;
        core.setDataSet(&second.t);
        core.setDataSet(&first.t);
    } // both go; only the one shown is heard of
    EXPECT_EQ(core.dataSet(), nullptr);
    ASSERT_EQ(told.size(), 4u);
    EXPECT_EQ(told.back(), nullptr);
    // A core that goes first leaves nothing behind in the dataset it showed.
    Table kept;
    {
        TDBGridImportCore shortLived;
        shortLived.setDataSet(&kept.t);
    }
    kept.t.AppendRecord({ 4, "d" });
    EXPECT_EQ(kept.ids(), (QStringList { "2", "1", "3", "4" }));
}

} // namespace gridcoretest
