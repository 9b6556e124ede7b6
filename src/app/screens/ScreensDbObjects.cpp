// The rows of the screens walk for the parameter forms and the database-object windows on the
#include "app/screens/ScreenStage.h"
#include "sql/ui/TSynMemoSQL.h"

#include "app/core/GridTextDisplay.h"
#include "app/lib/AppDialogs.h"
#include "app/lib/MainWindow.h"
#include "app/lib/TProjectSelDLG.h"
#include "app/lib/TTemplateList.h"
#include "app/lib/TdlgProxy.h"
#include "app/schedule/TSchedula_DLG.h"
#include "connections/core/TRecstructure.h"
#include "connections/ui/TChangeDBNameDlg.h"
#include "connections/ui/TChangePathDlg.h"
#include "connections/ui/TConfigDB1.h"
#include "connections/ui/TFirebaseP_Dlg.h"
#include "connections/ui/TReSelectDB_DLG.h"
#include "connections/ui/TRecstructureDlg.h"
#include "connections/ui/TReselecTable.h"
#include "connections/ui/TSceltaDB_DLG.h"
#include "connections/ui/TSelectDB_DLG.h"
#include "connections/ui/TSelectNewDBFile.h"
#include "dbobjects/core/RecordLayoutCore.h"
#include "dbobjects/core/TImportInfo.h"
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
#include "query/core/DiagramHost.h"
#include "query/core/QueryEditorPresenter.h"
#include "query/core/QueryFieldRuleCores.h"
#include "query/core/SavedQueryStore.h"
#include "query/core/StoredProcCall.h"
#include "query/core/TAddWhileDLGCore.h"
#include "query/core/TCheckListBoxFields.h"
#include "query/core/TFitsParamQVCore.h"
#include "query/core/TLinkTableCore.h"
#include "query/core/TQueryManagerQV.h"
#include "query/core/TREDIDEZECore.h"
#include "query/core/TTCFireignCore.h"
#include "query/core/TTableFieldsDlgCore.h"
#include "query/ui/TAddHavingDLG.h"
#include "query/ui/TAddToTutorDlg.h"
#include "query/ui/TAddWhileDLG.h"
#include "query/ui/TCastFieldForm.h"
#include "query/ui/TChildQuery.h"
#include "query/ui/TEditTutor.h"
#include "query/ui/TFitsParamQV.h"
#include "query/ui/TFunc_sql_dlg.h"
#include "query/ui/TJOIN_DLG.h"
#include "query/ui/TLinkTable.h"
#include "query/ui/TListQuerArch.h"
#include "query/ui/TListRuleSQL.h"
#include "query/ui/TQueryEdiitor_dlg.h"
#include "query/ui/TQueryParam_DLG.h"
#include "query/ui/TREDIDEZE.h"
#include "query/ui/TRulesQueryM.h"
#include "query/ui/TScrollBoxSQL.h"
#include "query/ui/TShowFieldValue_dlg.h"
#include "query/ui/TShowParams.h"
#include "query/ui/TSostituzioniDLG.h"
#include "query/ui/TTCFireign.h"
#include "query/ui/TTableParamDLG.h"
#include "rules/ui/TAcccettaRecordDlg.h"
#include "rules/ui/TCopyNextRec.h"
#include "rules/ui/TExpressin_dlg.h"
#include "rules/ui/TMacroRegoleDlg.h"
#include "rules/ui/TRegoleAvLookupPage.h"
#include "sql/core/TTraslateSQL.h"
#include "sql/ui/TConnDefEditor.h"
#include "sql/ui/TTraslate_Dlg.h"
#include "sql/ui/TTriggerForm.h"
#include "tools/core/TGroupTSPCore.h"
#include "tools/core/TMultiImportFileCore.h"
#include "tools/ui/TAutoFasi.h"
#include "tools/ui/TCheckJSONDlg.h"
#include "tools/ui/TConfrontaALL.h"
#include "tools/ui/TCorrispDLG.h"
#include "tools/ui/TDefForm.h"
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
#include "web/ui/TOaut2Form.h"
#include "web/ui/TParamRequest.h"
#include "web/ui/TProfili_Rest_dlg.h"
#include "widgets/core/TListBoxField.h"
#include "widgets/core/TListBoxLookup.h"
#include "widgets/core/TListBoxRegole.h"
#include "widgets/core/ValueListModel.h"
#include "widgets/ui/TMultiProjectImport.h"
#include "widgets/ui/TPassLock.h"
#include "widgets/ui/TUtilityDlg.h"
#include "widgets/ui/TVarPrg.h"
#include "widgets/ui/TWebkeys.h"

// sample's destination.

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

// Fills a statement's parameter collection by hand and gives it to the form through its core. The
// query is never opened here, so the rows come from the types and values set below and from no
// database.
void showTFitsParamQV(Stage& s)
{
    const Visit& visit = s.visit;
    // The parameter form with a row of each type, for a query of the sample.
    plat::Query statement;
    // The text comes first because the parameters are then looked up by the names it holds. Its
    // eight placeholders and the eight entries of types must stay in step, so a placeholder added
    // here needs a type there.
    statement.setSQL(
        QStringLiteral("SELECT * FROM Clienti WHERE Nome = :Nome AND Id > :Id AND Fido < :Fido AND "
                       "Nascita = :Nascita AND Apertura = :Apertura AND Modifica = :Modifica AND "
                       "Attivo = :Attivo AND Nota = :Nota"));
    // Same order as the placeholders in the statement. Nota is left at ftUnknown on purpose of
    // coverage: it gives the form a row whose type is not settled.
    const std::pair<const char*, plat::FieldType> types[] = {
        { "Nome", plat::FieldType::ftWideString },
        { "Id", plat::FieldType::ftInteger },
        { "Fido", plat::FieldType::ftFloat },
        { "Nascita", plat::FieldType::ftDate },
        { "Apertura", plat::FieldType::ftTime },
        { "Modifica", plat::FieldType::ftDateTime },
        { "Attivo", plat::FieldType::ftBoolean },
        { "Nota", plat::FieldType::ftUnknown },
    };
    // Types are declared before any value is assigned, so each value below meets a parameter that
    // already has its type.
    for (const auto& [name, type] : types)
        statement.Params().ParamByName(QString::fromLatin1(name)).setDataType(type);
    // Seven of the eight parameters get a value from here on. Nota gets none, so the form also has
    // one row that is both untyped and unfilled.
    statement.Params().ParamByName(QStringLiteral("Nome")).setValue(QStringLiteral("Rossi"));
    statement.Params().ParamByName(QStringLiteral("Id")).setValue(100);
    statement.Params().ParamByName(QStringLiteral("Fido")).setValue(1500.5);
    statement.Params().ParamByName(QStringLiteral("Nascita")).setValue(QDate(1980, 5, 17));
    statement.Params().ParamByName(QStringLiteral("Apertura")).setValue(QTime(8, 30));
    // Date and time are fixed constants rather than the current moment, which keeps the picture
    // the same from one run to the next.
    statement.Params()
        .ParamByName(QStringLiteral("Modifica"))
        .setValue(QDateTime(QDate(2024, 3, 5), QTime(14, 30)));
    statement.Params().ParamByName(QStringLiteral("Attivo")).setValue(true);
    TFitsParamQVCore core;
    // The core receives the address of a collection owned by the local statement. The statement
    // must outlive the core and the dialog, and declaring it first ensures that, since locals are
    // destroyed in reverse order.
    core.Statement = &statement.Params();
    TFitsParamQV dlg(core);
    // Refreshed once the core has its statement and the parameters have types and values. A
    // parameter changed after this call would need another refresh to be sure of showing.
    dlg.RefreshParams();
    dlg.resize(560, 380);
    visit(dlg, QStringLiteral("TFitsParamQV"));
}

// No procedure is executed. The result of a run is imitated by filling the call's parameter list,
// from which the dialog builds its rows.
void showTShowParams(Stage& s)
{
    const Visit& visit = s.visit;
    // The outputs of a procedure that ran.
    plat::Connection none;
    // The connection is default-constructed and not opened in this function; the call needs it
    // only as a constructor argument, and it is declared first so that it outlives the call.
    StoredProcCall call(none, QStringLiteral("CALCOLA_SALDO"));
    StoredProcCall::Param saldo;
    saldo.name = QStringLiteral("SALDO");
    saldo.direction = StoredProcCall::Direction::Output;
    saldo.dataType = plat::FieldType::ftFloat;
    saldo.value = 1250.75;
    // A copy of saldo, so the Output direction is inherited and only name, type and value are
    // replaced. A change to saldo's direction would carry over to this parameter.
    StoredProcCall::Param nota = saldo;
    nota.name = QStringLiteral("NOTA");
    nota.dataType = plat::FieldType::ftWideString;
    nota.value = QStringLiteral("Saldo al 31/12");
    // Also starts as a copy of saldo, but here the direction changes too: Direction::Result marks
    // the return value of the routine, as distinct from its output parameters.
    StoredProcCall::Param esito = saldo;
    esito.name = QStringLiteral("Result");
    esito.direction = StoredProcCall::Direction::Result;
    esito.dataType = plat::FieldType::ftInteger;
    esito.value = 0;
    // The whole list is assigned at once, in the order saldo, nota, esito. The three locals are
    // copied into it, so changing them afterwards has no effect on the call.
    call.Params() = { saldo, nota, esito };
    TShowParams dlg;
    // The dialog is given the address of the local call, and this must happen before BuildRows,
    // which has no other argument to take the parameters from.
    dlg.StoredProc = &call;
    dlg.BuildRows();
    visit(dlg, QStringLiteral("TShowParams"));
}

// Stands in for the result of a distinct-values query with an in-memory table of one text field
// and five rows, so no connection is involved.
void showTShowFieldValue_dlg(Stage& s)
{
    const Visit& visit = s.visit;
    // The distinct values of the sample's city field.
    plat::MemTable values;
    // The field is defined before CreateDataSet, which builds the table from the definitions. The
    // name Citta has to match the one passed to setValues below.
    values.FieldDefs().Add(QStringLiteral("Citta"), plat::FieldType::ftWideString, 40);
    values.CreateDataSet();
    for (const char* city : { "Bologna", "Firenze", "Milano", "Roma", "Torino" })
        values.AppendRecord({ QString::fromLatin1(city) });
    // Returns the cursor to Bologna, the first of the five appended rows, before the dialog gets
    // the table, so a reader that walks forward from the current row meets all of them.
    values.First();
    TShowFieldValue_dlg dlg;
    // The table is passed by address and was declared before the dialog, so it is still alive
    // while the dialog is destroyed.
    dlg.setValues(&values, QStringLiteral("Citta"));
    visit(dlg, QStringLiteral("TShowFieldValue_dlg"));
}

// Works on the origin importer that belongs to the main window, so a table opened here is not
// closed again and later screens can find it open.
void showTSQLTabDlg(Stage& s)
{
    MainWindow& w = *s.main;
    const Visit& visit = s.visit;
    // The create-table preview of the sample's origin table, in PostgreSQL's
    // dialect with the script tags.
    TImporter* org = w.ImporterOrg;
    // The tests run left to right and stop at the first that holds, so a null data source or data
    // set is never dereferenced. An already active data set is kept as it is instead of being
    // opened a second time.
    if (!org->DataSource || !org->DataSource->dataSet() || !org->DataSource->dataSet()->Active())
        org->OpenTableR(org->TableName, -1);
    TSQLTabDlg dlg;
    dlg.Importer = org;
    // The name contains a space, so the preview covers an identifier that SQL accepts only in
    // quotes.
    dlg.TableName = QStringLiteral("Clienti copia");
    // The dialect and the script option are set after the importer and the table name and before
    // the visit, so the visited preview has all four in place.
    dlg.MappingBox()->setCurrentText(QStringLiteral("PG"));
    dlg.ScriptBox()->setChecked(true);
    visit(dlg, QStringLiteral("TSQLTabDlg"));
}

// One dialog serves two screens. The type map and the sequence page are therefore visited with the
// same mapping set chosen.
void showTMappingsave(Stage& s)
{
    const Visit& visit = s.visit;
    // The mapping-file editor on PostgreSQL's set: its type map and its sequence page.
    TMappingsave dlg;
    dlg.cboMapping->setCurrentText(QStringLiteral("PG"));
    // The handler is called directly, so the dialog takes up the chosen set without depending on
    // the selection change to trigger it.
    dlg.cboMappingChange();
    visit(dlg, QStringLiteral("TMappingsave"));
    // Only the page changes between the two visits. The second visit needs its own name so that
    // the two screens stay distinct.
    dlg.PageControl1->setCurrentIndex(1);
    visit(dlg, QStringLiteral("TMappingsave_Sequenze"));
}

// The script really goes through the dialog's own handlers, so the log that is visited comes from
// them and is not written in by hand.
void showTScriptDlg(Stage& s)
{
    MainWindow& w = *s.main;
    const Visit& visit = s.visit;
    // The script runner on the sample's SQLite destination after a failed run: a
    // GO script with a variable, its log with the one failed statement.
    TScriptDlg dlg(w.ImporterDest);
    // Three statements, each closed by GO, and their order matters: the INSERT needs the table
    // that the first one creates. With TAB standing for CLIENTI, <TAB>_COPIA becomes
    // CLIENTI_COPIA. The last statement names MANCANTE, which this script does not create, and
    // supplies the failure.
    dlg.SetScript(QStringLiteral("CREATE TABLE <TAB>_COPIA (ID INTEGER, NOME VARCHAR(40))\n"
                                 "GO\nINSERT INTO <TAB>_COPIA SELECT ID, NOME FROM "
                                 "<TAB>\nGO\nINSERT INTO MANCANTE VALUES (1)\nGO\n"));
    // Key and value are both typed before Button7Click and Button2Click, so the handlers find the
    // pair TAB and CLIENTI complete. Calling them earlier would leave the placeholder in the
    // script without its variable.
    dlg.Key->setText(QStringLiteral("TAB"));
    dlg.rValue->setText(QStringLiteral("CLIENTI"));
    dlg.Button7Click();
    dlg.Button2Click();
    visit(dlg, QStringLiteral("TScriptDlg"));
    // The second page is visited after the run on the same dialog, so the variable entered above
    // is still there.
    dlg.PageControl1->setCurrentIndex(1);
    visit(dlg, QStringLiteral("TScriptDlg_Variabili"));
}

// Uses one dialog object for each mode, so nothing typed for the new sequence can leak into the
// screen of the existing one.
void showTSeq_dlg(Stage& s)
{
    MainWindow& w = *s.main;
    const Visit& visit = s.visit;
    // The sequence editor on the sample's SQLite destination, which has no sequences,
    // and its restart page.
    TSeq_dlg dlg(w.ImporterDest);
    // Shown before the fields are filled. Anything the dialog puts into its own fields while it is
    // being shown thus cannot overwrite the name and the start value set below.
    dlg.show();
    dlg.Edit1->setText(QStringLiteral("GEN_CLIENTI"));
    dlg.Start->setValue(1);
    visit(dlg, QStringLiteral("TSeq_dlg"));
    TSeq_dlg edit(w.ImporterDest);
    // The mode and the sequence name are set before the visit and on an object that has not been
    // shown yet, so the dialog has both when it first appears.
    edit.EditMode = true;
    edit.SequenceName = QStringLiteral("GEN_CLIENTI");
    edit.SpinEdit1->setValue(42);
    visit(edit, QStringLiteral("TSeq_dlg_Edit"));
}

// The constructor's first argument picks the mode: 0 creates, 1 changes and 2 drops. Each mode
// gets its own object, and all three live until the function returns.
void showTStoredProcDlg(Stage& s)
{
    MainWindow& w = *s.main;
    const Visit& visit = s.visit;
    // The routine editor on the sample's SQLite destination in its three modes: a new
    // procedure, the source of one to change, the drop of one.
    TStoredProcDlg create(0, w.ImporterDest);
    visit(create, QStringLiteral("TStoredProcDlg"));
    TStoredProcDlg change(1, w.ImporterDest);
    change.StoredName = QStringLiteral("AGGIORNA_SALDI");
    // SQLite has no stored procedures, so there is no source to read from the destination. The
    // text is supplied here, and the procedure name in it must agree with StoredName.
    change.SetText(
        QStringLiteral("CREATE OR ALTER PROCEDURE AGGIORNA_SALDI (CLIENTE INTEGER)\nAS\nBEGIN\n"
                       "  UPDATE CLIENTI SET SALDO = 0 WHERE ID = :CLIENTE;\nEND"));
    visit(change, QStringLiteral("TStoredProcDlg_Update"));
    TStoredProcDlg drop(2, w.ImporterDest);
    // The drop mode gets only the name; unlike the change mode it is given no source text.
    drop.StoredName = QStringLiteral("AGGIORNA_SALDI");
    visit(drop, QStringLiteral("TStoredProcDlg_Drop"));
}

// Covers two separate windows. The wizard is not linked to the editor, and what it shows is set on
// its own controls.
void showTTriggerForm(Stage& s)
{
    MainWindow& w = *s.main;
    const Visit& visit = s.visit;
    // The trigger editor on a trigger of CLIENTI to alter, and its wizard on
    // Firebird's form with two actions checked.
    TTriggerForm alter(w.ImporterDest, 1, 0, 0);
    alter.TableName = QStringLiteral("CLIENTI");
    // The trigger text is handed over directly instead of being read from the destination, so the
    // screen does not depend on such a trigger existing there.
    alter.SetText(QStringLiteral("CREATE TRIGGER CLIENTI_BI AFTER INSERT ON CLIENTI\n"
                                 "BEGIN\n  SELECT 1;\nEND"));
    visit(alter, QStringLiteral("TTriggerForm"));
    TTriggWizardDlg wizard;
    wizard.Label1->setText(QStringLiteral("CLIENTI"));
    wizard.Edit1->setText(QStringLiteral("CLIENTI_BI"));
    // Rows 0 and 1 are dereferenced without a test, so the wizard's constructor must already have
    // put at least two entries in the list. The same holds for whoever changes how that list is
    // filled.
    wizard.CheckListBox1->item(0)->setCheckState(Qt::Checked);
    wizard.CheckListBox1->item(1)->setCheckState(Qt::Checked);
    wizard.SpinEdit1->setValue(5);
    visit(wizard, QStringLiteral("TTriggWizardDlg"));
}

// Drives one generation and then walks the pages of the same dialog, so each page is visited in
// the state the generation left behind.
void showTTraslate_Dlg(Stage& s)
{
    MainWindow& w = *s.main;
    const Visit& visit = s.visit;
    // The schema-script generator on the sample's destination, converting into
    // PostgreSQL in the runner's format: every page after a generation of the phase,
    // and the connection editor that creates a Firebird destination.
    TTraslateSQL component;
    // The connection and the importer both come from the destination, which here plays the part of
    // the source to be translated. The two must refer to the same database.
    component.FDConnection = w.ImporterDest->GetConnection();
    component.Driver = QStringLiteral("PG");
    component.ImporterOrg = w.ImporterDest;
    // The dialog is constructed from the component, which is fully set by then and, being declared
    // first, outlives it.
    TTraslate_Dlg dlg(component, QString());
    dlg.resize(1280, 860);
    dlg.show();
    dlg.projectCommand(0);
    // Ticking comes after projectCommand and before showCheckList, so the list is brought up to
    // date with the ticks already made.
    dlg.core().tickAll(true);
    dlg.showCheckList();
    // The format, the SalvaSuFile option and the extra entry are all settled before
    // generateCurrent. Set later, they would not be part of the generation that the following
    // pages show.
    dlg.setFormat(1);
    dlg.SalvaSuFile->setChecked(false);
    // One entry holds the table and its field, separated by a semicolon: table CLIENTI, field ID.
    dlg.Ladd->addItem(QStringLiteral("CLIENTI;ID"));
    dlg.generateCurrent();
    visit(dlg, QStringLiteral("TTraslate_Dlg"));
    // Names for pages 1 to 4; page 0 has already been visited under the plain name. The loop reads
    // pages[i - 1], so i = 1 gives TTraslate_Dlg_Ordine and i = 4 gives TTraslate_Dlg_Modelli. A
    // new page needs both a name here and a higher loop limit.
    const char* const pages[] = { "Ordine", "Regole", "Output", "Modelli" };
    for (int i = 1; i < 5; ++i) {
        dlg.PageControl1->setCurrentIndex(i);
        visit(dlg, QStringLiteral("TTraslate_Dlg_") + QString::fromLatin1(pages[i - 1]));
    }
    // The loop ends with page 4 in front, so the first page is brought back before the second of
    // PageOptions is chosen.
    dlg.PageControl1->setCurrentIndex(0);
    dlg.PageOptions->setCurrentIndex(1);
    visit(dlg, QStringLiteral("TTraslate_Dlg_Mapping"));
    // This editor is independent of the dialog above. Its parameters are computed by
    // creationParams for the driver FB, not taken from the component.
    TConnDefEditor editor(TraslateCore::creationParams(QStringLiteral("FB"), true,
        QStringLiteral("/dati/nuovo"), QStringLiteral("SYSDBA"), QStringLiteral("x")));
    visit(editor, QStringLiteral("TConnDefEditor"));
}

// Visits three dialogs in turn, all on the destination importer and the same table. They are set
// up but not accepted here.
void showTNewFields(Stage& s)
{
    MainWindow& w = *s.main;
    const Visit& visit = s.visit;
    // The field dialogs and the index dialog on the sample's table CLIENTI.
    TNewFields add(w.ImporterDest);
    add.TableName = QStringLiteral("CLIENTI");
    // Shown first and filled afterwards, so values the dialog sets on being shown do not replace
    // the name and the size.
    add.show();
    add.Edit1->setText(QStringLiteral("TELEFONO"));
    add.ESize->setValue(20);
    visit(add, QStringLiteral("TNewFields"));
    TModifyFieldTypeDlg type(w.ImporterDest);
    type.TableName = QStringLiteral("CLIENTI");
    // This dialog works on an existing field, so it needs the field name as well as the table name
    // before it is visited.
    type.FieldName = QStringLiteral("NOME");
    visit(type, QStringLiteral("TModifyFieldTypeDlg"));
    TNewIndex index(w.ImporterDest);
    index.TableName = QStringLiteral("CLIENTI");
    index.show();
    index.Edit1->setText(QStringLiteral("IND_42"));
    // Row 1 is the one picked, so at least two rows are needed. With an empty list or a single row
    // the step is skipped and the dialog is still visited, only without a chosen field.
    if (index.ListBoxFieldModel->rowCount() > 1) {
        // The row is made both current and selected before the double-click handler is called
        // directly. No mouse event takes place, so the handler depends on this state being set for
        // it.
        index.ListBoxFieldModel->SetItemIndex(1);
        index.ListBoxFieldModel->SetSelected(1, true);
        index.ListBoxField1DblClick();
    }
    index.cboUnique->setChecked(true);
    visit(index, QStringLiteral("TNewIndex"));
}

// One dialog object is taken through three states. Each visit builds on the previous one, so the
// order of the blocks matters.
void showTNewTable_dlg(Stage& s)
{
    MainWindow& w = *s.main;
    const Visit& visit = s.visit;
    // The new-table dialog with the fields of the sample's customers, its list page
    // with the type words mapped, and the script panel of the SQL form.
    TImporter* org = w.ImporterOrg;
    // The same test as an unopened-table check, written as the negation of the good case: the
    // chain stops at the first null pointer, and the table is opened only when no active data set
    // is found.
    if (!(org->DataSource && org->DataSource->dataSet() && org->DataSource->dataSet()->Active()))
        org->OpenTableR(org->TableName, -1);
    TNewTable_dlg dlg;
    dlg.Importer = org;
    // The import manager is taken from the same importer that the dialog receives, so the two
    // agree. Both, along with CopyStructure, are set before the first visit.
    dlg.ImportManager = org->ImportManager;
    dlg.CopyStructure = true;
    visit(dlg, QStringLiteral("TNewTable_dlg"));
    dlg.PageControl1->setCurrentIndex(1);
    dlg.ComboBox1->setCurrentIndex(1);
    // One field to a line, with name, size and type separated by tabs. CODICE, 8, varchar fills
    // all three. NATO has two tabs in a row, which leaves its size empty but keeps date in the
    // third column.
    dlg.Memo1->setPlainText(QStringLiteral("CODICE\t8\tvarchar\nNOME\t40\tvarchar\n"
                                           "NATO\t\tdate\nIMPORTO\t12\tnumeric"));
    // Called after the list text and the combo choice are in place, since the handler can only
    // work on what the controls hold at that moment.
    dlg.Button4Click();
    visit(dlg, QStringLiteral("TNewTable_dlg_Lista"));
    // The script is a fixed text and not the result of the two earlier steps, so this screen does
    // not change with the fields of the sample.
    dlg.SynMemo1->setText(QStringLiteral("CREATE TABLE \"CLIENTI_NUOVA\"\n(\n\"ID\" "
                                         "INTEGER PRIMARY KEY AUTOINCREMENT\n,\"NOME\" "
                                         "VARCHAR(40) NOT NULL\n)\nGO"));
    // Panel1 must already be a page of Stack, because a QStackedWidget can only switch to a widget
    // it contains.
    dlg.Stack->setCurrentWidget(dlg.Panel1);
    dlg.Button1->setVisible(false);
    visit(dlg, QStringLiteral("TNewTable_dlg_Script"));
}

// Fills the layout grid, then cuts two sample lines with it, and shows both the layout and the
// outcome.
void showTNewTable_dlgSK(Stage& s)
{
    MainWindow& w = *s.main;
    const Visit& visit = s.visit;
    // The record-layout editor with a layout of three fields tried on two lines.
    TNewTable_dlgSK dlg;
    dlg.Importer = w.ImporterOrg;
    dbobjects::appendLayoutRows(dlg.tblTable(),
        { { QStringLiteral("ID"), 24, 3, 0 }, { QStringLiteral("NOME"), 24, 20, 0 },
            { QStringLiteral("CITTA"), 24, 15, 0 } });
    // The layout is read back from the grid, not from the literals above, so the rows must have
    // been appended first. Both lines end before the 15 characters of CITTA are used up, which
    // covers a last field shorter than its width.
    dbobjects::fillLayoutTest(dbobjects::layoutRows(dlg.tblTable()),
        { QStringLiteral("001Anna Rossi          Milano"),
            QStringLiteral("002Bruno Bianchi       Torino") },
        dlg.tblNew());
    dlg.DBGrid3->setVisible(true);
    visit(dlg, QStringLiteral("TNewTable_dlgSK"));
}

// The dialog gets a data set, not an importer, so the function first makes sure that the importer
// has an open one.
void showTScriptGen(Stage& s)
{
    MainWindow& w = *s.main;
    const Visit& visit = s.visit;
    // The record script over the sample's customers, run once.
    TImporter* org = w.ImporterOrg;
    // Returns the data set only when it exists and is active, otherwise null. It looks the pointer
    // up again on each call, because opening the table may change what the data source holds.
    const auto open = [org] {
        plat::DataSet* ds = org->DataSource ? org->DataSource->dataSet() : nullptr;
        return ds && ds->Active() ? ds : nullptr;
    };
    if (!open())
        org->OpenTableR(org->TableName, -1);
    TScriptGen dlg;
    // Asked for again after the possible open. If the table did not become active, the result is
    // null, so the dialog is then given no data set.
    dlg.DataSet = open();
    dlg.Button1Click();
    visit(dlg, QStringLiteral("TScriptGen"));
}

// The simplest case of the walk: the dialog gets no importer and no input, and the handler runs on
// the state its constructor left.
void showTScriptFromForm(Stage& s)
{
    const Visit& visit = s.visit;
    TScriptFromForm dlg;
    dlg.AVVIAClick();
    visit(dlg, QStringLiteral("TScriptFromForm"));
}

// The statement is typed before the handler is called, and the visit comes last, so the screen
// shows the dialog after the handler has finished.
void showTSpeedQueryDL(Stage& s)
{
    MainWindow& w = *s.main;
    const Visit& visit = s.visit;
    // The destination's table shown, a statement for its copy typed.
    TSpeedQueryDL dlg(w.ImporterDest);
    dlg.Memo2->setText(QStringLiteral("UPDATE REGISTROALDER SET NOME = UPPER(NOME)"));
    dlg.Button3Click();
    visit(dlg, QStringLiteral("TSpeedQueryDL"));
}

} // namespace screenwalk
