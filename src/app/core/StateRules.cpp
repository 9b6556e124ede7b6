/*
 * Decides which commands are available and, for one that is not, what the user must do first.
 * read() takes a snapshot of the project into plain numbers and flags, and enables() computes the
 * state of the commands from that snapshot alone, without touching the project. disabledReason()
 * works from a separate table keyed by the same command names and does not evaluate the conditions
 * again. A change to a rule in enables() therefore has to be matched by hand in that table, or the
 * reason shown no longer fits.
 */
#include "app/core/StateRules.h"

#include "app/core/Commands.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/DataSet.h"
#include "platform/db/MemTable.h"
#include "platform/ui/LangText.h"
#include "project/core/FieldList.h"
#include "project/core/RuleListModel.h"
#include "project/core/TImportManager.h"

namespace {

// True only when the endpoint exists, has a dataset and that dataset is active; a missing endpoint
// or dataset counts as closed. GetDB() needs the isMemory argument, but its result plays no part
// here.
bool datasetOpen(TImporter* endpoint)
{
    if (!endpoint)
        return false;
    bool isMemory = false;
    plat::DataSet* ds = endpoint->GetDB(isMemory);
    return ds && ds->Active();
}

} // namespace

// Lists and endpoints may be missing, and each is tested before use; the fields belonging to a
// missing one keep the initial values of the view. The snapshot does not follow later changes, so
// it has to be read again after the project, a selection or an endpoint changes.
ProjectStateView ProjectStateView::read(TImportManager& manager, bool running)
{
    ProjectStateView v;
    // The enum is stored as its number, and enables() and clearsPreview() compare that number with
    // 0, 1, 3 and 4. Reordering the values of TStateProject would change those rules without any
    // compile error.
    v.stato = int(manager.GetStato());
    if (const FieldList* org = manager.ListBoxFieldOrg) {
        v.orgFieldCount = int(org->items().size());
        // The origin list carries both a count of selected fields and a current item; for the
        // destination only the current item is read, because a rule needs a single destination
        // field.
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
        // Path, Active and open dataset are kept as separate facts since different commands depend
        // on them: "A1" needs only the path, "ModificaOrigineLocaleRest1" needs Active, and "B1"
        // needs the open dataset.
        v.orgHasPath = !org->PathDatabase.isEmpty();
        v.orgActive = org->Active;
        v.orgOpen = datasetOpen(org);
        v.orgOnDb = org->DriverKind() == endpoint::Driver::Connection;
    }
    if (TImporter* dest = manager.GetImporterDest()) {
        v.destHasPath = !dest->PathDatabase.isEmpty();
        v.destActive = dest->Active;
        v.destOpen = datasetOpen(dest);
        v.destOnDb = dest->DriverKind() == endpoint::Driver::Connection;
    }
    // The host keeps the project's tables open from the start: the phase table counts as
    // open once there is a project, so no phase is added to nothing.
    if (manager.tblSubProject && manager.tblSubProject->Active() && manager.GetStato() != spNone) {
        // The phases are counted only under this condition. One phase leaves "DeleteCurImport" and
        // "DeleteAllFAsi" off, two turn both on.
        v.phasesOpen = true;
        v.phaseCount = manager.tblSubProject->RecordCount();
    }
    // Handed in by the caller, not read from the manager. In enables() it affects "Button1" alone;
    // disabledReason() takes its own running argument for the other commands.
    v.running = running;
    v.analysis = manager.IsProjectAnalisi();
    return v;
}

// Returns one entry for each command that has a rule here, true or false. A command without a
// rule, such as "Params1", is absent from the map, which is not the same as being disabled.
QHash<QString, bool> StateRules::enables(const ProjectStateView& v)
{
    QHash<QString, bool> e;
    // Records the name even when the condition is false, which names() relies on. A name passed a
    // second time would silently replace its earlier value, so each command belongs in one call.
    auto set = [&e](std::initializer_list<const char*> names, bool on) {
        for (const char* n : names)
            e.insert(QString::fromLatin1(n), on);
    };
    const bool destItems = v.destFieldCount > 0;
    // Both ends are checked, so neither -1 nor an index left over from a longer list counts as a
    // selection: with 3 fields, 0 to 2 are accepted and 3 is not.
    const bool destSelected = v.destItemIndex >= 0 && v.destItemIndex < v.destFieldCount;
    const bool orgSelected = v.orgItemIndex >= 0 && v.orgItemIndex < v.orgFieldCount;
    const bool rules = v.ruleCount > 0;
    // Moving a rule also depends on its place. With 3 rules, index 0 enables only "sbGIU", index 1
    // enables both "sbSU" and "sbGIU", and index 2 only "sbSU".
    const bool ruleSelected = rules && v.ruleIndex >= 0 && v.ruleIndex < v.ruleCount;

    // A fixed value goes into a selected field: without one the command has nothing to do.
    set({ "V1" }, destSelected);
    set({ "V2" }, destSelected);
    set({ "V3" }, orgSelected);
    set({ "V4" }, destSelected);
    // On the origin side either selected fields or a valid current item will do, but the
    // destination must have a valid current item. Two selected origin fields with destination
    // index -1 give false.
    const bool addRule = (v.orgSelectedCount > 0 || orgSelected) && destSelected;
    set({ "sbAddRegola", "sbRegolaSpeciale" }, addRule);
    set({ "Modificapercordodatabaseorigine1", "QueryBuild", "A1" }, v.orgHasPath);
    set({ "Modificapercordodatabasedestinazione1", "A2" }, v.destHasPath);
    // The foreign keys and the schema document are read from a database's catalogue.
    set({ "IntegritReferenziale1", "Documenta1" }, v.orgHasPath && v.orgOnDb);
    set({ "IntegritReferenziale2", "Documenta2" }, v.destHasPath && v.destOnDb);
    // "Trova" searches the open table's grid.
    set({ "B1" }, v.orgOpen);
    set({ "B2" }, v.destOpen);
    set({ "Listaquery1" }, v.stato != 0);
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
    // Any one of the four facts is enough. Neither stato nor destActive is consulted, so an active
    // destination without an open dataset does not enable these commands by itself.
    const bool project = v.analysis || v.orgActive || v.orgOpen || v.destOpen;
    set({ "Proteggi1", "SaveAs", "Refreshprogetto1", "SaveAsT", "Regolespeciali1", "Macroregole1",
            "SetOrigine", "SetDest", "Variabilidelprogetto1" },
        project);
    // Linking the selected fields needs fields selected on both sides.
    set({ "Regola1" }, project && addRule);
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

// True for every state number except 3, including 0.
bool StateRules::clearsPreview(const ProjectStateView& view)
{
    return view.stato != 3;
}

// Derives the list from enables() on a default view, so a new rule appears here without a second
// list to maintain. This works because the names recorded there do not depend on the state; a rule
// added inside a condition could be missed. The keys are sorted because QHash gives them in no
// fixed order, and the result is built once, at the first call.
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

// Tells whether a command stays usable while an import runs: the whole Windows group, but from the
// Start group only the command with tag 1. A name that Commands::find() does not know gives false,
// so it counts as blocked during a run.
bool StateRules::liveDuringRun(const QString& command)
{
    const CommandDef* c = Commands::find(command);
    return c
        && (c->group == CommandDef::Group::Windows
            || (c->group == CommandDef::Group::Start && c->tag == 1));
}

namespace {

// Ties a text id and its Italian fallback to the commands that share the reason. The
// initializer_list does not own its elements; they last as long as the static table that holds the
// row, so a row should not be built as a temporary and kept. Some commands listed, such as
// "Params1" and "Salvareportimportazione1", have no rule in enables().
struct Why {
    const char* id;
    const char* text;
    std::initializer_list<const char*> commands;
};

// One line per condition a command waits for; a command stands in one line.
const Why kWhy[] = {
    { "WHY_DestFields", "La destinazione non ha campi: sceglierne prima la tabella",
        { "AnalisiDuplicatiDest", "MAcroRegole", "Expression1", "Update", "CancelDest" } },
    { "WHY_DestField", "Selezionare prima un campo nella lista della destinazione",
        { "V1", "V2", "V4", "FormatField" } },
    { "WHY_OrgField", "Selezionare prima un campo nella lista dell'origine", { "V3" } },
    { "WHY_AddRule",
        "Selezionare prima un campo nella lista dell'origine e uno in quella della "
        "destinazione",
        { "sbAddRegola", "sbRegolaSpeciale", "Regola1" } },
    { "WHY_OrgPath", "L'origine non è ancora impostata (Origine \u2192 Imposta origine..)",
        { "Modificapercordodatabaseorigine1", "QueryBuild", "A1", "SpeedqueryDBOrigine1",
            "ModificaNometableorigine1", "ModificaOrigineLocaleRest1" } },
    { "WHY_Delimited", "Disponibile solo per file delimitati (CSV, TXT)",
        { "Params1", "Params2" } },
    { "WHY_DestPath",
        "La destinazione non è ancora impostata (Destinazione \u2192 Imposta destinazione..)",
        { "Modificapercordodatabasedestinazione1", "A2", "Modificanometabledest1",
            "SpeedqueryDEst1", "ModificaDestinazioneLocaleRestRestLocale1" } },
    { "WHY_OrgDb", "Disponibile solo per un'origine su database",
        { "IntegritReferenziale1", "Documenta1", "EseguiScriptORIGINE1", "oFirebird30orLater1",
            "oSQLLite1", "oMSQServer1", "oOracle9iorLater1", "oInterbase1", "oMySQL1", "In1",
            "InMariaDB1" } },
    { "WHY_DestDb", "Disponibile solo per una destinazione su database",
        { "IntegritReferenziale2", "Documenta2", "EseguiScriptDESTINAZIONE1" } },
    { "WHY_Access", "La conversione in MSAccess non è disponibile in questa versione",
        { "InMSAccess1" } },
    { "WHY_OrgFields", "L'origine non ha campi: sceglierne prima la tabella",
        { "AnalisiDuplicatiOrg", "Importaregoladafile1", "AppendRegoledafile1",
            "CreamemoryTableconstrutturaorigine1", "Creatracciato1" } },
    { "WHY_Rules", "Il progetto non ha ancora regole",
        { "Esportaregolesufile1", "sdDeleteAll", "Eliminaregolaattiva1", "Eliminatutteleregole1",
            "Print", "Button1" } },
    { "WHY_RuleNotFirst", "Selezionare prima una regola che non sia la prima",
        { "sbSU", "SpeedButton5", "SpeedButton6", "rimFieldname1" } },
    { "WHY_RuleNotLast", "Selezionare prima una regola che non sia l'ultima", { "sbGIU" } },
    { "WHY_RuleSel", "Selezionare prima una regola nella lista",
        { "sbDeleteRegola", "FormattazioneRegola1" } },
    { "WHY_DestOpen",
        "La tabella di destinazione non è aperta: sceglierla con Destinazione \u2192 Modifica "
        "tabella destinazione..",
        { "Svuotadestinazione1", "Modificastrutturadestinazione1",
            "CreamemoryTableconstrutturaorigine2", "B2", "Impostacampivisibili2" } },
    { "WHY_OrgOpen",
        "La tabella d'origine non è aperta: sceglierla con Origine \u2192 Modifica tabella "
        "origine..",
        { "Button6", "CreacorrispondenzeORIGINEDESTINAZIONE1", "B1", "Impostacampivisibili1" } },
    { "WHY_BothPaths", "Servono sia l'origine sia la destinazione",
        { "Creafasisutabelleselezionate1" } },
    { "WHY_Project", "Nessun progetto aperto: crearne uno o aprirlo dal menu File",
        { "Proteggi1", "SaveAs", "Refreshprogetto1", "SaveAsT", "Regolespeciali1", "Macroregole1",
            "SetOrigine", "SetDest", "Variabilidelprogetto1", "Aggiungiunapassworddiprotezione1",
            "NewImport", "RecuperadaHistory1", "ConfrontadueDatabase1", "ControntaAllTable",
            "Rinominafaseprogetto1", "Listaquery1" } },
    { "WHY_Saved", "Il progetto non ha modifiche da salvare", { "Save" } },
    { "WHY_OnePhase", "Il progetto ha una sola fase", { "DeleteCurImport", "DeleteAllFAsi" } },
    { "WHY_Report", "Il report dell'importazione è vuoto", { "Salvareportimportazione1" } },
    { "WHY_Favourite", "Salvare prima il progetto in un file", { "Aggiungiapreferiti2" } },
    { "WHY_OrgTables", "L'origine non ha tabelle", { "StampastrutturaDBORIGINE1" } },
    { "WHY_DestTables", "La destinazione non ha tabelle", { "StampastrutturaDBDESTINAZIONE1" } },
    { "WHY_Layout", "Il tracciato è vuoto: aggiungervi prima dei campi",
        { "Cleartraccaito1", "Salvatracciato1" } },
    { "WHY_MultiFile",
        "Disponibile per un'origine di file: delimitati, a tracciato, XML o memory table",
        { "ImportazioneMultiFile1" } },
    { "WHY_OrgRest", "Disponibile solo per un'origine REST", { "CaricaprofiloREST2" } },
    { "WHY_DestRest", "Disponibile solo per una destinazione REST", { "CaricaprofiloREST1" } },
    { "WHY_JsonStructure",
        "Disponibile per una destinazione di struttura JSON con la tabella aperta",
        { "CreastrutturaJSON1" } },
};

} // namespace

// Meant for a command already known to be disabled: it does not check, and gives an enabled
// command its reason as well. The result is empty when no row of the table names the command.
QString StateRules::disabledReason(const QString& command, bool running)
{
    // Tested first, so during a run this reason hides the command's own one: "Save" reports the
    // running import even if there is nothing to save. Names absent from the table get this answer
    // too.
    if (running && !liveDuringRun(command))
        return plat::txt("WHY_Running", "Un'importazione è in corso: disponibile al suo termine");
    // Turns the table round, from reason with commands to command with reason, once at the first
    // call. The stored pointers stay valid because kWhy is static and constant. If a command stood
    // in two rows, the later row would win.
    static const QHash<QString, const Why*> byCommand = [] {
        QHash<QString, const Why*> h;
        for (const Why& w : kWhy)
            for (const char* c : w.commands)
                h.insert(QString::fromLatin1(c), &w);
        return h;
    }();
    // An unknown command yields a null pointer here. The index holds rows and not finished texts,
    // so the translation is looked up at each call.
    const Why* w = byCommand.value(command);
    return w ? plat::txt(w->id, w->text) : QString();
}
