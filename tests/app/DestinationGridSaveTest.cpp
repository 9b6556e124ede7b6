// An edit made in the destination grid of the main window and saved with "Salva modifiche" is
// in the database for every other connection, and leaves no row locked; a save the database
// refuses says why, takes the edits back and leaves no row locked either.
#include "app/lib/AppDialogs.h"
#include "app/lib/MainWindow.h"
#include "common/TestSupport.h"
#include "common/WindowUi.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/SampleProject.h"
#include "grid/ui/TDBGridImport.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Field.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "platform/rtl/Error.h"
#include "platform/ui/ScriptedUi.h"
#include "project/core/TImportManager.h"

#include <QAction>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

namespace destinationgridsavetest {

using testsupport::q;

// The destination database, seen from a connection of the test's own.
struct Destination {
    QString driver;
    QString table;
    plat::Connection c;

    QString quoted() const { return plat::quoteIdentifier(driver, table); }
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
        try {
            exec(q("UPDATE ") + quoted() + q(" SET CITTA = ? WHERE ID = ?"),
                QVariantList { q("Scritta da fuori"), id });
        } catch (const plat::Error& e) {
            return e.message();
        }
        return QString();
    }
};

struct Case {
    const char* name;
    const char* driver;
};

class DestinationGridSave : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        plat::installSqliteFilterEvaluator();
        dest.driver = q(GetParam().driver);
        if (dest.driver == q("SQLite")) {
            project = SampleProject::write(dir.path(), 12);
            dest.table = q("CLIENTI");
            dest.c.setDriverName(q("SQLite"));
            dest.c.setParamValue(q("Database"), dir.filePath(q("sample.sqlite")));
            // A row another connection holds is refused at once, not waited for.
            dest.c.setParamValue(q("BusyTimeout"), q("1"));
            dest.c.Open();
        } else {
            const auto pg = testsupport::serverSettings(q("PG"));
            SKIP_OR_FAIL_WITHOUT(pg, "PG");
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
            dropTable = true;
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
        ui->answerFile(project);
        w->action(q("open"))->trigger();
        w->showProjectPages();
        QTest::mouseClick(w->startButton(), Qt::LeftButton);
        ASSERT_FALSE(w->ImportManager1->RunFailed) << w->ImportManager1->RunError.toStdString();
        save = w->projectPages()->widget(2)->findChild<QPushButton*>(q("Button2"));
        ASSERT_NE(save, nullptr);
        grid = w->DBGridDest->dataSet();
        ASSERT_NE(grid, nullptr);
        ASSERT_TRUE(grid->Active());
        grid->First();
        ASSERT_FALSE(grid->Eof());
    }
    void TearDown() override
    {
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
        return w->ImportManager1->GetImporterDest()->Connection;
    }

    testsupport::ScopedFolders folders;
    testsupport::ScopedWindowUi ui { QStringList(),
        [](plat::QtUi& qt) { registerAppDialogs(qt); } };
    QTemporaryDir dir;
    QString project;
    Destination dest;
    bool dropTable = false;
    std::optional<MainWindow> w;
    QPushButton* save = nullptr;
    plat::DataSet* grid = nullptr;
};

TEST_P(DestinationGridSave, AnEditSavedIsCommittedAndLocksNothing)
{
    const int id = grid->FieldByName(q("ID"))->AsInteger();
    grid->Edit();
    grid->FieldByName(q("NOME"))->setAsString(q("Modificato in griglia"));
    const size_t before = ui->questions().size();
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join("\n").toStdString();
    EXPECT_EQ(toldSince(before), QStringList { q("Salvataggio completato") });
    ASSERT_NE(destConnection(), nullptr);
    EXPECT_FALSE(destConnection()->InTransaction());

    EXPECT_EQ(dest.nome(id).toStdString(), "Modificato in griglia");
    EXPECT_EQ(dest.writeRow(id).toStdString(), "");
}

TEST_P(DestinationGridSave, ASaveRefusedSaysWhyAndTakesTheEditsBack)
{
    // The first row's edit is posted by moving on; the second's repeats the first row's key.
    const int first = grid->FieldByName(q("ID"))->AsInteger();
    const QString firstNome = dest.nome(first);
    grid->Edit();
    grid->FieldByName(q("NOME"))->setAsString(q("Da non salvare"));
    grid->Next();
    ASSERT_FALSE(grid->Eof());
    const int second = grid->FieldByName(q("ID"))->AsInteger();
    grid->Edit();
    grid->FieldByName(q("ID"))->setAsInteger(first);
    const size_t before = ui->questions().size();
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join("\n").toStdString();
    EXPECT_EQ(shownSince(before, plat::ScriptedUi::Kind::Error).size(), 1);
    EXPECT_TRUE(toldSince(before).isEmpty()) << toldSince(before).join("\n").toStdString();
    ASSERT_NE(destConnection(), nullptr);
    EXPECT_FALSE(destConnection()->InTransaction());

    EXPECT_EQ(dest.nome(first).toStdString(), firstNome.toStdString());
    EXPECT_EQ(dest.writeRow(first).toStdString(), "");
    EXPECT_EQ(dest.writeRow(second).toStdString(), "");
}

// A row duplicated with F9 repeats the key of the row it copies: its save is refused once, in
// one sentence that says which row and why, and the table is as it was.
TEST_P(DestinationGridSave, ADuplicatedRowRefusedIsToldOnceWithItsRowAndReason)
{
    const int rows = grid->RecordCount();
    const int id = grid->FieldByName(q("ID"))->AsInteger();
    const QString nome = dest.nome(id);
    w->projectPages()->setCurrentIndex(2);
    w->DBGridDest->setFocus();
    ui->answerConfirm(plat::Ui::Answer::Yes);
    QTest::keyClick(w->DBGridDest, Qt::Key_F9);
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
    EXPECT_EQ(told.toStdString(),
        q("La nuova riga non è stata salvata: %1 = %2 è già presente in un'altra riga")
            .arg(grid->FieldByName(q("ID"))->FieldName())
            .arg(id)
            .toStdString());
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
    w->ImportManager1->GetImporterDest()->ReopenCurTable(-1);
    grid = w->DBGridDest->dataSet();
    ASSERT_TRUE(grid && grid->Active());
    ASSERT_GT(grid->RecordCount(), kMore);
    EXPECT_EQ(w->DBGridDest->TopRow(), 0);
    EXPECT_EQ(grid->RecNo(), 1);

    const int id = grid->FieldByName(q("ID"))->AsInteger();
    const QString otherNome = dest.nome(1000000 + 5);
    grid->Edit();
    grid->FieldByName(q("NOME"))->setAsString(q("Tenuto fuori vista"));
    grid->Post();
    w->DBGridDest->setTopRow(100000);
    grid->setRecNo(100001);
    const int nomeColumn = static_cast<plat::DataSetModel*>(w->DBGridDest->model())
                               ->columnOf(grid->FieldByName(q("NOME")));
    w->DBGridDest->TitleClick(nomeColumn, false);
    EXPECT_EQ(grid->IndexFieldNames().toUpper(), q("NOME:D"));
    ASSERT_TRUE(grid->Locate(q("ID"), id));
    EXPECT_EQ(grid->FieldByName(q("NOME"))->AsString(), q("Tenuto fuori vista"));

    const size_t before = ui->questions().size();
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join("\n").toStdString();
    EXPECT_EQ(toldSince(before), QStringList { q("Salvataggio completato") });
    EXPECT_EQ(dest.nome(id).toStdString(), "Tenuto fuori vista");
    EXPECT_EQ(dest.nome(1000000 + 5), otherNome) << "only the edit is written";
}

INSTANTIATE_TEST_SUITE_P(Destinations, DestinationGridSave,
    ::testing::Values(Case { "SQLite", "SQLite" }, Case { "PostgreSQL", "PG" }),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace destinationgridsavetest
