// The data grids of the workbench on a real run: the sample project (delimited customers into
// a SQLite table) opened and run from the window; the origin grid shows the file's rows, the
// destination grid the rows read back from SQLite, the discarded grid the customers the
// accept rule refused. Filters and alerts made in the grids are kept in the project and come
// back when it is opened again.
#include "app/lib/MainWindow.h"
#include "common/TestSupport.h"
#include "engine/core/SampleProject.h"
#include "grid/ui/DBControls.h"
#include "grid/ui/TAlertDlg.h"
#include "grid/ui/TDBGridImport.h"
#include "grid/ui/TFiltroGridDlg.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Field.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "platform/sys/Process.h"
#include "platform/ui/ScriptedUi.h"
#include "platform/widgets/ColourBox.h"
#include "project/core/TImportManager.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace workbenchgridstest {

namespace {

QStringList columnOf(TDBGridImport* grid, const QString& field)
{
    QStringList out;
    const plat::DataSetModel* m = grid->dataModel();
    int c = -1;
    for (int i = 0; i < m->columnCount(); ++i)
        if (m->fieldAt(i)->FieldName().compare(field, Qt::CaseInsensitive) == 0)
            c = i;
    if (c < 0)
        return out;
    while (m->canFetchMore({}))
        const_cast<plat::DataSetModel*>(m)->fetchMore({});
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, c).data().toString();
    return out;
}

void openProject(MainWindow& w, plat::ScriptedUi& ui, const QString& project)
{
    ui.answerFile(project);
    QAction* open = w.action(QStringLiteral("open"));
    ASSERT_NE(open, nullptr);
    open->trigger();
}

} // namespace

TEST(WorkbenchGrids, ARunShowsTheDestinationRowsReadBackAndTheDiscardedOnes)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    plat::installSqliteFilterEvaluator();
    QTemporaryDir dir;
    const QString project = SampleProject::write(dir.path(), 12);
    MainWindow w;
    w.show();
    openProject(w, *ui, project);
    QTabWidget* pages = w.projectPages();
    ASSERT_EQ(pages->count(), 5);
    EXPECT_EQ(pages->tabText(3), "Registro Duplicati");
    EXPECT_EQ(pages->tabText(4), "Scartati");
    QTest::mouseClick(w.startButton(), Qt::LeftButton);
    ASSERT_FALSE(w.ImportManager1->RunFailed) << w.ImportManager1->RunError.toStdString();
    EXPECT_EQ(SampleProject::destinationRows(dir.path()), 9);
    // The origin grid shows the file's customers. After the run the grids are attached again; the
    // destination grid holds the table's rows as SQLite has them.
    EXPECT_EQ(columnOf(w.GridOrg, "ID").size(), 12);
    EXPECT_TRUE(w.GridOrg->attached());
    EXPECT_TRUE(w.DBGridDest->isEnabled());
    pages->setCurrentIndex(2);
    const QStringList ids = columnOf(w.DBGridDest, "ID");
    EXPECT_EQ(ids.size(), 9) << ids.join(",").toStdString();
    EXPECT_EQ(columnOf(w.DBGridDest, "CITTA").count(QString()), 0);
    // A delimited origin keeps no table of discarded records: the grid of page 4 stays empty
    // and the refused customers are in the run log.
    EXPECT_EQ(w.DBGridImport1->dataModel()->rowCount(), 0);
    // The record-form item of the origin grid's command menu is switched off by the window,
    // the rest follow the grid.
    w.GridOrg->ShowPopupMenu(QPoint(5, 5));
    ASSERT_NE(w.GridOrg->CommandMenu(), nullptr);
    EXPECT_FALSE(w.GridOrg->CommandMenu()->actions().at(16)->isEnabled());
    EXPECT_TRUE(w.GridOrg->CommandMenu()->actions().at(0)->isEnabled());
    EXPECT_EQ(w.GridOrg->CommandMenu()->actions().size(), 20);
    w.GridOrg->CommandMenu()->close();
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join("\n").toStdString();
}

TEST(WorkbenchGrids, EachGridPageHasANavigatorThatMovesItsRecord)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    plat::installSqliteFilterEvaluator();
    QTemporaryDir dir;
    const QString project = SampleProject::write(dir.path(), 12);
    MainWindow w;
    w.show();
    openProject(w, *ui, project);
    QTest::mouseClick(w.startButton(), Qt::LeftButton);
    ASSERT_FALSE(w.ImportManager1->RunFailed) << w.ImportManager1->RunError.toStdString();
    QTabWidget* pages = w.projectPages();
    const struct {
        TDBNavigator* navigator;
        TDBGridImport* grid;
        int page;
    } cases[] = { { w.DBNavigator1, w.GridOrg, 1 }, { w.DBNavigator2, w.DBGridDest, 2 },
        { w.DBNavigator3, w.DBGrid1, 3 }, { w.DBNavigator4, w.DBGridImport1, 4 } };
    for (const auto& c : cases) {
        ASSERT_NE(c.navigator, nullptr) << c.page;
        EXPECT_TRUE(pages->widget(c.page)->isAncestorOf(c.navigator)) << c.page;
    }
    // The origin and destination navigators move their grid's record, and the grid follows.
    for (const auto& c : { cases[0], cases[1] }) {
        pages->setCurrentIndex(c.page);
        plat::DataSet* ds = c.grid->dataSet();
        ASSERT_TRUE(ds && ds->Active()) << c.page;
        ds->First();
        QToolButton* next = c.navigator->button(TDBNavigator::nbNext);
        ASSERT_TRUE(next->isEnabled()) << c.page;
        QTest::mouseClick(next, Qt::LeftButton);
        EXPECT_EQ(ds->RecNo(), 2) << c.page;
        EXPECT_EQ(c.grid->currentIndex().row(), 1) << c.page;
        QTest::mouseClick(c.navigator->button(TDBNavigator::nbLast), Qt::LeftButton);
        EXPECT_EQ(ds->RecNo(), ds->RecordCount()) << c.page;
        EXPECT_FALSE(next->isEnabled()) << c.page;
        QTest::mouseClick(c.navigator->button(TDBNavigator::nbFirst), Qt::LeftButton);
        EXPECT_EQ(ds->RecNo(), 1) << c.page;
    }
    // The discarded grid shows nothing here: its navigator offers no move.
    EXPECT_FALSE(w.DBNavigator4->button(TDBNavigator::nbNext)->isEnabled());
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join("\n").toStdString();
}

TEST(WorkbenchGrids, FilterAndAlertKeptInTheProjectComeBackWhenItIsOpenedAgain)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    plat::installSqliteFilterEvaluator();
    QTemporaryDir dir;
    const QString project = SampleProject::write(dir.path(), 12);
    int kept = 0;
    {
        MainWindow w;
        w.show();
        openProject(w, *ui, project);
        // A run opens the phase's tables.
        QTest::mouseClick(w.startButton(), Qt::LeftButton);
        w.projectPages()->setCurrentIndex(1);
        TDBGridImport* grid = w.GridOrg;
        // The "Filtro" button above the grid: NOME equal to the first customer's.
        grid->core().SelectedFieldName = "NOME";
        QTimer::singleShot(0, [] {
            auto* dlg = qobject_cast<TFiltroGridDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            dlg->LCampi->setCurrentText("NOME");
            dlg->ComboBox1->setCurrentIndex(1);
            dlg->Edit1->setText(dlg->Grid->dataSet()->FieldByName("NOME")->AsString());
            QTest::mouseClick(dlg->Button1, Qt::LeftButton);
        });
        QPushButton* filter = nullptr;
        for (QPushButton* b : w.projectPages()->widget(1)->findChildren<QPushButton*>())
            if (b->text() == "Filtro")
                filter = b;
        ASSERT_NE(filter, nullptr);
        ASSERT_NE(grid->dataSet(), nullptr);
        filter->click();
        ASSERT_TRUE(grid->dataSet()->Filtered());
        kept = grid->dataSet()->RecordCount();
        EXPECT_GT(kept, 0);
        EXPECT_LT(kept, 12);
        const QString filterText = grid->dataSet()->Filter();
        // Kept as the project's initial filter rule through the grid's custom item.
        grid->ShowPopupMenu(QPoint(5, 5));
        QAction* keep = grid->CommandMenu()->actions().last();
        EXPECT_EQ(keep->text(), "Salva/Aggiorna filtro come regola progetto");
        keep->trigger();
        EXPECT_EQ(w.ImportManager1->GetStato(), spModified);

        // An alert on CITTA ("Vuoto:"), kept in the project by the dialog.
        grid->core().SelectedFieldName = "CITTA";
        QTimer::singleShot(0, [] {
            auto* dlg = qobject_cast<TAlertDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            dlg->ComboBox1->setCurrentIndex(7);
            dlg->ColorListBox1->setColour(plat::clRed);
            EXPECT_TRUE(dlg->CheckBox1->isChecked());
            QTest::mouseClick(dlg->Button1, Qt::LeftButton);
        });
        grid->Trigger();
        ASSERT_TRUE(w.ImportManager1->SaveProject());
        EXPECT_FALSE(filterText.isEmpty());
    }
    MainWindow w;
    w.show();
    openProject(w, *ui, project);
    QTest::mouseClick(w.startButton(), Qt::LeftButton);
    TDBGridImport* grid = w.GridOrg;
    ASSERT_NE(grid->dataSet(), nullptr);
    EXPECT_TRUE(grid->dataSet()->Filtered());
    EXPECT_EQ(grid->dataSet()->RecordCount(), kept);
    int filters = 0;
    int alerts = 0;
    for (const auto& [key, rule] : grid->core().MapRegole) {
        filters += rule.Tipo == RuleKind::InitialFilter || rule.Tipo == RuleKind::GridFilter;
        alerts += rule.Tipo == RuleKind::ColorAlert;
    }
    EXPECT_EQ(filters, 2);
    EXPECT_EQ(alerts, 1);
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join("\n").toStdString();
}

} // namespace workbenchgridstest
