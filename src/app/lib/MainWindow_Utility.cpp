// The main window's utility commands (Commands::utility), told by name, and the enable rules
// the File and Origine menus apply when they open. The work is done by the core classes
// (RecordLayout, GridTextDisplay, Utf8Conversion, PrivateLibraryImport, the project, the
// endpoints); a command whose feature this build lacks says so.

#include "MainWindow.h"

#include "app/core/Commands.h"
#include "app/core/GridTextDisplay.h"
#include "app/core/PrivateLibraryImport.h"
#include "app/core/RecordLayout.h"
#include "app/core/Utf8Conversion.h"
#include "app/lib/TPanelUpdate.h"
#include "connections/ui/TFirebaseP_Dlg.h"
#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/RuleWriter.h"
#include "grid/ui/TDBGridImport.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "project/core/RuleListModel.h"
#include "project/core/TImportManager.h"
#include "runlog/core/TMemoReport.h"
#include "tools/core/THistoryQVBrenvale.h"
#include "widgets/core/TListBoxField.h"
#include "widgets/ui/ImportLists.h"
#include "widgets/ui/TTreeViewImp.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTabWidget>

namespace {

// The open dataset of the origin grid; null when none.
plat::DataSet* originDataSet(TImporter& org)
{
    // GetDB asks for this flag, but its value is not read here. A dataset that exists but is
    // closed is returned as null, so callers need to test only the pointer.
    bool isMemory = false;
    plat::DataSet* ds = org.GetDB(isMemory);
    return ds && ds->Active() ? ds : nullptr;
}

} // namespace

// Picks the branch by comparing the command's name, exactly and with case, so a renamed command
// must be renamed here too. Nothing is caught here: an error thrown by a branch goes on to the
// caller, and the steps after it in that branch, such as a tree refresh or marking the project
// changed, do not run.
void MainWindow::utilityCommand(const CommandDef& command)
{
    TImportManager& pm = *ImportManager1;
    const QString& n = command.name;
    if (n == QLatin1String("Rinominafaseprogetto1")) {
        pm.RinominaFaseProgetto();
    } else if (n == QLatin1String("Listaquery1")) {
        TreeViewImp1->ShowFormQuery();
    } else if (n == QLatin1String("Refreshprogetto1")) {
        pm.Refresh();
    } else if (n == QLatin1String("Nuovoprogettotemplate1")) {
        showHome(false);
        m_runs->newProjectTemplate();
        refreshTree();
    } else if (n == QLatin1String("Progetti1")) {
        // The chooser ends the program when it closes: through the window's own close, so
        // that a modified project is still offered for saving.
        if (m_runs->selectProject(
                m_shell.commandLine().ParamsProject, QStringLiteral("0"), false)) {
            // The return keeps the update check and the event processing below from running once
            // the window has been asked to close.
            close();
            return;
        }
        PanelUpdate1->CheckUpdate();
        // Handles pending events before the command returns, so other handlers of the window can
        // run inside this call.
        QCoreApplication::processEvents();
    } else if (n == QLatin1String("Gruppiprogetti1")) {
        showHome(false);
        pm.ShowGroup();
    } else if (n == QLatin1String("EditorProgetto1")) {
        // The editor has a project model of its own; it shares only the remote-table cipher.
        showHome(false);
        // The void pointer drops the cipher's type, so the dialog has to cast it back to the type
        // of bDES. Only the pointer is handed over; the cipher itself stays with the origin
        // importer.
        plat::Ui::instance().runDialog(QStringLiteral("TEditorPrg"),
            { { QStringLiteral("cipher"), QVariant::fromValue<void*>(ImporterOrg->bDES) } });
    } else if (n == QLatin1String("ImportfromWEB1")) {
        showHome(false);
        importFromWeb();
    } else if (n == QLatin1String("Esci1")) {
        close();
    } else if (n == QLatin1String("Creatracciato1")) {
        TListBoxField* fields = Lists->ListFieldOrg();
        // One line for each origin field, in the order of the list, filed under the origin's table
        // name. Nothing is cleared first: emptying the layout is left to Cleartraccaito1.
        QStringList lines;
        for (int i = 0; i < fields->items().size(); ++i)
            lines << fields->GetTracciato(i);
        recordLayout().addTable(ImporterOrg->GetTableName(), lines);
    } else if (n == QLatin1String("Cleartraccaito1")) {
        recordLayout().clear();
    } else if (n == QLatin1String("Salvatracciato1")) {
        plat::Ui::FileRequest request;
        request.mode = plat::Ui::FileMode::Save;
        request.filter = QStringLiteral("Text files (*.txt)|*.TXT");
        request.defaultExt = QStringLiteral("TXT");
        // An empty name counts as no choice, and then nothing is written.
        const QString file = plat::Ui::instance().chooseFile(request);
        if (!file.isEmpty())
            recordLayout().save(file);
    } else if (n == QLatin1String("Mostraspazicampitesto1")) {
        GridTextDisplay& display = textDisplay();
        // The command is a toggle: the wanted state is the opposite of the one the display holds
        // now. It can be applied only to an open dataset; without one the display is reset
        // instead.
        const bool on = !display.showSpaces();
        if (plat::DataSet* ds = originDataSet(*ImporterOrg))
            display.setShowSpaces(*ds, on);
        else
            display.reset();
        // The check mark is read back from the display and not taken from the wanted state,
        // because the reset path never applies that state. The grid is then repainted, since the
        // text of its cells may look different while the dataset itself has not moved.
        action(n)->setChecked(display.showSpaces());
        GridOrg->viewport()->update();
    } else if (n == QLatin1String("Demo")) {
        plat::DataSet* ds = originDataSet(*ImporterOrg);
        const QString field = GridOrg->core().SelectedFieldName;
        // The name selected in the grid is looked up in the open dataset before use, so a name
        // this dataset does not have is ignored, as is an empty selection.
        if (ds && !field.isEmpty() && ds->FindField(field)) {
            textDisplay().mask(*ds, field);
            GridOrg->viewport()->update();
        }
    } else if (n == QLatin1String("Creafasisutabelleselezionate1")) {
        plat::Ui::instance().runDialog(QStringLiteral("TAutoFasi"),
            { { QStringLiteral("manager"), QVariant::fromValue<QObject*>(&pm) } });
        // The tree is refreshed whatever the dialog returned, as its result is not looked at.
        refreshTree();
    } else if (n == QLatin1String("CreacorrispondenzeORIGINEDESTINAZIONE1")) {
        plat::Ui::instance().runDialog(QStringLiteral("TCorrispDLG"),
            { { QStringLiteral("manager"), QVariant::fromValue<QObject*>(&pm) } });
    } else if (n == QLatin1String("ImportazioneMultiFile1")) {
        pm.ImportaAllFile(true);
    } else if (n == QLatin1String("ModificaOrigineLocaleRest1")) {
        // The project is marked as changed only when the edit reports true; otherwise its state
        // stays as it was. The destination command below follows the same rule.
        if (TreeViewImp1->core().EditOrigine())
            pm.ChangeInEditMode();
    } else if (n == QLatin1String("ModificaDestinazioneLocaleRestRestLocale1")) {
        if (TreeViewImp1->core().EditDestinazione())
            pm.ChangeInEditMode();
    } else if (n == QLatin1String("Criptadestinazione1")) {
        if (ImporterDest->SetChiave())
            pm.SetStato(spModified);
    } else if (n == QLatin1String("V2")) {
        pm.AddMacroRegola(kindNumber(RuleKind::EmptyDestination), QStringLiteral("0"), 255);
    } else if (n == QLatin1String("Update")) {
        pm.ShowRegolaUpdate(Lists->ListFieldDest()->KeyList);
    } else if (n == QLatin1String("rimFieldname1")) {
        RunRecords records = RuleWriter::EndpointRecords(pm);
        RuleWriter(pm, records).TrimFieldName();
        // The writer works through the project manager and not through this list, so the list has
        // to be told to draw itself again.
        ListRegole->Invalidate();
    } else if (n == QLatin1String("ConvertifileCSVTextUTF81")) {
        plat::Ui::FileRequest request;
        request.mode = plat::Ui::FileMode::Open;
        request.folder = ImporterOrg->PathDatabase;
        request.filter = QStringLiteral("Text files (*.txt)|*.TXT|File CSV (*.csv)|*.CSV");
        // The chosen files go straight on without a test, so convertFiles also receives the list
        // that comes back when nothing was chosen.
        Utf8Conversion::convertFiles(plat::Ui::instance().chooseFiles(request));
    } else if (n == QLatin1String("Importaqueryprivate1")
        || n == QLatin1String("Importaeaggiungiaqueryprivate1")) {
        // Both commands run on the same private library file and differ only in the flag: true for
        // Importaqueryprivate1, false for Importaeaggiungiaqueryprivate1.
        PrivateLibraryImport::run(
            pm.GetPrivateTutorFile(), n == QLatin1String("Importaqueryprivate1"));
    } else if (n == QLatin1String("ApritutorSQL1") || n == QLatin1String("Gestisciletuequery1")) {
        // Category 8 is past the last item: the library opens on "Mostra tutto".
        ImporterOrg->Tutor(n == QLatin1String("ApritutorSQL1") ? 0 : 1, 8);
    } else if (n == QLatin1String("Esportaqueryprivate1")) {
        plat::Ui::instance().runDialog(QStringLiteral("TPrivateTutor"),
            { { QStringLiteral("file"), pm.GetPrivateTutorFile() } });
    } else if (n == QLatin1String("Firebasetest1")) {
        firebaseTest();
    } else if (n == QLatin1String("Firebasedeletenode1")) {
        plat::Ui::instance().runDialog(QStringLiteral("TDeleteNodeDlg"),
            { { QStringLiteral("importer"), QVariant::fromValue<QObject*>(ImporterDest) } });
    } else if (n == QLatin1String("Eseguiquerydestinazione1")) {
        plat::Ui::instance().runDialog(QStringLiteral("TSpeedQueryDL"),
            { { QStringLiteral("importer"), QVariant::fromValue<QObject*>(ImporterDest) } });
    } else if (n == QLatin1String("SpeedButton5") || n == QLatin1String("SpeedButton6")) {
        // Every rule on or off: a change of the project, to be offered for saving.
        const bool on = n == QLatin1String("SpeedButton5");
        // Only rules whose check differs are touched, and the project is marked once at the end.
        // With three rules on, off, on, SpeedButton5 sets just the second and marks the project;
        // pressed again, it finds nothing to set and leaves the project unmarked.
        bool changed = false;
        for (int i = 0; i < ListRegole->Count(); ++i)
            if (ListRegole->GetChecked(i) != on) {
                ListRegole->SetChecked(i, on);
                changed = true;
            }
        if (changed)
            pm.ChangeInEditMode();
    } else if (n == QLatin1String("V1")) {
        // The fixed-value window of the destination field under the cursor.
        TListBoxField* dest = Lists->ListFieldDest();
        // A negative index means that no field is current, and the command then does nothing.
        if (dest->itemIndex() >= 0)
            dest->ValFisso();
    } else if (n == QLatin1String("V3") || n == QLatin1String("V4")) {
        // The text-transformation window of the current field of that side.
        TListBoxField* list
            = n == QLatin1String("V3") ? Lists->ListFieldOrg() : Lists->ListFieldDest();
        if (list->itemIndex() >= 0)
            plat::Ui::instance().runDialog(QStringLiteral("TReplace_Dlg"),
                { { QStringLiteral("manager"), QVariant::fromValue<QObject*>(&pm) },
                    { QStringLiteral("list"), QVariant::fromValue<QObject*>(list) } });
    } else {
        // A name without a branch above ends here, so a new utility command needs its own branch
        // before it does anything.
        notAvailable(command);
    }
}

// Tries the two file names in order in this program's own folder. The first that is an executable
// file ends the search, even when it fails to start, so the user sees either the start error or
// the not-found message, not both.
void MainWindow::importFromWeb()
{
    // The web-import program is a separate one beside this program; nothing is fetched.
    const QDir dir(QCoreApplication::applicationDirPath());
    for (const char* name : { "Ostrand", "Ostrand.exe" }) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        const QFileInfo info(path);
        if (info.isFile() && info.isExecutable()) {
            // The started program runs on by itself and outlives this one. The path is passed
            // apart from the empty argument list, so spaces in the folder name do not split it.
            if (!QProcess::startDetached(path, {}))
                plat::Ui::instance().error(
                    plat::txt("MainWindow_NotStarted", "%1: non si avvia").arg(path));
            return;
        }
    }
    plat::Ui::instance().inform(
        plat::txt("MainWindow_ModuleOstrandNotFount", "Module Ostrand not fount"));
}

// A failed copy is only written to the run log, so the caller carries on as if it had succeeded.
// Errors of types other than plat::Error still reach the caller.
void MainWindow::keepHistoryCopy()
{
    try {
        HistoryQVBrenvale1->History(ImportManager1->GetProjectFileName());
    } catch (const plat::Error& e) {
        ImportManager1->RunLog(
            plat::txt("IDS_HISTORY1", "Copia nell'history non riuscita: %1").arg(e.message()),
            true);
    }
}

// Fills the dialog from the destination's stored settings and shows it. The importer is only read:
// nothing typed in the dialog is written back here.
void MainWindow::firebaseTest()
{
    TFirebaseDLG dlg(this);
    const TImporter& d = *ImporterDest;
    if (!d.ConfigFirebase.isEmpty()) {
        // The settings in order: API key, database URL, root, e-mail, the sealed password.
        QLineEdit* fields[] = { dlg.eApiKey, dlg.eDatabaseURL, dlg.eRoot, dlg.Email };
        for (int i = 0; i < 4; ++i) {
            // The settings are counted from 1 and the array from 0: i = 0 puts setting 1 into
            // eApiKey, i = 3 puts setting 4 into Email. Setting 5 is left out of the loop because
            // it must be deciphered first. An empty setting leaves the field's initial text alone.
            const QString value = d.FirebaseField(i + 1);
            if (!value.isEmpty())
                fields[i]->setText(value);
        }
        const QString sealed = d.FirebaseField(5);
        // The password serves the test without ever standing in its field.
        if (!sealed.isEmpty())
            dlg.SetStoredPassword(ImportManager1->DeCriptaRiga(sealed));
    }
    dlg.exec();
}

// Works out the states afresh from the project and the endpoints each time a menu opens; menus
// other than File1 and Origine1 are left alone. utilityCommand does not repeat most of these
// conditions, so loosening one here lets its command run in that state.
void MainWindow::utilityMenuOpens(const QString& menu)
{
    const auto on = [this](const char* name, bool enabled) {
        // A name with no action behind it is skipped, so a rule may stand here for an item that
        // does not exist.
        if (QAction* a = action(QString::fromLatin1(name)))
            a->setEnabled(enabled);
    };
    const TImporter& o = *ImporterOrg;
    const TImporter& d = *ImporterDest;
    // A missing list and an empty one both count as having no tables.
    const auto hasTables
        = [](const TImporter& t) { return t.GetListTable() && t.GetListTable()->Count() > 0; };
    if (menu == QLatin1String("File1")) {
        const TStateProject state = ImportManager1->GetStato();
        on("Salvareportimportazione1", Memo1->rowCount() > 0);
        on("Rinominafaseprogetto1", state != spNone);
        // Only an opened or saved project qualifies; one in state spModified does not until its
        // state changes again.
        on("Aggiungiapreferiti2", state == spOpened || state == spSaved);
        on("StampastrutturaDBORIGINE1", hasTables(o));
        on("StampastrutturaDBDESTINAZIONE1", hasTables(d));
        return;
    }
    if (menu != QLatin1String("Origine1"))
        return;
    // Without a path most of the origin's commands have nothing to work on, so this condition is
    // joined to their own.
    const bool located = !o.PathDatabase.isEmpty();
    for (const char* name : { "Modificapercordodatabaseorigine1", "SpeedqueryDBOrigine1",
             "ModificaNometableorigine1", "A1" })
        on(name, located);
    // The visible fields are chosen among the open table's.
    on("Impostacampivisibili1", located && o.DataSet && o.DataSet->Active());
    // "Params" holds the settings of delimited text: nothing else reads them.
    on("Params1",
        located && (o.FileKind() == endpoint::Kind::Csv || o.FileKind() == endpoint::Kind::Txt));
    // The foreign keys and the schema document are read from a database's catalogue.
    for (const char* name : { "IntegritReferenziale1", "Documenta1" })
        on(name, located && o.DriverKind() == endpoint::Driver::Connection);
    // Taken from the field list and not from the dataset, because Creatracciato1 builds its lines
    // from that same list.
    const bool hasFields = !Lists->ListFieldOrg()->items().isEmpty();
    on("CreamemoryTableconstrutturaorigine1", hasFields);
    on("Creatracciato1", hasFields);
    on("Cleartraccaito1", !recordLayout().isEmpty());
    on("Salvatracciato1", !recordLayout().isEmpty());
    using K = endpoint::Kind;
    using D = endpoint::Driver;
    const D md = o.DriverKind();
    const K tf = o.FileKind();
    // Either the driver or the file kind is enough once a path is set. A Csv origin qualifies
    // under any driver, while a Txt origin read through D::Connection does not.
    on("ImportazioneMultiFile1",
        located
            && (md == D::ClientDataSet || md == D::ClientDataSetCdc || md == D::Memory
                || tf == K::Track || tf == K::Xml || tf == K::Csv));
    on("CaricaprofiloREST2", tf == K::Remote);
    on("EseguiScriptORIGINE1", md == D::Connection);
    on("StampastrutturaDBORIGINE1", hasTables(o));
    // Set again at each opening, because the display can change without a click on this item, for
    // instance when it is reset.
    action(QStringLiteral("Mostraspazicampitesto1"))->setChecked(textDisplay().showSpaces());
}
