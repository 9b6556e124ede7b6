// The table viewer over a database table of a million rows, in a real window: it shows the
// first block and holds a bounded window of rows, "Info n.record" gives the server's count, go
// to record and Ctrl+End reach any row, a title click sorts on the server, the CSV export
// writes every row (read back from the file), and the search line keeps the rows the search in
// memory keeps (on the server where it can, else over the table read whole).

#include "common/PagedServers.h"
#include "common/TestSupport.h"
#include "common/WindowUi.h"
#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/ImportHost.h"
#include "grid/core/GridExports.h"
#include "grid/ui/GridDialogs.h"
#include "grid/ui/TDBGridImport.h"
#include "grid/ui/TExploreTable_Dlg.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/PagedTable.h"
#include "platform/db/PagedTableModel.h"
#include "platform/db/SqliteFilterEvaluator.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <iostream>

namespace pagedviewertest {

namespace {

using testsupport::q;
using Ui = testsupport::ScopedWindowUi;

constexpr int kRows = 1000000;

struct Server {
    const char* name;
    const char* caption; // the endpoint kind
    const char* server; // null: SQLite
};

// The origin endpoint on the server with table (ID key, NOME 'Nome <id>', QUOTA id mod 97) of
// kRows rows; false when the server does not run and may be absent.
bool prepare(ImportHost& host, const Server& sv, const QTemporaryDir& dir, const QString& table,
    bool day = false)
{
    TImporter& org = host.origin();
    org.SetActive(true);
    EXPECT_TRUE(host.chooseKind(org, q(sv.caption)));
    plat::Connection& c = *org.Connection;
    QString create;
    if (!sv.server) {
        org.PathDatabase = dir.filePath(q("grande.db"));
        c.setParamValue(q("Database"), dir.filePath(q("grande.db")));
        create
            = q("INSERT INTO %2 WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                "FROM n WHERE x < %1) SELECT x, 'Nome ' || x, x % 97%3 FROM n")
                  .arg(kRows)
                  .arg(table)
                  .arg(day ? q(", date('2020-01-01', '+' || (x % 1000) || ' days')") : QString());
    } else {
        if (!pagedservers::pointAtServer(c, sv.server))
            return false;
        create = q("INSERT INTO %2 SELECT x, 'Nome ' || x, x % 97%3 FROM "
                   "generate_series(1, %1) AS g(x)")
                     .arg(kRows)
                     .arg(table)
                     .arg(day ? q(", date '2020-01-01' + (x % 1000)") : QString());
    }
    c.Open();
    c.ExecSQL(q("DROP TABLE IF EXISTS ") + table);
    c.ExecSQL(q("CREATE TABLE %1 (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(30), "
                "QUOTA INTEGER%2)")
                  .arg(table, day ? q(", GIORNO DATE") : QString()));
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

class PagedViewer : public ::testing::Test {
protected:
    static void SetUpTestSuite() { plat::installSqliteFilterEvaluator(); }
    testsupport::ScopedFolders folders;
};

const Server kServers[] = {
    { "SQLite", "SQLLite Native", nullptr },
    { "PostgreSQL", "PostgreSQL Native", "PG" },
};

} // namespace

TEST_F(PagedViewer, AMillionRowTableOpensAtOnceAndEveryCommandReachesEveryRow)
{
    for (const Server& sv : kServers) {
        SCOPED_TRACE(sv.name);
        QTemporaryDir dir;
        ImportHost host;
        if (!prepare(host, sv, dir, q("GRANDE_A")))
            continue;
        Ui ui({}, registerGridDialogs);
        {
            TExploreTable_Dlg d;
            ASSERT_TRUE(d.OpenFrom(host.origin(), q("GRANDE_A")));
            plat::PagedTable* t = d.Paged();
            ASSERT_NE(t, nullptr);
            ASSERT_EQ(d.DBGrid1->pagedTable(), t);
            d.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
            TDBGridImport& grid = *d.DBGrid1;
            // The first block alone was read; the grid opens at its first row.
            EXPECT_EQ(t->blocksRead(), 1);
            EXPECT_EQ(grid.model()->rowCount(), 1000);
            EXPECT_EQ(cell(grid, 0, 1), q("Nome 1"));
            EXPECT_EQ(grid.currentIndex().row(), 0);
            EXPECT_EQ(grid.TopRow(), 0);

            // "Info n.record": the server's count.
            grid.MenuProcess(6);
            ASSERT_FALSE(ui->questions().empty());
            EXPECT_EQ(ui->questions().back().text, q("1000000"));

            // Go to record 777777, then Ctrl+End to the last row.
            ui->answerText(q("777777"));
            grid.MenuProcess(8);
            EXPECT_EQ(grid.currentIndex().row(), 777776);
            EXPECT_EQ(cell(grid, grid.currentIndex().row(), 0), q("777777"));
            grid.setFocus();
            QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
            EXPECT_EQ(grid.currentIndex().row(), kRows - 1);
            EXPECT_EQ(cell(grid, kRows - 1, 1), q("Nome 1000000"));
            EXPECT_LE(t->cachedRows(), t->windowRows());

            // An edit kept, then the export writes every row, the edit in it.
            ASSERT_TRUE(grid.model()->setData(grid.model()->index(4, 1), q("CAMBIATO")));
            const QString file = dir.filePath(q("grande.csv"));
            GridExports::ExportCSV(*t, file);
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            int lines = 0;
            QByteArray first, fifth, last;
            while (!f.atEnd()) {
                const QByteArray line = f.readLine().trimmed();
                if (line.isEmpty())
                    continue;
                if (lines == 1)
                    first = line;
                if (lines == 5)
                    fifth = line;
                last = line;
                ++lines;
            }
            EXPECT_EQ(lines, kRows + 1); // the names, then every row
            EXPECT_EQ(first, "1;Nome 1;1");
            EXPECT_EQ(fifth, "5;CAMBIATO;5");
            EXPECT_EQ(last, "1000000;Nome 1000000;" + QByteArray::number(kRows % 97));

            // A title click sorts on the server: the first one descending.
            grid.TitleClick(1, false);
            EXPECT_EQ(t->sort().toUpper(), q("NOME:D"));
            EXPECT_TRUE(grid.IsIndexCol(1));
            EXPECT_EQ(grid.model()->rowCount(), 1000);
            EXPECT_EQ(cell(grid, 0, 1), q("Nome 999999"));
            grid.TitleClick(1, false);
            EXPECT_EQ(cell(grid, 0, 1), q("Nome 1"));
            EXPECT_EQ(cell(grid, 1, 1), q("Nome 10"));
            EXPECT_LE(t->cachedRows(), t->windowRows());
            d.close();
        }
        host.origin().Connection->ExecSQL(q("DROP TABLE GRANDE_A"));
    }
}

// The search line on the paged table keeps the rows the search keeps in memory: an equal text,
// a part of a text and a number on the server; a day reads the table whole and searches it in
// memory.
TEST_F(PagedViewer, TheSearchLineKeepsTheRowsOfTheSearchInMemory)
{
    for (const Server& sv : kServers) {
        SCOPED_TRACE(sv.name);
        QTemporaryDir dir;
        ImportHost host;
        if (!prepare(host, sv, dir, q("GRANDE_B"), true))
            continue;
        Ui ui({}, registerGridDialogs);
        TExploreTable_Dlg d;
        ASSERT_TRUE(d.OpenFrom(host.origin(), q("GRANDE_B")));
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        TDBGridImport& grid = *d.DBGrid1;
        grid.setCurrentIndex(grid.model()->index(0, 1));
        d.DBGrid1ColEnter();
        QTest::keyClicks(d.SearchBox1, q("Nome 123456"));
        ASSERT_NE(d.Paged(), nullptr);
        EXPECT_EQ(d.Paged()->count(), 1);
        EXPECT_EQ(cell(grid, 0, 0), q("123456"));
        d.SearchBox1->clear();
        EXPECT_EQ(d.Paged()->count(), kRows);

        grid.setCurrentIndex(grid.model()->index(0, 2));
        d.DBGrid1ColEnter();
        QTest::keyClicks(d.SearchBox2, q("96"));
        EXPECT_EQ(d.Paged()->count(), kRows / 97);
        EXPECT_EQ(cell(grid, 0, 0), q("96"));
        d.SearchBox2->clear();

        grid.setCurrentIndex(grid.model()->index(0, 1));
        d.DBGrid1ColEnter();
        d.CheckBox1->setChecked(true);
        d.SearchBox1->setText(q("me 99999"));
        // Rows whose name holds "me 99999": 99999 and 999990..999999.
        ASSERT_NE(d.Paged(), nullptr);
        EXPECT_EQ(d.Paged()->count(), 11);
        d.SearchBox1->clear();
        EXPECT_EQ(d.Paged()->count(), kRows);

        // A day: the servers' dates are not compared as in memory, so the table is read whole
        // and searched in memory; the grid shows it from then on.
        grid.setCurrentIndex(grid.model()->index(0, 3));
        d.DBGrid1ColEnter();
        d.DateTimePicker1->setDate(QDate(2020, 1, 1));
        EXPECT_EQ(d.Paged(), nullptr);
        ASSERT_EQ(grid.dataSet(), &d.Table());
        EXPECT_EQ(d.Table().RecordCount(), kRows / 1000);
        EXPECT_EQ(d.Table().FieldByName(q("ID"))->AsInteger(), 1000);
        d.close();
        host.origin().Connection->ExecSQL(q("DROP TABLE GRANDE_B"));
    }
}

// Rows far past those shown (Ctrl+End or go to record over millions of rows) are shown a step at
// a time, the window served between two steps, and the row reached once they are; a new order
// meanwhile ends the steps where they are. Steps of 1,000 rows over 10,000 stand for steps of a
// million over tens of millions.
TEST_F(PagedViewer, RowsFarPastThoseShownComeInStepsWithTheWindowLive)
{
    QTemporaryDir dir;
    plat::Connection c;
    c.setDriverName(q("SQLite"));
    c.setParamValue(q("Database"), dir.filePath(q("passi.db")));
    c.Open();
    c.ExecSQL(q("CREATE TABLE PASSI (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(30))"));
    c.ExecSQL(q("INSERT INTO PASSI WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                "FROM n WHERE x < 10000) SELECT x, 'Nome ' || x FROM n"));
    if (c.InTransaction())
        c.Commit();
    Ui ui({}, registerGridDialogs);
    plat::PagedTable t(c, q("PASSI"));
    t.Open();
    TDBGridImport grid;
    grid.resize(600, 400);
    grid.setPagedTable(&t);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    plat::PagedTableModel& model = *grid.pagedModel();
    model.setStepRows(1000);
    ASSERT_EQ(model.rowCount(), 1000);

    // Waits (bounded) until the grid stands on row, noting that until then the rows shown grew
    // by one step at most in a turn of the event loop.
    const auto waitFor = [&](int row) {
        int turns = 0;
        int shown = model.rowCount();
        while (grid.currentIndex().row() != row && turns < 10000) {
            QCoreApplication::processEvents();
            // (Once there, the view may fetch a block more below the row.)
            if (grid.currentIndex().row() != row) {
                EXPECT_LE(model.rowCount() - shown, 1000) << "from " << shown;
            }
            shown = model.rowCount();
            ++turns;
        }
        EXPECT_EQ(grid.currentIndex().row(), row);
        EXPECT_GT(turns, 1) << "the rows came in steps";
    };

    // Ctrl+End: one step at once, the rest on later turns, then the last cell.
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_TRUE(model.stepping());
    EXPECT_EQ(model.rowCount(), 2000);
    EXPECT_EQ(grid.currentIndex().row(), 0);
    waitFor(9999);
    EXPECT_FALSE(model.stepping());
    EXPECT_EQ(model.rowCount(), 10000);
    EXPECT_EQ(grid.currentIndex().column(), 1);
    EXPECT_EQ(cell(grid, 9999, 1), q("Nome 10000"));

    // A title click while rows are still being shown: the steps end, the grid stands on the
    // first row of the new order.
    grid.pagedReset();
    grid.showPagedRow(8000);
    ASSERT_TRUE(model.stepping());
    grid.TitleClick(1, false);
    EXPECT_FALSE(model.stepping());
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(model.rowCount(), 1000);
    EXPECT_EQ(grid.currentIndex().row(), 0);
    EXPECT_EQ(cell(grid, 0, 1), q("Nome 9999"));

    // Go to record, in the table's order again.
    t.setSort(QString());
    grid.pagedReset();
    ui->answerText(q("8001"));
    grid.MenuProcess(8);
    EXPECT_TRUE(model.stepping());
    waitFor(8000);
    EXPECT_EQ(cell(grid, 8000, 0), q("8001"));
    grid.setPagedTable(nullptr);
}

} // namespace pagedviewertest
