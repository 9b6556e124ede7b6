/*
 * Decides whether the query editor's SQL text or its diagram is the master, and prepares the model
 * accordingly. Open copies the opener's settings into the model, then StartUp settles connection
 * or local SQL and adds the requested table. From then on DisableSchema and the model's
 * CheckValidateSchema are set as opposites by TextEdited, DiagramEdited and ClickDisableSchema,
 * and TextFor reads the first to choose between keeping the text and regenerating it. State takes
 * a snapshot of the model that Enabling turns into command flags without touching the model.
 */
#include "query/core/QueryEditorPresenter.h"

#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/db/MemTable.h"
#include "project/core/ProjectSession.h"
#include "query/core/TQueryManagerQV.h"
#include "query/core/TTableFieldsDlgCore.h"

#include <algorithm>

QueryEditorOpening QueryEditorOpening::fromInputs(const QVariantMap& in)
{
    QueryEditorOpening o;
    // A missing input, or an object of another class, leaves Importer null, and the fallbacks
    // below are then skipped.
    o.Importer = dynamic_cast<TImporter*>(in.value(QStringLiteral("importer")).value<QObject*>());
    o.MasterDriver = in.value(QStringLiteral("MasterDriver")).toString();
    o.TipoFile = in.value(QStringLiteral("TipoFile")).toString();
    o.Tracciato = in.value(QStringLiteral("Tracciato")).toString();
    o.UseLocalSQL = in.value(QStringLiteral("UseLocalSQL")).toBool();
    o.SearchOrg = in.value(QStringLiteral("SearchOrg")).toString();
    o.TableName = in.value(QStringLiteral("table")).toString();
    o.TextOnly = in.value(QStringLiteral("textOnly")).toBool();
    o.Memo1 = in.value(QStringLiteral("Memo1")).toString();
    // The one flag that defaults to true: an opener that says nothing gets the save option.
    o.SaveToProject = in.value(QStringLiteral("SaveToProject"), true).toBool();
    if (o.Importer) {
        // Values handed in explicitly win; the importer only fills those left empty.
        if (o.MasterDriver.isEmpty())
            o.MasterDriver = o.Importer->GetMasterDriver();
        if (o.TipoFile.isEmpty())
            o.TipoFile = o.Importer->TipoFile;
    }
    return o;
}

QueryEditorPresenter::QueryEditorPresenter(TQueryManagerQV& model)
    : m_model(model)
{
}

// Saving
QueryEditorPresenter::~QueryEditorPresenter() = default;

void QueryEditorPresenter::Open(const QueryEditorOpening& opening)
{
    m_opening = opening;
    m_model.Importer = opening.Importer;
    m_model.MasterDriver = opening.MasterDriver;
    m_model.Tracciato = opening.Tracciato;
    // An action query's text is the endpoint's own statement: never local SQL.
    m_model.UseLocalSQL = opening.TextOnly ? false : opening.UseLocalSQL;
    // A model without a root becomes its own; a root already set, as for a nested model, is kept.
    if (!m_model.RootManager)
        m_model.RootManager = &m_model;
    if (opening.TextOnly)
        DisableSchema = true;
}

bool QueryEditorPresenter::StartsInLocalSql(const QString& kindCode, bool connected)
{
    if (connected)
        return false;
    static const QStringList fileKinds
        = { QStringLiteral("TXT"), QStringLiteral("CSV"), QStringLiteral("XML"),
              QStringLiteral("TRC"), QStringLiteral("MEM"), QStringLiteral("CDC") };
    return fileKinds.contains(kindCode.toUpper());
}

void QueryEditorPresenter::StartUp(plat::Connection* connection)
{
    if (m_started)
        return;
    // Set before the work, so if AddTable throws, a later call does not try again.
    m_started = true;
    const bool connected = connection && connection->Connected();
    if (connected)
        m_model.OrigineConnection = connection;
    else if (!m_opening.TextOnly && StartsInLocalSql(m_opening.TipoFile, false))
        m_model.UseLocalSQL = true;
    // Set before the table is added: from here ClickDisableSchema takes effect, even if AddTable
    // throws.
    Ready = true;
    if (!m_opening.TableName.isEmpty() && !m_opening.TextOnly) {
        m_model.AddTable(m_opening.MasterDriver, m_opening.TipoFile, m_opening.TableName, 0, false,
            {}, {}, false);
        DiagramEdited();
    }
}

bool QueryEditorPresenter::LoadDiagramOnce(const QStringList& editorLines)
{
    // Empty lines do not use up the single load; a later call that brings a diagram still loads
    // it.
    if (m_diagramLoaded || editorLines.isEmpty())
        return false;
    m_diagramLoaded = true;
    m_model.LoadEditor(editorLines);
    return true;
}

int QueryEditorPresenter::PageHeight(int clientHeight)
{
    // The integer division comes first, so 500 gives 166 * 2 = 332, while 400 gives 266 and is
    // raised to 290.
    return std::max(290, clientHeight / 3 * 2);
}

bool QueryEditorPresenter::NeedsRegeneration(bool disableSchema, bool textEmpty, bool schemaChanged)
{
    // With the schema disabled even an empty text stays as it is; otherwise an empty text is
    // regenerated although the diagram has not changed.
    return !disableSchema && (textEmpty || schemaChanged);
}

QString QueryEditorPresenter::Regenerate()
{
    // Must be set before GetSQL, so that the text follows the current alias choice.
    m_model.UseAliasQuery = AliasMode;
    QStringList lines;
    const TQueryManagerQV::SqlGenResult result = m_model.GetSQL(lines);
    // A diagram that makes no text says why on the Query page, as a left-out table does.
    GenerationNote = result == TQueryManagerQV::SqlGenResult::Generated
        ? m_model.SqlLeftOutText()
        : TQueryManagerQV::SqlGenResultText(result);
    return lines.join(QLatin1Char('\n'));
}

QString QueryEditorPresenter::TextFor(const QString& current, bool* changed)
{
    const bool regenerate
        = NeedsRegeneration(DisableSchema, current.trimmed().isEmpty(), m_model.IsSchemaChange());
    if (changed)
        *changed = regenerate;
    return regenerate ? Regenerate() : current;
}

void QueryEditorPresenter::TextEdited()
{
    GenerationNote.clear();
    DisableSchema = true;
    m_model.CheckValidateSchema = false;
}

void QueryEditorPresenter::DiagramEdited()
{
    // A text-only editor never hands mastery to the diagram, so DisableSchema stays as Open set
    // it.
    if (m_opening.TextOnly)
        return;
    DisableSchema = false;
    m_model.CheckValidateSchema = true;
}

bool QueryEditorPresenter::ClickDisableSchema(bool checked, bool byUser)
{
    if (!Ready)
        return false;
    DisableSchema = checked;
    m_model.CheckValidateSchema = !checked;
    // Only a user's uncheck asks for regeneration; a change made by code updates the flags and
    // returns false.
    return !checked && byUser;
}

QueryEditorEnabling QueryEditorPresenter::Enabling(const QueryEditorState& s)
{
    QueryEditorEnabling e;
    // A diagram window is enough to run, even with an empty text, since the text can be generated
    // from it.
    e.Run = s.ActiveWin >= 0 || !s.TextEmpty;
    e.Field = s.ActiveWin >= 0 && s.FieldSelected;
    e.Having = s.GroupBy;
    e.SaveView = e.Run && !s.LocalSQL;
    e.SaveTextFile = s.TextFile;
    e.SaveQueryFile = s.QueryFile;
    e.ConvertLocalSQL = !s.LocalSQL;
    e.ClearText = !s.TextEmpty;
    e.ProcRules = s.ProcedureDatabase && s.Project;
    return e;
}

QueryEditorState QueryEditorPresenter::State(const QString& text) const
{
    QueryEditorState s;
    const TTableFieldsDlgCore* active = m_model.GetActiveWin();
    // An active window whose index is negative is reported as 0, because Enabling takes any value
    // below 0 as no window. TextFile and QueryFile are not filled here and keep their default of
    // false.
    s.ActiveWin = active ? std::max(0, m_model.ActiveWin) : -1;
    s.FieldSelected = active && active->ItemIndex >= 0;
    s.TextEmpty = text.trimmed().isEmpty();
    s.GroupBy = m_model.AsGroupByRules();
    s.LocalSQL = m_model.UseLocalSQL;
    const TImporter* imp = m_opening.Importer;
    s.ProcedureDatabase = imp && imp->GetMasterDriver() == QLatin1String("CON")
        && imp->GetConnection() && imp->GetConnection()->Connected();
    s.Project = EditorProject() != nullptr;
    return s;
}

int QueryEditorPresenter::TakeChildNumber()
{
    // Numbers are not reused while any window is left: after 0, 1 and 2, removing 1 makes the next
    // one 3; removing all restarts at 0.
    const int n = m_next++;
    m_children.insert(n);
    return n;
}

void QueryEditorPresenter::RemoveChild(int number)
{
    m_children.erase(number);
    if (m_children.empty())
        m_next = 0;
}

void QueryEditorPresenter::AddTablesFromSQL(const QString& text)
{
    TImporter* imp = m_model.Importer;
    if (!imp || !imp->GetListTable())
        return;
    for (const QString& table : imp->GetListTable()->Strings()) {
        // The quotes are part of the match, so 'ORDERS' in the text does not bring in a table
        // named ORD. The comparison is case-sensitive.
        if (!text.contains(QLatin1Char('\'') + table + QLatin1Char('\'')))
            continue;
        bool present = false;
        // The model's windows are read afresh for each name, so tables already in the diagram are
        // not added twice.
        for (const auto& w : m_model.GetFormTable())
            present = present || w->TableName == table;
        if (!present)
            m_model.AddTable(imp->GetMasterDriver(), imp->TipoFile, table, 1, false, {}, {}, false);
    }
}
