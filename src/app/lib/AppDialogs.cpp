/*
 * Connects window names to the functions that open them. registerAppDialogs runs at start, before
 * a window is asked for by name: it installs two list factories, lets each area register its own
 * windows and then adds the show functions defined here. Such a function unpacks its inputs from a
 * QVariantMap, runs the dialog modally on the stack and returns whether it was accepted, sometimes
 * with outputs. registeredDialogNames builds the matching list of names separately, so a new
 * window has to be entered on both sides.
 */
#include "app/lib/AppDialogs.h"

#include "app/core/AppSettings.h"
#include "app/core/ProjectRuns.h"
#include "app/lib/TActionStartDlg.h"
#include "app/lib/TProjectSelDLG.h"
#include "app/lib/TTemplateList.h"
#include "widgets/ui/TListRecent.h"

#include "app/schedule/ScheduleDialogs.h"
#include "connections/ui/EndpointToolDialogs.h"
#include "connections/ui/SelectionDialogs.h"
#include "dbobjects/ui/DbObjectDialogs.h"
#include "dbobjects/ui/RoutineDialogs.h"
#include "designer/ui/TDisegnaDlg.h"
#include "designer/ui/TEditorPrg.h"
#include "designer/ui/TPrintFormDlg.h"
#include "designer/ui/TScriptFromForm.h"
#include "designer/ui/TSpeedQueryDL.h"
#include "designer/ui/TStampaNoteDlg.h"
#include "endpoints/core/TImporter.h"
#include "endpoints/ui/EndpointDialogs.h"
#include "grid/ui/GridDialogs.h"
#include "platform/db/MemTable.h"
#include "platform/ui/Lang.h"
#include "platform/widgets/QtUi.h"
#include "project/core/TImportManager.h"
#include "query/core/TQueryManagerQV.h"
#include "query/ui/ConditionDialogs.h"
#include "query/ui/DiagramDialogs.h"
#include "query/ui/LibraryDialogs.h"
#include "query/ui/QueryEditorDialogs.h"
#include "query/ui/QueryExecDialogs.h"
#include "query/ui/QueryJoinDialogs.h"
#include "query/ui/QueryParamDialogs.h"
#include "query/ui/QueryRuleDialogs.h"
#include "rules/ui/RuleDialogs.h"
#include "sql/ui/SqlToolDialogs.h"
#include "tools/ui/ConversionDialogs.h"
#include "tools/ui/RestDialogs.h"
#include "tools/ui/TDefForm.h"
#include "tools/ui/TRestTester.h"
#include "tools/ui/ToolDialogs.h"
#include "web/core/TAES256.h"
#include "web/ui/TProfili_Rest_dlg.h"
#include "web/ui/WebDialogs.h"
#include "widgets/core/TTreeViewImpCore.h"
#include "widgets/ui/ImportDialogs.h"
#include "widgets/ui/TTreeViewImp.h"

#include <QLineEdit>

namespace {

// This list is not derived from the registerDialog calls: a window added to those at the end of
// registerAppDialogs must be added here too, or registeredDialogNames() leaves it out. It also
// holds names that have no such call there, for example TConfigDB and TSchedula_DLG. The list is
// built on the first call and lives until the program ends, so returning a reference is sound.
const QStringList& present()
{
    static const QStringList names = {
        QStringLiteral("TActionStartDlg"),
        QStringLiteral("TConfigDB"),
        QStringLiteral("TProfili_Rest_dlg"),
        QStringLiteral("TConfigDB1"),
        QStringLiteral("TDefForm"),
        QStringLiteral("TEditorPrg"),
        QStringLiteral("TEditTrack"),
        QStringLiteral("TQueryLocale"),
        QStringLiteral("TSchedula_DLG"),
        QStringLiteral("TSchedulReport"),
        QStringLiteral("TProjectSelDLG"),
        QStringLiteral("TPrintFormDlg"),
        QStringLiteral("TScriptFromForm"),
        QStringLiteral("TSpeedQueryDL"),
        QStringLiteral("TStampaNoteDlg"),
        QStringLiteral("TTemplateList"),
    };
    return names;
}

// The start wizard of a new project ("manager").
plat::Ui::DialogResult showTActionStartDlg(const QVariantMap& in, QWidget* parent)
{
    plat::Ui::DialogResult r;
    // A missing key gives an invalid QVariant, whose QObject pointer is null, and the cast turns
    // an object of another class into null as well. The one test below therefore covers both
    // cases, and no window is opened.
    auto* pm = dynamic_cast<TImportManager*>(in.value(QStringLiteral("manager")).value<QObject*>());
    if (!pm)
        return r;
    TActionStartDlg dlg(*pm, parent);
    r.accepted = dlg.exec() == QDialog::Accepted;
    return r;
}

// The server's REST profiles for an endpoint (inputs "importer", "Button3Visible",
// "connection"; output "profile", the selected name, empty when none).
plat::Ui::DialogResult showTProfili_Rest_dlg(const QVariantMap& in, QWidget* parent)
{
    TProfili_Rest_dlg dlg(parent);
    dlg.Importer = dynamic_cast<TImporter*>(in.value(QStringLiteral("importer")).value<QObject*>());
    // The default of true applies when the caller leaves the key out: the button is hidden only on
    // an explicit false.
    dlg.setRuleButtonVisible(in.value(QStringLiteral("Button3Visible"), true).toBool());
    dlg.Connection = in.value(QStringLiteral("connection")).toString();
    // The dialog gets the tree refresh as a callback. It goes from the importer to its project
    // manager and from there to the tree, and does nothing when either is missing. An importer of
    // type tlOrigine refreshes the origin branch, any other type the destination branch.
    dlg.RebuildBranch = [](TImporter& imp) {
        auto* pm = dynamic_cast<TImportManager*>(imp.ImportManager);
        TTreeViewImp* tree = pm ? pm->GetTreeView() : nullptr;
        if (!tree)
            return;
        if (imp.GetTipoLista() == tlOrigine)
            tree->core().UpdateOrg();
        else
            tree->core().UpdateDest();
    };
    // Called after Importer, Connection and RebuildBranch are set and before exec(), so that it
    // finds them filled in.
    dlg.FormShow();
    plat::Ui::DialogResult result;
    result.accepted = dlg.exec() == QDialog::Accepted;
    // The output exists only after acceptance: on cancel the caller finds no "profile" key, which
    // differs from a profile that is present but empty.
    if (result.accepted)
        result.outputs.insert(QStringLiteral("profile"), dlg.profile());
    return result;
}

// A new project from a template ("manager", "templateFile"): the template, the origin
// and the destination chosen, handed back for the project manager to build.
plat::Ui::DialogResult showTTemplateList(const QVariantMap& in, QWidget* parent)
{
    plat::Ui::DialogResult r;
    auto* pm = dynamic_cast<TImportManager*>(in.value(QStringLiteral("manager")).value<QObject*>());
    if (!pm)
        return r;
    TTemplateList dlg(*pm, parent);
    // Done before exec(), so the template is already set when the window opens. Without the key
    // the text passed is empty.
    dlg.presetTemplate(in.value(QStringLiteral("templateFile")).toString());
    r.accepted = dlg.exec() == QDialog::Accepted;
    // exec() only hides the window when it ends; the dialog and its edit fields live until this
    // function returns, so their texts can still be read here.
    if (r.accepted)
        r.outputs = { { QStringLiteral("templateFile"), dlg.GetTemplateFileName() },
            { QStringLiteral("origin"), dlg.EDBase->text() },
            { QStringLiteral("destination"), dlg.EDest->text() } };
    return r;
}

// The project chooser ("manager", "params", "folder": empty for the favourites,
// "checkUpdate"): shown until the user closes it.
plat::Ui::DialogResult showTProjectSelDLG(const QVariantMap& in, QWidget* parent)
{
    plat::Ui::DialogResult r;
    auto* pm = dynamic_cast<TImportManager*>(in.value(QStringLiteral("manager")).value<QObject*>());
    if (!pm)
        return r;
    TProjectSelDLG dlg(*pm, parent);
    dlg.Params = in.value(QStringLiteral("params")).toString();
    dlg.Direcorty = in.value(QStringLiteral("folder")).toString();
    // Only an empty folder hands over the favourites table; with a folder given, TableProject
    // keeps the value the dialog was built with.
    if (dlg.Direcorty.isEmpty())
        dlg.TableProject = pm->tblPreferiti;
    // A missing key reads as false, so the check has to be asked for.
    if (in.value(QStringLiteral("checkUpdate")).toBool())
        dlg.checkForUpdates();
    // The flag is added to the present state, which keeps the other state flags, and it is set
    // before exec() so that the window opens maximised.
    dlg.setWindowState(dlg.windowState() | Qt::WindowMaximized);
    r.accepted = dlg.exec() == QDialog::Accepted;
    return r;
}

// The rules print: "manager" (the project), "phases" (its phase table).
plat::Ui::DialogResult showTPrintFormDlg(const QVariantMap& in, QWidget* parent)
{
    TPrintFormDlg dlg(parent);
    dlg.ImportManager
        = dynamic_cast<TImportManager*>(in.value(QStringLiteral("manager")).value<QObject*>());
    // The table travels as a bare void*, so the cast cannot check its type. The caller must
    // convert to plat::DataSet* before storing it as void*: the address of a derived object may
    // differ from that of its base. A missing key gives null.
    dlg.Phases = static_cast<plat::DataSet*>(in.value(QStringLiteral("phases")).value<void*>());
    plat::Ui::DialogResult r;
    r.accepted = dlg.exec() == QDialog::Accepted;
    return r;
}

// The schema designer's field-notes print: "manager" (the designer's query model) and
// "title" (the report's title).
plat::Ui::DialogResult showTStampaNoteDlg(const QVariantMap& in, QWidget* parent)
{
    TStampaNoteDlg dlg(parent);
    // Here "manager" is a TQueryManagerQV, not the TImportManager that the same key carries in the
    // other functions. An object of any other class becomes null.
    dlg.QueryManagerQV1
        = qobject_cast<TQueryManagerQV*>(in.value(QStringLiteral("manager")).value<QObject*>());
    dlg.Title = in.value(QStringLiteral("title")).toString();
    plat::Ui::DialogResult r;
    r.accepted = dlg.exec() == QDialog::Accepted;
    return r;
}

// The script from a field list, from the main window's "Crea script da lista campi".
plat::Ui::DialogResult showTScriptFromForm(const QVariantMap&, QWidget* parent)
{
    TScriptFromForm dlg(parent);
    plat::Ui::DialogResult r;
    r.accepted = dlg.exec() == QDialog::Accepted;
    return r;
}

// The quick SQL window of the destination ("importer").
plat::Ui::DialogResult showTSpeedQueryDL(const QVariantMap& in, QWidget* parent)
{
    // The importer is passed to the constructor rather than set afterwards as in
    // showTProfili_Rest_dlg; a missing key or an object of another class arrives as null.
    TSpeedQueryDL dlg(
        dynamic_cast<TImporter*>(in.value(QStringLiteral("importer")).value<QObject*>()), parent);
    plat::Ui::DialogResult r;
    r.accepted = dlg.exec() == QDialog::Accepted;
    return r;
}

// The project editor, maximised, over the program's remote-table cipher ("cipher", a
// TAES256*, for its server test), listing the main window's recent projects.
plat::Ui::DialogResult showTEditorPrg(const QVariantMap& in, QWidget* parent)
{
    TEditorPrg dlg(AppSettings::fileName(), parent);
    // The cipher is lent, not given: nothing here deletes it, and it must stay alive while the
    // window is open. As with "phases", the void* must have been made from exactly a TAES256*.
    dlg.core().setCipher(static_cast<TAES256*>(in.value(QStringLiteral("cipher")).value<void*>()));
    dlg.setWindowState(dlg.windowState() | Qt::WindowMaximized);
    plat::Ui::DialogResult r;
    r.accepted = dlg.exec() == QDialog::Accepted;
    return r;
}

// The REST-connector settings ("cipher": the program's remote-table cipher, whose
// certificate key encrypts the file and whose key becomes the new stream key).
plat::Ui::DialogResult showTDefForm(const QVariantMap& in, QWidget* parent)
{
    plat::Ui::DialogResult r;
    auto* cipher = static_cast<TAES256*>(in.value(QStringLiteral("cipher")).value<void*>());
    // TDefForm takes the cipher by reference, so a null pointer has to be refused before the
    // dialog is built.
    if (!cipher)
        return r;
    TDefForm dlg(*cipher, AppSettings::fileName(), parent);
    r.accepted = dlg.exec() == QDialog::Accepted;
    return r;
}

} // namespace

void installRestRecentList()
{
    // This stores a factory and builds nothing yet; a list is made on each call of it. The tester
    // receives its list through this function object, so the link between TRestTester and
    // TListRecent is made here. Installing again replaces the factory.
    TRestTester::recentListMaker() = [](QWidget* parent, QLineEdit* search,
                                         std::function<void(const QString&)> open,
                                         std::function<void()> remove) {
        auto* list = new TListRecent(parent);
        list->setDrawing(TListRecentModel::TypeDrawing::rest);
        list->SetSearch(search);
        // The callbacks were taken by value, so they can be moved into the list without another
        // copy.
        list->OpenFile = std::move(open);
        list->OnDeleteItem = std::move(remove);
        // The result carries the widget, its model and two functions that read and set the current
        // row. Both functions hold the bare list pointer, so they must not be called once the list
        // is destroyed.
        return TRestTester::RecentList { list, list->model(), [list] { return list->ItemIndex(); },
            [list](int row) { list->setItemIndex(row); } };
    };
}

void installDesignerRecentList()
{
    // Built like the REST list, but this factory receives no search field, so SetSearch is not
    // called.
    TDisegnaDlg::recentListMaker() = [](QWidget* parent, std::function<void(const QString&)> open,
                                         std::function<void()> remove) {
        auto* list = new TListRecent(parent);
        list->setDrawing(TListRecentModel::TypeDrawing::schema);
        // Set for this list only; the REST factory leaves the option at its default.
        list->EnablePreferiti = true;
        list->OpenFile = std::move(open);
        list->OnDeleteItem = std::move(remove);
        return TDisegnaDlg::RecentList { list, list->model(), [list] { return list->ItemIndex(); },
            [list](int row) { list->setItemIndex(row); } };
    };
}

void registerAppDialogs(plat::QtUi& ui)
{
    // Both factories are installed here, so a program that calls registerAppDialogs need not call
    // the two install functions itself.
    installRestRecentList();
    installDesignerRecentList();
    registerEndpointDialogs(ui);
    registerEndpointToolDialogs(ui);
    registerDbObjectDialogs(ui);
    registerRoutineDialogs(ui);
    registerImportDialogs(ui);
    registerScheduleDialogs(ui);
    registerSelectionDialogs(ui);
    registerGridDialogs(ui);
    registerRuleDialogs(ui);
    registerQueryRuleDialogs(ui);
    registerQueryParamDialogs(ui);
    registerToolDialogs(ui);
    registerConversionDialogs(ui);
    registerRestDialogs(ui);
    registerWebDialogs(ui);
    registerQueryExecDialogs(ui);
    registerQueryEditorDialogs(ui);
    registerConditionDialogs(ui);
    registerLibraryDialogs(ui);
    registerDiagramDialogs(ui);
    registerQueryJoinDialogs(ui);
    registerSqlToolDialogs(ui);
    // The text is the key that a request must match exactly. The functions are free functions
    // without state, so their addresses stay valid after this call returns.
    ui.registerDialog(QStringLiteral("TActionStartDlg"), &showTActionStartDlg);
    ui.registerDialog(QStringLiteral("TProfili_Rest_dlg"), &showTProfili_Rest_dlg);
    ui.registerDialog(QStringLiteral("TTemplateList"), &showTTemplateList);
    ui.registerDialog(QStringLiteral("TProjectSelDLG"), &showTProjectSelDLG);
    ui.registerDialog(QStringLiteral("TPrintFormDlg"), &showTPrintFormDlg);
    ui.registerDialog(QStringLiteral("TStampaNoteDlg"), &showTStampaNoteDlg);
    ui.registerDialog(QStringLiteral("TScriptFromForm"), &showTScriptFromForm);
    ui.registerDialog(QStringLiteral("TSpeedQueryDL"), &showTSpeedQueryDL);
    ui.registerDialog(QStringLiteral("TEditorPrg"), &showTEditorPrg);
    ui.registerDialog(QStringLiteral("TDefForm"), &showTDefForm);
}

QStringList registeredDialogNames()
{
    // When an area gains its own names function, it has to be joined in here as well as registered
    // above. Joining does not remove duplicates: a name given by two areas would appear twice.
    QStringList all = present() + dbObjectDialogNames() + routineDialogNames() + importDialogNames()
        + selectionDialogNames() + endpointToolDialogNames() + gridDialogNames() + ruleDialogNames()
        + toolDialogNames() + conversionDialogNames() + restDialogNames() + webDialogNames()
        + queryExecDialogNames() + conditionDialogNames() + queryRuleDialogNames()
        + queryParamDialogNames() + libraryDialogNames() + diagramDialogNames()
        + queryEditorDialogNames() + queryJoinDialogNames() + sqlToolDialogNames();
    // Sorting makes the result independent of the order in which the areas are joined.
    all.sort();
    return all;
}
