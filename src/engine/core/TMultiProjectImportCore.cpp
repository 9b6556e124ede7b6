#include "engine/core/TMultiProjectImportCore.h"

#include "endpoints/core/ProgressSink.h"
#include "engine/core/RunText.h"
#include "platform/ui/Ui.h"
#include "project/core/RuleListModel.h"
#include "project/core/TImportManager.h"

#include <QCoreApplication>

namespace {

using runtext::txt;

// Puts the project's record bars back however a run ends.
class BarsBack {
public:
    explicit BarsBack(TImportManager& pm)
        : m_pm(pm)
        , m_bar(pm.ProgressBar)
        , m_move(pm.ProgressBarMove)
    {
    }
    ~BarsBack()
    {
        m_pm.ProgressBar = m_bar;
        m_pm.ProgressBarMove = m_move;
    }
    BarsBack(const BarsBack&) = delete;
    BarsBack& operator=(const BarsBack&) = delete;

private:
    TImportManager& m_pm;
    ProgressSink* m_bar;
    ProgressSink* m_move;
};

class RunningFlag {
public:
    explicit RunningFlag(bool& flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    ~RunningFlag() { m_flag = false; }
    RunningFlag(const RunningFlag&) = delete;
    RunningFlag& operator=(const RunningFlag&) = delete;

private:
    bool& m_flag;
};

// Whether the loaded phase has a rule to run: a ticked item of the rule list, or without a
// list an active rule.
bool hasTickedRules(const TImportManager& pm)
{
    if (const RuleListModel* list = pm.ListBoxRegole()) {
        for (int i = 0; i < list->Count(); ++i)
            if (list->GetChecked(i))
                return true;
        return false;
    }
    for (const auto& [number, rule] : pm.MapRegole) {
        Q_UNUSED(number);
        if (rule.Attiva)
            return true;
    }
    return false;
}

bool stopAsked(const TImportManager& pm)
{
    return pm.StopImport || pm.StopImport2;
}

} // namespace

TMultiProjectImportCore::TMultiProjectImportCore(TImportManager& project, QObject* parent)
    : plat::CheckedNameList(parent)
    , m_project(project)
{
}

TMultiProjectImportCore::~TMultiProjectImportCore() = default;

void TMultiProjectImportCore::Load()
{
    beginResetModel();
    m_items.clear();
    for (const QString& name : m_project.PhaseNames())
        m_items.push_back({ name, true });
    m_itemIndex = -1;
    const QString current = m_project.CurrentPhaseName();
    for (int i = 0; i < Count(); ++i)
        if (m_items[size_t(i)].name.compare(current, Qt::CaseInsensitive) == 0) {
            m_itemIndex = i;
            break;
        }
    endResetModel();
}

void TMultiProjectImportCore::SetItemIndex(int index)
{
    m_itemIndex = index >= 0 && index < Count() ? index : -1;
}

void TMultiProjectImportCore::move(int from, int to)
{
    // A move to the row below takes the destination row index past it, as Qt's models count.
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
    const Item item = m_items[size_t(from)];
    m_items.erase(m_items.begin() + from);
    m_items.insert(m_items.begin() + to, item);
    endMoveRows();
    m_itemIndex = to;
}

void TMultiProjectImportCore::MoveUp()
{
    // The order a run walks stays as it was when the run started.
    if (m_running)
        return;
    if (m_itemIndex > 0)
        move(m_itemIndex, m_itemIndex - 1);
    renumber();
}

void TMultiProjectImportCore::MoveDown()
{
    if (m_running)
        return;
    if (m_itemIndex < 0) {
        m_itemIndex = Count() > 0 ? 0 : -1;
    } else if (m_itemIndex < Count() - 1) {
        move(m_itemIndex, m_itemIndex + 1);
    }
    renumber();
}

void TMultiProjectImportCore::renumber()
{
    QStringList names;
    for (const Item& item : m_items)
        names << item.name;
    // Rewrites Ordine as 1..n in this order and marks the project modified.
    m_project.SetOrdineFasi(names);
}

bool TMultiProjectImportCore::runPhase(const QString& name, bool summary)
{
    TImportManager& pm = m_project;
    if (RecordProgress) {
        pm.ProgressBar = RecordProgress;
        pm.ProgressBarMove = RecordProgress;
    }
    // The phase already current is run as it stands: loading it again would drop what the
    // user changed in it.
    if (name.compare(pm.CurrentPhaseName(), Qt::CaseInsensitive) != 0)
        pm.AttivaSubProject(name);
    if (!hasTickedRules(pm))
        return false;
    pm.RunFailed = false;
    pm.RunError.clear();
    pm.ImportCurSubProject(summary, false, nullptr);
    return true;
}

TMultiProjectImportCore::Outcome TMultiProjectImportCore::RunChecked()
{
    Outcome out;
    if (m_running)
        return out;
    TImportManager& pm = m_project;
    const RunningFlag running(m_running);
    const BarsBack bars(pm);
    const bool silent = pm.Importazione_hide();
    pm.StopImport = false;
    pm.StopImport2 = false;
    pm.RunFailed = false;
    pm.RunError.clear();
    pm.RunSummary.clear();

    // The list as it stands when the run starts: ticks changed during the run count next
    // time.
    const std::vector<Item> items = m_items;
    // A phase name that no longer names a phase is passed over. The names are read without
    // moving the phase table off the current phase.
    const QStringList phases = pm.PhaseNames();
    const auto exists
        = [&phases](const QString& name) { return phases.contains(name, Qt::CaseInsensitive); };
    for (const Item& item : items)
        if (item.checked && exists(item.name))
            ++out.chosen;
    const int total = int(items.size());
    if (MainProgress && !silent) {
        MainProgress->setRange(0, total);
        MainProgress->setPosition(0);
    }
    if (PhaseProgress) {
        PhaseProgress->setRange(0, total);
        PhaseProgress->setPosition(0);
    }

    bool first = true;
    int step = 0;
    for (const Item& item : items) {
        if (stopAsked(pm)) {
            out.stopped = true;
            break;
        }
        if (item.checked && exists(item.name)) {
            const QString name = item.name;
            if (RecordProgress) {
                pm.ProgressBar = RecordProgress;
                pm.ProgressBarMove = RecordProgress;
            }
            if (name.compare(pm.CurrentPhaseName(), Qt::CaseInsensitive) != 0)
                pm.AttivaSubProject(name);
            if (hasTickedRules(pm)) {
                // The sequence's start rule belongs to the first phase that runs, and only
                // to it: a phase left out is not touched.
                if (first)
                    pm.CheckCancelDestMultiImport(name);
                first = false;
                pm.RunFailed = false;
                pm.RunError.clear();
                pm.ImportCurSubProject(true, false, nullptr);
                // A stopped phase is a failed one too; the sequence says it stopped there.
                if (stopAsked(pm)) {
                    out.stopped = true;
                    out.stoppedAt = name;
                    break;
                }
                if (pm.RunFailed) {
                    out.failed = true;
                    break;
                }
                ++out.ran;
            }
        }
        ++step;
        if (MainProgress && !silent)
            MainProgress->setPosition(step);
        if (PhaseProgress)
            PhaseProgress->setPosition(step);
        QCoreApplication::processEvents();
    }
    if (out.stopped && out.stoppedAt.isEmpty() && out.ran >= out.chosen)
        out.stopped = false;
    if (PhaseProgress)
        PhaseProgress->setPosition(0);
    if (!silent && !Unattended) {
        // The phases' summary lines go to the summary window; a stop, or a run that
        // collected none, is a message.
        if (!out.stopped && !out.failed && !pm.RunSummary.isEmpty())
            plat::Ui::instance().runDialog(
                QStringLiteral("TRiepologo_dlg"), { { QStringLiteral("lines"), pm.RunSummary } });
        else if (const QString text = ReportText(out); !text.isEmpty())
            plat::Ui::instance().inform(text);
    }
    return out;
}

TMultiProjectImportCore::Outcome TMultiProjectImportCore::RunSelected()
{
    Outcome out;
    TImportManager& pm = m_project;
    pm.StopImport = false;
    pm.StopImport2 = false;
    if (m_running || m_itemIndex < 0)
        return out;
    const QString name = Name(m_itemIndex);
    if (!pm.PhaseNames().contains(name, Qt::CaseInsensitive))
        return out;
    const RunningFlag running(m_running);
    const BarsBack bars(pm);
    // The phase list's own handler would load the phase a second time.
    struct ComboBack {
        TImportManager& pm;
        ~ComboBack() { pm.EnableComboChange(true); }
    } comboBack { pm };
    pm.EnableComboChange(false);
    out.chosen = 1;
    pm.RunSummary.clear();
    if (runPhase(name, false)) {
        if (stopAsked(pm)) {
            out.stopped = true;
            out.stoppedAt = name;
        } else if (pm.RunFailed)
            out.failed = true;
        else
            out.ran = 1;
    }
    if (!pm.Importazione_hide() && !Unattended) {
        const QString text
            = out.stopped || out.failed ? ReportText(out) : txt("IDS_MI01", "Procedura terminata");
        if (!text.isEmpty())
            plat::Ui::instance().inform(text);
    }
    return out;
}

void TMultiProjectImportCore::Stop()
{
    if (m_running)
        m_project.ClickFerma(nullptr);
}

QString TMultiProjectImportCore::ReportText(const Outcome& outcome) const
{
    if (outcome.failed)
        return {};
    if (outcome.stopped) {
        if (!outcome.stoppedAt.isEmpty())
            return txt(
                "IDS_MI03", "Esecuzione interrotta durante la fase %1: %2 fasi di %3 completate")
                .arg(outcome.stoppedAt)
                .arg(outcome.ran)
                .arg(outcome.chosen);
        return txt("IDS_MI02", "Esecuzione interrotta: %1 fasi di %2 completate")
            .arg(outcome.ran)
            .arg(outcome.chosen);
    }
    if (m_project.RunSummary.isEmpty())
        return txt("IDS_MI01", "Procedura terminata");
    return m_project.RunSummary.join(QLatin1Char('\n'));
}
