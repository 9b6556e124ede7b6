// Choosing where the open project writes, from the window's menu, as a user does: the
// destination selection window (real, offscreen), the server's connection filled in and
// confirmed, the table picked from the list, then a run whose rows are read back from the
// server; and a project whose SQLite destination moved asks for the new file when opened.

#include "app/lib/AppDialogs.h"
#include "app/lib/MainWindow.h"
#include "common/TestSupport.h"
#include "common/WindowUi.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/SampleProject.h"
#include "platform/db/Connection.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "project/core/TImportManager.h"

#include "runlog/core/TMemoReport.h"
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <iostream>

namespace workbenchselectiontest {

namespace {

// The name is the widget's object name, and any button class matches. A failed ASSERT leaves only
// this helper, so the calling driver or test carries on after a missing button.
void clickChild(QWidget* w, const char* name)
{
    auto* b = w->findChild<QAbstractButton*>(QString::fromLatin1(name));
    ASSERT_NE(b, nullptr) << name;
    QTest::mouseClick(b, Qt::LeftButton);
}

// Replaces the whole text of the named field. As in clickChild, a missing field is recorded as a
// failure but does not stop the caller.
void setText(QWidget* w, const char* name, const QString& text)
{
    auto* e = w->findChild<QLineEdit*>(QString::fromLatin1(name));
    ASSERT_NE(e, nullptr) << name;
    e->setText(text);
}

// Picks `table` in the table list window and confirms it.
testsupport::WindowUi::Driver pickTable(const QString& table)
{
    // The table name is captured by value because the driver runs later, when the list window
    // opens and the caller's temporary string is gone. Exactly one match is required, so first()
    // is never called on an empty result.
    return [table](QWidget* w) {
        ASSERT_NE(w, nullptr);
        auto* list = w->findChild<QListWidget*>(QStringLiteral("ListBox1"));
        const auto found = list->findItems(table, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << table.toStdString();
        list->setCurrentItem(found.first());
        clickChild(w, "Button1");
    };
}

// One database server the destination test runs against.
struct Server {
    const char* name;
    // Key for the connection settings, also shown when there are none. It picks the driver too.
    const char* kind;
    // Number of the SpeedButton that chooses this server in the selection window: 5 presses
    // SpeedButton5.
    int button;
    const char* create;
    const char* table;
};

// PostgreSQL folds unquoted names to lower case and pickTable matches exactly, so its row spells
// the table clienti_wb while the MariaDB row keeps capitals.
const Server kServers[] = {
    { "MariaDB", "MARIADB", 5,
        "CREATE TABLE CLIENTI_WB (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), CITTA "
        "VARCHAR(40))",
        "CLIENTI_WB" },
    { "PostgreSQL", "PG", 1,
        "CREATE TABLE clienti_wb (id INTEGER NOT NULL PRIMARY KEY, nome VARCHAR(40), citta "
        "VARCHAR(40))",
        "clienti_wb" },
};

// GoogleTest prints a parameter through this operator, found because it shares the namespace of
// Server. Without it a failure would show the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const Server& s)
{
    return os << s.name;
}

class WorkbenchDestination : public ::testing::TestWithParam<Server> { };

} // namespace

// Runs once for each row of kServers. The test's own connection prepares an empty table and later
// counts its rows, while the window reaches the server only through what the drivers type into its
// dialogs.
TEST_P(WorkbenchDestination, ChosenFromTheMenuRunAndReadBack)
{
    const Server& s = GetParam();
    const auto settings = testsupport::serverSettings(QString::fromLatin1(s.kind));
    // Has to come before the first use of settings, which is dereferenced from here on.
    SKIP_OR_FAIL_WITHOUT(settings, s.kind);
    // Only PG keeps its own driver name; the other kind, MARIADB, goes through the MYSQL driver.
    const QString driver = QString::fromLatin1(s.kind) == QLatin1String("PG")
        ? QStringLiteral("PG")
        : QStringLiteral("MYSQL");
    plat::Connection server;
    server.setDriverName(driver);
    server.setParams({ QStringLiteral("Server=") + settings->host,
        QStringLiteral("Port=") + QString::number(settings->port),
        QStringLiteral("Database=") + settings->database,
        QStringLiteral("User_Name=") + settings->user,
        QStringLiteral("Password=") + settings->password });
    server.Open();
    // Clears a table left by an earlier run that stopped before the drop at the end.
    server.ExecSQL(QStringLiteral("DROP TABLE IF EXISTS ") + QString::fromLatin1(s.table));
    server.ExecSQL(QString::fromLatin1(s.create));
    // The window works over a connection of its own, and PostgreSQL hides a table created in an
    // open transaction from other sessions.
    if (server.InTransaction())
        server.Commit();

    testsupport::ScopedFolders folders;
    // The two names are the windows that open for real, in the order checked later against
    // ui->opened.
    testsupport::ScopedWindowUi ui(
        { QStringLiteral("TSelectDB_DLG"), QStringLiteral("TReselecTable") },
        [](plat::QtUi& qt) { registerAppDialogs(qt); });
    plat::installSqliteFilterEvaluator();
    QTemporaryDir dir;
    const QString project = SampleProject::write(dir.path(), 12);
    MainWindow w;
    w.show();
    ui->answerFile(project);
    w.action(QStringLiteral("open"))->trigger();
    ASSERT_EQ(w.ImportManager1->GetProjectFileName(), project);

    // The phase has rules: going on with them is asked first.
    ui->answerConfirm(plat::Ui::Answer::Yes);
    // Drivers are queued before the menu action and used in the order the windows open: this one
    // for the connection, the next for the table list. Capturing by reference works because
    // trigger() runs them while the test's locals are alive.
    ui->drive([&](QWidget* dlg) {
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Seleziona DB Destination"));
        clickChild(dlg, QStringLiteral("SpeedButton%1").arg(s.button).toLatin1().constData());
        setText(dlg, "EDBase", settings->database);
        setText(dlg, "EUser", settings->user);
        setText(dlg, "EPass", settings->password);
        dlg->findChild<QPlainTextEdit*>(QStringLiteral("Params"))
            ->setPlainText(
                QStringLiteral("Server=%1\nPort=%2").arg(settings->host).arg(settings->port));
        clickChild(dlg, "Button3");
        clickChild(dlg, "Button1");
        // A window that did not accept the values would stay open and hold up trigger(). Rejecting
        // it lets the test go on and report the failure.
        if (dlg->isVisible())
            static_cast<QDialog*>(dlg)->reject();
    });
    ui->drive(pickTable(QString::fromLatin1(s.table)));
    QAction* setDest = w.action(QStringLiteral("SetDest"));
    ASSERT_TRUE(setDest->isEnabled());
    setDest->trigger();
    ASSERT_TRUE(ui->allDriven());
    EXPECT_EQ(ui->opened, QStringList({ "TSelectDB_DLG", "TReselecTable" }));
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join("\n").toStdString();
    // The success message may stand anywhere among the recorded questions, so all of them are
    // searched.
    bool informed = false;
    for (const auto& q : ui->questions())
        informed |= q.text == QLatin1String("Connesso con successo");
    EXPECT_TRUE(informed);

    TImporter* dest = w.ImportManager1->GetImporterDest();
    // Button 1 belongs to the PostgreSQL row, so the other row expects the MySQL driver text.
    EXPECT_EQ(dest->TipoDriver,
        QString::fromLatin1(s.button == 1 ? "PostgreSQL Native" : "MYSQL Native"));
    EXPECT_EQ(dest->PathDatabase, settings->database);
    EXPECT_EQ(dest->TableName, QString::fromLatin1(s.table));
    EXPECT_EQ(w.ImportManager1->GetStato(), spModified);

    ASSERT_TRUE(w.startButton()->isEnabled());
    QTest::mouseClick(w.startButton(), Qt::LeftButton);
    EXPECT_FALSE(w.ImportManager1->RunFailed) << w.ImportManager1->RunError.toStdString();
    // Every fourth customer has no city and is not accepted: 9 of 12.
    const auto rows
        = server.queryRows(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(s.table));
    // Guards first() below, which needs at least one row.
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.first().value(0).toInt(), 9);
    EXPECT_EQ(SampleProject::destinationRows(dir.path()), 0) << "the old destination is left alone";
    // PostgreSQL drops tables inside the transaction too, so the drop needs the commit that
    // follows it.
    server.ExecSQL(QStringLiteral("DROP TABLE ") + QString::fromLatin1(s.table));
    if (server.InTransaction())
        server.Commit();
}

// The suffix names the test after its server, as in
// Servers/WorkbenchDestination.ChosenFromTheMenuRunAndReadBack/MariaDB. GoogleTest accepts only
// letters, digits and underscores here, and no duplicates.
INSTANTIATE_TEST_SUITE_P(Servers, WorkbenchDestination, ::testing::ValuesIn(kServers),
    [](const auto& info) { return std::string(info.param.name); });

// The project is written with a database path that stops existing when its folder is renamed.
// Opening it must bring up the path dialog, take the new path and leave a project that runs.
TEST(WorkbenchRepair, AProjectWhoseSqliteDestinationMovedAsksForTheNewFile)
{
    testsupport::ScopedFolders folders;
    testsupport::ScopedWindowUi ui(
        { QStringLiteral("TChangePathDlg"), QStringLiteral("TReSelectDB_DLG") },
        [](plat::QtUi& qt) { registerAppDialogs(qt); });
    plat::installSqliteFilterEvaluator();
    QTemporaryDir dir;
    const QString oldFolder = dir.filePath(QStringLiteral("db"));
    QDir().mkpath(oldFolder);
    const QString oldFile = oldFolder + QStringLiteral("/clienti.sqlite");
    {
        plat::Connection c;
        c.setDriverName(QStringLiteral("SQLite"));
        c.setParamValue(QStringLiteral("Database"), oldFile);
        c.Open();
        c.ExecSQL(QStringLiteral("CREATE TABLE CLIENTI (ID INTEGER NOT NULL PRIMARY KEY, NOME "
                                 "VARCHAR(40), CITTA VARCHAR(40))"));
        if (c.InTransaction())
            c.Commit();
        // Closed before the rename below, since some systems refuse to move a folder that holds an
        // open file.
        c.Close();
    }
    SampleProject::Destination d;
    d.Params.insert(QStringLiteral("Database"), oldFile);
    d.PathDatabase = oldFile;
    const QString project = SampleProject::write(dir.filePath(QStringLiteral("prj")), 8, d);
    const QString newFolder = dir.filePath(QStringLiteral("moved"));
    // Renaming the whole folder keeps the table intact but leaves the path stored in the project
    // pointing at nothing.
    ASSERT_TRUE(QDir().rename(oldFolder, newFolder));
    const QString newFile = newFolder + QStringLiteral("/clienti.sqlite");

    MainWindow w;
    w.show();
    QString caption;
    // Tries a path without a file first, which must leave the dialog open, then the moved file.
    // The caption is copied out because the dialog is checked only after it has gone.
    ui->drive([&](QWidget* dlg) {
        ASSERT_NE(dlg, nullptr);
        caption = dlg->findChild<QLabel*>(QStringLiteral("DatabaseName"))->text();
        EXPECT_EQ(dlg->findChild<QLineEdit*>(QStringLiteral("EDBase"))->text(), oldFile);
        setText(dlg, "EDBase", dir.filePath(QStringLiteral("nowhere.sqlite")));
        clickChild(dlg, "Button2");
        EXPECT_TRUE(dlg->isVisible()) << "a path that names nothing is refused";
        setText(dlg, "EDBase", newFile);
        clickChild(dlg, "Button2");
        if (dlg->isVisible())
            static_cast<QDialog*>(dlg)->reject();
    });
    ui->answerFile(project);
    w.action(QStringLiteral("open"))->trigger();
    // The other registered window, TReSelectDB_DLG, must not appear: a new path is enough.
    EXPECT_EQ(ui->opened, QStringList { "TChangePathDlg" });
    EXPECT_TRUE(caption.contains(QStringLiteral("destinazione non trovato")))
        << caption.toStdString();
    TImporter* dest = w.ImportManager1->GetImporterDest();
    EXPECT_EQ(dest->PathDatabase, newFile);

    QTest::mouseClick(w.startButton(), Qt::LeftButton);
    EXPECT_FALSE(w.ImportManager1->RunFailed) << w.ImportManager1->RunError.toStdString();
    plat::Connection c;
    c.setDriverName(QStringLiteral("SQLite"));
    c.setParamValue(QStringLiteral("Database"), newFile);
    c.Open();
    // Of 8 customers the fourth and the eighth have no city, which leaves 6.
    EXPECT_EQ(
        c.queryRows(QStringLiteral("SELECT COUNT(*) FROM CLIENTI")).first().value(0).toInt(), 6);
    EXPECT_FALSE(QFileInfo::exists(oldFile));
}

} // namespace workbenchselectiontest
