// The road of a new user from a delimited file to a new SQLite table, through the real main
// window (offscreen) and then the built program, as the README walks it: a new project, the
// origin's folder and file chosen in the chooser, a new SQLite database as the destination,
// its table made from the origin table's fields in the new-table dialog (one column added
// there) and chosen, two fields dragged from the origin's list onto the destination's, a
// counter into the key from the advanced rule window, the start button, the destination grid,
// save, close, the project opened again from the recent list, and the same project run
// unattended as a process. The rows are read back from the database file after each run.

#include "ProgramProcess.h"
#include "app/lib/AppDialogs.h"
#include "app/lib/MainWindow.h"
#include "app/lib/THomePage.h"
#include "common/TestSupport.h"
#include "common/WindowUi.h"
#include "dbobjects/core/NewTableCore.h"
#include "dbobjects/ui/TNewTable_dlg.h"
#include "endpoints/core/TImporter.h"
#include "grid/ui/TDBGridImport.h"
#include "platform/db/Connection.h"
#include "platform/widgets/ListDrag.h"
#include "project/core/RuleListModel.h"
#include "project/core/TImportManager.h"
#include "rules/ui/RegolaAutoIncPage.h"
#include "rules/ui/TRegoleAvDlg.h"
#include "widgets/core/TListBoxField.h"
#include "widgets/core/TListBoxRegole.h"
#include "widgets/core/TTreeViewImpCore.h"
#include "widgets/ui/FieldListView.h"
#include "widgets/ui/ImportLists.h"
#include "widgets/ui/TTreeViewImp.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

// A namespace of its own: the program tests compile in unity batches.
namespace roadtest {

namespace {

QString qs(const char* s)
{
    return QString::fromUtf8(s);
}

constexpr int kRows = 25;

// A window's driver that always ends the window, so that a failed assertion inside it
// does not leave the test waiting in a modal loop.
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
    auto* b = w->findChild<QAbstractButton*>(qs(name));
    ASSERT_NE(b, nullptr) << name;
    QTest::mouseClick(b, Qt::LeftButton);
}

// The chooser's list: the table picked and confirmed with OK.
testsupport::WindowUi::Driver pickTable(const QString& table)
{
    return ending([table](QWidget* w) {
        auto* list = w->findChild<QListWidget*>(qs("ListBox1"));
        ASSERT_NE(list, nullptr);
        const auto found = list->findItems(table, Qt::MatchFixedString);
        ASSERT_EQ(found.size(), 1) << table.toStdString();
        list->setFocus();
        list->setCurrentItem(found.first());
        QPushButton* ok = nullptr;
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->text() == QLatin1String("OK"))
                ok = b;
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
}

// "Seleziona DB" with the kind button kindButton and the path typed into its box.
testsupport::WindowUi::Driver selectDb(const char* kindButton, const QString& path)
{
    return ending([kindButton, path](QWidget* dlg) {
        clickChild(dlg, kindButton);
        auto* edit = dlg->findChild<QLineEdit*>(qs("EDBase"));
        ASSERT_NE(edit, nullptr);
        edit->setText(path);
        clickChild(dlg, "Button1");
    });
}

// Delivers a drag of the origin list to target at pos, as the drag's end does.
bool dropOn(QWidget* target, QPoint pos, QObject* model)
{
    std::unique_ptr<QMimeData> mime(listdrag::make(listdrag::Role::Origin, model));
    QDragEnterEvent enter(pos, Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(pos, Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(target, &move);
    if (!move.isAccepted())
        return false;
    QDropEvent drop(QPointF(pos), Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// The origin field dragged onto the destination field of the same name.
void drag(ImportLists& lists, const char* field)
{
    TListBoxField* org = lists.ListFieldOrg();
    TListBoxField* dest = lists.ListFieldDest();
    FieldListView* orgView = lists.originView();
    FieldListView* destView = lists.destinationView();
    const int from = int(org->items().indexOf(qs(field)));
    const int to = int(dest->items().indexOf(qs(field)));
    ASSERT_GE(from, 0) << field;
    ASSERT_GE(to, 0) << field;
    orgView->setCurrentIndex(org->index(from));
    const QPoint at = destView->visualRect(destView->model()->index(to, 0)).center();
    EXPECT_TRUE(dropOn(destView->viewport(), at, org)) << field;
}

// The files of the road: the folder of the delimited file "clienti.csv" (NOME;CITTA) and
// the path of an SQLite database not made yet.
struct Files {
    QTemporaryDir dir;
    QString csvFolder;
    QString database;
    QString project;

    Files()
    {
        csvFolder = dir.filePath(qs("csv"));
        QDir().mkpath(csvFolder);
        QFile f(csvFolder + qs("/clienti.csv"));
        f.open(QIODevice::WriteOnly);
        f.write("NOME;CITTA\r\n");
        for (int i = 1; i <= kRows; ++i)
            f.write(QStringLiteral("Nome%1;Citta%1\r\n").arg(i).toUtf8());
        f.close();
        database = dir.filePath(qs("dest.sqlite"));
        project = dir.filePath(qs("clienti.tsp"));
    }

    // Every row of CLIENTI as "ID|NOME|CITTA", in ID order.
    QStringList rows() const
    {
        plat::Connection c;
        c.setDriverName(qs("SQLite"));
        c.setParamValue(qs("Database"), database);
        c.Open();
        QStringList out;
        for (const QVariantList& row :
            c.queryRows(qs("SELECT ID, NOME, CITTA FROM CLIENTI ORDER BY ID, NOME")))
            out << row.value(0).toString() + u'|' + row.value(1).toString() + u'|'
                    + row.value(2).toString();
        if (c.InTransaction())
            c.Commit();
        return out;
    }
};

// The rows one run writes: the counter from 1 in ID beside each customer.
QStringList oneRun(int times)
{
    QStringList out;
    for (int i = 1; i <= kRows; ++i)
        for (int t = 0; t < times; ++t)
            out << QStringLiteral("%1|Nome%1|Citta%1").arg(i);
    return out;
}

// The new-table dialog of the origin table's "Crea SQL table con struttura tabella": the
// origin's fields are listed; a column ID is added, renamed in the grid as a user types it
// and made an integer by its button; the table is named and made in the destination's
// database. listed gets the grid's names and types as the dialog showed them first.
testsupport::WindowUi::Driver makeTable(const QString& table, QStringList& listed)
{
    return ending([table, &listed](QWidget* w) {
        auto* d = qobject_cast<TNewTable_dlg*>(w);
        ASSERT_NE(d, nullptr);
        for (const dbobjects::NewTableRow& r : dbobjects::newTableRows(d->tblTable()))
            listed << r.nome;
        clickChild(d, "AddRow");
        QAbstractItemModel* m = d->DBGrid1->model();
        const int last = m->rowCount() - 1;
        int nameColumn = -1;
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString() == qs("Nome"))
                nameColumn = c;
        ASSERT_GE(nameColumn, 0);
        // The name typed in its cell and confirmed with Enter, as in the grid.
        const QModelIndex name = m->index(last, nameColumn);
        d->DBGrid1->setCurrentIndex(name);
        d->DBGrid1->edit(name);
        auto* editor = d->DBGrid1->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, qs("ID"));
        QTest::keyClick(editor, Qt::Key_Return);
        // The grid takes the typed name when the editor closes, just after the key.
        const QModelIndex typed = m->index(last, nameColumn);
        ASSERT_TRUE(QTest::qWaitFor([&] { return typed.data().toString() == qs("ID"); }, 5000))
            << typed.data().toString().toStdString();
        clickChild(d, "SpeedButton1"); // "Int"
        QStringList made;
        for (const dbobjects::NewTableRow& r : dbobjects::newTableRows(d->tblTable()))
            made << r.nome + u':' + QString::number(r.idTipo);
        ASSERT_EQ(made.size(), listed.size() + 1) << "a row was lost";
        ASSERT_EQ(made.back(), qs("ID:3")) << made.join(u',').toStdString();
        clickChild(d, "Button1");
        ASSERT_EQ(d->Stack->currentWidget(), d->Panel1);
        QTest::mouseClick(d->ButtonCrea, Qt::LeftButton);
    });
}

// "Modifica tabella destinazione..": the table picked and confirmed.
testsupport::WindowUi::Driver changeTable(const QString& table)
{
    return ending([table](QWidget* w) {
        auto* list = w->findChild<QListWidget*>(qs("ListBox1"));
        ASSERT_NE(list, nullptr);
        const auto found = list->findItems(table, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << table.toStdString();
        list->setCurrentItem(found.first());
        clickChild(w, "Button1");
    });
}

const QStringList kRealWindows = { qs("TActionStartDlg"), qs("TSelectDB_DLG"), qs("TReselecTable"),
    qs("TNewTable_dlg"), qs("TChangeDBNameDlg"), qs("TRegoleAvDlg") };

std::string failuresOf(testsupport::WindowUi& ui)
{
    return ui.failures().join(qs("\n")).toStdString();
}

} // namespace

TEST(Road, FromADelimitedFileToAnSqliteTableInTheWindowAndFromTheCommandLine)
{
    testsupport::ScopedFolders folders;
    testsupport::ScopedWindowUi ui(kRealWindows, registerAppDialogs);
    // The installed program's type map of SQLite, which the new-table dialog's script uses.
    QDir().mkpath(folders.program() + qs("/mapping"));
    ASSERT_TRUE(QFile::copy(QDir::cleanPath(testsupport::fixturePath(qs("app"), qs("x"))
                                + qs("/../../../../data/mapping/SQLLite.txt")),
        folders.program() + qs("/mapping/SQLLite.txt")));
    Files files;
    {
        MainWindow w;
        w.show();

        // "Nuovo Progetto..": the phase's name, then the start wizard's origin and destination.
        ui->answerText(qs("Fase1"));
        ui->drive(ending([](QWidget* wizard) {
            clickChild(wizard, "SpeedButton1");
            clickChild(wizard, "SpeedButton2");
        }));
        ui->drive(selectDb("SpeedButton10", files.csvFolder));
        ui->drive(pickTable(qs("CLIENTI.CSV")));
        ui->drive(selectDb("SpeedButton4", files.database));
        const std::size_t beforeNew = ui->questions().size();
        w.action(qs("FileNew"))->trigger();
        ASSERT_TRUE(ui->allDriven());
        // The new database has no table to choose: the destination is left without one, and
        // the user is told once how to make it.
        ASSERT_EQ(
            ui->opened.join(u','), qs("TActionStartDlg,TSelectDB_DLG,TReselecTable,TSelectDB_DLG"));
        ASSERT_EQ(w.ImporterDest->PathDatabase, files.database);
        ASSERT_EQ(w.ImporterDest->TableName, QString());
        std::vector<plat::ScriptedUi::Question> told(
            ui->questions().begin() + std::ptrdiff_t(beforeNew), ui->questions().end());
        std::erase_if(told, [](const plat::ScriptedUi::Question& q) {
            return q.kind == plat::ScriptedUi::Kind::InputText
                || q.kind == plat::ScriptedUi::Kind::Dialog;
        });
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told.front().kind, plat::ScriptedUi::Kind::Inform);
        EXPECT_TRUE(told.front().text.contains(qs("non contiene tabelle"))
            && told.front().text.contains(qs("Crea SQL table con struttura tabella"))
            && told.front().text.contains(qs("Modifica tabella destinazione")))
            << told.front().text.toStdString();

        // The table made from the origin table's fields: "Crea SQL table con struttura
        // tabella" on CLIENTI.CSV in the table tree. It is at once in the table tree and in
        // the chooser of "Modifica tabella destinazione..", with no "Refresh lista" first.
        TTreeViewImpCore& tree = w.TreeViewImp1->core();
        const QModelIndex orgTables = tree.section(TreeSide::Origin, TreeRole::TablesSection);
        QModelIndex csv;
        for (int r = 0; r < tree.rowCount(orgTables); ++r)
            if (tree.index(r, 0, orgTables).data().toString() == qs("CLIENTI.CSV"))
                csv = tree.index(r, 0, orgTables);
        ASSERT_TRUE(csv.isValid()) << tree.childCaptions(orgTables).join(u',').toStdString();
        bool offered = false;
        for (const TreeMenuItem& item : tree.MenuFor(csv))
            offered = offered || (item.tag == 710 && item.enabled);
        ASSERT_TRUE(offered);
        QStringList listed;
        ui->answerText(qs("CLIENTI"));
        ui->drive(makeTable(qs("CLIENTI"), listed));
        tree.MenuProcess(710);
        ASSERT_TRUE(ui->allDriven());
        EXPECT_EQ(listed.join(u','), qs("NOME,CITTA"));
        EXPECT_EQ(files.rows(), QStringList());
        const QModelIndex tables = tree.section(TreeSide::Destination, TreeRole::TablesSection);
        EXPECT_EQ(tree.childCaptions(tables).join(u','), qs("CLIENTI"));
        ui->drive(changeTable(qs("CLIENTI")));
        emit w.menu(qs("Destinazione1"))->aboutToShow();
        w.action(qs("Modificanometabledest1"))->trigger();
        ASSERT_TRUE(ui->allDriven());
        ASSERT_EQ(w.ImporterDest->TableName, qs("CLIENTI"));
        ImportLists& lists = *w.Lists;
        ASSERT_EQ(lists.ListFieldOrg()->items().join(u','), qs("NOME,CITTA"));
        ASSERT_EQ(lists.ListFieldDest()->items().join(u','), qs("NOME,CITTA,ID"));

        // The two fields dragged across.
        drag(lists, "NOME");
        drag(lists, "CITTA");
        EXPECT_EQ(lists.ListRegole()->rowCount(), 2);

        // The counter into ID, from "Regole speciali..": the destination field selected,
        // the counter's page, its start typed, the rule added.
        TListBoxField* dest = lists.ListFieldDest();
        lists.destinationView()->setCurrentIndex(dest->index(int(dest->items().indexOf(qs("ID")))));
        ASSERT_EQ(dest->currentItem(), qs("ID"));
        QAction* special = w.action(qs("sbRegolaSpeciale"));
        ASSERT_NE(special, nullptr);
        ASSERT_TRUE(special->isEnabled());
        special->trigger();
        TRegoleAvDlg* rules = TRegoleAvDlg::Existing(w.ImportManager1);
        ASSERT_NE(rules, nullptr);
        ASSERT_TRUE(rules->isVisible());
        auto* counter = rules->findChild<RegolaAutoIncPage*>();
        ASSERT_NE(counter, nullptr);
        rules->PageControl4->setCurrentWidget(counter);
        counter->PageControl2->setCurrentIndex(0);
        counter->EAutoInc->clear();
        QTest::keyClicks(counter->EAutoInc, qs("1"));
        QTest::mouseClick(rules->Button14, Qt::LeftButton);
        EXPECT_EQ(lists.ListRegole()->rowCount(), 3);
        if (rules->isVisible())
            rules->close();

        // The start button runs the phase of the project not saved yet, asking nothing: the
        // one message after it is the run's summary.
        const std::size_t beforeRun = ui->questions().size();
        QTest::mouseClick(w.startButton(), Qt::LeftButton);
        EXPECT_FALSE(w.ImportManager1->RunFailed) << w.ImportManager1->RunError.toStdString();
        EXPECT_EQ(files.rows(), oneRun(1));
        ASSERT_EQ(ui->questions().size(), beforeRun + 1);
        EXPECT_EQ(ui->questions().back().kind, plat::ScriptedUi::Kind::Inform);
        EXPECT_TRUE(ui->questions().back().text.contains(qs("Procedura terminata")))
            << ui->questions().back().text.toStdString();
        ASSERT_NE(w.DBGridDest->model(), nullptr);
        EXPECT_EQ(w.DBGridDest->model()->rowCount(), kRows);

        // Saved (its file name asked), and the window closed without a question.
        ui->answerFile(files.project);
        w.action(qs("Save"))->trigger();
        EXPECT_EQ(w.ImportManager1->GetStato(), spSaved);
        EXPECT_EQ(w.ImportManager1->GetProjectFileName(), files.project);
        const std::size_t asked = ui->questions().size();
        w.close();
        EXPECT_EQ(ui->questions().size(), asked);
        EXPECT_TRUE(ui->failures().isEmpty()) << failuresOf(*ui);
    }
    ASSERT_TRUE(QFile::exists(files.project));

    {
        // Opened again from the recent projects, run again from the window.
        MainWindow w;
        w.show();
        THomePage* home = w.home();
        ASSERT_NE(home, nullptr);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !home->ApriRecenti1->actions().isEmpty(); }, 5000));
        QAction* recent = home->ApriRecenti1->actions().first();
        EXPECT_EQ(recent->text(), QString(files.project).replace(qs("&"), qs("&&")));
        recent->trigger();
        ASSERT_EQ(w.ImportManager1->GetProjectFileName(), files.project);
        EXPECT_EQ(w.ListRegole->Count(), 3);
        EXPECT_EQ(w.Lists->ListFieldOrg()->items().join(u','), qs("NOME,CITTA"));
        QTest::mouseClick(w.startButton(), Qt::LeftButton);
        EXPECT_FALSE(w.ImportManager1->RunFailed) << w.ImportManager1->RunError.toStdString();
        EXPECT_EQ(files.rows(), oneRun(2));
        ui->answerConfirm(plat::Ui::Answer::No);
        w.close();
        EXPECT_TRUE(ui->failures().isEmpty()) << failuresOf(*ui);
    }

    // The same project run unattended by the built program.
    const programtest::Result r = programtest::run({ qs("-n:") + files.project });
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << programtest::shown(r);
    EXPECT_EQ(files.rows(), oneRun(3)) << programtest::shown(r);
}

} // namespace roadtest
