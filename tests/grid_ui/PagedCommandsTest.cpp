// The grid's commands on a table the viewer browses a block at a time, in the real window, over
// a table bigger than the window of rows in memory: the JSON, client-dataset and memory-table
// exports write every row (an edit kept in them), read back from the files; the value and the
// column filters keep the rows the filter keeps in memory (on the server where it keeps the
// same rows, else over the table read whole) and "Annulla Filtro" shows every row again; the
// duplicate finder reads the table whole first and sees every row.

#include "common/PagedServers.h"
#include "common/TestSupport.h"
#include "common/WindowUi.h"
#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/ImportHost.h"
#include "grid/ui/GridDialogs.h"
#include "grid/ui/TAnalisiDuplicati_dg.h"
#include "grid/ui/TDBGridImport.h"
#include "grid/ui/TExploreTable_Dlg.h"
#include "grid/ui/TExportToJSON.h"
#include "grid/ui/TFiltroGridDlg.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/PagedTable.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "platform/sys/Process.h"
#include "platform/ui/LongTask.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <iostream>

namespace pagedcommandstest {

namespace {

using testsupport::q;
using Ui = testsupport::ScopedWindowUi;

struct Server {
    const char* name;
    const char* caption; // the endpoint kind
    const char* server; // null: SQLite
};

const Server kServers[] = {
    { "SQLite", "SQLLite Native", nullptr },
    { "PostgreSQL", "PostgreSQL Native", "PG" },
};

// The origin endpoint with table (ID key, NOME 'Nome <id>', QUOTA id mod 7) of rows rows;
// false when the server does not run and may be absent.
bool prepare(
    ImportHost& host, const Server& sv, const QTemporaryDir& dir, const QString& table, int rows)
{
    TImporter& org = host.origin();
    org.SetActive(true);
    EXPECT_TRUE(host.chooseKind(org, q(sv.caption)));
    plat::Connection& c = *org.Connection;
    QString create;
    if (!sv.server) {
        org.PathDatabase = dir.filePath(q("comandi.db"));
        c.setParamValue(q("Database"), dir.filePath(q("comandi.db")));
        create = q("INSERT INTO %2 WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                   "FROM n WHERE x < %1) SELECT x, 'Nome ' || x, x % 7 FROM n")
                     .arg(rows)
                     .arg(table);
    } else {
        if (!pagedservers::pointAtServer(c, sv.server))
            return false;
        create = q("INSERT INTO %2 SELECT x, 'Nome ' || x, x % 7 FROM "
                   "generate_series(1, %1) AS g(x)")
                     .arg(rows)
                     .arg(table);
    }
    c.Open();
    c.ExecSQL(q("DROP TABLE IF EXISTS ") + table);
    c.ExecSQL(q("CREATE TABLE %1 (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(30), "
                "QUOTA INTEGER)")
                  .arg(table));
    c.ExecSQL(create);
    if (c.InTransaction())
        c.Commit();
    org.GetTableNames();
    if (org.ListedTableName(table, true).isEmpty())
        org.ListTable->Add(table);
    return true;
}

template <class Dialog> void drive(std::function<void(Dialog*)> driver)
{
    QTimer::singleShot(0, [driver] {
        auto* dlg = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        driver(dlg);
    });
}

QByteArray readAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The JSON file's objects, parsed.
QJsonArray jsonRows(const QString& file)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(readAll(file), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError);
    return doc.array();
}

// A member of a row of the JSON file by its field's name in any letter case (PostgreSQL
// folds the names of the table's fields to small letters).
QJsonValue member(const QJsonValue& row, const QString& name)
{
    const QJsonObject o = row.toObject();
    for (auto it = o.begin(); it != o.end(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

// The paged table's rows, walked from the first: the IDs.
QList<int> pagedIds(plat::PagedTable& t)
{
    QList<int> out;
    for (int row = 0; row < t.count(); ++row)
        out << t.value(row, 0).toInt();
    return out;
}

class PagedCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite() { plat::installSqliteFilterEvaluator(); }
    testsupport::ScopedFolders folders;
};

} // namespace

TEST_F(PagedCommands, EveryCommandWorksOnEveryRowOfATableBiggerThanTheWindow)
{
    constexpr int kRows = 300;
    plat::Process::setOpenProgram(q("true"));
    for (const Server& sv : kServers) {
        SCOPED_TRACE(sv.name);
        QTemporaryDir dir;
        ImportHost host;
        if (!prepare(host, sv, dir, q("COMANDI"), kRows))
            continue;
        Ui ui({}, registerGridDialogs);
        TExploreTable_Dlg d;
        d.ImportManager = &host.manager();
        ASSERT_TRUE(d.OpenFrom(host.origin(), q("COMANDI")));
        plat::PagedTable* t = d.Paged();
        ASSERT_NE(t, nullptr);
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        TDBGridImport& grid = *d.DBGrid1;
        // Blocks of 20 rows, at most 60 in memory: the table is five times the window.
        t->setBlockRows(20);
        t->setWindowRows(60);
        grid.pagedReset();
        EXPECT_EQ(grid.model()->rowCount(), 20);

        // The menus offer the commands (the column fill and the alert colours aside); nothing
        // is filtered yet.
        grid.ShowPopupMenu(QPoint(0, 0));
        ASSERT_NE(grid.CommandMenu(), nullptr);
        const QList<QAction*> actions = grid.CommandMenu()->actions();
        for (int tag : { 1, 3, 4, 5, 7, 9, 10, 11, 16, 17, 18 })
            EXPECT_TRUE(actions.at(tag)->isEnabled()) << tag;
        EXPECT_FALSE(actions.at(12)->isEnabled());
        grid.CommandMenu()->hide();

        // An edit kept, then the three exports: every row, the edit in each file.
        ASSERT_TRUE(grid.model()->setData(grid.model()->index(4, 1), q("CAMBIATO")));
        const QString json = dir.filePath(q("comandi.json"));
        ui->answerFile(json);
        drive<TExportToJSON>(
            [](TExportToJSON* dlg) { QTest::mouseClick(dlg->Conferma, Qt::LeftButton); });
        grid.MenuProcess(3);
        const QJsonArray rows = jsonRows(json);
        ASSERT_EQ(rows.size(), kRows);
        EXPECT_EQ(member(rows.at(0), q("NOME")).toString(), q("Nome 1"));
        EXPECT_EQ(member(rows.at(4), q("NOME")).toString(), q("CAMBIATO"));
        EXPECT_EQ(member(rows.at(kRows - 1), q("ID")).toInt(), kRows);
        for (int tag : { 4, 5 }) {
            const QString file = dir.filePath(tag == 4 ? q("comandi.cdc") : q("comandi.xml"));
            ui->answerFile(file);
            grid.MenuProcess(tag);
            plat::MemTable back;
            back.LoadFromFile(file);
            ASSERT_EQ(back.RecordCount(), kRows) << tag;
            back.setRecNo(5);
            EXPECT_EQ(back.FieldByName(q("NOME"))->AsString(), q("CAMBIATO")) << tag;
            back.Last();
            EXPECT_EQ(back.FieldByName(q("ID"))->AsInteger(), kRows) << tag;
        }
        EXPECT_LE(t->cachedRows(), t->windowRows());

        // F8 on QUOTA of the first row (1): the server keeps the rows whose QUOTA is 1.
        grid.setCurrentIndex(grid.model()->index(0, 2));
        drive<TFiltroGridDlg>([](TFiltroGridDlg* dlg) {
            EXPECT_EQ(dlg->LCampi->currentText(), q("QUOTA"));
            QTest::mouseClick(dlg->Button1, Qt::LeftButton);
        });
        grid.setFocus();
        QTest::keyClick(&grid, Qt::Key_F8);
        ASSERT_EQ(d.Paged(), t);
        QList<int> expected;
        for (int id = 1; id <= kRows; ++id)
            if (id % 7 == 1)
                expected << id;
        EXPECT_EQ(pagedIds(*t), expected);
        grid.ShowPopupMenu(QPoint(0, 0));
        EXPECT_TRUE(grid.CommandMenu()->actions().at(12)->isEnabled());
        grid.CommandMenu()->hide();
        // "Annulla Filtro": every row again.
        grid.MenuProcess(12);
        EXPECT_EQ(t->count(), kRows);
        EXPECT_TRUE(t->where().isEmpty());

        // The column filter on NOME, "Contiene:" "me 29": the server keeps the rows (SQLite
        // with the memory filter's own functions, PostgreSQL with ICU's case mapping).
        grid.setCurrentIndex(grid.model()->index(0, 1));
        drive<TFiltroGridDlg>([](TFiltroGridDlg* dlg) {
            EXPECT_EQ(dlg->LCampi->currentText(), q("NOME"));
            dlg->ComboBox1->setCurrentIndex(5);
            QTest::keyClicks(dlg->Edit1, q("me 29"));
            QTest::mouseClick(dlg->Button1, Qt::LeftButton);
        });
        grid.MenuProcess(10);
        const QList<int> named = { 29, 290, 291, 292, 293, 294, 295, 296, 297, 298, 299 };
        ASSERT_EQ(d.Paged(), t);
        EXPECT_EQ(pagedIds(*t), named);
        grid.MenuProcess(12);
        EXPECT_EQ(t->count(), kRows);

        // "Uguale a:" "nome 29*" is the memory filter's partial compare, which no server is
        // given: the table is read whole (the kept edit in it) and filtered in memory.
        drive<TFiltroGridDlg>([](TFiltroGridDlg* dlg) {
            dlg->ComboBox1->setCurrentIndex(1);
            dlg->Edit1->clear();
            QTest::keyClicks(dlg->Edit1, q("nome 29*"));
            QTest::mouseClick(dlg->Button1, Qt::LeftButton);
        });
        grid.MenuProcess(10);
        EXPECT_EQ(d.Paged(), nullptr);
        ASSERT_EQ(grid.dataSet(), &d.Table());
        QList<int> got;
        for (d.Table().First(); !d.Table().Eof(); d.Table().Next())
            got << d.Table().FieldByName(q("ID"))->AsInteger();
        EXPECT_EQ(got, named);
        grid.MenuProcess(12);
        EXPECT_EQ(d.Table().RecordCount(), kRows);

        // The duplicate finder on the table read whole: its fields, every row, the kept edit.
        drive<TAnalisiDuplicati_dg>([](TAnalisiDuplicati_dg* dlg) {
            EXPECT_EQ(dlg->ListBox1->count(), 3);
            dlg->reject();
        });
        grid.MenuProcess(1);
        EXPECT_EQ(d.Paged(), nullptr);
        ASSERT_EQ(grid.dataSet(), &d.Table());
        EXPECT_EQ(d.Table().RecordCount(), kRows);
        d.Table().setRecNo(5);
        EXPECT_EQ(d.Table().FieldByName(q("NOME"))->AsString(), q("CAMBIATO"));
        d.close();
        host.origin().Connection->ExecSQL(q("DROP TABLE COMANDI"));
    }
}

// A LongTask that cancels at its first progress call.
struct CancellingTask : plat::LongTask {
    bool progress(qint64, qint64) override { return false; }
};

// The record form, the fields dialog, the analysis and the script work on a dataset in memory:
// each reads the paged table whole first (the kept edit in it) and then opens on every row; a
// read the user cancels leaves the table paged and opens nothing. The list filter, which
// filters the endpoint's own dataset, offers the paged table's fields without reading it.
TEST_F(PagedCommands, TheCommandsThatNeedTheRowsInMemoryReadTheTableWholeFirst)
{
    constexpr int kRows = 3000;
    for (const Server& sv : kServers) {
        SCOPED_TRACE(sv.name);
        QTemporaryDir dir;
        ImportHost host;
        if (!prepare(host, sv, dir, q("INTERA"), kRows))
            continue;
        Ui ui({}, registerGridDialogs);
        for (int tag : { 7, 11, 16, 17, 18, -16, -10 }) {
            SCOPED_TRACE(tag);
            TExploreTable_Dlg d;
            d.ImportManager = &host.manager();
            ASSERT_TRUE(d.OpenFrom(host.origin(), q("INTERA")));
            plat::PagedTable* t = d.Paged();
            ASSERT_NE(t, nullptr);
            d.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
            TDBGridImport& grid = *d.DBGrid1;
            t->setBlockRows(100);
            t->setWindowRows(300);
            grid.pagedReset();
            ASSERT_TRUE(grid.model()->setData(grid.model()->index(2, 1), q("CAMBIATO")));
            // Whatever window a command opens is closed once it shows (the table may be read
            // first, events running meanwhile); opened says that one did.
            bool opened = false;
            QTimer closer;
            closer.setInterval(5);
            QObject::connect(&closer, &QTimer::timeout, [&opened, &closer] {
                if (QWidget* w = QApplication::activeModalWidget()) {
                    opened = true;
                    closer.stop();
                    w->close();
                }
            });
            auto closeModal = [&closer] { closer.start(); };
            if (tag < 0) {
                // Cancelled while the table is read: still paged, and no form; a filter the
                // server is not given ("Uguale a:" "nome 29*", a partial compare) is left as
                // it was, none.
                const plat::LongTask::Factory kept = plat::LongTask::factory();
                plat::LongTask::factory()
                    = [](const QString&) { return std::make_unique<CancellingTask>(); };
                if (tag == -10) {
                    grid.setCurrentIndex(grid.model()->index(0, 1));
                    drive<TFiltroGridDlg>([](TFiltroGridDlg* dlg) {
                        dlg->ComboBox1->setCurrentIndex(1);
                        dlg->Edit1->clear();
                        QTest::keyClicks(dlg->Edit1, q("nome 29*"));
                        QTest::mouseClick(dlg->Button1, Qt::LeftButton);
                    });
                } else {
                    closeModal();
                }
                grid.MenuProcess(-tag);
                plat::LongTask::factory() = kept;
                if (tag == -10) {
                    EXPECT_TRUE(grid.core().MapRegole.empty());
                    EXPECT_FALSE(grid.core().fieldsDataSet()->Filtered());
                    EXPECT_TRUE(t->where().isEmpty());
                }
                EXPECT_FALSE(opened);
                EXPECT_EQ(d.Paged(), t);
                EXPECT_EQ(grid.pagedTable(), t);
                EXPECT_EQ(t->count(), kRows);
                d.close();
                continue;
            }
            if (tag == 7)
                ui->answerDialog(q("TAddColonneDlg"), {});
            if (tag == 17)
                ui->answerDialog(q("TAnalisiDBGriglia"), {});
            if (tag == 18)
                ui->answerDialog(q("TScriptGen"), {});
            const std::size_t asked = ui->questions().size();
            if (tag == 11 || tag == 16)
                closeModal();
            grid.MenuProcess(tag);
            if (tag == 11 || tag == 16)
                EXPECT_TRUE(opened);
            else
                EXPECT_GT(ui->questions().size(), asked);
            if (tag == 11) {
                EXPECT_EQ(d.Paged(), t);
                d.close();
                continue;
            }
            EXPECT_EQ(d.Paged(), nullptr);
            ASSERT_EQ(grid.dataSet(), &d.Table());
            EXPECT_EQ(d.Table().RecordCount(), kRows);
            ASSERT_TRUE(d.Table().Locate(q("ID"), 3));
            EXPECT_EQ(d.Table().Fields(1)->AsString(), q("CAMBIATO"));
            d.close();
        }
        host.origin().Connection->ExecSQL(q("DROP TABLE INTERA"));
    }
}

// A million rows on SQLite: the JSON and client-dataset exports write every one of them.
TEST_F(PagedCommands, TheExportsOfAMillionRowTableWriteEveryRow)
{
    constexpr int kRows = 1000000;
    plat::Process::setOpenProgram(q("true"));
    const Server& sv = kServers[0];
    QTemporaryDir dir;
    ImportHost host;
    ASSERT_TRUE(prepare(host, sv, dir, q("MILIONE"), kRows));
    Ui ui({}, registerGridDialogs);
    TExploreTable_Dlg d;
    d.ImportManager = &host.manager();
    ASSERT_TRUE(d.OpenFrom(host.origin(), q("MILIONE")));
    plat::PagedTable* t = d.Paged();
    ASSERT_NE(t, nullptr);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    TDBGridImport& grid = *d.DBGrid1;
    ASSERT_TRUE(grid.model()->setData(grid.model()->index(4, 1), q("CAMBIATO")));

    const QString json = dir.filePath(q("milione.json"));
    ui->answerFile(json);
    drive<TExportToJSON>(
        [](TExportToJSON* dlg) { QTest::mouseClick(dlg->Conferma, Qt::LeftButton); });
    grid.MenuProcess(3);
    const QJsonArray rows = jsonRows(json);
    ASSERT_EQ(rows.size(), kRows);
    EXPECT_EQ(member(rows.at(4), q("NOME")).toString(), q("CAMBIATO"));
    EXPECT_EQ(member(rows.at(kRows - 1), q("NOME")).toString(), q("Nome 1000000"));

    const QString cdc = dir.filePath(q("milione.cdc"));
    ui->answerFile(cdc);
    grid.MenuProcess(4);
    plat::MemTable back;
    back.LoadFromFile(cdc);
    ASSERT_EQ(back.RecordCount(), kRows);
    back.setRecNo(5);
    EXPECT_EQ(back.FieldByName(q("NOME"))->AsString(), q("CAMBIATO"));
    EXPECT_LE(t->cachedRows(), t->windowRows());
    d.close();
    host.origin().Connection->ExecSQL(q("DROP TABLE MILIONE"));
}

} // namespace pagedcommandstest
