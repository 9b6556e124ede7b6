// The rows of the screens walk for the data grids after a run and the grid's dialogs.
#include "app/screens/ScreenStage.h"

#include "app/core/GridTextDisplay.h"
#include "app/lib/AppDialogs.h"
#include "app/lib/MainWindow.h"
#include "app/lib/TProjectSelDLG.h"
#include "app/schedule/TSchedula_DLG.h"
#include "connections/core/TRecstructure.h"
#include "connections/ui/TConfigDB1.h"
#include "dbobjects/core/RecordLayoutCore.h"
#include "dbobjects/core/TImportInfo.h"
#include "dbobjects/ui/TNewTable_dlg.h"
#include "dbobjects/ui/TNewTable_dlgSK.h"
#include "dbobjects/ui/TPrintAnalisiDlg.h"
#include "dbobjects/ui/TPrtSchema.h"
#include "dbobjects/ui/TScriptGen.h"
#include "dbobjects/ui/TSeq_dlg.h"
#include "designer/core/TDisegnaDlgCore.h"
#include "designer/ui/TDisegnaDlg.h"
#include "designer/ui/TPrintFormDlg.h"
#include "designer/ui/TStampaNoteDlg.h"
#include "endpoints/core/DataSourceLink.h"
#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/TImporter.h"
#include "endpoints/ui/TEditTrack.h"
#include "engine/core/RunText.h"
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
#include "query/core/QueryEditorPresenter.h"
#include "query/core/QueryFieldRuleCores.h"
#include "query/core/SavedQueryStore.h"
#include "query/core/StoredProcCall.h"
#include "query/core/TAddWhileDLGCore.h"
#include "query/core/TFitsParamQVCore.h"
#include "query/core/TREDIDEZECore.h"
#include "query/core/TTCFireignCore.h"
#include "query/core/TTableFieldsDlgCore.h"
#include "query/ui/TChildQuery.h"
#include "query/ui/TListQuerArch.h"
#include "query/ui/TQueryEdiitor_dlg.h"
#include "query/ui/TShowFieldValue_dlg.h"
#include "rules/ui/TExpressin_dlg.h"
#include "rules/ui/TMacroRegoleDlg.h"
#include "rules/ui/TRegoleAvLookupPage.h"
#include "sql/core/TTraslateSQL.h"
#include "sql/ui/TTraslate_Dlg.h"
#include "tools/ui/TCheckJSONDlg.h"
#include "tools/ui/TFavoritesManager.h"
#include "tools/ui/TParamEdit.h"
#include "tools/ui/TRestTester.h"
#include "web/core/TAES256.h"
#include "widgets/core/TListBoxField.h"
#include "widgets/core/TListBoxLookup.h"
#include "widgets/ui/TUtilityDlg.h"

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
    // The whole row works on the one main window of the stage, so the order of its steps is part
    // of the result: run, alert colours, pages, displays, dialogs, and at the end the page put
    // back.
    MainWindow& w = *s.main;
    const Visit& visit = s.visit;
    // The run fills the grids visited below. Nothing here waits after the click, so the row counts
    // on the rows being there when click returns.
    w.startButton()->click();
    w.GridOrg->SetRulesAlert({ QStringLiteral("CITTA\u0001clRed;clYellow;\u0001")
        + QStringLiteral("7\u0004\u0009\u00040\u00040\u0004\u0009") });
    // The page number is also the index into names: page 2 gives TForm1_DBGridDest. Entries 0 and
    // 3 are empty fillers for pages that are not visited, so a page added to the loop needs its
    // name at that same position.
    for (int page : { 1, 2, 4 }) {
        w.projectPages()->setCurrentIndex(page);
        static const char* const names[]
            = { "", "TForm1_GridOrg", "TForm1_DBGridDest", "", "TForm1_DBGridImport1" };
        // The visit takes the whole main window, not the grid, so the page has to be switched
        // before it.
        visit(w, QString::fromLatin1(names[page]));
    }
    // The loop ends on page 4; the origin page has to be in front again for the next visit.
    w.projectPages()->setCurrentIndex(1);
    // Row 0, column 1 becomes the current cell. This comes before the Demo action, which masks the
    // selected column and so needs one to be chosen.
    w.GridOrg->setCurrentIndex(w.GridOrg->model()->index(0, 1));
    // The blanks shown as dots and the selected column masked ("Demo Campo"), a
    // download half way on the page's bar; then both displays off again.
    w.action(QStringLiteral("Mostraspazicampitesto1"))->trigger();
    w.action(QStringLiteral("Demo"))->trigger();
    // 100 out of 200 puts the bar at 50 percent.
    w.receiveData(200, 100);
    visit(w, QStringLiteral("TForm1_GridOrg_Demo"));
    // The two displays are undone in different ways: the dots by triggering their action a second
    // time, the mask by resetting the text display.
    w.action(QStringLiteral("Mostraspazicampitesto1"))->trigger();
    w.textDisplay().reset();
    // The simulated download stops at half, so the bar is hidden by hand; otherwise it could stay
    // on the page in later visits.
    w.downloadBar(0)->hide();
    {
        // Each dialog lives in its own block and is destroyed before the next one is built, since
        // they share the same grid and data set.
        TFiltroGridDlg dlg(w.GridOrg);
        visit(dlg, QStringLiteral("TFiltroGridDlg"));
    }
    {
        TAlertDlg dlg(w.GridOrg);
        visit(dlg, QStringLiteral("TAlertDlg"));
    }
    // Without a data set the dialogs below are skipped, while the filter and alert windows above
    // are visited anyway. Inside the guard ds can be dereferenced freely.
    if (plat::DataSet* ds = w.GridOrg->dataSet()) {
        {
            // This dialog and the JSON one receive the names of the fields, not the data set
            // itself.
            TCSVParams dlg(ds->GetFieldNames());
            visit(dlg, QStringLiteral("TCSVParams"));
        }
        {
            TExportToJSON dlg(ds->GetFieldNames());
            visit(dlg, QStringLiteral("TExportToJSON"));
        }
        {
            TFiltroListaDlg dlg;
            // The data set is assigned after construction, so it has to be in place before the
            // visit.
            dlg.ListDataSet = ds;
            visit(dlg, QStringLiteral("TFiltroListaDlg"));
        }
        {
            TModulGridDB dlg(*ds);
            visit(dlg, QStringLiteral("TModulGridDB"));
        }
        // The memo editor needs a real field. With no fields Fields(0) must not be dereferenced,
        // so the visit is left out altogether.
        if (ds->FieldCount() > 0) {
            TEditMemo dlg(*ds->Fields(0));
            visit(dlg, QStringLiteral("TEditMemo"));
        }
        {
            TCompleta_DLG dlg;
            // Unlike the memo editor, this window is visited even without fields: the name is then
            // an empty string. Otherwise it starts from the first field and from the record the
            // data set is on.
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
            // Hands over the same data set as the origin grid, so the vertical view shows its
            // fields and values.
            dlg.SetRecordDataSet(ds);
            visit(dlg, QStringLiteral("TVerticalGrid"));
        }
    }
    // Leaves the main window on its first page, whichever one the visits used, so that a later row
    // does not inherit the origin page.
    w.projectPages()->setCurrentIndex(0);
}

} // namespace screenwalk
