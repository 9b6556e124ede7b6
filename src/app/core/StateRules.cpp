#include "app/core/StateRules.h"

#include "app/core/Commands.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/DataSet.h"
#include "platform/db/MemTable.h"
#include "project/core/FieldList.h"
#include "project/core/RuleListModel.h"
#include "project/core/TImportManager.h"

namespace {

bool datasetOpen(TImporter* endpoint)
{
    if (!endpoint)
        return false;
    bool isMemory = false;
    plat::DataSet* ds = endpoint->GetDB(isMemory);
    return ds && ds->Active();
}

} // namespace

ProjectStateView ProjectStateView::read(TImportManager& manager, bool running)
{
    ProjectStateView v;
    v.stato = int(manager.GetStato());
    if (const FieldList* org = manager.ListBoxFieldOrg) {
        v.orgFieldCount = int(org->items().size());
        v.orgSelectedCount = org->selCount();
        v.orgItemIndex = org->itemIndex();
    }
    if (const FieldList* dest = manager.ListBoxFieldDest) {
        v.destFieldCount = int(dest->items().size());
        v.destItemIndex = dest->itemIndex();
    }
    if (const RuleListModel* rules = manager.ListBoxRegole()) {
        v.ruleCount = rules->Count();
        v.ruleIndex = rules->GetItemIndex();
    }
    if (TImporter* org = manager.GetImporterOrg()) {
        v.orgHasPath = !org->PathDatabase.isEmpty();
        v.orgActive = org->Active;
        v.orgOpen = datasetOpen(org);
    }
    if (TImporter* dest = manager.GetImporterDest()) {
        v.destHasPath = !dest->PathDatabase.isEmpty();
        v.destActive = dest->Active;
        v.destOpen = datasetOpen(dest);
    }
    // The host keeps the project's tables open from the start: the phase table counts as
    // open once there is a project, so no phase is added to nothing.
    if (manager.tblSubProject && manager.tblSubProject->Active() && manager.GetStato() != spNone) {
        v.phasesOpen = true;
        v.phaseCount = manager.tblSubProject->RecordCount();
    }
    v.running = running;
    v.analysis = manager.IsProjectAnalisi();
    return v;
}

QHash<QString, bool> StateRules::enables(const ProjectStateView& v)
{
    QHash<QString, bool> e;
    auto set = [&e](std::initializer_list<const char*> names, bool on) {
        for (const char* n : names)
            e.insert(QString::fromLatin1(n), on);
    };
    const bool destItems = v.destFieldCount > 0;
    const bool destSelected = v.destItemIndex >= 0 && v.destItemIndex < v.destFieldCount;
    const bool orgSelected = v.orgItemIndex >= 0 && v.orgItemIndex < v.orgFieldCount;
    const bool rules = v.ruleCount > 0;
    const bool ruleSelected = rules && v.ruleIndex >= 0 && v.ruleIndex < v.ruleCount;

    set({ "V1" }, destItems);
    set({ "V2" }, destSelected);
    set({ "V3" }, orgSelected);
    set({ "V4" }, destSelected);
    const bool addRule = (v.orgSelectedCount > 0 || orgSelected) && destSelected;
    set({ "sbAddRegola", "sbRegolaSpeciale" }, addRule);
    set({ "Modificapercordodatabaseorigine1", "QueryBuild", "A1", "IntegritReferenziale1",
            "Documenta1" },
        v.orgHasPath);
    set({ "Modificapercordodatabasedestinazione1", "A2", "IntegritReferenziale2", "Documenta2" },
        v.destHasPath);
    set({ "AnalisiDuplicatiOrg" }, v.orgFieldCount > 0);
    set({ "AnalisiDuplicatiDest" }, destItems);
    set({ "Esportaregolesufile1" }, rules);
    set({ "Importaregoladafile1", "AppendRegoledafile1" }, addRule || v.orgFieldCount > 0);
    set({ "sbSU", "SpeedButton5", "SpeedButton6", "rimFieldname1" },
        ruleSelected && v.ruleIndex > 0);
    set({ "sbGIU" }, ruleSelected && v.ruleIndex < v.ruleCount - 1);
    set({ "sbDeleteRegola", "FormattazioneRegola1" }, ruleSelected);
    set({ "sdDeleteAll", "Eliminaregolaattiva1", "Eliminatutteleregole1" }, rules);
    set({ "MAcroRegole", "Expression1", "Update", "CancelDest" }, destItems);
    set({ "FormatField" }, destSelected);
    set({ "Svuotadestinazione1", "Modificastrutturadestinazione1" }, v.destOpen);
    set({ "Button6", "CreacorrispondenzeORIGINEDESTINAZIONE1" }, v.orgOpen);
    set({ "Creafasisutabelleselezionate1" }, v.orgHasPath && v.destHasPath);
    set({ "Proteggi1", "SaveAs", "Refreshprogetto1", "SaveAsT", "Regola1", "Regolespeciali1",
            "Macroregole1", "SetOrigine", "SetDest", "Variabilidelprogetto1" },
        v.analysis || v.orgActive || v.orgOpen || v.destOpen);
    set({ "ModificaOrigineLocaleRest1" }, v.orgActive);
    set({ "ModificaDestinazioneLocaleRestRestLocale1" }, v.destActive);
    set({ "Save" }, v.stato == 1 || v.stato == 4);
    set({ "Aggiungiunapassworddiprotezione1", "NewImport", "RecuperadaHistory1",
            "ConfrontadueDatabase1", "ControntaAllTable" },
        v.phasesOpen);
    set({ "DeleteCurImport" }, v.phasesOpen && v.phaseCount >= 2);
    set({ "DeleteAllFAsi" }, v.phasesOpen && v.phaseCount > 1);
    set({ "Print" }, rules);
    set({ "Button1" }, !v.running && rules);
    return e;
}

bool StateRules::clearsPreview(const ProjectStateView& view)
{
    return view.stato != 3;
}

QStringList StateRules::names()
{
    static const QStringList all = [] {
        const QHash<QString, bool> e = enables(ProjectStateView());
        QStringList n = e.keys();
        n.sort();
        return n;
    }();
    return all;
}

bool StateRules::liveDuringRun(const QString& command)
{
    const CommandDef* c = Commands::find(command);
    return c
        && (c->group == CommandDef::Group::Windows
            || (c->group == CommandDef::Group::Start && c->tag == 1));
}
