// The column fill in the table viewer over a large database table browsed a block at a time, in
// a real window: "Completa colonna" with "Fino alla fine tabella" and "Solo se vuoto" from a row
// near the start reaches the last row (shown after Ctrl+End and go to record, and in the CSV
// export, read back from the file), while the table keeps one rule and no edit per row and the
// cache stays within its window; an alert colour and "Riga verticale" show the painted row's
// values, the fill's among them.

#include "common/PagedServers.h"
#include "common/TestSupport.h"
#include "common/WindowUi.h"
#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/ImportHost.h"
#include "grid/core/GridExports.h"
#include "grid/core/TDBGridImportCore.h"
#include "grid/core/TVerticalGridCore.h"
#include "grid/ui/GridDialogs.h"
#include "grid/ui/TAlertDlg.h"
#include "grid/ui/TCompleta_DLG.h"
#include "grid/ui/TDBGridImport.h"
#include "grid/ui/TExploreTable_Dlg.h"
#include "grid/ui/TVerticalGrid.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/PagedTable.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "platform/widgets/ColourBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <iostream>

namespace pagedfillviewertest {

namespace {

using testsupport::q;
using Ui = testsupport::ScopedWindowUi;

constexpr int kRows = 210000;

struct Server {
    const char* name;
    const char* caption; // the endpoint kind
    const char* server; // null: SQLite
};

const Server kServers[] = {
    { "SQLite", "SQLLite Native", nullptr },
    { "PostgreSQL", "PostgreSQL Native", "PG" },
};

// The origin on the server with table (ID key, NOME 'Nome <id>', QUOTA null for every third
// ID, else id mod 97) of kRows rows; false when the server does not run and may be absent.
bool prepare(ImportHost& host, const Server& sv, const QTemporaryDir& dir, const QString& table)
{
    TImporter& org = host.origin();
    org.SetActive(true);
    EXPECT_TRUE(host.chooseKind(org, q(sv.caption)));
    plat::Connection& c = *org.Connection;
    const QString rows
        = q("x, 'Nome ' || x, CASE WHEN x % 3 = 0 THEN NULL ELSE x % 97 END, %1")
              .arg(sv.server ? q("date '2020-01-01' + (x % 1000)")
                             : q("date('2020-01-01', '+' || (x % 1000) || ' days')"));
    QString create;
    if (!sv.server) {
        org.PathDatabase = dir.filePath(q("fill.db"));
        c.setParamValue(q("Database"), dir.filePath(q("fill.db")));
        create = q("INSERT INTO %2 WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                   "FROM n WHERE x < %1) SELECT %3 FROM n")
                     .arg(kRows)
                     .arg(table, rows);
    } else {
        if (!pagedservers::pointAtServer(c, sv.server))
            return false;
        create = q("INSERT INTO %2 SELECT %3 FROM generate_series(1, %1) AS g(x)")
                     .arg(kRows)
                     .arg(table, rows);
    }
    c.Open();
    c.ExecSQL(q("DROP TABLE IF EXISTS ") + table);
    c.ExecSQL(
        q("CREATE TABLE %1 (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(30), QUOTA INTEGER, "
          "GIORNO DATE)")
            .arg(table));
    c.ExecSQL(create);
    if (c.InTransaction())
        c.Commit();
    org.GetTableNames();
    if (org.ListedTableName(table, true).isEmpty())
        org.ListTable->Add(table);
    return true;
}

QString cell(TDBGridImport& grid, int row, int column)
{
    return grid.model()->data(grid.model()->index(row, column)).toString();
}

// QUOTA of ID after the fill from ID 10 on: the empty ones (every third) take 1, 2, ...
QString filled(int id)
{
    if (id % 3 != 0)
        return QString::number(id % 97);
    return id < 10 ? QString() : QString::number(id / 3 - 3);
}

class PagedFillViewer : public ::testing::Test {
protected:
    static void SetUpTestSuite() { plat::installSqliteFilterEvaluator(); }
    testsupport::ScopedFolders folders;
};

} // namespace

TEST_F(PagedFillViewer, AFillToTheEndReachesTheLastRowAsOneRuleAndTheAlertsSeeIt)
{
    for (const Server& sv : kServers) {
        SCOPED_TRACE(sv.name);
        QTemporaryDir dir;
        ImportHost host;
        if (!prepare(host, sv, dir, q("RIEMPI")))
            continue;
        Ui ui({}, registerGridDialogs);
        {
            TExploreTable_Dlg d;
            ASSERT_TRUE(d.OpenFrom(host.origin(), q("RIEMPI")));
            plat::PagedTable* t = d.Paged();
            ASSERT_NE(t, nullptr);
            t->setBlockRows(500);
            t->setWindowRows(2000);
            d.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
            TDBGridImport& grid = *d.DBGrid1;
            grid.pagedReset();
            grid.setCurrentIndex(grid.model()->index(9, 2));
            ASSERT_EQ(grid.core().SelectedFieldName.toUpper(), q("QUOTA"));

            // The command is there on the paged grid; its dialog offers the number series.
            const auto items = grid.core().CommandMenuItems();
            ASSERT_TRUE(items.at(13).enabled);
            grid.MenuProcess(13);
            TCompleta_DLG* fill = grid.CompletaDlg();
            ASSERT_NE(fill, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(fill));
            EXPECT_EQ(fill->ComboBox1->currentText().toUpper(), q("QUOTA"));
            EXPECT_FALSE(fill->PNum->isHidden());
            fill->CheckBox1->setChecked(true);
            fill->NumStrat->setValue(1);
            fill->SpinEdit1->setValue(1);
            QTest::mouseClick(fill->Completa, Qt::LeftButton);
            fill->hide();

            // One rule, no edit per row; the grid on the record the fill began on.
            EXPECT_EQ(t->fillCount(), 1);
            EXPECT_EQ(t->editCount(), 0);
            EXPECT_EQ(grid.currentIndex().row(), 9);
            for (int row = 0; row < 30; ++row)
                EXPECT_EQ(cell(grid, row, 2), filled(row + 1)) << "row " << row;

            // An alert on QUOTA "Uguale a: 1", enabled on the paged grid: painted on the rows'
            // values as the paint has them, the fill's in (row 11, ID 12, took 1).
            ASSERT_TRUE(grid.core().CommandMenuItems().at(14).enabled);
            QTimer::singleShot(0, [] {
                auto* dlg = qobject_cast<TAlertDlg*>(QApplication::activeModalWidget());
                ASSERT_NE(dlg, nullptr);
                EXPECT_FALSE(dlg->PNum->isHidden());
                dlg->ComboBox1->setCurrentIndex(1);
                dlg->Edit5->setText(q("1"));
                dlg->ColorBox1->setColour(plat::clYellow);
                dlg->CheckBox1->setChecked(false);
                QTest::mouseClick(dlg->Button1, Qt::LeftButton);
            });
            grid.MenuProcess(14);
            ASSERT_EQ(grid.core().MapRegole.size(), 1u);
            grid.setCurrentIndex(grid.model()->index(2, 0));
            QApplication::processEvents();
            {
                const QImage image = grid.viewport()->grab().toImage();
                const auto back = [&](int row) {
                    const QRect r = grid.visualRect(grid.model()->index(row, 2));
                    return image.pixelColor(r.left() + 2, r.center().y());
                };
                EXPECT_EQ(back(0), QColor(Qt::yellow)); // ID 1: 1 on the server
                EXPECT_EQ(back(11), QColor(Qt::yellow)); // ID 12: 1 by the fill
                EXPECT_NE(back(1), QColor(Qt::yellow));
                EXPECT_NE(back(14), QColor(Qt::yellow)); // ID 15: 2 by the fill
            }

            // "Riga verticale" shows the current row, the fill's value in it.
            grid.setCurrentIndex(grid.model()->index(14, 1));
            QStringList vertical;
            QTimer::singleShot(0, [&vertical] {
                auto* v = qobject_cast<TVerticalGrid*>(QApplication::activeModalWidget());
                ASSERT_NE(v, nullptr);
                plat::MemTable& view = v->core().View();
                for (view.First(); !view.Eof(); view.Next())
                    vertical << view.Fields(0)->AsString().toUpper() + u'='
                            + view.Fields(1)->AsString();
                v->reject();
            });
            QTest::mouseClick(d.Button2, Qt::LeftButton);
            EXPECT_TRUE(vertical.contains(q("ID=15"))) << vertical.join(u',').toStdString();
            EXPECT_TRUE(vertical.contains(q("QUOTA=2"))) << vertical.join(u',').toStdString();

            // The last row, and a row far away.
            grid.setFocus();
            QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
            ASSERT_EQ(grid.currentIndex().row(), kRows - 1);
            EXPECT_EQ(cell(grid, kRows - 1, 2), filled(kRows));
            ui->answerText(q("150000"));
            grid.MenuProcess(8);
            ASSERT_EQ(grid.currentIndex().row(), 149999);
            EXPECT_EQ(cell(grid, 149999, 2), filled(150000));
            EXPECT_EQ(cell(grid, 149999, 0), q("150000"));
            EXPECT_LE(t->cachedRows(), t->windowRows());

            // The export writes every row with the fill's values.
            const QString file = dir.filePath(q("riempi.csv"));
            GridExports::ExportCSV(*t, file);
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            int lines = 0;
            int wrong = 0;
            QByteArray firstWrong;
            while (!f.atEnd()) {
                const QByteArray line = f.readLine().trimmed();
                if (line.isEmpty())
                    continue;
                if (lines++ == 0)
                    continue; // the names
                const QList<QByteArray> parts = line.split(';');
                const int id = parts.value(0).toInt();
                if (id != lines - 1 || QString::fromUtf8(parts.value(2)) != filled(id)) {
                    if (wrong++ == 0)
                        firstWrong = line;
                }
            }
            EXPECT_EQ(lines, kRows + 1);
            EXPECT_EQ(wrong, 0) << firstWrong.constData();
            EXPECT_EQ(t->editCount(), 0);
            EXPECT_EQ(t->fillCount(), 1);

            // A search the server cannot run reads the table whole: the fill's values come too.
            grid.setCurrentIndex(grid.model()->index(0, 3));
            d.DBGrid1ColEnter();
            d.DateTimePicker1->setDate(QDate(2020, 1, 1));
            EXPECT_EQ(d.Paged(), nullptr);
            ASSERT_EQ(grid.dataSet(), &d.Table());
            EXPECT_EQ(d.Table().RecordCount(), kRows / 1000);
            int checked = 0;
            for (d.Table().First(); !d.Table().Eof(); d.Table().Next()) {
                const int id = d.Table().FieldByName(q("ID"))->AsInteger();
                EXPECT_EQ(d.Table().FieldByName(q("QUOTA"))->AsString(), filled(id)) << id;
                ++checked;
            }
            EXPECT_EQ(checked, kRows / 1000);
            d.close();
        }
        host.origin().Connection->ExecSQL(q("DROP TABLE RIEMPI"));
    }
}

} // namespace pagedfillviewertest
