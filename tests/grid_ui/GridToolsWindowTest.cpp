// The grid's tool windows driven offscreen: the column fill beside its grid, the duplicate
// finder asking before it deletes, the add-fields dialog on an SQLite table read back from
// the database, and the vertical record view with its name schema and the project's rule.
#include "common/ShippedLanguage.h"
#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/TImporter.h"
#include "grid/core/TAnalisiDuplicatiCore.h"
#include "grid/core/TVerticalGridCore.h"
#include "grid/ui/TAddColonneDlg.h"
#include "grid/ui/TAnalisiDuplicati_dg.h"
#include "grid/ui/TCompleta_DLG.h"
#include "grid/ui/TDBGridImport.h"
#include "grid/ui/TVerticalGrid.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/LongTask.h"
#include "platform/ui/ScriptedUi.h"
#include "platform/widgets/RadioGroup.h"
#include "project/core/TImportManager.h"
#include "sql/ui/TSynMemoSQL.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using plat::FieldType;

namespace gridtoolswindowtest {

namespace {

// Shared set-up of four records with the grid bound to them. The table is declared before the
// grid, so it is destroyed after it. Records 1 and 3 share the NAME "alpha" while record 4 has
// "Alpha"; only record 2 has a PREZZO, as the short appends leave that field null.
struct ToolsFixture {
    // Initialised before the constructor's body runs, so it holds the settings as they were before
    // the Italian ones replace them.
    plat::FormatSettings saved = plat::formatSettings();
    plat::ScopedScriptedUi ui;
    plat::MemTable t;
    TDBGridImport grid;
    ToolsFixture()
    {
        plat::formatSettings() = plat::FormatSettings::italian();
        t.FieldDefs().Add("ID", FieldType::ftInteger);
        t.FieldDefs().Add("NAME", FieldType::ftWideString, 30);
        t.FieldDefs().Add("PREZZO", FieldType::ftFloat);
        t.CreateDataSet();
        t.AppendRecord({ 1, "alpha" });
        t.AppendRecord({ 2, "beta", 4.0 });
        t.AppendRecord({ 3, "alpha" });
        t.AppendRecord({ 4, "Alpha" });
        t.First();
        grid.resize(500, 300);
        grid.core().setDataSet(&t);
        grid.show();
        QApplication::processEvents();
    }
    ~ToolsFixture()
    {
        // The grid lets go of the table before the members are torn down, and the global settings
        // go back for the next test.
        grid.core().setDataSet(nullptr);
        plat::formatSettings() = saved;
    }
    // Reads a column from record 1 to the last in record order and leaves the cursor on the last
    // record, so a test that needs a given record sets it again afterwards. A null is spelled
    // "null" to tell it from an empty text.
    QStringList column(const char* name)
    {
        QStringList out;
        for (int i = 1; i <= t.RecordCount(); ++i) {
            t.setRecNo(i);
            const plat::Field* f = t.FieldByName(name);
            out << (f->IsNull() ? QStringLiteral("null") : f->AsString());
        }
        return out;
    }
};

TEST(GridTools, ColumnFillTypedAndRunFromItsWindow)
{
    ToolsFixture fx;
    fx.t.setRecNo(2);
    fx.grid.core().SelectedFieldName = QStringLiteral("PREZZO");
    fx.grid.Completa();
    TCompleta_DLG* dlg = fx.grid.CompletaDlg();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->ComboBox1->currentText(), "PREZZO");
    EXPECT_TRUE(dlg->PFloat->isVisible());
    EXPECT_FALSE(dlg->PNum->isVisible());
    // Typing 2,5 gives 2.5 whatever the locale; letters are refused.
    dlg->EFStart->clear();
    QTest::keyClicks(dlg->EFStart, "2,5x");
    EXPECT_EQ(dlg->EFStart->text(), "2.5");
    dlg->EFScatto->clear();
    QTest::keyClicks(dlg->EFScatto, "-1");
    dlg->CheckBox1->setChecked(true);
    QTest::mouseClick(dlg->Completa, Qt::LeftButton);
    // Only empty fields are filled, from record 2 with start 2,5 and step -1: record 2 keeps its 4
    // without using up a step, record 3 gets 2,5 and record 4 gets 1,5.
    EXPECT_EQ(fx.column("PREZZO"), QStringList({ "null", "4", "2,5", "1,5" }));
    EXPECT_TRUE(dlg->isVisible());

    // The same window again, set up for another field: a text field converted to numbers,
    // three records from the second.
    fx.t.setRecNo(2);
    fx.grid.core().SelectedFieldName = QStringLiteral("NAME");
    fx.grid.Completa();
    EXPECT_EQ(fx.grid.CompletaDlg(), dlg);
    EXPECT_TRUE(dlg->PString->isVisible());
    // All the names hold a text, so nothing would be written with this option left on.
    dlg->CheckBox1->setChecked(false);
    dlg->RadioGroup1->item(1)->click();
    EXPECT_TRUE(dlg->SpinEdit2->isVisible());
    dlg->SpinEdit2->setValue(2);
    dlg->RadioGroup2->item(1)->click();
    // Converting to numbers swaps the text panel for the numeric one, whose start value is used
    // from here on.
    EXPECT_TRUE(dlg->PNum->isVisible());
    EXPECT_FALSE(dlg->PString->isVisible());
    dlg->NumStrat->setValue(-5);
    QTest::mouseClick(dlg->Completa, Qt::LeftButton);
    // With SpinEdit2 at 2, the values -5 and -4 go to records 2 and 3, and record 4 keeps "Alpha".
    EXPECT_EQ(fx.column("NAME"), QStringList({ "alpha", "-5", "-4", "Alpha" }));
    QTest::mouseClick(dlg->Button1, Qt::LeftButton);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_TRUE(fx.ui->questions().empty());
}

TEST(GridTools, DuplicatesAreDeletedOnlyAfterTheCountIsConfirmed)
{
    // Each answer gets a fresh fixture, as a Yes deletes a record.
    for (const auto answer : { plat::Ui::Answer::No, plat::Ui::Answer::Yes }) {
        ToolsFixture fx;
        TAnalisiDuplicati_dg dlg(nullptr, nullptr, fx.t);
        dlg.show();
        // Three rows, one a field, in field order: item 1 is NAME.
        ASSERT_EQ(dlg.ListBox1->count(), 3);
        dlg.ListBox1->item(1)->setSelected(true);
        dlg.EliminaDuplicati->setChecked(true);
        dlg.CreaScript->setChecked(true);
        // Each duplicate found fills one copy of this text, with #DUP.ID# replaced by its ID;
        // record 3 repeats record 1, hence the "ID = 3" expected below.
        dlg.MemoDup->setPlainText(QStringLiteral("DELETE FROM T WHERE ID = #DUP.ID#;"));
        // The answer is queued before the click, since the question comes up while the click is
        // being handled.
        fx.ui->answerConfirm(answer);
        QTest::mouseClick(dlg.Avvia, Qt::LeftButton);
        // The first is the confirmation and the second the closing message; both come up whichever
        // answer is given, and the script is written either way.
        ASSERT_EQ(fx.ui->questions().size(), 2u);
        EXPECT_EQ(fx.ui->questions().at(0).text,
            QStringLiteral("Trovati 1 record duplicati: eliminarli?"));
        EXPECT_EQ(fx.ui->questions().at(1).text, QStringLiteral("Procedura terminata"));
        EXPECT_EQ(dlg.MemoScript->toPlainText(), QStringLiteral("DELETE FROM T WHERE ID = 3;"));
        EXPECT_FALSE(dlg.DBGridDup->isHidden());
        // Only record 3 counts as a duplicate: "Alpha" in record 4 differs in case and is left
        // alone.
        EXPECT_EQ(dlg.DBGridDup->dataSet()->RecordCount(), 1);
        EXPECT_EQ(fx.t.RecordCount(), answer == plat::Ui::Answer::Yes ? 3 : 4);
        EXPECT_EQ(fx.t.Locate("ID", 3), answer == plat::Ui::Answer::No);

        // The script is saved as UTF-8 text.
        QTemporaryDir dir;
        const QString file = dir.filePath("s.txt");
        dlg.MemoScript->setPlainText(QString::fromUtf8("UPDATE T SET N = 'città';"));
        fx.ui->answerFile(file);
        QTest::mouseClick(dlg.SaveScript, Qt::LeftButton);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Saving adds a CR LF after the last line, and the accent must come back whole from the
        // bytes.
        EXPECT_EQ(
            QString::fromUtf8(f.readAll()), QString::fromUtf8("UPDATE T SET N = 'città';\r\n"));
    }
}

// A LongTask whose Cancel is pressed at once.
struct CancelledTask : plat::LongTask {
    // Returning false is the request to stop, given at the first report of progress.
    bool progress(qint64, qint64) override { return false; }
};

// A search cancelled in the progress window (a long walk shows one) finds nothing, asks
// nothing and deletes nothing; "Avvia" starts again.
TEST(GridTools, ASearchCancelledInItsProgressWindowFindsAndDeletesNothing)
{
    ToolsFixture fx;
    TAnalisiDuplicati_dg dlg(nullptr, nullptr, fx.t);
    dlg.show();
    dlg.ListBox1->item(1)->setSelected(true);
    dlg.EliminaDuplicati->setChecked(true);
    // The task factory is shared by the whole process, so it is swapped only around this one click
    // and put back before any check can end the test.
    const plat::LongTask::Factory kept = plat::LongTask::factory();
    plat::LongTask::factory() = [](const QString&) { return std::make_unique<CancelledTask>(); };
    QTest::mouseClick(dlg.Avvia, Qt::LeftButton);
    plat::LongTask::factory() = kept;
    EXPECT_TRUE(fx.ui->questions().empty());
    EXPECT_EQ(fx.t.RecordCount(), 4);
    // No table at all, rather than an empty one, tells a search that was stopped from one that
    // found nothing.
    EXPECT_EQ(dlg.core().DuplicatesTable(), nullptr);
    EXPECT_TRUE(dlg.MemoLog->toPlainText().isEmpty());
    EXPECT_TRUE(dlg.Avvia->isEnabled());
    // Without the cancel, the same search finds the duplicate.
    fx.ui->answerConfirm(plat::Ui::Answer::No);
    QTest::mouseClick(dlg.Avvia, Qt::LeftButton);
    ASSERT_NE(dlg.core().DuplicatesTable(), nullptr);
    EXPECT_EQ(dlg.core().DuplicateCount(), 1);
}

TEST(GridTools, PerRecordScriptHidesTheSearchOptions)
{
    ToolsFixture fx;
    TAnalisiDuplicati_dg dlg(nullptr, nullptr, fx.t);
    dlg.show();
    // This page makes a script from each record and looks for no duplicates, so the delete option
    // is hidden while it is open.
    dlg.PageControl1->setCurrentIndex(TAnalisiDuplicati_dg::pgScriptOrigine);
    EXPECT_FALSE(dlg.EliminaDuplicati->isVisible());
    // Each field name between # signs takes the record's value, and each record gives one line,
    // four in all.
    dlg.MemoOrigine->setPlainText(QStringLiteral("#ID#:#NAME#"));
    QTest::mouseClick(dlg.Avvia, Qt::LeftButton);
    EXPECT_EQ(dlg.MemoScript->toPlainText(), QStringLiteral("1:alpha\n2:beta\n3:alpha\n4:Alpha"));
    // The run ends by turning to the page with the result, where the search options come back into
    // view.
    EXPECT_EQ(dlg.PageControl1->currentIndex(), int(TAnalisiDuplicati_dg::pgScriptGenerati));
    EXPECT_TRUE(dlg.EliminaDuplicati->isVisible());
}

// The grid's command menu, the duplicate finder and the column fill with English chosen: a
// table of their controls and the texts they show, and the duplicate finder's question.
TEST(GridTools, MenuDuplicateFinderAndColumnFillSpeakEnglish)
{
    // The language is chosen before the fixture and the dialogs exist, so that the texts they are
    // built with are already English.
    const testsupport::ShippedLanguage english("en");
    ToolsFixture fx;
    const std::vector<GridMenuItem> menu = fx.grid.core().CommandMenuItems();
    ASSERT_GE(menu.size(), 18u);
    EXPECT_EQ(menu[0].text, QStringLiteral("Optimized view"));
    EXPECT_EQ(menu[3].text, QStringLiteral("Export to JSON .."));
    EXPECT_EQ(menu[12].text, QStringLiteral("Cancel Filter"));
    EXPECT_EQ(menu[17].text, QStringLiteral("Data analysis.."));

    TAnalisiDuplicati_dg dlg(nullptr, nullptr, fx.t);
    dlg.show();
    const std::pair<QString, const char*> shown[] = {
        { dlg.windowTitle(), "Table analysis" },
        { dlg.EscludiVuoti->text(), "Exclude empty" },
        { dlg.EliminaDuplicati->text(), "Delete Duplicates" },
        { dlg.CreaScript->text(), "Create Script" },
        { dlg.PageControl1->tabText(0), "Duplicate list" },
        { dlg.Avvia->text(), "Start" },
        { dlg.Chiudi->text(), "Close" },
    };
    for (const auto& [text, expected] : shown)
        EXPECT_EQ(text, QString::fromUtf8(expected));
    dlg.ListBox1->item(1)->setSelected(true);
    dlg.EliminaDuplicati->setChecked(true);
    fx.ui->answerConfirm(plat::Ui::Answer::No);
    QTest::mouseClick(dlg.Avvia, Qt::LeftButton);
    ASSERT_EQ(fx.ui->questions().size(), 2u);
    EXPECT_EQ(
        fx.ui->questions().at(0).text, QStringLiteral("Found 1 duplicate records: delete them?"));
    EXPECT_EQ(fx.ui->questions().at(1).text, QStringLiteral("Procedure completed"));

    fx.grid.core().SelectedFieldName = QStringLiteral("NAME");
    fx.grid.Completa();
    TCompleta_DLG* fill = fx.grid.CompletaDlg();
    ASSERT_NE(fill, nullptr);
    const std::pair<QString, const char*> fillShown[] = {
        { fill->windowTitle(), "Complete" },
        { fill->RadioGroup1->title(), "Options" },
        { fill->CheckBox1->text(), "Only if empty" },
        { fill->RadioGroup2->title(), "Convert" },
        { fill->Completa->text(), "Complete" },
        { fill->Button1->text(), "Cancel" },
    };
    for (const auto& [text, expected] : fillShown)
        EXPECT_EQ(text, QString::fromUtf8(expected));
    QTest::mouseClick(fill->Button1, Qt::LeftButton);
}

TEST(GridTools, AddFieldsDialogOnAnSqliteTable)
{
    plat::ScopedScriptedUi ui;
    QTemporaryDir dir;
    TImportManager project;
    project.CreateProjectTables();
    QObject owner;
    ChoiceListModel kinds;
    TImporter org;
    TImporter imp(&owner);
    project.SetImporter(&org, &imp, nullptr);
    imp.SetName(QStringLiteral("ImporterDest"));
    imp.SetTipoLista(tlDestinazione);
    imp.SetOrgDriver(&kinds);
    TDBGridImport grid;
    // The importer reaches the grid through DataSource and the grid reaches the importer through
    // Importer; DataSource is cleared again at the end, before either is destroyed.
    imp.DataSource = &grid.core();
    grid.core().Importer = &imp;
    imp.SetActive(true);
    ASSERT_TRUE(kinds.choose(QStringLiteral("SQLLite Native")));
    imp.TipoDriver = QStringLiteral("SQLLite Native");
    imp.PathDatabase = dir.path();
    imp.Connection->setParamValue(QStringLiteral("Database"), dir.filePath(QStringLiteral("a.db")));
    imp.Connection->Open();
    imp.Connection->ExecSQL(
        QStringLiteral("CREATE TABLE \"Clienti\" (ID INTEGER PRIMARY KEY, Nome VARCHAR(40))"));
    imp.Connection->ExecSQL(QStringLiteral("INSERT INTO \"Clienti\" VALUES (1, 'Rossi')"));
    imp.GetTableNames();
    imp.TableName = QStringLiteral("Clienti");
    ASSERT_TRUE(imp.OpenTableR(imp.TableName, -1)) << imp.OpenError.toStdString();
    // Asks the database itself for the columns, so that a change shown only by the dialog or the
    // grid isn't enough.
    auto columns = [&] {
        QStringList names;
        for (const plat::ColumnInfo& i : imp.Connection->fields(QStringLiteral("Clienti")))
            names << i.name;
        return names;
    };
    {
        TAddColonneDlg dlg(imp, &grid);
        dlg.show();
        QApplication::processEvents();
        EXPECT_TRUE(dlg.SQL->isVisible());
        EXPECT_EQ(dlg.CampiDisponibili->count(), 2);
        EXPECT_FALSE(dlg.Rimuovi->isEnabled());
        QTest::keyClicks(dlg.Nome, "Prezzo");
        // A memo has no size to give, so the size box hides and its value becomes 0.
        dlg.Tipo->setCurrentIndex(int(FieldType::ftMemo));
        EXPECT_FALSE(dlg.Dimensione->isVisible());
        EXPECT_EQ(dlg.Dimensione->text(), "0");
        dlg.Tipo->setCurrentIndex(int(FieldType::ftFloat));
        // The comparison stops before the column type, so that the test doesn't depend on the type
        // name chosen for a float.
        EXPECT_TRUE(
            dlg.SQL->text().startsWith(QStringLiteral("ALTER TABLE \"Clienti\" ADD \"Prezzo\" ")))
            << dlg.SQL->text().toStdString();
        QTest::mouseClick(dlg.Aggiungi, Qt::LeftButton);
        EXPECT_EQ(columns(), QStringList({ "ID", "Nome", "Prezzo" }));
        EXPECT_EQ(dlg.CampiDisponibili->count(), 3);
        EXPECT_TRUE(grid.isEnabled());
        ASSERT_NE(grid.dataSet(), nullptr);
        EXPECT_TRUE(grid.dataSet()->FindField(QStringLiteral("Prezzo")));
        EXPECT_EQ(grid.dataSet()->RecordCount(), 1);

        // Removing the field clicked in the list.
        QListWidgetItem* item
            = dlg.CampiDisponibili->findItems(QStringLiteral("NOME"), Qt::MatchExactly).value(0);
        // The list is searched for the name in capitals: the column "Nome" is found as "NOME".
        ASSERT_NE(item, nullptr);
        dlg.CampiDisponibili->setCurrentItem(item);
        // setCurrentItem() alone doesn't send itemClicked, the signal that a user's click would
        // give, so it is sent by hand.
        emit dlg.CampiDisponibili->itemClicked(item);
        ASSERT_TRUE(dlg.Rimuovi->isEnabled());
        QTest::mouseClick(dlg.Rimuovi, Qt::LeftButton);
        EXPECT_EQ(columns(), QStringList({ "ID", "Prezzo" }));
        EXPECT_EQ(dlg.CampiDisponibili->count(), 2);
    }
    grid.core().setDataSet(nullptr);
    imp.DataSource = nullptr;
    imp.SetActive(false);
}

TEST(GridTools, VerticalViewLoadsTheSchemaOncePerShowAndSavesIntoItsRule)
{
    ToolsFixture fx;
    TImportManager project;
    project.CreateProjectTables();
    // This character closes each NAME=text pair in a rule's parameters, the last one included.
    const QChar s(0x0008);
    project.AddRegolaAvanzata(kindNumber(RuleKind::RecordViewNames), " ", " ",
        QStringLiteral("NAME=Nome cliente") + s, plat::TColor(0x008080), 0);
    project.AddRegolaAvanzata(kindNumber(RuleKind::RecordViewNames), " ", " ",
        QStringLiteral("ID=Altro") + s, plat::TColor(0x008080), 0);
    // The map is ordered by number, so this is the lower of the two rules, the one the view is
    // expected to load.
    const int first = project.MapRegole.begin()->first;
    TVerticalGrid view(nullptr, &project);
    view.SetRecordDataSet(&fx.t);
    // Shown twice to prove that the schema is not added to what an earlier show left there: it has
    // one entry both times.
    for (int show = 0; show < 2; ++show) {
        view.show();
        QApplication::processEvents();
        EXPECT_EQ(view.core().Schema, QStringList({ "NAME=Nome cliente" }));
        view.hide();
    }
    view.show();
    plat::MemTable& v = view.core().View();
    // Walks the view and leaves its cursor at the end, so a test of the current row has to locate
    // it again.
    auto rows = [&] {
        QStringList out;
        for (v.First(); !v.Eof(); v.Next())
            out << v.FieldByName("DESCRIZIONE")->AsString() + "="
                    + v.FieldByName("Valore")->AsString();
        return out;
    };
    // Only fields that hold a value; the mapped name shown.
    EXPECT_EQ(rows(), QStringList({ "ID=1", "Nome cliente=alpha" }));
    // With this box ticked the empty fields appear too, here PREZZO of record 1.
    view.CheckBox1->click();
    EXPECT_EQ(rows(), QStringList({ "ID=1", "Nome cliente=alpha", "PREZZO=" }));
    // This box shows the fields' own names in place of the mapped ones.
    view.CheckBox2->click();
    EXPECT_EQ(rows(), QStringList({ "ID=1", "NAME=alpha", "PREZZO=" }));
    view.CheckBox2->click();
    // The view follows the record and stays on the same field.
    v.Locate("DESCRIZIONE", "Nome cliente");
    // Only the source table moves here: the view refills itself with record 2 and must return to
    // the row it was on.
    fx.t.Next();
    EXPECT_EQ(v.FieldByName("DESCRIZIONE")->AsString(), "Nome cliente");
    EXPECT_EQ(rows(), QStringList({ "ID=2", "Nome cliente=beta", "PREZZO=4" }));

    // Saving rewrites the rule it loaded; the other rule stays as it was.
    view.core().Schema << QStringLiteral("PREZZO=Prezzo unitario");
    const size_t count = project.MapRegole.size();
    view.Salvamappingcomeregola1Click();
    EXPECT_EQ(project.MapRegole.size(), count);
    EXPECT_EQ(project.MapRegole.at(first).Parametri,
        QStringLiteral("NAME=Nome cliente") + s + QStringLiteral("PREZZO=Prezzo unitario") + s);
    EXPECT_EQ(
        std::next(project.MapRegole.begin())->second.Parametri, QStringLiteral("ID=Altro") + s);

    // Clearing the schema disables saving; a schema file replaces the rows.
    view.Annullaschemanomi1Click();
    // Called before each look at the save item, because this is where its enabled state is brought
    // up to date.
    view.File1Click();
    EXPECT_FALSE(view.Salvamappingcomeregola1->isEnabled());
    QTemporaryDir dir;
    const QString file = dir.filePath("schema.txt");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ID=Codice\r\nNAME=Ragione sociale\r\n");
    }
    fx.ui->answerFile(file);
    view.Caricaschemanomi1Click();
    EXPECT_EQ(view.core().Schema, QStringList({ "ID=Codice", "NAME=Ragione sociale" }));
    // The record shown is still the second, and ID is now called "Codice".
    EXPECT_EQ(rows().value(0), "Codice=2");
    view.File1Click();
    EXPECT_TRUE(view.Salvamappingcomeregola1->isEnabled());
    view.hide();
}

} // namespace

} // namespace gridtoolswindowtest
