// The model's own state: construction, the schema flags and events, what the windows show,
// and the dialogs it asks for by name.

#include "query/core/TQueryManagerQV.h"

#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/RemoteTableClient.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/LocalSql.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "query/core/RuleLineList.h"
#include "query/core/SchemaCanvas.h"
#include "query/core/TGeneric.h"
#include "query/core/TGenericTask.h"
#include "query/core/TTableFieldsDlgCore.h"

#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"

#include <QTimer>
#include <algorithm>

// Keeps the query model's flags and tells its watchers about changes. A change marks the schema
// flag, refreshes the table windows, rebuilds the rule-line list and raises OnStateChange, though
// some methods run just part of that chain. The canvas, the rule list and the event handlers are
// optional, so each is tested before use and the model also works with none attached. Dialogs are
// requested by name through one helper that hands them this model.
QueryModelState::QueryModelState(QObject* owner)
    : QObject(owner)
{
}

QueryModelState::~QueryModelState() = default;

TQueryManagerQV::TQueryManagerQV(QObject* owner)
    : QueryModelState(owner)
{
}

// The virtual ClearAll called from here resolves to this class's own version, even when the object
// is of a derived class. The base part is destroyed after this body, so its members can still be
// used here.
TQueryManagerQV::~TQueryManagerQV()
{
    m_destroying = true;
    Rules.Clear();
    TableAlias.clear();
    ClearAll(false);
    FormDock.clear();
    ClearOriginiEsterne();
}

void TQueryManagerQV::stateChanged()
{
    if (OnStateChange)
        OnStateChange(this);
}

void TQueryManagerQV::rebuildRuleList()
{
    if (ListRuleSQL)
        ListRuleSQL->UpdateRules(*this);
}

// The event comes last, so a handler already finds the flag set and the rule list rebuilt.
void TQueryManagerQV::UpdateSchema(bool refreshFields)
{
    FSchemaChange = true;
    if (refreshFields)
        for (auto it = FormTable.rbegin(); it != FormTable.rend(); ++it)
            (*it)->Changed();
    rebuildRuleList();
    stateChanged();
}

// Unlike UpdateSchema, this neither rebuilds the rule list nor raises OnStateChange itself.
void TQueryManagerQV::InvalidateSchema()
{
    for (const auto& w : FormTable)
        w->Changed();
    FSchemaChange = true;
}

// Lowers the flag and raises the event; rules and windows are left as they are.
void TQueryManagerQV::UndoSchemaChange()
{
    FSchemaChange = false;
    stateChanged();
}

void TQueryManagerQV::EditSchema(bool edited)
{
    FEditSchema = edited;
    // With an import manager, an edit is passed to it and OnStateChange is not raised here;
    // clearing the mark, or having no manager, raises the event instead.
    if (edited && Importer && Importer->ImportManager)
        Importer->ImportManager->SetStato(spModified);
    else
        stateChanged();
}

void TQueryManagerQV::CreateRules(bool hideFirst)
{
    if (!WindowSchema)
        return;
    if (hideFirst)
        WindowSchema->HideRules();
    WindowSchema->CreateRules();
}

namespace {

// Every window to showType, or to stNone when the first window already shows it.
void toggleShowType(
    const std::vector<std::unique_ptr<TTableFieldsDlgCore>>& windows, clbShowType showType)
{
    if (windows.empty())
        return;
    // Decided once, before the loop overwrites the first window. With windows at stField and
    // stNote, asking for stField sets both to stNone; with the first at stNote, both become
    // stField.
    const clbShowType to = windows.front()->ShowTypeField == showType ? stNone : showType;
    for (const auto& w : windows) {
        w->ShowTypeField = to;
        w->Changed();
    }
}

} // namespace

void TQueryManagerQV::ShowAllInfoFields()
{
    toggleShowType(FormTable, stField);
}

void TQueryManagerQV::ShowAllNoteFields()
{
    toggleShowType(FormTable, stNote);
}

void TQueryManagerQV::ShowAllConstraintsFields()
{
    toggleShowType(FormTable, stConstrains);
}

void TQueryManagerQV::InfoField(plat::DataSet* dataSet, const QString& table, const QString& field)
{
    if (OnClickField)
        OnClickField(dataSet, table, field);
}

void TQueryManagerQV::ShowTable(TImporter* importer, const QString& table)
{
    if (OnShowTable)
        OnShowTable(importer, table);
}

void TQueryManagerQV::ShowSchema()
{
    if (OnForceShowSchema)
        OnForceShowSchema(this);
}

void TQueryManagerQV::DeleteFormDock(bool freeForms, bool deferred)
{
    // The deferred path ignores freeForms: the later call passes true. Having this model as the
    // timer's context cancels the call if the model is destroyed within the 100 ms.
    if (deferred) {
        // A docked form may ask for its own removal from one of its handlers: the forms go
        // once that handler has returned.
        QTimer::singleShot(100, this, [this] { DeleteFormDock(true, false); });
        return;
    }
    // With freeForms false no form is scheduled for deletion and the panel is not hidden; the list
    // is just emptied.
    for (auto it = FormDock.rbegin(); it != FormDock.rend(); ++it)
        if (freeForms && *it) {
            (*it)->deleteLater();
            if (HideDockPanel)
                HideDockPanel();
        }
    FormDock.clear();
}

bool TQueryManagerQV::runDialog(const QString& name, QVariantMap inputs, QVariantMap* outputs)
{
    // The cast makes the variant hold a plain QObject*, the type dialogs read; a "manager" entry
    // from the caller is replaced.
    inputs.insert(QStringLiteral("manager"), QVariant::fromValue(static_cast<QObject*>(this)));
    const plat::Ui::DialogResult r = plat::Ui::instance().runDialog(name, inputs);
    // Filled even when the dialog was cancelled, so callers must check the returned value before
    // using the outputs.
    if (outputs)
        *outputs = r.outputs;
    return r.accepted;
}

QString TQueryManagerQV::SchemaReasonText(int reason)
{
    // Any reason other than 0, not just 1, gets the second message.
    return reason == 0 ? plat::txt("IDS_QM05", "Lo schema contiene tabelle non collegate")
                       : plat::txt("IDS_QM06", "Nessun campo selezionato nello schema");
}
