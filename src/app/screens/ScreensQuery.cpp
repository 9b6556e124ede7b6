// The rows of the screens walk for the query rule dialogs, the query editor and its lists, and the
#include "app/screens/ScreenStage.h"

#include "app/core/GridTextDisplay.h"
#include "app/lib/AppDialogs.h"
#include "app/lib/MainWindow.h"
#include "app/lib/TMRUDLG.h"
#include "app/lib/TProjectSelDLG.h"
#include "app/lib/TdlgProxy.h"
#include "app/schedule/TSchedulReport.h"
#include "app/schedule/TSchedula_DLG.h"
#include "connections/core/TRecstructure.h"
#include "connections/ui/TConfigDB1.h"
#include "connections/ui/TFirebaseP_Dlg.h"
#include "connections/ui/TSelectDB_DLG.h"
#include "dbobjects/core/RecordLayoutCore.h"
#include "dbobjects/core/TImportInfo.h"
#include "dbobjects/ui/TMappingsave.h"
#include "dbobjects/ui/TNewTable_dlg.h"
#include "dbobjects/ui/TNewTable_dlgSK.h"
#include "dbobjects/ui/TPrintAnalisiDlg.h"
#include "dbobjects/ui/TPrtSchema.h"
#include "dbobjects/ui/TScriptGen.h"
#include "dbobjects/ui/TSeq_dlg.h"
#include "designer/core/TDisegnaDlgCore.h"
#include "designer/ui/TDisegnaDlg.h"
#include "designer/ui/TEditorPrg.h"
#include "designer/ui/TPrintFormDlg.h"
#include "designer/ui/TStampaNoteDlg.h"
#include "endpoints/core/DataSourceLink.h"
#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/TImporter.h"
#include "endpoints/ui/TEditTrack.h"
#include "engine/core/TMultiProjectImportCore.h"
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
#include "platform/widgets/QtUi.h"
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
#include "query/core/TAddWhileDLGCore.h"
#include "query/core/TFitsParamQVCore.h"
#include "query/core/TLinkTableCore.h"
#include "query/core/TQueryManagerQV.h"
#include "query/core/TREDIDEZECore.h"
#include "query/core/TTCFireignCore.h"
#include "query/core/TTableFieldsDlgCore.h"
#include "query/ui/QueryExecDialogs.h"
#include "query/ui/TAddToTutorDlg.h"
#include "query/ui/TAddWhileDLG.h"
#include "query/ui/TCastFieldForm.h"
#include "query/ui/TChildQuery.h"
#include "query/ui/TDocumManuale.h"
#include "query/ui/TFitsParamQV.h"
#include "query/ui/TFunc_sql_dlg.h"
#include "query/ui/TJOIN_DLG.h"
#include "query/ui/TLinkTable.h"
#include "query/ui/TListQuerArch.h"
#include "query/ui/TListRuleSQL.h"
#include "query/ui/TPanelQV.h"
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
#include "query/ui/TSostituzioniDLG.h"
#include "query/ui/TTCFireign.h"
#include "query/ui/TTableParamDLG.h"
#include "rules/ui/TExpressin_dlg.h"
#include "rules/ui/TMacroRegoleDlg.h"
#include "rules/ui/TRegoleAvDlg.h"
#include "rules/ui/TRegoleAvLookupPage.h"
#include "rules/ui/TReplace_Dlg.h"
#include "sql/core/TTraslateSQL.h"
#include "sql/ui/TSynMemoSQL.h"
#include "sql/ui/TTraslate_Dlg.h"
#include "sql/ui/Tchoosedate.h"
#include "tools/core/TGroupTSPCore.h"
#include "tools/core/TMultiImportFileCore.h"
#include "tools/ui/TAutoFasi.h"
#include "tools/ui/TCheckJSONDlg.h"
#include "tools/ui/TConfrontaALL.h"
#include "tools/ui/TDeleteNodeDlg.h"
#include "tools/ui/TExportCDCDLG.h"
#include "tools/ui/TFChangeExt.h"
#include "tools/ui/TFavoritesManager.h"
#include "tools/ui/THistory.h"
#include "tools/ui/TParamEdit.h"
#include "tools/ui/TPrivateTutor.h"
#include "tools/ui/TRestTester.h"
#include "tools/ui/TablePairLists.h"
#include "web/core/TAES256.h"
#include "web/ui/TParamRequest.h"
#include "web/ui/TProfili_Rest_dlg.h"
#include "widgets/core/TListBoxField.h"
#include "widgets/core/TListBoxLookup.h"
#include "widgets/core/ValueListModel.h"
#include "widgets/ui/FileBrowserPanel.h"
#include "widgets/ui/TListRecent.h"
#include "widgets/ui/TUtilityDlg.h"

// join windows.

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

// Writes a small table to a temporary folder, gives it to a query model through an importer of its
// own, and pictures four dialogs over it. Each dialog has its own block, so it is gone before
// ClearAll empties the model it refers to. The folder is declared first and so is removed last,
// after the model and the importer have been destroyed.
void showTQueryFieldEditorDlg(Stage& s)
{
    const Visit& visit = s.visit;
    // The rule dialogs of a query on a table with a few cities: the calculated field built
    // on the city's values, an aggregate of the amount, the CAST of the date.
    QTemporaryDir tables;
    // This table serves only to produce the file. The model never receives the object, just the
    // file name CLIENTI.bin, looked up in the folder that origin.PathDatabase names.
    plat::MemTable t;
    t.FieldDefs().Add(QStringLiteral("CITY"), plat::FieldType::ftString, 20);
    t.FieldDefs().Add(QStringLiteral("IMPORTO"), plat::FieldType::ftInteger);
    t.FieldDefs().Add(QStringLiteral("DATA"), plat::FieldType::ftDate);
    t.CreateDataSet();
    // The cities hold a duplicate and an apostrophe on purpose of coverage: Rome comes twice, and
    // the quote in O'Hara is the character that closes a string in SQL. The amount and the date
    // are the same in all four rows.
    for (const char* city : { "Rome", "O'Hara", "Milano", "Rome" })
        t.AppendRecord({ QString::fromUtf8(city), 10, QDate(2024, 3, 5) });
    // The storage format, the .bin extension and the BIN type passed to AddTable have to agree;
    // change one and the other two must follow.
    t.SaveToFile(QDir(tables.path()).filePath(QStringLiteral("CLIENTI.bin")),
        plat::MemTable::StorageFormat::sfBinary);
    TImporter origin;
    origin.PathDatabase = tables.path();
    TQueryManagerQV model;
    // The model keeps a plain pointer to the importer, which is why origin is declared before it
    // and outlives it. With no parent query here, the model is made its own root.
    model.Importer = &origin;
    model.RootManager = &model;
    model.AddTable(QStringLiteral("MEM"), QStringLiteral("BIN"), QStringLiteral("CLIENTI.bin"), 0,
        false, {}, {}, false);
    // The dialogs look the table up by the name the model gave it, which need not equal the file
    // name, so it is read back. front() needs at least one table window, so this line depends on
    // AddTable having added one.
    const QString table = model.GetFormTable().front()->TableName;
    model.SetActiveWin(table);
    {
        TQueryFieldEditorDlg dlg(model);
        dlg.core().TableName = table;
        dlg.core().FieldName = QStringLiteral("CITY");
        // The table and field have to be in the core before this call, because StartNew is given
        // no arguments and can only work from what the core already holds.
        dlg.StartNew();
        visit(dlg, QStringLiteral("TQueryFieldEditorDlg"));
    }
    {
        TFunc_sql_dlg dlg(model);
        dlg.core().TableName = table;
        dlg.core().FieldName = QStringLiteral("IMPORTO");
        dlg.core().Expression = QStringLiteral("A.IMPORTO");
        dlg.Start();
        visit(dlg, QStringLiteral("TFunc_sql_dlg"));
    }
    {
        TCastFieldForm dlg;
        dlg.TableName = table;
        dlg.FieldName = QStringLiteral("DATA");
        // This form gets no model in its constructor, unlike the other three dialogs. Whatever
        // depends on the model, the table's qualifier and the field name made valid for SQL, is
        // therefore worked out here and handed over before Start.
        dlg.Qualifier = QueryFieldRules::CastQualifier(model, table, QString());
        dlg.QuotedField = model.CheckValidFieldName(dlg.FieldName);
        dlg.Start();
        visit(dlg, QStringLiteral("TCastFieldForm"));
        // The menu is pictured without being popped up, so it is given the size its entries ask
        // for by hand.
        dlg.PopupMenu1->adjustSize();
        visit(*dlg.PopupMenu1, QStringLiteral("TCastFieldForm_PopupMenu1"));
    }
    {
        TParamsAddDlg dlg(model);
        dlg.ListBox1->setCurrentRow(0);
        visit(dlg, QStringLiteral("TParamsAddDlg"));
    }
    // Runs while the importer and the files still exist, and after the last dialog on the model
    // has closed.
    model.ClearAll(true);
}

void showTTableParamDLG(Stage& s)
{
    const Visit& visit = s.visit;
    // The second argument repeats one of the three names in the list, so the dialog starts from a
    // table it can also find among its choices.
    TTableParamDLG dlg(
        { QStringLiteral("CLIENTI"), QStringLiteral("CLIENTI_2024"), QStringLiteral("ORDINI") },
        QStringLiteral("CLIENTI"));
    visit(dlg, QStringLiteral("TTableParamDLG"));
}

void showTParamReplaceDLG(Stage& s)
{
    const Visit& visit = s.visit;
    TParamReplaceDLG dlg(QStringLiteral("ANNO >= 2023"));
    // The constructor received the condition with 2023; this field gets the same one with 2024, so
    // the picture shows two texts that differ in a single year.
    dlg.Edit2->setText(QStringLiteral("ANNO >= 2024"));
    visit(dlg, QStringLiteral("TParamReplaceDLG"));
}

void showTQueryParam_DLG(Stage& s)
{
    const Visit& visit = s.visit;
    TQueryParam_DLG dlg(-1, nullptr);
    dlg.Ename->setText(QStringLiteral("DAL"));
    // Combo rows count from 0, so this chooses the third entry and relies on the constructor
    // having filled at least three.
    dlg.cboParams->setCurrentIndex(2);
    dlg.CheckBox2->setChecked(true);
    visit(dlg, QStringLiteral("TQueryParam_DLG"));
}

void showTRulesQueryM(Stage& s)
{
    const Visit& visit = s.visit;
    // A fresh project, separate from the one the main window holds, so nothing done here touches
    // the workbench. It is declared before the dialog because the dialog is built on a reference
    // to it.
    TImportManager project;
    TRulesQueryM dlg(project);
    // The names are put in by hand because no project file is opened. addItems appends, so index 1
    // means P_UPD as long as the combo was empty before.
    dlg.ComboBox2->addItems({ QStringLiteral("CARICA_ORDINI"), QStringLiteral("P_UPD") });
    dlg.ComboBox2->setCurrentIndex(1);
    dlg.Memo1->setText(QStringLiteral("SELECT *\nFROM LOG_ORDINI\nWHERE ESITO <> 'OK'"));
    visit(dlg, QStringLiteral("TRulesQueryM"));
}

namespace {

// The query editor on a small shop: three tables linked on the diagram, the text they
// make, the query variables, two results tiled, the saved-query list and the archive.
struct ShopEditor {
    // Members are destroyed from the last to the first, and this order counts on it: the editor
    // goes while its importer still exists, the importer before the connection, and the connection
    // before the folder that holds shop.db. Keep the folder first when adding members.
    QTemporaryDir dbDir;
    plat::Connection shop;
    TImporter origin;
    TQueryEdiitor_dlg editor;
    QueryEditorOpening opening;
};

// The shop's tables and rows, and the editor opened on them with three tables linked.
// Docks the parameter form as the workbench does; every other question as nobody answers it.
class DockingUi : public plat::HeadlessUi {
public:
    // The query dialogs are registered with the private Qt side only, so a request reaches them
    // just when runDialog passes it on.
    DockingUi() { registerQueryExecDialogs(m_qt); }
    DialogResult runDialog(const QString& name, const QVariantMap& inputs) override
    {
        // Both conditions are needed. TFitsParamQV with a "dock" input goes to the real Qt form;
        // the same name without "dock", or another dialog name, gets the headless answer, so the
        // walk does not stop at a window waiting for a user.
        if (name == QStringLiteral("TFitsParamQV") && inputs.contains(QStringLiteral("dock")))
            return m_qt.runDialog(name, inputs);
        return HeadlessUi::runDialog(name, inputs);
    }

private:
    // Never installed as the current Ui; it lives inside this object and ends with it, so forms it
    // has made should be gone before the object is replaced.
    plat::QtUi m_qt;
};

void openShopEditor(ShopEditor& e)
{
    QTemporaryDir& dbDir = e.dbDir;
    TImporter& origin = e.origin;
    TQueryEdiitor_dlg& editor = e.editor;
    QueryEditorOpening& opening = e.opening;
    // The importer borrows the connection owned by ShopEditor; showTQueryEdiitor_dlg takes the
    // pointer back at the end.
    origin.Connection = &e.shop;
    origin.MasterDriver = QStringLiteral("CON");
    origin.TipoFile = QStringLiteral("SQLite");
    origin.Connection->setDriverName(QStringLiteral("SQLite"));
    // Set before Open, since SQLite opens, and if need be creates, the file named here. It lies in
    // the temporary folder, so every run starts from an empty database.
    origin.Connection->setParamValue(
        QStringLiteral("Database"), QDir(dbDir.path()).filePath(QStringLiteral("shop.db")));
    origin.Connection->Open();
    // Tables come before their rows. The four amounts are what later pictures filter on: 120, 80,
    // 45 and 300 for orders 10 to 13. A minimum of 80 keeps orders 10, 11 and 13; a minimum of 100
    // keeps 10 and 13. Changing an amount changes those results.
    for (const char* sql : { "CREATE TABLE CITTA (ID INTEGER PRIMARY KEY, NOME VARCHAR(40))",
             "CREATE TABLE CLIENTI (ID INTEGER PRIMARY KEY, NOME VARCHAR(40), CITTA INTEGER)",
             "CREATE TABLE ORDINI (N INTEGER PRIMARY KEY, CLIENTE INTEGER, IMPORTO INTEGER)",
             "INSERT INTO CITTA VALUES (1, 'Roma'), (2, 'Milano')",
             "INSERT INTO CLIENTI VALUES (1, 'Rossi', 1), (2, 'Bianchi', 2), (3, 'Verdi', 1)",
             "INSERT INTO ORDINI VALUES (10, 1, 120), (11, 2, 80), (12, 3, 45), (13, 1, 300)" })
        origin.Connection->ExecSQL(QString::fromLatin1(sql));
    // Has to follow the CREATE statements, as a list of names read earlier would lack the three
    // tables.
    origin.GetTableNames();
    // The opening is kept in ShopEditor and not as a local because pictureNestedEditor opens its
    // second editor from the same values, and so on the same importer and connection.
    opening.Importer = &origin;
    opening.MasterDriver = origin.MasterDriver;
    opening.TipoFile = origin.TipoFile;
    editor.Open(opening);
    editor.resize(1280, 820);
    editor.StartUp();
    TQueryManagerQV& m = editor.QueryManagerQV1();
    m.AddTable(QStringLiteral("CON"), QString(), QStringLiteral("ORDINI"), 0, false, {},
        QStringLiteral("20;20;185;130"), false);
    m.AddTable(QStringLiteral("CON"), QString(), QStringLiteral("CLIENTI"), 0, false, {},
        QStringLiteral("300;60;185;130"), false);
    m.AddTable(QStringLiteral("CON"), QString(), QStringLiteral("CITTA"), 0, false, {},
        QStringLiteral("580;20;185;110"), false);
    // Adds an inner join straight to the model's rules, under a key made of both ends. The first
    // call below gives the key ORDINI.CLIENTE.CLIENTI.ID. The key includes the fields, so two
    // joins between the same tables on different fields get different keys.
    const auto link = [&m](const char* t1, const char* f1, const char* t2, const char* f2) {
        tRuleQuery r(trqInnerJoin, QString::fromLatin1(t1), QString::fromLatin1(f1), {}, {}, {});
        r.Table2 = QString::fromLatin1(t2);
        r.Field2 = QString::fromLatin1(f2);
        m.Rules.Insert(QStringLiteral("%1.%2.%3.%4").arg(r.Table, r.Field, r.Table2, r.Field2), r);
    };
    link("ORDINI", "CLIENTE", "CLIENTI", "ID");
    // CITTA is both a column of CLIENTI and a table, so the key reads CLIENTI.CITTA.CITTA.ID: the
    // first CITTA is the column, the second the table.
    link("CLIENTI", "CITTA", "CITTA", "ID");
    // Sets each box either way, so earlier ticks do not survive. From the columns created above
    // this leaves IMPORTO ticked in ORDINI and NOME in both CLIENTI and CITTA, while the ID and
    // link columns stay clear.
    for (const auto& w : m.GetFormTable())
        for (FieldCheck& f : w->CheckListBox1)
            f.Checked = f.Name == QLatin1String("NOME") || f.Name == QLatin1String("IMPORTO");
    // The joins and ticks were written directly into the model's data, without the clicks that
    // would normally announce them, so the schema and the rules are brought up to date here, after
    // the last change.
    m.UpdateSchema(true);
    m.InvalidateSchema();
    m.CreateRules(false);
}

// The side panel's recent query files: two saved from the editor, a text file beside;
// returns their folder.
QString saveRecentQueries(ShopEditor& e)
{
    QTemporaryDir& dbDir = e.dbDir;
    TQueryEdiitor_dlg& editor = e.editor;
    QString queries = dbDir.filePath(QStringLiteral("Query"));
    // The folder must exist before the files below are saved into it.
    QDir().mkpath(queries);
    for (const auto& [name, sql] :
        { std::pair { "Clienti di Roma", "SELECT NOME FROM CLIENTI WHERE CITTA = 1;" },
            { "Ordini per cliente",
                "SELECT CLIENTI.NOME, ORDINI.IMPORTO FROM ORDINI INNER JOIN CLIENTI ON "
                "ORDINI.CLIENTE = CLIENTI.ID;" } }) {
        // The query's name is set before each save, and the same name makes the file: the first
        // pass writes "Clienti di Roma.qrsv" in the Query folder.
        editor.presenter().FileQueryName = QString::fromLatin1(name);
        editor.presenter().SaveQueryFileAs(
            queries + u'/' + QString::fromLatin1(name) + QStringLiteral(".qrsv"),
            QString::fromLatin1(sql));
    }
    // Written directly as text and not through the presenter, so this one is a plain .tqt file
    // next to the two .qrsv queries.
    savedqueries::WriteTextFile(queries + QStringLiteral("/Totale per citta.tqt"),
        QStringLiteral("SELECT CITTA, SUM(IMPORTO) FROM ORDINI GROUP BY CITTA"));
    // The loop leaves the presenter holding the name and path of the last saved query. Both are
    // cleared before StateChange, so that the editor is refreshed as one with no file open and the
    // pictures do not carry the name of "Ordini per cliente".
    editor.presenter().FileQueryName.clear();
    editor.presenter().QueryFileName.clear();
    editor.StateChange();
    editor.ListRecent1->setItemIndex(0);
    return queries;
}

// The editor's faces: the diagram beside the recent files, the file browser, the text and
// its result, "Max/Min", the result grid alone and the query variables.
void pictureEditorFaces(ShopEditor& e, const Visit& visit, const QString& queries)
{
    TQueryEdiitor_dlg& editor = e.editor;
    editor.show();
    // Lets Qt deliver the pending show, layout and paint events, so the picture is taken of a
    // window already laid out. The same call comes before later pictures for the same reason.
    QCoreApplication::processEvents();
    visit(editor, QStringLiteral("TQueryEdiitor_dlg"));
    // The panel's other face: the file browser on the folder of the query files.
    editor.SpeedButton12Click();
    editor.NavPanel->SetDirectory(queries);
    QCoreApplication::processEvents();
    visit(editor, QStringLiteral("TQueryEdiitor_dlg_Browser"));
    // The same click that brought up the file browser puts the recent files back, so the calls
    // must stay in pairs or the later pictures show the wrong panel.
    editor.SpeedButton12Click();
    // The text page is brought to the front before the run, so the picture holds the statement
    // together with its result.
    editor.PageControl1->setCurrentIndex(1);
    editor.Esegui();
    visit(editor, QStringLiteral("TQueryEdiitor_dlg_Query"));
    {
        // "Max/Min": the diagram over the client panel; then the result grid alone.
        editor.PageControl1->setCurrentIndex(0);
        editor.MaxMinClick();
        QCoreApplication::processEvents();
        visit(editor, QStringLiteral("TQueryEdiitor_dlg_MaxMin"));
        // A second click undoes the first. The diagram has to be back to normal size before the
        // grid is shown alone, otherwise the two layouts would overlap in one picture;
        // MostraSoloTabellaClick is paired in the same way below.
        editor.MaxMinClick();
        editor.MostraSoloTabellaClick();
        QCoreApplication::processEvents();
        visit(editor, QStringLiteral("TQueryEdiitor_dlg_GridAlone"));
        editor.MostraSoloTabellaClick();
        editor.PageControl1->setCurrentIndex(1);
    }
    editor.PageControl1->setCurrentIndex(2);
    // These rows outlast the picture: MINIMO is the variable that pictureTiledResults writes as
    // <MINIMO>, so this function has to run before that one. The FILIALE text goes into its cell
    // whole, semicolon included; nothing is split here.
    for (const auto& [key, value] : { std::pair { "ANNO", "2024" },
             { "FILIALE", "12;code of the branch" }, { "MINIMO", "80" } }) {
        // The row count before the insertion is the index of the new last row: with three rows,
        // numbered 0 to 2, the new one is 3. Rows already in the list are kept. The table takes
        // ownership of the items set below.
        const int row = editor.ValueListEditor1->rowCount();
        editor.ValueListEditor1->insertRow(row);
        editor.ValueListEditor1->setItem(row, 0, new QTableWidgetItem(QString::fromLatin1(key)));
        editor.ValueListEditor1->setItem(row, 1, new QTableWidgetItem(QString::fromLatin1(value)));
    }
    visit(editor, QStringLiteral("TQueryEdiitor_dlg_Variabili"));
    editor.PageControl1->setCurrentIndex(1);
}

// Two statements, one with a variable: two result windows, tiled by the run.
void pictureTiledResults(ShopEditor& e, const Visit& visit)
{
    TQueryEdiitor_dlg& editor = e.editor;
    editor.move(0, 0);
    // The semicolon parts the two statements, which is what gives two result windows. With MINIMO
    // at 80 the second one selects orders 10, 11 and 13.
    editor.Memo1->setText(QStringLiteral("SELECT NOME FROM CITTA ORDER BY NOME;\n"
                                         "SELECT N, IMPORTO FROM ORDINI WHERE IMPORTO >= "
                                         "<MINIMO> ORDER BY N"));
    editor.Esegui();
    QCoreApplication::processEvents();
    // Starts as a null rectangle, which united ignores, so the first window sets the bounds and
    // the others widen them. Windows of 400 by 300 at (0, 30) and (400, 30) give an area of 800 by
    // 300 starting at (0, 30).
    QRect all;
    for (const auto& [number, child] : editor.ChildQueries())
        all = all.united(child->geometry());
    QPixmap tiled(all.size());
    // A new pixmap has undefined contents, so it is painted white first; otherwise the gaps
    // between windows would show arbitrary pixels.
    tiled.fill(Qt::white);
    {
        // The block ends the painter before the pixmap is handed to the label, since a pixmap
        // should not be copied while it is still being painted on.
        QPainter p(&tiled);
        // Each window is drawn relative to the corner of the common area: with that corner at (0,
        // 30), a window at (400, 30) lands at (400, 0).
        for (const auto& [number, child] : editor.ChildQueries())
            p.drawPixmap(child->geometry().topLeft() - all.topLeft(), child->grab());
    }
    // The result windows are separate widgets while a visit takes a single one, so a label
    // carrying the joined image stands in for them.
    QLabel tiles;
    tiles.setPixmap(tiled);
    tiles.resize(tiled.size());
    visit(tiles, QStringLiteral("TChildQuery_Tile"));
    editor.FinestreClick(0);
}

// The tools: a procedure's text offers its run under its own name; then the parameter
// form docked as "Esegui stored procedure" docks it.
void pictureStoredProc(ShopEditor& e, const Visit& visit)
{
    TQueryEdiitor_dlg& editor = e.editor;
    // The procedure is only typed in, never run. The events are processed afterwards so that the
    // editor can react to the new text before it is pictured.
    editor.Memo1->setText(QStringLiteral("CREATE PROCEDURE Carica_Ordini (ANNO INTEGER)\nAS\n"
                                         "BEGIN\n  DELETE FROM ORDINI WHERE N < 0;\nEND"));
    QCoreApplication::processEvents();
    visit(editor, QStringLiteral("TQueryEdiitor_dlg_Tools"));
    {
        // The parameter form as "Esegui stored procedure" docks it (the procedure's
        // parameters stand in as a statement's: SQLite keeps no procedures).
        plat::Query procedure;
        // Setting the text is what creates the parameters ANNO and FILIALE, so it has to come
        // before they are looked up by name. The statement is not executed; it just supplies the
        // parameter list.
        procedure.setSQL(QStringLiteral("SELECT :ANNO, :FILIALE"));
        procedure.Params().ParamByName(QStringLiteral("ANNO")).setValue(2024);
        procedure.Params().ParamByName(QStringLiteral("FILIALE")).setValue(12);
        TFitsParamQVCore core;
        // Points into the query's own parameter list, so the query must outlive both the core and
        // the form that works on it.
        core.Statement = &procedure.Params();
        auto* form = new TFitsParamQV(core, editor.PanelDoc);
        // Clears the window flag a dialog is born with, so that the form can sit inside the dock
        // panel and not float as a window of its own.
        form->setWindowFlags(Qt::Widget);
        form->CheckRegola->hide();
        form->CheckConferma->hide();
        form->BtConferma->hide();
        form->RefreshParams();
        editor.PanelDoc->setWindowTitle(QStringLiteral("Stored Proc:Carica_Ordini"));
        editor.PanelDoc->setWidget(form);
        editor.PanelDoc->show();
        editor.StoredButton->setVisible(false);
        QCoreApplication::processEvents();
        visit(editor, QStringLiteral("TQueryEdiitor_dlg_StoredProc"));
        editor.PanelDoc->hide();
        // The panel gives up the form, which is then deleted by hand. It must not stay behind as a
        // child of the panel, because the core and the query it refers to end with this block.
        editor.PanelDoc->setWidget(nullptr);
        delete form;
    }
    {
        // A query with a parameter: its run docks the parameter form under the pages,
        // and the form's "Esegui" fills the grid.
        std::unique_ptr<plat::Ui> headless = plat::Ui::install(std::make_unique<DockingUi>());
        editor.show();
        editor.Memo1->setText(
            QStringLiteral("SELECT N, IMPORTO FROM ORDINI WHERE IMPORTO >= :IMPORTO ORDER BY N"));
        editor.Esegui();
        const auto& forms = editor.QueryManagerQV1().FormDock;
        // The list is tested before back() is called, and the cast gives null for a form that is
        // already gone or of another type. In those cases the picture is skipped and the cleanup
        // below still runs.
        if (auto* docked
            = forms.empty() ? nullptr : qobject_cast<TFitsParamQV*>(forms.back().data())) {
            // The value goes in before EseguiClick, which runs the query with it: 100 keeps orders
            // 10 and 13, with 120 and 300, and drops those of 80 and 45.
            if (!docked->rows().empty() && docked->rows()[0]->Edit)
                docked->rows()[0]->Edit->setText(QStringLiteral("100"));
            docked->EseguiClick();
            QCoreApplication::processEvents();
            visit(editor, QStringLiteral("TQueryEdiitor_dlg_ParamDocked"));
        }
        editor.QueryManagerQV1().DeleteFormDock(true, false);
        // Carries out pending deleteLater calls at once. Without it a docked form could outlive
        // the DockingUi that made it, which is dropped on the next line when the earlier Ui
        // returns.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        plat::Ui::install(std::move(headless));
    }
    editor.hide();
}

// The nested editor of an IN sub-query on ORDINI.CLIENTE, with its sub-query.
void pictureNestedEditor(ShopEditor& e, const Visit& visit)
{
    TQueryManagerQV& m = e.editor.QueryManagerQV1();
    const QueryEditorOpening& opening = e.opening;
    TQueryEdiitor_dlg nested;
    nested.Open(opening);
    nested.resize(1280, 820);
    nested.StartUp();
    // Comes after Open and StartUp, and passes the outer model with the field the sub-query
    // belongs to. The nested editor is a local of this function, so it ends while that outer model
    // is still alive.
    nested.OpenNested(&m, false, QStringLiteral("ORDINI"), QStringLiteral("CLIENTE"),
        QStringLiteral("ORDINI.CLIENTE IN ..."));
    nested.QueryManagerQV1().AddTable(QStringLiteral("CON"), QString(), QStringLiteral("CLIENTI"),
        0, false, {}, QStringLiteral("20;20;185;130"), false);
    nested.QueryManagerQV1().CreateRules(false);
    nested.show();
    QCoreApplication::processEvents();
    visit(nested, QStringLiteral("TQueryEdiitor_dlg_In"));
    nested.hide();
}

} // namespace

// The steps share one editor and run in a fixed order: the saved files feed the side panel, the
// variables typed for the editor's faces are used by the tiled run, and the nested editor needs
// the outer model still filled. The model is cleared and the connection detached only after the
// last picture.
void showTQueryEdiitor_dlg(Stage& s)
{
    ShopEditor e;
    openShopEditor(e);
    const QString queries = saveRecentQueries(e);
    pictureEditorFaces(e, s.visit, queries);
    pictureTiledResults(e, s.visit);
    pictureStoredProc(e, s.visit);
    pictureNestedEditor(e, s.visit);
    e.editor.QueryManagerQV1().ClearAll(true);
    // The connection belongs to ShopEditor and not to the importer, so the pointer is dropped
    // before the members are destroyed.
    e.origin.Connection = nullptr;
}

void showTQueryList(Stage& s)
{
    const Visit& visit = s.visit;
    TQueryList list(nullptr, nullptr);
    // Only names are supplied; with both constructor arguments null, no query text stands behind
    // them here.
    list.SetNames({ QStringLiteral("Ordini per cliente"), QStringLiteral("Clienti di Roma"),
        QStringLiteral("Totale per citta") });
    visit(list, QStringLiteral("TQueryList"));
}

void showTListQuerArch(Stage& s)
{
    const Visit& visit = s.visit;
    // Declared before the dialog, which is handed its address and so must end first.
    plat::MemTable archive;
    archive.FieldDefs().Add(QStringLiteral("Name"), plat::FieldType::ftString, 80);
    archive.FieldDefs().Add(QStringLiteral("QUERY"), plat::FieldType::ftMemo);
    archive.CreateDataSet();
    archive.AppendRecord({ QStringLiteral("Ordini per cliente"),
        QStringLiteral("SELECT CLIENTI.NOME, ORDINI.IMPORTO FROM ORDINI JOIN CLIENTI ON "
                       "ORDINI.CLIENTE = CLIENTI.ID") });
    archive.AppendRecord({ QStringLiteral("Clienti di Roma"),
        QStringLiteral("SELECT * FROM CLIENTI WHERE CITTA = 1") });
    // Appending leaves the cursor on the last record, so it is moved back and the dialog opens on
    // "Ordini per cliente".
    archive.First();
    TListQuerArch dlg;
    dlg.SetArchive(&archive);
    visit(dlg, QStringLiteral("TListQuerArch"));
}

// The join windows over a query of two joins, a condition and a foreign key.
void showTJOIN_DLG(Stage& s)
{
    const Visit& visit = s.visit;
    TQueryManagerQV model;
    // Builds a rule between ORDINI and CLIENTI; only the kind, the two fields, the operator and
    // the colour vary. The two joins get different kinds, operators and colours, so the lists
    // below have distinct rows to show.
    auto two = [](TTypeRuleQuery kind, const char* f, const char* f2, const char* op,
                   plat::TColor color) {
        tRuleQuery r(kind, QStringLiteral("ORDINI"), QString::fromLatin1(f), QString(),
            QString::fromLatin1(op), QString());
        r.Table2 = QStringLiteral("CLIENTI");
        r.Field2 = QString::fromLatin1(f2);
        r.Color = color;
        return r;
    };
    model.Rules.Insert(QStringLiteral("ORDINI.CLIENTE.CLIENTI.CODICE"),
        two(trqLeftJoin, "CLIENTE", "CODICE", "AND", plat::clRed));
    model.Rules.Insert(QStringLiteral("ORDINI.ANNO.CLIENTI.ANNO"),
        two(trqRightJoin, "ANNO", "ANNO", "OR", plat::clYellow));
    // A condition has one table only, so it is built without the helper and leaves Table2 and
    // Field2 unset. Its key is a plain name, where the joins use their two ends.
    model.Rules.Insert(QStringLiteral("TOTALECALC"),
        tRuleQuery(trqWhere, QStringLiteral("ORDINI"), QStringLiteral("TOTALE"),
            QStringLiteral("ORDINI.TOTALE > :minimo"), QStringLiteral("AND"), QString()));
    tRuleQuery fk = two(trqForeignKeyDelete, "CLIENTE", "CODICE", "", plat::clRed);
    fk.Fn = QStringLiteral(" ON DELETE CASCADE");
    model.Rules.Insert(QStringLiteral("fk_ordini_clienti"), fk);
    {
        // This dialog takes its whole state from the named values and does not read the model, so
        // the rules above have no effect on it.
        TJOIN_DLG dlg({ { QStringLiteral("connector"), true },
            { QStringLiteral("color"), int(plat::clYellow) },
            { QStringLiteral("fullOuter"), false }, { QStringLiteral("right"), true },
            { QStringLiteral("op"), QStringLiteral("AND") }, { QStringLiteral("kind"), 0 } });
        visit(dlg, QStringLiteral("TJOIN_DLG"));
    }
    {
        TTCFireignCore core;
        core.Table = QStringLiteral("ORDINI");
        core.TableList = { QStringLiteral("CLIENTI"), QStringLiteral("FORNITORI"),
            QStringLiteral("PRODOTTI") };
        core.SetOwnFields({ QStringLiteral("ID"), QStringLiteral("CLIENTE"), QStringLiteral("ANNO"),
                              QStringLiteral("TOTALE") },
            QStringLiteral("CLIENTE"));
        core.SetReferencedFields(
            { QStringLiteral("CODICE"), QStringLiteral("ANNO") }, QStringLiteral("CODICE"));
        // Called once the field lists are in place, and before the selections, which refer to
        // positions in those lists.
        core.FormShow();
        // Counted from 0, position 2 of the own fields is ANNO and position 1 of the referenced
        // ones is ANNO too, so the key pairs the year with the year besides CLIENTE with CODICE.
        core.SelectOwn(2, true);
        core.SelectReferenced(1, true);
        core.SetOption(1);
        core.SetAction(1);
        core.Existing
            = QStringLiteral("fk_ordini_prodotti FOREIGN KEY (PRODOTTO) REFERENCES PRODOTTI(ID)");
        TTCFireign dlg(core);
        visit(dlg, QStringLiteral("TTCFireign"));
    }
    {
        TLinkTableCore core(model);
        TLinkTable dlg(core);
        dlg.ListBox1->setCurrentRow(0);
        visit(dlg, QStringLiteral("TLinkTable"));
    }
    {
        TListRuleSQL list;
        list.UpdateRules(model);
        list.setCurrentRow(1);
        // The list is a bare widget with no dialog or layout around it, so it needs an explicit
        // size.
        list.resize(520, 140);
        visit(list, QStringLiteral("TListRuleSQL"));
    }
}

void showTSostituzioniDLG(Stage& s)
{
    const Visit& visit = s.visit;
    // Mass substitution over a query on a company's customers and a year's movements.
    QTemporaryDir tables;
    // One table with a single ID column is saved twice under different names, as only the table
    // names matter here. The statement below mentions NOME and IMPORTO, which the files lack, but
    // it is passed as text and not run.
    plat::MemTable t;
    t.FieldDefs().Add(QStringLiteral("ID"), plat::FieldType::ftInteger);
    t.CreateDataSet();
    for (const char* name : { "D001_CLIENTI", "M2024_MOVIMENTI_01" })
        t.SaveToFile(QDir(tables.path()).filePath(QString::fromUtf8(name) + QStringLiteral(".bin")),
            plat::MemTable::StorageFormat::sfBinary);
    TImporter origin;
    origin.PathDatabase = tables.path();
    TQueryManagerQV model;
    model.Importer = &origin;
    model.RootManager = &model;
    for (const char* name : { "D001_CLIENTI", "M2024_MOVIMENTI_01" })
        model.AddTable(QStringLiteral("MEM"), QStringLiteral("BIN"),
            QString::fromUtf8(name) + QStringLiteral(".bin"), 0, false, {}, {}, false);
    {
        TSostituzioniDLG dlg(model,
            QStringLiteral("SELECT D001_CLIENTI.NOME, M2024_MOVIMENTI_01.IMPORTO\n"
                           "FROM D001_CLIENTI JOIN M2024_MOVIMENTI_01\n"
                           "ON M2024_MOVIMENTI_01.D001_CLIENTI_ID = D001_CLIENTI.ID"));
        dlg.ComboBox1->addItems({ QStringLiteral("ORDINI"), QStringLiteral("RIGHE_ORDINI") });
        // Puts the current cell on the second row and second column, both counted from 0.
        dlg.ValueListEditor1->setCurrentCell(1, 1);
        visit(dlg, QStringLiteral("TSostituzioniDLG"));
    }
    // Done after the dialog's block has closed, while the importer and its folder still exist.
    model.ClearAll(true);
}

void showTchoosedate(Stage& s)
{
    const Visit& visit = s.visit;
    // Needs no data: the dialog is pictured just as its constructor leaves it.
    Tchoosedate dlg;
    visit(dlg, QStringLiteral("Tchoosedate"));
}

} // namespace screenwalk
