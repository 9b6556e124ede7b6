// The rows of the screens walk for the selection and connection windows on the sample's endpoints,
#include "app/screens/ScreenStage.h"

#include "app/core/GridTextDisplay.h"
#include "app/lib/AppDialogs.h"
#include "app/lib/MainWindow.h"
#include "app/lib/TProjectSelDLG.h"
#include "app/lib/TdlgProxy.h"
#include "app/schedule/TSchedulReport.h"
#include "app/schedule/TSchedula_DLG.h"
#include "connections/core/TRecstructure.h"
#include "connections/ui/TChangeDBNameDlg.h"
#include "connections/ui/TChangePathDlg.h"
#include "connections/ui/TConfigDB1.h"
#include "connections/ui/TFirebaseP_Dlg.h"
#include "connections/ui/TReSelectDB_DLG.h"
#include "connections/ui/TReselecTable.h"
#include "connections/ui/TSelectDB_DLG.h"
#include "connections/ui/TSelectNewDBFile.h"
#include "dbobjects/core/RecordLayoutCore.h"
#include "dbobjects/core/TImportInfo.h"
#include "dbobjects/ui/TMappingsave.h"
#include "dbobjects/ui/TNewTable_dlg.h"
#include "dbobjects/ui/TNewTable_dlgSK.h"
#include "dbobjects/ui/TPrintAnalisiDlg.h"
#include "dbobjects/ui/TPrtSchema.h"
#include "dbobjects/ui/TScriptGen.h"
#include "dbobjects/ui/TSeq_dlg.h"
#include "dbobjects/ui/TStoredProcDlg.h"
#include "designer/core/TDisegnaDlgCore.h"
#include "designer/ui/TDisegnaDlg.h"
#include "designer/ui/TPrintFormDlg.h"
#include "designer/ui/TStampaNoteDlg.h"
#include "endpoints/core/DataSourceLink.h"
#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/TImporter.h"
#include "endpoints/ui/TEditTrack.h"
#include "engine/core/RunText.h"
#include "grid/core/TAnalisiDataSetCore.h"
#include "grid/core/TRaggruppaSelectCore.h"
#include "grid/ui/TAlertDlg.h"
#include "grid/ui/TAnalisiDBGriglia.h"
#include "grid/ui/TAnalisiDataSet.h"
#include "grid/ui/TAnalisiDuplicati_dg.h"
#include "grid/ui/TAnalisiFormDLG.h"
#include "grid/ui/TCompleta_DLG.h"
#include "grid/ui/TDBGridImport.h"
#include "grid/ui/TEditMemo.h"
#include "grid/ui/TExploreTable_Dlg.h"
#include "grid/ui/TFiltroGridDlg.h"
#include "grid/ui/TFiltroListaDlg.h"
#include "grid/ui/TModulGridDB.h"
#include "grid/ui/TTrovaDlg.h"
#include "grid/ui/TVerticalGrid.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/FieldType.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "platform/rtl/Error.h"
#include "platform/ui/HeadlessUi.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/Int64SpinBox.h"
#include "platform/widgets/ReportPreview.h"
#include "project/core/SqlLibraryTable.h"
#include "project/core/TImportManager.h"
#include "query/core/DiagramHost.h"
#include "query/core/QueryEditorPresenter.h"
#include "query/core/QueryFieldRuleCores.h"
#include "query/core/SavedQueryStore.h"
#include "query/core/StoredProcCall.h"
#include "query/core/TAddWhileDLGCore.h"
#include "query/core/TFitsParamQVCore.h"
#include "query/core/TQueryManagerQV.h"
#include "query/core/TREDIDEZECore.h"
#include "query/core/TTCFireignCore.h"
#include "query/core/TTableFieldsDlgCore.h"
#include "query/ui/TAddToTutorDlg.h"
#include "query/ui/TAddWhileDLG.h"
#include "query/ui/TChildQuery.h"
#include "query/ui/TDocumManuale.h"
#include "query/ui/TListQuerArch.h"
#include "query/ui/TQueryEdiitor_dlg.h"
#include "query/ui/TREDIDEZE.h"
#include "query/ui/TScrollBoxSQL.h"
#include "query/ui/TShowFieldValue_dlg.h"
#include "query/ui/TSostituzioniDLG.h"
#include "rules/ui/TExpressin_dlg.h"
#include "rules/ui/TRegoleAvLookupPage.h"
#include "sql/core/TTraslateSQL.h"
#include "sql/ui/TTraslate_Dlg.h"
#include "sql/ui/TTriggerForm.h"
#include "tools/core/TGroupTSPCore.h"
#include "tools/ui/TAutoFasi.h"
#include "tools/ui/TCheckJSONDlg.h"
#include "tools/ui/TConfrontaALL.h"
#include "tools/ui/TDeleteNodeDlg.h"
#include "tools/ui/TExportCDCDLG.h"
#include "tools/ui/TFavoritesManager.h"
#include "tools/ui/TJSON_C.h"
#include "tools/ui/TParamEdit.h"
#include "tools/ui/TPrivateTutor.h"
#include "tools/ui/TRestTester.h"
#include "web/core/TAES256.h"
#include "web/ui/TOaut2Form.h"
#include "web/ui/TParamRequest.h"
#include "web/ui/TProfili_Rest_dlg.h"
#include "widgets/core/TListBoxField.h"
#include "widgets/core/TListBoxLookup.h"
#include "widgets/core/TListBoxRegole.h"
#include "widgets/core/ValueListModel.h"
#include "widgets/ui/FileBrowserPanel.h"
#include "widgets/ui/TUtilityDlg.h"

// the prints and the schema designer.

#include <QAction>
#include <QApplication>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

namespace screenwalk {

// The selection windows on the sample's endpoints: the origin is its folder of
// delimited files, the destination its SQLite file.
void showTSelectDB_DLG(Stage& s)
{
    // The stage's members are taken by reference, so the rows work on the stage's own main window
    // and importers, and a change made to them stays for whichever row runs next. s.main is
    // dereferenced unchecked and has to be set before a row runs.
    MainWindow& w = *s.main;
    const Visit& visit = s.visit;
    TSelectDB_DLG dlg(w.ImporterOrg, false);
    // The click comes before the visit so that the window is seen as the click left it. The origin
    // row passes 10 here; the two destination rows below pass 1 and 14.
    dlg.SpeedButton1Click(10);
    // The second argument is the name of the visit. One window class is visited by several rows,
    // so each adds its own suffix to keep the names apart.
    visit(dlg, QStringLiteral("TSelectDB_DLG"));
}

// Uses the same class as the origin's row, but built on ImporterDest and with true as its second
// argument; the two change together, so a new row for a destination has to switch both.
void showTSelectDB_DLG_Destination(Stage& s)
{
    MainWindow& w = *s.main;
    const Visit& visit = s.visit;
    TSelectDB_DLG dlg(w.ImporterDest, true);
    dlg.SpeedButton1Click(1);
    visit(dlg, QStringLiteral("TSelectDB_DLG_Destination"));
}

// Differs from the destination row just in the number clicked and in the visit's name. It still
// runs on the sample's own destination importer; no separate one is set up for it.
void showTSelectDB_DLG_Firebase(Stage& s)
{
    MainWindow& w = *s.main;
    const Visit& visit = s.visit;
    TSelectDB_DLG dlg(w.ImporterDest, true);
    dlg.SpeedButton1Click(14);
    visit(dlg, QStringLiteral("TSelectDB_DLG_Firebase"));
}

// Fills the window from what the destination importer holds at this moment (its file type, mapping
// name and path), so the picture follows the sample and no connection has to fail first.
void showTReSelectDB_DLG(Stage& s)
{
    MainWindow& w = *s.main;
    const Visit& visit = s.visit;
    TReSelectDB_DLG dlg(w.ImporterDest, true);
    // Set after construction, so it replaces whatever title the constructor gave the window.
    dlg.setWindowTitle(plat::txt("F5", "Connessione al server DESTINAZIONE fallita"));
    // The third argument is a list with a single name=value entry: a PathDatabase of /tmp/a.db
    // gives Database=/tmp/a.db. The last two arguments are left empty.
    dlg.SelectDriver(w.ImporterDest->TipoFile, w.ImporterDest->MappingName,
        { QStringLiteral("Database=") + w.ImporterDest->PathDatabase }, {}, {});
    visit(dlg, QStringLiteral("TReSelectDB_DLG"));
}

// The third argument, CLIENTI_2023.CSV, is deliberately absent from the two names offered, which
// gives the case of a wanted table that has to be matched with another one.
void showTReselecTable(Stage& s)
{
    MainWindow& w = *s.main;
    const Visit& visit = s.visit;
    TReselecTable dlg(w.ImporterOrg,
        { QStringLiteral("CLIENTI.CSV"), QStringLiteral("ORDINI.CSV") },
        QStringLiteral("CLIENTI_2023.CSV"));
    visit(dlg, QStringLiteral("TReselecTable"));
}

// Here the wanted name is an empty string, so there is nothing to match and the two names are
// plain choices. The names are literals and are not read from the destination.
void showTReselecTable_Choose(Stage& s)
{
    MainWindow& w = *s.main;
    const Visit& visit = s.visit;
    // The same window as the chooser of a destination's table.
    TReselecTable dlg(
        w.ImporterDest, { QStringLiteral("CLIENTI"), QStringLiteral("ORDINI") }, QString());
    // The title has to follow the constructor, because the same class serves both uses and this
    // row needs the wording of the chooser.
    dlg.setWindowTitle(plat::txt("ID_F1", "Selezionare una tabella"));
    visit(dlg, QStringLiteral("TReselecTable_Choose"));
}

void showTSelectNewDBFile(Stage& s)
{
    MainWindow& w = *s.main;
    const Visit& visit = s.visit;
    // The braces make a list of one path, the origin's own, so the window opens with a single
    // entry to replace.
    TSelectNewDBFile dlg(w.ImportManager1, { w.ImporterOrg->PathDatabase });
    visit(dlg, QStringLiteral("TSelectNewDBFile"));
}

void showTPrtSchema(Stage& s)
{
    MainWindow& w = *s.main;
    const Visit& visit = s.visit;
    TPrtSchema dlg(w.ImporterOrg);
    visit(dlg, QStringLiteral("TPrtSchema"));
}

// Gives two visits: the dialog itself, then a preview of the report that the dialog prepared.
void showTPrintFormDlg(Stage& s)
{
    MainWindow& w = *s.main;
    const Visit& visit = s.visit;
    TPrintFormDlg dlg;
    // The window is not filled by its constructor. The manager and its phase table are assigned
    // first and FormShow is then called by hand, so that it runs with both in place.
    dlg.ImportManager = w.ImportManager1;
    dlg.Phases = w.ImportManager1->tblSubProject;
    dlg.FormShow();
    visit(dlg, QStringLiteral("TPrintFormDlg"));
    // The preview takes a list, here of one report. It is declared after dlg and so is destroyed
    // before it, which keeps the dialog alive for as long as its report is on show.
    plat::ReportPreview preview({ dlg.prepared() });
    visit(preview, QStringLiteral("ReportPreview_Rules"));
}

// Builds one small schema and visits the same form in three states, then prints its notes. The
// order matters: importers, tables, relation, drawing of the relation, import of the origin,
// visits. A step moved ahead of the one it depends on would leave its part out of the pictures.
void showTDisegnaDlg(Stage& s)
{
    MainWindow& w = *s.main;
    const Visit& visit = s.visit;
    // The schema designer with two related tables, a note and the origin's tables in
    // its object tree; then its field editor on a field, and the notes print.
    installDesignerRecentList();
    TDisegnaDlg form;
    // ImportFromOrgExecute further down takes no argument, so the importers have to be on the form
    // before it is called.
    form.ImporterOrg = w.ImporterOrg;
    form.ImporterDest = w.ImporterDest;
    form.resize(1280, 760);
    form.show();
    // Field definitions come first, then CreateDataSet, then the record, whose values follow the
    // order of the fields: 1 goes to ID, Anna Rossi to NOME, Roma to CITTA. Both tables are
    // declared after form and are therefore destroyed before it, so the form's destructor must not
    // need them.
    plat::MemTable clienti;
    clienti.FieldDefs().Add(QStringLiteral("ID"), plat::FieldType::ftInteger);
    clienti.FieldDefs().Add(QStringLiteral("NOME"), plat::FieldType::ftString, 40);
    clienti.FieldDefs().Add(QStringLiteral("CITTA"), plat::FieldType::ftString, 30);
    clienti.CreateDataSet();
    clienti.AppendRecord({ 1, QStringLiteral("Anna Rossi"), QStringLiteral("Roma") });
    // Stays without records, since the designer is given it for its fields. CLIENTE is an integer
    // like CLIENTI.ID, so the relation added below joins two fields of one type.
    plat::MemTable ordini;
    ordini.FieldDefs().Add(QStringLiteral("NUMERO"), plat::FieldType::ftInteger);
    ordini.FieldDefs().Add(QStringLiteral("CLIENTE"), plat::FieldType::ftInteger);
    ordini.FieldDefs().Add(QStringLiteral("DATA"), plat::FieldType::ftDate);
    ordini.FieldDefs().Add(QStringLiteral("TOTALE"), plat::FieldType::ftFloat);
    ordini.CreateDataSet();
    // The key fields of the two tables, ID and NUMERO. They are passed by address, so they have to
    // be named variables that outlive the calls to AddTableWindow.
    const QStringList k1 { QStringLiteral("ID") }, k2 { QStringLiteral("NUMERO") };
    // A reference to an object held by the form's core. It is used again after the second table is
    // added, so the core must not move its table objects when it adds another.
    TTableFieldsDlgCore& a
        = form.core().AddTableWindow(QStringLiteral("CLIENTI"), clienti, &k1, true, nullptr);
    // The note holds a line break, which lets the pictures and the notes print show a text of two
    // lines.
    a.SetNoteField(QStringLiteral("NOME"), QStringLiteral("Nome e cognome\r\ndel cliente"));
    a.Left = 20;
    a.Top = 20;
    TTableFieldsDlgCore& b
        = form.core().AddTableWindow(QStringLiteral("ORDINI"), ordini, &k2, true, nullptr);
    b.SetNoteField(QStringLiteral("TOTALE"), QStringLiteral("In euro, IVA compresa"));
    // The second table starts 280 to the right of the first and 40 lower, which leaves room
    // between them for the line of the relation.
    b.Left = 300;
    b.Top = 60;
    // Called once both tables have their notes and positions, so that whatever reacts to the
    // change finds the final values.
    a.Changed();
    b.Changed();
    // The constructor takes the side of the one, CLIENTI.ID; the side of the many is assigned
    // field by field afterwards. Key2 repeats Table2 and Field2 joined by a dot, so the three have
    // to be changed together.
    tRuleQuery rel(trqRelation1ToMany, QStringLiteral("CLIENTI"), QStringLiteral("ID"), QString(),
        QString(), QString());
    rel.Table2 = QStringLiteral("ORDINI");
    rel.Field2 = QStringLiteral("CLIENTE");
    rel.Key2 = QStringLiteral("ORDINI.CLIENTE");
    // The rule is stored under a text that spells out its kind and both ends. Nothing here derives
    // that text from rel, so a change to a table or field has to be made in both places.
    form.core().QueryManagerQV1().Rules.Insert(
        QStringLiteral("[1>many]:CLIENTI.ID - ORDINI.CLIENTE"), rel);
    // Has to follow the insertion: called earlier, it would not find the relation among the rules.
    form.ScrollBoxSQL1->CreateRules();
    form.ImportFromOrgExecute();
    // Lets the events still pending from the show and the changes above be handled before the
    // first visit.
    QCoreApplication::processEvents();
    visit(form, QStringLiteral("TDisegnaDlg"));
    // The page is switched first and the field clicked next. TOTALE is one of the two fields that
    // were given a note, so the editor has a note to show.
    form.PageControl2->setCurrentIndex(1);
    form.FieldClicked(QStringLiteral("ORDINI"), QStringLiteral("TOTALE"));
    visit(form, QStringLiteral("TDisegnaDlg_EditTable"));
    // Puts the first control back on its first page, so that the third visit shows the other
    // control's second page and not the field editor. Indexes count from zero.
    form.PageControl2->setCurrentIndex(0);
    form.PageControl3->setCurrentIndex(1);
    visit(form, QStringLiteral("TDisegnaDlg_Query"));
    {
        // The block ends the dialog and its preview while form still exists, which they need
        // because the dialog holds a pointer to the query manager inside the form's core.
        TStampaNoteDlg dlg;
        dlg.QueryManagerQV1 = &form.core().QueryManagerQV1();
        dlg.Title = form.windowTitle();
        // Comes after the manager and the title are assigned, as in the rules print, so that the
        // report is prepared from them.
        dlg.FormShow();
        visit(dlg, QStringLiteral("TStampaNoteDlg"));
        plat::ReportPreview preview({ dlg.prepared() });
        visit(preview, QStringLiteral("ReportPreview_Notes"));
    }
    // Building the schema counts as editing it. The flag is cleared last, so that the form goes
    // out of scope with nothing marked as unsaved.
    form.core().Modified = false;
}

// The message about a missing path is just a text handed to the window; the path passed with it is
// the destination's real one, and the phases and table are the project's current ones. The
// adjacent literals join into a single sentence.
void showTChangePathDlg(Stage& s)
{
    MainWindow& w = *s.main;
    const Visit& visit = s.visit;
    TChangePathDlg dlg(w.ImportManager1, 1,
        plat::txt("TImporter_PathDestMissing",
            "Cartella/File database destinazione non trovato! Correggi il "
            "percorso"),
        w.ImporterDest->PathDatabase, w.ImportManager1->PhaseNames(),
        w.ImportManager1->CurrentPhaseName(), w.ImporterDest->TableName);
    visit(dlg, QStringLiteral("TChangePathDlg"));
}

void showTChangeDBNameDlg(Stage& s)
{
    MainWindow& w = *s.main;
    const Visit& visit = s.visit;
    // Fixed names stand for the destination's tables. The last one contains spaces, so the list
    // also shows a name of several words.
    TChangeDBNameDlg dlg(w.ImporterDest,
        { QStringLiteral("CLIENTI"), QStringLiteral("CLIENTI_2023"), QStringLiteral("ORDINI"),
            QStringLiteral("Vista clienti attivi") });
    visit(dlg, QStringLiteral("TChangeDBNameDlg"));
}

void showTFirebaseP_Dlg(Stage& s)
{
    MainWindow& w = *s.main;
    const Visit& visit = s.visit;
    TFirebaseP_Dlg dlg(w.ImporterDest);
    visit(dlg, QStringLiteral("TFirebaseP_Dlg"));
}

void showTOaut2Form(Stage& s)
{
    MainWindow& w = *s.main;
    const Visit& visit = s.visit;
    // The sign-in of a source that takes an API key too (both pages).
    TOaut2Form dlg;
    // The importer and the scheme are set before the API key page is asked for, so that the call
    // finds the window configured.
    dlg.Importer = w.ImporterOrg;
    dlg.SchemeKind = 5;
    dlg.showApiKeyPage(true);
    // This editor leaves its list untouched and returns false, so a request to edit the parameters
    // opens no second window during the walk.
    dlg.ParamEditor = [](QStringList&) { return false; };
    visit(dlg, QStringLiteral("TOaut2Form"));
}

void showTParamRequest(Stage& s)
{
    const Visit& visit = s.visit;
    // The variables of an API file that the user supplies; the secret one masked.
    TParamRequest dlg;
    // Two rows with the same four keys, where Variable is the Key with an @ in front: client_id
    // gives @client_id. Response is false in both, so no flag in the maps marks the secret row;
    // the window has to tell it from the rest of the row.
    dlg.setRows({ QVariantMap { { QStringLiteral("Key"), QStringLiteral("client_id") },
                      { QStringLiteral("Value"), QStringLiteral("calpurna-desktop") },
                      { QStringLiteral("Variable"), QStringLiteral("@client_id") },
                      { QStringLiteral("Response"), false } },
        QVariantMap { { QStringLiteral("Key"), QStringLiteral("client_secret") },
            { QStringLiteral("Value"), QStringLiteral("s3cr3t-value") },
            { QStringLiteral("Variable"), QStringLiteral("@client_secret") },
            { QStringLiteral("Response"), false } } });
    visit(dlg, QStringLiteral("TParamRequest"));
}

void showTProfili_Rest_dlg(Stage& s)
{
    MainWindow& w = *s.main;
    const Visit& visit = s.visit;
    // The server's REST profiles for the destination, the second one chosen.
    TProfili_Rest_dlg dlg;
    dlg.Importer = w.ImporterDest;
    // The names are put straight into the list, so the row needs no server to answer.
    dlg.ListBox1->addItems(
        { QStringLiteral("default"), QStringLiteral("vendite"), QStringLiteral("magazzino") });
    // Rows count from zero, so 1 selects vendite. It has to follow addItems, because an empty list
    // has no row 1 to select.
    dlg.ListBox1->setCurrentRow(1);
    visit(dlg, QStringLiteral("TProfili_Rest_dlg"));
}

} // namespace screenwalk
