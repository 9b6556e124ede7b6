// Phase operations: adding (with the proposed name, a cancelled box that adds nothing, a
// duplicate in another letter case, the title of the project's file kept), renaming, deleting
// and reordering, keeping the rows and the phase list in step, and a path repair of one or all
// phases.

#include "ProjectTestSupport.h"
#include "platform/db/Field.h"
#include "project/core/ProjectTitle.h"

namespace phasestest {

namespace {

// The phase rows as "name:order" in table order.
QStringList rows(TImportManager& m)
{
    // The walk moves the table's own cursor and leaves it past the last row, so a test that needs
    // a particular row afterwards has to locate it again.
    QStringList out;
    for (m.tblSubProject->First(); !m.tblSubProject->Eof(); m.tblSubProject->Next())
        out << m.tblSubProject->FieldByName(qs("NAME"))->AsString() + qs(":")
                + m.tblSubProject->FieldByName(qs("ORDINE"))->AsString();
    return out;
}

} // namespace

// Adds nothing to the fixture; the type exists so that these tests form a suite of their own.
class Phases : public ProjectFixture { };

TEST_F(Phases, AddProposesANameAndRefusesDuplicatesInAnyCase)
{
    ui->answerText(std::nullopt); // cancelled: nothing added
    EXPECT_FALSE(pm.NewImport());
    EXPECT_EQ(rows(pm), QStringList());
    // Answers are queued before the call that asks for them. A call given a name as its argument
    // asks nothing and so needs no queued answer.
    ui->answerText(qs("Phase1"));
    EXPECT_TRUE(pm.NewImport());
    ui->answerText(qs("Seconda"));
    EXPECT_TRUE(pm.NewImport());
    EXPECT_EQ(pm.GetStato(), spNew);
    ui->answerText(QString()); // emptied by the user: nothing added
    EXPECT_FALSE(pm.NewImport());
    EXPECT_FALSE(pm.NewImport(qs("SECONDA")));
    EXPECT_TRUE(ui->allAnswered());

    // This has to be an ASSERT: the next lines index the vector, and a shorter one would be read
    // out of bounds.
    ASSERT_GE(ui->questions().size(), 4u);
    // The cancelled first question uses up no number, so the second proposes Phase1 again. The
    // third is asked when Phase1 exists and therefore proposes Phase2.
    EXPECT_EQ(ui->questions()[0].defaultValue.toString(), qs("Phase1"));
    EXPECT_EQ(ui->questions()[1].defaultValue.toString(), qs("Phase1"));
    EXPECT_EQ(ui->questions()[2].defaultValue.toString(), qs("Phase2"));
    EXPECT_EQ(ui->questions().back().kind, plat::ScriptedUi::Kind::Warn);
    EXPECT_EQ(ui->questions().back().text, qs("Nome importazione già presente"));

    // The refused attempts leave no gap: the two accepted phases are numbered 1 and 2.
    EXPECT_EQ(rows(pm), (QStringList { qs("Phase1:1"), qs("Seconda:2") }));
    EXPECT_EQ(combo.items(), (QStringList { qs("Phase1"), qs("Seconda") }));
    EXPECT_EQ(combo.currentText(), qs("Seconda"));

    // A phase added to a project of a file keeps that file in the title: a save writes it.
    pm.SetProjectFileName(qs("/progetti/clienti.tsp"));
    EXPECT_TRUE(pm.NewImport(qs("Terza")));
    EXPECT_EQ(pm.ApplicationTitle, ProjectTitle::of(qs("/progetti/clienti.tsp")));
}

TEST_F(Phases, RenameRefusesAnotherPhasesNameAndMarksTheProjectModified)
{
    ASSERT_TRUE(pm.NewImport(qs("Uno")));
    ASSERT_TRUE(pm.NewImport(qs("Due")));
    // The state is set back to saved by hand, so that the change to modified further down can only
    // come from the rename.
    pm.SetStato(spSaved);

    // Adding a phase makes it current, so the rename acts on Due, and "uno" clashes with the other
    // phase although the case differs. The refusal must leave the state at saved.
    ui->answerText(qs("uno"));
    EXPECT_FALSE(pm.RinominaFaseProgetto());
    EXPECT_EQ(ui->questions().back().text, qs("Nome importazione già presente"));
    EXPECT_EQ(pm.GetStato(), spSaved);
    ui->answerText(QString());
    EXPECT_FALSE(pm.RinominaFaseProgetto());

    ui->answerText(qs("DUE")); // its own name in another case
    EXPECT_TRUE(pm.RinominaFaseProgetto());
    ui->answerText(qs("Tre"));
    EXPECT_TRUE(pm.RinominaFaseProgetto());
    EXPECT_EQ(pm.GetStato(), spModified);
    // A rename keeps the row's order number and its place in the list: Due was second, and so is
    // Tre.
    EXPECT_EQ(rows(pm), (QStringList { qs("Uno:1"), qs("Tre:2") }));
    EXPECT_EQ(combo.items(), (QStringList { qs("Uno"), qs("Tre") }));
    EXPECT_EQ(combo.currentText(), qs("Tre"));
    EXPECT_TRUE(ui->allAnswered());
}

TEST_F(Phases, DeleteRemovesTheRowAndTheListItemOfTheSameName)
{
    for (const char* n : { "A", "B", "C" })
        ASSERT_TRUE(pm.NewImport(qs(n)));
    EXPECT_EQ(combo.currentText(), qs("C"));
    pm.SetStato(spSaved);

    // The order numbers are not closed up after a deletion: A, B, C at 1, 2, 3 become A at 1 and C
    // at 3. The selection moves to A although C was current and still exists.
    pm.DeleteImport(qs("b")); // not the current phase, and in another case
    EXPECT_EQ(rows(pm), (QStringList { qs("A:1"), qs("C:3") }));
    EXPECT_EQ(combo.items(), (QStringList { qs("A"), qs("C") }));
    EXPECT_EQ(combo.currentText(), qs("A"));
    EXPECT_EQ(pm.GetStato(), spModified);

    pm.DeleteImport(qs("nessuna")); // no such row: the list stays whole
    EXPECT_EQ(combo.items(), (QStringList { qs("A"), qs("C") }));

    // Removing the last remaining phase must work too and leave both the table and the list empty.
    pm.DeleteImport(qs("A"));
    pm.DeleteImport(qs("C"));
    EXPECT_TRUE(rows(pm).isEmpty());
    EXPECT_TRUE(combo.items().isEmpty());
}

TEST_F(Phases, ReorderRewritesTheOrderAndItSurvivesSaveAndOpen)
{
    for (const char* n : { "A", "B", "C" })
        ASSERT_TRUE(pm.NewImport(qs(n)));
    // The names are matched without regard to case, and a phase left out of the list is not lost:
    // with "c" and "A" given, B follows them.
    pm.SetOrdineFasi({ qs("c"), qs("A") });
    EXPECT_EQ(pm.PhaseNames(), (QStringList { qs("C"), qs("A"), qs("B") }));
    EXPECT_EQ(combo.items(), pm.PhaseNames());
    EXPECT_EQ(combo.currentText(), qs("C"));

    const QString file = dir.filePath(qs("ordine.tsp"));
    pm.SetProjectFileName(file);
    ASSERT_TRUE(pm.Save());
    // A second manager with its own list and endpoints shares only the file with the first, so
    // what it shows must have been written there.
    SecondProject two;
    two.m.Open(file);
    EXPECT_EQ(two.m.PhaseNames(), (QStringList { qs("C"), qs("A"), qs("B") }));
    EXPECT_EQ(two.c.currentText(), qs("C"));
    // A phase added after opening comes last.
    ASSERT_TRUE(two.m.NewImport(qs("D")));
    EXPECT_EQ(two.m.PhaseNames().last(), qs("D"));
}

TEST_F(Phases, SelectingByNameIsExactAndSwitchingStoresNothing)
{
    ASSERT_TRUE(pm.NewImport(qs("Uno")));
    org.folder("CSV,TXT", csvDir, qs("CLIENTI.CSV"));
    dest.sqlite(dbFile, qs("ANAG"));
    pm.AddRegola(qs("ID"), qs("ID"), QString(), false);
    // Nothing stores Uno explicitly. Its file, table and rule can come back later only because
    // adding the next phase stores the one being left.
    ASSERT_TRUE(pm.NewImport(qs("Due")));
    org.folder("CSV,TXT", csvDir, qs("ORDINI.CSV"));
    dest.sqlite(dbFile, qs("STORICO"));
    // Due is the last phase added, so no later addition stores it. It has to be saved here,
    // because switching away would lose its endpoints.
    pm.SaveCurImport(qs("Due"));

    pm.AttivaSubProject(qs("uno")); // a list item compares exactly: nothing happens
    EXPECT_EQ(combo.currentText(), qs("Due"));
    pm.AttivaSubProject(qs("Uno"));
    EXPECT_EQ(combo.currentText(), qs("Uno"));
    EXPECT_EQ(org.imp.TableName, qs("CLIENTI.CSV"));
    EXPECT_EQ(dest.imp.TableName, qs("ANAG"));
    // The rules are replaced on a switch, not accumulated: one for Uno, then none for Due.
    EXPECT_EQ(pm.MapRegole.size(), 1u);
    pm.AttivaSubProject(qs("Due"));
    EXPECT_EQ(org.imp.TableName, qs("ORDINI.CSV"));
    EXPECT_EQ(dest.imp.TableName, qs("STORICO"));
    EXPECT_TRUE(pm.MapRegole.empty());
    EXPECT_EQ(pm.CurrentPhaseName(), qs("Due"));

    // The user's choice in the phase list loads the phase; with the handler detached it
    // does not.
    ASSERT_TRUE(combo.choose(qs("Uno")));
    EXPECT_EQ(org.imp.TableName, qs("CLIENTI.CSV"));
    // With the handler off, the list says Due while the endpoints still hold Uno. Choosing Due
    // again with the handler back on must load it, even though the list already shows that name.
    pm.EnableComboChange(false);
    ASSERT_TRUE(combo.choose(qs("Due")));
    EXPECT_EQ(org.imp.TableName, qs("CLIENTI.CSV"));
    pm.EnableComboChange(true);
    ASSERT_TRUE(combo.choose(qs("Due")));
    EXPECT_EQ(org.imp.TableName, qs("ORDINI.CSV"));
}

TEST_F(Phases, PathRepairOfAllPhasesRewritesEveryRow)
{
    const QString moved = dir.filePath(qs("moved"));
    QDir().mkpath(moved);
    // The new folder needs the same file, so that the phases still find their table after the
    // repair.
    QFile::copy(csvDir + qs("/CLIENTI.CSV"), moved + qs("/CLIENTI.CSV"));
    for (const char* n : { "Uno", "Due", "Tre" }) {
        ASSERT_TRUE(pm.NewImport(qs(n)));
        org.folder("CSV,TXT", csvDir, qs("CLIENTI.CSV"));
        dest.sqlite(dbFile, qs("ANAG"));
    }
    // The block of the last phase must be in its row before the repair, which is checked row by
    // row.
    pm.SaveCurImport(qs("Tre"));

    plat::Ui::DialogResult ok;
    ok.accepted = true;
    // The "all" output extends the repair from the current phase to each of the three.
    ok.outputs = { { qs("path"), moved }, { qs("all"), true } };
    ui->answerDialog(qs("TChangePathDlg"), ok);
    EXPECT_TRUE(pm.EditPath(0, qs("Modifica database origine"), QString()));
    EXPECT_EQ(pm.GetStato(), spModified);
    EXPECT_EQ(ui->questions().back().kind, plat::ScriptedUi::Kind::Inform); // IDS_CP02 once
    EXPECT_EQ(org.imp.PathDatabase, moved);
    for (const char* n : { "Uno", "Due", "Tre" }) {
        ASSERT_TRUE(pm.LocatePhase(qs(n)));
        QStringList block;
        pm.LoadFromStream(block, *pm.tblSubProject, qs("ORIGINE"));
        EXPECT_TRUE(block.value(0).startsWith(moved)) << n;
        EXPECT_TRUE(block.value(5).startsWith(qs("CLIENTI.CSV"))) << n;
    }

    // An invalid path changes nothing; a cancelled dialog neither.
    plat::Ui::DialogResult bad;
    // The dialog is accepted here, so the refusal has to come from EditPath's own check of the
    // path.
    bad.accepted = true;
    bad.outputs = { { qs("path"), dir.filePath(qs("nowhere")) } };
    ui->answerDialog(qs("TChangePathDlg"), bad);
    EXPECT_FALSE(pm.EditPath(0, QString(), QString()));
    EXPECT_EQ(ui->questions().back().text, qs("Path o file non valido"));
    ui->answerDialog(qs("TChangePathDlg"), plat::Ui::DialogResult {});
    EXPECT_FALSE(pm.EditPath(0, QString(), QString()));
    EXPECT_EQ(org.imp.PathDatabase, moved);
    EXPECT_TRUE(ui->allAnswered());
}

TEST_F(Phases, AMissingFolderIsRepairedDuringTheLoadWithoutRecursion)
{
    ASSERT_TRUE(pm.NewImport(qs("Uno")));
    const QString gone = dir.filePath(qs("gone"));
    QDir().mkpath(gone);
    QFile::copy(csvDir + qs("/CLIENTI.CSV"), gone + qs("/CLIENTI.CSV"));
    org.folder("CSV,TXT", gone, qs("CLIENTI.CSV"));
    dest.sqlite(dbFile, qs("ANAG"));
    // The row must hold the folder while it still exists; only then does its removal make the
    // reload meet a missing path.
    pm.SaveCurImport(qs("Uno"));
    QDir(gone).removeRecursively();

    plat::Ui::DialogResult ok;
    ok.accepted = true;
    ok.outputs = { { qs("path"), csvDir } };
    // A single answer is queued, for the one question the load should ask.
    ui->answerDialog(qs("TChangePathDlg"), ok);
    pm.Refresh();
    EXPECT_TRUE(ui->allAnswered());
    EXPECT_EQ(org.imp.PathDatabase, csvDir);
    EXPECT_EQ(org.imp.TableName, qs("CLIENTI.CSV"));
    ASSERT_TRUE(pm.LocatePhase(qs("Uno")));
    QStringList block;
    pm.LoadFromStream(block, *pm.tblSubProject, qs("ORIGINE"));
    // The repaired path must reach the stored row as well as the live endpoint, which is why the
    // project counts as modified after a mere refresh.
    EXPECT_TRUE(block.value(0).startsWith(csvDir));
    EXPECT_EQ(pm.GetStato(), spModified);
}

} // namespace phasestest
