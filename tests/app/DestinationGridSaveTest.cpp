// An edit made in the destination grid of the main window and saved with "Salva modifiche" is
// in the database for every other connection, and leaves no row locked; a save the database
// refuses says why, takes the edits back and leaves no row locked either.
#include "app/lib/AppDialogs.h"
#include "app/lib/MainWindow.h"
#include "common/TestSupport.h"
#include "common/WindowUi.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/SampleProject.h"
#include "grid/ui/TCompleta_DLG.h"
#include "grid/ui/TDBGridImport.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Field.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LongTask.h"
#include "platform/ui/ScriptedUi.h"
#include "project/core/TImportManager.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace destinationgridsavetest {

using testsupport::q;

// The destination database, seen from a connection of the test's own.
struct Destination {
    // Selects the quoting rules used by quoted(), so it must be set before any statement is built.
    QString driver;
    QString table;
    // Separate from the main window's connection, so it sees only what the window has committed
    // and runs into any lock the window still holds.
    plat::Connection c;

    QString quoted() const { return plat::quoteIdentifier(driver, table); }
    // Runs one statement and leaves no transaction open: committed on success, rolled back and
    // rethrown on failure. A transaction left open here would hold locks of its own and disturb
    // the save under test.
    void exec(const QString& sql, const QVariantList& params = {})
    {
        try {
            c.ExecSQL(sql, params);
        } catch (...) {
            if (c.InTransaction())
                c.Rollback();
            throw;
        }
        if (c.InTransaction())
            c.Commit();
    }
    // Reads the committed NOME of one row. The transaction a read may have opened is ended, so the
    // next call sees newer commits. A missing row gives a marker text, which differs from an empty
    // NOME.
    QString nome(int id)
    {
        const auto r = c.queryRows(
            q("SELECT NOME FROM ") + quoted() + q(" WHERE ID = ?"), QVariantList { id });
        if (c.InTransaction())
            c.Commit();
        return r.isEmpty() ? q("<no row>") : r.first().value(0).toString();
    }
    // Writes the row at once, or fails at once when another connection holds it.
    QString writeRow(int id)
    {
        // Returns the database's message on failure and an empty string on success, so the tests
        // compare the result with "" to show the row is free.
        try {
            // Changes CITTA and not NOME, so probing for a lock does not alter the value the tests
            // check.
            exec(q("UPDATE ") + quoted() + q(" SET CITTA = ? WHERE ID = ?"),
                QVariantList { q("Scritta da fuori"), id });
        } catch (const plat::Error& e) {
            return e.message();
        }
        return QString();
    }
};

// The name becomes the test's suffix; the driver decides which branch SetUp takes.
struct Case {
    const char* name;
    const char* driver;
};

// Each test runs once for each database, starting from a main window that has opened a sample
// project, run its import and stands on the first row of the destination grid.
class DestinationGridSave : public ::testing::TestWithParam<Case> {
protected:
    // The order matters: the destination exists before the project that names it is opened, and
    // the import runs before the grid's data set is taken. Every ASSERT here keeps the test body
    // from running on a half-built window.
    void SetUp() override
    {
        plat::installSqliteFilterEvaluator();
        dest.driver = q(GetParam().driver);
        if (dest.driver == q("SQLite")) {
            // Written first, because the connection below opens the sample.sqlite that comes with
            // the project.
            project = SampleProject::write(dir.path(), 12);
            dest.table = q("CLIENTI");
            dest.c.setDriverName(q("SQLite"));
            dest.c.setParamValue(q("Database"), dir.filePath(q("sample.sqlite")));
            // A row another connection holds is refused at once, not waited for.
            dest.c.setParamValue(q("BusyTimeout"), q("1"));
            dest.c.Open();
        } else {
            const auto pg = testsupport::serverSettings(q("PG"));
            // Has to come before pg is dereferenced. TearDown still runs after a skip, when there
            // is neither a window nor a table, and copes with both.
            SKIP_OR_FAIL_WITHOUT(pg, "PG");
            // A random name keeps runs that share a server apart. The number is below 2^30 and
            // written in base 36, so it adds at most six characters: 1000000 gives GRIDSAVE_LFLS.
            dest.table = q("GRIDSAVE_")
                + QString::number(QRandomGenerator::global()->bounded(1u << 30), 36).toUpper();
            dest.c.setDriverName(q("PG"));
            dest.c.setParamValue(q("Server"), pg->host);
            dest.c.setParamValue(q("Port"), QString::number(pg->port));
            dest.c.setParamValue(q("Database"), pg->database);
            dest.c.setParamValue(q("User_Name"), pg->user);
            dest.c.setParamValue(q("Password"), pg->password);
            dest.c.Open();
            dest.exec(q("CREATE TABLE ") + dest.quoted()
                + q(" (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), CITTA VARCHAR(40))"));
            // Set only once the CREATE has succeeded, so TearDown never drops a table this test
            // did not make.
            dropTable = true;
            // A row locked by the window then fails writeRow after 200 ms instead of hanging the
            // test. PostgreSQL keeps a SET made inside a transaction only if it commits, which
            // exec sees to.
            dest.exec(q("SET lock_timeout = '200ms'"));
            SampleProject::Destination d;
            d.Kind = q("PostgreSQL Native");
            d.Params.insert(q("Server"), pg->host);
            d.Params.insert(q("Port"), QString::number(pg->port));
            d.Params.insert(q("Database"), pg->database);
            d.Params.insert(q("User_Name"), pg->user);
            d.Params.insert(q("Password"), pg->password);
            d.PathDatabase = pg->database;
            d.Table = dest.table;
            project = SampleProject::write(dir.path(), 12, d);
        }
        w.emplace();
        w->show();
        // Queued before the action is triggered, because opening a project asks for its file.
        ui->answerFile(project);
        w->action(q("open"))->trigger();
        w->showProjectPages();
        QTest::mouseClick(w->startButton(), Qt::LeftButton);
        ASSERT_FALSE(w->ImportManager1->RunFailed) << w->ImportManager1->RunError.toStdString();
        // findChild gives null when the page has no button of that name, hence the check that
        // follows.
        save = w->projectPages()->widget(2)->findChild<QPushButton*>(q("Button2"));
        ASSERT_NE(save, nullptr);
        // Valid until the table is reopened; tests that call ReopenCurTable take the pointer
        // again.
        grid = w->DBGridDest->dataSet();
        ASSERT_NE(grid, nullptr);
        ASSERT_TRUE(grid->Active());
        grid->First();
        ASSERT_FALSE(grid->Eof());
    }
    void TearDown() override
    {
        // The window goes first, so its connection no longer holds the table when the DROP runs. A
        // failed DROP is swallowed and does not fail the test.
        w.reset();
        if (dropTable) {
            try {
                dest.exec(q("DROP TABLE ") + dest.quoted());
            } catch (const std::exception&) {
            }
        }
    }
    // The messages of one kind shown since question number from.
    QStringList shownSince(size_t from, plat::ScriptedUi::Kind kind) const
    {
        QStringList out;
        // The tests record questions().size() before they act, which is the index of the next
        // message: with 3 already shown, the first new one is number 3.
        for (size_t i = from; i < ui->questions().size(); ++i)
            if (ui->questions()[i].kind == kind)
                out << ui->questions()[i].text;
        return out;
    }
    QStringList toldSince(size_t from) const
    {
        return shownSince(from, plat::ScriptedUi::Kind::Inform);
    }
    plat::Connection* destConnection() const
    {
        // The connection the window saves through, not the test's own.
        return w->ImportManager1->GetImporterDest()->Connection;
    }

    testsupport::ScopedFolders folders;
    testsupport::ScopedWindowUi ui { QStringList(),
        [](plat::QtUi& qt) { registerAppDialogs(qt); } };
    QTemporaryDir dir;
    QString project;
    Destination dest;
    bool dropTable = false;
    // Optional, so that SetUp can build the window once the database is ready and TearDown can
    // destroy it before the table is dropped.
    std::optional<MainWindow> w;
    QPushButton* save = nullptr;
    plat::DataSet* grid = nullptr;
};

TEST_P(DestinationGridSave, AnEditSavedIsCommittedAndLocksNothing)
{
    const int id = grid->FieldByName(q("ID"))->AsInteger();
    grid->Edit();
    // Left unposted on purpose: the save button has to post the row being edited before it writes.
    grid->FieldByName(q("NOME"))->setAsString(q("Modificato in griglia"));
    const size_t before = ui->questions().size();
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join("\n").toStdString();
    EXPECT_EQ(toldSince(before), QStringList { q("Salvataggio completato") });
    ASSERT_NE(destConnection(), nullptr);
    // Checked on the window's side; the read and the write that follow show the same from outside,
    // that the edit is committed and the row unlocked.
    EXPECT_FALSE(destConnection()->InTransaction());

    EXPECT_EQ(dest.nome(id).toStdString(), "Modificato in griglia");
    EXPECT_EQ(dest.writeRow(id).toStdString(), "");
}

TEST_P(DestinationGridSave, ASaveRefusedSaysWhyAndTakesTheEditsBack)
{
    // The first row's edit is posted by moving on; the second's repeats the first row's key.
    const int first = grid->FieldByName(q("ID"))->AsInteger();
    // The value in the database before any edit, to compare with after the refused save.
    const QString firstNome = dest.nome(first);
    grid->Edit();
    grid->FieldByName(q("NOME"))->setAsString(q("Da non salvare"));
    grid->Next();
    ASSERT_FALSE(grid->Eof());
    const int second = grid->FieldByName(q("ID"))->AsInteger();
    grid->Edit();
    // Also left unposted, so the clash of keys comes up while the save button is working and not
    // earlier.
    grid->FieldByName(q("ID"))->setAsInteger(first);
    const size_t before = ui->questions().size();
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join("\n").toStdString();
    EXPECT_EQ(shownSince(before, plat::ScriptedUi::Kind::Error).size(), 1);
    EXPECT_TRUE(toldSince(before).isEmpty()) << toldSince(before).join("\n").toStdString();
    ASSERT_NE(destConnection(), nullptr);
    EXPECT_FALSE(destConnection()->InTransaction());

    // The first edit was valid on its own, but the refusal of the second must keep it out of the
    // database as well.
    EXPECT_EQ(dest.nome(first).toStdString(), firstNome.toStdString());
    EXPECT_EQ(dest.writeRow(first).toStdString(), "");
    EXPECT_EQ(dest.writeRow(second).toStdString(), "");
}

// A row duplicated with F9 repeats the key of the row it copies: its save is refused once, in
// one sentence that says which row and why, and the table is as it was.
TEST_P(DestinationGridSave, ADuplicatedRowRefusedIsToldOnceWithItsRowAndReason)
{
    // Counted before the duplicate is made; the table must hold the same number after the refusal.
    const int rows = grid->RecordCount();
    const int id = grid->FieldByName(q("ID"))->AsInteger();
    const QString nome = dest.nome(id);
    w->projectPages()->setCurrentIndex(2);
    w->DBGridDest->setFocus();
    // Answers the confirmation that F9 asks, so it has to be queued before the key is pressed.
    ui->answerConfirm(plat::Ui::Answer::Yes);
    QTest::keyClick(w->DBGridDest, Qt::Key_F9);
    // The copy is still an unposted insert at this point, with the key of the row it came from.
    ASSERT_EQ(grid->State(), plat::dsInsert);
    const size_t before = ui->questions().size();
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join("\n").toStdString();
    // One box in all: no warning of the connection before it, no "saved" after it.
    const QStringList errors = shownSince(before, plat::ScriptedUi::Kind::Error);
    const QStringList warnings = shownSince(before, plat::ScriptedUi::Kind::Warn);
    ASSERT_EQ(errors.size(), 1) << errors.join("\n---\n").toStdString();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n---\n").toStdString();
    EXPECT_TRUE(toldSince(before).isEmpty()) << toldSince(before).join("\n").toStdString();
    const QString told = errors.first();
    // With an ID of 7 the sentence reads "ID = 7 è già presente in un'altra riga" after its
    // opening. The field name is taken from the data set, so its case matches what the window
    // shows.
    EXPECT_EQ(told.toStdString(),
        q("La nuova riga non è stata salvata: %1 = %2 è già presente in un'altra riga")
            .arg(grid->FieldByName(q("ID"))->FieldName())
            .arg(id)
            .toStdString());
    // The driver's raw wording must not reach the user.
    EXPECT_FALSE(told.contains(q("UNIQUE constraint failed"))) << told.toStdString();
    ASSERT_NE(destConnection(), nullptr);
    EXPECT_FALSE(destConnection()->InTransaction());
    EXPECT_EQ(dest.nome(id).toStdString(), nome.toStdString());
    const auto count = dest.c.queryRows(q("SELECT COUNT(*) FROM ") + dest.quoted());
    if (dest.c.InTransaction())
        dest.c.Commit();
    ASSERT_FALSE(count.isEmpty());
    EXPECT_EQ(count.first().value(0).toInt(), rows);
    EXPECT_EQ(dest.writeRow(id).toStdString(), "");
}

// An edit stays through what a large table makes the user do before saving: the grid shows rows
// 100,000 rows away, a title click sorts the table again (on the workers, with the progress
// window), and "Salva modifiche" then writes exactly that edit.
TEST_P(DestinationGridSave, AnEditOutOfSightAndResortedIsSaved)
{
    // The added keys run from 1000000 to 1000000 + 150000 - 1 = 1149999, well above those of the
    // sample rows. The recursion stops at that value and generate_series includes its upper end,
    // so both databases get the same rows.
    constexpr int kMore = 150000;
    if (dest.driver == q("SQLite"))
        dest.exec(q("INSERT INTO ") + dest.quoted()
            + q(" (ID, NOME, CITTA) WITH RECURSIVE n(x) AS (SELECT 1000000 UNION ALL SELECT x + 1 "
                "FROM n WHERE x < ")
            + QString::number(1000000 + kMore - 1) + q(") SELECT x, 'Nome ' || x, 'Citta' FROM n"));
    else
        dest.exec(q("INSERT INTO ") + dest.quoted()
            + q(" (ID, NOME, CITTA) SELECT x, 'Nome ' || x, ")
            + q("'Citta' FROM generate_series(1000000, ") + QString::number(1000000 + kMore - 1)
            + q(") AS g(x)"));
    // The rows were inserted through the other connection, so the window's data set has them only
    // after a reopen, and the pointer to it must be taken again.
    w->ImportManager1->GetImporterDest()->ReopenCurTable(-1);
    grid = w->DBGridDest->dataSet();
    ASSERT_TRUE(grid && grid->Active());
    ASSERT_GT(grid->RecordCount(), kMore);
    EXPECT_EQ(w->DBGridDest->TopRow(), 0);
    EXPECT_EQ(grid->RecNo(), 1);

    const int id = grid->FieldByName(q("ID"))->AsInteger();
    // A row the test never edits; it is compared after the save to show that sorting and scrolling
    // caused no further writes.
    const QString otherNome = dest.nome(1000000 + 5);
    grid->Edit();
    grid->FieldByName(q("NOME"))->setAsString(q("Tenuto fuori vista"));
    grid->Post();
    w->DBGridDest->setTopRow(100000);
    // RecNo counts from 1 and the grid's rows from 0, so row 100000 is record 100001.
    grid->setRecNo(100001);
    // Asks the model for the column, since the grid's column number need not be the field's
    // position in the table.
    const int nomeColumn = static_cast<plat::DataSetModel*>(w->DBGridDest->model())
                               ->columnOf(grid->FieldByName(q("NOME")));
    w->DBGridDest->TitleClick(nomeColumn, false);
    EXPECT_EQ(grid->IndexFieldNames().toUpper(), q("NOME:D"));
    // The sort has moved the edited row, so it is found by its key and not by its old position.
    ASSERT_TRUE(grid->Locate(q("ID"), id));
    EXPECT_EQ(grid->FieldByName(q("NOME"))->AsString(), q("Tenuto fuori vista"));

    const size_t before = ui->questions().size();
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join("\n").toStdString();
    EXPECT_EQ(toldSince(before), QStringList { q("Salvataggio completato") });
    EXPECT_EQ(dest.nome(id).toStdString(), "Tenuto fuori vista");
    EXPECT_EQ(dest.nome(1000000 + 5), otherNome) << "only the edit is written";
}

// A column fill "Fino alla fine tabella" over a table of tens of thousands of rows offers the
// window a look between its rows (progress and Cancel); a cancel puts back every value it wrote
// and keeps the user's own edit, which "Salva modifiche" then writes alone; a fill let run
// reaches the table's last row, read back from the database once saved.
TEST_P(DestinationGridSave, AColumnFillCancelledPutsBackEveryValueAndOneLetRunReachesTheEnd)
{
    // Each added row gets its own CITTA, 'Citta ' followed by its key, so a value put back into
    // the wrong row would show in the comparison.
    constexpr int kMore = 30000;
    if (dest.driver == q("SQLite"))
        dest.exec(q("INSERT INTO ") + dest.quoted()
            + q(" (ID, NOME, CITTA) WITH RECURSIVE n(x) AS (SELECT 1000000 UNION ALL SELECT x + 1 "
                "FROM n WHERE x < ")
            + QString::number(1000000 + kMore - 1)
            + q(") SELECT x, 'Nome ' || x, 'Citta ' || x FROM n"));
    else
        dest.exec(q("INSERT INTO ") + dest.quoted()
            + q(" (ID, NOME, CITTA) SELECT x, 'Nome ' || x, 'Citta ' || x ")
            + q("FROM generate_series(1000000, ") + QString::number(1000000 + kMore - 1)
            + q(") AS g(x)"));
    w->ImportManager1->GetImporterDest()->ReopenCurTable(-1);
    grid = w->DBGridDest->dataSet();
    ASSERT_TRUE(grid && grid->Active());
    const int total = grid->RecordCount();
    ASSERT_GT(total, kMore);
    // The user's own edit, before the fill.
    grid->First();
    const int editedId = grid->FieldByName(q("ID"))->AsInteger();
    grid->Edit();
    grid->FieldByName(q("NOME"))->setAsString(q("Modifica propria"));
    grid->Post();
    // The whole column as the grid holds it before the fill, in row order, for comparison after
    // the cancel.
    QStringList citta;
    for (grid->First(); !grid->Eof(); grid->Next())
        citta << grid->FieldByName(q("CITTA"))->AsString();

    // The long work's looks, counted; Cancel at the look cancelAt (0: never).
    int looks = 0;
    int cancelAt = 0;
    // Replaces the progress window with a task that only counts. The counter is raised before it
    // is compared, so it starts at 1 and a cancelAt of 0 never matches. With 15000, the first
    // 14999 looks return true and the next returns false, which cancels.
    plat::LongTask::factory() = [&](const QString&) {
        struct Task : plat::LongTask {
            int* looks;
            int* cancelAt;
            bool progress(qint64, qint64) override { return ++*looks != *cancelAt; }
        };
        auto t = std::make_unique<Task>();
        t->looks = &looks;
        t->cancelAt = &cancelAt;
        return t;
    };
    // The factory is global and its lambda refers to locals of this test. Declared after them,
    // this object is destroyed first and removes the factory, also when an ASSERT leaves the test
    // early.
    struct Uninstall {
        ~Uninstall() { plat::LongTask::factory() = {}; }
    } uninstall;

    grid->First();
    // The fill dialog starts on the grid's selected field, so this is set before it opens.
    w->DBGridDest->core().SelectedFieldName = grid->FieldByName(q("CITTA"))->FieldName();
    w->DBGridDest->Completa();
    TCompleta_DLG* fill = w->DBGridDest->CompletaDlg();
    ASSERT_NE(fill, nullptr);
    ASSERT_EQ(fill->ComboBox1->currentText().toUpper(), q("CITTA"));
    fill->Edit1->setText(q("Riempita"));
    // Half the added rows, 15000: late enough for many values to have been written by then. It is
    // set only now, so no earlier long work is cancelled.
    cancelAt = kMore / 2;
    const size_t before = ui->questions().size();
    QTest::mouseClick(fill->Completa, Qt::LeftButton);
    EXPECT_GE(looks, cancelAt) << "the fill offered the window its looks until the cancel";
    EXPECT_TRUE(shownSince(before, plat::ScriptedUi::Kind::Error).isEmpty());
    QStringList after;
    for (grid->First(); !grid->Eof(); grid->Next())
        after << grid->FieldByName(q("CITTA"))->AsString();
    EXPECT_EQ(after, citta) << "every value the cancelled fill wrote is put back";

    QTest::mouseClick(save, Qt::LeftButton);
    // Counted from before the fill, so this also shows that the cancelled fill announced nothing
    // of its own.
    EXPECT_EQ(toldSince(before), QStringList { q("Salvataggio completato") });
    EXPECT_EQ(dest.nome(editedId), q("Modifica propria"));
    const auto kept
        = dest.c.queryRows(q("SELECT COUNT(*) FROM ") + dest.quoted() + q(" WHERE CITTA = ?"),
            QVariantList { q("Riempita") });
    if (dest.c.InTransaction())
        dest.c.Commit();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.first().value(0).toInt(), 0) << "no value of the cancelled fill is saved";

    // Let run from the first row: every row to the last is written, and saved.
    looks = 0;
    cancelAt = 0;
    grid->First();
    QTest::mouseClick(fill->Completa, Qt::LeftButton);
    // A loose lower bound: the fill must offer looks all along the table, without fixing how many
    // rows lie between two of them.
    EXPECT_GE(looks, total / 2);
    grid->Last();
    EXPECT_EQ(grid->FieldByName(q("CITTA"))->AsString(), q("Riempita"));
    const size_t beforeSave = ui->questions().size();
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(toldSince(beforeSave), QStringList { q("Salvataggio completato") });
    // The highest key added, 1029999, read through the test's own connection, so it shows what was
    // committed and not what the grid holds.
    const auto last = dest.c.queryRows(q("SELECT CITTA FROM ") + dest.quoted() + q(" WHERE ID = ?"),
        QVariantList { 1000000 + kMore - 1 });
    if (dest.c.InTransaction())
        dest.c.Commit();
    ASSERT_EQ(last.size(), 1);
    EXPECT_EQ(last.first().value(0).toString(), q("Riempita"));
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join("\n").toStdString();
    fill->close();
}

// A destination table of tens of thousands of rows shows its first block in the grid at once
// and fills the rest with the window live: a cancel leaves it not opened; let run, every row is
// in, the grid at its first row, and a row of the last block is edited and saved like any other.
TEST_P(DestinationGridSave, ALargeDestinationShowsItsFirstRowsAndFillsTheRestLive)
{
    constexpr int kMore = 30000;
    if (dest.driver == q("SQLite"))
        dest.exec(q("INSERT INTO ") + dest.quoted()
            + q(" (ID, NOME, CITTA) WITH RECURSIVE n(x) AS (SELECT 1000000 UNION ALL SELECT x + 1 "
                "FROM n WHERE x < ")
            + QString::number(1000000 + kMore - 1) + q(") SELECT x, 'Nome ' || x, 'Citta' FROM n"));
    else
        dest.exec(q("INSERT INTO ") + dest.quoted()
            + q(" (ID, NOME, CITTA) SELECT x, 'Nome ' || x, 'Citta' ")
            + q("FROM generate_series(1000000, ") + QString::number(1000000 + kMore - 1)
            + q(") AS g(x)"));
    TImporter& imp = *w->ImportManager1->GetImporterDest();
    // What the window could show at one look: the rows in the grid's model and the records in the
    // data set, or -1 for the latter when none is open.
    struct Look {
        int gridRows;
        int records;
    };
    std::vector<Look> looks;
    // The first look lets the read go on and the second cancels it, so the table is already partly
    // loaded at that moment.
    int cancelAt = 2;
    plat::LongTask::factory() = [&](const QString&) {
        struct Task : plat::LongTask {
            std::function<bool()> look;
            bool progress(qint64, qint64) override { return look(); }
        };
        auto t = std::make_unique<Task>();
        // Records the state before deciding, so looks.size() is the number of the current look.
        // The grid's data set is fetched anew at each look, since a reopen may replace or close
        // it.
        t->look = [&] {
            plat::DataSet* ds = w->DBGridDest->dataSet();
            looks.push_back({ w->DBGridDest->model()->rowCount(),
                ds && ds->Active() ? ds->RecordCount() : -1 });
            return int(looks.size()) != cancelAt;
        };
        return t;
    };
    struct Uninstall {
        ~Uninstall() { plat::LongTask::factory() = {}; }
    } uninstall;

    imp.ReopenCurTable(-1);
    // No look may follow the one that cancelled: the read has to stop there.
    EXPECT_EQ(looks.size(), 2u);
    plat::DataSet* ds = w->DBGridDest->dataSet();
    EXPECT_FALSE(ds && ds->Active()) << "a cancelled read leaves the table not opened";
    // The importer must keep a reason for the table not being open.
    EXPECT_FALSE(imp.OpenError.isEmpty());

    // Without clearing, the first look of this run would not be the front entry checked below. A
    // cancelAt of 0 never equals a size of at least 1, so this read runs to its end.
    looks.clear();
    cancelAt = 0;
    imp.ReopenCurTable(-1);
    grid = w->DBGridDest->dataSet();
    ASSERT_TRUE(grid && grid->Active());
    const int total = grid->RecordCount();
    EXPECT_GT(total, kMore);
    ASSERT_GE(looks.size(), 2u);
    // The front entry is the first look, taken during the read: the grid already has rows, while
    // the data set still holds fewer records than the final total.
    EXPECT_GT(looks.front().gridRows, 0) << "the first rows show before the rest is read";
    EXPECT_LT(looks.front().records, total);
    EXPECT_EQ(grid->RecNo(), 1);
    EXPECT_EQ(w->DBGridDest->TopRow(), 0);
    EXPECT_EQ(w->DBGridDest->model()->rowCount() > 0, true);

    grid->Last();
    const int lastId = grid->FieldByName(q("ID"))->AsInteger();
    // The last key added is 1000000 + 30000 - 1 = 1029999, so the grid's last row belongs to the
    // part filled in after the first block.
    EXPECT_EQ(lastId, 1000000 + kMore - 1);
    grid->Edit();
    grid->FieldByName(q("NOME"))->setAsString(q("Ultima riga"));
    grid->Post();
    const size_t before = ui->questions().size();
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(toldSince(before), QStringList { q("Salvataggio completato") });
    EXPECT_EQ(dest.nome(lastId), q("Ultima riga"));
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join("\n").toStdString();
}

// The generator's result ends each test's name, as in
// Destinations/DestinationGridSave.AnEditSavedIsCommittedAndLocksNothing/SQLite. gtest accepts
// only letters, digits and underscores there, and the names must be unique.
INSTANTIATE_TEST_SUITE_P(Destinations, DestinationGridSave,
    ::testing::Values(Case { "SQLite", "SQLite" }, Case { "PostgreSQL", "PG" }),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace destinationgridsavetest
