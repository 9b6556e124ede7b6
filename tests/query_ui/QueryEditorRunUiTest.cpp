// The query editor's runs driven offscreen on SQLite, PostgreSQL, MariaDB and Firebird: a text of
// two statements with a query variable from the "Variabili" page and a project variable gives two
// numbered result windows, captioned with the text that ran, tiled side by side, their rows read
// from their grids; the Stop button pressed between pieces ends the run, and pressed during one
// long statement (the window's event loop running meanwhile) cancels it; the record-limit menu of
// "Esegui F9" shows the first 20 records; "Salva tutto" keeps the variables in the project and
// "Query Recenti" gives the typed text back.

#include "common/WindowUi.h"
#include "endpoints/core/TImporter.h"
#include "grid/ui/TDBGridImport.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "project/core/TImportManager.h"
#include "query/QueryTestSupport.h"
#include "query/core/QueryEditorPresenter.h"
#include "query/core/QueryRunPlan.h"
#include "query/core/TQueryManagerQV.h"
#include "query/ui/QueryEditorDialogs.h"
#include "query/ui/TChildQuery.h"
#include "query/ui/TQueryEdiitor_dlg.h"
#include "sql/ui/TSynMemoSQL.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace queryeditorrunuitest {

using querytest::Server;

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

QStringList gridColumn(TDBGridImport* grid, int column)
{
    QStringList values;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        values << grid->model()->index(r, column).data().toString();
    return values;
}

struct RunServer {
    Server server;
    const char* tipoDriver;
    // A query that would run far longer than the test waits.
    const char* longQuery;
};

const RunServer kServers[] = {
    { { "SQLite", nullptr, "SQLite" }, "SQLLite Native",
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000000000) "
        "SELECT count(*) FROM c" },
    { { "PostgreSQL", "PG", "PG" }, "PostgreSQL Native", "SELECT pg_sleep(60)" },
    { { "MariaDB", "MARIADB", "MySQL" }, "MYSQL Native", "SELECT SLEEP(60)" },
    { { "Firebird", "FB", "FB" }, "Firebird Native",
        "SELECT COUNT(*) FROM RDB$FIELDS A, RDB$FIELDS B, RDB$FIELDS C, RDB$FIELDS D" },
};

class EditorRunOnServer : public ::testing::TestWithParam<RunServer> {
protected:
    void SetUp() override
    {
        const Server& s = GetParam().server;
        if (!querytest::openServer(s, conn, dir.path())) {
            SKIP_OR_FAIL_WITHOUT(std::optional<int>(), s.server);
        }
        const QString n = QString::number(QRandomGenerator::global()->bounded(100000, 999999));
        cli = q("r81b_cli_") + n;
        num = q("r81b_num_") + n;
        conn.ExecSQL(
            q("CREATE TABLE %1 (id INTEGER NOT NULL PRIMARY KEY, nome VARCHAR(20))").arg(cli));
        conn.ExecSQL(q("INSERT INTO %1 VALUES (1, 'Rossi')").arg(cli));
        conn.ExecSQL(q("INSERT INTO %1 VALUES (2, 'Bianchi')").arg(cli));
        conn.ExecSQL(q("INSERT INTO %1 VALUES (12, 'Verdi')").arg(cli));
        conn.ExecSQL(q("CREATE TABLE %1 (x INTEGER NOT NULL PRIMARY KEY)").arg(num));
        // One row a statement: Firebird has no list of rows after VALUES.
        for (int i = 1; i <= 30; ++i)
            conn.ExecSQL(q("INSERT INTO %1 VALUES (%2)").arg(num).arg(i));
        imp.Connection = &conn;
        imp.MasterDriver = q("CON");
        imp.TipoDriver = q(GetParam().tipoDriver);
        imp.GetTableNames();
        project.AddVarSost(q("[CODE]=12;code of the branch"));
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
        if (!conn.Connected())
            return;
        for (const QString& t : { cli, num }) {
            try {
                conn.ExecSQL(q("DROP TABLE ") + t);
            } catch (const plat::Error&) {
            }
        }
    }
    // A line added on the "Variabili" page with its edits and "+".
    void addVariable(const char* key, const char* value)
    {
        dlg->Key->setText(q(key));
        dlg->rValue->setText(q(value));
        for (QPushButton* b : dlg->findChildren<QPushButton*>())
            if (b->text() == q("+"))
                QTest::mouseClick(b, Qt::LeftButton);
    }
    void type(const QString& text)
    {
        dlg->Memo1->setFocus();
        dlg->Memo1->setText(text);
    }
    int count(const QString& sql)
    {
        plat::Query query(&conn);
        query.Open(sql);
        return query.Fields(0)->AsInteger();
    }

    QTemporaryDir dir;
    plat::Connection conn;
    TImporter imp;
    TImportManager project;
    TQueryEdiitor_dlg* dlg = nullptr;
    QString cli, num;
    testsupport::ScopedWindowUi ui { { q("TQueryEdiitor_dlg") }, registerQueryEditorDialogs };
};

} // namespace

TEST_P(EditorRunOnServer, TwoStatementsWithVariablesGiveTwoNumberedTiledWindows)
{
    addVariable("MAXID", "2");
    ASSERT_EQ(dlg->VariableLines(), QStringList { q("MAXID=2") });
    const QString typed = q("SELECT nome FROM %1 WHERE id <= <MAXID> ORDER BY id;\n"
                            "SELECT nome FROM %1 WHERE id = [CODE]")
                              .arg(cli);
    type(typed);
    QTest::mouseClick(dlg->ButtonEsegui, Qt::LeftButton);
    ASSERT_EQ(dlg->ChildQueries().size(), 2u);
    TChildQuery* first = dlg->ChildQueries().at(0);
    TChildQuery* second = dlg->ChildQueries().at(1);
    EXPECT_EQ(first->windowTitle(), q("SELECT nome FROM %1 WHERE id <= 2 ORDER BY id").arg(cli));
    EXPECT_EQ(second->windowTitle(), q("SELECT nome FROM %1 WHERE id = 12").arg(cli));
    EXPECT_EQ(gridColumn(first->GridOrg, 0), QStringList({ q("Rossi"), q("Bianchi") }));
    EXPECT_EQ(gridColumn(second->GridOrg, 0), QStringList { q("Verdi") });
    // Tiled: side by side, each half of the editor's width, both shown.
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    // (The offscreen platform may move a window by its frame margin once it is shown.)
    const int margin = 4;
    EXPECT_NEAR(first->geometry().top(), second->geometry().top(), margin);
    EXPECT_NEAR(
        second->geometry().left(), first->geometry().left() + first->geometry().width(), margin);
    EXPECT_EQ(first->geometry().width(), dlg->frameGeometry().width() / 2);
    EXPECT_EQ(second->geometry().width(), dlg->frameGeometry().width() / 2);
    // A second run of several statements closes the windows first and numbers from 0.
    QTest::mouseClick(dlg->ButtonEsegui, Qt::LeftButton);
    ASSERT_EQ(dlg->ChildQueries().size(), 2u);
    EXPECT_EQ(dlg->ChildQueries().begin()->first, 0);
    // "Salva tutto" keeps the page's lines in the project.
    QTest::mouseClick(dlg->SaveAll, Qt::LeftButton);
    EXPECT_EQ(queryrun::LoadVariables(project), QStringList { q("MAXID=2") });
    // "Query Recenti" lists the text as typed; choosing it puts it back.
    type(q("SELECT 1"));
    emit dlg->QueryRecenti->aboutToShow();
    ASSERT_FALSE(dlg->QueryRecenti->actions().isEmpty());
    QAction* recent = dlg->QueryRecenti->actions().first();
    EXPECT_EQ(recent->toolTip(), typed);
    recent->trigger();
    EXPECT_EQ(dlg->Memo1->text(), typed);
}

TEST_P(EditorRunOnServer, StopBetweenPiecesEndsTheRun)
{
    type(q("INSERT INTO %1 VALUES (40, 'a'); INSERT INTO %1 VALUES (41, 'b'); SELECT nome FROM "
           "%1")
             .arg(cli));
    // The user presses Stop while the window paints after the first piece.
    const auto paint = dlg->presenter().KeepPainting;
    int painted = 0;
    dlg->presenter().KeepPainting = [&] {
        if (++painted == 2) {
            EXPECT_TRUE(dlg->ButtonStop->isEnabled());
            QTest::mouseClick(dlg->ButtonStop, Qt::LeftButton);
        }
        paint();
    };
    EXPECT_FALSE(dlg->Esegui());
    EXPECT_EQ(count(q("SELECT COUNT(*) FROM %1 WHERE id = 40").arg(cli)), 1);
    EXPECT_EQ(count(q("SELECT COUNT(*) FROM %1 WHERE id = 41").arg(cli)), 0);
    EXPECT_TRUE(dlg->ChildQueries().empty());
    EXPECT_FALSE(dlg->ButtonStop->isEnabled());
    EXPECT_TRUE(dlg->ButtonEsegui->isEnabled());
    EXPECT_EQ(dlg->presenter().LastLog.size(), 1);
}

TEST_P(EditorRunOnServer, StopDuringALongStatementCancelsItWhileTheWindowPaints)
{
    type(q(GetParam().longQuery));
    // A timer of this thread fires while the statement runs (the event loop runs), finds the
    // window waiting with only Stop to press, and presses it.
    int ticks = 0;
    bool stopped = false;
    QTimer tick;
    tick.setInterval(100);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        ++ticks;
        if (stopped || !conn.statementRunning())
            return;
        stopped = true;
        EXPECT_TRUE(dlg->presenter().Running());
        EXPECT_TRUE(dlg->ButtonStop->isEnabled());
        EXPECT_FALSE(dlg->ButtonEsegui->isEnabled());
        EXPECT_FALSE(dlg->SidePanel->isEnabled());
        EXPECT_FALSE(dlg->PageControl1->isEnabled());
        QTest::mouseClick(dlg->ButtonStop, Qt::LeftButton);
    });
    tick.start();
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(dlg->ButtonEsegui, Qt::LeftButton);
    tick.stop();
    EXPECT_TRUE(stopped) << "the window's event loop did not run during the statement";
    // Well before the statement's own end.
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_FALSE(dlg->presenter().Running());
    ASSERT_FALSE(dlg->presenter().LastLog.isEmpty());
    EXPECT_EQ(dlg->presenter().LastLog.last(), q("Esecuzione interrotta dopo 0 istruzioni su 1"));
    for (const auto& question : ui->questions())
        EXPECT_NE(question.kind, plat::ScriptedUi::Kind::Error) << question.text.toStdString();
    EXPECT_TRUE(dlg->ChildQueries().empty());
    // The window is as before the run, and the next run gives its rows.
    EXPECT_FALSE(dlg->ButtonStop->isEnabled());
    EXPECT_TRUE(dlg->ButtonEsegui->isEnabled());
    EXPECT_TRUE(dlg->SidePanel->isEnabled());
    EXPECT_TRUE(dlg->PageControl1->isEnabled());
    EXPECT_FALSE(conn.lentToWorker());
    type(q("SELECT nome FROM %1 ORDER BY id").arg(cli));
    QTest::mouseClick(dlg->ButtonEsegui, Qt::LeftButton);
    EXPECT_EQ(gridColumn(dlg->GridOrg, 0), QStringList({ q("Rossi"), q("Bianchi"), q("Verdi") }));
}

TEST_P(EditorRunOnServer, TheRecordLimitMenuShowsTheFirstTwentyRecords)
{
    // Without SELECT the menu does not open.
    type(q("DELETE FROM %1 WHERE x > 100").arg(num));
    QContextMenuEvent none(
        QContextMenuEvent::Mouse, QPoint(5, 5), dlg->ButtonEsegui->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(dlg->ButtonEsegui, &none);
    EXPECT_FALSE(dlg->LimitMenu->isVisible());
    type(q("SELECT x FROM %1 ORDER BY x").arg(num));
    QContextMenuEvent right(
        QContextMenuEvent::Mouse, QPoint(5, 5), dlg->ButtonEsegui->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(dlg->ButtonEsegui, &right);
    ASSERT_TRUE(dlg->LimitMenu->isVisible());
    QAction* first20 = dlg->LimitMenu->findChild<QAction*>(q("Limit1"));
    ASSERT_NE(first20, nullptr);
    EXPECT_TRUE(first20->isEnabled());
    EXPECT_TRUE(dlg->LimitMenu->findChild<QAction*>(q("Limit2"))->isEnabled());
    dlg->LimitMenu->hide();
    first20->trigger();
    EXPECT_EQ(dlg->GridOrg->model()->rowCount(), 20);
    ASSERT_EQ(dlg->ChildQueries().size(), 1u);
    TChildQuery* child = dlg->ChildQueries().begin()->second;
    EXPECT_EQ(gridColumn(child->GridOrg, 0).size(), 20);
    EXPECT_EQ(gridColumn(child->GridOrg, 0).value(19), q("20"));
    // The fields only: the column, no record.
    dlg->LimitClick(queryrun::FieldsOnly);
    EXPECT_EQ(dlg->GridOrg->model()->rowCount(), 0);
    EXPECT_EQ(dlg->GridOrg->model()->columnCount(), 1);
    // All records.
    dlg->LimitClick(queryrun::AllRecords);
    EXPECT_EQ(dlg->GridOrg->model()->rowCount(), 30);
    // A kind that cannot limit: the limits are disabled.
    imp.TipoDriver = q("ODBC");
    ASSERT_TRUE(dlg->LimitMenuAt(QPoint(5, 5)));
    EXPECT_FALSE(first20->isEnabled());
    dlg->LimitMenu->hide();
}

INSTANTIATE_TEST_SUITE_P(Servers, EditorRunOnServer, ::testing::ValuesIn(kServers),
    [](const ::testing::TestParamInfo<RunServer>& info) {
        return std::string(info.param.server.name);
    });

} // namespace queryeditorrunuitest
