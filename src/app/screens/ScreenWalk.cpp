// The windows of the screens tool, built one after the other on the sample project.
#include "app/screens/ScreenWalk.h"

#include "app/core/GridTextDisplay.h"
#include "app/core/ProgramStart.h"
#include "app/core/TMRUQV.h"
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
#include "query/ui/QueryExecDialogs.h"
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

#include <functional>

namespace screenwalk {

namespace {

// The SQLite origin of the shop database two screens draw: its statements run and its tables
// listed through the inspector.
struct ShopOrigin {
    explicit ShopOrigin(std::initializer_list<const char*> statements)
    {
        origin.SetName(QStringLiteral("ImporterOrg"));
        origin.SetTipoLista(tlOrigine);
        origin.SetOrgDriver(&kinds);
        origin.SetActive(true);
        kinds.choose(QStringLiteral("SQLLite Native"));
        origin.TipoDriver = QStringLiteral("SQLLite Native");
        origin.PathDatabase = QDir(dbDir.path()).filePath(QStringLiteral("negozio.db"));
        origin.Connection->setParamValue(QStringLiteral("Database"), origin.PathDatabase);
        origin.Connection->Open();
        for (const char* sql : statements)
            origin.Connection->ExecSQL(QString::fromLatin1(sql));
        origin.SetImportInfo(&info);
        origin.GetTableNames();
    }
    QTemporaryDir dbDir;
    TImportInfo info;
    ChoiceListModel kinds;
    TImporter origin;
};

// Docks the parameter form as the workbench does; every other question as nobody answers it.
class DockingUi : public plat::HeadlessUi {
public:
    DockingUi() { registerQueryExecDialogs(m_qt); }
    DialogResult runDialog(const QString& name, const QVariantMap& inputs) override
    {
        if (name == QStringLiteral("TFitsParamQV") && inputs.contains(QStringLiteral("dock")))
            return m_qt.runDialog(name, inputs);
        return HeadlessUi::runDialog(name, inputs);
    }

private:
    plat::QtUi m_qt;
};

} // namespace

void walk(const QString& sampleDir, const QString& scratchDir, const Visit& visit)
{
    const QString project = QDir(sampleDir).filePath(QStringLiteral("sample.tsp"));
    {
        MainWindow home;
        // The sample project among the recent projects, a missing one below it, and the
        // sample's folder as the projects folder of the tiles.
        THomePage& page = *home.home();
        page.MRUQV1->AddFile(QDir(sampleDir).filePath(QStringLiteral("assente.tsp")),
            QStringLiteral("clienti.db"), QStringLiteral("CSV"), QString(), QString());
        page.MRUQV1->AddFile(project, QStringLiteral("clienti.csv"), QStringLiteral("CSV"),
            QStringLiteral("sample.sqlite"), QStringLiteral("SQLLite"));
        home.shell().settings().PathBigA = sampleDir;
        home.show();
        page.Label10Click();
        for (int i = 0; i < 100 && page.ProjectList1->tiles().isEmpty(); ++i) {
            QThread::msleep(20);
            QCoreApplication::processEvents();
        }
        visit(home, QStringLiteral("TForm1_PHome"));
        TMRUDLG recent(*page.MRUQV1, 0);
        recent.ListRecent1->ImageList = page.ListRecent1->ImageList;
        visit(recent, QStringLiteral("TMRUDLG"));
        TProjectSelDLG chooser(*home.ImportManager1);
        chooser.Direcorty = sampleDir;
        visit(chooser, QStringLiteral("TProjectSelDLG"));
        // The sample saved as a template beside two more, the first one chosen, the
        // sample's places typed in.
        const QString templateDir = QDir(sampleDir).filePath(QStringLiteral("TEMPLATE"));
        QDir().mkpath(templateDir);
        home.ImportManager1->OpenProjectFile(project);
        for (const char* name : { "Clienti da CSV.TTD", "Fatture.TTD", "Ordini mensili.TTD" })
            home.ImportManager1->SaveProjectAsTemplate(
                QDir(templateDir).filePath(QString::fromUtf8(name)));
        TTemplateList templates(*home.ImportManager1);
        templates.core().Folder = templateDir;
        templates.fillList();
        if (templates.FileListBox1->count() > 0)
            templates.FileListBox1->setCurrentRow(0);
        templates.EDBase->setText(sampleDir);
        templates.EDest->setText(QDir(sampleDir).filePath(QStringLiteral("sample.sqlite")));
        visit(templates, QStringLiteral("TTemplateList"));
    }
    {
        MainWindow w;
        w.ImportManager1->OpenProjectFile(project);
        w.projectPages()->setCurrentIndex(0);
        // The rules page, as opening a project from the menu leaves it.
        w.showProjectPages();
        visit(w, QStringLiteral("TForm1"));

        // The lists with a field selected on each side (its rules marked), the types and
        // values shown on the origin side and a rule selected.
        {
            ImportLists& lists = *w.Lists;
            lists.ListFieldOrg()->MostraCampi = true;
            lists.originView()->setCurrentIndex(lists.ListFieldOrg()->index(1));
            lists.destinationView()->setCurrentIndex(lists.ListFieldDest()->index(1));
            lists.ruleView()->setCurrentIndex(lists.ListRegole()->index(2, 0));
            visit(w, QStringLiteral("TForm1_Lists"));
            lists.ListFieldOrg()->MostraCampi = false;

            // The advanced rule window on the selected fields, a condition entered, and
            // the expression editor of the selected destination field.
            TRegoleAvDlg rules(*w.ImportManager1);
            rules.Open();
            rules.A->setCurrentIndex(6);
            rules.Edit7->setText(QStringLiteral("Roma"));
            rules.cboC0->setEditText(QStringLiteral("RM"));
            rules.cboC1->setEditText(QStringLiteral("XX"));
            visit(rules, QStringLiteral("TRegoleAvDlg"));
            rules.cboCheckDest->click();
            rules.cboSoloSe->click();
            visit(rules, QStringLiteral("TRegoleAvDlg_SoloSe"));
            // The macro-rule window: its general page with the counter's panel, the key
            // update with a link, the JSON page and a start query.
            {
                TMacroRegoleDlg macro(*w.ImportManager1);
                macro.Open(TMacroRegoleDlg::Mode::New);
                macro.ListBox1->setCurrentRow(2);
                visit(macro, QStringLiteral("TMacroRegoleDlg"));
                macro.PageControl1->setCurrentIndex(macroregole::KeyUpdate);
                macro.LOrg->addItem(QStringLiteral("CODICE"));
                macro.LDest->addItem(QStringLiteral("CODICE"));
                macro.Button3Click();
                macro.LOrg->addItem(QStringLiteral("CODICE"));
                macro.Open(TMacroRegoleDlg::Mode::New);
                macro.PageControl1->setCurrentIndex(macroregole::KeyUpdate);
                visit(macro, QStringLiteral("TMacroRegoleDlg_Update"));
                macro.PageControl1->setCurrentIndex(macroregole::Json);
                visit(macro, QStringLiteral("TMacroRegoleDlg_Json"));
                macro.PageControl1->setCurrentIndex(macroregole::StartQuery);
                macro.Memo1->setText(QStringLiteral("UPDATE CLIENTI SET ATTIVO = 1"));
                visit(macro, QStringLiteral("TMacroRegoleDlg_Query"));
                macro.PageControl1->setCurrentIndex(macroregole::KeyUpdate);
                macro.Button6Click();
                visit(macro, QStringLiteral("TMacroRegoleDlg_Changed"));
            }
            // The lookup page on the destination's first table, the accept page and the
            // formula page with its condition.
            w.ImportManager1->DisableOptimize = true;
            rules.Open();
            if (auto* lookup = rules.findChild<TRegoleAvLookupPage*>()) {
                rules.PageControl4->setCurrentWidget(lookup);
                lookup->TabSet1->setCurrentIndex(1);
                lookup->ListTableRicerca->setCurrentRow(0);
                visit(rules, QStringLiteral("TRegoleAvDlg_Lookup"));
            }
            if (auto* accept = rules.findChild<TRegoleAvAcceptPage*>()) {
                rules.PageControl4->setCurrentWidget(accept);
                visit(rules, QStringLiteral("TRegoleAvDlg_Accetta"));
            }
            if (auto* formula = rules.findChild<TRegoleAvFormulaPage*>()) {
                rules.PageControl4->setCurrentWidget(formula);
                formula->Edit1->setText(QStringLiteral("org.(ID) * 2"));
                formula->CboApplicaRF->setChecked(true);
                formula->Edit2->setText(QStringLiteral("dest.(NOME)"));
                visit(rules, QStringLiteral("TRegoleAvDlg_Formula"));
            }
            w.ImportManager1->DisableOptimize = false;
            {
                replacedlg::Invoker invoker;
                invoker.field = lists.ListFieldOrg()->currentItem();
                invoker.fields = lists.ListFieldOrg()->items();
                TReplace_Dlg replace(*w.ImportManager1, invoker);
                replace.Open();
                replace.ECerca->setText(QStringLiteral("Via"));
                replace.ESostituisci->setText(QStringLiteral("V."));
                replace.PageControl1->setCurrentIndex(replacedlg::pgReplace);
                visit(replace, QStringLiteral("TReplace_Dlg"));
                replace.PageControl1->setCurrentIndex(replacedlg::pgDelete);
                replace.RadioAltre->setItemIndex(4);
                replace.SetEntries(replace.Entries());
                visit(replace, QStringLiteral("TReplace_Dlg_Elimina"));
            }
            {
                TSeparator_DLG separator;
                separator.ImportManager = w.ImportManager1;
                QStringList items = lists.ListFieldOrg()->items().mid(0, 2);
                items << QStringLiteral("dest.(") + lists.ListFieldDest()->items().value(0)
                        + QStringLiteral(")");
                separator.SetItems(items);
                separator.ListBox1->setCurrentRow(1);
                visit(separator, QStringLiteral("TSeparator_DLG"));
            }
            // The value rules' pages, each as the window opens on it.
            for (const char* page : { "TabSheet1", "TabSheet2", "TabSheet3", "TabSheet6",
                     "TabSheet10", "TabSheet14" }) {
                rules.PageControl4->setCurrentWidget(
                    rules.findChild<QWidget*>(QString::fromLatin1(page)));
                visit(rules, QStringLiteral("TRegoleAvDlg_") + QLatin1String(page));
            }
            // The fixed-value window on the selected destination field, and on a date
            // field when the destination has one.
            {
                TSetValFisso_DLG fixed(*w.ImportManager1, *lists.ListFieldDest());
                visit(fixed, QStringLiteral("TSetValFisso_DLG"));
                TListBoxField& dest = *lists.ListFieldDest();
                plat::DataSet* ds = dest.dataSet();
                for (int i = 0; ds && i < dest.items().size(); ++i) {
                    const plat::Field* f = ds->FindField(dest.items().at(i));
                    if (f && ProjectLink::GetTipoCampo(*f) == 2) {
                        lists.destinationView()->setCurrentIndex(dest.index(i));
                        TSetValFisso_DLG date(*w.ImportManager1, dest);
                        visit(date, QStringLiteral("TSetValFisso_DLG_Data"));
                        lists.destinationView()->setCurrentIndex(dest.index(1));
                        break;
                    }
                }
            }
            TExpressin_dlg expression(w.ImportManager1, QStringLiteral("NOME"), false);
            expression.SetText(QStringLiteral("UPPER(NOME)"));
            visit(expression, QStringLiteral("TExpressin_dlg"));

            // The accept-record rule on an origin text field, and the copy from the
            // following records on both of its pages.
            TAcccettaRecordDlg accept(*w.ImportManager1, false, 0, QStringLiteral("NOME"));
            accept.cboCond->setCurrentIndex(3);
            accept.Edit3->setText(QStringLiteral("Ro"));
            visit(accept, QStringLiteral("TAcccettaRecordDlg"));
            TCopyNextRec copy(*w.ImportManager1, 0, 0);
            copy.ListBox1->setCurrentRow(1);
            copy.ListBox2->setCurrentRow(1);
            copy.CheckBox1->setChecked(true);
            copy.cboCond->setCurrentIndex(1);
            visit(copy, QStringLiteral("TCopyNextRec"));
            copy.PageControl1->setCurrentIndex(1);
            copy.ListBox3->setCurrentRow(1);
            copy.ListBox4->setCurrentRow(1);
            copy.cbDest->setChecked(true);
            copy.cboDest->setCurrentIndex(0);
            copy.cboDest1->setCurrentIndex(0);
            visit(copy, QStringLiteral("TCopyNextRec_Inserisci"));
            TActionStartDlg start(*w.ImportManager1);
            visit(start, QStringLiteral("TActionStartDlg"));
        }
        // The table tree with the destination's first table opened to its fields; grabbed
        // in place, since it is a part of the window.
        {
            TTreeViewImp& tree = *w.TreeViewImp1;
            TTreeViewImpCore& m = tree.core();
            const QModelIndex tables = m.section(TreeSide::Destination, TreeRole::TablesSection);
            if (m.rowCount(tables) > 0) {
                const QModelIndex table = m.index(0, 0, tables);
                tree.expand(table);
                tree.expand(m.index(0, 0, table));
                tree.setCurrentIndex(table);
            }
            visit(tree, QStringLiteral("TTreeViewImp"));
        }
        {
            TFormattRegolaDLG dlg;
            dlg.setColour(plat::clTeal);
            visit(dlg, QStringLiteral("TFormattRegolaDLG"));
        }
        {
            plat::MemTable comuni;
            comuni.FieldDefs().Add(QStringLiteral("COD_ISTAT"), plat::FieldType::ftString, 6);
            comuni.FieldDefs().Add(QStringLiteral("COMUNE"), plat::FieldType::ftString, 40);
            comuni.FieldDefs().Add(QStringLiteral("PROVINCIA"), plat::FieldType::ftString, 2);
            comuni.CreateDataSet();
            comuni.AppendRecord(
                { QStringLiteral("058091"), QStringLiteral("Roma"), QStringLiteral("RM") });
            TLocateTableDlg dlg;
            dlg.lookup()->MostraCampi = true;
            dlg.lookup()->SetTable(&comuni);
            dlg.Label2->setText(QStringLiteral("COMUNI"));
            visit(dlg, QStringLiteral("TLocateTableDlg"));
        }
        // The analysis of a small sales table: its definition, and the window grouped
        // by region with the bar chart, a value window and the measures.
        {
            plat::MemTable sales;
            sales.FieldDefs().Add(QStringLiteral("REGIONE"), plat::FieldType::ftString, 20);
            sales.FieldDefs().Add(QStringLiteral("ANNO"), plat::FieldType::ftInteger);
            sales.FieldDefs().Add(QStringLiteral("IMPORTO"), plat::FieldType::ftFloat);
            sales.FieldDefs().Add(QStringLiteral("QTA"), plat::FieldType::ftInteger);
            sales.CreateDataSet();
            const struct {
                const char* region;
                int year;
                double amount;
                int quantity;
            } rows[] = { { "Lazio", 2023, 1200.5, 12 }, { "Lazio", 2024, 1530, 15 },
                { "Lombardia", 2024, 2210, 20 }, { "Abruzzo", 2023, 640, 7 },
                { "Campania", 2024, 980.25, 9 }, { "Abruzzo", 2024, 410, 4 } };
            for (const auto& r : rows)
                sales.AppendRecord({ QString::fromLatin1(r.region), r.year, r.amount, r.quantity });
            const QString sums
                = QStringLiteral("SUM(\"IMPORTO\") AS \"C_IMPORTO\",SUM(\"QTA\") AS \"C_QTA\"");
            {
                TAnalisiDBGriglia dlg(sales);
                dlg.core().Aggregates = sums.split(u',');
                dlg.core().Groups = { QStringLiteral("REGIONE"), QStringLiteral("ANNO") };
                dlg.core().Title = QStringLiteral("Vendite per regione");
                dlg.fromCore();
                visit(dlg, QStringLiteral("TAnalisiDBGriglia"));
            }
            {
                TAnalisiFormDLG form(sales, sums, QStringLiteral("REGIONE,ANNO"));
                form.setTitle(QStringLiteral("Vendite per regione"));
                form.resize(1064, 612);
                form.Start();
                for (TRaggruppa_Select* o : form.OptionWindows())
                    if (o->core().FieldName == QLatin1String("REGIONE"))
                        o->CheckBox2->setChecked(true);
                visit(form, QStringLiteral("TAnalisiFormDLG"));
                {
                    // Its print, over the analysis result with its chart.
                    TPrintAnalisiDlg print(form.DBChart1->chart(),
                        form.engine().core().GroupByText(), &form.engine().core().Result());
                    print.Edit1->setText(QStringLiteral("Vendite per regione"));
                    print.CheckBox3->setChecked(true);
                    visit(print, QStringLiteral("TPrintAnalisiDlg"));
                    plat::ReportPreview preview(print.prepared());
                    visit(preview, QStringLiteral("ReportPreview_Analysis"));
                }
                for (TRaggruppa_Select* o : form.OptionWindows())
                    if (o->core().FieldName == QLatin1String("REGIONE")) {
                        TRaggruppa_Select alone(o->core());
                        visit(alone, QStringLiteral("TRaggruppa_Select"));
                    }
            }
        }
        // The data grids after a run of the sample: the origin page with its alert
        // colours, the destination rows read back, the discarded records; then the
        // grid's dialogs on the origin grid.
        {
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
                    dlg.Setup(ds, ds->FieldCount() > 0 ? ds->Fields(0)->FieldName() : QString(),
                        w.GridOrg, ds->RecNo());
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

        // The selection windows on the sample's endpoints: the origin is its folder of
        // delimited files, the destination its SQLite file.
        {
            TSelectDB_DLG dlg(w.ImporterOrg, false);
            dlg.SpeedButton1Click(10);
            visit(dlg, QStringLiteral("TSelectDB_DLG"));
        }
        {
            TSelectDB_DLG dlg(w.ImporterDest, true);
            dlg.SpeedButton1Click(1);
            visit(dlg, QStringLiteral("TSelectDB_DLG_Destination"));
        }
        {
            TSelectDB_DLG dlg(w.ImporterDest, true);
            dlg.SpeedButton1Click(14);
            visit(dlg, QStringLiteral("TSelectDB_DLG_Firebase"));
        }
        {
            TReSelectDB_DLG dlg(w.ImporterDest, true);
            dlg.setWindowTitle(plat::txt("F5", "Connessione al server DESTINAZIONE fallita"));
            dlg.SelectDriver(w.ImporterDest->TipoFile, w.ImporterDest->MappingName,
                { QStringLiteral("Database=") + w.ImporterDest->PathDatabase }, {}, {});
            visit(dlg, QStringLiteral("TReSelectDB_DLG"));
        }
        {
            TReselecTable dlg(w.ImporterOrg,
                { QStringLiteral("CLIENTI.CSV"), QStringLiteral("ORDINI.CSV") },
                QStringLiteral("CLIENTI_2023.CSV"));
            visit(dlg, QStringLiteral("TReselecTable"));
        }
        {
            // The same window as the chooser of a destination's table.
            TReselecTable dlg(
                w.ImporterDest, { QStringLiteral("CLIENTI"), QStringLiteral("ORDINI") }, QString());
            dlg.setWindowTitle(plat::txt("ID_F1", "Selezionare una tabella"));
            visit(dlg, QStringLiteral("TReselecTable_Choose"));
        }
        {
            TSelectNewDBFile dlg(w.ImportManager1, { w.ImporterOrg->PathDatabase });
            visit(dlg, QStringLiteral("TSelectNewDBFile"));
        }
        {
            TPrtSchema dlg(w.ImporterOrg);
            visit(dlg, QStringLiteral("TPrtSchema"));
        }
        {
            TPrintFormDlg dlg;
            dlg.ImportManager = w.ImportManager1;
            dlg.Phases = w.ImportManager1->tblSubProject;
            dlg.FormShow();
            visit(dlg, QStringLiteral("TPrintFormDlg"));
            plat::ReportPreview preview({ dlg.prepared() });
            visit(preview, QStringLiteral("ReportPreview_Rules"));
        }
        {
            // The schema designer with two related tables, a note and the origin's tables in
            // its object tree; then its field editor on a field, and the notes print.
            installDesignerRecentList();
            TDisegnaDlg form;
            form.ImporterOrg = w.ImporterOrg;
            form.ImporterDest = w.ImporterDest;
            form.resize(1280, 760);
            form.show();
            plat::MemTable clienti;
            clienti.FieldDefs().Add(QStringLiteral("ID"), plat::FieldType::ftInteger);
            clienti.FieldDefs().Add(QStringLiteral("NOME"), plat::FieldType::ftString, 40);
            clienti.FieldDefs().Add(QStringLiteral("CITTA"), plat::FieldType::ftString, 30);
            clienti.CreateDataSet();
            clienti.AppendRecord({ 1, QStringLiteral("Anna Rossi"), QStringLiteral("Roma") });
            plat::MemTable ordini;
            ordini.FieldDefs().Add(QStringLiteral("NUMERO"), plat::FieldType::ftInteger);
            ordini.FieldDefs().Add(QStringLiteral("CLIENTE"), plat::FieldType::ftInteger);
            ordini.FieldDefs().Add(QStringLiteral("DATA"), plat::FieldType::ftDate);
            ordini.FieldDefs().Add(QStringLiteral("TOTALE"), plat::FieldType::ftFloat);
            ordini.CreateDataSet();
            const QStringList k1 { QStringLiteral("ID") }, k2 { QStringLiteral("NUMERO") };
            TTableFieldsDlgCore& a = form.core().AddTableWindow(
                QStringLiteral("CLIENTI"), clienti, &k1, true, nullptr);
            a.SetNoteField(QStringLiteral("NOME"), QStringLiteral("Nome e cognome\r\ndel cliente"));
            a.Left = 20;
            a.Top = 20;
            TTableFieldsDlgCore& b
                = form.core().AddTableWindow(QStringLiteral("ORDINI"), ordini, &k2, true, nullptr);
            b.SetNoteField(QStringLiteral("TOTALE"), QStringLiteral("In euro, IVA compresa"));
            b.Left = 300;
            b.Top = 60;
            a.Changed();
            b.Changed();
            tRuleQuery rel(trqRelation1ToMany, QStringLiteral("CLIENTI"), QStringLiteral("ID"),
                QString(), QString(), QString());
            rel.Table2 = QStringLiteral("ORDINI");
            rel.Field2 = QStringLiteral("CLIENTE");
            rel.Key2 = QStringLiteral("ORDINI.CLIENTE");
            form.core().QueryManagerQV1().Rules.Insert(
                QStringLiteral("[1>many]:CLIENTI.ID - ORDINI.CLIENTE"), rel);
            form.ScrollBoxSQL1->CreateRules();
            form.ImportFromOrgExecute();
            QCoreApplication::processEvents();
            visit(form, QStringLiteral("TDisegnaDlg"));
            form.PageControl2->setCurrentIndex(1);
            form.FieldClicked(QStringLiteral("ORDINI"), QStringLiteral("TOTALE"));
            visit(form, QStringLiteral("TDisegnaDlg_EditTable"));
            form.PageControl2->setCurrentIndex(0);
            form.PageControl3->setCurrentIndex(1);
            visit(form, QStringLiteral("TDisegnaDlg_Query"));
            {
                TStampaNoteDlg dlg;
                dlg.QueryManagerQV1 = &form.core().QueryManagerQV1();
                dlg.Title = form.windowTitle();
                dlg.FormShow();
                visit(dlg, QStringLiteral("TStampaNoteDlg"));
                plat::ReportPreview preview({ dlg.prepared() });
                visit(preview, QStringLiteral("ReportPreview_Notes"));
            }
            form.core().Modified = false;
        }
        {
            TChangePathDlg dlg(w.ImportManager1, 1,
                plat::txt("TImporter_PathDestMissing",
                    "Cartella/File database destinazione non trovato! Correggi il "
                    "percorso"),
                w.ImporterDest->PathDatabase, w.ImportManager1->PhaseNames(),
                w.ImportManager1->CurrentPhaseName(), w.ImporterDest->TableName);
            visit(dlg, QStringLiteral("TChangePathDlg"));
        }
        {
            TChangeDBNameDlg dlg(w.ImporterDest,
                { QStringLiteral("CLIENTI"), QStringLiteral("CLIENTI_2023"),
                    QStringLiteral("ORDINI"), QStringLiteral("Vista clienti attivi") });
            visit(dlg, QStringLiteral("TChangeDBNameDlg"));
        }
        {
            TFirebaseP_Dlg dlg(w.ImporterDest);
            visit(dlg, QStringLiteral("TFirebaseP_Dlg"));
        }
        {
            // The sign-in of a source that takes an API key too (both pages).
            TOaut2Form dlg;
            dlg.Importer = w.ImporterOrg;
            dlg.SchemeKind = 5;
            dlg.showApiKeyPage(true);
            dlg.ParamEditor = [](QStringList&) { return false; };
            visit(dlg, QStringLiteral("TOaut2Form"));
        }
        {
            // The variables of an API file that the user supplies; the secret one masked.
            TParamRequest dlg;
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
        {
            // The server's REST profiles for the destination, the second one chosen.
            TProfili_Rest_dlg dlg;
            dlg.Importer = w.ImporterDest;
            dlg.ListBox1->addItems({ QStringLiteral("default"), QStringLiteral("vendite"),
                QStringLiteral("magazzino") });
            dlg.ListBox1->setCurrentRow(1);
            visit(dlg, QStringLiteral("TProfili_Rest_dlg"));
        }
        {
            // The parameter form with a row of each type, for a query of the sample.
            plat::Query statement;
            statement.setSQL(QStringLiteral(
                "SELECT * FROM Clienti WHERE Nome = :Nome AND Id > :Id AND Fido < :Fido AND "
                "Nascita = :Nascita AND Apertura = :Apertura AND Modifica = :Modifica AND "
                "Attivo = :Attivo AND Nota = :Nota"));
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
            for (const auto& [name, type] : types)
                statement.Params().ParamByName(QString::fromLatin1(name)).setDataType(type);
            statement.Params()
                .ParamByName(QStringLiteral("Nome"))
                .setValue(QStringLiteral("Rossi"));
            statement.Params().ParamByName(QStringLiteral("Id")).setValue(100);
            statement.Params().ParamByName(QStringLiteral("Fido")).setValue(1500.5);
            statement.Params().ParamByName(QStringLiteral("Nascita")).setValue(QDate(1980, 5, 17));
            statement.Params().ParamByName(QStringLiteral("Apertura")).setValue(QTime(8, 30));
            statement.Params()
                .ParamByName(QStringLiteral("Modifica"))
                .setValue(QDateTime(QDate(2024, 3, 5), QTime(14, 30)));
            statement.Params().ParamByName(QStringLiteral("Attivo")).setValue(true);
            TFitsParamQVCore core;
            core.Statement = &statement.Params();
            TFitsParamQV dlg(core);
            dlg.RefreshParams();
            dlg.resize(560, 380);
            visit(dlg, QStringLiteral("TFitsParamQV"));
        }
        {
            // The outputs of a procedure that ran.
            plat::Connection none;
            StoredProcCall call(none, QStringLiteral("CALCOLA_SALDO"));
            StoredProcCall::Param saldo;
            saldo.name = QStringLiteral("SALDO");
            saldo.direction = StoredProcCall::Direction::Output;
            saldo.dataType = plat::FieldType::ftFloat;
            saldo.value = 1250.75;
            StoredProcCall::Param nota = saldo;
            nota.name = QStringLiteral("NOTA");
            nota.dataType = plat::FieldType::ftWideString;
            nota.value = QStringLiteral("Saldo al 31/12");
            StoredProcCall::Param esito = saldo;
            esito.name = QStringLiteral("Result");
            esito.direction = StoredProcCall::Direction::Result;
            esito.dataType = plat::FieldType::ftInteger;
            esito.value = 0;
            call.Params() = { saldo, nota, esito };
            TShowParams dlg;
            dlg.StoredProc = &call;
            dlg.BuildRows();
            visit(dlg, QStringLiteral("TShowParams"));
        }
        {
            // The distinct values of the sample's city field.
            plat::MemTable values;
            values.FieldDefs().Add(QStringLiteral("Citta"), plat::FieldType::ftWideString, 40);
            values.CreateDataSet();
            for (const char* city : { "Bologna", "Firenze", "Milano", "Roma", "Torino" })
                values.AppendRecord({ QString::fromLatin1(city) });
            values.First();
            TShowFieldValue_dlg dlg;
            dlg.setValues(&values, QStringLiteral("Citta"));
            visit(dlg, QStringLiteral("TShowFieldValue_dlg"));
        }
        {
            // The create-table preview of the sample's origin table, in PostgreSQL's
            // dialect with the script tags.
            TImporter* org = w.ImporterOrg;
            if (!org->DataSource || !org->DataSource->dataSet()
                || !org->DataSource->dataSet()->Active())
                org->OpenTableR(org->TableName, -1);
            TSQLTabDlg dlg;
            dlg.Importer = org;
            dlg.TableName = QStringLiteral("Clienti copia");
            dlg.MappingBox()->setCurrentText(QStringLiteral("PG"));
            dlg.ScriptBox()->setChecked(true);
            visit(dlg, QStringLiteral("TSQLTabDlg"));
        }
        {
            // The mapping-file editor on PostgreSQL's set: its type map and its sequence page.
            TMappingsave dlg;
            dlg.cboMapping->setCurrentText(QStringLiteral("PG"));
            dlg.cboMappingChange();
            visit(dlg, QStringLiteral("TMappingsave"));
            dlg.PageControl1->setCurrentIndex(1);
            visit(dlg, QStringLiteral("TMappingsave_Sequenze"));
        }
        {
            // The script runner on the sample's SQLite destination after a failed run: a
            // GO script with a variable, its log with the one failed statement.
            TScriptDlg dlg(w.ImporterDest);
            dlg.SetScript(QStringLiteral("CREATE TABLE <TAB>_COPIA (ID INTEGER, NOME VARCHAR(40))\n"
                                         "GO\nINSERT INTO <TAB>_COPIA SELECT ID, NOME FROM "
                                         "<TAB>\nGO\nINSERT INTO MANCANTE VALUES (1)\nGO\n"));
            dlg.Key->setText(QStringLiteral("TAB"));
            dlg.rValue->setText(QStringLiteral("CLIENTI"));
            dlg.Button7Click();
            dlg.Button2Click();
            visit(dlg, QStringLiteral("TScriptDlg"));
            dlg.PageControl1->setCurrentIndex(1);
            visit(dlg, QStringLiteral("TScriptDlg_Variabili"));
        }
        {
            // The sequence editor on the sample's SQLite destination, which has no sequences,
            // and its restart page.
            TSeq_dlg dlg(w.ImporterDest);
            dlg.show();
            dlg.Edit1->setText(QStringLiteral("GEN_CLIENTI"));
            dlg.Start->setValue(1);
            visit(dlg, QStringLiteral("TSeq_dlg"));
            TSeq_dlg edit(w.ImporterDest);
            edit.EditMode = true;
            edit.SequenceName = QStringLiteral("GEN_CLIENTI");
            edit.SpinEdit1->setValue(42);
            visit(edit, QStringLiteral("TSeq_dlg_Edit"));
        }
        {
            // The routine editor on the sample's SQLite destination in its three modes: a new
            // procedure, the source of one to change, the drop of one.
            TStoredProcDlg create(0, w.ImporterDest);
            visit(create, QStringLiteral("TStoredProcDlg"));
            TStoredProcDlg change(1, w.ImporterDest);
            change.StoredName = QStringLiteral("AGGIORNA_SALDI");
            change.SetText(QStringLiteral(
                "CREATE OR ALTER PROCEDURE AGGIORNA_SALDI (CLIENTE INTEGER)\nAS\nBEGIN\n"
                "  UPDATE CLIENTI SET SALDO = 0 WHERE ID = :CLIENTE;\nEND"));
            visit(change, QStringLiteral("TStoredProcDlg_Update"));
            TStoredProcDlg drop(2, w.ImporterDest);
            drop.StoredName = QStringLiteral("AGGIORNA_SALDI");
            visit(drop, QStringLiteral("TStoredProcDlg_Drop"));
        }
        {
            // The trigger editor on a trigger of CLIENTI to alter, and its wizard on
            // Firebird's form with two actions checked.
            TTriggerForm alter(w.ImporterDest, 1, 0, 0);
            alter.TableName = QStringLiteral("CLIENTI");
            alter.SetText(QStringLiteral("CREATE TRIGGER CLIENTI_BI AFTER INSERT ON CLIENTI\n"
                                         "BEGIN\n  SELECT 1;\nEND"));
            visit(alter, QStringLiteral("TTriggerForm"));
            TTriggWizardDlg wizard;
            wizard.Label1->setText(QStringLiteral("CLIENTI"));
            wizard.Edit1->setText(QStringLiteral("CLIENTI_BI"));
            wizard.CheckListBox1->item(0)->setCheckState(Qt::Checked);
            wizard.CheckListBox1->item(1)->setCheckState(Qt::Checked);
            wizard.SpinEdit1->setValue(5);
            visit(wizard, QStringLiteral("TTriggWizardDlg"));
        }
        {
            // The schema-script generator on the sample's destination, converting into
            // PostgreSQL in the runner's format: every page after a generation of the phase,
            // and the connection editor that creates a Firebird destination.
            TTraslateSQL component;
            component.FDConnection = w.ImporterDest->GetConnection();
            component.Driver = QStringLiteral("PG");
            component.ImporterOrg = w.ImporterDest;
            TTraslate_Dlg dlg(component, QString());
            dlg.resize(1280, 860);
            dlg.show();
            dlg.projectCommand(0);
            dlg.core().tickAll(true);
            dlg.showCheckList();
            dlg.setFormat(1);
            dlg.SalvaSuFile->setChecked(false);
            dlg.Ladd->addItem(QStringLiteral("CLIENTI;ID"));
            dlg.generateCurrent();
            visit(dlg, QStringLiteral("TTraslate_Dlg"));
            const char* const pages[] = { "Ordine", "Regole", "Output", "Modelli" };
            for (int i = 1; i < 5; ++i) {
                dlg.PageControl1->setCurrentIndex(i);
                visit(dlg, QStringLiteral("TTraslate_Dlg_") + QString::fromLatin1(pages[i - 1]));
            }
            dlg.PageControl1->setCurrentIndex(0);
            dlg.PageOptions->setCurrentIndex(1);
            visit(dlg, QStringLiteral("TTraslate_Dlg_Mapping"));
            TConnDefEditor editor(TraslateCore::creationParams(QStringLiteral("FB"), true,
                QStringLiteral("/dati/nuovo"), QStringLiteral("SYSDBA"), QStringLiteral("x")));
            visit(editor, QStringLiteral("TConnDefEditor"));
        }
        {
            // The field dialogs and the index dialog on the sample's table CLIENTI.
            TNewFields add(w.ImporterDest);
            add.TableName = QStringLiteral("CLIENTI");
            add.show();
            add.Edit1->setText(QStringLiteral("TELEFONO"));
            add.ESize->setValue(20);
            visit(add, QStringLiteral("TNewFields"));
            TModifyFieldTypeDlg type(w.ImporterDest);
            type.TableName = QStringLiteral("CLIENTI");
            type.FieldName = QStringLiteral("NOME");
            visit(type, QStringLiteral("TModifyFieldTypeDlg"));
            TNewIndex index(w.ImporterDest);
            index.TableName = QStringLiteral("CLIENTI");
            index.show();
            index.Edit1->setText(QStringLiteral("IND_42"));
            if (index.ListBoxFieldModel->rowCount() > 1) {
                index.ListBoxFieldModel->SetItemIndex(1);
                index.ListBoxFieldModel->SetSelected(1, true);
                index.ListBoxField1DblClick();
            }
            index.cboUnique->setChecked(true);
            visit(index, QStringLiteral("TNewIndex"));
        }
        {
            // The new-table dialog with the fields of the sample's customers, its list page
            // with the type words mapped, and the script panel of the SQL form.
            TImporter* org = w.ImporterOrg;
            if (!(org->DataSource && org->DataSource->dataSet()
                    && org->DataSource->dataSet()->Active()))
                org->OpenTableR(org->TableName, -1);
            TNewTable_dlg dlg;
            dlg.Importer = org;
            dlg.ImportManager = org->ImportManager;
            dlg.CopyStructure = true;
            visit(dlg, QStringLiteral("TNewTable_dlg"));
            dlg.PageControl1->setCurrentIndex(1);
            dlg.ComboBox1->setCurrentIndex(1);
            dlg.Memo1->setPlainText(QStringLiteral("CODICE\t8\tvarchar\nNOME\t40\tvarchar\n"
                                                   "NATO\t\tdate\nIMPORTO\t12\tnumeric"));
            dlg.Button4Click();
            visit(dlg, QStringLiteral("TNewTable_dlg_Lista"));
            dlg.SynMemo1->setText(QStringLiteral("CREATE TABLE \"CLIENTI_NUOVA\"\n(\n\"ID\" "
                                                 "INTEGER PRIMARY KEY AUTOINCREMENT\n,\"NOME\" "
                                                 "VARCHAR(40) NOT NULL\n)\nGO"));
            dlg.Stack->setCurrentWidget(dlg.Panel1);
            dlg.Button1->setVisible(false);
            visit(dlg, QStringLiteral("TNewTable_dlg_Script"));
        }
        {
            // The record-layout editor with a layout of three fields tried on two lines.
            TNewTable_dlgSK dlg;
            dlg.Importer = w.ImporterOrg;
            dbobjects::appendLayoutRows(dlg.tblTable(),
                { { QStringLiteral("ID"), 24, 3, 0 }, { QStringLiteral("NOME"), 24, 20, 0 },
                    { QStringLiteral("CITTA"), 24, 15, 0 } });
            dbobjects::fillLayoutTest(dbobjects::layoutRows(dlg.tblTable()),
                { QStringLiteral("001Anna Rossi          Milano"),
                    QStringLiteral("002Bruno Bianchi       Torino") },
                dlg.tblNew());
            dlg.DBGrid3->setVisible(true);
            visit(dlg, QStringLiteral("TNewTable_dlgSK"));
        }
        {
            // The record script over the sample's customers, run once.
            TImporter* org = w.ImporterOrg;
            const auto open = [org] {
                plat::DataSet* ds = org->DataSource ? org->DataSource->dataSet() : nullptr;
                return ds && ds->Active() ? ds : nullptr;
            };
            if (!open())
                org->OpenTableR(org->TableName, -1);
            TScriptGen dlg;
            dlg.DataSet = open();
            dlg.Button1Click();
            visit(dlg, QStringLiteral("TScriptGen"));
        }
        {
            TScriptFromForm dlg;
            dlg.AVVIAClick();
            visit(dlg, QStringLiteral("TScriptFromForm"));
        }
        {
            // The destination's table shown, a statement for its copy typed.
            TSpeedQueryDL dlg(w.ImporterDest);
            dlg.Memo2->setText(QStringLiteral("UPDATE REGISTROALDER SET NOME = UPPER(NOME)"));
            dlg.Button3Click();
            visit(dlg, QStringLiteral("TSpeedQueryDL"));
        }
        {
            // Four private examples, the grid showing them all.
            const QString folder = QDir(scratchDir).filePath(QStringLiteral("tutor-demo"));
            const QString file = QDir(folder).filePath(QStringLiteral("PRIVATE.BIN"));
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
                    "Data di modifica degli ordini", "Change date of the orders",
                    "TRIGGER ORDINI" },
                { "FB", 3, "CREATE SEQUENCE GEN_ORDINI", "Numeratore degli ordini",
                    "Order numbering", "SEQUENCE ORDINI" },
                { "MSSQL", 6, "UPDATE ORDINI SET STATO = 'C' WHERE DATA < :DATA",
                    "Chiusura degli ordini vecchi", "Closing of old orders",
                    "UPDATE ORDINI STATO" },
            };
            for (const auto& e : examples) {
                const qint64 id = SqlLibraryTable::nextId(library);
                library.Append();
                library.FieldByName(QStringLiteral("DRIVER"))
                    ->setAsString(QString::fromLatin1(e.driver));
                library.FieldByName(QStringLiteral("TIPO"))->setAsInteger(e.tipo);
                library.FieldByName(QStringLiteral("TESTO"))
                    ->setAsString(QString::fromUtf8(e.text));
                library.FieldByName(QStringLiteral("DESCRIZIONE"))
                    ->setAsString(QString::fromUtf8(e.description));
                library.FieldByName(QStringLiteral("DESCRIZIONE_EN"))
                    ->setAsString(QString::fromLatin1(e.english));
                library.FieldByName(QStringLiteral("CHIAVI"))
                    ->setAsString(QString::fromLatin1(e.keys));
                library.FieldByName(QStringLiteral("ID"))->setValue(id);
                library.Post();
            }
            SqlLibraryTable::save(library, file);
            TPrivateTutor dlg;
            dlg.FormShow(file);
            visit(dlg, QStringLiteral("TPrivateTutor"));
        }
        {
            // The SQL example library on the shipped examples and the private ones above:
            // browsing the queries, a shared row current; then the user's own examples.
            const QString folder = QDir(scratchDir).filePath(QStringLiteral("library-demo"));
            QDir(folder).removeRecursively();
            QDir().mkpath(QDir(folder).filePath(QStringLiteral("PRIVATE")));
            QFile::copy(QDir(scratchDir).filePath(QStringLiteral("tutor-demo/PRIVATE.BIN")),
                QDir(folder).filePath(QStringLiteral("PRIVATE/PRIVATE.BIN")));
            {
                TREDIDEZE dlg(0, 0);
                dlg.Core().Folder = folder;
                dlg.FormShow();
                dlg.Core().FDQuery1().Next();
                visit(dlg, QStringLiteral("TREDIDEZE"));
            }
            {
                TREDIDEZE dlg(1, TREDIDEZECore::ShowAllItem);
                dlg.Core().Folder = folder;
                dlg.FormShow();
                visit(dlg, QStringLiteral("TREDIDEZE-private"));
            }
            const QString privateFile
                = QDir(folder).filePath(QStringLiteral("PRIVATE/PRIVATE.BIN"));
            {
                TAddToTutorDlg dlg(
                    QStringLiteral("SELECT * FROM ORDINI\nWHERE DATA_UPDATE IS NULL"));
                dlg.FormShow(privateFile);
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
        {
            // Prefilled from a destination's settings, after a deletion.
            TDeleteNodeDlg dlg;
            dlg.eApiKey->setText(QStringLiteral("AIzaSyDemo-Key"));
            dlg.eDatabaseURL->setText(QStringLiteral("https://vendite-demo.firebaseio.com"));
            dlg.Edit1->setText(QStringLiteral("clienti/2024"));
            dlg.Email->setText(QStringLiteral("mario.rossi@example.com"));
            dlg.Edit7->setPlaceholderText(
                plat::txt("TFirebaseDLG_PasswordSaved", "(password salvata)"));
            dlg.Memo1->appendPlainText(plat::txt("TDeleteNodeDlg_SignedIn", "Accesso riuscito"));
            dlg.Memo1->appendPlainText(QStringLiteral("Success delete clienti/2024"));
            visit(dlg, QStringLiteral("TDeleteNodeDlg"));
        }
        {
            // The project editor on a copy of the sample, its phase shown; then the panel
            // that switches the destination to a remote table, with its defaults.
            const QString copy = QDir(scratchDir).filePath(QStringLiteral("editor-demo.tsp"));
            QFile::remove(copy);
            QFile::copy(project, copy);
            TEditorPrg dlg(w.shell().settingsFile());
            dlg.LoadProjectFile(copy);
            visit(dlg, QStringLiteral("TEditorPrg"));
            dlg.CambiaDestinazioneinREST1Click(1);
            dlg.Button10Click();
            dlg.ECatalogoRest->setText(QStringLiteral("VENDITE"));
            visit(dlg, QStringLiteral("TEditorPrg_REST"));
        }
        {
            // The REST-connector settings with the defaults and a generated stream key.
            TAES256 cipher;
            cipher.SetKeyCert(QStringLiteral("screens"));
            TDefForm dlg(cipher, w.shell().settingsFile());
            dlg.Button5Click();
            dlg.Button7Click();
            visit(dlg, QStringLiteral("TDefForm"));
        }
        {
            TSceltaDB_DLG dlg(
                w.ImporterDest, QDir(sampleDir).filePath(QStringLiteral("anagrafica.xlsx")), true);
            visit(dlg, QStringLiteral("TSceltaDB_DLG"));
        }
        {
            // Three phases, the last one left out, half-way through the second.
            TImportManager& pm = *w.ImportManager1;
            pm.NewImport(QStringLiteral("Ordini"));
            pm.NewImport(QStringLiteral("Fornitori"));
            pm.AttivaSubProject(QStringLiteral("Clienti"));
            TMultiProjectImport dlg(pm, false);
            dlg.show();
            dlg.Core().SetChecked(2, false);
            dlg.ProgressBar1->setValue(40);
            dlg.ProgressBar2->setRange(0, 3);
            dlg.ProgressBar2->setValue(1);
            visit(dlg, QStringLiteral("TMultiProjectImport"));
        }
        {
            // The data files of a fixed-layout origin, the third left out, the destination
            // to be emptied first.
            TMultiImportFile dlg(
                { QStringLiteral("CLIENTI_2024_01.TXT"), QStringLiteral("CLIENTI_2024_02.TXT"),
                    QStringLiteral("CLIENTI_2024_03.TXT"), QStringLiteral("CLIENTI_2024_04.TXT") });
            dlg.Core().SetChecked(2, false);
            dlg.Button3Click();
            visit(dlg, QStringLiteral("TMultiImportFile"));
        }
        {
            // Three history copies of a project of the scratch folder, made a moment apart.
            const QString folder = QDir(scratchDir).filePath(QStringLiteral("history-demo"));
            QDir().mkpath(folder);
            const QString copy = QDir(folder).filePath(QStringLiteral("Vendite.tsp"));
            QFile::remove(copy);
            QFile::copy(project, copy);
            THistoryQVBrenvale history;
            for (int i = 0; i < 3; ++i) {
                history.History(copy);
                QThread::msleep(5);
            }
            THistory dlg(copy);
            dlg.ListBox1->setCurrentRow(0);
            visit(dlg, QStringLiteral("THistory"));
        }
        {
            // A group of the sample and a second project, the second left out, half-way
            // through a run.
            TGroupTSP dlg(w.ImportManager1);
            dlg.Core().Add({ project, QDir(sampleDir).filePath(QStringLiteral("ordini.tsp")) });
            dlg.Core().SetChecked(1, false);
            dlg.ListBox1->setCurrentIndex(dlg.Core().index(0));
            dlg.ProgressBar1->setRange(0, 3);
            dlg.ProgressBar1->setValue(1);
            dlg.Label2->setText(QStringLiteral("Process..sample.tsp"));
            visit(dlg, QStringLiteral("TGroupTSP"));
        }
        {
            // The wizard and the comparisons over the sample's origin folder and database,
            // one destination table left out.
            TImportManager& pm = *w.ImportManager1;
            TImporter* org = w.ImporterOrg;
            if (!org->DataSource || !org->DataSource->dataSet())
                org->OpenTableR(org->TableName, -1);
            TAutoFasi wizard(pm);
            if (wizard.Lists->clTabelleDest->count() > 1)
                wizard.Lists->clTabelleDest->item(1)->setCheckState(Qt::Unchecked);
            visit(wizard, QStringLiteral("TAutoFasi"));
            TConfrontaDlg compare(pm);
            compare.CheckBox1->setChecked(true);
            compare.ConfrontaClick();
            visit(compare, QStringLiteral("TConfrontaDlg"));
            TConfrontaALL all(pm);
            all.CheckBox1->setChecked(true);
            visit(all, QStringLiteral("TConfrontaALL"));
        }
        {
            // Correspondences of the customers by name, keyed on their ID, table built.
            TImporter* dest = w.ImporterDest;
            bool isMemory = false;
            plat::DataSet* destData = dest->GetDB(isMemory);
            if (!destData || !destData->Active())
                dest->OpenTableR(dest->TableName, -1);
            TCorrispDLG dlg(*w.ImportManager1);
            dlg.LRegole->addItem(QStringLiteral("NOME+NOME"));
            dlg.LCRegole->addItem(QStringLiteral("ID+ID"));
            dlg.Edit1->setText(QStringLiteral("clienti"));
            visit(dlg, QStringLiteral("TCorrispDLG"));
            dlg.Button7Click();
            dlg.CheckBox1->setChecked(true);
            visit(dlg, QStringLiteral("TCorrispDLG-table"));
        }
        {
            // The bulk export of the destination as delimited text.
            TExportCDCDLG dlg(*w.ImporterDest);
            dlg.ComboBox1->setCurrentIndex(2);
            dlg.DirectoryListBox1->setText(scratchDir);
            visit(dlg, QStringLiteral("TExportCDCDLG"));
        }
        {
            // Two favourites, in a list of the favourites' own structure.
            plat::MemTable favourites;
            favourites.CopyDataSet(w.shell().favourites().table(), plat::coStructure);
            favourites.AppendRecord({ QStringLiteral("sample.tsp"), project, QStringLiteral("CSV"),
                QStringLiteral("SQLLite"), sampleDir,
                QDir(sampleDir).filePath(QStringLiteral("sample.sqlite")) });
            favourites.AppendRecord({ QStringLiteral("ordini.tsp"),
                QDir(sampleDir).filePath(QStringLiteral("ordini.tsp")), QStringLiteral("FB"),
                QStringLiteral("PG"), QStringLiteral("127.0.0.1:/srv/ordini.fdb"),
                QStringLiteral("magazzino") });
            favourites.First();
            TFavoritesManager dlg(favourites);
            visit(dlg, QStringLiteral("TFavoritesManager"));
        }
        {
            // The conversion tools on files of the scratch folder: a JSON document as a table
            // and drilled into, an XML document, a JSON file checked, table files listed for
            // a new extension, the lines of a delimited file extracted.
            const QString folder = QDir(scratchDir).filePath(QStringLiteral("conversioni"));
            QDir().mkpath(folder);
            const auto write = [&folder](const char* name, const QByteArray& bytes) {
                QFile f(QDir(folder).filePath(QString::fromLatin1(name)));
                if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    f.write(bytes);
                return f.fileName();
            };
            const QString json = write("ordini.json",
                R"([{"numero": 101, "cliente": {"nome": "Anna Rossi", "citta": "Roma"}, )"
                R"("righe": [{"articolo": "A12", "qta": 2}]}, {"numero": 102, "cliente": )"
                R"({"nome": "Bruno Bianchi", "citta": "Milano"}, "righe": []}])");
            write("clienti.json",
                R"([{"id": 1, "attivo": true, "nome": "Anna"}, )"
                R"({"id": 2, "attivo": false}])");
            const QString xml = write("clienti.xml",
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?><clienti><cliente><codice>C01</codice>"
                "<nome>Anna Rossi</nome><citta>Roma</citta></cliente><cliente><codice>C02</codice>"
                "<nome>Bruno Bianchi</nome><citta>Milano</citta></cliente></clienti>");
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
                form.OpenFile(json, true);
                visit(form, QStringLiteral("TJSON_C"));
                form.PageControl1->setCurrentWidget(form.TabSheet2);
                visit(form, QStringLiteral("TJSON_C_DataSet"));
                form.PageControl1->setCurrentWidget(form.Test);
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
                dlg.A1->setText(QStringLiteral("json"));
                dlg.A2->setText(QStringLiteral("jsn"));
                visit(dlg, QStringLiteral("TFChangeExt"));
            }
            {
                TExtraiDaFileTxt dlg;
                dlg.SetFileName(csv);
                dlg.Cerca->setText(QStringLiteral("V"));
                dlg.AvviaClick();
                visit(dlg, QStringLiteral("TExtraiDaFileTxt"));
            }
            {
                installRestRecentList();
                TRestTester form;
                form.resize(1280, 760);
                form.show();
                form.SetBrowserFolder(folder);
                form.URL->setCurrentText(QStringLiteral("https://api.example.com/v1/ordini/{id}"));
                form.body->setText(QStringLiteral("{\n  \"cliente\": \"Anna Rossi\"\n}"));
                form.Core().CheckUrlSegments(form.URL->currentText());
                form.Core().AddParam(QStringLiteral("HEADER"), QStringLiteral("Accept"),
                    QStringLiteral("application/json"));
                form.DBGrid2->Optimize();
                form.Memo1->setText(
                    QStringLiteral("[{\"numero\": 101, \"cliente\": \"Anna Rossi\"}, "
                                   "{\"numero\": 102, \"cliente\": \"Bruno Bianchi\"}]"));
                form.MHader->setPlainText(
                    QStringLiteral("Status=200 OK\nContent-Type=application/json"));
                visit(form, QStringLiteral("TRestTester"));
                form.PageControl1->setCurrentIndex(1);
                form.PageControl2->setCurrentIndex(1);
                visit(form, QStringLiteral("TRestTester_Params"));
                form.PageControl1->setCurrentIndex(2);
                form.cboAutorize->setCurrentIndex(6);
                form.cboAutorizeClick();
                form.PageControl2->setCurrentIndex(2);
                visit(form, QStringLiteral("TRestTester_OAuth2"));
                form.PageControl1->setCurrentIndex(3);
                form.PageControl2->setCurrentIndex(3);
                visit(form, QStringLiteral("TRestTester_Connessione"));
                form.Core().tbl_URLList().AppendRecord(
                    { QStringLiteral("GET"), QStringLiteral("https://api.example.com/v1/ordini"),
                        QStringLiteral("Elenco degli ordini") });
                form.Core().tbl_URLList().AppendRecord({ QStringLiteral("DELETE"),
                    QStringLiteral("https://api.example.com/v1/ordini/{id}"),
                    QStringLiteral("Elimina un ordine") });
                form.Button14Click();
                visit(form, QStringLiteral("TRestTester_ApiList"));
                {
                    plat::MemTable& params = form.Core().tblParam();
                    params.First();
                    TParamEdit dlg(params);
                    visit(dlg, QStringLiteral("TParamEdit"));
                }
            }
            {
                TEstraiFromDataset dlg;
                dlg.ResponseText
                    = QStringLiteral("{\"nome\": \"fattura.pdf\", \"file\": \"JVBERi0=\"}");
                dlg.ResultFields = { QStringLiteral("nome"), QStringLiteral("file") };
                visit(dlg, QStringLiteral("TEstraiFromDataset"));
            }
        }
        {
            TPassLock dlg(*w.ImportManager1);
            dlg.Edit1->setText(QStringLiteral("segreta"));
            visit(dlg, QStringLiteral("TPassLock"));
        }
        {
            TSetPassW dlg(*w.ImportManager1);
            dlg.Edit1->setText(QStringLiteral("segreta"));
            visit(dlg, QStringLiteral("TSetPassW"));
        }
        {
            // A project with a password: the current one is asked first, and a wrong
            // one makes the box wait.
            TImportManager& pm = *w.ImportManager1;
            pm.SetProjectPassword(QStringLiteral("segreta"));
            TSetPassW dlg(pm);
            dlg.show();
            dlg.Edit3->setText(QStringLiteral("sbagliata"));
            dlg.Edit3Confirm();
            visit(dlg, QStringLiteral("TSetPassW_Current"));
            pm.SetProjectPassword(QString());
        }
        {
            TCriptaDlg dlg(true);
            visit(dlg, QStringLiteral("TCriptaDlg"));
        }
        {
            TRiepologo_dlg dlg(
                { runtext::summaryLine(QStringLiteral("Clienti"), 3, 3, 0, 0, 0, 0, 0),
                    QStringLiteral("Time:00:00:01.250"),
                    runtext::summaryLine(QStringLiteral("Ordini"), 12, 11, 1, 0, 0, 0, 0),
                    QStringLiteral("Time:00:00:02.031") });
            visit(dlg, QStringLiteral("TRiepologo_dlg"));
        }
        {
            // The sample's origin table in the viewer, the text column searched.
            TImporter* org = w.ImporterOrg;
            TExploreTable_Dlg dlg;
            dlg.ImportManager = w.ImportManager1;
            dlg.OpenFrom(*org, org->TableName);
            dlg.FieldToSelect = QStringLiteral("CITTA");
            dlg.show();
            dlg.CheckBox1->setChecked(true);
            dlg.SearchBox1->setText(QStringLiteral("o"));
            visit(dlg, QStringLiteral("TExploreTable_Dlg"));
            {
                TTrovaDlg find(dlg.Table());
                find.ComboBox2->setCurrentText(QStringLiteral("CITTA"));
                find.Edit2->setText(QStringLiteral("o"));
                find.Button2Click();
                visit(find, QStringLiteral("TTrovaDlg"));
            }
        }
        {
            TImporter* org = w.ImporterOrg;
            if (!org->DataSource || !org->DataSource->dataSet())
                org->OpenTableR(org->TableName, -1);
            TShowHide_dlg dlg(*org);
            if (dlg.Items->rowCount() > 1)
                dlg.Items->item(1)->setCheckState(Qt::Unchecked);
            visit(dlg, QStringLiteral("TShowHide_dlg"));
            TRecstructure links;
            links.DataSource = org->DataSource;
            links.Importer = org;
            TRecstructureDlg restructure(links);
            restructure.Button1Click();
            visit(restructure, QStringLiteral("TRecstructureDlg"));
        }
        {
            TRemoteDBConfig config;
            config.EnviromentPath = QStringLiteral("CALPURNA_SCREENS_PROFILE_BASE");
            qputenv("CALPURNA_SCREENS_PROFILE_BASE",
                QDir(scratchDir).filePath(QStringLiteral("profiles")).toUtf8());
            TConfigDB1 dlg(config, nullptr);
            dlg.setWindowTitle(plat::txt("TConfigDB1.Caption", "Configurazione connessione"));
            dlg.setLines({ QStringLiteral("DriverID=PG"), QStringLiteral("Database=magazzino"),
                QStringLiteral("User_Name=mario"), QStringLiteral("Password=segreta"),
                QStringLiteral("Server=127.0.0.1") });
            visit(dlg, QStringLiteral("TConfigDB1"));
        }
        {
            TParamImp dlg;
            TParamImpCore options;
            options.DisableOptimize = true;
            options.LineFilter = QStringLiteral("CLI");
            dlg.SetOptions(options);
            visit(dlg, QStringLiteral("TParamImp"));
        }
        {
            // A tax-product file's table: its fields in the field box.
            plat::MemTable tax;
            tax.FieldDefs().Add(QStringLiteral("NUMERO"), plat::FieldType::ftInteger);
            tax.FieldDefs().Add(QStringLiteral("CODICE"), plat::FieldType::ftString, 10);
            tax.CreateDataSet();
            TUtilityDlg dlg(&tax);
            dlg.ProgressBar1->setRange(0, 3);
            dlg.ProgressBar1->setValue(1);
            visit(dlg, QStringLiteral("TUtilityDlg"));
        }
    }
    {
        TVarPrg dlg;
        dlg.CheckBox1->setChecked(true);
        dlg.Values().setLines({ QStringLiteral("ANNO=2024"),
            QStringLiteral("CARTELLA=/srv/dati/clienti"), QStringLiteral("SEDE=Roma") });
        visit(dlg, QStringLiteral("TVarPrg"));
    }
    {
        TQueryVariabili dlg;
        dlg.Values().setLines(
            { QStringLiteral(":DAL=01/01/2024"), QStringLiteral(":AL=31/12/2024") });
        visit(dlg, QStringLiteral("TQueryVariabili"));
    }
    {
        TdlgUpdate dlg;
        dlg.LInfo->setText(QStringLiteral("Update Ordini"));
        dlg.ProgressBar1->setRange(0, 3);
        dlg.ProgressBar1->setValue(2);
        visit(dlg, QStringLiteral("TdlgUpdate"));
    }
    {
        TWebkeys dlg({ QStringLiteral("ID"), QStringLiteral("Codice"), QStringLiteral("Nome"),
                         QStringLiteral("Citta"), QStringLiteral("Cap") },
            QStringLiteral("id;Codice"), nullptr);
        dlg.SearchBox1->setText(QStringLiteral("ci"));
        visit(dlg, QStringLiteral("TWebkeys"));
    }
    {
        TFirebaseDLG dlg;
        visit(dlg, QStringLiteral("TFirebaseDLG"));
    }
    {
        TSchedula_DLG dlg;
        dlg.ProgettoAttivo = project;
        visit(dlg, QStringLiteral("TSchedula_DLG"));
    }
    {
        TSchedulReport dlg;
        visit(dlg, QStringLiteral("TSchedulReport"));
    }
    {
        TBanner_dlg banner;
        visit(banner, QStringLiteral("TBanner_dlg"));
    }
    {
        TdlgProxy dlg;
        visit(dlg, QStringLiteral("TdlgProxy"));
    }
    {
        TPanelUpdate panel;
        TInfoDLG dlg(panel.CurVersion(), ProgramStart::helpText());
        visit(dlg, QStringLiteral("TInfoDLG"));
    }
    {
        // The SQL editor with its bar, sample SQL highlighted and the field list open.
        QWidget host;
        host.resize(760, 420);
        auto* layout = new QVBoxLayout(&host);
        auto* bar = new TBarraSQL(&host);
        auto* memo = new TSynMemoSQL(&host);
        layout->addWidget(bar);
        layout->addWidget(memo);
        bar->SetSynMemo(memo);
        memo->setText(QStringLiteral(
            "-- customers with their orders\nSELECT c.ID, c.NOME, COUNT(o.N) AS \"Ordini\"\n"
            "FROM CUSTOMERS c\nLEFT JOIN ORDERS o ON (o.CUSTOMER = c.ID)\n"
            "WHERE c.CITTA = 'Roma' AND o.DATA > '2024-03-07'\nGROUP BY c.ID, c.NOME\n"));
        memo->FitTable(QStringList { QStringLiteral("CUSTOMERS"), QStringLiteral("ORDERS") });
        memo->SetCurrentTable(QStringLiteral("CUSTOMERS"));
        const QStringList fields { QStringLiteral("ID"), QStringLiteral("NOME"),
            QStringLiteral("CITTA"), QStringLiteral("DATA") };
        memo->Core().FitFieldTable(nullptr, memo->Core().FieldProposal, &fields);
        memo->AddFunction(
            QStringLiteral("Maiuscolo"), QStringLiteral("UPPER(x)"), QStringLiteral("testo"));
        host.show();
        QCoreApplication::processEvents();
        memo->setCursorPosition(2, 5);
        memo->ShowFieldList();
        visit(host, QStringLiteral("TSynMemoSQL"));
    }
    {
        // The REST tester's request files with their method badges.
        QTemporaryDir restDir;
        for (const char* name : { "delete_order.rest", "get_customers.rest", "patch_item.rest",
                 "post_order.rest", "put_price.rest", "readme.rest" }) {
            QFile f(QDir(restDir.path()).filePath(QString::fromLatin1(name)));
            f.open(QIODevice::WriteOnly);
        }
        TFileListBoxRest list;
        list.setMask(QStringLiteral("*.rest"));
        list.setDirectory(restDir.path());
        list.resize(260, 150);
        visit(list, QStringLiteral("TFileListBoxRest"));
    }
    {
        // A query diagram: the main table with its types, key mark and rule tags, a table
        // with field notes, and a support table.
        QTemporaryDir tables;
        for (const char* name : { "ORDINI", "CLIENTI", "CAMBI" }) {
            plat::MemTable t;
            t.FieldDefs().Add(QStringLiteral("ID"), plat::FieldType::ftInteger, 0, true);
            t.FieldDefs().Add(QStringLiteral("CODICE"), plat::FieldType::ftString, 10);
            t.FieldDefs().Add(QStringLiteral("Nome"), plat::FieldType::ftString, 40);
            t.FieldDefs().Add(QStringLiteral("TOTALE"), plat::FieldType::ftFloat);
            t.FieldDefs().Add(QStringLiteral("DATA"), plat::FieldType::ftDate);
            t.CreateDataSet();
            t.SaveToFile(
                QDir(tables.path()).filePath(QString::fromLatin1(name) + QStringLiteral(".bin")),
                plat::MemTable::StorageFormat::sfBinary);
        }
        TImporter origin;
        origin.PathDatabase = tables.path();
        TQueryManagerQV model;
        model.Importer = &origin;
        model.RootManager = &model;
        QWidget host;
        host.resize(780, 260);
        auto* layout = new QVBoxLayout(&host);
        auto* diagram = new TScrollBoxSQL(&host);
        layout->addWidget(diagram);
        diagram->setManager(&model);
        host.show();
        for (const char* name : { "ORDINI", "CLIENTI", "CAMBI" })
            model.AddTable(QStringLiteral("MEM"), QStringLiteral("BIN"),
                QString::fromLatin1(name) + QStringLiteral(".bin"), 0,
                QLatin1String(name) == "CAMBI", {}, {}, false);
        const auto& windows = model.GetFormTable();
        TTableFieldsDlgCore& orders = *windows[0];
        orders.KeyFields = QStringList { QStringLiteral("ID") };
        orders.Width = 250;
        model.Rules.Insert(QStringLiteral("ORDINITOTALESUM"),
            tRuleQuery(trqAggregate, QStringLiteral("ORDINI"), QStringLiteral("TOTALE"),
                QStringLiteral("A.TOTALE"), QStringLiteral("SUM"), QString()));
        orders.SetChecked(QStringLiteral("TOTALE"), false);
        model.AddAs(
            QStringLiteral("ORDINI"), QStringLiteral("CODICE"), QStringLiteral("COD"), QString());
        model.Rules.Insert(QStringLiteral("NomeCALC"),
            tRuleQuery(trqWhere, QStringLiteral("ORDINI"), QStringLiteral("Nome"),
                QStringLiteral("Nome LIKE 'A%'"), QStringLiteral("AND"), QString()));
        orders.SetShowType(stField);
        TTableFieldsDlgCore& customers = *windows[1];
        customers.Left = orders.Left + orders.Width + 22;
        customers.Width = 230;
        customers.KeyFields = QStringList { QStringLiteral("ID") };
        customers.SetNoteField(
            QStringLiteral("CODICE"), QStringLiteral("Codice fiscale\r\no partita IVA"));
        customers.SetNoteField(QStringLiteral("DATA"), QStringLiteral("Data di iscrizione"));
        customers.SetShowType(stNote);
        TTableFieldsDlgCore& rates = *windows[2];
        rates.Left = customers.Left + customers.Width + 22;
        rates.Height = 90;
        rates.Changed();
        model.SetActiveWin(QStringLiteral("ORDINI"));
        QCoreApplication::processEvents();
        visit(host, QStringLiteral("TTableFieldsDlg"));
        if (auto* w = diagram->windows().value(0)) {
            w->CheckListBox1->setCurrentIndex(w->fields()->index(1));
            QMenu* menu = w->buildMenu();
            menu->adjustSize();
            visit(*menu, QStringLiteral("TTableFieldsDlg_PopupMenu1"));
        }
        model.ClearAll(true);
    }
    {
        // The schema canvas: a join of each kind, a union, both relation kinds, a foreign key
        // and a self-join, the right join selected; then the same zoomed in.
        QTemporaryDir tables;
        for (const char* name : { "ORDINI", "CLIENTI", "AGENTI", "ZONE" }) {
            plat::MemTable t;
            t.FieldDefs().Add(QStringLiteral("ID"), plat::FieldType::ftInteger, 0, true);
            t.FieldDefs().Add(QStringLiteral("CODICE"), plat::FieldType::ftString, 10);
            t.FieldDefs().Add(QStringLiteral("Nome"), plat::FieldType::ftString, 40);
            t.FieldDefs().Add(QStringLiteral("ZONA"), plat::FieldType::ftInteger);
            t.FieldDefs().Add(QStringLiteral("AGENTE"), plat::FieldType::ftInteger);
            t.FieldDefs().Add(QStringLiteral("PADRE"), plat::FieldType::ftInteger);
            t.CreateDataSet();
            t.SaveToFile(
                QDir(tables.path()).filePath(QString::fromLatin1(name) + QStringLiteral(".bin")),
                plat::MemTable::StorageFormat::sfBinary);
        }
        TImporter origin;
        origin.PathDatabase = tables.path();
        TQueryManagerQV model;
        model.Importer = &origin;
        model.RootManager = &model;
        QWidget host;
        host.resize(1000, 560);
        auto* layout = new QVBoxLayout(&host);
        auto* diagram = new TScrollBoxSQL(&host);
        layout->addWidget(diagram);
        diagram->setManager(&model);
        host.show();
        const struct {
            const char* name;
            const char* geometry;
        } placed[] = { { "ORDINI", "20;20;185;140" }, { "CLIENTI", "560;20;185;140" },
            { "AGENTI", "20;300;185;140" }, { "ZONE", "560;300;185;140" } };
        for (const auto& t : placed)
            model.AddTable(QStringLiteral("MEM"), QStringLiteral("BIN"),
                QString::fromLatin1(t.name) + QStringLiteral(".bin"), 0, false, {},
                QString::fromLatin1(t.geometry), false);
        const auto two = [&](const char* key, TTypeRuleQuery kind, const char* t1, const char* f1,
                             const char* t2, const char* f2, plat::TColor colour) {
            tRuleQuery r(kind, QString::fromLatin1(t1), QString::fromLatin1(f1), {},
                QStringLiteral("AND"), {});
            r.Table2 = QString::fromLatin1(t2);
            r.Field2 = QString::fromLatin1(f2);
            r.Color = colour;
            r.Fn = QStringLiteral("FOREIGN KEY (ZONA) REFERENCES ZONE (ID)");
            model.Rules.Replace(QString::fromLatin1(key), r);
        };
        two("ORDINI.ID", trqLeftJoin, "ORDINI", "ID", "CLIENTI", "ID", plat::clBlue);
        two("ORDINI.CODICE", trqInnerJoin, "ORDINI", "CODICE", "CLIENTI", "CODICE", plat::clPurple);
        two("ORDINI.Nome", trqFullOuterJoin, "ORDINI", "Nome", "CLIENTI", "Nome", plat::clTeal);
        two("ORDINI.AGENTE", trqRightJoin, "ORDINI", "AGENTE", "AGENTI", "ID", plat::clNavy);
        two("ZONE.ZONA", trqInnerJoin, "ZONE", "ZONA", "ZONE", "ID", plat::clOlive);
        two("AGENTIZONA", trqRelation1To1, "AGENTI", "ZONA", "ZONE", "ID", plat::clGreen);
        two("CLIENTIZONA", trqRelation1ToMany, "CLIENTI", "ZONA", "ZONE", "ID", plat::clRed);
        two("FK_CLIENTI_AGENTE", trqForeignKey, "CLIENTI", "AGENTE", "AGENTI", "ID",
            plat::clMaroon);
        two("CLIENTIIDtrqUnion", trqUnion, "CLIENTI", "ID", "ZONE", "ID", plat::clGray);
        diagram->SetFocusRules(QStringLiteral("ORDINI.AGENTE"));
        diagram->CreateRules();
        QCoreApplication::processEvents();
        // A click on the right join's line selects it and highlights its two windows.
        if (const auto* line = dynamic_cast<const diagram::TRelation*>(
                diagram->shapes().Find(QStringLiteral("ORDINI.AGENTE")))) {
            const QPointF at(line->CaptionAt().x, line->CaptionAt().y);
            QMouseEvent press(QEvent::MouseButtonPress, at, diagram->widget()->mapToGlobal(at),
                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(diagram->widget(), &press);
        }
        visit(host, QStringLiteral("TScrollBoxSQL"));
        diagram->Zoom(true);
        QCoreApplication::processEvents();
        visit(host, QStringLiteral("TScrollBoxSQL_Zoom"));
        model.ClearAll(true);
    }
    {
        // The WHERE dialog on each value page, on the table-field page and in rule-list mode,
        // and the HAVING dialog, over a query of two tables.
        QTemporaryDir tables;
        for (const char* name : { "ORDINI", "CLIENTI" }) {
            plat::MemTable t;
            t.FieldDefs().Add(QStringLiteral("ID"), plat::FieldType::ftInteger, 0, true);
            t.FieldDefs().Add(QStringLiteral("Nome"), plat::FieldType::ftString, 40);
            t.FieldDefs().Add(QStringLiteral("TOTALE"), plat::FieldType::ftFloat);
            t.FieldDefs().Add(QStringLiteral("DATA"), plat::FieldType::ftDate);
            t.FieldDefs().Add(QStringLiteral("ATTIVO"), plat::FieldType::ftBoolean);
            t.CreateDataSet();
            t.SaveToFile(
                QDir(tables.path()).filePath(QString::fromLatin1(name) + QStringLiteral(".bin")),
                plat::MemTable::StorageFormat::sfBinary);
        }
        TImporter origin;
        origin.PathDatabase = tables.path();
        TQueryManagerQV model;
        model.Importer = &origin;
        model.RootManager = &model;
        for (const char* name : { "ORDINI", "CLIENTI" })
            model.AddTable(QStringLiteral("MEM"), QStringLiteral("BIN"),
                QString::fromLatin1(name) + QStringLiteral(".bin"), 0, false, {}, {}, false);
        struct Page {
            const char* field;
            const char* screen;
            int op;
            const char* value;
            bool otherTable;
        };
        const Page pages[] = {
            { "Nome", "TAddWhileDLG", 3, "Ros", false },
            { "TOTALE", "TAddWhileDLG_Number", 3, "25", false },
            { "DATA", "TAddWhileDLG_Date", 4, nullptr, false },
            { "ATTIVO", "TAddWhileDLG_Bool", 2, nullptr, false },
            { "Nome", "TAddWhileDLG_Fields", 2, nullptr, true },
        };
        for (const Page& p : pages) {
            const QVariantMap in { { QStringLiteral("table"), QStringLiteral("ORDINI") },
                { QStringLiteral("field"), QString::fromLatin1(p.field) },
                { QStringLiteral("alias"), QStringLiteral("ORDINI") },
                { QStringLiteral("kind"), int(trqWhere) } };
            TAddWhileDLGCore core(model, in);
            TAddWhileDLG dlg(core);
            dlg.A->setCurrentIndex(p.op);
            if (p.value) {
                dlg.EditString->setText(QString::fromLatin1(p.value));
                dlg.EditNumber->setText(QString::fromLatin1(p.value));
            }
            if (p.otherTable) {
                dlg.Panel1->setCurrentIndex(1);
                dlg.ComboBox3->setCurrentIndex(1);
            }
            dlg.DateTimePicker1->setDate(QDate(2024, 3, 5));
            visit(dlg, QString::fromLatin1(p.screen));
            dlg.reject();
        }
        model.Rules.Insert(QStringLiteral("NomeWHERE"),
            tRuleQuery(trqWhere, QStringLiteral("ORDINI"), QStringLiteral("Nome"),
                QStringLiteral("(ORDINI.Nome LIKE 'Ros%')"), QStringLiteral("OR NOT"), QString()));
        {
            TAddWhileDLGCore core(model,
                { { QStringLiteral("kind"), int(trqWhere) }, { QStringLiteral("index"), 0 } });
            TAddWhileDLG dlg(core);
            visit(dlg, QStringLiteral("TAddWhileDLG_RuleList"));
            dlg.reject();
        }
        {
            TAddHavingDLGCore core(model,
                { { QStringLiteral("table"), QStringLiteral("ORDINI") },
                    { QStringLiteral("field"), QStringLiteral("TOTALE") },
                    { QStringLiteral("alias"), QStringLiteral("A") },
                    { QStringLiteral("qualified"), QStringLiteral("A.TOTALE") } });
            TAddHavingDLG dlg(core);
            visit(dlg, QStringLiteral("TAddHavingDLG"));
            dlg.reject();
        }
        model.ClearAll(true);
    }
    {
        // The database object tree in a small host: an SQLite database with a table of each
        // kind of object, the table's groups opened, and the action menu of a field.
        ShopOrigin shop({ "CREATE TABLE CITTA (ID INTEGER PRIMARY KEY, NOME VARCHAR(40))",
            "CREATE TABLE CLIENTI (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), "
            "CITTA INTEGER REFERENCES CITTA (ID), SALDO NUMERIC(12,2))",
            "CREATE INDEX IX_CLIENTI_NOME ON CLIENTI (NOME)",
            "CREATE TRIGGER TR_CLIENTI AFTER INSERT ON CLIENTI BEGIN SELECT 1; END",
            "CREATE TABLE ORDINI (N INTEGER PRIMARY KEY, CLIENTE INTEGER)",
            "CREATE VIEW V_CLIENTI_ROMA AS SELECT ID, NOME FROM CLIENTI WHERE CITTA = 1" });
        TImporter& origin = shop.origin;
        TQueryManagerQV model;
        model.Importer = &origin;
        model.RootManager = &model;
        QueryModelTreeLink link(model);
        QWidget host;
        host.resize(400, 560);
        auto* layout = new QVBoxLayout(&host);
        auto* search = new QLineEdit(&host);
        auto* tree = new TListViewSQL(&host);
        layout->addWidget(search);
        layout->addWidget(tree);
        tree->SetSearchOrg(search);
        TListViewSQLCore& core = tree->core();
        core.QueryManagerQV = &link;
        core.OrgMasterDriver = origin.GetMasterDriver();
        core.OrgTipoFile = origin.TipoFile;
        tree->Init();
        QStringList params;
        origin.GetParams(params);
        core.SetLabelOrigine(&origin, params, origin.TipoDriver, QString());
        const QStringList views = origin.GetListView()->Strings();
        core.FitTableOrigine(origin.GetListTable()->Strings(), &views, nullptr);
        host.show();
        const QModelIndex clienti
            = core.child(core.group(QString(), ObjRole::TablesGroup), QStringLiteral("CLIENTI"));
        tree->expand(clienti);
        for (const QString& group : { plat::txt("TREE_Fields", "Fields"),
                 plat::txt("TREE_Trigger", "Trigger"), plat::txt("TREE_Indexes", "Indexes") })
            tree->expand(core.child(clienti, group));
        const QModelIndex fields = core.child(clienti, plat::txt("TREE_Fields", "Fields"));
        tree->setCurrentIndex(core.index(1, 0, fields));
        QCoreApplication::processEvents();
        visit(host, QStringLiteral("TListViewSQL"));
        if (QMenu* menu = tree->BuildMenu()) {
            menu->adjustSize();
            visit(*menu, QStringLiteral("TListViewSQL_ActionMenu"));
        }
    }
    {
        // The foreign-key designer and the documentation window on an SQLite database of a
        // shop: keys of one and of two columns, plain and cascading one way or both; the
        // documentation with a one-to-one and a one-to-many relation, and its relation dialog.
        ShopOrigin shop({ "CREATE TABLE AGENTI (ID INTEGER PRIMARY KEY, NOME VARCHAR(40))",
            "CREATE TABLE CLIENTI (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), "
            "AGENTE INTEGER REFERENCES AGENTI (ID))",
            "CREATE TABLE ORDINI (ANNO INTEGER NOT NULL, NUMERO INTEGER NOT NULL, "
            "CLIENTE INTEGER REFERENCES CLIENTI (ID) ON DELETE CASCADE, "
            "PRIMARY KEY (ANNO, NUMERO))",
            "CREATE TABLE RIGHE (ID INTEGER PRIMARY KEY, ANNO INTEGER, NUMERO INTEGER, "
            "ARTICOLO VARCHAR(20), FOREIGN KEY (ANNO, NUMERO) REFERENCES ORDINI (ANNO, "
            "NUMERO) ON DELETE CASCADE ON UPDATE CASCADE)",
            "CREATE TABLE LISTINI (ID INTEGER PRIMARY KEY, AGENTE INTEGER REFERENCES "
            "AGENTI (ID) ON UPDATE CASCADE)" });
        TImporter& origin = shop.origin;
        {
            TIntegritaDlg dlg(nullptr, &origin);
            dlg.resize(1180, 760);
            dlg.show();
            QCoreApplication::processEvents();
            const struct {
                const char* table;
                int left, top;
            } placed[] = { { "AGENTI", 20, 170 }, { "CLIENTI", 250, 20 }, { "LISTINI", 250, 300 },
                { "ORDINI", 480, 20 }, { "RIGHE", 710, 200 } };
            for (const auto& p : placed)
                for (const auto& w : dlg.model().GetFormTable())
                    if (w->TableName == QLatin1String(p.table)) {
                        w->Left = p.left;
                        w->Top = p.top;
                        w->Height = 130;
                        w->Changed();
                    }
            dlg.ScrollBox1->CreateRules();
            QCoreApplication::processEvents();
            visit(dlg, QStringLiteral("TIntegritaDlg"));
        }
        {
            TDocumentaDlg dlg(nullptr, &origin);
            dlg.resize(1180, 760);
            dlg.show();
            QCoreApplication::processEvents();
            const struct {
                const char* table;
                const char* geometry;
            } placed[] = { { "CLIENTI", "20;20;185;120" }, { "AGENTI", "320;20;185;120" },
                { "ORDINI", "320;220;185;120" } };
            for (const auto& p : placed)
                dlg.model().AddTable(origin.GetMasterDriver(), origin.TipoFile,
                    QString::fromLatin1(p.table), 0, false, {}, QString::fromLatin1(p.geometry),
                    false);
            documentarules::AddRelation(dlg.host(), true, QStringLiteral("CLIENTI"),
                QStringLiteral("AGENTE"), QStringLiteral("AGENTI"), QStringLiteral("ID"));
            documentarules::AddRelation(dlg.host(), false, QStringLiteral("CLIENTI"),
                QStringLiteral("ID"), QStringLiteral("ORDINI"), QStringLiteral("CLIENTE"));
            dlg.ScrollBox1->CreateRules();
            QCoreApplication::processEvents();
            visit(dlg, QStringLiteral("TDocumentaDlg"));
            dlg.model().SetActiveWin(QStringLiteral("CLIENTI"));
            TDocumManuale manual(&dlg);
            manual.FieldsOf
                = [&dlg](const QString& t) { return documentarules::TableFields(dlg.host(), t); };
            manual.SetActiveFields(documentarules::ActiveCheckedFields(dlg.model()));
            manual.SetTables(documentarules::WindowTables(dlg.model()));
            manual.Select(1, 0);
            manual.Select(2, 2);
            manual.Select(3, 2);
            manual.SpeedButton2->setChecked(true);
            visit(manual, QStringLiteral("TDocumManuale"));
            dlg.model().EditSchema(false);
        }
    }
    {
        // The rule dialogs of a query on a table with a few cities: the calculated field built
        // on the city's values, an aggregate of the amount, the CAST of the date.
        QTemporaryDir tables;
        plat::MemTable t;
        t.FieldDefs().Add(QStringLiteral("CITY"), plat::FieldType::ftString, 20);
        t.FieldDefs().Add(QStringLiteral("IMPORTO"), plat::FieldType::ftInteger);
        t.FieldDefs().Add(QStringLiteral("DATA"), plat::FieldType::ftDate);
        t.CreateDataSet();
        for (const char* city : { "Rome", "O'Hara", "Milano", "Rome" })
            t.AppendRecord({ QString::fromUtf8(city), 10, QDate(2024, 3, 5) });
        t.SaveToFile(QDir(tables.path()).filePath(QStringLiteral("CLIENTI.bin")),
            plat::MemTable::StorageFormat::sfBinary);
        TImporter origin;
        origin.PathDatabase = tables.path();
        TQueryManagerQV model;
        model.Importer = &origin;
        model.RootManager = &model;
        model.AddTable(QStringLiteral("MEM"), QStringLiteral("BIN"), QStringLiteral("CLIENTI.bin"),
            0, false, {}, {}, false);
        const QString table = model.GetFormTable().front()->TableName;
        model.SetActiveWin(table);
        {
            TQueryFieldEditorDlg dlg(model);
            dlg.core().TableName = table;
            dlg.core().FieldName = QStringLiteral("CITY");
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
            dlg.Qualifier = QueryFieldRules::CastQualifier(model, table, QString());
            dlg.QuotedField = model.CheckValidFieldName(dlg.FieldName);
            dlg.Start();
            visit(dlg, QStringLiteral("TCastFieldForm"));
            dlg.PopupMenu1->adjustSize();
            visit(*dlg.PopupMenu1, QStringLiteral("TCastFieldForm_PopupMenu1"));
        }
        {
            TParamsAddDlg dlg(model);
            dlg.ListBox1->setCurrentRow(0);
            visit(dlg, QStringLiteral("TParamsAddDlg"));
        }
        model.ClearAll(true);
    }
    {
        TTableParamDLG dlg(
            { QStringLiteral("CLIENTI"), QStringLiteral("CLIENTI_2024"), QStringLiteral("ORDINI") },
            QStringLiteral("CLIENTI"));
        visit(dlg, QStringLiteral("TTableParamDLG"));
    }
    {
        TParamReplaceDLG dlg(QStringLiteral("ANNO >= 2023"));
        dlg.Edit2->setText(QStringLiteral("ANNO >= 2024"));
        visit(dlg, QStringLiteral("TParamReplaceDLG"));
    }
    {
        TQueryParam_DLG dlg(-1, nullptr);
        dlg.Ename->setText(QStringLiteral("DAL"));
        dlg.cboParams->setCurrentIndex(2);
        dlg.CheckBox2->setChecked(true);
        visit(dlg, QStringLiteral("TQueryParam_DLG"));
    }
    {
        TImportManager project;
        TRulesQueryM dlg(project);
        dlg.ComboBox2->addItems({ QStringLiteral("CARICA_ORDINI"), QStringLiteral("P_UPD") });
        dlg.ComboBox2->setCurrentIndex(1);
        dlg.Memo1->setText(QStringLiteral("SELECT *\nFROM LOG_ORDINI\nWHERE ESITO <> 'OK'"));
        visit(dlg, QStringLiteral("TRulesQueryM"));
        // The query editor on a small shop: three tables linked on the diagram, the text they
        // make, the query variables, two results tiled, the saved-query list and the archive.
        QTemporaryDir dbDir;
        plat::Connection shop;
        TImporter origin;
        origin.Connection = &shop;
        origin.MasterDriver = QStringLiteral("CON");
        origin.TipoFile = QStringLiteral("SQLite");
        origin.Connection->setDriverName(QStringLiteral("SQLite"));
        origin.Connection->setParamValue(
            QStringLiteral("Database"), QDir(dbDir.path()).filePath(QStringLiteral("shop.db")));
        origin.Connection->Open();
        for (const char* sql : { "CREATE TABLE CITTA (ID INTEGER PRIMARY KEY, NOME VARCHAR(40))",
                 "CREATE TABLE CLIENTI (ID INTEGER PRIMARY KEY, NOME VARCHAR(40), CITTA INTEGER)",
                 "CREATE TABLE ORDINI (N INTEGER PRIMARY KEY, CLIENTE INTEGER, IMPORTO INTEGER)",
                 "INSERT INTO CITTA VALUES (1, 'Roma'), (2, 'Milano')",
                 "INSERT INTO CLIENTI VALUES (1, 'Rossi', 1), (2, 'Bianchi', 2), (3, 'Verdi', 1)",
                 "INSERT INTO ORDINI VALUES (10, 1, 120), (11, 2, 80), (12, 3, 45), (13, 1, 300)" })
            origin.Connection->ExecSQL(QString::fromLatin1(sql));
        origin.GetTableNames();
        TQueryEdiitor_dlg editor;
        QueryEditorOpening opening;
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
        const auto link = [&m](const char* t1, const char* f1, const char* t2, const char* f2) {
            tRuleQuery r(
                trqInnerJoin, QString::fromLatin1(t1), QString::fromLatin1(f1), {}, {}, {});
            r.Table2 = QString::fromLatin1(t2);
            r.Field2 = QString::fromLatin1(f2);
            m.Rules.Insert(
                QStringLiteral("%1.%2.%3.%4").arg(r.Table, r.Field, r.Table2, r.Field2), r);
        };
        link("ORDINI", "CLIENTE", "CLIENTI", "ID");
        link("CLIENTI", "CITTA", "CITTA", "ID");
        for (const auto& w : m.GetFormTable())
            for (FieldCheck& f : w->CheckListBox1)
                f.Checked = f.Name == QLatin1String("NOME") || f.Name == QLatin1String("IMPORTO");
        m.UpdateSchema(true);
        m.InvalidateSchema();
        m.CreateRules(false);
        // The side panel's recent query files: two saved from the editor, a text file beside.
        const QString queries = dbDir.filePath(QStringLiteral("Query"));
        QDir().mkpath(queries);
        for (const auto& [name, sql] :
            { std::pair { "Clienti di Roma", "SELECT NOME FROM CLIENTI WHERE CITTA = 1;" },
                { "Ordini per cliente",
                    "SELECT CLIENTI.NOME, ORDINI.IMPORTO FROM ORDINI INNER JOIN CLIENTI ON "
                    "ORDINI.CLIENTE = CLIENTI.ID;" } }) {
            editor.presenter().FileQueryName = QString::fromLatin1(name);
            editor.presenter().SaveQueryFileAs(
                queries + u'/' + QString::fromLatin1(name) + QStringLiteral(".qrsv"),
                QString::fromLatin1(sql));
        }
        savedqueries::WriteTextFile(queries + QStringLiteral("/Totale per citta.tqt"),
            QStringLiteral("SELECT CITTA, SUM(IMPORTO) FROM ORDINI GROUP BY CITTA"));
        editor.presenter().FileQueryName.clear();
        editor.presenter().QueryFileName.clear();
        editor.StateChange();
        editor.ListRecent1->setItemIndex(0);
        editor.show();
        QCoreApplication::processEvents();
        visit(editor, QStringLiteral("TQueryEdiitor_dlg"));
        // The panel's other face: the file browser on the folder of the query files.
        editor.SpeedButton12Click();
        editor.NavPanel->SetDirectory(queries);
        QCoreApplication::processEvents();
        visit(editor, QStringLiteral("TQueryEdiitor_dlg_Browser"));
        editor.SpeedButton12Click();
        editor.PageControl1->setCurrentIndex(1);
        editor.Esegui();
        visit(editor, QStringLiteral("TQueryEdiitor_dlg_Query"));
        {
            // "Max/Min": the diagram over the client panel; then the result grid alone.
            editor.PageControl1->setCurrentIndex(0);
            editor.MaxMinClick();
            QCoreApplication::processEvents();
            visit(editor, QStringLiteral("TQueryEdiitor_dlg_MaxMin"));
            editor.MaxMinClick();
            editor.MostraSoloTabellaClick();
            QCoreApplication::processEvents();
            visit(editor, QStringLiteral("TQueryEdiitor_dlg_GridAlone"));
            editor.MostraSoloTabellaClick();
            editor.PageControl1->setCurrentIndex(1);
        }
        editor.PageControl1->setCurrentIndex(2);
        for (const auto& [key, value] : { std::pair { "ANNO", "2024" },
                 { "FILIALE", "12;code of the branch" }, { "MINIMO", "80" } }) {
            const int row = editor.ValueListEditor1->rowCount();
            editor.ValueListEditor1->insertRow(row);
            editor.ValueListEditor1->setItem(
                row, 0, new QTableWidgetItem(QString::fromLatin1(key)));
            editor.ValueListEditor1->setItem(
                row, 1, new QTableWidgetItem(QString::fromLatin1(value)));
        }
        visit(editor, QStringLiteral("TQueryEdiitor_dlg_Variabili"));
        editor.PageControl1->setCurrentIndex(1);
        // Two statements, one with a variable: two result windows, tiled by the run.
        editor.move(0, 0);
        editor.Memo1->setText(QStringLiteral("SELECT NOME FROM CITTA ORDER BY NOME;\n"
                                             "SELECT N, IMPORTO FROM ORDINI WHERE IMPORTO >= "
                                             "<MINIMO> ORDER BY N"));
        editor.Esegui();
        QCoreApplication::processEvents();
        QRect all;
        for (const auto& [number, child] : editor.ChildQueries())
            all = all.united(child->geometry());
        QPixmap tiled(all.size());
        tiled.fill(Qt::white);
        {
            QPainter p(&tiled);
            for (const auto& [number, child] : editor.ChildQueries())
                p.drawPixmap(child->geometry().topLeft() - all.topLeft(), child->grab());
        }
        QLabel tiles;
        tiles.setPixmap(tiled);
        tiles.resize(tiled.size());
        visit(tiles, QStringLiteral("TChildQuery_Tile"));
        editor.FinestreClick(0);
        // The tools: a procedure's text offers its run under its own name.
        editor.Memo1->setText(QStringLiteral("CREATE PROCEDURE Carica_Ordini (ANNO INTEGER)\nAS\n"
                                             "BEGIN\n  DELETE FROM ORDINI WHERE N < 0;\nEND"));
        QCoreApplication::processEvents();
        visit(editor, QStringLiteral("TQueryEdiitor_dlg_Tools"));
        {
            // The parameter form as "Esegui stored procedure" docks it (the procedure's
            // parameters stand in as a statement's: SQLite keeps no procedures).
            plat::Query procedure;
            procedure.setSQL(QStringLiteral("SELECT :ANNO, :FILIALE"));
            procedure.Params().ParamByName(QStringLiteral("ANNO")).setValue(2024);
            procedure.Params().ParamByName(QStringLiteral("FILIALE")).setValue(12);
            TFitsParamQVCore core;
            core.Statement = &procedure.Params();
            auto* form = new TFitsParamQV(core, editor.PanelDoc);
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
            editor.PanelDoc->setWidget(nullptr);
            delete form;
        }
        {
            // A query with a parameter: its run docks the parameter form under the pages,
            // and the form's "Esegui" fills the grid.
            std::unique_ptr<plat::Ui> headless = plat::Ui::install(std::make_unique<DockingUi>());
            editor.show();
            editor.Memo1->setText(QStringLiteral(
                "SELECT N, IMPORTO FROM ORDINI WHERE IMPORTO >= :IMPORTO ORDER BY N"));
            editor.Esegui();
            const auto& forms = editor.QueryManagerQV1().FormDock;
            if (auto* docked
                = forms.empty() ? nullptr : qobject_cast<TFitsParamQV*>(forms.back().data())) {
                if (!docked->rows().empty() && docked->rows()[0]->Edit)
                    docked->rows()[0]->Edit->setText(QStringLiteral("100"));
                docked->EseguiClick();
                QCoreApplication::processEvents();
                visit(editor, QStringLiteral("TQueryEdiitor_dlg_ParamDocked"));
            }
            editor.QueryManagerQV1().DeleteFormDock(true, false);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            plat::Ui::install(std::move(headless));
        }
        editor.hide();
        {
            // The nested editor of an IN sub-query on ORDINI.CLIENTE, with its sub-query.
            TQueryEdiitor_dlg nested;
            nested.Open(opening);
            nested.resize(1280, 820);
            nested.StartUp();
            nested.OpenNested(&m, false, QStringLiteral("ORDINI"), QStringLiteral("CLIENTE"),
                QStringLiteral("ORDINI.CLIENTE IN ..."));
            nested.QueryManagerQV1().AddTable(QStringLiteral("CON"), QString(),
                QStringLiteral("CLIENTI"), 0, false, {}, QStringLiteral("20;20;185;130"), false);
            nested.QueryManagerQV1().CreateRules(false);
            nested.show();
            QCoreApplication::processEvents();
            visit(nested, QStringLiteral("TQueryEdiitor_dlg_In"));
            nested.hide();
        }
        {
            TQueryList list(nullptr, nullptr);
            list.SetNames({ QStringLiteral("Ordini per cliente"), QStringLiteral("Clienti di Roma"),
                QStringLiteral("Totale per citta") });
            visit(list, QStringLiteral("TQueryList"));
        }
        {
            plat::MemTable archive;
            archive.FieldDefs().Add(QStringLiteral("Name"), plat::FieldType::ftString, 80);
            archive.FieldDefs().Add(QStringLiteral("QUERY"), plat::FieldType::ftMemo);
            archive.CreateDataSet();
            archive.AppendRecord({ QStringLiteral("Ordini per cliente"),
                QStringLiteral("SELECT CLIENTI.NOME, ORDINI.IMPORTO FROM ORDINI JOIN CLIENTI ON "
                               "ORDINI.CLIENTE = CLIENTI.ID") });
            archive.AppendRecord({ QStringLiteral("Clienti di Roma"),
                QStringLiteral("SELECT * FROM CLIENTI WHERE CITTA = 1") });
            archive.First();
            TListQuerArch dlg;
            dlg.SetArchive(&archive);
            visit(dlg, QStringLiteral("TListQuerArch"));
        }
        m.ClearAll(true);
        origin.Connection = nullptr;
        // The join windows over a query of two joins, a condition and a foreign key.
        TQueryManagerQV model;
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
        model.Rules.Insert(QStringLiteral("TOTALECALC"),
            tRuleQuery(trqWhere, QStringLiteral("ORDINI"), QStringLiteral("TOTALE"),
                QStringLiteral("ORDINI.TOTALE > :minimo"), QStringLiteral("AND"), QString()));
        tRuleQuery fk = two(trqForeignKeyDelete, "CLIENTE", "CODICE", "", plat::clRed);
        fk.Fn = QStringLiteral(" ON DELETE CASCADE");
        model.Rules.Insert(QStringLiteral("fk_ordini_clienti"), fk);
        {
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
            core.SetOwnFields({ QStringLiteral("ID"), QStringLiteral("CLIENTE"),
                                  QStringLiteral("ANNO"), QStringLiteral("TOTALE") },
                QStringLiteral("CLIENTE"));
            core.SetReferencedFields(
                { QStringLiteral("CODICE"), QStringLiteral("ANNO") }, QStringLiteral("CODICE"));
            core.FormShow();
            core.SelectOwn(2, true);
            core.SelectReferenced(1, true);
            core.SetOption(1);
            core.SetAction(1);
            core.Existing = QStringLiteral(
                "fk_ordini_prodotti FOREIGN KEY (PRODOTTO) REFERENCES PRODOTTI(ID)");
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
            list.resize(520, 140);
            visit(list, QStringLiteral("TListRuleSQL"));
        }
    }
    {
        // Mass substitution over a query on a company's customers and a year's movements.
        QTemporaryDir tables;
        plat::MemTable t;
        t.FieldDefs().Add(QStringLiteral("ID"), plat::FieldType::ftInteger);
        t.CreateDataSet();
        for (const char* name : { "D001_CLIENTI", "M2024_MOVIMENTI_01" })
            t.SaveToFile(
                QDir(tables.path()).filePath(QString::fromUtf8(name) + QStringLiteral(".bin")),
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
            dlg.ValueListEditor1->setCurrentCell(1, 1);
            visit(dlg, QStringLiteral("TSostituzioniDLG"));
        }
        model.ClearAll(true);
    }
    {
        Tchoosedate dlg;
        visit(dlg, QStringLiteral("Tchoosedate"));
    }
    try {
        // A record layout of the sample's folder; the editor reads it at once.
        const QString layout = QDir(sampleDir).filePath(QStringLiteral("tracciato.ttd"));
        TEditTrack dlg(nullptr, layout);
        visit(dlg, QStringLiteral("TEditTrack"));
    } catch (const plat::Error& e) {
        QTextStream(stderr) << "skipped TEditTrack: " << e.message() << "\n";
    }
}

} // namespace screenwalk
