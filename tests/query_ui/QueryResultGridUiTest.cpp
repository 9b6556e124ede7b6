// A large query result in the query editor, driven offscreen on SQLite, PostgreSQL, MariaDB and
// Firebird: its first rows are in the grid while the rest is still being read (the window's
// event loop running), the whole result arrives in order, and the editor's grid and the result
// window hold it once (one storage); Stop pressed while the rows arrive ends the read, leaves
// the grid empty with the run's message, and the next run gives its rows; while the rows arrive
// no command of the grid (its menu, a title's sort) acts on the part shown.

#include "common/WindowUi.h"
#include "endpoints/core/TImporter.h"
#include "grid/core/GridExports.h"
#include "grid/ui/TDBGridImport.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/PagedTable.h"
#include "platform/db/Query.h"
#include "platform/db/ResultSpill.h"
#include "platform/sys/Folders.h"
#include "project/core/TImportManager.h"
#include "query/QueryTestSupport.h"
#include "query/core/QueryEditorPresenter.h"
#include "query/core/TQueryManagerQV.h"
#include "query/ui/QueryEditorDialogs.h"
#include "query/ui/TChildQuery.h"
#include "query/ui/TQueryEdiitor_dlg.h"
#include "sql/ui/TSynMemoSQL.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace queryresultgriduitest {

using querytest::Server;

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

constexpr int kRows = 60000;

struct ResultServer {
    Server server;
    const char* tipoDriver;
    // Fills table %1 (x, t) with the rows 1..%2, t being 'r' followed by x.
    const char* fill;
};

const ResultServer kServers[] = {
    { { "SQLite", nullptr, "SQLite" }, "SQLLite Native",
        "INSERT INTO %1 WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
        "WHERE x < %2) SELECT x, 'r' || x FROM c" },
    { { "PostgreSQL", "PG", "PG" }, "PostgreSQL Native",
        "INSERT INTO %1 SELECT g, 'r' || g FROM generate_series(1, %2) AS g" },
    { { "MariaDB", "MARIADB", "MySQL" }, "MYSQL Native",
        "INSERT INTO %1 SELECT seq, CONCAT('r', seq) FROM seq_1_to_%2" },
    // Firebird's recursion stops at 1,024 levels: thousands times a thousand.
    { { "Firebird", "FB", "FB" }, "Firebird Native",
        "INSERT INTO %1 WITH RECURSIVE c(x) AS (SELECT 0 FROM RDB$DATABASE UNION ALL "
        "SELECT x + 1 FROM c WHERE x < 999) SELECT a.x * 1000 + b.x + 1, "
        "'r' || (a.x * 1000 + b.x + 1) FROM c a, c b WHERE a.x < %2 / 1000" },
};

class ResultGridOnServer : public ::testing::TestWithParam<ResultServer> {
protected:
    void SetUp() override
    {
        const Server& s = GetParam().server;
        if (!querytest::openServer(s, conn, dir.path())) {
            SKIP_OR_FAIL_WITHOUT(std::optional<int>(), s.server);
        }
        big = q("rg_big_") + QString::number(QRandomGenerator::global()->bounded(100000, 999999));
        conn.ExecSQL(q("CREATE TABLE %1 (x INTEGER NOT NULL PRIMARY KEY, t VARCHAR(20))").arg(big));
        conn.ExecSQL(q(GetParam().fill).arg(big).arg(kRows));
        imp.Connection = &conn;
        imp.MasterDriver = q("CON");
        imp.TipoDriver = q(GetParam().tipoDriver);
        imp.GetTableNames();
        imp.NewQuery(QString());
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* e = qobject_cast<TQueryEdiitor_dlg*>(w); e && e->isVisible())
                dlg = e;
        ASSERT_NE(dlg, nullptr);
        dlg->ImportManager = &project;
        dlg->presenter().RecentFile = dir.filePath(q("qlist.ini"));
        dlg->StartUp();
        dlg->PageControl1->setCurrentIndex(1);
    }
    void TearDown() override
    {
        delete dlg;
        imp.Connection = nullptr;
        if (!conn.Connected() || big.isEmpty())
            return;
        try {
            conn.ExecSQL(q("DROP TABLE ") + big);
        } catch (const plat::Error&) {
        }
    }
    void run(const QString& text)
    {
        dlg->Memo1->setFocus();
        dlg->Memo1->setText(text);
        QTest::mouseClick(dlg->ButtonEsegui, Qt::LeftButton);
    }
    plat::DataSet* result() const { return dlg->QueryManagerQV1().GetQuery(); }

    QTemporaryDir dir;
    plat::Connection conn;
    TImporter imp;
    TImportManager project;
    TQueryEdiitor_dlg* dlg = nullptr;
    QString big;
    testsupport::ScopedWindowUi ui { { q("TQueryEdiitor_dlg") }, registerQueryEditorDialogs };
};

} // namespace

TEST_P(ResultGridOnServer, TheFirstRowsShowWhileTheRestIsReadAndTheResultIsHeldOnce)
{
    // Looks at the window each time its event loop runs during the run.
    bool seenEarly = false;
    QString firstCell;
    int readThen = 0;
    QTimer look;
    look.setInterval(0);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (seenEarly || !dlg->presenter().Running() || !dlg->GridOrg->model())
            return;
        if (dlg->GridOrg->model()->rowCount() == 0)
            return;
        seenEarly = true;
        firstCell = dlg->GridOrg->model()->index(0, 0).data().toString();
        readThen = result() ? result()->RecordCount() : 0;
        EXPECT_TRUE(dlg->ButtonStop->isEnabled());
    });
    look.start();
    run(q("SELECT x, t FROM %1 ORDER BY x").arg(big));
    look.stop();
    ASSERT_TRUE(seenEarly) << "no row was in the grid before the run ended";
    EXPECT_EQ(firstCell, q("1"));
    EXPECT_LT(readThen, kRows) << "the rows shown early were the whole result";
    ASSERT_NE(result(), nullptr);
    ASSERT_TRUE(result()->Active());
    ASSERT_EQ(result()->RecordCount(), kRows);
    // The whole result, in its order, read back from the result window's table.
    ASSERT_EQ(dlg->ChildQueries().size(), 1u);
    TChildQuery* child = dlg->ChildQueries().begin()->second;
    plat::MemTable& shown = child->FDMemTable1();
    ASSERT_EQ(shown.RecordCount(), kRows);
    int expected = 1;
    bool inOrder = true;
    for (shown.First(); !shown.Eof(); shown.Next(), ++expected)
        if (shown.Fields(0)->AsInteger() != expected
            || shown.Fields(1)->AsString() != q("r") + QString::number(expected))
            inOrder = false;
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(expected, kRows + 1);
    // One result, one storage: the editor's grid and the result window share it.
    EXPECT_EQ(shown.store(), result()->store());
    EXPECT_FALSE(conn.lentToWorker());
}

TEST_P(ResultGridOnServer, AnOrderTheGridKeptAppliesToTheWholeNextResult)
{
    run(q("SELECT x, t FROM %1").arg(big));
    ASSERT_EQ(result()->RecordCount(), kRows);
    dlg->GridOrg->TitleClick(0, false);
    const QString order = result()->IndexFieldNames();
    const QString first = dlg->GridOrg->model()->index(0, 0).data().toString();
    ASSERT_FALSE(order.isEmpty());
    run(q("SELECT x, t FROM %1").arg(big));
    ASSERT_EQ(result()->RecordCount(), kRows);
    EXPECT_EQ(result()->IndexFieldNames(), order);
    EXPECT_EQ(dlg->GridOrg->model()->index(0, 0).data().toString(), first);
}

TEST_P(ResultGridOnServer, WhileTheRowsArriveNoGridCommandActsOnThePartShown)
{
    bool tried = false;
    bool menuShown = true;
    QString sortedBy = q("?");
    QTimer look;
    look.setInterval(0);
    QObject::connect(&look, &QTimer::timeout, [&] {
        TDBGridImport* grid = dlg->GridOrg;
        if (tried || !dlg->presenter().Running() || !grid->model()
            || grid->model()->rowCount() == 0)
            return;
        tried = true;
        // The command menu (an export, a fill, a find would read only the rows in so far).
        QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, QPoint(20, 10));
        menuShown = grid->CommandMenu() && grid->CommandMenu()->isVisible();
        // A title's sort.
        QHeaderView* header = grid->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(0) + 8, header->height() / 2));
        sortedBy = result()->IndexFieldNames();
    });
    look.start();
    run(q("SELECT x, t FROM %1 ORDER BY x").arg(big));
    look.stop();
    ASSERT_TRUE(tried);
    EXPECT_FALSE(menuShown);
    EXPECT_EQ(sortedBy, QString());
    // The whole result, in its order: the click changed nothing.
    ASSERT_EQ(result()->RecordCount(), kRows);
    result()->Last();
    EXPECT_EQ(result()->Fields(0)->AsInteger(), kRows);
    // Once it is all there, the commands are the grid's again.
    QTest::mouseClick(dlg->GridOrg->viewport(), Qt::RightButton, {}, QPoint(20, 10));
    ASSERT_NE(dlg->GridOrg->CommandMenu(), nullptr);
    EXPECT_TRUE(dlg->GridOrg->CommandMenu()->isVisible());
    dlg->GridOrg->CommandMenu()->hide();
}

TEST_P(ResultGridOnServer, StopWhileTheRowsArriveLeavesTheGridEmptyWithTheRunsMessage)
{
    bool stopped = false;
    QTimer look;
    look.setInterval(0);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (stopped || !dlg->presenter().Running() || !dlg->GridOrg->model()
            || dlg->GridOrg->model()->rowCount() == 0)
            return;
        stopped = true;
        QTest::mouseClick(dlg->ButtonStop, Qt::LeftButton);
    });
    look.start();
    run(q("SELECT x, t FROM %1 ORDER BY x").arg(big));
    look.stop();
    ASSERT_TRUE(stopped);
    EXPECT_FALSE(dlg->presenter().Running());
    ASSERT_FALSE(dlg->presenter().LastLog.isEmpty());
    EXPECT_EQ(dlg->presenter().LastLog.last(), q("Esecuzione interrotta dopo 0 istruzioni su 1"));
    for (const auto& question : ui->questions())
        EXPECT_NE(question.kind, plat::ScriptedUi::Kind::Error) << question.text.toStdString();
    // No part of the result passes for it.
    EXPECT_TRUE(dlg->ChildQueries().empty());
    EXPECT_EQ(dlg->GridOrg->model()->rowCount(), 0);
    EXPECT_TRUE(result() == nullptr || !result()->Active());
    EXPECT_FALSE(conn.lentToWorker());
    EXPECT_TRUE(dlg->ButtonEsegui->isEnabled());
    // The connection runs the next statement as usual.
    run(q("SELECT t FROM %1 WHERE x <= 3 ORDER BY x").arg(big));
    ASSERT_NE(result(), nullptr);
    ASSERT_TRUE(result()->Active());
    EXPECT_EQ(result()->RecordCount(), 3);
    EXPECT_EQ(dlg->GridOrg->model()->index(2, 0).data().toString(), q("r3"));
}

INSTANTIATE_TEST_SUITE_P(Servers, ResultGridOnServer, ::testing::ValuesIn(kServers),
    [](const ::testing::TestParamInfo<ResultServer>& info) {
        return std::string(info.param.server.name);
    });

// A result past the bound of rows kept in memory goes to a file of the session as it is read,
// and the grid browses it from there a block at a time: every command reaches every row, the
// rows in memory stay within the bound, and the file is private and goes with the result.
using ResultPastTheBound = ResultGridOnServer;

namespace {

constexpr int kBound = 5000;

QString cellOf(const QAbstractItemModel& m, int row, int column)
{
    return m.data(m.index(row, column)).toString();
}

// The spilled results' files of this session.
QStringList spillFiles()
{
    return QDir(plat::Folders::tempDir()).entryList({ q("result-*.db") }, QDir::Files);
}

} // namespace

TEST_P(ResultPastTheBound, EveryCommandReachesEveryRowWithTheRowsInMemoryWithinTheBound)
{
    TQueryManagerQV& model = dlg->QueryManagerQV1();
    model.ResultRows = kBound;
    int most = 0;
    QTimer look;
    look.setInterval(0);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (model.MemTable && model.MemTable->Active())
            most = std::max(most, model.MemTable->RecordCount());
    });
    look.start();
    run(q("SELECT x, t FROM %1 ORDER BY x").arg(big));
    look.stop();
    ASSERT_NE(model.Spilled, nullptr);
    EXPECT_GT(most, 0);
    EXPECT_LE(most, kBound);
    EXPECT_TRUE(result() == nullptr || !result()->Active());
    TDBGridImport& grid = *dlg->GridOrg;
    plat::PagedTable* t = grid.pagedTable();
    ASSERT_EQ(t, &model.Spilled->table());
    // The file is the user's alone.
    const QString file = model.Spilled->spill()->fileName();
    ASSERT_TRUE(QFileInfo::exists(file));
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
        | QFileDevice::WriteOther;
    EXPECT_EQ(QFile::permissions(file) & others, QFileDevice::Permissions());
    EXPECT_EQ(cellOf(*grid.model(), 0, 1), q("r1"));
    EXPECT_EQ(grid.currentIndex().row(), 0);

    // "Info n.record", go to a record, the last row.
    grid.MenuProcess(6);
    ASSERT_FALSE(ui->questions().empty());
    EXPECT_EQ(ui->questions().back().text, QString::number(kRows));
    ui->answerText(q("45678"));
    grid.MenuProcess(8);
    EXPECT_EQ(grid.currentIndex().row(), 45677);
    EXPECT_EQ(cellOf(*grid.model(), 45677, 0), q("45678"));
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(grid.currentIndex().row(), kRows - 1);
    EXPECT_EQ(cellOf(*grid.model(), kRows - 1, 1), q("r") + QString::number(kRows));
    EXPECT_LE(t->cachedRows(), kBound);

    // Find reaches the last rows.
    const std::optional<int> found
        = t->find(1, 0, [](const QString& text) { return text == q("r59999"); });
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, 59998);

    // The commands that work on the rows in memory are off, each with its reason, and so is
    // the column fill (the rows are read-only); the others reach every row.
    const std::vector<GridMenuItem> menu = grid.core().CommandMenuItems();
    for (const int tag : { 1, 7, 13, 16, 17, 18 }) {
        EXPECT_FALSE(menu[size_t(tag)].enabled) << tag;
        EXPECT_FALSE(menu[size_t(tag)].tip.isEmpty()) << tag;
    }
    for (const int tag : { 2, 4, 5, 6, 8, 9, 10 })
        EXPECT_TRUE(menu[size_t(tag)].enabled) << tag;
    EXPECT_FALSE(grid.core().ColumnMenuItems()[5].enabled);

    // The export writes every row, read back.
    const QString csv = dir.filePath(q("result.csv"));
    GridExports::ExportCSV(*t, csv);
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    int lines = 0;
    int inOrder = 0;
    QByteArray last;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        if (line.isEmpty())
            continue;
        if (lines > 0 && line == QByteArray::number(lines) + ";r" + QByteArray::number(lines))
            ++inOrder;
        last = line;
        ++lines;
    }
    EXPECT_EQ(lines, kRows + 1);
    EXPECT_EQ(inOrder, kRows);
    EXPECT_EQ(last, QByteArray::number(kRows) + ";r" + QByteArray::number(kRows));

    // The result window browses the same file in an order of its own.
    ASSERT_EQ(dlg->ChildQueries().size(), 1u);
    TChildQuery* child = dlg->ChildQueries().begin()->second;
    plat::PagedTable* mine = child->GridOrg->pagedTable();
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(mine, t);
    EXPECT_EQ(mine->count(), kRows);
    child->GridOrg->TitleClick(1, false);
    EXPECT_EQ(cellOf(*child->GridOrg->model(), 0, 1), q("r9999"));
    // The editor's order is its own (its first block, which the jump to the end pushed out of
    // memory, read again).
    EXPECT_EQ(t->sort(), QString());
    EXPECT_EQ(t->displayText(0, 1), q("r1"));
    EXPECT_LE(mine->cachedRows(), kBound);

    // The next run lets the file go once nothing shows it.
    delete child;
    run(q("SELECT t FROM %1 WHERE x <= 3 ORDER BY x").arg(big));
    EXPECT_EQ(model.Spilled, nullptr);
    EXPECT_EQ(grid.pagedTable(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(file));
    ASSERT_NE(result(), nullptr);
    EXPECT_EQ(result()->RecordCount(), 3);
    EXPECT_EQ(cellOf(*grid.model(), 2, 0), q("r3"));
}

TEST_P(ResultPastTheBound, ASortOfTheFileGivesTheMemorySortsOrder)
{
    // Letter case, accents, NULLs, equal values and an empty text.
    const char* values[] = { "b", "B", "a", "A", "\xc3\xa9", "e", "\xc3\x89", nullptr, "Zeta",
        "zeta", "\xc3\xa0", "", "ab", nullptr, "a", "E" };
    const QString cases
        = q("rg_cases_") + QString::number(QRandomGenerator::global()->bounded(100000, 999999));
    conn.ExecSQL(q("CREATE TABLE %1 (x INTEGER NOT NULL PRIMARY KEY, t VARCHAR(20))").arg(cases));
    struct Drop {
        plat::Connection& c;
        QString table;
        ~Drop()
        {
            try {
                c.ExecSQL(q("DROP TABLE ") + table);
            } catch (const plat::Error&) {
            }
        }
    } drop { conn, cases };
    int x = 0;
    for (const char* v : values)
        conn.ExecSQL(q("INSERT INTO %1 (x, t) VALUES (?, ?)").arg(cases),
            { ++x, v ? QVariant(q(v)) : QVariant(QMetaType(QMetaType::QString)) });
    if (conn.InTransaction())
        conn.Commit();
    TQueryManagerQV& model = dlg->QueryManagerQV1();
    model.FirstRows = 2;
    model.FillRows = 2;
    const QString text = q("SELECT x, t FROM %1 ORDER BY x").arg(cases);
    // In the file: a title's first click sorts descending, the second ascending.
    model.ResultRows = 3;
    run(text);
    ASSERT_NE(model.Spilled, nullptr);
    TDBGridImport& grid = *dlg->GridOrg;
    std::vector<std::pair<QString, QStringList>> sorted;
    for (int click = 0; click < 2; ++click) {
        grid.TitleClick(1, false);
        plat::PagedTable& t = *grid.pagedTable();
        QStringList rows;
        for (int row = 0; row < t.count(); ++row)
            rows << t.value(row, 0).toString();
        sorted.emplace_back(t.sort(), rows);
    }
    ASSERT_EQ(sorted.size(), 2u);
    EXPECT_TRUE(sorted[0].first.endsWith(q(":D"), Qt::CaseInsensitive))
        << sorted[0].first.toStdString();
    EXPECT_FALSE(sorted[1].first.endsWith(q(":D"), Qt::CaseInsensitive));
    // In memory, the same sorts of the same rows.
    model.ResultRows = 1000;
    run(text);
    ASSERT_EQ(model.Spilled, nullptr);
    ASSERT_NE(result(), nullptr);
    // The order the grid showed is kept for the next result, as in memory.
    EXPECT_EQ(result()->IndexFieldNames(), sorted[1].first);
    for (const auto& [sort, fromFile] : sorted) {
        SCOPED_TRACE(sort.toStdString());
        result()->setIndexFieldNames(sort);
        QStringList inMemory;
        for (result()->First(); !result()->Eof(); result()->Next())
            inMemory << result()->Fields(0)->AsString();
        EXPECT_EQ(inMemory.size(), int(std::size(values)));
        EXPECT_EQ(fromFile, inMemory);
    }
}

TEST_P(ResultPastTheBound, StopWhileTheRowsGoToTheFileEndsTheReadAndRemovesTheFile)
{
    TQueryManagerQV& model = dlg->QueryManagerQV1();
    model.ResultRows = kBound;
    const QStringList before = spillFiles();
    bool stopped = false;
    QTimer look;
    look.setInterval(0);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (stopped || !dlg->presenter().Running() || spillFiles() == before)
            return;
        stopped = true;
        QTest::mouseClick(dlg->ButtonStop, Qt::LeftButton);
    });
    look.start();
    run(q("SELECT x, t FROM %1 ORDER BY x").arg(big));
    look.stop();
    ASSERT_TRUE(stopped) << "the run ended before its rows went to a file";
    ASSERT_FALSE(dlg->presenter().LastLog.isEmpty());
    EXPECT_EQ(dlg->presenter().LastLog.last(), q("Esecuzione interrotta dopo 0 istruzioni su 1"));
    EXPECT_EQ(model.Spilled, nullptr);
    EXPECT_EQ(dlg->GridOrg->pagedTable(), nullptr);
    EXPECT_EQ(dlg->GridOrg->model()->rowCount(), 0);
    EXPECT_TRUE(dlg->ChildQueries().empty());
    EXPECT_EQ(spillFiles(), before);
    EXPECT_FALSE(conn.lentToWorker());
}

INSTANTIATE_TEST_SUITE_P(Servers, ResultPastTheBound, ::testing::ValuesIn(kServers),
    [](const ::testing::TestParamInfo<ResultServer>& info) {
        return std::string(info.param.server.name);
    });

} // namespace queryresultgriduitest
