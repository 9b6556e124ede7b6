// A large query result in the query editor, driven offscreen on SQLite, PostgreSQL, MariaDB and
// Firebird: its first rows are in the grid while the rest is still being read (the window's
// event loop running), the whole result arrives in order, and the editor's grid and the result
// window hold it once (one storage); Stop pressed while the rows arrive ends the read, leaves
// the grid empty with the run's message, and the next run gives its rows; while the rows arrive
// no command of the grid (its menu, a title's sort) acts on the part shown.

#include "common/WindowUi.h"
#include "endpoints/core/TImporter.h"
#include "grid/ui/TDBGridImport.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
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

} // namespace queryresultgriduitest
