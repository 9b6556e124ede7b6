// The rows of the screens walk for the small windows that need no project.
#include "app/screens/ScreenStage.h"

#include "app/core/GridTextDisplay.h"
#include "app/core/ProgramStart.h"
#include "app/lib/AppDialogs.h"
#include "app/lib/TBanner_dlg.h"
#include "app/lib/TInfoDLG.h"
#include "app/lib/TPanelUpdate.h"
#include "app/lib/TProjectSelDLG.h"
#include "app/lib/TTemplateList.h"
#include "app/lib/TdlgProxy.h"
#include "app/schedule/TSchedulReport.h"
#include "app/schedule/TSchedula_DLG.h"
#include "connections/core/TRecstructure.h"
#include "connections/ui/TConfigDB1.h"
#include "connections/ui/TFirebaseP_Dlg.h"
#include "dbobjects/core/RecordLayoutCore.h"
#include "dbobjects/core/TImportInfo.h"
#include "dbobjects/ui/TNewTable_dlg.h"
#include "dbobjects/ui/TNewTable_dlgSK.h"
#include "dbobjects/ui/TPrintAnalisiDlg.h"
#include "dbobjects/ui/TPrtSchema.h"
#include "dbobjects/ui/TScriptGen.h"
#include "dbobjects/ui/TSeq_dlg.h"
#include "designer/core/TDisegnaDlgCore.h"
#include "designer/ui/TEditorPrg.h"
#include "designer/ui/TPrintFormDlg.h"
#include "designer/ui/TStampaNoteDlg.h"
#include "endpoints/core/DataSourceLink.h"
#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/TImporter.h"
#include "endpoints/core/TRemoteDBConfig.h"
#include "endpoints/ui/TEditTrack.h"
#include "grid/core/TAnalisiDataSetCore.h"
#include "grid/core/TRaggruppaSelectCore.h"
#include "grid/ui/TAnalisiDBGriglia.h"
#include "grid/ui/TAnalisiDataSet.h"
#include "grid/ui/TAnalisiDuplicati_dg.h"
#include "grid/ui/TAnalisiFormDLG.h"
#include "grid/ui/TCompleta_DLG.h"
#include "grid/ui/TDBGridImport.h"
#include "grid/ui/TEditMemo.h"
#include "grid/ui/TExploreTable_Dlg.h"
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
#include "query/ui/TScrollBoxSQL.h"
#include "query/ui/TShowFieldValue_dlg.h"
#include "query/ui/TSostituzioniDLG.h"
#include "rules/ui/TExpressin_dlg.h"
#include "rules/ui/TMacroRegoleDlg.h"
#include "sql/core/TTraslateSQL.h"
#include "sql/ui/TBarraSQL.h"
#include "sql/ui/TSynMemoSQL.h"
#include "sql/ui/TTraslate_Dlg.h"
#include "tools/ui/TCheckJSONDlg.h"
#include "tools/ui/TFavoritesManager.h"
#include "tools/ui/TParamEdit.h"
#include "tools/ui/TRestTester.h"
#include "web/core/TAES256.h"
#include "web/ui/TFileListBoxRest.h"
#include "widgets/core/TListBoxField.h"
#include "widgets/core/TListBoxLookup.h"
#include "widgets/core/ValueListModel.h"
#include "widgets/ui/TQueryVariabili.h"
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

// Runs in the Alone scene, where the walk sets `s.main` to null, so nothing here may use the
// workbench. The window is a local object: it is destroyed on return, and a visitor must finish
// with it inside the `visit` call and keep no pointer to it.
void showTVarPrg(Stage& s)
{
    const Visit& visit = s.visit;
    TVarPrg dlg;
    dlg.CheckBox1->setChecked(true);
    // One variable a line, as NAME=value. The lines go in before `visit`, because the visitor may
    // take its picture during that call.
    dlg.Values().setLines({ QStringLiteral("ANNO=2024"),
        QStringLiteral("CARTELLA=/srv/dati/clienti"), QStringLiteral("SEDE=Roma") });
    visit(dlg, QStringLiteral("TVarPrg"));
}

void showTQueryVariabili(Stage& s)
{
    const Visit& visit = s.visit;
    TQueryVariabili dlg;
    // Here the names carry a leading colon, unlike the plain names given to `TVarPrg`. The dates
    // are text with the day first, as 31/12/2024 shows.
    dlg.Values().setLines({ QStringLiteral(":DAL=01/01/2024"), QStringLiteral(":AL=31/12/2024") });
    visit(dlg, QStringLiteral("TQueryVariabili"));
}

void showTdlgUpdate(Stage& s)
{
    const Visit& visit = s.visit;
    TdlgUpdate dlg;
    dlg.LInfo->setText(QStringLiteral("Update Ordini"));
    // The range comes first because QProgressBar ignores a value outside its current range. With 0
    // to 3, the value 2 draws the bar two thirds full, at 66%.
    dlg.ProgressBar1->setRange(0, 3);
    dlg.ProgressBar1->setValue(2);
    visit(dlg, QStringLiteral("TdlgUpdate"));
}

void showTWebkeys(Stage& s)
{
    const Visit& visit = s.visit;
    // The second argument names two entries of the field list, joined by a semicolon; "id" differs
    // in case from the list's "ID".
    TWebkeys dlg({ QStringLiteral("ID"), QStringLiteral("Codice"), QStringLiteral("Nome"),
                     QStringLiteral("Citta"), QStringLiteral("Cap") },
        QStringLiteral("id;Codice"), nullptr);
    // Of the five field names only "Citta" contains "ci", and only when case is ignored.
    dlg.SearchBox1->setText(QStringLiteral("ci"));
    visit(dlg, QStringLiteral("TWebkeys"));
}

void showTFirebaseDLG(Stage& s)
{
    const Visit& visit = s.visit;
    TFirebaseDLG dlg;
    visit(dlg, QStringLiteral("TFirebaseDLG"));
}

void showTSchedula_DLG(Stage& s)
{
    const Visit& visit = s.visit;
    const QString& project = s.project;
    TSchedula_DLG dlg;
    // Must be set before `visit`, since the visitor is the one that shows the dialog. This row
    // never closes the dialog itself, but a visitor that does so reaches `done()`, which saves the
    // list to the user's schedule file.
    dlg.ProgettoAttivo = project;
    visit(dlg, QStringLiteral("TSchedula_DLG"));
}

void showTSchedulReport(Stage& s)
{
    const Visit& visit = s.visit;
    TSchedulReport dlg;
    visit(dlg, QStringLiteral("TSchedulReport"));
}

void showTBanner_dlg(Stage& s)
{
    const Visit& visit = s.visit;
    TBanner_dlg banner;
    visit(banner, QStringLiteral("TBanner_dlg"));
}

void showTdlgProxy(Stage& s)
{
    const Visit& visit = s.visit;
    TdlgProxy dlg;
    visit(dlg, QStringLiteral("TdlgProxy"));
}

void showTInfoDLG(Stage& s)
{
    const Visit& visit = s.visit;
    // Created only to supply the version text for the dialog; the panel itself is not handed to
    // the visitor.
    TPanelUpdate panel;
    TInfoDLG dlg(panel.CurVersion(), ProgramStart::helpText());
    visit(dlg, QStringLiteral("TInfoDLG"));
}

void showTSynMemoSQL(Stage& s)
{
    const Visit& visit = s.visit;
    // The SQL editor with its bar, sample SQL highlighted and the field list open.
    QWidget host;
    // The host is the top-level window that gets pictured. It owns the layout, bar and editor
    // created below with `new`, so its destructor frees them and they must not be deleted
    // separately.
    host.resize(760, 420);
    auto* layout = new QVBoxLayout(&host);
    auto* bar = new TBarraSQL(&host);
    auto* memo = new TSynMemoSQL(&host);
    layout->addWidget(bar);
    layout->addWidget(memo);
    // Ties the bar to this editor; sharing a parent and a layout only places the two together.
    bar->SetSynMemo(memo);
    memo->setText(QStringLiteral(
        "-- customers with their orders\nSELECT c.ID, c.NOME, COUNT(o.N) AS \"Ordini\"\n"
        "FROM CUSTOMERS c\nLEFT JOIN ORDERS o ON (o.CUSTOMER = c.ID)\n"
        "WHERE c.CITTA = 'Roma' AND o.DATA > '2024-03-07'\nGROUP BY c.ID, c.NOME\n"));
    memo->FitTable(QStringList { QStringLiteral("CUSTOMERS"), QStringLiteral("ORDERS") });
    memo->SetCurrentTable(QStringLiteral("CUSTOMERS"));
    // The list is passed below by pointer. As a local of the function it outlives both that call
    // and the visit, so the pointer stays valid while the window is in use.
    const QStringList fields { QStringLiteral("ID"), QStringLiteral("NOME"),
        QStringLiteral("CITTA"), QStringLiteral("DATA") };
    memo->Core().FitFieldTable(nullptr, memo->Core().FieldProposal, &fields);
    memo->AddFunction(
        QStringLiteral("Maiuscolo"), QStringLiteral("UPPER(x)"), QStringLiteral("testo"));
    // Unlike the other windows built here, this one is already visible when the visitor receives
    // it, because the field list is opened on a shown editor. Processing the pending events lets
    // the layout give the bar and editor their sizes first.
    host.show();
    QCoreApplication::processEvents();
    memo->setCursorPosition(2, 5);
    memo->ShowFieldList();
    visit(host, QStringLiteral("TSynMemoSQL"));
}

void showTFileListBoxRest(Stage& s)
{
    const Visit& visit = s.visit;
    // The REST tester's request files with their method badges.
    QTemporaryDir restDir;
    // Five names begin with an HTTP method (delete, get, patch, post, put); "readme.rest" begins
    // with none and covers that case.
    for (const char* name : { "delete_order.rest", "get_customers.rest", "patch_item.rest",
             "post_order.rest", "put_price.rest", "readme.rest" }) {
        QFile f(QDir(restDir.path()).filePath(QString::fromLatin1(name)));
        // Opening for writing creates the file, and nothing is written to it, so the name alone
        // can tell the request's method. The destructor of `f` closes it at the end of each pass.
        f.open(QIODevice::WriteOnly);
    }
    // Declared after `restDir`, so it is destroyed first: the temporary folder and its files are
    // removed only once the list is gone.
    TFileListBoxRest list;
    list.setMask(QStringLiteral("*.rest"));
    list.setDirectory(restDir.path());
    list.resize(260, 150);
    visit(list, QStringLiteral("TFileListBoxRest"));
}

// A record layout of the sample's folder; the editor reads it at once.
void showTEditTrack(Stage& s)
{
    // A `plat::Error` from building the editor ends only this row, and the walk goes on. The visit
    // is inside the block too, so the same error thrown by the visitor is also reported as a skip;
    // other exception types pass through.
    try {
        const QString layout = QDir(s.sampleDir).filePath(QStringLiteral("tracciato.ttd"));
        TEditTrack dlg(nullptr, layout);
        s.visit(dlg, QStringLiteral("TEditTrack"));
    } catch (const plat::Error& e) {
        // The temporary stream flushes when it is destroyed at the end of the statement, so the
        // message is written out at once.
        QTextStream(stderr) << "skipped TEditTrack: " << e.message() << "\n";
    }
}

} // namespace screenwalk
