// "Azioni sul Database" asked for by name, as the table tree asks for it, on an endpoint that
// holds an SQLite file open: the file goes to the desktop only when it is a spreadsheet or an
// Access file that exists, its connection is closed first, and "Riconnetti DB" opens it again
// with the tables the user added meanwhile.

#include "connections/ui/TSceltaDB_DLG.h"
#include "DesktopCatcher.h"
#include "common/TestSupport.h"
#include "common/WindowUi.h"
#include "connections/ui/SelectionDialogs.h"
#include "endpoints/FakeProject.h"
#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace tsceltadbdlgtest {

namespace {

void ensureSceltaApp()
{
    if (!QApplication::instance()) {
        static int argc = 1;
        static char arg0[] = "test";
        static char* argv[] = { arg0, nullptr };
        new QApplication(argc, argv);
    }
}

void runSql(const QString& file, const QString& statement)
{
    plat::Connection c;
    c.setDriverName(QStringLiteral("SQLite"));
    c.setParamValue(QStringLiteral("Database"), file);
    c.Open();
    c.ExecSQL(statement);
    c.Close();
}

void clickButton(QWidget* w, const char* name)
{
    auto* b = w->findChild<QPushButton*>(QString::fromLatin1(name));
    ASSERT_NE(b, nullptr) << name;
    QTest::mouseClick(b, Qt::LeftButton);
}

} // namespace

TEST(SceltaDb, OpensTheFileDisconnectedAndReconnectsWithItsNewTables)
{
    ensureSceltaApp();
    testsupport::ScopedFolders folders;
    testsupport::ScopedWindowUi ui({ QStringLiteral("TSceltaDB_DLG") }, registerSelectionDialogs);
    DesktopCatcher desktop;
    QTemporaryDir dir;
    // An SQLite file under an Access name: what matters is the name the desktop is given.
    const QString file = dir.filePath(QStringLiteral("Book.MDB"));
    runSql(file, QStringLiteral("CREATE TABLE T (A INTEGER)"));

    QObject owner;
    FakeProject project;
    TImporter imp { &owner };
    imp.SetTipoLista(tlOrigine);
    imp.ImportManager = &project;
    imp.SetActive(true);
    ChoiceListModel kinds;
    imp.SetOrgDriver(&kinds);
    ASSERT_TRUE(kinds.choose(QStringLiteral("SQLLite Native")));
    imp.SetOrgDriver(nullptr);
    QStringList params;
    ASSERT_TRUE(imp.SetParams(file, {}, {}, &params, QStringLiteral("SQLLite Native")));
    ASSERT_TRUE(imp.GetConnection()->Connected());

    bool closedWhileOpen = false;
    bool reconnected = false;
    ui->drive([&](QWidget* w) {
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Azioni sul Database"));
        clickButton(w, "Button1");
        closedWhileOpen = !imp.GetConnection()->Connected();
        EXPECT_TRUE(w->isVisible()) << "the buttons leave the window open";
        // The user adds a table in the other program, then comes back.
        runSql(file, QStringLiteral("CREATE TABLE ADDED (B INTEGER)"));
        clickButton(w, "Button2");
        reconnected = imp.GetConnection()->Connected();
        static_cast<QDialog*>(w)->reject();
    });
    const plat::Ui::DialogResult r = plat::Ui::instance().runDialog(QStringLiteral("TSceltaDB_DLG"),
        { { QStringLiteral("importer"), QVariant::fromValue<QObject*>(&imp) },
            { QStringLiteral("DBFileName"), file }, { QStringLiteral("RefreshTree"), true } });
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened.at(0), QUrl::fromLocalFile(file));
    EXPECT_TRUE(closedWhileOpen) << "the file is handed over with its connection closed";
    EXPECT_TRUE(reconnected);
    EXPECT_TRUE(r.outputs.value(QStringLiteral("Reconnected")).toBool());
    EXPECT_TRUE(imp.GetListTable()->Contains(QStringLiteral("ADDED")));

    // A name that only contains such a text is never handed over, nor a file that is gone;
    // the connection stays as it was.
    const QString script = dir.filePath(QStringLiteral("report.xls.sh"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
    }
    for (const QString& name : { script, dir.filePath(QStringLiteral("gone.xlsx")) }) {
        desktop.opened.clear();
        TSceltaDB_DLG dlg(&imp, name, false);
        EXPECT_FALSE(dlg.Button1Click()) << name.toStdString();
        EXPECT_TRUE(desktop.opened.isEmpty());
        EXPECT_TRUE(imp.GetConnection()->Connected());
        ASSERT_FALSE(ui->questions().empty());
        EXPECT_TRUE(ui->questions().back().text.contains(name));
    }
    imp.SetActive(false);
}

} // namespace tsceltadbdlgtest
