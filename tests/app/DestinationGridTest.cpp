// The grids after a run of thousands of rows, more than a view fetches at a time: the origin
// grid, whose rows the run read to the last, and the destination grid over the SQLite table
// show their first row, and one Ctrl+End reaches the last row. The expression editor of the
// destination grid's column fill tests an expression on the grid's own current row.
#include "app/lib/MainWindow.h"
#include "common/TestSupport.h"
#include "common/WindowUi.h"
#include "engine/core/SampleProject.h"
#include "grid/ui/TCompleta_DLG.h"
#include "grid/ui/TDBGridImport.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Field.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "platform/ui/ScriptedUi.h"
#include "project/core/TImportManager.h"
#include "rules/ui/RuleDialogs.h"
#include "rules/ui/TExpressin_dlg.h"
#include "sql/ui/TSynMemoSQL.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace destinationgridtest {

TEST(DestinationGrid, ATableOfThousandsOfRowsOpensAtItsFirstRowAndCtrlEndReachesTheLast)
{
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    plat::installSqliteFilterEvaluator();
    QTemporaryDir dir;
    // The sample's accept rule refuses every fourth customer.
    const QString project = SampleProject::write(dir.path(), 3000);
    constexpr int kRows = 2250;
    MainWindow w;
    w.resize(1000, 700);
    w.show();
    ui->answerFile(project);
    w.action(QStringLiteral("open"))->trigger();
    ASSERT_EQ(w.ImportManager1->GetProjectFileName(), project);
    QTest::mouseClick(w.startButton(), Qt::LeftButton);
    ASSERT_FALSE(w.ImportManager1->RunFailed) << w.ImportManager1->RunError.toStdString();
    ASSERT_EQ(SampleProject::destinationRows(dir.path()), kRows);
    // The origin grid, whose rows the run read to the last, shows its first row again.
    w.projectPages()->setCurrentIndex(1);
    QApplication::processEvents();
    ASSERT_NE(w.GridOrg->dataSet(), nullptr);
    EXPECT_EQ(w.GridOrg->dataSet()->RecordCount(), 3000);
    EXPECT_EQ(w.GridOrg->dataSet()->currentPos(), 0);
    EXPECT_EQ(w.GridOrg->currentIndex().row(), 0);
    EXPECT_EQ(w.GridOrg->rowAt(0), 0);

    w.projectPages()->setCurrentIndex(2);
    TDBGridImport* grid = w.DBGridDest;
    QApplication::processEvents();
    plat::DataSet* ds = grid->dataSet();
    ASSERT_NE(ds, nullptr);
    ASSERT_TRUE(ds->Active());
    ASSERT_EQ(ds->RecordCount(), kRows);
    // Opened at the first row, the view scrolled to the top.
    EXPECT_EQ(ds->currentPos(), 0);
    EXPECT_EQ(grid->currentIndex().row(), 0);
    EXPECT_EQ(grid->verticalScrollBar()->value(), 0);
    EXPECT_EQ(grid->rowAt(0), 0);

    // One Ctrl+End: the last row of the table, current in the grid and in the dataset.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(grid->currentIndex().row(), kRows - 1);
    EXPECT_EQ(ds->currentPos(), kRows - 1);
    EXPECT_EQ(grid->dataModel()->rowCount(), kRows);
    // ...and Ctrl+Home back to the first.
    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(grid->currentIndex().row(), 0);
    EXPECT_EQ(ds->currentPos(), 0);
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join("\n").toStdString();
}

TEST(DestinationGrid, TheColumnFillsExpressionIsTestedOnTheGridsCurrentRow)
{
    testsupport::ScopedFolders folders;
    testsupport::ScopedWindowUi ui({ QStringLiteral("TExpressin_dlg") }, registerRuleDialogs);
    plat::installSqliteFilterEvaluator();
    QTemporaryDir dir;
    const QString project = SampleProject::write(dir.path(), 8);
    MainWindow w;
    w.show();
    ui->answerFile(project);
    w.action(QStringLiteral("open"))->trigger();
    ASSERT_EQ(w.ImportManager1->GetProjectFileName(), project);
    QTest::mouseClick(w.startButton(), Qt::LeftButton);
    ASSERT_FALSE(w.ImportManager1->RunFailed) << w.ImportManager1->RunError.toStdString();
    w.projectPages()->setCurrentIndex(2);
    TDBGridImport* grid = w.DBGridDest;
    plat::DataSet* ds = grid->dataSet();
    ASSERT_NE(ds, nullptr);
    ASSERT_TRUE(ds->Active());
    ASSERT_EQ(ds->RecordCount(), 6);
    ds->setRecNo(3);
    const QString third = ds->FieldByName(QStringLiteral("NOME"))->AsString();
    ASSERT_FALSE(third.isEmpty());
    grid->core().SelectedFieldName = QStringLiteral("CITTA");
    grid->Completa();
    TCompleta_DLG* fill = grid->CompletaDlg();
    ASSERT_NE(fill, nullptr);
    QString tested;
    bool fieldsEnabled = false;
    ui->drive([&](QWidget* window) {
        auto* editor = qobject_cast<TExpressin_dlg*>(window);
        ASSERT_NE(editor, nullptr);
        editor->SetText(QStringLiteral("NOME"));
        QTest::mouseClick(editor->Button3, Qt::LeftButton);
        tested = editor->Memo2->toPlainText();
        fieldsEnabled = editor->CheckBox1->isEnabled() || editor->Memo1->isEnabled();
        QTest::mouseClick(editor->Annulla, Qt::LeftButton);
    });
    QTest::mouseClick(fill->Button2, Qt::LeftButton);
    EXPECT_TRUE(ui->allDriven());
    // The grid's third customer, read through the editor that the column fill opened.
    EXPECT_EQ(tested, QStringLiteral("CITTA=") + third);
    EXPECT_TRUE(fieldsEnabled);
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join("\n").toStdString();
}

} // namespace destinationgridtest
