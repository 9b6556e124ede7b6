// A table of a million rows double-clicked in the table tree of a mapped project, in the main
// window (offscreen): the side keeps its own table (the one a run reads) and the table goes to a
// viewer window, which shows its first rows before the table is read and holds a bounded window
// of them, reaches the last row, keeps an edit while its rows leave memory and the order changes
// twice, and exports every row with the edit in it (read back from the file). On SQLite through
// the destination's tree, on PostgreSQL through the origin's.

#include "app/lib/AppDialogs.h"
#include "app/lib/MainWindow.h"
#include "common/TestSupport.h"
#include "common/WindowUi.h"
#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/SampleProject.h"
#include "grid/core/GridExports.h"
#include "grid/ui/TDBGridImport.h"
#include "grid/ui/TExploreTable_Dlg.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/PagedTable.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "platform/widgets/QtUi.h"
#include "widgets/core/TTreeViewImpCore.h"
#include "widgets/ui/TTreeViewImp.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace treeviewertest {

namespace {

using testsupport::q;

constexpr int kRows = 1000000;

struct Bench {
    Bench()
    {
        plat::installSqliteFilterEvaluator();
        project = SampleProject::write(dir.path(), 12);
        w.show();
        ui->answerFile(project);
        w.action(q("open"))->trigger();
        w.showProjectPages();
    }
    TTreeViewImpCore& tree() { return w.TreeViewImp1->core(); }

    // The table's node among the side's tables (found whatever the letter case).
    QModelIndex tableNode(TreeSide side, const QString& table)
    {
        const QModelIndex tables = tree().section(side, TreeRole::TablesSection);
        for (int i = 0; i < tree().rowCount(tables); ++i) {
            const QModelIndex n = tree().index(i, 0, tables);
            if (tree().captionOf(n).compare(table, Qt::CaseInsensitive) == 0)
                return n;
        }
        return {};
    }

    // The viewer window open now (the one a double click opened), null when none is.
    static TExploreTable_Dlg* viewer()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TExploreTable_Dlg*>(top); d && d->isVisible())
                return d;
        return nullptr;
    }

    testsupport::ScopedFolders folders;
    testsupport::ScopedWindowUi ui { { q("TExploreTable_Dlg") },
        [](plat::QtUi& qt) { registerAppDialogs(qt); } };
    QTemporaryDir dir;
    QString project;
    MainWindow w;
};

// Table (ID key, NAME 'Name <id>', AMOUNT id mod 97) of kRows rows on c; statement is the
// dialect's INSERT ... SELECT of the rows.
void makeTable(plat::Connection& c, const QString& table, const QString& rows)
{
    c.ExecSQL(q("DROP TABLE IF EXISTS ") + table);
    c.ExecSQL(q("CREATE TABLE %1 (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(30), "
                "AMOUNT INTEGER)")
                  .arg(table));
    c.ExecSQL(q("INSERT INTO ") + table + u' ' + rows);
    if (c.InTransaction())
        c.Commit();
}

QString cell(TDBGridImport& grid, int row, int column)
{
    return grid.model()->data(grid.model()->index(row, column)).toString();
}

// Double-clicks table on side and browses it in the viewer that opens; the side's own grid
// shows the same rows before and after.
void browse(Bench& b, TreeSide side, const QString& table)
{
    TImporter& imp = side == TreeSide::Origin ? *b.w.ImporterOrg : *b.w.ImporterDest;
    TDBGridImport& sideGrid = side == TreeSide::Origin ? *b.w.GridOrg : *b.w.DBGridDest;
    const QString sideTable = imp.TableName;
    const plat::DataSet* sideRows = sideGrid.dataSet();
    const int sideCount = sideRows && sideRows->Active() ? sideRows->RecordCount() : -1;

    ASSERT_TRUE(b.tree().Mapped());
    const QModelIndex node = b.tableNode(side, table);
    ASSERT_TRUE(node.isValid()) << table.toStdString();
    b.tree().DoubleClick(node, false);
    QPointer<TExploreTable_Dlg> d = Bench::viewer();
    ASSERT_TRUE(d) << "no viewer window opened";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d));

    // The side's table is the one it had.
    EXPECT_EQ(imp.TableName, sideTable);
    EXPECT_EQ(sideGrid.dataSet(), sideRows);
    if (sideRows && sideRows->Active()) {
        EXPECT_EQ(sideRows->RecordCount(), sideCount);
    }

    // The first block alone was read; the viewer opens at its first row.
    plat::PagedTable* t = d->Paged();
    ASSERT_NE(t, nullptr) << "the viewer read the table whole";
    TDBGridImport& grid = *d->DBGrid1;
    ASSERT_EQ(grid.pagedTable(), t);
    EXPECT_EQ(t->blocksRead(), 1);
    EXPECT_EQ(grid.model()->rowCount(), t->blockRows());
    const int name = t->fieldIndex(q("NAME"));
    ASSERT_GE(name, 0);
    EXPECT_EQ(cell(grid, 0, name), q("Name 1"));
    EXPECT_EQ(grid.currentIndex().row(), 0);
    EXPECT_EQ(grid.TopRow(), 0);

    // A window of two blocks: the edited row's block leaves memory as the view moves on.
    t->setWindowRows(2 * t->blockRows());
    ASSERT_TRUE(grid.model()->setData(grid.model()->index(4, name), q("CAMBIATO")));
    EXPECT_EQ(cell(grid, 4, name), q("CAMBIATO"));

    // 100,000 rows away, then Ctrl+End to the last row.
    grid.showPagedRow(100004);
    EXPECT_EQ(grid.currentIndex().row(), 100004);
    EXPECT_EQ(cell(grid, 100004, name), q("Name 100005"));
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(grid.currentIndex().row(), kRows - 1);
    EXPECT_EQ(cell(grid, kRows - 1, name), q("Name 1000000"));
    EXPECT_FALSE(t->cached(4));
    EXPECT_LE(t->cachedRows(), t->windowRows());

    // Two title clicks: descending, then ascending (texts by their characters' codes).
    grid.TitleClick(name, false);
    EXPECT_EQ(cell(grid, 0, name), q("Name 999999"));
    grid.TitleClick(name, false);
    EXPECT_EQ(cell(grid, 0, name), q("Name 1"));
    EXPECT_EQ(cell(grid, 1, name), q("Name 10"));
    EXPECT_EQ(t->editCount(), 1);

    // The export writes every row in the order shown, the edit in its place.
    const QString file = b.dir.filePath(q("browsed.csv"));
    GridExports::ExportCSV(*t, file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    int lines = 0;
    QByteArray second, edited;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        if (line.isEmpty())
            continue;
        if (lines == 2)
            second = line;
        if (line.startsWith("5;"))
            edited = line;
        ++lines;
    }
    EXPECT_EQ(lines, kRows + 1); // the names, then every row
    EXPECT_EQ(second, "10;Name 10;10");
    EXPECT_EQ(edited, "5;CAMBIATO;5");

    d->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(d) << "the viewer is freed when closed";
}

} // namespace

TEST(TreeViewer, AMappedProjectBrowsesAMillionRowSqliteTableAtOnce)
{
    Bench b;
    // The sample's destination database.
    {
        plat::Connection c;
        c.setDriverName(q("SQLite"));
        c.setParamValue(q("Database"), b.dir.filePath(q("sample.sqlite")));
        c.Open();
        makeTable(c, q("BIG"),
            q("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < %1) "
              "SELECT x, 'Name ' || x, x % 97 FROM n")
                .arg(kRows));
    }
    b.tree().UpdateDest();
    browse(b, TreeSide::Destination, q("BIG"));
}

TEST(TreeViewer, AMappedProjectBrowsesAMillionRowPostgresTableAtOnce)
{
    const auto s = testsupport::serverSettings(q("PG"));
    SKIP_OR_FAIL_WITHOUT(s, "PG");
    Bench b;
    TImporter& org = *b.w.ImporterOrg;
    auto* kinds = dynamic_cast<ChoiceListModel*>(org.GetOrgDriver());
    ASSERT_TRUE(kinds && kinds->choose(q("PostgreSQL Native")));
    org.TipoDriver = q("PostgreSQL Native");
    plat::Connection& c = *org.Connection;
    c.Close();
    c.setParamValue(q("Server"), s->host);
    c.setParamValue(q("Port"), QString::number(s->port));
    c.setParamValue(q("Database"), s->database);
    c.setParamValue(q("User_Name"), s->user);
    c.setParamValue(q("Password"), s->password);
    c.Open();
    makeTable(c, q("tree_big"),
        q("SELECT x, 'Name ' || x, x % 97 FROM generate_series(1, %1) AS g(x)").arg(kRows));
    makeTable(c, q("tree_small"), q("VALUES (1, 'Uno', 1), (2, 'Due', 2)"));
    org.RefreshTableList();
    // The origin's own table, whose fields the project maps.
    org.TableName = q("tree_small");
    org.OpenTable(q("tree_small"), nullptr, -1, true);
    b.tree().UpdateOrg();
    browse(b, TreeSide::Origin, q("tree_big"));
    for (const char* table : { "tree_big", "tree_small" })
        c.ExecSQL(q("DROP TABLE ") + q(table));
    if (c.InTransaction())
        c.Commit();
}

} // namespace treeviewertest
