// The rows of the screens walk for the data grids after a run and the grid's dialogs.
#include "app/screens/ScreenStage.h"

#include "app/core/GridTextDisplay.h"
#include "app/core/ProgramStart.h"
#include "widgets/core/TMRUQV.h"
#include "app/lib/AppDialogs.h"
#include "app/lib/MainWindow.h"
#include "app/lib/TActionStartDlg.h"
#include "app/lib/TBanner_dlg.h"
#include "app/lib/THomePage.h"
#include "app/lib/TInfoDLG.h"
#include "app/lib/TMRUDLG.h"
#include "app/lib/TPanelUpdate.h"
#include "app/lib/TProjectList.h"
#include "app/lib/TProjectSelDLG.h"
#include "app/lib/TTemplateList.h"
#include "app/lib/TdlgProxy.h"
#include "app/schedule/TSchedulReport.h"
#include "app/schedule/TSchedula_DLG.h"
#include "connections/core/TRecstructure.h"
#include "connections/ui/TChangeDBNameDlg.h"
#include "connections/ui/TChangePathDlg.h"
#include "connections/ui/TConfigDB1.h"
#include "connections/ui/TCriptaDlg.h"
#include "connections/ui/TFirebaseP_Dlg.h"
#include "connections/ui/TReSelectDB_DLG.h"
#include "connections/ui/TRecstructureDlg.h"
#include "connections/ui/TReselecTable.h"
#include "connections/ui/TRiepologo_dlg.h"
#include "connections/ui/TSceltaDB_DLG.h"
#include "connections/ui/TSelectDB_DLG.h"
#include "connections/ui/TSelectNewDBFile.h"
#include "connections/ui/TSetPassW.h"
#include "connections/ui/TShowHide_dlg.h"
#include "dbobjects/core/RecordLayoutCore.h"
#include "dbobjects/core/TImportInfo.h"
#include "dbobjects/ui/QueryModelTreeLink.h"
#include "dbobjects/ui/TListViewSQL.h"
#include "dbobjects/ui/TMappingsave.h"
#include "dbobjects/ui/TModifyFieldTypeDlg.h"
#include "dbobjects/ui/TNewFields.h"
#include "dbobjects/ui/TNewIndex.h"
#include "dbobjects/ui/TNewTable_dlg.h"
#include "dbobjects/ui/TNewTable_dlgSK.h"
#include "dbobjects/ui/TPrintAnalisiDlg.h"
#include "dbobjects/ui/TPrtSchema.h"
#include "dbobjects/ui/TSQLTabDlg.h"
#include "dbobjects/ui/TScriptDlg.h"
#include "dbobjects/ui/TScriptGen.h"
#include "dbobjects/ui/TSeq_dlg.h"
#include "dbobjects/ui/TStoredProcDlg.h"
#include "designer/core/TDisegnaDlgCore.h"
#include "designer/ui/TDisegnaDlg.h"
#include "designer/ui/TEditorPrg.h"
#include "designer/ui/TPrintFormDlg.h"
#include "designer/ui/TScriptFromForm.h"
#include "designer/ui/TSpeedQueryDL.h"
#include "designer/ui/TStampaNoteDlg.h"
#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/DataSourceLink.h"
#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/TImporter.h"
#include "endpoints/core/TRemoteDBConfig.h"
#include "endpoints/ui/TEditTrack.h"
#include "engine/core/RunText.h"
#include "engine/core/TMultiProjectImportCore.h"
#include "grid/core/TAnalisiDataSetCore.h"
#include "grid/core/TRaggruppaSelectCore.h"
#include "grid/ui/TAddColonneDlg.h"
#include "grid/ui/TAlertDlg.h"
#include "grid/ui/TAnalisiDBGriglia.h"
#include "grid/ui/TAnalisiDataSet.h"
#include "grid/ui/TAnalisiDuplicati_dg.h"
#include "grid/ui/TAnalisiFormDLG.h"
#include "grid/ui/TCSVParams.h"
#include "grid/ui/TCompleta_DLG.h"
#include "grid/ui/TDBGridImport.h"
#include "grid/ui/TEditMemo.h"
#include "grid/ui/TExploreTable_Dlg.h"
#include "grid/ui/TExportToJSON.h"
#include "grid/ui/TFiltroGridDlg.h"
#include "grid/ui/TFiltroListaDlg.h"
#include "grid/ui/TModulGridDB.h"
#include "grid/ui/TRaggruppa_Select.h"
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
#include "platform/widgets/RadioGroup.h"
#include "platform/widgets/ReportPreview.h"
#include "project/core/SqlLibraryTable.h"
#include "project/core/TImportManager.h"
#include "query/core/DiagramHost.h"
#include "query/core/DiagramShapes.h"
#include "query/core/QueryEditorPresenter.h"
#include "query/core/QueryFieldRuleCores.h"
#include "query/core/SavedQueryStore.h"
#include "query/core/StoredProcCall.h"
#include "query/core/TAddHavingDLGCore.h"
#include "query/core/TAddWhileDLGCore.h"
#include "query/core/TCheckListBoxFields.h"
#include "query/core/TFitsParamQVCore.h"
#include "query/core/TLinkTableCore.h"
#include "query/core/TQueryManagerQV.h"
#include "query/core/TREDIDEZECore.h"
#include "query/core/TTCFireignCore.h"
#include "query/core/TTableFieldsDlgCore.h"
#include "query/ui/FieldCheckListView.h"
#include "query/ui/TAddHavingDLG.h"
#include "query/ui/TAddInTutor.h"
#include "query/ui/TAddToTutorDlg.h"
#include "query/ui/TAddWhileDLG.h"
#include "query/ui/TCastFieldForm.h"
#include "query/ui/TChildQuery.h"
#include "query/ui/TDocumManuale.h"
#include "query/ui/TDocumentaDlg.h"
#include "query/ui/TEditTutor.h"
#include "query/ui/TFitsParamQV.h"
#include "query/ui/TFunc_sql_dlg.h"
#include "query/ui/TIntegritaDlg.h"
#include "query/ui/TJOIN_DLG.h"
#include "query/ui/TLinkTable.h"
#include "query/ui/TListQuerArch.h"
#include "query/ui/TListRuleSQL.h"
#include "query/ui/TParamReplaceDLG.h"
#include "query/ui/TParamsAddDlg.h"
#include "query/ui/TQueryEdiitor_dlg.h"
#include "query/ui/TQueryFieldEditorDlg.h"
#include "query/ui/TQueryList.h"
#include "query/ui/TQueryParam_DLG.h"
#include "query/ui/TREDIDEZE.h"
#include "query/ui/TRulesQueryM.h"
#include "query/ui/TScrollBoxSQL.h"
#include "query/ui/TShowFieldValue_dlg.h"
#include "query/ui/TShowParams.h"
#include "query/ui/TSostituzioniDLG.h"
#include "query/ui/TTCFireign.h"
#include "query/ui/TTableFieldsDlg.h"
#include "query/ui/TTableParamDLG.h"
#include "rules/ui/TAcccettaRecordDlg.h"
#include "rules/ui/TCopyNextRec.h"
#include "rules/ui/TExpressin_dlg.h"
#include "rules/ui/TFormattRegolaDLG.h"
#include "rules/ui/TMacroRegoleDlg.h"
#include "rules/ui/TRegoleAvAcceptPage.h"
#include "rules/ui/TRegoleAvDlg.h"
#include "rules/ui/TRegoleAvFormulaPage.h"
#include "rules/ui/TRegoleAvLookupPage.h"
#include "rules/ui/TReplace_Dlg.h"
#include "rules/ui/TSeparator_DLG.h"
#include "rules/ui/TSetValFisso_DLG.h"
#include "sql/core/TTraslateSQL.h"
#include "sql/ui/TBarraSQL.h"
#include "sql/ui/TConnDefEditor.h"
#include "sql/ui/TSynMemoSQL.h"
#include "sql/ui/TTraslate_Dlg.h"
#include "sql/ui/TTriggerForm.h"
#include "sql/ui/Tchoosedate.h"
#include "tools/core/TGroupTSPCore.h"
#include "tools/core/THistoryQVBrenvale.h"
#include "tools/core/TMultiImportFileCore.h"
#include "tools/ui/TAutoFasi.h"
#include "tools/ui/TCheckJSONDlg.h"
#include "tools/ui/TConfrontaALL.h"
#include "tools/ui/TConfrontaDlg.h"
#include "tools/ui/TCorrispDLG.h"
#include "tools/ui/TDefForm.h"
#include "tools/ui/TDeleteNodeDlg.h"
#include "tools/ui/TEstraiFromDataset.h"
#include "tools/ui/TExportCDCDLG.h"
#include "tools/ui/TExtraiDaFileTxt.h"
#include "tools/ui/TFChangeExt.h"
#include "tools/ui/TFavoritesManager.h"
#include "tools/ui/TGroupTSP.h"
#include "tools/ui/THistory.h"
#include "tools/ui/TJSON_C.h"
#include "tools/ui/TMultiImportFile.h"
#include "tools/ui/TParamEdit.h"
#include "tools/ui/TPrivateTutor.h"
#include "tools/ui/TRestTester.h"
#include "tools/ui/TXML_C.h"
#include "tools/ui/TablePairLists.h"
#include "web/core/TAES256.h"
#include "web/ui/TFileListBoxRest.h"
#include "web/ui/TOaut2Form.h"
#include "web/ui/TParamRequest.h"
#include "web/ui/TProfili_Rest_dlg.h"
#include "widgets/core/TListBoxField.h"
#include "widgets/core/TListBoxLookup.h"
#include "widgets/core/TListBoxRegole.h"
#include "widgets/core/ValueListModel.h"
#include "widgets/ui/FieldListView.h"
#include "widgets/ui/FileBrowserPanel.h"
#include "widgets/ui/ImportLists.h"
#include "widgets/ui/RuleListView.h"
#include "widgets/ui/TListRecent.h"
#include "widgets/ui/TLocateTableDlg.h"
#include "widgets/ui/TMultiProjectImport.h"
#include "widgets/ui/TParamImp.h"
#include "widgets/ui/TPassLock.h"
#include "widgets/ui/TQueryVariabili.h"
#include "widgets/ui/TTreeViewImp.h"
#include "widgets/ui/TUtilityDlg.h"
#include "widgets/ui/TVarPrg.h"
#include "widgets/ui/TWebkeys.h"
#include "widgets/ui/TdlgUpdate.h"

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

// The data grids after a run of the sample: the origin page with its alert
// colours, the destination rows read back, the discarded records; then the
// grid's dialogs on the origin grid.
void showTForm1_Grids(Stage& s)
{
    MainWindow& w = *s.main;
    const Visit& visit = s.visit;
    w.startButton()->click();
    w.GridOrg->SetRulesAlert({ QStringLiteral("CITTA\u0001clRed;clYellow;\u0001")
        + QStringLiteral("7\u0004\u0009\u00040\u00040\u0004\u0009") });
    for (int page : { 1, 2, 4 }) {
        w.projectPages()->setCurrentIndex(page);
        static const char* const names[]
            = { "", "TForm1_GridOrg", "TForm1_DBGridDest", "", "TForm1_DBGridImport1" };
        visit(w, QString::fromLatin1(names[page]));
    }
    w.projectPages()->setCurrentIndex(1);
    w.GridOrg->setCurrentIndex(w.GridOrg->model()->index(0, 1));
    // The blanks shown as dots and the selected column masked ("Demo Campo"), a
    // download half way on the page's bar; then both displays off again.
    w.action(QStringLiteral("Mostraspazicampitesto1"))->trigger();
    w.action(QStringLiteral("Demo"))->trigger();
    w.receiveData(200, 100);
    visit(w, QStringLiteral("TForm1_GridOrg_Demo"));
    w.action(QStringLiteral("Mostraspazicampitesto1"))->trigger();
    w.textDisplay().reset();
    w.downloadBar(0)->hide();
    {
        TFiltroGridDlg dlg(w.GridOrg);
        visit(dlg, QStringLiteral("TFiltroGridDlg"));
    }
    {
        TAlertDlg dlg(w.GridOrg);
        visit(dlg, QStringLiteral("TAlertDlg"));
    }
    if (plat::DataSet* ds = w.GridOrg->dataSet()) {
        {
            TCSVParams dlg(ds->GetFieldNames());
            visit(dlg, QStringLiteral("TCSVParams"));
        }
        {
            TExportToJSON dlg(ds->GetFieldNames());
            visit(dlg, QStringLiteral("TExportToJSON"));
        }
        {
            TFiltroListaDlg dlg;
            dlg.ListDataSet = ds;
            visit(dlg, QStringLiteral("TFiltroListaDlg"));
        }
        {
            TModulGridDB dlg(*ds);
            visit(dlg, QStringLiteral("TModulGridDB"));
        }
        if (ds->FieldCount() > 0) {
            TEditMemo dlg(*ds->Fields(0));
            visit(dlg, QStringLiteral("TEditMemo"));
        }
        {
            TCompleta_DLG dlg;
            dlg.Setup(ds, ds->FieldCount() > 0 ? ds->Fields(0)->FieldName() : QString(), w.GridOrg,
                ds->RecNo());
            visit(dlg, QStringLiteral("TCompleta_DLG"));
        }
        {
            TAnalisiDuplicati_dg dlg(nullptr, w.ImporterOrg, *ds);
            visit(dlg, QStringLiteral("TAnalisiDuplicati_dg"));
        }
        {
            TAddColonneDlg dlg(*w.ImporterOrg, w.GridOrg);
            visit(dlg, QStringLiteral("TAddColonneDlg"));
        }
        {
            TVerticalGrid dlg(nullptr, w.ImportManager1);
            dlg.SetRecordDataSet(ds);
            visit(dlg, QStringLiteral("TVerticalGrid"));
        }
    }
    w.projectPages()->setCurrentIndex(0);
}

} // namespace screenwalk
