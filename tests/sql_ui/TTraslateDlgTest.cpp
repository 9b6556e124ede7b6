// The schema-script generator window driven offscreen on an SQLite origin: a project of
// three phases saved, opened again and generated from the last phase to the first; phase
// changes and deletions that ask first; "Esegui" only after the user agrees; the run in a
// destination database through the component, which fails without touching the
// destination importer and, when it succeeds, hands back the created tables with their
// origins.

#include "sql/core/TTraslateSQL.h"
#include "sql/ui/SqlToolDialogs.h"
#include "sql/ui/TConnDefEditor.h"
#include "sql/ui/TSynMemoSQL.h"
#include "sql/ui/TTraslate_Dlg.h"

#include "common/TestSupport.h"
#include "common/WindowUi.h"
#include "endpoints/core/MappingSet.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/ui/ScriptedUi.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace ttraslatedlgtest {

namespace {

using testsupport::q;
using Answer = plat::Ui::Answer;

// A file that can't be opened reads as an empty string, so a check that text is absent would pass
// on a missing file. Pair such a check with one that looks for text that must be there.
QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Each test gets its own temporary folder, origin database and component. The members are
// destroyed in reverse order, so the component goes before the importers and the connection it
// points to, and the folder goes last, after the database file in it is closed.
class TraslateWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        org.setDriverName(q("SQLite"));
        org.setParamValue(q("Database"), dir.filePath(q("org.db")));
        org.Open();
        for (const char* sql : { "CREATE TABLE T86_A (ID INTEGER NOT NULL PRIMARY KEY, NOME "
                                 "VARCHAR(20))",
                 "CREATE TABLE T86_B (ID INTEGER NOT NULL PRIMARY KEY, CATEGORY VARCHAR(20))",
                 "CREATE TABLE T86_C (ID INTEGER NOT NULL PRIMARY KEY, NOTA VARCHAR(20))" })
            org.ExecSQL(q(sql));
        // The component receives bare addresses of fixture members. They stay valid because those
        // members are declared before the component and so outlive it.
        component.FDConnection = &org;
        component.Driver = q("SQLite");
        component.ImporterOrg = &orgImp;
        component.ImporterDest = &destImp;
    }
    // Ticks exactly one table of the window's check list.
    static void tickOnly(TTraslate_Dlg& dlg, const QString& table)
    {
        // Every row is written, not just the matching one, so ticks left from the previous phase
        // are cleared. A name that is not in the list leaves everything unticked without failing
        // here.
        for (int i = 0; i < dlg.clTabelle->count(); ++i)
            dlg.clTabelle->item(i)->setCheckState(
                dlg.clTabelle->item(i)->text() == table ? Qt::Checked : Qt::Unchecked);
    }
    QTemporaryDir dir;
    plat::Connection org;
    TImporter orgImp, destImp;
    TTraslateSQL component;
};

// The project is built and saved in one window, which is then destroyed. A second window opens the
// file, so the later checks can only see what the file carried.
TEST_F(TraslateWindow, ThreePhasesSavedOpenedAndGeneratedLastToFirst)
{
    plat::ScopedScriptedUi ui;
    const QString file = dir.filePath(q("tre.trs"));
    {
        TTraslate_Dlg dlg(component, QString());
        dlg.show();
        EXPECT_FALSE(dlg.clTabelle->isEnabled());
        // The name is queued before the command because creating a project asks for its first
        // phase's name while the call runs. Here command 0 creates, 1 saves to the given file and
        // 3 opens it.
        ui->answerText(q("Uno"));
        dlg.projectCommand(0);
        EXPECT_TRUE(dlg.clTabelle->isEnabled());
        const char* const names[] = { "Uno", "Due", "Tre" };
        const char* const tables[] = { "T86_A", "T86_B", "T86_C" };
        for (int i = 0; i < 3; ++i) {
            // The first phase already exists from the new project, so only the second and third
            // passes add one.
            if (i > 0) {
                ui->answerText(q(names[i]));
                ASSERT_TRUE(dlg.addPhase());
            }
            tickOnly(dlg, q(tables[i]));
            dlg.refreshOrdered();
            const QString out = dir.filePath(q("out%1").arg(i + 1));
            // Each phase needs its own folder because SCRIPT.TXT and SCRIPTDROP.TXT are read back
            // under the same names for all three.
            QDir().mkpath(out);
            dlg.EditPath->setText(out);
            // Only the middle phase gets format 1, giving 0, 1, 0. A format kept once for the
            // whole project instead of per phase would be noticed after reopening.
            dlg.setFormat(i == 1 ? 1 : 0);
        }
        dlg.projectCommand(1, file);
        EXPECT_EQ(dlg.windowTitle(), q("Project Name:") + file);
        EXPECT_FALSE(dlg.ActSave->isEnabled());
    }
    TTraslate_Dlg dlg(component, QString());
    dlg.show();
    dlg.projectCommand(3, file);
    // This has to stop the test on failure, since phases[1] is indexed below. The last phase is
    // the current one after opening, which is row 2 counted from zero.
    ASSERT_EQ(dlg.project().phases.size(), 3u);
    EXPECT_EQ(dlg.EditFase->text(), q("Tre"));
    EXPECT_EQ(dlg.DBGridFasi->currentRow(), 2);
    EXPECT_EQ(dlg.core().tickedTables(), QStringList({ q("T86_C") }));
    EXPECT_TRUE(dlg.project().phases[1].FORMATO == 1);

    dlg.generateAll();
    // Phase 3, then 2, then 1; the first phase is current at the end.
    const QString log = dlg.Memo2->text();
    const qsizetype at3 = log.indexOf(q("tabelle in phase:Tre"));
    const qsizetype at2 = log.indexOf(q("tabelle in phase:Due"));
    const qsizetype at1 = log.indexOf(q("tabelle in phase:Uno"));
    // indexOf gives -1 for a missing text. Testing only at3 against zero is enough, because the
    // strict ordering then forces the other two to be found as well.
    EXPECT_TRUE(at3 >= 0 && at3 < at2 && at2 < at1) << log.toStdString();
    EXPECT_EQ(dlg.EditFase->text(), q("Uno"));
    const char* const tables[] = { "T86_A", "T86_B", "T86_C" };
    for (int i = 0; i < 3; ++i) {
        const QString script = readText(dir.filePath(q("out%1/SCRIPT.TXT").arg(i + 1)));
        // The origin's plain names go unquoted.
        EXPECT_TRUE(script.contains(q("CREATE TABLE %1\n").arg(q(tables[i]))))
            << script.toStdString();
        // Neither of the other two tables may appear, which shows that ticks from one phase do not
        // leak into the script of another.
        for (int j = 0; j < 3; ++j)
            if (j != i) {
                EXPECT_FALSE(script.contains(q(tables[j])));
            }
        // The marker belongs to format 0, so it is expected for the first and third phases and
        // must be absent from the second.
        EXPECT_EQ(script.contains(q("<SCRIPT>")), i != 1);
        EXPECT_TRUE(readText(dir.filePath(q("out%1/SCRIPTDROP.TXT").arg(i + 1)))
                        .contains(q("DROP TABLE %1").arg(q(tables[i]))));
    }
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(u'\n').toStdString();
}

TEST_F(TraslateWindow, PhaseChangesAndDeletionsAskFirst)
{
    plat::ScopedScriptedUi ui;
    TTraslate_Dlg dlg(component, QString());
    dlg.show();
    ui->answerText(q("Uno"));
    dlg.projectCommand(0);
    ui->answerText(q("Due"));
    dlg.addPhase();
    // A typed change, then a move to the other phase: Cancel stays, No drops the change.
    QTest::keyClicks(dlg.EditPath, q("X"));
    // The path was typed with key events rather than set from code, so the window sees it as a
    // user's edit and marks the phase modified.
    EXPECT_TRUE(dlg.isModified());
    ui->answerConfirm(Answer::Cancel);
    dlg.DBGridFasi->setCurrentRow(0);
    EXPECT_EQ(dlg.project().current, 1);
    EXPECT_EQ(dlg.EditFase->text(), q("Due"));
    ui->answerConfirm(Answer::Yes);
    // The same row is requested a second time. That only counts as a move because the cancelled
    // attempt left the window on phase 1.
    dlg.DBGridFasi->setCurrentRow(0);
    EXPECT_EQ(dlg.project().current, 0);
    // Yes stores the typed text in the phase being left, index 1, even though phase 0 is current
    // by now.
    EXPECT_EQ(dlg.project().phases[1].PATH, q("X"));
    // Deleting asks; No keeps the phase.
    ui->answerConfirm(Answer::No);
    dlg.deletePhase();
    EXPECT_EQ(dlg.project().phases.size(), 2u);
    ui->answerConfirm(Answer::Yes);
    dlg.deletePhase();
    ASSERT_EQ(dlg.project().phases.size(), 1u);
    // The deleted phase was the current one, "Uno" at index 0, so the survivor moves to index 0
    // and its name must appear in the edit box.
    EXPECT_EQ(dlg.EditFase->text(), q("Due"));
    // The table search ignores case.
    dlg.EditSearch->setText(q("t86_b"));
    ASSERT_EQ(dlg.clTabelle->count(), 1);
    EXPECT_EQ(dlg.clTabelle->item(0)->checkState(), Qt::Checked);
    // Every queued answer must have been used: two names and four confirmations. A question that
    // was skipped would leave its answer behind and fail here.
    EXPECT_TRUE(ui->allAnswered());
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(u'\n').toStdString();
}

TEST_F(TraslateWindow, RunOnTheOriginOnlyAfterConsent)
{
    plat::ScopedScriptedUi ui;
    // A table name passed to the window narrows the list to that table, while the empty string
    // used in other tests lists them all.
    TTraslate_Dlg dlg(component, q("T86_A"));
    dlg.show();
    ASSERT_EQ(dlg.clTabelle->count(), 1);
    ui->answerText(q("Uno"));
    dlg.projectCommand(0);
    dlg.Cerca[0]->setText(q("T86_A"));
    // The first search and replace pair renames the table in the generated script. Without it the
    // script would try to create T86_A, which the origin already has.
    dlg.Sost[0]->setText(q("T86_NEW"));
    dlg.clTabelle->setCurrentRow(0);
    dlg.generateSelected();
    ASSERT_TRUE(dlg.mTableCreate->text().contains(q("T86_NEW")));
    ui->answerConfirm(Answer::No);
    dlg.runOnOrigin();
    // The origin itself is asked for its tables, so a refusal is proved by the database and not by
    // what the window displays.
    EXPECT_FALSE(org.GetTableNames({}, {}, {}).contains(q("T86_NEW")));
    ui->answerConfirm(Answer::Yes);
    dlg.runOnOrigin();
    EXPECT_TRUE(org.GetTableNames({}, {}, {}).contains(q("T86_NEW")));
    // The new table joins the list unticked.
    ASSERT_EQ(dlg.clTabelle->count(), 2);
    EXPECT_EQ(dlg.clTabelle->item(1)->text(), q("T86_NEW"));
    EXPECT_EQ(dlg.clTabelle->item(1)->checkState(), Qt::Unchecked);
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(u'\n').toStdString();
}

// Opens the generator through the component, generates the phase in the runner's format,
// creates an SQLite destination through the connection editor and adds the tables.
class TraslateRun : public TraslateWindow {
protected:
    // Takes the window from a new project up to the run. beforeRun is called after all the setup
    // questions, so the caller can queue answers meant for the run alone. A non-empty
    // extraStatement is put ahead of the generated script with a GO line between them, which makes
    // it a statement of its own.
    void drive(
        TTraslate_Dlg& dlg, const QString& extraStatement, const std::function<void()>& beforeRun)
    {
        // The window keeps this callback after drive returns. It captures by reference, so it may
        // use fixture members such as dir, but not parameters or locals of drive.
        dlg.editParams = [&](const QStringList& lines) -> std::optional<QStringList> {
            TConnDefEditor editor(lines);
            EXPECT_EQ(editor.lines(), QStringList({ q("CreateDatabase=YES") }));
            editor.addRow(q("Database"), dir.filePath(q("dest")));
            return editor.lines();
        };
        win->answerText(q("Uno"));
        dlg.projectCommand(0);
        dlg.setFormat(1);
        // No output folder is set for this phase, so writing to file is switched off and the
        // script is taken from mTableCreate.
        dlg.SalvaSuFile->setChecked(false);
        tickOnly(dlg, q("T86_B"));
        dlg.generateCurrent();
        if (!extraStatement.isEmpty())
            dlg.mTableCreate->setText(extraStatement + q("\nGO\n") + dlg.mTableCreate->text());
        dlg.createOrConnect(0);
        // The path was entered as "dest" without an extension, and the window completes it to
        // "dest.sqlite".
        EXPECT_EQ(dlg.EditDatabase->text(), dir.filePath(q("dest.sqlite")));
        questionsBeforeRun = win->questions().size();
        beforeRun();
        dlg.addTablesToDb();
    }
    // Being a member of the derived fixture, this is constructed before SetUp runs and destroyed
    // before the component and the folder of the base.
    testsupport::ScopedWindowUi win { { TTraslateSQL::dialogName() }, registerSqlToolDialogs };
    size_t questionsBeforeRun = 0;
};

TEST_F(TraslateRun, AFailedStatementFailsTheRunAndLeavesTheDestinationAlone)
{
    int ended = 0;
    component.EndTraslate = [&](QObject*, const QStringList&) { ++ended; };
    bool open = false;
    win->drive([&](QWidget* w) {
        auto* dlg = qobject_cast<TTraslate_Dlg*>(w);
        // A failed assertion leaves only this lambda, not the test. The test still fails
        // afterwards, because open then stays false.
        ASSERT_NE(dlg, nullptr);
        // Shown the errors, the user does not go on.
        drive(*dlg, q("CREATE TABLE broken ("), [&] { win->answerConfirm(Answer::No); });
        // Visibility is read before reject, which hides the window. It shows that the failed run
        // did not close the window by itself.
        open = dlg->isVisible();
        dlg->reject();
    });
    component.Execute(QString());
    EXPECT_TRUE(open);
    EXPECT_EQ(ended, 0);
    // After the run: the errors and the question, no "Procedura terminata", no new
    // destination.
    ASSERT_GT(win->questions().size(), questionsBeforeRun);
    // Only questions from the run are examined, starting at the count taken just before it, so
    // those asked during setup can't affect the result.
    for (size_t i = questionsBeforeRun; i < win->questions().size(); ++i) {
        EXPECT_NE(win->questions()[i].text, q("TSelectDB_DLG"));
        EXPECT_NE(win->questions()[i].text, q("Procedura terminata"));
    }
    EXPECT_EQ(win->questions().back().kind, plat::ScriptedUi::Kind::Error);
    EXPECT_TRUE(destImp.PathDatabase.isEmpty());
    EXPECT_TRUE(win->failures().isEmpty()) << win->failures().join(u'\n').toStdString();
}

TEST_F(TraslateRun, ASuccessfulRunHandsBackEachTableWithItsOrigin)
{
    QStringList created;
    std::vector<std::pair<QString, QString>> pairs;
    component.EndTraslate = [&](QObject* sender, const QStringList& tables) {
        created = tables;
        // The pairs are copied out while the event is running, so the checks after Execute do not
        // depend on what the component holds later.
        pairs = static_cast<TTraslateSQL*>(sender)->CreatedPairs;
    };
    win->drive([&](QWidget* w) {
        auto* dlg = qobject_cast<TTraslate_Dlg*>(w);
        ASSERT_NE(dlg, nullptr);
        // This queues the destination dialog's answer, the very question that the failed run must
        // never reach.
        drive(*dlg, {}, [&] { win->answerDialog(q("TSelectDB_DLG"), { true, {} }); });
    });
    component.Execute(QString());
    EXPECT_EQ(created, QStringList({ q("T86_B") }));
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].first, q("T86_B"));
    // A separate connection opens the file, so the table must really be in the destination
    // database and not just known to the window.
    plat::Connection dest;
    dest.setDriverName(q("SQLite"));
    dest.setParamValue(q("Database"), dir.filePath(q("dest.sqlite")));
    dest.Open();
    EXPECT_TRUE(dest.GetTableNames({}, {}, {}).contains(q("T86_B")));
    EXPECT_TRUE(win->failures().isEmpty()) << win->failures().join(u'\n').toStdString();
}

TEST_F(TraslateWindow, TheFirebirdPasswordIsMaskedAndNeverPrefilled)
{
    testsupport::ScopedFolders folders;
    traslate::FirebirdAdmin::storePassword(q("stored-secret"));
    plat::ScopedScriptedUi ui;
    // The driver is changed before the window is constructed, because its user and password boxes
    // are checked straight after construction.
    component.Driver = q("FB");
    TTraslate_Dlg dlg(component, QString());
    dlg.show();
    EXPECT_EQ(dlg.EditUser->text(), q("SYSDBA"));
    EXPECT_EQ(dlg.EditPassword->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(dlg.EditPassword->text().isEmpty());
    EXPECT_FALSE(dlg.BtnCreaNuovo->isHidden());
    // The editor is handed neither the stored nor a typed password.
    QStringList seen;
    dlg.editParams = [&](const QStringList& lines) -> std::optional<QStringList> {
        seen = lines;
        // Returning no value stands for a cancelled editor, so the test goes no further than
        // looking at the lines it was handed.
        return std::nullopt;
    };
    dlg.setFormat(1);
    dlg.createOrConnect(0);
    EXPECT_FALSE(seen.join(u'\n').contains(q("stored-secret")));
    // This also proves the editor was called at all. If it were not, seen would be empty and the
    // password check above would pass for nothing.
    EXPECT_TRUE(seen.contains(q("OpenMode=OpenOrCreate")));
    EXPECT_TRUE(dlg.EditPassword->text().isEmpty());
}

TEST_F(TraslateWindow, TemplatesAndMapsAreSavedToTheUsersOwnMappingFolder)
{
    testsupport::ScopedFolders folders;
    // The program's mapping folder, read-only as an installed program's is.
    const QString shipped = QDir(folders.program()).filePath(q("mapping"));
    QDir().mkpath(shipped);
    const QString source
        = QDir(testsupport::fixturePath(q("app"), q("x")) + q("/../../../../data/mapping"))
              .absolutePath();
    for (const QString& f : QDir(source).entryList({ q("SQLLite*.txt") }, QDir::Files))
        ASSERT_TRUE(QFile::copy(QDir(source).filePath(f), QDir(shipped).filePath(f)));
    const QString shippedSeq = QDir(shipped).filePath(q("SQLLite_SeqAutoInc.txt"));
    const QString before = readText(shippedSeq);
    // Without write permission on the folder no file can be created in it, while the execute bit
    // still lets the files inside be opened for reading.
    QFile(shipped).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    plat::ScopedScriptedUi ui;
    TTraslate_Dlg dlg(component, QString());
    dlg.show();
    ASSERT_EQ(dlg.Templates[1]->text().trimmed(), before.trimmed());
    dlg.Templates[1]->setText(q("CREATE TABLE <NAME> (N INTEGER PRIMARY KEY) -- mine"));
    dlg.saveTemplate(1);
    dlg.MapEditor->setText(dlg.MapEditor->text() + q("\nftGuid=CHAR(38)"));
    dlg.saveTypeMap();
    // Write permission is given back before the checks so that the temporary folder can be removed
    // even when one of them fails.
    QFile(shipped).setPermissions(
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(readText(shippedSeq), before);
    const QString own = QDir(folders.user()).filePath(q("mapping"));
    EXPECT_TRUE(readText(QDir(own).filePath(q("SQLLite_SeqAutoInc.txt"))).contains(q("-- mine")));
    EXPECT_TRUE(readText(QDir(own).filePath(q("SQLLite.txt"))).contains(q("ftGuid=CHAR(38)")));
    // The generator reads the user's copy before the shipped one, at once.
    EXPECT_EQ(dlg.core().SQLConvert1.Set().templateLines(MappingSet::SeqAutoInc).value(0),
        q("CREATE TABLE <NAME> (N INTEGER PRIMARY KEY) -- mine"));
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(u'\n').toStdString();
}

} // namespace

} // namespace ttraslatedlgtest
