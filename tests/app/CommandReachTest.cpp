// Every command of the main window whose window or operation this build has reaches it. A
// single phase started from the start button ends with its summary.
#include "app/core/Commands.h"
#include "app/core/ProjectRuns.h"
#include "app/lib/AppDialogs.h"
#include "app/lib/MainWindow.h"
#include "common/TestSupport.h"
#include "common/WindowUi.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/SampleProject.h"
#include "grid/ui/TDBGridImport.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "platform/ui/ScriptedUi.h"
#include "project/core/TImportManager.h"
#include "widgets/core/TListBoxField.h"
#include "widgets/core/TListBoxLookup.h"
#include "widgets/core/TListBoxRegole.h"
#include "widgets/ui/FieldListView.h"
#include "widgets/ui/ImportLists.h"
#include "widgets/ui/LookupListView.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace commandreachtest {

using testsupport::q;

namespace {

// The main window with a sample project of 12 records open on its project pages, and every
// question answered by script. Building one runs no phase: a test that needs destination rows
// clicks the start button first and checks RunFailed before going on.
struct Bench {
    Bench()
    {
        plat::installSqliteFilterEvaluator();
        project = SampleProject::write(dir.path(), 12);
        w.show();
        // The answer is queued before the trigger, because the open command asks for its file
        // while it runs.
        ui->answerFile(project);
        w.action(q("open"))->trigger();
        w.showProjectPages();
    }
    // The messages told since question number from.
    QStringList toldSince(size_t from) const
    {
        // The question list grows over the whole test, so callers note its size before an action
        // and pass it as from. Errors, confirmations and dialogs are left out; a test that expects
        // a failure message needs another filter.
        QStringList out;
        for (size_t i = from; i < ui->questions().size(); ++i)
            if (ui->questions()[i].kind == plat::ScriptedUi::Kind::Inform)
                out << ui->questions()[i].text;
        return out;
    }

    testsupport::ScopedFolders folders;
    // Every window is scripted.
    testsupport::ScopedWindowUi ui { QStringList(),
        [](plat::QtUi& qt) { registerAppDialogs(qt); } };
    QTemporaryDir dir;
    QString project;
    // Declared last, so the window is destroyed first, while the scripted answers, the folders and
    // the project's directory still exist.
    MainWindow w;
};

// The object name of the modal window that the trigger opens, which is then closed.
QString modalOpenedBy(const std::function<void()>& trigger)
{
    QString name;
    // The timer has to be set before the trigger: a modal window blocks trigger() in its own event
    // loop, and the zero timer fires inside that loop. With no modal window active when it fires,
    // the name stays empty.
    QTimer::singleShot(0, [&name] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            name = modal->objectName();
            // Rejecting the dialog ends its event loop, which lets trigger() return and the test
            // go on.
            if (auto* d = qobject_cast<QDialog*>(modal))
                d->reject();
        }
    });
    trigger();
    return name;
}

} // namespace

TEST(CommandReach, FieldValueCommandsOpenTheirWindowsOnTheCurrentField)
{
    Bench b;
    TListBoxField* org = b.w.Lists->ListFieldOrg();
    TListBoxField* dest = b.w.Lists->ListFieldDest();
    ASSERT_FALSE(org->items().isEmpty());
    ASSERT_FALSE(dest->items().isEmpty());
    // The value commands work on the current field of a list, so both lists get one before the
    // commands are triggered.
    org->SetItemIndex(0);
    dest->SetItemIndex(0);
    // V3 and V4 open the same window, so the window name alone cannot tell them apart; the list
    // handed over as input does: origin for V3, destination for V4.
    const struct {
        const char* command;
        const char* window;
        TListBoxField* list;
    } cases[] = {
        { "V1", "TSetValFisso_DLG", dest },
        { "V3", "TReplace_Dlg", org },
        { "V4", "TReplace_Dlg", dest },
    };
    for (const auto& c : cases) {
        const size_t before = b.ui->questions().size();
        b.ui->answerDialog(q(c.window), {});
        b.w.action(q(c.command))->trigger();
        // Exactly one new question must exist before back() is read; otherwise the checks below
        // would look at the question of an earlier command.
        ASSERT_EQ(b.ui->questions().size(), before + 1) << c.command;
        const auto& asked = b.ui->questions().back();
        EXPECT_EQ(asked.kind, plat::ScriptedUi::Kind::Dialog) << c.command;
        EXPECT_EQ(asked.text, q(c.window)) << c.command;
        EXPECT_EQ(asked.inputs.value(q("list")).value<QObject*>(), c.list) << c.command;
    }
    // The origin list's "Mostra tabella" shows the table on its current field.
    QMenu* menu = b.w.Lists->originView()->buildMenu();
    ASSERT_NE(menu, nullptr);
    // The action is found by its visible text, so a change of the menu wording ends the test at
    // the null check below.
    QAction* showTable = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == QLatin1String("Mostra tabella"))
            showTable = a;
    ASSERT_NE(showTable, nullptr);
    EXPECT_TRUE(showTable->isEnabled());
    b.ui->answerDialog(q("TExploreTable_Dlg"), {});
    showTable->trigger();
    EXPECT_EQ(b.ui->questions().back().text, q("TExploreTable_Dlg"));
    // The window gets the name of the current field, here the first one, selected at the start of
    // the test.
    EXPECT_EQ(b.ui->questions().back().inputs.value(q("field")).toString(), org->currentItem());

    // The lookup list's "Mostra tabella" shows its table through the endpoint it reads.
    TListBoxLookup lookup;
    // This list stands outside the main window, so it needs the window's manager set by hand. With
    // TipoOrigine 1 the table must come through the destination importer, which the "importer"
    // input confirms below.
    lookup.ImportManager = b.w.ImportManager1;
    lookup.TipoOrigine = 1;
    LookupListView lookupView(&lookup);
    QAction* showLookup = nullptr;
    for (QAction* a : lookupView.buildMenu()->actions())
        if (a->text() == QLatin1String("Mostra tabella"))
            showLookup = a;
    ASSERT_NE(showLookup, nullptr);
    EXPECT_TRUE(showLookup->isEnabled());
    // "Regole avanzate.." has no action on the lookup list: it is off and says why.
    for (QAction* a : lookupView.buildMenu()->actions())
        if (a->text() == QLatin1String("Regole avanzate..")) {
            EXPECT_FALSE(a->isEnabled());
            EXPECT_FALSE(a->statusTip().isEmpty());
            // A QAction without a tooltip of its own returns its text, so a different tooltip
            // shows that a reason was set.
            EXPECT_NE(a->toolTip(), a->text());
        }
    b.ui->answerDialog(q("TExploreTable_Dlg"), {});
    showLookup->trigger();
    EXPECT_EQ(b.ui->questions().back().text, q("TExploreTable_Dlg"));
    EXPECT_EQ(b.ui->questions().back().inputs.value(q("importer")).value<QObject*>(),
        static_cast<QObject*>(b.w.ImporterDest));
    EXPECT_TRUE(b.ui->allAnswered());
    EXPECT_TRUE(b.ui->failures().isEmpty()) << b.ui->failures().join("\n").toStdString();
}

TEST(CommandReach, DuplicateAnalysisOpensOnEachGridAndTheRuleTextsShowTheirTables)
{
    Bench b;
    // The destination grid shows its table once a run has filled it.
    QTest::mouseClick(b.w.startButton(), Qt::LeftButton);
    // Stops here on a failed run, with its error text, because the destination grid would have no
    // table to analyse.
    ASSERT_FALSE(b.w.ImportManager1->RunFailed) << b.w.ImportManager1->RunError.toStdString();
    for (const char* command : { "AnalisiDuplicatiOrg", "AnalisiDuplicatiDest" }) {
        const size_t before = b.ui->questions().size();
        // The analysis opens as a real modal window and not as a scripted dialog, so its object
        // name is caught by the timer. No message may be told as well, since a command that merely
        // explains why it cannot open would not count as reaching its window.
        const QString opened = modalOpenedBy([&] { b.w.action(q(command))->trigger(); });
        EXPECT_EQ(opened, q("AnalisiDuplicati_dg")) << command;
        EXPECT_TRUE(b.toldSince(before).isEmpty())
            << command << ": " << b.toldSince(before).join("\n").toStdString();
    }
    TListBoxRegole* rules = b.w.Lists->ListRegole();
    // The starting state is read, not assumed: the first trigger must invert it and the second
    // must bring it back, whichever way it began.
    const bool shown = rules->GetMostraORGDEST();
    const size_t before = b.ui->questions().size();
    b.w.action(q("Mostratabellecampi1"))->trigger();
    EXPECT_EQ(rules->GetMostraORGDEST(), !shown);
    EXPECT_EQ(b.w.action(q("Mostratabellecampi1"))->isChecked(), !shown);
    b.w.action(q("Mostratabellecampi1"))->trigger();
    EXPECT_EQ(rules->GetMostraORGDEST(), shown);
    EXPECT_TRUE(b.toldSince(before).isEmpty()) << b.toldSince(before).join("\n").toStdString();
}

TEST(CommandReach, ASinglePhaseStartedFromTheButtonEndsWithItsSummary)
{
    Bench b;
    // With more than one phase the start button would not be starting a single phase, which is the
    // case tested here.
    ASSERT_LE(b.w.ImportManager1->PhaseNames().size(), 1);
    const size_t before = b.ui->questions().size();
    QTest::mouseClick(b.w.startButton(), Qt::LeftButton);
    ASSERT_FALSE(b.w.ImportManager1->RunFailed) << b.w.ImportManager1->RunError.toStdString();
    // Of the 12 origin records 9 end up as destination rows, while the summary below must say 12:
    // it counts the records processed, not the rows written.
    EXPECT_EQ(SampleProject::destinationRows(b.dir.path()), 9);
    const QStringList told = b.toldSince(before);
    ASSERT_EQ(told.size(), 1) << told.join("\n---\n").toStdString();
    EXPECT_TRUE(told.front().contains(q("Procedura terminata"))) << told.front().toStdString();
    // The summary line of the run: its phase's counts.
    EXPECT_TRUE(told.front().contains(q("Elaborati:12"))) << told.front().toStdString();
    EXPECT_TRUE(told.front().contains(q("Time:"))) << told.front().toStdString();
}

TEST(CommandReach, EmptyingTheDestinationAsksCommitsAndTellsTheRows)
{
    Bench b;
    QTest::mouseClick(b.w.startButton(), Qt::LeftButton);
    ASSERT_FALSE(b.w.ImportManager1->RunFailed) << b.w.ImportManager1->RunError.toStdString();
    const int rows = SampleProject::destinationRows(b.dir.path());
    // Without rows to begin with, the zero expected after emptying would prove nothing.
    ASSERT_GT(rows, 0);
    // The menu is not really opened here, so its signal is sent by hand to let the window update
    // the menu's actions before their state is read.
    emit b.w.menu(q("Destinazione1"))->aboutToShow();
    QAction* empty = b.w.action(q("Svuotadestinazione1"));
    ASSERT_TRUE(empty->isEnabled());

    // Cancelled: nothing goes.
    b.ui->answerConfirm(plat::Ui::Answer::Cancel);
    empty->trigger();
    EXPECT_EQ(SampleProject::destinationRows(b.dir.path()), rows);

    // Confirmed: the rows go for every other program too, and the number is told.
    const size_t before = b.ui->questions().size();
    // before was taken after the cancelled attempt, so the count covers the confirmed one alone.
    // The confirmation itself is not an Inform question and stays out of told, which leaves the
    // one message with the number of rows.
    b.ui->answerConfirm(plat::Ui::Answer::Yes);
    empty->trigger();
    EXPECT_TRUE(b.ui->allAnswered());
    EXPECT_EQ(SampleProject::destinationRows(b.dir.path()), 0);
    const QStringList told = b.toldSince(before);
    ASSERT_EQ(told.size(), 1) << told.join(u'\n').toStdString();
    EXPECT_TRUE(told.front().contains(QString::number(rows))) << told.front().toStdString();
    // No lock is left: another connection writes at once.
    plat::Connection other;
    other.setDriverName(q("SQLite"));
    other.setParamValue(q("Database"), b.dir.filePath(q("sample.sqlite")));
    other.Open();
    // With a zero timeout SQLite reports a locked database at once instead of waiting, so a
    // transaction left open by the window makes the insert below throw.
    other.ExecSQL(q("PRAGMA busy_timeout = 0"));
    EXPECT_NO_THROW(other.ExecSQL(q("INSERT INTO CLIENTI (ID, NOME, CITTA) VALUES (1, 'A', 'B')")));
    // If the insert opened a transaction on this connection, it is committed so that the row is
    // there for the count: 0 rows after emptying plus this one makes 1.
    if (other.InTransaction())
        other.Commit();
    EXPECT_EQ(SampleProject::destinationRows(b.dir.path()), 1);
    EXPECT_TRUE(b.ui->failures().isEmpty()) << b.ui->failures().join(u'\n').toStdString();
}

// The destination's quick SQL window: a statement that changes rows says how many, one that
// fails says why once.
TEST(CommandReach, TheQuickSqlWindowTellsTheRowsChangedAndAFailureOnce)
{
    Bench b;
    QTest::mouseClick(b.w.startButton(), Qt::LeftButton);
    ASSERT_FALSE(b.w.ImportManager1->RunFailed) << b.w.ImportManager1->RunError.toStdString();
    const int rows = SampleProject::destinationRows(b.dir.path());
    ASSERT_GT(rows, 0);
    emit b.w.menu(q("Destinazione1"))->aboutToShow();
    QAction* quick = b.w.action(q("SpeedqueryDEst1"));
    ASSERT_TRUE(quick->isEnabled());
    // Unlike toldSince, this keeps all kinds except dialogs, so an error message is counted too.
    // The query window's own question is left out, and a failure told twice would give a size of
    // 2.
    auto told = [&b](size_t from) {
        QStringList out;
        for (size_t i = from; i < b.ui->questions().size(); ++i)
            if (b.ui->questions()[i].kind != plat::ScriptedUi::Kind::Dialog)
                out << b.ui->questions()[i].text;
        return out;
    };

    size_t before = b.ui->questions().size();
    // The scripted window is accepted with this statement in its Memo1 field. It has no WHERE
    // clause, so it changes all the destination rows, and the message must give the count read
    // before: for 9 rows, "modificate 9".
    b.ui->answerDialog(
        q("TQueryLocale"), { true, { { q("Memo1"), q("UPDATE CLIENTI SET CITTA = 'Roma'") } } });
    quick->trigger();
    QStringList said = told(before);
    ASSERT_EQ(said.size(), 1) << said.join(u'\n').toStdString();
    EXPECT_TRUE(said.front().contains(q("modificate ") + QString::number(rows)))
        << said.front().toStdString();

    before = b.ui->questions().size();
    // No table of this name exists in the sample, so the statement fails, and the single message
    // must name the table.
    b.ui->answerDialog(
        q("TQueryLocale"), { true, { { q("Memo1"), q("UPDATE NESSUNA SET X = 1") } } });
    quick->trigger();
    said = told(before);
    ASSERT_EQ(said.size(), 1) << said.join(u'\n').toStdString();
    EXPECT_TRUE(said.front().contains(q("NESSUNA"))) << said.front().toStdString();
    EXPECT_TRUE(b.ui->allAnswered());
}

TEST(CommandReach, TheGridPagesSaveTheirEditsAndOfferTheUtility)
{
    Bench b;
    QTest::mouseClick(b.w.startButton(), Qt::LeftButton);
    ASSERT_FALSE(b.w.ImportManager1->RunFailed) << b.w.ImportManager1->RunError.toStdString();
    QWidget* origin = b.w.projectPages()->widget(1);
    QWidget* destination = b.w.projectPages()->widget(2);
    // The search is limited to one page, so a button with the same object name elsewhere in the
    // window cannot be picked by mistake.
    auto* saveOrigin = origin->findChild<QPushButton*>(q("Button6"));
    auto* saveDest = destination->findChild<QPushButton*>(q("Button2"));
    auto* utility = destination->findChild<QPushButton*>(q("Button3"));
    ASSERT_NE(saveOrigin, nullptr);
    ASSERT_NE(saveDest, nullptr);
    ASSERT_NE(utility, nullptr);
    EXPECT_EQ(saveOrigin->text(), q("Salva modifiche"));
    EXPECT_EQ(saveDest->text(), q("Salva modifiche"));
    EXPECT_EQ(utility->text(), q("Utilità"));
    // On a database destination it has nothing to work on: off, and it says why.
    EXPECT_FALSE(utility->isEnabled());
    EXPECT_FALSE(utility->toolTip().isEmpty());

    // An edit made in the origin grid is written to its file with "Salva modifiche".
    plat::DataSet* ds = b.w.GridOrg->dataSet();
    ASSERT_NE(ds, nullptr);
    ASSERT_TRUE(ds->Active());
    ds->First();
    // A field can be set only while the dataset is in edit mode. The test does not post the
    // record, so the save button has to take in the pending edit as well as write the file.
    ds->Edit();
    ds->FieldByName(q("NOME"))->setAsString(q("Modificato in griglia"));
    const size_t before = b.ui->questions().size();
    QTest::mouseClick(saveOrigin, Qt::LeftButton);
    // The file is read back from disk because the dataset would show the new value even if nothing
    // had been saved.
    QFile file(b.dir.filePath(q("clienti.csv")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(q("Modificato in griglia")));
    EXPECT_EQ(b.toldSince(before), QStringList { q("Salvataggio completato") });
    EXPECT_TRUE(b.ui->failures().isEmpty()) << b.ui->failures().join("\n").toStdString();
}

TEST(CommandReach, TheButtonsBesideTheRulesFormatTheFieldAndShowTheTables)
{
    Bench b;
    TListBoxField* dest = b.w.Lists->ListFieldDest();
    ASSERT_FALSE(dest->items().isEmpty());
    dest->SetItemIndex(0);
    // Brings the window's commands up to date with the field just selected, before the format
    // button is expected to be enabled.
    b.w.StateChange();
    for (const char* name : { "FormatField", "SpeedButton4" }) {
        const CommandDef* def = Commands::find(q(name));
        ASSERT_NE(def, nullptr) << name;
        EXPECT_FALSE(def->text().isEmpty()) << name;
    }
    // The tags are fixed values of the command table; changing one there fails here.
    EXPECT_EQ(Commands::find(q("FormatField"))->tag, 801);
    EXPECT_EQ(Commands::find(q("SpeedButton4"))->tag, 500);
    // The buttons are found by "Btn_" followed by the command name, so command FormatField belongs
    // to button Btn_FormatField.
    auto* format = b.w.findChild<QToolButton*>(q("Btn_FormatField"));
    auto* tables = b.w.findChild<QToolButton*>(q("Btn_SpeedButton4"));
    ASSERT_NE(format, nullptr);
    ASSERT_NE(tables, nullptr);

    // "Formatta il campo selezionato": the text-transformation window of the destination field.
    ASSERT_TRUE(format->isEnabled());
    const size_t before = b.ui->questions().size();
    b.ui->answerDialog(q("TReplace_Dlg"), {});
    QTest::mouseClick(format, Qt::LeftButton);
    // The click must ask exactly one question, and the window must receive the destination list,
    // as it does for the V4 command.
    ASSERT_EQ(b.ui->questions().size(), before + 1);
    EXPECT_EQ(b.ui->questions().back().text, q("TReplace_Dlg"));
    EXPECT_EQ(b.ui->questions().back().inputs.value(q("list")).value<QObject*>(), dest);

    // The tables-fields button turns the table names of the rules on and off, as its menu
    // item does, and both show the same state.
    TListBoxRegole* rules = b.w.Lists->ListRegole();
    const bool shown = rules->GetMostraORGDEST();
    // The state is changed once by the button and once by the menu item. After each change the
    // rules and the button are compared with the expected state, so a control that kept a checked
    // state of its own would be noticed.
    QTest::mouseClick(tables, Qt::LeftButton);
    EXPECT_EQ(rules->GetMostraORGDEST(), !shown);
    EXPECT_EQ(tables->isChecked(), !shown);
    EXPECT_EQ(b.w.action(q("Mostratabellecampi1"))->isChecked(), !shown);
    b.w.action(q("Mostratabellecampi1"))->trigger();
    EXPECT_EQ(rules->GetMostraORGDEST(), shown);
    EXPECT_EQ(tables->isChecked(), shown);
    EXPECT_TRUE(b.ui->allAnswered());
    EXPECT_TRUE(b.ui->failures().isEmpty()) << b.ui->failures().join("\n").toStdString();
}

TEST(CommandReach, TheSqlLibraryCommandsOpenTheLibraryOnShowAllInTheirMode)
{
    Bench b;
    // Both commands open the same window and differ in the mode they pass: 0 for the first, 1 for
    // the second.
    const struct {
        const char* command;
        int mode;
    } cases[] = { { "ApritutorSQL1", 0 }, { "Gestisciletuequery1", 1 } };
    for (const auto& c : cases) {
        const CommandDef* def = Commands::find(q(c.command));
        ASSERT_NE(def, nullptr) << c.command;
        EXPECT_EQ(def->menu, q("Origine1")) << c.command;
        // The answer is queued anew in each round, since each command asks for the window once.
        b.ui->answerDialog(q("TREDIDEZE"), {});
        b.w.action(q(c.command))->trigger();
        const auto& asked = b.ui->questions().back();
        EXPECT_EQ(asked.kind, plat::ScriptedUi::Kind::Dialog) << c.command;
        EXPECT_EQ(asked.text, q("TREDIDEZE")) << c.command;
        EXPECT_EQ(asked.inputs.value(q("mode")).toInt(), c.mode) << c.command;
        // Category 8 from the menu, sent as 7: "Mostra tutto".
        EXPECT_EQ(asked.inputs.value(q("category")).toInt(), 7) << c.command;
    }
    EXPECT_TRUE(b.ui->allAnswered());
}

} // namespace commandreachtest
