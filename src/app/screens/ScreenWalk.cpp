// The windows of the screens tool, built one after the other on the sample project: the
// table of rows and the walk over it.
#include "app/screens/ScreenWalk.h"

#include "app/lib/MainWindow.h"
#include "app/screens/ScreenStage.h"

#include <QDir>

#include <memory>

namespace screenwalk {

const std::vector<Row>& rows()
{
    static const std::vector<Row> table = {
        // The workbench's home page and the windows it opens.
        { "TForm1", Scene::Home, &showTForm1_PHome },
        { "TMRUDLG", Scene::Home, &showTMRUDLG },
        { "TProjectSelDLG", Scene::Home, &showTProjectSelDLG },
        { "TTemplateList", Scene::Home, &showTTemplateList },
        // The workbench with the sample project open: its lists and rule windows.
        { "TForm1", Scene::Project, &showTForm1 },
        { "TRegoleAvDlg TMacroRegoleDlg TReplace_Dlg TSeparator_DLG TSetValFisso_DLG "
          "TExpressin_dlg TAcccettaRecordDlg TCopyNextRec TActionStartDlg",
            Scene::Project, &showTForm1_Lists },
        { "TTreeViewImp", Scene::Project, &showTTreeViewImp },
        { "TFormattRegolaDLG", Scene::Project, &showTFormattRegolaDLG },
        { "TLocateTableDlg", Scene::Project, &showTLocateTableDlg },
        { "TAnalisiDBGriglia TAnalisiFormDLG TPrintAnalisiDlg ReportPreview TRaggruppa_Select",
            Scene::Project, &showTAnalisiDBGriglia },
        // The launcher of an analysis opens the two analysis windows above; it has no
        // window of its own.
        { "TAnalisiDataSet", Scene::Project, nullptr,
            "the launcher of the analysis windows TAnalisiDBGriglia and TAnalisiFormDLG" },
        // The data grids after a run, and the grid's dialogs.
        { "TFiltroGridDlg TAlertDlg TCSVParams TExportToJSON TFiltroListaDlg TModulGridDB "
          "TEditMemo TCompleta_DLG TAnalisiDuplicati_dg TAddColonneDlg TVerticalGrid",
            Scene::Project, &showTForm1_Grids },
        // The selection and connection windows on the sample's endpoints, the prints and
        // the schema designer.
        { "TSelectDB_DLG", Scene::Project, &showTSelectDB_DLG },
        { "TSelectDB_DLG", Scene::Project, &showTSelectDB_DLG_Destination },
        { "TSelectDB_DLG", Scene::Project, &showTSelectDB_DLG_Firebase },
        { "TReSelectDB_DLG", Scene::Project, &showTReSelectDB_DLG },
        { "TReselecTable", Scene::Project, &showTReselecTable },
        { "TReselecTable", Scene::Project, &showTReselecTable_Choose },
        { "TSelectNewDBFile", Scene::Project, &showTSelectNewDBFile },
        { "TPrtSchema", Scene::Project, &showTPrtSchema },
        { "TPrintFormDlg", Scene::Project, &showTPrintFormDlg },
        { "TDisegnaDlg TStampaNoteDlg", Scene::Project, &showTDisegnaDlg },
        { "TChangePathDlg", Scene::Project, &showTChangePathDlg },
        { "TChangeDBNameDlg", Scene::Project, &showTChangeDBNameDlg },
        { "TFirebaseP_Dlg", Scene::Project, &showTFirebaseP_Dlg },
        { "TOaut2Form", Scene::Project, &showTOaut2Form },
        { "TParamRequest", Scene::Project, &showTParamRequest },
        { "TProfili_Rest_dlg", Scene::Project, &showTProfili_Rest_dlg },
        // The parameter forms and the database-object windows on the sample's destination.
        { "TFitsParamQV", Scene::Project, &showTFitsParamQV },
        { "TShowParams", Scene::Project, &showTShowParams },
        { "TShowFieldValue_dlg", Scene::Project, &showTShowFieldValue_dlg },
        { "TSQLTabDlg", Scene::Project, &showTSQLTabDlg },
        { "TMappingsave", Scene::Project, &showTMappingsave },
        { "TScriptDlg", Scene::Project, &showTScriptDlg },
        { "TSeq_dlg", Scene::Project, &showTSeq_dlg },
        { "TStoredProcDlg", Scene::Project, &showTStoredProcDlg },
        { "TTriggerForm TTriggWizardDlg", Scene::Project, &showTTriggerForm },
        { "TTraslate_Dlg TConnDefEditor", Scene::Project, &showTTraslate_Dlg },
        { "TNewFields TModifyFieldTypeDlg TNewIndex", Scene::Project, &showTNewFields },
        { "TNewTable_dlg", Scene::Project, &showTNewTable_dlg },
        { "TNewTable_dlgSK", Scene::Project, &showTNewTable_dlgSK },
        { "TScriptGen", Scene::Project, &showTScriptGen },
        { "TScriptFromForm", Scene::Project, &showTScriptFromForm },
        { "TSpeedQueryDL", Scene::Project, &showTSpeedQueryDL },
        // The SQL library, the project tools, the conversions and the REST tester.
        { "TPrivateTutor", Scene::Project, &showTPrivateTutor },
        { "TREDIDEZE TAddToTutorDlg TAddInTutor TEditTutor", Scene::Project, &showTREDIDEZE },
        { "TDeleteNodeDlg", Scene::Project, &showTDeleteNodeDlg },
        { "TEditorPrg", Scene::Project, &showTEditorPrg },
        { "TDefForm", Scene::Project, &showTDefForm },
        { "TSceltaDB_DLG", Scene::Project, &showTSceltaDB_DLG },
        { "TMultiProjectImport", Scene::Project, &showTMultiProjectImport },
        { "TMultiImportFile", Scene::Project, &showTMultiImportFile },
        { "THistory", Scene::Project, &showTHistory },
        { "TGroupTSP", Scene::Project, &showTGroupTSP },
        { "TAutoFasi TConfrontaDlg TConfrontaALL", Scene::Project, &showTAutoFasi },
        { "TCorrispDLG", Scene::Project, &showTCorrispDLG },
        { "TExportCDCDLG", Scene::Project, &showTExportCDCDLG },
        { "TFavoritesManager", Scene::Project, &showTFavoritesManager },
        { "TJSON_C TXML_C TCheckJSONDlg TFChangeExt TExtraiDaFileTxt TRestTester TParamEdit "
          "TEstraiFromDataset",
            Scene::Project, &showTJSON_C },
        { "TPassLock", Scene::Project, &showTPassLock },
        { "TSetPassW", Scene::Project, &showTSetPassW },
        { "TSetPassW", Scene::Project, &showTSetPassW_Current },
        { "TCriptaDlg", Scene::Project, &showTCriptaDlg },
        { "TRiepologo_dlg", Scene::Project, &showTRiepologo_dlg },
        { "TExploreTable_Dlg TTrovaDlg", Scene::Project, &showTExploreTable_Dlg },
        { "TShowHide_dlg TRecstructureDlg", Scene::Project, &showTShowHide_dlg },
        { "TConfigDB1", Scene::Project, &showTConfigDB1 },
        { "TConfigDB", Scene::Project, nullptr,
            "not pictured yet: the remote-table settings of an endpoint" },
        { "TQueryLocale", Scene::Project, nullptr,
            "not pictured yet: the local query of an endpoint's statements" },
        { "TParamImp", Scene::Project, &showTParamImp },
        { "TUtilityDlg", Scene::Project, &showTUtilityDlg },
        // The small windows that need no project.
        { "TVarPrg", Scene::Alone, &showTVarPrg },
        { "TQueryVariabili", Scene::Alone, &showTQueryVariabili },
        { "TdlgUpdate", Scene::Alone, &showTdlgUpdate },
        { "TWebkeys", Scene::Alone, &showTWebkeys },
        { "TFirebaseDLG", Scene::Alone, &showTFirebaseDLG },
        { "TSchedula_DLG", Scene::Alone, &showTSchedula_DLG },
        { "TSchedulReport", Scene::Alone, &showTSchedulReport },
        { "TBanner_dlg", Scene::Alone, &showTBanner_dlg },
        { "TdlgProxy", Scene::Alone, &showTdlgProxy },
        { "TInfoDLG", Scene::Alone, &showTInfoDLG },
        { "TSynMemoSQL", Scene::Alone, &showTSynMemoSQL },
        { "TFileListBoxRest", Scene::Alone, &showTFileListBoxRest },
        // The query diagram, the schema canvas, the condition dialogs, the object tree and
        // the integrity windows, each on a sample of its own.
        { "TTableFieldsDlg", Scene::Alone, &showTTableFieldsDlg },
        { "TScrollBoxSQL", Scene::Alone, &showTScrollBoxSQL },
        { "TAddWhileDLG TAddHavingDLG", Scene::Alone, &showTAddWhileDLG },
        { "TListViewSQL", Scene::Alone, &showTListViewSQL },
        { "TIntegritaDlg TDocumentaDlg TDocumManuale", Scene::Alone, &showTIntegritaDlg },
        // The query rule dialogs, the query editor and its lists, and the join windows.
        { "TQueryFieldEditorDlg TFunc_sql_dlg TCastFieldForm TParamsAddDlg", Scene::Alone,
            &showTQueryFieldEditorDlg },
        { "TTableParamDLG", Scene::Alone, &showTTableParamDLG },
        { "TParamReplaceDLG", Scene::Alone, &showTParamReplaceDLG },
        { "TQueryParam_DLG", Scene::Alone, &showTQueryParam_DLG },
        { "TRulesQueryM", Scene::Alone, &showTRulesQueryM },
        { "TQueryEdiitor_dlg TChildQuery", Scene::Alone, &showTQueryEdiitor_dlg },
        { "TQueryList", Scene::Alone, &showTQueryList },
        { "TListQuerArch", Scene::Alone, &showTListQuerArch },
        { "TJOIN_DLG TTCFireign TLinkTable TListRuleSQL", Scene::Alone, &showTJOIN_DLG },
        { "TSostituzioniDLG", Scene::Alone, &showTSostituzioniDLG },
        { "Tchoosedate", Scene::Alone, &showTchoosedate },
        { "TEditTrack", Scene::Alone, &showTEditTrack,
            "the sample project holds no record layout yet" },
    };
    return table;
}

void walk(const QString& sampleDir, const QString& scratchDir, const Visit& visit)
{
    Stage stage { sampleDir, scratchDir, QDir(sampleDir).filePath(QStringLiteral("sample.tsp")),
        visit, nullptr };
    for (const Scene scene : { Scene::Home, Scene::Project, Scene::Alone }) {
        // A workbench of its own for each scene that stands on one, gone before the next.
        std::unique_ptr<MainWindow> main;
        if (scene != Scene::Alone)
            main = std::make_unique<MainWindow>();
        stage.main = main.get();
        for (const Row& row : rows())
            if (row.scene == scene && row.show)
                row.show(stage);
    }
}

} // namespace screenwalk
