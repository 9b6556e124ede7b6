// The query editor's run: the text planned (split, variables), its pieces run one by one on
// the query model with the window painting between them, script blocks, the record-limit
// menu's runs, the recent-run list and the query variables kept in the project.

#include "query/core/QueryEditorPresenter.h"

#include "platform/db/MemTable.h"
#include "platform/db/SqlQueryText.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "project/core/TImportManager.h"
#include "query/core/QueryRunPlan.h"
#include "query/core/TQueryManagerQV.h"

namespace {

// A script block whose run failed or was stopped ends the script.
struct BlockHalted { };

} // namespace

void QueryEditorPresenter::log(const QString& line)
{
    LastLog << line;
    if (Log)
        Log(line);
}

void QueryEditorPresenter::RequestStop()
{
    m_stop = true;
    if (m_running)
        m_model.CancelStatement();
}

bool QueryEditorPresenter::RunText(const QString& text)
{
    if (m_running)
        return false;
    m_running = true;
    m_stop = false;
    LastLog.clear();
    struct Done {
        bool& running;
        ~Done() { running = false; }
    } done { m_running };
    if (!queryrun::HasScriptBlocks(text))
        return runPieces(text, false, queryrun::AllRecords);
    try {
        queryrun::RunScriptBlocks(
            text,
            [this](const queryrun::ScriptBlock& block) {
                if (!runPieces(block.text, false, queryrun::AllRecords))
                    throw BlockHalted {};
            },
            [this](const QString& line) { log(line); });
    } catch (const BlockHalted&) {
        return false;
    }
    return !m_stop;
}

bool QueryEditorPresenter::RunLimited(const QString& text, int tag)
{
    if (m_running)
        return false;
    m_running = true;
    m_stop = false;
    LastLog.clear();
    struct Done {
        bool& running;
        ~Done() { running = false; }
    } done { m_running };
    return runPieces(text, true, tag);
}

bool QueryEditorPresenter::runPieces(const QString& typed, bool limited, int tag)
{
    if (typed.trimmed().isEmpty())
        return true;
    // The schema check follows the master: a typed text is run as it is.
    m_model.CheckValidateSchema = !DisableSchema;
    if (m_model.UseLocalSQL)
        AddTablesFromSQL(typed);
    queryrun::RunPlan plan;
    if (limited) {
        // The menu's text runs as one statement, as it is: no split, no variables.
        queryrun::Piece piece;
        piece.typed = typed;
        piece.text
            = queryrun::LimitedText(typed, tag, m_model.Importer, m_model.UseLocalSQL).trimmed();
        piece.select = plat::isRowQueryText(piece.text);
        plan.pieces.push_back(piece);
    } else {
        const queryrun::Variables variables
            = queryrun::VariablesOf(VariableLines ? VariableLines() : QStringList(), Project);
        plan = queryrun::PlanRun(typed, m_model.SqlSyntax(), variables);
        if (!plan.refused.isEmpty()) {
            log(plan.refused);
            plat::Ui::instance().error(plan.refused);
            return false;
        }
        if (!plan.multi)
            for (queryrun::Piece& piece : plan.pieces)
                piece.text = piece.text.trimmed();
    }
    m_multi = plan.multi;
    if (plan.multi && OnCloseResults)
        OnCloseResults();
    if (KeepPainting)
        KeepPainting();
    if (m_stop)
        return false;
    const bool tile = plan.TileAfterRun();
    // The pieces' statements run off this thread, which keeps the window painting.
    // (A local-SQL statement runs here and lets the window paint through KeepPainting.)
    struct OnWorker {
        TQueryManagerQV& model;
        bool before;
        std::function<void()> painting;
        ~OnWorker()
        {
            model.StatementsOnWorker = before;
            model.KeepPainting = std::move(painting);
        }
    } onWorker { m_model, m_model.StatementsOnWorker, m_model.KeepPainting };
    m_model.StatementsOnWorker = true;
    m_model.KeepPainting = KeepPainting;
    queryrun::RunSequence run(std::move(plan), queryrun::ModelExecutor(m_model));
    run.RunAll([this, &run](const queryrun::PieceResult& result) {
        if (result.ok && result.select && result.rows && OnResult)
            OnResult(result.text, *result.rows);
        else if (result.ok && result.select && result.spilled && OnSpilledResult)
            OnSpilledResult(result.text, result.spilled);
        if (!result.ok && !result.cancelled) {
            log(plat::txt("QE_RunFailed", "Istruzione %1 non eseguita: %2")
                    .arg(result.index + 1)
                    .arg(result.error));
            if (!result.errorShown)
                plat::Ui::instance().error(result.error);
        }
        if (KeepPainting)
            KeepPainting();
        if (m_stop)
            run.Stop();
    });
    if (run.Stopped())
        log(plat::txt("QE_RunStopped", "Esecuzione interrotta dopo %1 istruzioni su %2")
                .arg(run.Completed())
                .arg(run.Plan().pieces.size()));
    if (tile && OnTileResults)
        OnTileResults();
    if (run.Failed())
        return false;
    // The list keeps the text as typed, the variables' markers and all.
    try {
        if (RecentFile.isEmpty())
            queryrun::AddRecentRun(typed);
        else
            queryrun::AddRecentRun(typed, RecentFile);
    } catch (const plat::Error& e) {
        log(e.message());
    }
    return !run.Stopped() && !m_stop;
}

bool QueryEditorPresenter::LimitMenuOpens(const QString& text)
{
    return queryrun::LimitMenuOpens(text);
}

bool QueryEditorPresenter::CanLimit() const
{
    return queryrun::CanLimit(m_model.Importer, m_model.UseLocalSQL);
}

QStringList QueryEditorPresenter::RecentRuns() const
{
    return RecentFile.isEmpty() ? queryrun::RecentRuns() : queryrun::RecentRuns(RecentFile);
}

QStringList QueryEditorPresenter::LoadVariables() const
{
    return Project ? queryrun::LoadVariables(*Project) : QStringList();
}

bool QueryEditorPresenter::SaveVariables(const QStringList& lines)
{
    if (!Project)
        return false;
    queryrun::SaveVariables(*Project, lines);
    return true;
}

int QueryEditorPresenter::UpdateVar(QStringList& lines, const QStringList& given)
{
    const int added = queryrun::MergeUpdateVar(lines, given);
    if (added > 0)
        SaveVariables(lines);
    return added;
}
