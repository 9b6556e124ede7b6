// The table chooser as a new user meets it in the main window (offscreen): a new project, a
// folder of delimited files chosen as the origin and an SQLite database as the destination,
// each table picked in the chooser with its OK button, the Enter key or a double click. The
// chosen table is loaded (its rows in the endpoint, its fields in the list) and the table
// tree lists the destination's tables at once.

#include "app/lib/AppDialogs.h"
#include "app/lib/MainWindow.h"
#include "common/TestSupport.h"
#include "common/WindowUi.h"
#include "endpoints/core/TImporter.h"
#include "grid/ui/TDBGridImport.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "project/core/TImportManager.h"
#include "widgets/core/TListBoxField.h"
#include "widgets/core/TTreeViewImpCore.h"
#include "widgets/ui/ImportLists.h"
#include "widgets/ui/TTreeViewImp.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <iostream>

#include <gtest/gtest.h>

namespace tablechoosertest {

namespace {

using testsupport::q;

// A window's driver that always ends the window: what a failed assertion left open is
// rejected, so that the test goes on instead of waiting.
testsupport::WindowUi::Driver ending(std::function<void(QWidget*)> act)
{
    return [act](QWidget* w) {
        ASSERT_NE(w, nullptr);
        act(w);
        if (w->isVisible())
            static_cast<QDialog*>(w)->reject();
    };
}

void clickChild(QWidget* w, const char* name)
{
    auto* b = w->findChild<QAbstractButton*>(QString::fromLatin1(name));
    ASSERT_NE(b, nullptr) << name;
    QTest::mouseClick(b, Qt::LeftButton);
}

// How the user confirms the table in the chooser.
enum class Confirm { OkButton, EnterKey, DoubleClick };

struct Case {
    const char* name;
    Confirm confirm;
};

std::ostream& operator<<(std::ostream& os, const Case& c)
{
    return os << c.name;
}

const Case kCases[] = {
    { "OkButton", Confirm::OkButton },
    { "EnterKey", Confirm::EnterKey },
    { "DoubleClick", Confirm::DoubleClick },
};

// Picks table in the chooser and confirms it the way of how.
testsupport::WindowUi::Driver pickTable(const QString& table, Confirm how)
{
    return ending([table, how](QWidget* w) {
        auto* list = w->findChild<QListWidget*>(q("ListBox1"));
        ASSERT_NE(list, nullptr);
        const auto found = list->findItems(table, Qt::MatchFixedString);
        ASSERT_EQ(found.size(), 1) << table.toStdString();
        QListWidgetItem* item = found.first();
        list->setFocus();
        switch (how) {
        case Confirm::OkButton: {
            list->setCurrentItem(item);
            QPushButton* ok = nullptr;
            for (QPushButton* b : w->findChildren<QPushButton*>())
                if (b->text() == QLatin1String("OK"))
                    ok = b;
            ASSERT_NE(ok, nullptr) << "the chooser has an OK button";
            QTest::mouseClick(ok, Qt::LeftButton);
            break;
        }
        case Confirm::EnterKey:
            list->setCurrentItem(item);
            QTest::keyClick(list, Qt::Key_Return);
            break;
        case Confirm::DoubleClick: {
            const QPoint at = list->visualItemRect(item).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
            break;
        }
        }
    });
}

// A folder with the delimited file "clienti.csv" (rows customers) and the SQLite database
// "dest.sqlite" with the tables CLIENTI (two rows already), ALTRA (one row, another
// structure) and CLIENTI2 (three rows, the field CITTA among others).
struct Files {
    QTemporaryDir dir;
    QString csvFolder;
    QString database;

    explicit Files(int rows)
    {
        csvFolder = dir.filePath(q("csv"));
        QDir().mkpath(csvFolder);
        QFile f(csvFolder + q("/clienti.csv"));
        f.open(QIODevice::WriteOnly);
        f.write("ID;NOME;CITTA\r\n");
        for (int i = 1; i <= rows; ++i)
            f.write(QStringLiteral("%1;Nome%1;Citta%1\r\n").arg(i).toUtf8());
        f.close();
        database = dir.filePath(q("dest.sqlite"));
        plat::Connection c;
        c.setDriverName(q("SQLite"));
        c.setParamValue(q("Database"), database);
        c.Open();
        c.ExecSQL(q("CREATE TABLE CLIENTI (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), "
                    "CITTA VARCHAR(40))"));
        c.ExecSQL(q("INSERT INTO CLIENTI VALUES (100, 'Primo', 'Roma'), (101, 'Secondo', 'Pisa')"));
        c.ExecSQL(q("CREATE TABLE ALTRA (X INTEGER)"));
        c.ExecSQL(q("INSERT INTO ALTRA VALUES (1)"));
        c.ExecSQL(q("CREATE TABLE CLIENTI2 (ID INTEGER, CITTA VARCHAR(40), EXTRA INTEGER)"));
        c.ExecSQL(q("INSERT INTO CLIENTI2 VALUES (1, 'Roma', 0), (2, 'Pisa', 0), (3, 'Bari', 0)"));
        if (c.InTransaction())
            c.Commit();
        c.Close();
    }
};

// The origin's "Seleziona DB": the delimited-files kind on folder.
testsupport::WindowUi::Driver csvFolder(const QString& folder)
{
    return ending([folder](QWidget* dlg) {
        clickChild(dlg, "SpeedButton10");
        dlg->findChild<QLineEdit*>(q("EDBase"))->setText(folder);
        clickChild(dlg, "Button1");
    });
}

// The destination's "Seleziona DB": an SQLite file.
testsupport::WindowUi::Driver sqliteFile(const QString& file)
{
    return ending([file](QWidget* dlg) {
        clickChild(dlg, "SpeedButton4");
        dlg->findChild<QLineEdit*>(q("EDBase"))->setText(file);
        clickChild(dlg, "Button1");
    });
}

// The rows of the endpoint's open table; -1 when none is open.
int openRows(TImporter& endpoint)
{
    bool isMemory = false;
    plat::DataSet* ds = endpoint.GetDB(isMemory);
    return ds && ds->Active() ? ds->RecordCount() : -1;
}

class TableChooser : public ::testing::TestWithParam<Case> { };

// "Nuovo Progetto..": the phase's name, then the start wizard's origin (the delimited files'
// folder, CLIENTI.CSV) and destination (the SQLite file, CLIENTI), each table confirmed
// the way of how.
void newProjectRoad(MainWindow& w, testsupport::WindowUi& ui, const Files& files, Confirm how)
{
    ui.answerText(q("Fase1"));
    ui.drive(ending([](QWidget* wizard) {
        clickChild(wizard, "SpeedButton1");
        clickChild(wizard, "SpeedButton2");
    }));
    ui.drive(csvFolder(files.csvFolder));
    ui.drive(pickTable(q("CLIENTI.CSV"), how));
    ui.drive(sqliteFile(files.database));
    ui.drive(pickTable(q("CLIENTI"), how));
    w.action(q("FileNew"))->trigger();
    EXPECT_TRUE(ui.allDriven());
    EXPECT_EQ(ui.opened.join(u','),
        q("TActionStartDlg,TSelectDB_DLG,TReselecTable,TSelectDB_DLG,TReselecTable"));
    EXPECT_TRUE(ui.failures().isEmpty()) << ui.failures().join(q("\n")).toStdString();
}

const QStringList kRealWindows
    = { q("TActionStartDlg"), q("TSelectDB_DLG"), q("TReselecTable"), q("TChangeDBNameDlg") };

} // namespace

TEST_P(TableChooser, EachWayOfConfirmingLoadsTheTable)
{
    testsupport::ScopedFolders folders;
    testsupport::ScopedWindowUi ui(kRealWindows, registerAppDialogs);
    Files files(7);
    MainWindow w;
    w.show();
    newProjectRoad(w, *ui, files, GetParam().confirm);

    // Both tables are loaded: the rows read back from each endpoint, the fields listed.
    EXPECT_EQ(w.ImporterOrg->TableName.toUpper(), q("CLIENTI.CSV"));
    EXPECT_EQ(openRows(*w.ImporterOrg), 7);
    EXPECT_EQ(w.Lists->ListFieldOrg()->items().join(u','), q("ID,NOME,CITTA"));
    EXPECT_EQ(w.ImporterDest->TableName, q("CLIENTI"));
    EXPECT_EQ(openRows(*w.ImporterDest), 2);
    EXPECT_EQ(w.Lists->ListFieldDest()->items().join(u','), q("ID,NOME,CITTA"));

    // The table tree lists the destination's tables without a "Refresh lista".
    TTreeViewImpCore& tree = w.TreeViewImp1->core();
    EXPECT_EQ(
        tree.childCaptions(tree.section(TreeSide::Destination, TreeRole::TablesSection)).join(u','),
        q("ALTRA,CLIENTI,CLIENTI2"));
    EXPECT_EQ(tree.childCaptions(tree.section(TreeSide::Origin, TreeRole::TablesSection))
                  .join(u',')
                  .toUpper(),
        q("CLIENTI.CSV"));
    ui->answerConfirm(plat::Ui::Answer::No);
}

INSTANTIATE_TEST_SUITE_P(Confirm, TableChooser, ::testing::ValuesIn(kCases),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

// Another destination table through "Modifica tabella destinazione..": with or without a
// rule that writes CITTA, the table asked for, whether it becomes the destination and the
// rows it shows.
struct Fit {
    const char* name;
    bool ruleOnCitta;
    const char* table;
    bool taken;
    const char* fields; // the destination's field list afterwards
    int rows; // the rows the destination shows afterwards
};

std::ostream& operator<<(std::ostream& os, const Fit& f)
{
    return os << f.name;
}

const Fit kFits[] = {
    { "NoRulesTakeAnyTable", false, "ALTRA", true, "X", 1 },
    { "ARuleFieldTheTableLacks", true, "ALTRA", false, "ID,NOME,CITTA", 2 },
    { "ARuleFieldTheTableHasAmongOthers", true, "CLIENTI2", true, "ID,CITTA,EXTRA", 3 },
};

class TableFit : public ::testing::TestWithParam<Fit> { };

} // namespace

TEST_P(TableFit, OnlyAFieldARuleNamesAndTheTableLacksRefusesIt)
{
    const Fit& f = GetParam();
    testsupport::ScopedFolders folders;
    testsupport::ScopedWindowUi ui(kRealWindows, registerAppDialogs);
    Files files(4);
    MainWindow w;
    w.show();
    newProjectRoad(w, *ui, files, Confirm::OkButton);
    if (f.ruleOnCitta) {
        ASSERT_GT(w.ImportManager1->AddRegola(q("CITTA"), q("CITTA"), QString(), false), 0);
    }

    const std::size_t asked = ui->questions().size();
    ui->drive(ending([&f](QWidget* dlg) {
        auto* list = dlg->findChild<QListWidget*>(q("ListBox1"));
        ASSERT_NE(list, nullptr);
        const auto found = list->findItems(QString::fromLatin1(f.table), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        list->setCurrentItem(found.first());
        clickChild(dlg, "Button1");
    }));
    emit w.menu(q("Destinazione1"))->aboutToShow();
    QAction* change = w.action(q("Modificanometabledest1"));
    ASSERT_TRUE(change->isEnabled());
    change->trigger();
    EXPECT_TRUE(ui->allDriven());
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(q("\n")).toStdString();

    QStringList told;
    for (std::size_t i = asked; i < ui->questions().size(); ++i)
        told << ui->questions()[i].text;
    EXPECT_EQ(w.ImporterDest->TableName, f.taken ? QString::fromLatin1(f.table) : q("CLIENTI"));
    EXPECT_EQ(w.Lists->ListFieldDest()->items().join(u','), QString::fromLatin1(f.fields));
    // The table chosen opens with its rows, and the tree marks it as the destination's.
    EXPECT_EQ(openRows(*w.ImporterDest), f.rows);
    EXPECT_EQ(w.DBGridDest->model()->rowCount(), f.rows);
    EXPECT_EQ(w.TreeViewImp1->core().NameTableDest(), w.ImporterDest->TableName);
    EXPECT_EQ(told.join(q("\n")),
        f.taken ? QString() : q("Tabella non compatibile con regole importate: CITTA"));
    ui->answerConfirm(plat::Ui::Answer::No);
}

INSTANTIATE_TEST_SUITE_P(Rules, TableFit, ::testing::ValuesIn(kFits),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace tablechoosertest
