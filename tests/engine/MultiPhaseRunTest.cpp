// The run of chosen phases ("Esegui progetti") without its window, on a project of three
// phases into three SQLite tables: the ticked phases run in list order and an unticked one
// is never touched (its emptying rule included); moving a phase rewrites the order of every
// phase; a stop starts no further phase and the message says how far the run got; the start
// button of an attended project asks for the window, an unattended run takes every phase.

#include "common/PhaseProject.h"
#include "common/TestSupport.h"
#include "engine/core/TMultiProjectImportCore.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/ui/ScriptedUi.h"

#include <gtest/gtest.h>

namespace multiphaseruntest {

using testsupport::q;

namespace {

const QStringList kOld = { q("9:Vecchio:Nessuna") };

// The messages shown so far.
QStringList informed(const plat::ScriptedUi& ui)
{
    QStringList out;
    for (const auto& question : ui.questions())
        if (question.kind == plat::ScriptedUi::Kind::Inform)
            out << question.text;
    return out;
}

// The lines of every summary window shown so far.
std::vector<QStringList> summaries(const plat::ScriptedUi& ui)
{
    std::vector<QStringList> out;
    for (const auto& question : ui.questions())
        if (question.kind == plat::ScriptedUi::Kind::Dialog
            && question.text == QLatin1String("TRiepologo_dlg"))
            out.push_back(question.inputs.value(q("lines")).toStringList());
    return out;
}

// The project opened in a manager as the window has it: a phase list and a rule list.
struct Opened {
    explicit Opened(const QString& path)
    {
        pm().SetComboImportazioni(&phases);
        pm().SetListBoxRegole(&rules);
        host.openProject(path);
    }
    TImportManager& pm() { return host.manager(); }
    ChoiceListModel phases;
    RuleListModel rules;
    ImportHost host;
};

class MultiPhaseRun : public ::testing::Test {
protected:
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    testsupport::PhaseProject project;
};

TEST_F(MultiPhaseRun, ListsThePhasesInOrderAllTickedWithTheCurrentSelected)
{
    Opened o(project.project);
    o.pm().AttivaSubProject(q("Seconda"));
    TMultiProjectImportCore core(o.pm());
    core.Load();
    ASSERT_EQ(core.Count(), 3);
    EXPECT_EQ(core.Name(0), q("Prima"));
    EXPECT_EQ(core.Name(1), q("Seconda"));
    EXPECT_EQ(core.Name(2), q("Terza"));
    EXPECT_TRUE(core.Checked(0) && core.Checked(1) && core.Checked(2));
    EXPECT_EQ(core.ItemIndex(), 1);
    core.CheckAll(false);
    EXPECT_FALSE(core.Checked(0) || core.Checked(1) || core.Checked(2));
    core.CheckAll(true);
    EXPECT_TRUE(core.Checked(0) && core.Checked(1) && core.Checked(2));
}

TEST_F(MultiPhaseRun, TickedPhasesRunAndAnUntickedOneIsNotTouched)
{
    struct Case {
        const char* name;
        bool first, second, third;
        QStringList t1, t2, t3;
    };
    const QStringList t1Run = { q("1:Anna:Roma"), q("2:Bruno:Roma") };
    const QStringList t2Run = { q("3:Carla:Roma"), q("9:Vecchio:Nessuna") };
    const QStringList t3Run = { q("4:Dario:Roma"), q("5:Elena:Roma"), q("9:Vecchio:Nessuna") };
    const Case cases[] = {
        // The first phase empties its destination before the sequence.
        { "all", true, true, true, t1Run, t2Run, t3Run },
        // Left out, the first phase's emptying rule does not run either.
        { "first left out", false, true, true, kOld, t2Run, t3Run },
        { "middle left out", true, false, true, t1Run, kOld, t3Run },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::PhaseProject fresh;
        Opened o(fresh.project);
        TMultiProjectImportCore core(o.pm());
        core.Load();
        core.SetChecked(0, c.first);
        core.SetChecked(1, c.second);
        core.SetChecked(2, c.third);
        const qsizetype told = informed(*ui).size();
        const size_t shown = summaries(*ui).size();
        ui->answerDialog(q("TRiepologo_dlg"), {});
        const auto out = core.RunChecked();
        // One report: the summary window with a summary and a time line per phase run.
        EXPECT_TRUE(ui->allAnswered());
        EXPECT_EQ(informed(*ui).size(), told);
        ASSERT_EQ(summaries(*ui).size(), shown + 1);
        EXPECT_EQ(summaries(*ui).back().size(),
            2 * (qsizetype(c.first) + qsizetype(c.second) + qsizetype(c.third)));
        EXPECT_FALSE(o.pm().RunFailed) << o.pm().RunError.toStdString();
        EXPECT_EQ(out.chosen, int(c.first) + int(c.second) + int(c.third));
        EXPECT_EQ(out.ran, out.chosen);
        EXPECT_FALSE(out.stopped);
        EXPECT_EQ(fresh.rows("T1"), c.t1);
        EXPECT_EQ(fresh.rows("T2"), c.t2);
        EXPECT_EQ(fresh.rows("T3"), c.t3);
    }
}

TEST_F(MultiPhaseRun, MovingAPhaseRewritesTheOrderOfEveryPhase)
{
    struct Case {
        const char* name;
        int selected;
        bool up;
        QStringList order;
        int selectedAfter;
    };
    const QStringList start = { q("Prima"), q("Seconda"), q("Terza") };
    const Case cases[] = {
        { "second up", 1, true, { q("Seconda"), q("Prima"), q("Terza") }, 0 },
        { "first down", 0, false, { q("Seconda"), q("Prima"), q("Terza") }, 1 },
        { "first up stays", 0, true, start, 0 },
        { "last down stays", 2, false, start, 2 },
        { "down without selection selects the first", -1, false, start, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Opened o(project.project);
        TMultiProjectImportCore core(o.pm());
        core.Load();
        core.SetItemIndex(c.selected);
        EXPECT_NE(o.pm().GetStato(), spModified);
        if (c.up)
            core.MoveUp();
        else
            core.MoveDown();
        EXPECT_EQ(core.ItemIndex(), c.selectedAfter);
        EXPECT_EQ(o.pm().PhaseNames(), c.order);
        // The stored order is 1..n in list order, also when nothing moved.
        plat::MemTable& phases = *o.pm().tblSubProject;
        for (int i = 0; i < c.order.size(); ++i) {
            ASSERT_TRUE(o.pm().LocatePhase(c.order[i]));
            EXPECT_EQ(phases.FieldByName(q("ORDINE"))->AsInteger(), i + 1);
            EXPECT_EQ(core.Name(i), c.order[i]);
        }
        EXPECT_EQ(o.pm().GetStato(), spModified);
    }
}

TEST_F(MultiPhaseRun, AStopStartsNoFurtherPhaseAndSaysHowFarTheRunGot)
{
    Opened o(project.project);
    TMultiProjectImportCore core(o.pm());
    core.Load();
    // The stop comes as the third phase starts.
    o.pm().OnUpdateBallons = [&](QObject*) {
        if (o.pm().CurrentPhaseName() == q("Terza"))
            core.Stop();
    };
    const auto out = core.RunChecked();
    EXPECT_TRUE(out.stopped);
    EXPECT_EQ(out.ran, 2);
    EXPECT_EQ(out.chosen, 3);
    EXPECT_EQ(out.stoppedAt, q("Terza"));
    EXPECT_EQ(project.rows("T2").size(), 2);
    EXPECT_EQ(project.rows("T3"), kOld);
    const QStringList told = informed(*ui);
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(
        told.first(), q("Esecuzione interrotta durante la fase Terza: 2 fasi di 3 completate"));
    EXPECT_FALSE(core.Running());
    // A stop outside a run does nothing: the next run starts afresh.
    core.Stop();
    o.pm().OnUpdateBallons = {};
    core.SetChecked(0, false);
    core.SetChecked(1, false);
    ui->answerDialog(q("TRiepologo_dlg"), {});
    EXPECT_EQ(core.RunChecked().ran, 1);
    EXPECT_TRUE(ui->allAnswered());
    EXPECT_EQ(project.rows("T3").size(), 3);
}

TEST_F(MultiPhaseRun, RunSelectedRunsTheSelectedPhaseAlone)
{
    Opened o(project.project);
    TMultiProjectImportCore core(o.pm());
    core.Load();
    core.SetItemIndex(-1);
    EXPECT_EQ(core.RunSelected().ran, 0);
    core.SetItemIndex(2);
    const auto out = core.RunSelected();
    EXPECT_EQ(out.ran, 1);
    EXPECT_EQ(project.rows("T1"), kOld);
    EXPECT_EQ(project.rows("T2"), kOld);
    EXPECT_EQ(project.rows("T3").size(), 3);
    EXPECT_EQ(informed(*ui), QStringList { q("Procedura terminata") });
    EXPECT_EQ(o.pm().CurrentPhaseName(), q("Terza"));
}

TEST_F(MultiPhaseRun, TheStartButtonAsksForTheWindowUnlessNobodyWatches)
{
    {
        Opened o(project.project);
        ui->answerDialog(q("TMultiProjectImport"), {});
        o.pm().ClickAvvio(nullptr);
        EXPECT_TRUE(ui->allAnswered());
        EXPECT_EQ(project.rows("T1"), kOld);
    }
    // Run by name: every phase in order, the first one's emptying rule first.
    Opened o(project.project);
    o.pm().ExecuteProject(project.project, QString());
    EXPECT_FALSE(o.pm().RunFailed) << o.pm().RunError.toStdString();
    EXPECT_EQ(project.rows("T1").size(), 2);
    EXPECT_EQ(project.rows("T2").size(), 2);
    EXPECT_EQ(project.rows("T3").size(), 3);
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(q("\n")).toStdString();
}

} // namespace

} // namespace multiphaseruntest
