// The table viewer and the find window, driven as a user drives them: the search line of
// the viewer on every kind of column of a fixture table (the rows left read back from the
// table), the viewer opened by an endpoint on a delimited file of a folder, and the find
// window's simple, advanced and next searches.

#include "common/TestSupport.h"
#include "common/WindowUi.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/ImportHost.h"
#include "grid/core/TExploreTableCore.h"
#include "grid/ui/GridDialogs.h"
#include "grid/ui/TDBGridImport.h"
#include "grid/ui/TExploreTable_Dlg.h"
#include "grid/ui/TTrovaDlg.h"
#include "grid/ui/TVerticalGrid.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "project/core/TImportManager.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace tableviewerwindowstest {

namespace {

using testsupport::q;

using Ui = testsupport::ScopedWindowUi;

// Five people with a text, an integer, a decimal, a date, a boolean and a blob column.
void fill(plat::MemTable& t)
{
    using plat::FieldType;
    t.FieldDefs().Add(q("NOME"), FieldType::ftString, 30);
    t.FieldDefs().Add(q("ANNI"), FieldType::ftInteger);
    t.FieldDefs().Add(q("SALDO"), FieldType::ftFloat);
    t.FieldDefs().Add(q("NATO"), FieldType::ftDate);
    t.FieldDefs().Add(q("ATTIVO"), FieldType::ftBoolean);
    t.FieldDefs().Add(q("FOTO"), FieldType::ftBlob);
    t.CreateDataSet();
    // The names are picked for the searches: "ros" occurs in "Ambrosio" and "rosalba" but not in
    // "Rosa", and two names hold a quote and a percent sign, which have a meaning of their own in
    // a filter.
    t.AppendRecord({ q("Rosa"), 8, 10.5, QDate(2016, 3, 1), true, QByteArray("x") });
    t.AppendRecord({ q("Ambrosio"), 10, -2.25, QDate(2014, 7, 9), false, QByteArray() });
    t.AppendRecord({ q("rosalba"), 31, 0.0, QDate(1993, 1, 30), true, QByteArray() });
    t.AppendRecord({ q("O'Brien"), 45, 1000.0, QDate(1979, 12, 24), false, QByteArray() });
    t.AppendRecord({ q("50% sconto"), 77, 3.0, QDate(1947, 5, 2), true, QByteArray() });
}

// Collects the names in table order, passing only over rows the current filter lets through. It
// moves the cursor and leaves it at the end.
QStringList names(plat::DataSet& ds)
{
    QStringList out;
    for (ds.First(); !ds.Eof(); ds.Next())
        out << ds.FieldByName(q("NOME"))->AsString();
    return out;
}

// Makes the field's column current, as a click on a cell would. The column number comes from the
// data model, so it need not equal the field's position. Row 0 must exist, which is why each case
// switches the filter off before the next column is chosen.
void selectColumn(TExploreTable_Dlg& d, const QString& field)
{
    plat::DataSet* ds = d.DBGrid1->dataSet();
    const int column = d.DBGrid1->dataModel()->columnOf(ds->FindField(field));
    d.DBGrid1->setCurrentIndex(d.DBGrid1->model()->index(0, column));
}

class TableViewer : public ::testing::Test {
protected:
    // Filters on a memory table are worked out by this evaluator, so it is installed once, before
    // the first test sets one.
    static void SetUpTestSuite() { plat::installSqliteFilterEvaluator(); }
    testsupport::ScopedFolders folders;
};

// All cases run inside one showing of the viewer. The callback given to drive selects the column,
// types, and records what the table then holds; the comparisons come after the dialog has closed.
TEST_F(TableViewer, TheSearchLineFiltersEachKindOfColumnAndEmptyingItShowsEveryRow)
{
    struct Case {
        const char* name;
        const char* field;
        std::function<void(TExploreTable_Dlg&)> type;
        QStringList rows;
        // A nullptr leaves both the filter text and the filter state unchecked, as in the decimal
        // case, where the rows alone decide.
        const char* filter; // the filter text the search sets; "" for none
    };
    // In the order fill appends them, since the lists are compared in order.
    const QStringList all
        = { q("Rosa"), q("Ambrosio"), q("rosalba"), q("O'Brien"), q("50% sconto") };
    const Case cases[] = {
        { "text, partial key: anywhere, case kept", "NOME",
            [](TExploreTable_Dlg& d) {
                // Ticked before typing, so the keys already search for a part of the text. Without
                // the tick the filter asks for equality.
                d.CheckBox1->setChecked(true);
                QTest::keyClicks(d.SearchBox1, q("ros"));
            },
            { q("Ambrosio"), q("rosalba") }, "[NOME] LIKE '%ros%' ESCAPE '\\'" },
        { "text, not partial: only the equal value", "NOME",
            [](TExploreTable_Dlg& d) { QTest::keyClicks(d.SearchBox1, q("Rosa")); }, { q("Rosa") },
            "[NOME] = 'Rosa'" },
        { "a quote is a character of the value", "NOME",
            [](TExploreTable_Dlg& d) { QTest::keyClicks(d.SearchBox1, q("O'Brien")); },
            { q("O'Brien") }, "[NOME] = 'O''Brien'" },
        { "a percent sign is no wildcard", "NOME",
            [](TExploreTable_Dlg& d) {
                // The typed percent sign is escaped while the outer ones stay wildcards: "0%"
                // gives '%0\%%', any text, then "0%", then any text.
                d.CheckBox1->setChecked(true);
                QTest::keyClicks(d.SearchBox1, q("0%"));
            },
            { q("50% sconto") }, "[NOME] LIKE '%0\\%%' ESCAPE '\\'" },
        { "emptying the box removes the filter", "NOME",
            [](TExploreTable_Dlg& d) {
                // A filter has to be in place first, otherwise emptying the box would prove
                // nothing.
                QTest::keyClicks(d.SearchBox1, q("Rosa"));
                d.SearchBox1->clear();
            },
            all, "" },
        { "integer with >=", "ANNI",
            [](TExploreTable_Dlg& d) {
                // The operator is chosen before the number is typed. Of the ages 8, 10, 31, 45 and
                // 77 only 8 falls out.
                d.ComboBox3->setCurrentText(q(">="));
                QTest::keyClicks(d.SearchBox2, q("10"));
            },
            { q("Ambrosio"), q("rosalba"), q("O'Brien"), q("50% sconto") }, "[ANNI]>=10" },
        { "integer with !=", "ANNI",
            [](TExploreTable_Dlg& d) {
                // The operator shown as != is written as <> in the filter.
                d.ComboBox3->setCurrentText(q("!="));
                QTest::keyClicks(d.SearchBox2, q("10"));
            },
            { q("Rosa"), q("rosalba"), q("O'Brien"), q("50% sconto") }, "[ANNI]<>10" },
        { "integer range", "ANNI",
            [](TExploreTable_Dlg& d) {
                // In this mode the box takes two numbers parted by a semicolon, both included:
                // "10;45" keeps 10, 31 and 45 and leaves out 8 and 77.
                d.ComboBox3->setCurrentText(q("Intervallo"));
                QTest::keyClicks(d.SearchBox2, q("10;45"));
            },
            { q("Ambrosio"), q("rosalba"), q("O'Brien") }, "[ANNI]>=10 AND [ANNI]<=45" },
        { "a text that is no number keeps every row", "ANNI",
            [](TExploreTable_Dlg& d) { QTest::keyClicks(d.SearchBox2, q("1 OR 1=1")); }, all, "" },
        { "decimal with a decimal comma", "SALDO",
            [](TExploreTable_Dlg& d) {
                // "0,5" is read as 0.5, which keeps -2.25 and 0.0 and drops 3.0, 10.5 and 1000.0.
                d.ComboBox3->setCurrentText(q("<="));
                QTest::keyClicks(d.SearchBox2, q("0,5"));
            },
            { q("Ambrosio"), q("rosalba") }, nullptr },
        { "date equal to the chosen day", "NATO",
            [](TExploreTable_Dlg& d) { d.DateTimePicker1->setDate(QDate(1993, 1, 30)); },
            { q("rosalba") }, "[NATO]>='1993-01-30' AND [NATO]<'1993-01-31'" },
        { "date from the chosen day on", "NATO",
            [](TExploreTable_Dlg& d) {
                // From a day on, the lower bound is enough. Equality, in the case above, also
                // needs an upper bound at the start of the next day, so that a value with a time
                // of day would still match its date.
                d.ComboBox1->setCurrentText(q(">="));
                d.DateTimePicker1->setDate(QDate(2014, 7, 9));
            },
            { q("Rosa"), q("Ambrosio") }, "[NATO]>='2014-07-09'" },
        { "boolean, True ticked", "ATTIVO",
            [](TExploreTable_Dlg& d) { d.CheckBox2->setChecked(true); },
            { q("Rosa"), q("rosalba"), q("50% sconto") }, "[ATTIVO] = 'true'" },
        { "boolean, True not ticked", "ATTIVO",
            [](TExploreTable_Dlg& d) {
                // A check box signals only a change, so it is ticked first to make sure that
                // unticking it is one, whatever state the previous case left it in.
                d.CheckBox2->setChecked(true);
                d.CheckBox2->setChecked(false);
            },
            { q("Ambrosio"), q("O'Brien") }, "[ATTIVO] <> 'true'" },
    };

    plat::MemTable table;
    fill(table);
    Ui ui({ q("TExploreTable_Dlg") }, registerGridDialogs);
    // What one case left in the table, copied at once because the next case changes it.
    struct Seen {
        QStringList rows;
        QString filter;
        bool filtered = false;
    };
    std::vector<Seen> seen;
    bool blobHidesBoth = false, textShowsFirst = false, dateShowsDatePage = false;
    QString label;
    // Only stores the callback; it runs when runDialog shows the window below. The captured
    // variables must therefore outlive that call. A failed ASSERT in here leaves the callback
    // alone and not the test.
    ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TExploreTable_Dlg*>(w);
        ASSERT_NE(d, nullptr);
        label = d->LabelInfo->text();
        selectColumn(*d, q("NOME"));
        // Page 0 of Notebook1 is the text search and page 1 the date search.
        textShowsFirst = d->Notebook1->isVisible() && d->Notebook1->currentIndex() == 0
            && !d->Notebook2->isVisible();
        selectColumn(*d, q("NATO"));
        dateShowsDatePage = d->Notebook1->isVisible() && d->Notebook1->currentIndex() == 1;
        selectColumn(*d, q("FOTO"));
        // A blob cannot be searched, so no search line may stay visible.
        blobHidesBoth = !d->Notebook1->isVisible() && !d->Notebook2->isVisible();
        for (const Case& c : cases) {
            selectColumn(*d, q(c.field));
            c.type(*d);
            Seen s;
            // State and text are read before the controls are reset, as the resets change the
            // filter.
            s.filtered = table.Filtered();
            s.filter = table.Filter();
            s.rows = names(table);
            seen.push_back(s);
            // Back to every row for the next case.
            d->CheckBox1->setChecked(false);
            d->SearchBox1->clear();
            d->SearchBox2->clear();
            d->ComboBox1->setCurrentText(q("="));
            d->ComboBox3->setCurrentText(q("="));
            // Comes last, so that a filter set again by one of the resets above does not reach the
            // next case.
            table.setFiltered(false);
        }
        // Closes the viewer, which lets runDialog return.
        QTest::mouseClick(d->Button1, Qt::LeftButton);
    });
    plat::Ui::instance().runDialog(q("TExploreTable_Dlg"),
        { { q("dataSet"), QVariant::fromValue(static_cast<void*>(&table)) },
            { q("caption"), q("Ausiliaria") } });
    EXPECT_TRUE(ui->allDriven());
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(q("\n")).toStdString();
    EXPECT_EQ(label, q("Ausiliaria"));
    EXPECT_TRUE(textShowsFirst);
    EXPECT_TRUE(dateShowsDatePage);
    EXPECT_TRUE(blobHidesBoth);
    // The loop reads both arrays with one index, so a callback that stopped early has to end the
    // test here.
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t i = 0; i < seen.size(); ++i) {
        // Adds the name of the case to a failure message, which would otherwise show only the
        // loop's line.
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(seen[i].rows, cases[i].rows);
        if (cases[i].filter) {
            // When no filter is expected only the state counts; the text left in a filter that is
            // off is not compared.
            const bool none = QString::fromUtf8(cases[i].filter).isEmpty();
            EXPECT_EQ(seen[i].filtered, !none);
            if (!none) {
                EXPECT_EQ(seen[i].filter, q(cases[i].filter));
            }
        }
    }
}

TEST_F(TableViewer, AnEndpointShowsATableOfItsFolderWithoutWaitingAndTheColumnChosen)
{
    QTemporaryDir dir;
    {
        // The inner block closes the file, and so writes it out in full, before the endpoint reads
        // the folder.
        QFile f(dir.filePath(q("clienti.csv")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ID;NOME;CITTA\r\n1;Anna;Roma\r\n2;Bruno;Pisa\r\n3;Carla;Roma\r\n");
    }
    ImportHost host;
    TImporter& org = host.origin();
    org.SetActive(true);
    // The kind is chosen and the folder set before GetTableNames, which lists the tables by them.
    ASSERT_TRUE(host.chooseKind(org, q("CSV,TXT")));
    org.PathDatabase = dir.path();
    org.GetTableNames();
    Ui ui({ q("TExploreTable_Dlg") }, registerGridDialogs);
    // The table is asked for as CLIENTI.CSV although the file name is in lower case. The call
    // returns with the viewer still open, so no callback drives it and the window is looked up
    // below.
    org.ShowTable(q("CLIENTI.CSV"), q("CITTA"));
    TExploreTable_Dlg* viewer = nullptr;
    // Only a visible window counts, as a hidden viewer may still be among the top-level widgets.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<TExploreTable_Dlg*>(w); d && d->isVisible())
            viewer = d;
    ASSERT_NE(viewer, nullptr);
    // The endpoint's own datasets are left alone: the rows are the viewer's.
    EXPECT_EQ(viewer->DBGrid1->dataSet(), &viewer->Table());
    EXPECT_EQ(viewer->Table().RecordCount(), 3);
    EXPECT_TRUE(viewer->LabelInfo->text().startsWith(q("CLIENTI.CSV")))
        << viewer->LabelInfo->text().toStdString();
    ASSERT_NE(viewer->DBGrid1->SelectedField(), nullptr);
    EXPECT_EQ(viewer->DBGrid1->SelectedField()->FieldName(), q("CITTA"));
    // No column is selected here: the search works on CITTA because the viewer opened on it.
    // "Roma" leaves Anna and Carla, and RecordCount counts just the rows the filter lets through.
    QTest::keyClicks(viewer->SearchBox1, q("Roma"));
    EXPECT_EQ(viewer->Table().RecordCount(), 2);
    // "Vertical Row" shows the viewer's record in the vertical view, modally.
    plat::DataSet* shownByView = nullptr;
    // Set up before the click, which does not return while the modal view is open. The timer fires
    // inside the view's own event loop, notes its dataset and closes it; set up after the click,
    // it would never get its turn.
    QTimer::singleShot(0, [&shownByView] {
        if (auto* v = qobject_cast<TVerticalGrid*>(QApplication::activeModalWidget())) {
            shownByView = v->RecordDataSet();
            v->reject();
        }
    });
    QTest::mouseClick(viewer->Button2, Qt::LeftButton);
    EXPECT_EQ(shownByView, &viewer->Table());
    // A QPointer turns null when its object is destroyed, so it can be asked safely where the
    // plain pointer would dangle.
    QPointer<TExploreTable_Dlg> alive(viewer);
    QTest::mouseClick(viewer->Button1, Qt::LeftButton);
    // The closed viewer is deleted later, by an event. No event loop is running in the test, so
    // the pending deletions are carried out by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    org.SetActive(false);
}

TEST_F(TableViewer, FindWindowSimpleKeepsCaseAdvancedIgnoresItAndNextGoesOn)
{
    plat::MemTable t;
    t.FieldDefs().Add(q("ID"), plat::FieldType::ftInteger);
    t.FieldDefs().Add(q("CITTA"), plat::FieldType::ftString, 20);
    t.CreateDataSet();
    // The order matters: "Rome" stands before "rome", so a search that ignored case would stop at
    // the first of them, and "Roma" after both begins with "Ro" but does not contain "ome".
    t.AppendRecord({ 1, q("Rome") });
    t.AppendRecord({ 2, q("rome") });
    t.AppendRecord({ 3, q("Roma") });
    t.AppendRecord({ 4, q("Milano") });

    Ui ui({ q("TTrovaDlg") }, registerGridDialogs);
    struct Step {
        QString label;
        int id;
    };
    std::vector<Step> steps;
    QStringList fields;
    bool advancedFirst = false, nextOffAtStart = false, nextOnAfterMatch = false;
    ui->drive([&](QWidget* w) {
        auto* d = qobject_cast<TTrovaDlg*>(w);
        ASSERT_NE(d, nullptr);
        for (int i = 0; i < d->ComboBox1->count(); ++i)
            fields << d->ComboBox1->itemText(i);
        advancedFirst = d->PageControl1->currentIndex() == 1;
        nextOffAtStart = !d->Button3->isEnabled();
        // Notes the message together with the record under the cursor, since a search has to get
        // both right.
        auto step = [&] {
            steps.push_back({ d->Label3->text(), t.FieldByName(q("ID"))->AsInteger() });
        };
        d->PageControl1->setCurrentIndex(0);
        d->ComboBox1->setCurrentText(q("CITTA"));
        QTest::keyClicks(d->Edit1, q("Ro"));
        // Return in the edit box has to search just as Button1 does. "Ro" stops at record 1.
        QTest::keyClick(d->Edit1, Qt::Key_Return);
        step(); // Rome
        // Passes over "Rome" and finds record 2, which shows that the simple search tells capitals
        // from small letters.
        d->Edit1->setText(q("ro"));
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        step(); // rome
        d->Edit1->setText(q("Par"));
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        step(); // not found, the cursor stays
        d->PageControl1->setCurrentIndex(1);
        d->ComboBox2->setCurrentText(q("CITTA"));
        // "ome" is not how any value begins, so this search must look inside the text. The cursor
        // stands on record 2, yet the match is record 1: the search starts from the top.
        QTest::keyClicks(d->Edit2, q("ome"));
        QTest::mouseClick(d->Button2, Qt::LeftButton);
        nextOnAfterMatch = d->Button3->isEnabled();
        step(); // Rome
        // Goes on from the current match, from record 1 to record 2, where Button2 would begin
        // again.
        QTest::mouseClick(d->Button3, Qt::LeftButton);
        step(); // rome
        QTest::mouseClick(d->Button3, Qt::LeftButton);
        step(); // none after it: the cursor stays on rome
        // Closes the window, so that runDialog returns and the recorded steps can be checked.
        QTest::mouseClick(d->Button4, Qt::LeftButton);
    });
    plat::Ui::instance().runDialog(
        q("TTrovaDlg"), { { q("dataSet"), QVariant::fromValue(static_cast<void*>(&t)) } });
    EXPECT_TRUE(ui->allDriven());
    EXPECT_EQ(fields, (QStringList { q("ID"), q("CITTA") }));
    EXPECT_TRUE(advancedFirst);
    EXPECT_TRUE(nextOffAtStart);
    EXPECT_TRUE(nextOnAfterMatch);
    // The checks below index steps up to 5, so a shorter list must stop the test.
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_EQ(steps[0].label, q("Trovato Rome"));
    EXPECT_EQ(steps[0].id, 1);
    EXPECT_EQ(steps[1].label, q("Trovato rome"));
    EXPECT_EQ(steps[1].id, 2);
    // The blank at the end is part of the label, as no value follows it.
    EXPECT_EQ(steps[2].label, q("Non trovato "));
    EXPECT_EQ(steps[2].id, 2);
    EXPECT_EQ(steps[3].label, q("Trovato Rome"));
    EXPECT_EQ(steps[3].id, 1);
    EXPECT_EQ(steps[4].label, q("Trovato rome"));
    EXPECT_EQ(steps[4].id, 2);
    EXPECT_EQ(steps[5].label, q("Non trovato "));
    EXPECT_EQ(steps[5].id, 2);
}

} // namespace

} // namespace tableviewerwindowstest
