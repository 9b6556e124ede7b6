// The project editors of the workbench through the real windows: the path repair of a
// project of three phases whose SQLite database moved ("Cambia tutti", asked once, never
// again from inside the reload), the table-name dialog, and the start wizard of a new
// project.

#include "app/lib/AppDialogs.h"
#include "app/lib/MainWindow.h"
#include "app/lib/TActionStartDlg.h"
#include "common/PhaseProject.h"
#include "common/TestSupport.h"
#include "common/WindowUi.h"
#include "connections/ui/TChangeDBNameDlg.h"
#include "endpoints/core/TChangeDBNameCore.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "project/core/TImportManager.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace projecteditorsworkbenchtest {

using testsupport::q;

// Each test queues its answers and window callbacks, triggers an action of the main window, then
// checks what the windows showed and what the project became. The queue has to be filled first,
// because the window is opened, driven and closed inside trigger(). Callbacks therefore only
// collect values into locals, and most checks follow once the window has gone. Windows named in
// the ScopedWindowUi list open for real, while others are answered from the script. The rows of a
// finished run are read back over a separate connection, as "ID:NOME:CITTA" strings sorted by ID.
QStringList rowsOf(const QString& file, const char* table)
{
    plat::Connection c;
    c.setDriverName(q("SQLite"));
    c.setParamValue(q("Database"), file);
    c.Open();
    QStringList out;
    for (const QVariantList& row :
        c.queryRows(q("SELECT ID, NOME, CITTA FROM %1 ORDER BY ID").arg(q(table))))
        out << row.value(0).toString() + q(":") + row.value(1).toString() + q(":")
                + row.value(2).toString();
    return out;
}

TEST(ProjectEditorsWorkbench, ChangingAllPhasesToTheMovedDatabaseAsksOnceAndRuns)
{
    testsupport::ScopedFolders folders;
    testsupport::ScopedWindowUi ui(
        { q("TChangePathDlg") }, [](plat::QtUi& qt) { registerAppDialogs(qt); });
    plat::installSqliteFilterEvaluator();
    testsupport::PhaseProject project;
    const QString moved = project.dir.filePath(q("moved.sqlite"));
    // The project file was written with the old path, so the rename leaves that path dangling.
    // Without it the open would find the database and no repair window would appear.
    ASSERT_TRUE(QFile::rename(project.db, moved));

    MainWindow w;
    w.show();
    QStringList phasesShown;
    // The callback runs later, inside trigger(), so the locals it captures by reference must
    // outlive that call.
    ui->drive([&](QWidget* dlg) {
        ASSERT_NE(dlg, nullptr);
        auto* list = dlg->findChild<QListWidget*>(q("ListBox1"));
        for (int i = 0; i < list->count(); ++i)
            phasesShown << list->item(i)->text();
        auto* path = dlg->findChild<QLineEdit*>(q("EDBase"));
        path->setText(moved);
        QTest::mouseClick(dlg->findChild<QPushButton*>(q("Button3")), Qt::LeftButton);
    });
    ui->answerFile(project.project);
    w.action(q("open"))->trigger();
    // One dialog: the reload after the repair finds the file and asks nothing more.
    EXPECT_EQ(ui->opened, QStringList { q("TChangePathDlg") });
    EXPECT_EQ(phasesShown, (QStringList { q("Prima"), q("Seconda"), q("Terza") }));
    TImportManager& pm = *w.ImportManager1;
    EXPECT_EQ(pm.GetImporterDest()->PathDatabase, moved);
    // LoadFromStream takes only a table and a field, so LocatePhase must first put the table on
    // the row of the phase. Looking at the three stored blocks shows that the repair reached more
    // than the phase currently loaded.
    for (const QString& phase : pm.PhaseNames()) {
        ASSERT_TRUE(pm.LocatePhase(phase));
        QStringList block;
        pm.LoadFromStream(block, *pm.tblSubProject, q("DESTINAZIONE"));
        EXPECT_TRUE(block.join('\n').contains(moved)) << phase.toStdString();
    }

    pm.AskUser = false;
    EXPECT_TRUE(pm.ImportAll()) << pm.RunError.toStdString();
    EXPECT_EQ(rowsOf(moved, "T3"),
        (QStringList { q("4:Dario:Roma"), q("5:Elena:Roma"), q("9:Vecchio:Nessuna") }));
    // SQLite normally creates a missing database file when it is opened, so a connection still
    // using the old path could leave a new file here.
    EXPECT_FALSE(QFileInfo::exists(project.db));
    EXPECT_TRUE(ui->allDriven());
}

TEST(ProjectEditorsWorkbench, TheTableNameDialogFiltersAsTypedAndChecksTheChoice)
{
    // Matching ignores case and accepts the text anywhere in the name: "ordini" keeps "ORDINI" and
    // "righe_ordini" and drops "Clienti". The names keep their order and their own case.
    EXPECT_EQ(
        TChangeDBNameCore::filtered({ q("Clienti"), q("ORDINI"), q("righe_ordini") }, q("ordini")),
        (QStringList { q("ORDINI"), q("righe_ordini") }));
    // An empty search text filters nothing out, so both names stay.
    EXPECT_EQ(TChangeDBNameCore::filtered({ q("A"), q("b") }, QString()).size(), 2);

    testsupport::ScopedFolders folders;
    testsupport::ScopedWindowUi ui(
        { q("TChangeDBNameDlg") }, [](plat::QtUi& qt) { registerAppDialogs(qt); });
    plat::installSqliteFilterEvaluator();
    testsupport::PhaseProject project;
    {
        // The inner scope closes this connection before the main window opens the same file.
        plat::Connection c;
        c.setDriverName(q("SQLite"));
        c.setParamValue(q("Database"), project.db);
        c.Open();
        c.ExecSQL(q("CREATE TABLE ALTRA (X INTEGER)"));
        // Uncommitted changes are invisible to other SQLite connections, so a transaction left
        // open here would hide ALTRA from the window.
        if (c.InTransaction())
            c.Commit();
    }
    MainWindow w;
    w.show();
    ui->answerFile(project.project);
    w.action(q("open"))->trigger();
    TImporter* dest = w.ImportManager1->GetImporterDest();
    // The starting name is pinned down so that ALTRA at the end can only come from the dialog.
    ASSERT_EQ(dest->TableName, q("T1"));

    QStringList shown;
    bool stayedOpen = false;
    ui->drive([&](QWidget* dlg) {
        auto* d = qobject_cast<TChangeDBNameDlg*>(dlg);
        ASSERT_NE(d, nullptr);
        // "T2" and "ALTRA" both contain a t when case is ignored, so both must be among the names
        // collected below.
        QTest::keyClicks(d->SearchDest, q("t"));
        QTest::qWait(60);
        for (int i = 0; i < d->ListBox1->count(); ++i)
            shown << d->ListBox1->item(i)->text();
        // A table without the fields the rules write is refused; forced, it is taken.
        d->SearchDest->clear();
        // Typed keys are added to the text already there; without the clear() the search would be
        // "taltra" and match no table.
        QTest::keyClicks(d->SearchDest, q("altra"));
        // The list follows the typing after a pause, later on a loaded machine.
        (void)QTest::qWaitFor([&] { return d->ListBox1->count() == 1; }, 5000);
        ASSERT_EQ(d->ListBox1->count(), 1);
        d->ListBox1->setCurrentRow(0);
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        // Read between the two clicks, since the second one closes the dialog. ALTRA has only the
        // field X, so the unforced choice must leave the window open.
        stayedOpen = d->isVisible();
        // The same row and button are used again, so the ticked box is the only difference between
        // refusal and acceptance.
        d->CheckBox1->setChecked(true);
        QTest::mouseClick(d->Button1, Qt::LeftButton);
    });
    w.action(q("Modificanometabledest1"))->trigger();
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(shown.contains(q("T2")));
    EXPECT_TRUE(shown.contains(q("ALTRA")));
    // The message names NOME, the field that ALTRA lacks. It is still the last question after the
    // forced click, so forcing asks nothing more.
    EXPECT_EQ(ui->questions().back().text.toStdString(),
        "Tabella non compatibile con regole importate: NOME");
    EXPECT_EQ(dest->TableName, q("ALTRA"));
    EXPECT_TRUE(ui->allDriven());
}

TEST(ProjectEditorsWorkbench, TheStartWizardOffersTheNextStepsOnceAnOriginWasTried)
{
    testsupport::ScopedFolders folders;
    testsupport::ScopedWindowUi ui(
        { q("TActionStartDlg") }, [](plat::QtUi& qt) { registerAppDialogs(qt); });
    MainWindow w;
    w.show();
    // Both arrays start as false. If the callback never ran, the check on "before" would pass by
    // itself, but the one on "after" would fail.
    bool before[3] = {};
    bool after[3] = {};
    QStringList targets;
    ui->drive([&](QWidget* dlg) {
        auto* d = qobject_cast<TActionStartDlg*>(dlg);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), q("Configura Progetto"));
        before[0] = d->SpeedButton2->isEnabled();
        before[1] = d->SpeedButton5->isEnabled();
        before[2] = d->SpeedButton4->isEnabled();
        for (int i = 0; i < d->ListBox1->count(); ++i)
            targets << d->ListBox1->item(i)->text();
        // The origin's selection is cancelled; the next steps are offered all the same.
        QTest::mouseClick(d->SpeedButton1, Qt::LeftButton);
        after[0] = d->SpeedButton2->isEnabled();
        after[1] = d->SpeedButton5->isEnabled();
        after[2] = d->SpeedButton4->isEnabled();
        // The conversion has no database origin to convert: nothing opens, and the wizard
        // closes.
        QTest::mouseClick(d->SpeedButton4, Qt::LeftButton);
    });
    // The empty result stands for a cancelled selection. TSelectDB_DLG is not in the list of real
    // windows, so it is answered from here and does not show up in ui->opened.
    ui->answerText(q("Fase1")).answerDialog(q("TSelectDB_DLG"), {});
    w.action(q("FileNew"))->trigger();
    EXPECT_EQ(ui->opened, QStringList { q("TActionStartDlg") });
    EXPECT_FALSE(before[0] || before[1] || before[2]);
    EXPECT_TRUE(after[0] && after[1] && after[2]);
    EXPECT_EQ(targets.size(), 6);
    // value() gives an empty string when the list is too short, so a missing entry fails the
    // comparison instead of stopping the program.
    EXPECT_EQ(targets.value(1), q("Converti in SQL Lite"));
    for (const plat::ScriptedUi::Question& question : ui->questions())
        EXPECT_NE(question.text, q("TTraslate_Dlg"));
    EXPECT_TRUE(ui->allAnswered());
    EXPECT_TRUE(ui->allDriven());
    EXPECT_EQ(w.ImportManager1->GetStato(), spNew);
    // Queued only after allAnswered() was checked, for the question asked on closing. No gives up
    // the new project but does not cancel the close, so close() still returns true.
    ui->answerConfirm(plat::Ui::Answer::No);
    EXPECT_TRUE(w.close());
}

} // namespace projecteditorsworkbenchtest
