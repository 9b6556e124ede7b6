// The data analysis driven offscreen as a user drives it: the grid's analysis command opens
// the definition, whose "Analizza" opens the analysis window on the grid's rows; a value
// window groups and filters, the chart follows and is grabbed to a picture; the window
// refuses to close before its start; and a definition kept as the project's analysis rule,
// saved in the project file and opened again, comes back as it was written.
#include "common/PhaseProject.h"
#include "common/WindowUi.h"
#include "engine/core/ImportHost.h"
#include "grid/core/TAnalisiDataSetCore.h"
#include "grid/core/TRaggruppaSelectCore.h"
#include "grid/ui/GridDialogs.h"
#include "grid/ui/TAnalisiDBGriglia.h"
#include "grid/ui/TAnalisiDataSet.h"
#include "grid/ui/TAnalisiFormDLG.h"
#include "grid/ui/TDBGridImport.h"
#include "grid/ui/TRaggruppa_Select.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/MemTable.h"
#include "project/core/LoadRuleParams.h"
#include "project/core/TImportManager.h"

#include <QAction>
#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPieSeries>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStringListModel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using plat::FieldType;

namespace analysiswindowtest {

namespace {

// Literals go through UTF-8 so that accented texts such as "Per città" compare equal to what the
// windows show.
QString u(const char* s)
{
    return QString::fromUtf8(s);
}

void fillSales(plat::MemTable& t)
{
    t.FieldDefs().Add(u("REGIONE"), FieldType::ftString, 20);
    t.FieldDefs().Add(u("ANNO"), FieldType::ftInteger);
    t.FieldDefs().Add(u("IMPORTO"), FieldType::ftFloat);
    t.CreateDataSet();
    t.AppendRecord({ u("Lazio"), 2023, 100.0 });
    t.AppendRecord({ u("Lazio"), 2024, 150.5 });
    t.AppendRecord({ u("Abruzzo"), 2024, 80.0 });
    t.AppendRecord({ u("Abruzzo"), 2023, 20.0 });
    t.AppendRecord({ u("Lombardia"), 2024, 200.0 });
}

// The row of text in a list view's model.
QModelIndex rowOf(QListView* view, const QString& text)
{
    QAbstractItemModel* m = view->model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, 0).data().toString() == text)
            return m->index(r, 0);
    return {};
}

// Sends a plain click before the double one, as a real mouse does. The ASSERT only leaves this
// helper: the test itself goes on after a missing text.
void doubleClick(QListView* view, const QString& text)
{
    const QModelIndex i = rowOf(view, text);
    ASSERT_TRUE(i.isValid()) << text.toStdString();
    // A row outside the visible part has a rectangle outside the viewport, and a click there would
    // reach no item.
    view->scrollTo(i);
    const QPoint at = view->visualRect(i).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

// Space on the item toggles its tick, as the keyboard does it.
void toggle(QListView* view, const QString& text)
{
    const QModelIndex i = rowOf(view, text);
    ASSERT_TRUE(i.isValid()) << text.toStdString();
    // The key acts on the current item, so the item has to be made current first.
    view->setCurrentIndex(i);
    QTest::keyClick(view, Qt::Key_Space);
}

// Finds the value window of one field among the form's windows, skipping those in another select
// mode. A null result is meaningful too: the second test uses it to show that the window of a
// dropped group is gone.
TRaggruppa_Select* optionWindow(TAnalisiFormDLG& form, const QString& field)
{
    for (TRaggruppa_Select* w : form.OptionWindows())
        if (w->core().SelectMode == TRaggruppaSelectCore::ValueFilter
            && w->core().FieldName == field)
            return w;
    return nullptr;
}

// Flattens the bar sets of all the bar series into one list; other kinds of series add nothing.
// The order is the chart's own, so callers sort before comparing several bars.
QList<qreal> barValues(QChart* chart)
{
    QList<qreal> out;
    for (QAbstractSeries* s : chart->series())
        if (auto* bars = qobject_cast<QBarSeries*>(s))
            for (QBarSet* set : bars->barSets())
                for (int i = 0; i < set->count(); ++i)
                    out << set->at(i);
    return out;
}

} // namespace

TEST(AnalysisWindow, FromTheGridMenuToAGroupedFilteredChart)
{
    testsupport::ScopedWindowUi ui({ u("TAnalisiDBGriglia") }, registerGridDialogs);
    plat::MemTable sales;
    fillSales(sales);
    TDBGridImport grid;
    grid.core().setDataSet(&sales);
    grid.show();

    // A guarded pointer turns null when the form is destroyed, which is how the last line of the
    // test sees that the definition took the form with it.
    QPointer<TAnalisiFormDLG> form;
    // The handler is registered before the command that opens the dialog, and its checks run while
    // that dialog is open; allDriven() afterwards shows that it really ran.
    ui->drive([&form](QWidget* w) {
        auto* dlg = qobject_cast<TAnalisiDBGriglia*>(w);
        ASSERT_NE(dlg, nullptr);
        // Only the numeric fields are offered for totals.
        EXPECT_EQ(static_cast<QStringListModel*>(dlg->ListNumeric->model())->stringList(),
            (QStringList { u("ANNO"), u("IMPORTO") }));
        doubleClick(dlg->ListNumeric, u("IMPORTO"));
        EXPECT_EQ(dlg->Formula->text(), u("SUM(\"IMPORTO\") AS \"C_IMPORTO\""));
        QTest::mouseClick(dlg->AddFormula, Qt::LeftButton);
        // The field list is on the second page, which must be the visible one for the clicks to
        // land.
        dlg->PageControl1->setCurrentIndex(1);
        doubleClick(dlg->ListFields, u("REGIONE"));
        dlg->Titolo->setText(u("Vendite per regione"));
        QTest::mouseClick(dlg->Analizza, Qt::LeftButton);
        form = dlg->analisi().Form();
        ASSERT_FALSE(form.isNull());
        // The window comes back before its analysis has run, so the test keeps the event loop
        // going until it reports a start, for ten seconds at most.
        ASSERT_TRUE(QTest::qWaitFor([&form] { return form->Started(); }, 10000));
        EXPECT_EQ(form->windowTitle(), u("Vendite per regione"));
        EXPECT_TRUE(form->LastError().isEmpty()) << form->LastError().toStdString();
        // With no grouping switched on yet there is a single total: 100 + 150.5 + 80 + 20 + 200 =
        // 550.5.
        EXPECT_EQ(barValues(form->DBChart1->chart()), (QList<qreal> { 550.5 }));

        // Totals per region: one bar a region.
        TRaggruppa_Select* regions = optionWindow(*form, u("REGIONE"));
        ASSERT_NE(regions, nullptr);
        QTest::mouseClick(regions->CheckBox2, Qt::LeftButton);
        EXPECT_EQ(form->DBGrid1->model()->rowCount(), 3);
        QList<qreal> bars = barValues(form->DBChart1->chart());
        // The bars are sorted so the test doesn't depend on the order of the regions: 80 + 20 =
        // 100 for Abruzzo, 200 for Lombardia, 100 + 150.5 = 250.5 for Lazio.
        std::sort(bars.begin(), bars.end());
        EXPECT_EQ(bars, (QList<qreal> { 100.0, 200.0, 250.5 }));

        // Lombardia left out.
        toggle(regions->CheckListBox1, u("Lombardia"));
        EXPECT_EQ(form->DBGrid1->model()->rowCount(), 2);
        bars = barValues(form->DBChart1->chart());
        std::sort(bars.begin(), bars.end());
        EXPECT_EQ(bars, (QList<qreal> { 100.0, 250.5 }));

        // The pie, and the picture of the chart.
        form->ToolButton[1]->trigger();
        ASSERT_EQ(form->DBChart1->chart()->series().size(), 1);
        auto* pie = qobject_cast<QPieSeries*>(form->DBChart1->chart()->series().first());
        ASSERT_NE(pie, nullptr);
        EXPECT_EQ(pie->count(), 2);
        // The slices keep the filter set before: 100 + 250.5, without Lombardia's 200.
        EXPECT_DOUBLE_EQ(pie->sum(), 350.5);
        QTemporaryDir dir;
        const QString png = dir.filePath(u("chart.png"));
        ASSERT_TRUE(form->DBChart1->grab().save(png));
        // Reading the file back shows that a picture was written and can be decoded, not just that
        // a file exists.
        QImage image(png);
        EXPECT_FALSE(image.isNull());
        EXPECT_GT(image.width(), 100);

        // "Pie %": one measure is shown, so the joined pie is offered.
        EXPECT_TRUE(form->SpeedButton7->isEnabled());
        QTest::mouseClick(dlg->Annulla, Qt::LeftButton);
    });
    grid.MenuProcess(17);
    EXPECT_TRUE(ui->allDriven());
    // The definition took its analysis window along.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The posted deletions are delivered by hand above, as no event loop is running here to do it;
    // only then does the guarded pointer turn null.
    EXPECT_TRUE(form.isNull());
}

TEST(AnalysisWindow, RefusesToCloseBeforeItsStartAndNewGroupsReplaceTheValueWindows)
{
    plat::ScopedScriptedUi ui;
    plat::MemTable sales;
    fillSales(sales);
    TAnalisiDataSet launcher;
    TAnalisiFormDLG* form = launcher.ShowFormAnalisi(
        sales, u("SUM(\"IMPORTO\") AS \"C_IMPORTO\""), u("REGIONE"), u("Prova"));
    // Checked before the wait below: until the analysis has started, close() returns false and the
    // window stays up.
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([form] { return form->Started(); }, 10000));
    EXPECT_TRUE(form->SpeedButton8->isEnabled());

    // "Aggiungi campo gruppo": the chooser lists the grouping fields first, ticked.
    QTimer::singleShot(0, [] {
        // This runs inside the chooser's own modal loop: the click below doesn't return until the
        // chooser closes, so the work on it has to be queued beforehand.
        auto* chooser = qobject_cast<TRaggruppa_Select*>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        EXPECT_TRUE(chooser->Conferma->isVisible());
        EXPECT_EQ(chooser->core().CheckedItems(), QStringList { u("REGIONE") });
        toggle(chooser->CheckListBox1, u("REGIONE"));
        toggle(chooser->CheckListBox1, u("ANNO"));
        QTest::mouseClick(chooser->Conferma, Qt::LeftButton);
    });
    QTest::mouseClick(form->SpeedButton8, Qt::LeftButton);
    EXPECT_EQ(optionWindow(*form, u("REGIONE")), nullptr);
    TRaggruppa_Select* years = optionWindow(*form, u("ANNO"));
    ASSERT_NE(years, nullptr);
    toggle(years->CheckListBox1, u("2023"));
    // With 2023 unticked, the total is that of the 2024 rows: 150.5 + 80 + 200 = 430.5.
    EXPECT_EQ(form->engine().core().Result().FieldByName(u("Valore"))->AsFloat(), 430.5);

    EXPECT_TRUE(form->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(launcher.Form(), nullptr);
}

TEST(AnalysisWindow, ARuleSavedInTheProjectFileReopensAsWritten)
{
    testsupport::PhaseProject project;
    // Stays -1 when the reopened project holds no analysis rule, which the ASSERT below catches
    // before the map is read.
    int number = -1;
    {
        // The first host lives in this block only, so it is gone when the second one opens the
        // file and the rule can only come from disk.
        testsupport::ScopedWindowUi ui({ u("TAnalisiDBGriglia") }, registerGridDialogs);
        ImportHost host;
        host.openProject(project.project);
        TImportManager& pm = host.manager();
        ui->drive([](QWidget* w) {
            auto* dlg = qobject_cast<TAnalisiDBGriglia*>(w);
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(dlg->Salva->text(), u("Crea progetto analisi dati.."));
            // The formulas as typed: one holds a comma inside its brackets.
            for (const char* f : { "SUM(\"ID\") AS \"C_ID\"", "ROUND(AVG(ID), 2) AS M" }) {
                dlg->Formula->setText(u(f));
                QTest::mouseClick(dlg->AddFormula, Qt::LeftButton);
            }
            dlg->PageControl1->setCurrentIndex(1);
            // The phase has no saved query yet: the fields are the ones it will have.
            dlg->toCore();
            dlg->core().AllFields = { u("NOME"), u("CITTA") };
            dlg->fromCore();
            // The order of these two double clicks is the order of the groups, read back below as
            // "CITTA,NOME".
            doubleClick(dlg->ListFields, u("CITTA"));
            doubleClick(dlg->ListFields, u("NOME"));
            dlg->Titolo->setText(u("Per città"));
            dlg->CheckAvvio->setChecked(true);
            QTest::mouseClick(dlg->Salva, Qt::LeftButton);
        });
        // A rule number of -1 asks for a new rule; the query name given here ends up as the rule's
        // Destinazione.
        const plat::Ui::DialogResult r = plat::Ui::instance().runDialog(u("TAnalisiDBGriglia"),
            { { u("manager"), QVariant::fromValue<QObject*>(&pm) }, { u("rule"), -1 },
                { u("query"), u("VENDITE") } });
        EXPECT_TRUE(r.accepted);
        EXPECT_TRUE(pm.IsProjectAnalisi());
        pm.SaveCurImport(u("Prima"));
        ASSERT_TRUE(pm.Save(false, true));
    }
    ImportHost again;
    again.openProject(project.project);
    TImportManager& pm = again.manager();
    for (const auto& [n, rule] : pm.MapRegole)
        if (rule.Tipo == RuleKind::Analysis)
            number = n;
    ASSERT_GE(number, 0);
    const tRegola& rule = pm.MapRegole.at(number);
    EXPECT_EQ(rule.Destinazione, u("VENDITE"));
    // The formulas are joined by commas, and the second has a comma of its own; reopening must
    // therefore split only outside brackets to get two items back, as the list check below shows.
    EXPECT_EQ(rule.Origine, u("SUM(\"ID\") AS \"C_ID\",ROUND(AVG(ID), 2) AS M"));
    const auto params = ruleparams::AnalysisParams::decode(rule.Parametri);
    EXPECT_TRUE(params.open);
    EXPECT_EQ(params.definition, u("CITTA,NOME"));
    EXPECT_EQ(params.title, u("Per città"));

    plat::ScopedScriptedUi ui;
    TAnalisiDBGriglia dlg(pm, number);
    dlg.show();
    EXPECT_EQ(dlg.Salva->text(), u("Modifica regola"));
    EXPECT_EQ(static_cast<QStringListModel*>(dlg.ListAggregates->model())->stringList(),
        (QStringList { u("SUM(\"ID\") AS \"C_ID\""), u("ROUND(AVG(ID), 2) AS M") }));
    EXPECT_EQ(static_cast<QStringListModel*>(dlg.ListGroups->model())->stringList(),
        (QStringList { u("CITTA"), u("NOME") }));
    EXPECT_EQ(dlg.Titolo->text(), u("Per città"));
    EXPECT_TRUE(dlg.CheckAvvio->isChecked());
}

TEST(AnalysisWindow, AnAnalysisProjectRunsItsSavedQueryThroughTheOrigin)
{
    QTemporaryDir dir;
    testsupport::ScopedWindowUi ui({ u("TAnalisiDataSet") }, registerGridDialogs);
    ImportHost host;
    TImportManager& pm = host.manager();
    TImporter& org = host.origin();
    org.SetActive(true);
    ChoiceListModel phases;
    RuleListModel list;
    pm.SetComboImportazioni(&phases);
    pm.SetListBoxRegole(&list);
    ASSERT_TRUE(pm.NewImport(u("Analisi")));
    ASSERT_TRUE(host.chooseKind(org, u("SQLLite Native")));
    const QString db = dir.filePath(u("vendite.db"));
    org.PathDatabase = db;
    org.Connection->setParamValue(u("Database"), db);
    org.Connection->Open();
    org.Connection->ExecSQL(u("CREATE TABLE VENDITE (REGIONE TEXT, IMPORTO REAL)"));
    org.Connection->ExecSQL(
        u("INSERT INTO VENDITE VALUES ('Lazio', 10), ('Lazio', 5.5), ('Abruzzo', 2)"));
    if (!pm.tblQuery)
        pm.CreateProjectTables();
    ASSERT_NE(pm.tblQuery, nullptr);
    plat::MemTable& queries = *pm.tblQuery;
    if (!queries.Active())
        queries.CreateDataSet();
    queries.Append();
    // The rule below refers to its query by this name.
    queries.FieldByName(u("Name"))->setValue(u("Vendite"));
    queries.FieldByName(u("REGOLE"))->setValue(QByteArray("0\r\n"));
    queries.FieldByName(u("QUERY"))->setValue(u("SELECT REGIONE, IMPORTO FROM VENDITE"));
    queries.Post();

    TAnalisiDBGrigliaCore rule;
    rule.QueryName = u("Vendite");
    rule.Aggregates = { TAnalisiDBGrigliaCore::AggregateItem(u("SUM"), u("IMPORTO")) };
    rule.Groups = { u("REGIONE") };
    rule.Title = u("Totali");
    ASSERT_TRUE(rule.Save(pm));
    // A list variable is offered for a new run; a plain one is not.
    pm.AddVarSost(u("#ANNO#=2023;2024;2022"));
    pm.AddVarSost(u("#NOTA#=solo"));
    int reopened = 0;
    pm.OnUpdateAnalisiVar = [&reopened](QObject*) { ++reopened; };
    ASSERT_TRUE(pm.CheckAnalisi(true));
    EXPECT_EQ(ui->opened, QStringList { u("TAnalisiDataSet") });

    // The run hands back no window, so it is looked for among the visible top-level ones.
    TAnalisiFormDLG* form = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TAnalisiFormDLG*>(w); f && f->isVisible())
            form = f;
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([form] { return form->Started(); }, 10000));
    EXPECT_TRUE(form->LastError().isEmpty()) << form->LastError().toStdString();
    EXPECT_EQ(form->windowTitle(), u("Totali"));
    // 10 + 5.5 + 2, still without groups.
    EXPECT_DOUBLE_EQ(form->engine().core().Result().FieldByName(u("Valore"))->AsFloat(), 17.5);
    TRaggruppa_Select* regions = optionWindow(*form, u("REGIONE"));
    ASSERT_NE(regions, nullptr);
    QTest::mouseClick(regions->CheckBox2, Qt::LeftButton);
    QList<qreal> bars = barValues(form->DBChart1->chart());
    std::sort(bars.begin(), bars.end());
    EXPECT_EQ(bars, (QList<qreal> { 2.0, 15.5 }));

    ASSERT_TRUE(form->ListBox1->isVisible());
    // The list is sorted, while the variable was written 2023;2024;2022; its first value, 2023, is
    // the one in use.
    EXPECT_EQ(static_cast<QStringListModel*>(form->ListBox1->model())->stringList(),
        (QStringList { u("2022"), u("2023"), u("2024") }));
    EXPECT_EQ(form->Params->text(), u("2023"));
    const QModelIndex chosen = rowOf(form->ListBox1, u("2024"));
    QTest::mouseClick(form->ListBox1->viewport(), Qt::LeftButton, {},
        form->ListBox1->visualRect(chosen).center());
    EXPECT_EQ(form->Params->text(), u("2024"));
    // The value chosen moves to the front and the others follow in the list's order; the plain
    // variable is untouched.
    EXPECT_EQ(pm.GetMapVarSost().at(u("#ANNO#")), u("2024;2022;2023"));
    EXPECT_EQ(pm.GetMapVarSost().at(u("#NOTA#")), u("solo"));
    // Queued calls are let through before the count is read, so that a second notification would
    // show up too.
    QCoreApplication::processEvents();
    EXPECT_EQ(reopened, 1);
    // The callback refers to a local counter, so it is removed before that counter goes away.
    pm.OnUpdateAnalisiVar = {};
    EXPECT_TRUE(form->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    org.SetActive(false);
}

TEST(AnalysisWindow, ALongStatementShowsItsBarAndStopsOnAnnulla)
{
    plat::ScopedScriptedUi ui;
    plat::MemTable sales;
    fillSales(sales);
    // A statement that never ends by itself: only "Annulla" stops it.
    TAnalisiFormDLG form(sales,
        u("(WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
          "SELECT COUNT(*) FROM c) AS N"),
        {});
    form.show();
    bool sawBar = false;
    // The window can only be tested while the statement runs, so a timer looks every 20 ms from
    // inside the wait; this works only because the event loop keeps turning during the statement.
    QTimer watcher;
    watcher.setInterval(20);
    QObject::connect(&watcher, &QTimer::timeout, [&form, &sawBar] {
        if (!form.Running())
            return;
        sawBar = form.ProgressBar1->isVisible() && form.CancelButton->isVisible();
        // While it runs the window stays: closing is refused.
        EXPECT_FALSE(form.close());
        QTest::mouseClick(form.CancelButton, Qt::LeftButton);
    });
    watcher.start();
    // A cancelled analysis counts as started as well, which is what ends this wait and lets the
    // window close afterwards.
    ASSERT_TRUE(QTest::qWaitFor([&form] { return form.Started(); }, 60000));
    watcher.stop();
    EXPECT_TRUE(sawBar);
    EXPECT_EQ(form.LastError(), u("Analisi annullata"));
    EXPECT_FALSE(form.ProgressBar1->isVisible());
    EXPECT_FALSE(form.DBGrid1->isVisible());
    EXPECT_TRUE(form.close());
}

} // namespace analysiswindowtest
