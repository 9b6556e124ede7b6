// The windows around a run, opened from the workbench as a user opens them: a project of
// three phases started from the start button asks its variables (answered in the variables
// window) and runs the two phases ticked in "Esegui progetti", with the rows read back from
// each destination; a stop there starts no further phase and says how far the run got; the
// lock from "Protezione.." stops the project's saving; "Params" sets the origin's options;
// "Variabili del progetto.." edits the variables.

#include "app/lib/AppDialogs.h"
#include "app/lib/MainWindow.h"
#include "common/PhaseProject.h"
#include "common/TestSupport.h"
#include "common/WindowUi.h"
#include "connections/ui/TRiepologo_dlg.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "project/core/TImportManager.h"
#include "widgets/core/ValueListModel.h"
#include "widgets/ui/TMultiProjectImport.h"
#include "widgets/ui/TParamImp.h"
#include "widgets/ui/TPassLock.h"
#include "widgets/ui/TVarPrg.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace rundialogsworkbenchtest {

using testsupport::q;

namespace {

QStringList told(const plat::ScriptedUi& ui, plat::ScriptedUi::Kind kind)
{
    QStringList out;
    for (const auto& question : ui.questions())
        if (question.kind == kind)
            out << question.text;
    return out;
}

class RunDialogsWorkbench : public ::testing::Test {
protected:
    RunDialogsWorkbench() { plat::installSqliteFilterEvaluator(); }
    void open(MainWindow& w, testsupport::WindowUi& ui, const QString& project)
    {
        ui.answerFile(project);
        w.action(q("open"))->trigger();
        ASSERT_EQ(w.ImportManager1->GetProjectFileName(), project);
    }
    testsupport::ScopedFolders folders;
};

TEST_F(RunDialogsWorkbench, TwoChosenPhasesRunWithTheVariablesAnsweredBeforeTheRun)
{
    testsupport::PhaseProject project(true);
    testsupport::ScopedWindowUi ui({ q("TVarPrg"), q("TMultiProjectImport"), q("TRiepologo_dlg") },
        [](plat::QtUi& qt) { registerAppDialogs(qt); });
    MainWindow w;
    w.show();
    open(w, *ui, project.project);

    QString variableShown;
    ui->drive([&](QWidget* dlg) {
        auto* d = qobject_cast<TVarPrg*>(dlg);
        ASSERT_NE(d, nullptr);
        variableShown = d->Values().lines().join(q(","));
        // The user types the new value of #SEDE# and puts it in place of the stored one.
        QTest::keyClicks(d->Key, q("#SEDE#"));
        QTest::keyClicks(d->rValue, q("Milano"));
        QTest::mouseClick(d->Button7, Qt::LeftButton);
        QTest::mouseClick(d->Button1, Qt::LeftButton);
    });
    QStringList listed;
    int phasesBarMax = -1;
    bool buttonOffDuringRun = false;
    ui->drive([&](QWidget* dlg) {
        auto* d = qobject_cast<TMultiProjectImport*>(dlg);
        ASSERT_NE(d, nullptr);
        QAbstractItemModel* m = d->ListBox1->model();
        for (int i = 0; i < m->rowCount(); ++i)
            listed << m->index(i, 0).data().toString()
                    + (m->index(i, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked ? q("+")
                                                                                      : q("-"));
        // "Seconda" is left out: a click on its tick.
        const QRect tick = d->ListBox1->visualRect(m->index(1, 0));
        QTest::mouseClick(d->ListBox1->viewport(), Qt::LeftButton, {},
            QPoint(tick.left() + tick.height() / 2, tick.center().y()));
        if (m->index(1, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked)
            m->setData(m->index(1, 0), Qt::Unchecked, Qt::CheckStateRole);
        QTimer::singleShot(0, d, [&, d] {
            phasesBarMax = d->ProgressBar2->maximum();
            buttonOffDuringRun = !d->Button1->isEnabled();
        });
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        QTest::mouseClick(d->Button2, Qt::LeftButton);
    });
    // The end of the run: the summary window lists a summary and a time line per phase.
    QStringList summary;
    ui->drive([&](QWidget* dlg) {
        auto* d = qobject_cast<TRiepologo_dlg*>(dlg);
        ASSERT_NE(d, nullptr);
        QAbstractItemModel* m = d->ListBox1->model();
        for (int i = 0; i < m->rowCount(); ++i)
            summary << m->index(i, 0).data().toString();
        QTest::mouseClick(d->Chiudi, Qt::LeftButton);
    });
    QTest::mouseClick(w.startButton(), Qt::LeftButton);
    EXPECT_TRUE(ui->allDriven());
    EXPECT_EQ(
        ui->opened, (QStringList { q("TVarPrg"), q("TMultiProjectImport"), q("TRiepologo_dlg") }));
    ASSERT_EQ(summary.size(), 4);
    EXPECT_TRUE(summary[0].startsWith(q("Prima "))) << summary[0].toStdString();
    EXPECT_TRUE(summary[1].startsWith(q("Time:")));
    EXPECT_TRUE(summary[2].startsWith(q("Terza "))) << summary[2].toStdString();
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(q("\n")).toStdString();
    EXPECT_EQ(variableShown, q("#SEDE#=Roma"));
    EXPECT_EQ(listed, (QStringList { q("Prima+"), q("Seconda+"), q("Terza+") }));
    EXPECT_EQ(phasesBarMax, 3);
    EXPECT_TRUE(buttonOffDuringRun);
    EXPECT_FALSE(w.ImportManager1->RunFailed) << w.ImportManager1->RunError.toStdString();

    // The first phase emptied its destination, the left-out one kept its rows.
    EXPECT_EQ(project.rows("T1"), (QStringList { q("1:Anna:Milano"), q("2:Bruno:Milano") }));
    EXPECT_EQ(project.rows("T2"), QStringList { q("9:Vecchio:Nessuna") });
    EXPECT_EQ(project.rows("T3"),
        (QStringList { q("4:Dario:Milano"), q("5:Elena:Milano"), q("9:Vecchio:Nessuna") }));
    EXPECT_EQ(w.ImportManager1->GetMapVarSost().at(q("#SEDE#")), q("Milano"));
    // The summary window is the one report at the end of the run.
    EXPECT_TRUE(told(*ui, plat::ScriptedUi::Kind::Inform).isEmpty());
    ui->answerConfirm(plat::Ui::Answer::No);
    w.close();
}

TEST_F(RunDialogsWorkbench, AnnullaDuringTheRunStartsNoFurtherPhase)
{
    testsupport::PhaseProject project;
    testsupport::ScopedWindowUi ui(
        { q("TMultiProjectImport") }, [](plat::QtUi& qt) { registerAppDialogs(qt); });
    MainWindow w;
    w.show();
    open(w, *ui, project.project);
    bool closedByItself = false;
    ui->drive([&](QWidget* dlg) {
        auto* d = qobject_cast<TMultiProjectImport*>(dlg);
        ASSERT_NE(d, nullptr);
        // Annulla once the first phase is done, while the run goes on.
        auto* watch = new QTimer(d);
        watch->setInterval(0);
        QObject::connect(watch, &QTimer::timeout, d, [d, watch] {
            if (d->ProgressBar2->value() >= 1) {
                watch->stop();
                QTest::mouseClick(d->Button2, Qt::LeftButton);
            }
        });
        watch->start();
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        closedByItself = !d->isVisible() || d->result() == QDialog::Accepted;
    });
    QTest::mouseClick(w.startButton(), Qt::LeftButton);
    EXPECT_TRUE(ui->allDriven());
    EXPECT_TRUE(closedByItself);
    EXPECT_EQ(project.rows("T1"), (QStringList { q("1:Anna:Roma"), q("2:Bruno:Roma") }));
    EXPECT_EQ(project.rows("T2"), QStringList { q("9:Vecchio:Nessuna") });
    EXPECT_EQ(project.rows("T3"), QStringList { q("9:Vecchio:Nessuna") });
    EXPECT_EQ(told(*ui, plat::ScriptedUi::Kind::Inform),
        QStringList { q("Esecuzione interrotta: 1 fasi di 3 completate") });
    EXPECT_TRUE(w.startButton()->isEnabled());
    ui->answerConfirm(plat::Ui::Answer::No);
    w.close();
}

TEST_F(RunDialogsWorkbench, TheMenusOpenTheLockTheOptionsAndTheVariables)
{
    testsupport::PhaseProject project;
    testsupport::ScopedWindowUi ui({ q("TPassLock"), q("TParamImp"), q("TVarPrg") },
        [](plat::QtUi& qt) { registerAppDialogs(qt); });
    MainWindow w;
    w.show();
    open(w, *ui, project.project);

    ui->drive([](QWidget* dlg) {
        auto* d = qobject_cast<TPassLock*>(dlg);
        ASSERT_NE(d, nullptr);
        QTest::keyClicks(d->Edit1, q("chiave"));
        QTest::keyClicks(d->Edit2, q("chiave"));
        QTest::mouseClick(d->Button1, Qt::LeftButton);
    });
    w.action(q("Proteggi1"))->trigger();
    EXPECT_TRUE(w.ImportManager1->IsProjectLocked());
    // A change, and the save the user asks for is refused.
    w.ImportManager1->ChangeInEditMode();
    w.StateChange();
    ASSERT_TRUE(w.action(q("Save"))->isEnabled());
    w.action(q("Save"))->trigger();
    EXPECT_EQ(
        told(*ui, plat::ScriptedUi::Kind::Warn).value(0), q("Project is lock\nUnable to save!"));

    ui->drive([](QWidget* dlg) {
        auto* d = qobject_cast<TParamImp*>(dlg);
        ASSERT_NE(d, nullptr);
        QTest::mouseClick(d->CheckBox3, Qt::LeftButton);
        QTest::mouseClick(d->Button1, Qt::LeftButton);
    });
    w.action(q("Params1"))->trigger();
    EXPECT_EQ(w.ImporterOrg->CSVSeparator, q("\t"));

    ui->drive([](QWidget* dlg) {
        auto* d = qobject_cast<TVarPrg*>(dlg);
        ASSERT_NE(d, nullptr);
        QAbstractItemModel* m = d->ValueListEditor1->model();
        m->setData(m->index(0, 1), q("Torino"));
        QTest::mouseClick(d->Button1, Qt::LeftButton);
    });
    QAction* variables = w.action(q("Variabilidelprogetto1"));
    ASSERT_NE(variables, nullptr);
    variables->trigger();
    EXPECT_EQ(w.ImportManager1->GetMapVarSost().at(q("#SEDE#")), q("Torino"));
    EXPECT_TRUE(ui->allDriven());
    EXPECT_EQ(ui->opened, (QStringList { q("TPassLock"), q("TParamImp"), q("TVarPrg") }));
    ui->answerConfirm(plat::Ui::Answer::No);
    w.close();
}

} // namespace

} // namespace rundialogsworkbenchtest
