// The rows of the screens walk for the SQL library, the project tools, the conversions and the REST
#include "app/screens/ScreenStage.h"
#include "tools/ui/TablePairLists.h"

#include "app/core/GridTextDisplay.h"
#include "app/core/ProgramStart.h"
#include "app/lib/AppDialogs.h"
#include "app/lib/MainWindow.h"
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
#include "dbobjects/ui/TMappingsave.h"
#include "dbobjects/ui/TNewTable_dlg.h"
#include "dbobjects/ui/TNewTable_dlgSK.h"
#include "dbobjects/ui/TPrintAnalisiDlg.h"
#include "dbobjects/ui/TPrtSchema.h"
#include "dbobjects/ui/TScriptDlg.h"
#include "dbobjects/ui/TScriptGen.h"
#include "dbobjects/ui/TSeq_dlg.h"
#include "dbobjects/ui/TStoredProcDlg.h"
#include "designer/core/TDisegnaDlgCore.h"
#include "designer/ui/TDisegnaDlg.h"
#include "designer/ui/TEditorPrg.h"
#include "designer/ui/TPrintFormDlg.h"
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
#include "query/core/TAddHavingDLGCore.h"
#include "query/core/TAddWhileDLGCore.h"
#include "query/core/TCheckListBoxFields.h"
#include "query/core/TFitsParamQVCore.h"
#include "query/core/TLinkTableCore.h"
#include "query/core/TQueryManagerQV.h"
#include "query/core/TREDIDEZECore.h"
#include "query/core/TTCFireignCore.h"
#include "query/core/TTableFieldsDlgCore.h"
#include "query/ui/TAddHavingDLG.h"
#include "query/ui/TAddInTutor.h"
#include "query/ui/TAddToTutorDlg.h"
#include "query/ui/TAddWhileDLG.h"
#include "query/ui/TChildQuery.h"
#include "query/ui/TDocumManuale.h"
#include "query/ui/TEditTutor.h"
#include "query/ui/TJOIN_DLG.h"
#include "query/ui/TLinkTable.h"
#include "query/ui/TListQuerArch.h"
#include "query/ui/TQueryEdiitor_dlg.h"
#include "query/ui/TQueryParam_DLG.h"
#include "query/ui/TREDIDEZE.h"
#include "query/ui/TRulesQueryM.h"
#include "query/ui/TShowFieldValue_dlg.h"
#include "query/ui/TSostituzioniDLG.h"
#include "query/ui/TTCFireign.h"
#include "query/ui/TTableParamDLG.h"
#include "rules/ui/TAcccettaRecordDlg.h"
#include "rules/ui/TCopyNextRec.h"
#include "rules/ui/TExpressin_dlg.h"
#include "rules/ui/TMacroRegoleDlg.h"
#include "rules/ui/TRegoleAvDlg.h"
#include "rules/ui/TRegoleAvLookupPage.h"
#include "rules/ui/TSeparator_DLG.h"
#include "sql/core/TTraslateSQL.h"
#include "sql/ui/TConnDefEditor.h"
#include "sql/ui/TSynMemoSQL.h"
#include "sql/ui/TTraslate_Dlg.h"
#include "sql/ui/TTriggerForm.h"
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
#include "web/core/TAES256.h"
#include "web/ui/TFileListBoxRest.h"
#include "web/ui/TOaut2Form.h"
#include "web/ui/TProfili_Rest_dlg.h"
#include "widgets/core/TListBoxField.h"
#include "widgets/core/TListBoxLookup.h"
#include "widgets/core/TListBoxRegole.h"
#include "widgets/core/ValueListModel.h"
#include "widgets/ui/FileBrowserPanel.h"
#include "widgets/ui/TListRecent.h"
#include "widgets/ui/TMultiProjectImport.h"
#include "widgets/ui/TParamImp.h"
#include "widgets/ui/TPassLock.h"
#include "widgets/ui/TUtilityDlg.h"
#include "widgets/ui/TVarPrg.h"
#include "widgets/ui/TWebkeys.h"

// tester.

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

// Builds a private example library on disk and opens the window on that file. showTREDIDEZE copies
// the same file out of tutor-demo for its own windows, so this function has to run before it, and
// a change of folder or file name here must be made there as well.
void showTPrivateTutor(Stage& s)
{
    const Visit& visit = s.visit;
    const QString& scratchDir = s.scratchDir;
    // Four private examples, the grid showing them all.
    const QString folder = QDir(scratchDir).filePath(QStringLiteral("tutor-demo"));
    const QString file = QDir(folder).filePath(QStringLiteral("PRIVATE.BIN"));
    // A file left by an earlier run would be loaded by loadOrCreate and the four examples added to
    // its rows. Removing it first keeps the library at four; when there is no file, remove just
    // returns false.
    QFile::remove(file);
    plat::MemTable library;
    SqlLibraryTable::loadOrCreate(library, file);
    const struct {
        const char* driver;
        int tipo;
        const char* text;
        const char* description;
        const char* english;
        const char* keys;
    } examples[] = {
        { "SQLite", 1, "SELECT * FROM CLIENTI WHERE CITTA = :CITTA", "Clienti di una città",
            "Customers of a city", "SELECT CLIENTI CITTA" },
        { "PG", 2, "CREATE TRIGGER ordini_ts BEFORE UPDATE ON ORDINI ...",
            "Data di modifica degli ordini", "Change date of the orders", "TRIGGER ORDINI" },
        { "FB", 3, "CREATE SEQUENCE GEN_ORDINI", "Numeratore degli ordini", "Order numbering",
            "SEQUENCE ORDINI" },
        { "MSSQL", 6, "UPDATE ORDINI SET STATO = 'C' WHERE DATA < :DATA",
            "Chiusura degli ordini vecchi", "Closing of old orders", "UPDATE ORDINI STATO" },
    };
    for (const auto& e : examples) {
        // The id is asked for before Append, while no half-filled row is open, and once per turn.
        // Each row is posted before the next turn, so nextId always sees the rows added so far.
        const qint64 id = SqlLibraryTable::nextId(library);
        library.Append();
        library.FieldByName(QStringLiteral("DRIVER"))->setAsString(QString::fromLatin1(e.driver));
        library.FieldByName(QStringLiteral("TIPO"))->setAsInteger(e.tipo);
        // The text and the description are read as UTF-8 because the literals may hold accented
        // letters: the à of città takes two bytes and would turn into two characters if read as
        // Latin-1. The columns read as Latin-1 hold plain ASCII here.
        library.FieldByName(QStringLiteral("TESTO"))->setAsString(QString::fromUtf8(e.text));
        library.FieldByName(QStringLiteral("DESCRIZIONE"))
            ->setAsString(QString::fromUtf8(e.description));
        library.FieldByName(QStringLiteral("DESCRIZIONE_EN"))
            ->setAsString(QString::fromLatin1(e.english));
        library.FieldByName(QStringLiteral("CHIAVI"))->setAsString(QString::fromLatin1(e.keys));
        library.FieldByName(QStringLiteral("ID"))->setValue(id);
        library.Post();
    }
    // The window is given the file's path and not this table, so the rows have to be on disk
    // before FormShow.
    SqlLibraryTable::save(library, file);
    TPrivateTutor dlg;
    dlg.FormShow(file);
    visit(dlg, QStringLiteral("TPrivateTutor"));
}

void showTREDIDEZE(Stage& s)
{
    const Visit& visit = s.visit;
    const QString& scratchDir = s.scratchDir;
    // The SQL example library on the shipped examples and the private ones above:
    // browsing the queries, a shared row current; then the user's own examples.
    const QString folder = QDir(scratchDir).filePath(QStringLiteral("library-demo"));
    // The folder is rebuilt on every run. The order matters: QFile::copy neither creates folders
    // nor overwrites a file, so the old tree goes first, mkpath then makes the folder together
    // with PRIVATE, and the copy comes last. If the source file is missing, copy returns false and
    // PRIVATE stays empty.
    QDir(folder).removeRecursively();
    QDir().mkpath(QDir(folder).filePath(QStringLiteral("PRIVATE")));
    QFile::copy(QDir(scratchDir).filePath(QStringLiteral("tutor-demo/PRIVATE.BIN")),
        QDir(folder).filePath(QStringLiteral("PRIVATE/PRIVATE.BIN")));
    {
        TREDIDEZE dlg(0, 0);
        dlg.Core().Folder = folder;
        dlg.FormShow();
        // Moves the query on by one row, so the visit shows a row other than the first as current.
        // The folder has to be set before FormShow, and the query is moved only after it.
        dlg.Core().FDQuery1().Next();
        visit(dlg, QStringLiteral("TREDIDEZE"));
    }
    {
        // A second window with other constructor arguments shows the user's own examples. The
        // first one is closed by then, since each has its own block, so the two never work on the
        // folder together.
        TREDIDEZE dlg(1, TREDIDEZECore::ShowAllItem);
        dlg.Core().Folder = folder;
        dlg.FormShow();
        visit(dlg, QStringLiteral("TREDIDEZE-private"));
    }
    const QString privateFile = QDir(folder).filePath(QStringLiteral("PRIVATE/PRIVATE.BIN"));
    {
        TAddToTutorDlg dlg(QStringLiteral("SELECT * FROM ORDINI\nWHERE DATA_UPDATE IS NULL"));
        dlg.FormShow(privateFile);
        // The description is typed after FormShow, so nothing done while the window loads can
        // replace it. The next window follows the same order.
        dlg.Memo1->setPlainText(QStringLiteral("Ordini mai aggiornati"));
        visit(dlg, QStringLiteral("TAddToTutorDlg"));
    }
    {
        TAddInTutor dlg;
        dlg.FormShow(privateFile);
        dlg.DBMemo1->setText(QStringLiteral("SELECT COUNT(*) FROM CLIENTI"));
        visit(dlg, QStringLiteral("TAddInTutor"));
    }
    {
        TEditTutor dlg;
        dlg.SetValues(4, QStringLiteral("CREATE PROCEDURE "), QStringLiteral("FB"));
        visit(dlg, QStringLiteral("TEditTutor"));
    }
}

// No deletion is run here: the fields and the two log lines are written by hand and no button
// handler is called, so the window looks as it would after a deletion without any connection being
// needed.
void showTDeleteNodeDlg(Stage& s)
{
    const Visit& visit = s.visit;
    // Prefilled from a destination's settings, after a deletion.
    TDeleteNodeDlg dlg;
    dlg.eApiKey->setText(QStringLiteral("AIzaSyDemo-Key"));
    dlg.eDatabaseURL->setText(QStringLiteral("https://vendite-demo.firebaseio.com"));
    dlg.Edit1->setText(QStringLiteral("clienti/2024"));
    dlg.Email->setText(QStringLiteral("mario.rossi@example.com"));
    // The notice is set as a placeholder, which Qt shows only while the field is empty. The
    // field's own text therefore stays empty, and nothing reading it would take the notice for a
    // password.
    dlg.Edit7->setPlaceholderText(plat::txt("TFirebaseDLG_PasswordSaved", "(password salvata)"));
    dlg.Memo1->appendPlainText(plat::txt("TDeleteNodeDlg_SignedIn", "Accesso riuscito"));
    dlg.Memo1->appendPlainText(QStringLiteral("Success delete clienti/2024"));
    visit(dlg, QStringLiteral("TDeleteNodeDlg"));
}

void showTEditorPrg(Stage& s)
{
    MainWindow& w = *s.main;
    const Visit& visit = s.visit;
    const QString& project = s.project;
    const QString& scratchDir = s.scratchDir;
    // The project editor on a copy of the sample, its phase shown; then the panel
    // that switches the destination to a remote table, with its defaults.
    const QString copy = QDir(scratchDir).filePath(QStringLiteral("editor-demo.tsp"));
    // QFile::copy refuses to overwrite, so a copy left by an earlier run has to go first. The
    // editor then works on the copy, and the changes below do not reach the sample project.
    QFile::remove(copy);
    QFile::copy(project, copy);
    TEditorPrg dlg(w.shell().settingsFile());
    dlg.LoadProjectFile(copy);
    visit(dlg, QStringLiteral("TEditorPrg"));
    // The handlers are called directly, in this order, on the window already visited. The
    // catalogue name is typed after both, so it is the last value written to that field.
    dlg.CambiaDestinazioneinREST1Click(1);
    dlg.Button10Click();
    dlg.ECatalogoRest->setText(QStringLiteral("VENDITE"));
    visit(dlg, QStringLiteral("TEditorPrg_REST"));
}

void showTDefForm(Stage& s)
{
    MainWindow& w = *s.main;
    const Visit& visit = s.visit;
    // The REST-connector settings with the defaults and a generated stream key.
    TAES256 cipher;
    cipher.SetKeyCert(QStringLiteral("screens"));
    TDefForm dlg(cipher, w.shell().settingsFile());
    dlg.Button5Click();
    dlg.Button7Click();
    visit(dlg, QStringLiteral("TDefForm"));
}

void showTSceltaDB_DLG(Stage& s)
{
    MainWindow& w = *s.main;
    const Visit& visit = s.visit;
    const QString& sampleDir = s.sampleDir;
    TSceltaDB_DLG dlg(
        w.ImporterDest, QDir(sampleDir).filePath(QStringLiteral("anagrafica.xlsx")), true);
    visit(dlg, QStringLiteral("TSceltaDB_DLG"));
}

void showTMultiProjectImport(Stage& s)
{
    MainWindow& w = *s.main;
    const Visit& visit = s.visit;
    // Three phases, the last one left out, half-way through the second.
    TImportManager& pm = *w.ImportManager1;
    // The new phases go into the main window's own manager, so they are still there when this
    // function returns. Clienti is made active again after the additions, so code that runs later
    // does not find one of the empty new phases active.
    pm.NewImport(QStringLiteral("Ordini"));
    pm.NewImport(QStringLiteral("Fornitori"));
    pm.AttivaSubProject(QStringLiteral("Clienti"));
    TMultiProjectImport dlg(pm, false);
    dlg.show();
    // Positions count from zero, so 2 is the third phase, Fornitori, added last. No import is
    // started: the bars are set by hand, the second at 1 out of 3 for one finished phase, the
    // first at 40 for the phase in progress.
    dlg.Core().SetChecked(2, false);
    dlg.ProgressBar1->setValue(40);
    dlg.ProgressBar2->setRange(0, 3);
    dlg.ProgressBar2->setValue(1);
    visit(dlg, QStringLiteral("TMultiProjectImport"));
}

void showTMultiImportFile(Stage& s)
{
    const Visit& visit = s.visit;
    // The data files of a fixed-layout origin, the third left out, the destination
    // to be emptied first.
    TMultiImportFile dlg(
        { QStringLiteral("CLIENTI_2024_01.TXT"), QStringLiteral("CLIENTI_2024_02.TXT"),
            QStringLiteral("CLIENTI_2024_03.TXT"), QStringLiteral("CLIENTI_2024_04.TXT") });
    // Position 2 is the third name, CLIENTI_2024_03.TXT. The list holds names only, and no such
    // files are created here. Button3Click is called as a plain function, in place of a press on
    // the button.
    dlg.Core().SetChecked(2, false);
    dlg.Button3Click();
    visit(dlg, QStringLiteral("TMultiImportFile"));
}

void showTHistory(Stage& s)
{
    const Visit& visit = s.visit;
    const QString& project = s.project;
    const QString& scratchDir = s.scratchDir;
    // Three history copies of a project of the scratch folder, made a moment apart.
    const QString folder = QDir(scratchDir).filePath(QStringLiteral("history-demo"));
    // mkpath succeeds when the folder is already there and leaves its contents alone, so only
    // Vendite.tsp itself is replaced on a new run.
    QDir().mkpath(folder);
    const QString copy = QDir(folder).filePath(QStringLiteral("Vendite.tsp"));
    QFile::remove(copy);
    QFile::copy(project, copy);
    THistoryQVBrenvale history;
    for (int i = 0; i < 3; ++i) {
        history.History(copy);
        // The pause puts at least five milliseconds between one history copy and the next, so that
        // no two are made at the same instant. The window is created only after the loop, when all
        // three copies have been made.
        QThread::msleep(5);
    }
    THistory dlg(copy);
    dlg.ListBox1->setCurrentRow(0);
    visit(dlg, QStringLiteral("THistory"));
}

void showTGroupTSP(Stage& s)
{
    MainWindow& w = *s.main;
    const Visit& visit = s.visit;
    const QString& project = s.project;
    const QString& sampleDir = s.sampleDir;
    // A group of the sample and a second project, the second left out, half-way
    // through a run.
    TGroupTSP dlg(w.ImportManager1);
    // The group gets two project paths: position 0 is the sample, which becomes the current row,
    // and position 1 is ordini.tsp, which is left out.
    dlg.Core().Add({ project, QDir(sampleDir).filePath(QStringLiteral("ordini.tsp")) });
    dlg.Core().SetChecked(1, false);
    dlg.ListBox1->setCurrentIndex(dlg.Core().index(0));
    // The run is only imitated: the bar stands at 1 of 3 and the label is a fixed text, not taken
    // from the project's path, so it would have to be changed by hand if the sample were renamed.
    dlg.ProgressBar1->setRange(0, 3);
    dlg.ProgressBar1->setValue(1);
    dlg.Label2->setText(QStringLiteral("Process..sample.tsp"));
    visit(dlg, QStringLiteral("TGroupTSP"));
}

void showTAutoFasi(Stage& s)
{
    MainWindow& w = *s.main;
    const Visit& visit = s.visit;
    // The wizard and the comparisons over the sample's origin folder and database,
    // one destination table left out.
    TImportManager& pm = *w.ImportManager1;
    TImporter* org = w.ImporterOrg;
    // Opens the origin table only when no dataset is there yet, so a table that is already open is
    // left as it is. DataSource is tested first because dataSet() must not be called through a
    // null pointer. showTShowHide_dlg uses the same check.
    if (!org->DataSource || !org->DataSource->dataSet())
        org->OpenTableR(org->TableName, -1);
    TAutoFasi wizard(pm);
    // A list widget returns null for a row it does not have, so the count is checked before
    // item(1) is used. With a single destination table the wizard is visited with that table as it
    // stands.
    if (wizard.Lists->clTabelleDest->count() > 1)
        wizard.Lists->clTabelleDest->item(1)->setCheckState(Qt::Unchecked);
    visit(wizard, QStringLiteral("TAutoFasi"));
    TConfrontaDlg compare(pm);
    // The box is ticked before ConfrontaClick so that the comparison runs with the option on. In
    // the window for all tables below, the box is ticked as well but no comparison is started.
    compare.CheckBox1->setChecked(true);
    compare.ConfrontaClick();
    visit(compare, QStringLiteral("TConfrontaDlg"));
    TConfrontaALL all(pm);
    all.CheckBox1->setChecked(true);
    visit(all, QStringLiteral("TConfrontaALL"));
}

void showTCorrispDLG(Stage& s)
{
    MainWindow& w = *s.main;
    const Visit& visit = s.visit;
    // Correspondences of the customers by name, keyed on their ID, table built.
    TImporter* dest = w.ImporterDest;
    bool isMemory = false;
    // isMemory is filled in by GetDB and is not used afterwards. Unlike the check on the origin in
    // showTAutoFasi, this one also looks at Active(), so a dataset that exists but is closed leads
    // to OpenTableR too.
    plat::DataSet* destData = dest->GetDB(isMemory);
    if (!destData || !destData->Active())
        dest->OpenTableR(dest->TableName, -1);
    TCorrispDLG dlg(*w.ImportManager1);
    // Each entry is a pair of field names joined by a plus sign, and here both halves are the
    // same. The name pair goes into LRegole and the key pair into LCRegole, with the table name
    // beside them, all before Button7Click makes use of them.
    dlg.LRegole->addItem(QStringLiteral("NOME+NOME"));
    dlg.LCRegole->addItem(QStringLiteral("ID+ID"));
    dlg.Edit1->setText(QStringLiteral("clienti"));
    visit(dlg, QStringLiteral("TCorrispDLG"));
    // The window is visited twice, before and after the table is built, so the first visit must
    // stay ahead of this call.
    dlg.Button7Click();
    dlg.CheckBox1->setChecked(true);
    visit(dlg, QStringLiteral("TCorrispDLG-table"));
}

void showTExportCDCDLG(Stage& s)
{
    MainWindow& w = *s.main;
    const Visit& visit = s.visit;
    const QString& scratchDir = s.scratchDir;
    // The bulk export of the destination as delimited text.
    TExportCDCDLG dlg(*w.ImporterDest);
    // Index 2 picks the third format in the box. The folder is typed as text and no export is
    // started, so this function writes nothing to the scratch folder itself.
    dlg.ComboBox1->setCurrentIndex(2);
    dlg.DirectoryListBox1->setText(scratchDir);
    visit(dlg, QStringLiteral("TExportCDCDLG"));
}

void showTFavoritesManager(Stage& s)
{
    MainWindow& w = *s.main;
    const Visit& visit = s.visit;
    const QString& project = s.project;
    const QString& sampleDir = s.sampleDir;
    // Two favourites, in a list of the favourites' own structure.
    plat::MemTable favourites;
    // coStructure copies the columns without the records, so the favourites kept by the shell are
    // neither shown nor changed. The values appended below go by position and must keep the order
    // of those columns.
    favourites.CopyDataSet(w.shell().favourites().table(), plat::coStructure);
    favourites.AppendRecord(
        { QStringLiteral("sample.tsp"), project, QStringLiteral("CSV"), QStringLiteral("SQLLite"),
            sampleDir, QDir(sampleDir).filePath(QStringLiteral("sample.sqlite")) });
    favourites.AppendRecord(
        { QStringLiteral("ordini.tsp"), QDir(sampleDir).filePath(QStringLiteral("ordini.tsp")),
            QStringLiteral("FB"), QStringLiteral("PG"), QStringLiteral("127.0.0.1:/srv/ordini.fdb"),
            QStringLiteral("magazzino") });
    // Appending leaves the cursor on the last record, so it is put back on the first before the
    // window opens on the table.
    favourites.First();
    TFavoritesManager dlg(favourites);
    visit(dlg, QStringLiteral("TFavoritesManager"));
}

void showTJSON_C(Stage& s)
{
    const Visit& visit = s.visit;
    const QString& scratchDir = s.scratchDir;
    // The conversion tools on files of the scratch folder: a JSON document as a table
    // and drilled into, an XML document, a JSON file checked, table files listed for
    // a new extension, the lines of a delimited file extracted.
    const QString folder = QDir(scratchDir).filePath(QStringLiteral("conversioni"));
    QDir().mkpath(folder);
    // Writes one file in the demo folder and returns its full path, replacing any earlier content.
    // The path comes back even when the file could not be opened, so the result does not show
    // whether the write succeeded. The file is closed when f goes out of scope, before the caller
    // uses the path.
    const auto write = [&folder](const char* name, const QByteArray& bytes) {
        QFile f(QDir(folder).filePath(QString::fromLatin1(name)));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
        return f.fileName();
    };
    // The two orders differ on purpose of the demo: both hold a nested cliente object, but righe
    // has one line in the first and is an empty array in the second.
    const QString json = write("ordini.json",
        R"([{"numero": 101, "cliente": {"nome": "Anna Rossi", "citta": "Roma"}, )"
        R"("righe": [{"articolo": "A12", "qta": 2}]}, {"numero": 102, "cliente": )"
        R"({"nome": "Bruno Bianchi", "citta": "Milano"}, "righe": []}])");
    // The second customer has no nome, so its objects do not all share the same keys. The path is
    // not kept, because the file is only met through its folder.
    write("clienti.json",
        R"([{"id": 1, "attivo": true, "nome": "Anna"}, )"
        R"({"id": 2, "attivo": false}])");
    const QString xml = write("clienti.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><clienti><cliente><codice>C01</codice>"
        "<nome>Anna Rossi</nome><citta>Roma</citta></cliente><cliente><codice>C02</codice>"
        "<nome>Bruno Bianchi</nome><citta>Milano</citta></cliente></clienti>");
    // Fields are separated by semicolons because the amounts use a decimal comma, as in 120,50;
    // with commas as separators each amount would fall into two fields.
    const QString csv = write("movimenti.csv",
        "CODICE;DESCRIZIONE;IMPORTO\r\nV01;Vendita banco;120,50\r\nA01;Acquisto "
        "merce;80,00\r\n"
        "V02;Vendita online;45,90\r\n");
    write("storico.txt", "x");
    {
        TJSON_C form;
        form.resize(1180, 720);
        form.show();
        form.Browser->SetDirectory(folder);
        // The file is opened after the form is shown and its browser set to the folder. The three
        // visits that follow use this one form and change only the page in front.
        form.OpenFile(json, true);
        visit(form, QStringLiteral("TJSON_C"));
        form.PageControl1->setCurrentWidget(form.TabSheet2);
        visit(form, QStringLiteral("TJSON_C_DataSet"));
        form.PageControl1->setCurrentWidget(form.Test);
        // cliente is the key of the nested object in each order of ordini.json, so the search text
        // must change if that key does.
        form.Edit3->setText(QStringLiteral("cliente"));
        visit(form, QStringLiteral("TJSON_C_Test"));
    }
    {
        TXML_C form;
        form.resize(1180, 720);
        form.show();
        form.Browser->SetDirectory(folder);
        form.OpenFile(xml, true);
        visit(form, QStringLiteral("TXML_C"));
        form.PageControl1->setCurrentWidget(form.TabSheet2);
        visit(form, QStringLiteral("TXML_C_DataSet"));
    }
    {
        TCheckJSONDlg dlg;
        dlg.Load(QDir(folder).filePath(QStringLiteral("ordini.json")));
        visit(dlg, QStringLiteral("TCheckJSONDlg"));
    }
    {
        TFChangeExt dlg;
        dlg.SetDirectory(folder);
        // The extensions are only typed in and no rename is started, so ordini.json and
        // clienti.json keep the names the blocks around this one use.
        dlg.A1->setText(QStringLiteral("json"));
        dlg.A2->setText(QStringLiteral("jsn"));
        visit(dlg, QStringLiteral("TFChangeExt"));
    }
    {
        TExtraiDaFileTxt dlg;
        dlg.SetFileName(csv);
        // In movimenti.csv the letter V occurs only in the V01 and V02 lines; the heading and the
        // A01 line have none in either case. A search for it therefore has two lines to find and
        // two to leave out.
        dlg.Cerca->setText(QStringLiteral("V"));
        dlg.AvviaClick();
        visit(dlg, QStringLiteral("TExtraiDaFileTxt"));
    }
    {
        // Called before the tester is constructed, so that the recent list is already installed
        // when the form is built.
        installRestRecentList();
        TRestTester form;
        form.resize(1280, 760);
        form.show();
        form.SetBrowserFolder(folder);
        form.URL->setCurrentText(QStringLiteral("https://api.example.com/v1/ordini/{id}"));
        form.body->setText(QStringLiteral("{\n  \"cliente\": \"Anna Rossi\"\n}"));
        // The address is read back from the box, so the check works on exactly the text the form
        // shows. It contains the segment {id}, which gives the check something to find. The grid
        // is adjusted only after the header parameter has been added as well.
        form.Core().CheckUrlSegments(form.URL->currentText());
        form.Core().AddParam(
            QStringLiteral("HEADER"), QStringLiteral("Accept"), QStringLiteral("application/json"));
        form.DBGrid2->Optimize();
        // The response body and its headers are typed in by hand. Nothing in this block sends a
        // request, so the visits need no network.
        form.Memo1->setText(QStringLiteral("[{\"numero\": 101, \"cliente\": \"Anna Rossi\"}, "
                                           "{\"numero\": 102, \"cliente\": \"Bruno Bianchi\"}]"));
        form.MHader->setPlainText(QStringLiteral("Status=200 OK\nContent-Type=application/json"));
        visit(form, QStringLiteral("TRestTester"));
        form.PageControl1->setCurrentIndex(1);
        form.PageControl2->setCurrentIndex(1);
        visit(form, QStringLiteral("TRestTester_Params"));
        form.PageControl1->setCurrentIndex(2);
        form.cboAutorize->setCurrentIndex(6);
        // Changing a combo box's index from code does not emit activated, the signal Qt keeps for
        // a choice made by the user. The handler is therefore called by hand once the new index is
        // in place.
        form.cboAutorizeClick();
        form.PageControl2->setCurrentIndex(2);
        visit(form, QStringLiteral("TRestTester_OAuth2"));
        form.PageControl1->setCurrentIndex(3);
        form.PageControl2->setCurrentIndex(3);
        visit(form, QStringLiteral("TRestTester_Connessione"));
        // Each record gives the method, the address and a description, in the order of the table's
        // columns. Both are added before Button14Click, so the handler finds them in the table.
        form.Core().tbl_URLList().AppendRecord(
            { QStringLiteral("GET"), QStringLiteral("https://api.example.com/v1/ordini"),
                QStringLiteral("Elenco degli ordini") });
        form.Core().tbl_URLList().AppendRecord(
            { QStringLiteral("DELETE"), QStringLiteral("https://api.example.com/v1/ordini/{id}"),
                QStringLiteral("Elimina un ordine") });
        form.Button14Click();
        visit(form, QStringLiteral("TRestTester_ApiList"));
        {
            // This is the tester's own parameter table and not a copy, so the edit window has to
            // close before the form does, which the inner block ensures. First() makes the first
            // parameter the current record for it.
            plat::MemTable& params = form.Core().tblParam();
            params.First();
            TParamEdit dlg(params);
            visit(dlg, QStringLiteral("TParamEdit"));
        }
    }
    {
        TEstraiFromDataset dlg;
        dlg.ResponseText = QStringLiteral("{\"nome\": \"fattura.pdf\", \"file\": \"JVBERi0=\"}");
        // These are the two keys of the response text above; the names have to be kept in step
        // with it.
        dlg.ResultFields = { QStringLiteral("nome"), QStringLiteral("file") };
        visit(dlg, QStringLiteral("TEstraiFromDataset"));
    }
}

void showTPassLock(Stage& s)
{
    MainWindow& w = *s.main;
    const Visit& visit = s.visit;
    TPassLock dlg(*w.ImportManager1);
    dlg.Edit1->setText(QStringLiteral("segreta"));
    visit(dlg, QStringLiteral("TPassLock"));
}

void showTSetPassW(Stage& s)
{
    MainWindow& w = *s.main;
    const Visit& visit = s.visit;
    TSetPassW dlg(*w.ImportManager1);
    dlg.Edit1->setText(QStringLiteral("segreta"));
    visit(dlg, QStringLiteral("TSetPassW"));
}

// A project with a password: the current one is asked first, and a wrong
// one makes the box wait.
void showTSetPassW_Current(Stage& s)
{
    MainWindow& w = *s.main;
    const Visit& visit = s.visit;
    TImportManager& pm = *w.ImportManager1;
    // The password is set before the window is built on the manager, so the window opens for a
    // project that already has one. A different text is then entered and Edit3Confirm called
    // directly, which leads to the refused state that is visited.
    pm.SetProjectPassword(QStringLiteral("segreta"));
    TSetPassW dlg(pm);
    dlg.show();
    dlg.Edit3->setText(QStringLiteral("sbagliata"));
    dlg.Edit3Confirm();
    visit(dlg, QStringLiteral("TSetPassW_Current"));
    // The manager belongs to the main window and is used by other functions here, so the password
    // set above must not outlast this one.
    pm.SetProjectPassword(QString());
}

void showTCriptaDlg(Stage& s)
{
    const Visit& visit = s.visit;
    TCriptaDlg dlg(true);
    visit(dlg, QStringLiteral("TCriptaDlg"));
}

void showTRiepologo_dlg(Stage& s)
{
    const Visit& visit = s.visit;
    // The lines go in pairs, a phase's summary followed by its time. The figures are made up but
    // agree with each other: 3 and 3 with 0 for Clienti, and 12 as 11 plus 1 for Ordini.
    TRiepologo_dlg dlg({ runtext::summaryLine(QStringLiteral("Clienti"), 3, 3, 0, 0, 0, 0, 0),
        QStringLiteral("Time:00:00:01.250"),
        runtext::summaryLine(QStringLiteral("Ordini"), 12, 11, 1, 0, 0, 0, 0),
        QStringLiteral("Time:00:00:02.031") });
    visit(dlg, QStringLiteral("TRiepologo_dlg"));
}

void showTExploreTable_Dlg(Stage& s)
{
    MainWindow& w = *s.main;
    const Visit& visit = s.visit;
    // The sample's origin table in the viewer, the text column searched.
    TImporter* org = w.ImporterOrg;
    TExploreTable_Dlg dlg;
    // The manager is a plain member set after construction, so it has to be assigned before
    // OpenFrom. The field to select is given before show() for the same reason: it must be in
    // place when the window appears.
    dlg.ImportManager = w.ImportManager1;
    dlg.OpenFrom(*org, org->TableName);
    dlg.FieldToSelect = QStringLiteral("CITTA");
    dlg.show();
    dlg.CheckBox1->setChecked(true);
    dlg.SearchBox1->setText(QStringLiteral("o"));
    visit(dlg, QStringLiteral("TExploreTable_Dlg"));
    {
        // The search window works on the viewer's table and so lives in a block inside the
        // viewer's lifetime. Column and text are set before Button2Click runs the search, and the
        // visit shows the window after it.
        TTrovaDlg find(dlg.Table());
        find.ComboBox2->setCurrentText(QStringLiteral("CITTA"));
        find.Edit2->setText(QStringLiteral("o"));
        find.Button2Click();
        visit(find, QStringLiteral("TTrovaDlg"));
    }
}

void showTShowHide_dlg(Stage& s)
{
    MainWindow& w = *s.main;
    const Visit& visit = s.visit;
    TImporter* org = w.ImporterOrg;
    if (!org->DataSource || !org->DataSource->dataSet())
        org->OpenTableR(org->TableName, -1);
    TShowHide_dlg dlg(*org);
    if (dlg.Items->rowCount() > 1)
        dlg.Items->item(1)->setCheckState(Qt::Unchecked);
    visit(dlg, QStringLiteral("TShowHide_dlg"));
    TRecstructure links;
    // Takes the origin's data source after the check above has had the chance to open the table.
    // The structure is declared before the window built on it and so outlives it.
    links.DataSource = org->DataSource;
    links.Importer = org;
    TRecstructureDlg restructure(links);
    restructure.Button1Click();
    visit(restructure, QStringLiteral("TRecstructureDlg"));
}

void showTConfigDB1(Stage& s)
{
    const Visit& visit = s.visit;
    const QString& scratchDir = s.scratchDir;
    TRemoteDBConfig config;
    // This is the name of an environment variable, not a path. The variable is set to a folder
    // under the scratch directory before the window is built, so profiles are looked for there and
    // not among the user's own. It stays set for the rest of the process.
    config.EnviromentPath = QStringLiteral("CALPURNA_SCREENS_PROFILE_BASE");
    qputenv("CALPURNA_SCREENS_PROFILE_BASE",
        QDir(scratchDir).filePath(QStringLiteral("profiles")).toUtf8());
    TConfigDB1 dlg(config, nullptr);
    dlg.setWindowTitle(plat::txt("TConfigDB1.Caption", "Configurazione connessione"));
    // The settings are given as key=value lines and only displayed; no connection is opened in
    // this function.
    dlg.setLines({ QStringLiteral("DriverID=PG"), QStringLiteral("Database=magazzino"),
        QStringLiteral("User_Name=mario"), QStringLiteral("Password=segreta"),
        QStringLiteral("Server=127.0.0.1") });
    visit(dlg, QStringLiteral("TConfigDB1"));
}

void showTParamImp(Stage& s)
{
    const Visit& visit = s.visit;
    TParamImp dlg;
    TParamImpCore options;
    // The options are filled in on a separate object and handed over in one call, so both have to
    // be set before SetOptions.
    options.DisableOptimize = true;
    options.LineFilter = QStringLiteral("CLI");
    dlg.SetOptions(options);
    visit(dlg, QStringLiteral("TParamImp"));
}

void showTUtilityDlg(Stage& s)
{
    const Visit& visit = s.visit;
    // A tax-product file's table: its fields in the field box.
    plat::MemTable tax;
    tax.FieldDefs().Add(QStringLiteral("NUMERO"), plat::FieldType::ftInteger);
    tax.FieldDefs().Add(QStringLiteral("CODICE"), plat::FieldType::ftString, 10);
    // Creates the columns without adding a record, which is enough here because the window is
    // visited for the field names. The table is declared before the dialog that points to it, so
    // it is destroyed after it.
    tax.CreateDataSet();
    TUtilityDlg dlg(&tax);
    dlg.ProgressBar1->setRange(0, 3);
    dlg.ProgressBar1->setValue(1);
    visit(dlg, QStringLiteral("TUtilityDlg"));
}

} // namespace screenwalk
