// What the rows of the screens walk share: the sample's places, the visitor, and the
// workbench a row of the project scene draws on. Each row's function builds its windows on
// it, in the states and with the sample data it needs, and hands each one to the visitor.
#pragma once

#include "app/screens/ScreenWalk.h"

#include <QString>

class MainWindow;

namespace screenwalk {

struct Stage {
    QString sampleDir; // the sample project's folder
    QString scratchDir; // the profile files and scratch folders the windows write
    QString project; // sampleDir/sample.tsp
    Visit visit;
    // The workbench of the scene: on the home page (Scene::Home) or with the sample project
    // open (Scene::Project); null for the windows that stand alone.
    MainWindow* main = nullptr;
};

// The rows' functions, by the file that holds them (one a window or a group of windows that
// share their sample).
// ScreensHome.cpp
void showTForm1_PHome(Stage& s);
void showTMRUDLG(Stage& s);
void showTProjectSelDLG(Stage& s);
void showTTemplateList(Stage& s);
void showTForm1(Stage& s);
// ScreensAlone.cpp
void showTVarPrg(Stage& s);
void showTQueryVariabili(Stage& s);
void showTdlgUpdate(Stage& s);
void showTWebkeys(Stage& s);
void showTFirebaseDLG(Stage& s);
void showTSchedula_DLG(Stage& s);
void showTSchedulReport(Stage& s);
void showTBanner_dlg(Stage& s);
void showTdlgProxy(Stage& s);
void showTInfoDLG(Stage& s);
void showTSynMemoSQL(Stage& s);
void showTFileListBoxRest(Stage& s);
void showTEditTrack(Stage& s);
// ScreensDbObjects.cpp
void showTFitsParamQV(Stage& s);
void showTShowParams(Stage& s);
void showTShowFieldValue_dlg(Stage& s);
void showTSQLTabDlg(Stage& s);
void showTMappingsave(Stage& s);
void showTScriptDlg(Stage& s);
void showTSeq_dlg(Stage& s);
void showTStoredProcDlg(Stage& s);
void showTTriggerForm(Stage& s);
void showTTraslate_Dlg(Stage& s);
void showTNewFields(Stage& s);
void showTNewTable_dlg(Stage& s);
void showTNewTable_dlgSK(Stage& s);
void showTScriptGen(Stage& s);
void showTScriptFromForm(Stage& s);
void showTSpeedQueryDL(Stage& s);
// ScreensDiagram.cpp
void showTTableFieldsDlg(Stage& s);
void showTScrollBoxSQL(Stage& s);
void showTAddWhileDLG(Stage& s);
void showTListViewSQL(Stage& s);
void showTIntegritaDlg(Stage& s);
// ScreensEndpoints.cpp
void showTSelectDB_DLG(Stage& s);
void showTSelectDB_DLG_Destination(Stage& s);
void showTSelectDB_DLG_Firebase(Stage& s);
void showTReSelectDB_DLG(Stage& s);
void showTReselecTable(Stage& s);
void showTReselecTable_Choose(Stage& s);
void showTSelectNewDBFile(Stage& s);
void showTPrtSchema(Stage& s);
void showTPrintFormDlg(Stage& s);
void showTDisegnaDlg(Stage& s);
void showTChangePathDlg(Stage& s);
void showTChangeDBNameDlg(Stage& s);
void showTFirebaseP_Dlg(Stage& s);
void showTOaut2Form(Stage& s);
void showTParamRequest(Stage& s);
void showTProfili_Rest_dlg(Stage& s);
// ScreensGrids.cpp
void showTForm1_Grids(Stage& s);
// ScreensQuery.cpp
void showTQueryFieldEditorDlg(Stage& s);
void showTTableParamDLG(Stage& s);
void showTParamReplaceDLG(Stage& s);
void showTQueryParam_DLG(Stage& s);
void showTRulesQueryM(Stage& s);
void showTQueryEdiitor_dlg(Stage& s);
void showTQueryList(Stage& s);
void showTListQuerArch(Stage& s);
void showTJOIN_DLG(Stage& s);
void showTSostituzioniDLG(Stage& s);
void showTchoosedate(Stage& s);
// ScreensRules.cpp
void showTForm1_Lists(Stage& s);
void showTTreeViewImp(Stage& s);
void showTFormattRegolaDLG(Stage& s);
void showTLocateTableDlg(Stage& s);
void showTAnalisiDBGriglia(Stage& s);
// ScreensTools.cpp
void showTPrivateTutor(Stage& s);
void showTREDIDEZE(Stage& s);
void showTDeleteNodeDlg(Stage& s);
void showTEditorPrg(Stage& s);
void showTDefForm(Stage& s);
void showTSceltaDB_DLG(Stage& s);
void showTMultiProjectImport(Stage& s);
void showTMultiImportFile(Stage& s);
void showTHistory(Stage& s);
void showTGroupTSP(Stage& s);
void showTAutoFasi(Stage& s);
void showTCorrispDLG(Stage& s);
void showTExportCDCDLG(Stage& s);
void showTFavoritesManager(Stage& s);
void showTJSON_C(Stage& s);
void showTPassLock(Stage& s);
void showTSetPassW(Stage& s);
void showTSetPassW_Current(Stage& s);
void showTCriptaDlg(Stage& s);
void showTRiepologo_dlg(Stage& s);
void showTExploreTable_Dlg(Stage& s);
void showTShowHide_dlg(Stage& s);
void showTConfigDB1(Stage& s);
void showTParamImp(Stage& s);
void showTUtilityDlg(Stage& s);

} // namespace screenwalk
