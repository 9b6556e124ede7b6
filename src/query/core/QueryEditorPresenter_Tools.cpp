// The query editor's tools: a stored procedure written in the text and run with the scripts
// the project attaches to it, action queries kept as import rules, the SQL examples of the
// library, and the analysis project made from the query.

#include "query/core/QueryEditorPresenter.h"

#include "dbobjects/core/TImportInfo.h"
#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/db/SharedRows.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/Colors.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "project/core/ProjectEditor.h"
#include "query/core/SavedQueryStore.h"
#include "query/core/StoredProcRules.h"
#include "query/core/TQueryManagerQV.h"

// The importer given at opening wins over the model's own. The cast gives null when the import
// manager is not a ProjectEditor, so callers must take null as "no project" and not as an error.
ProjectEditor* QueryEditorPresenter::EditorProject() const
{
    TImporter* imp = m_opening.Importer ? m_opening.Importer : m_model.Importer;
    return imp ? dynamic_cast<ProjectEditor*>(imp->ImportManager) : nullptr;
}

std::optional<QString> QueryEditorPresenter::GetStoredProcName(
    const QString& text, const QString& driver)
{
    return procrules::ProcedureName(text, plat::sqlSyntaxOf(driver));
}

// Without a connection the driver name is empty and the syntax lookup gets that empty name.
// StoredProcName is written only when a name is found: a text without one leaves the earlier name
// in place until ClearText empties it.
StoredButtonState QueryEditorPresenter::UpdateStoredButton(const QString& text)
{
    TImporter* imp = m_opening.Importer;
    const QString driver
        = imp && imp->GetConnection() ? imp->GetConnection()->DriverName() : QString();
    StoredButtonState s;
    if (const std::optional<QString> name = GetStoredProcName(text, driver)) {
        s.visible = true;
        s.name = *name;
        s.caption = QStringLiteral("Execute ") + *name;
        StoredProcName = *name;
    }
    return s;
}

// Asks that a connection object exists and that the master driver is "CON"; it does not ask
// whether the connection is open.
bool QueryEditorPresenter::CanRunStored() const
{
    TImporter* imp = m_opening.Importer;
    return imp && imp->GetConnection() && imp->GetMasterDriver() == QLatin1String("CON");
}

void QueryEditorPresenter::CreateStoredProc(const QString& text)
{
    plat::Connection* c = m_opening.Importer ? m_opening.Importer->GetConnection() : nullptr;
    if (!c)
        return;
    // A failure is thrown to the window, which shows it; the connection's handler is quiet.
    const plat::ErrorsToCaller quiet(c);
    c->ExecSQL(text.trimmed());
    // The commit takes with it whatever else was pending in the same transaction. It is skipped
    // when the statement threw, because control has already left the method.
    if (c->InTransaction())
        c->Commit();
}

std::vector<procrules::AttachedScript> QueryEditorPresenter::StoredScripts(
    const QString& name, int moment) const
{
    const ProjectEditor* project = EditorProject();
    if (!project)
        return {};
    return procrules::ScriptsFor(*project, name, moment);
}

// Returns how many scripts ran, or 0 when there are none or no connection. A refusal or a failing
// script leaves by exception. The method opens no transaction of its own, so a failure at the
// third script does not undo the first two here.
int QueryEditorPresenter::RunStoredScripts(const QString& name, int moment)
{
    const std::vector<procrules::AttachedScript> scripts = StoredScripts(name, moment);
    if (scripts.empty())
        return 0;
    plat::Connection* c = m_opening.Importer ? m_opening.Importer->GetConnection() : nullptr;
    if (!c)
        return 0;
    // The scripts come from the project file: the user sees them before any runs.
    QStringList texts;
    for (const procrules::AttachedScript& s : scripts)
        texts << s.script;
    // A window that sets no ConfirmScripts counts as a refusal. It throws instead of returning 0
    // because 0 already means there was nothing to run, and the caller could then go on to the
    // procedure.
    if (!ConfirmScripts || !ConfirmScripts(name, moment, texts))
        throw plat::Error(plat::txt("QE_StoredScriptsRefused",
            "Script della stored procedure non confermati: esecuzione annullata"));
    const plat::ErrorsToCaller quiet(c);
    for (const procrules::AttachedScript& s : scripts) {
        if (procrules::IsSelect(s.script)) {
            plat::Query q(c);
            q.setSQL(s.script);
            q.Open();
            plat::MemTable rows;
            // The rows are taken before the query closes, so the callback runs with this query no
            // longer open. The table lives for one pass of the loop: OnScriptRows must not keep a
            // reference to it after returning.
            plat::ShareRows(rows, q);
            q.Close();
            if (OnScriptRows)
                OnScriptRows(s.script, rows, s.recordView);
        } else {
            c->ExecSQL(s.script);
        }
    }
    return int(scripts.size());
}

// The importer's own inspector is used when it has one; otherwise a local one is bound just for
// this call and goes away with it. Without an importer the list is empty.
QStringList QueryEditorPresenter::StoredProcedures() const
{
    QStringList list;
    TImporter* imp = m_opening.Importer;
    if (!imp)
        return list;
    if (imp->ImportInfo) {
        imp->ImportInfo->GetStoredProc(list);
        return list;
    }
    // No inspector bound yet: one for this question.
    TImportInfo info;
    info.BindImporter(imp);
    info.GetStoredProc(list);
    return list;
}

// Returns what the project gives back for the new rule, or 0 when there is no editor project or
// the text is blank.
int QueryEditorPresenter::SaveAsRule(procrules::ActionMoment moment, const QString& text)
{
    ProjectEditor* project = EditorProject();
    TImporter* imp = m_opening.Importer;
    if (!project || text.trimmed().isEmpty())
        return 0;
    // An importer whose list type is anything but tlOrigine counts as destination; with no
    // importer the rule is kept as an origin one.
    const bool destination = imp && imp->GetTipoLista() != tlOrigine;
    return project->AddRegolaAvanzata(TTipoRegola(procrules::ActionRuleKind(moment)),
        QStringLiteral(" "), QStringLiteral(" "),
        procrules::ActionRuleParams(text, destination, moment), plat::clHighlight, 0);
}

// The project remembers the example's id, which UpdateTutorClick and UpdateTutorAfterRun read
// later. The result depends on genere alone, so it is the same with or without a project.
bool QueryEditorPresenter::TakeExample(qint64 id, const QString& genere)
{
    if (ProjectEditor* project = EditorProject())
        project->IdTutor = int(id);
    return genere == QLatin1String("P");
}

void QueryEditorPresenter::TutorAdded(qint64 id)
{
    if (ProjectEditor* project = EditorProject())
        project->IdTutor = int(id);
}

// Unchecking succeeds even without a project and sets the id to -1, which stops later runs from
// rewriting the example. Checking succeeds only when a positive id is already held, so an example
// must have been taken or added first.
bool QueryEditorPresenter::UpdateTutorClick(bool checked)
{
    ProjectEditor* project = EditorProject();
    if (!checked) {
        if (project)
            project->IdTutor = -1;
        return true;
    }
    return project && project->IdTutor > 0;
}

// Rewrites the example only when the box is checked, a project exists and its id is positive;
// after an uncheck the id is -1 and nothing is written.
void QueryEditorPresenter::UpdateTutorAfterRun(const QString& text, bool updateChecked)
{
    ProjectEditor* project = EditorProject();
    if (!updateChecked || !project || project->IdTutor <= 0)
        return;
    plat::MemTable table;
    project->AggiornaPrivateTutor(table, text);
}

// An empty result means success. A failure gives its message, or "-" when there is no project or
// the check has no message, so a caller can tell failure from success by emptiness alone.
QString QueryEditorPresenter::CreateAnalysisProject(const QString& text)
{
    ProjectEditor* project = EditorProject();
    if (!project)
        return QStringLiteral("-");
    TImporter* imp = m_opening.Importer;
    const QStringList tables
        = imp && imp->GetListTable() ? imp->GetListTable()->Strings() : QStringList();
    const savedqueries::Check check = savedqueries::SaveToProject(m_model, *project,
        QString::fromLatin1(savedqueries::kAnalysisName), TextFor(text), false, tables);
    if (check == savedqueries::Check::Ok)
        return {};
    const QString message = savedqueries::Message(check);
    return message.isEmpty() ? QStringLiteral("-") : message;
}
