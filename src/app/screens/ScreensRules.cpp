// The rows of the screens walk for the project's lists, its rule windows, the table tree and the
#include "app/screens/ScreenStage.h"
#include "widgets/ui/FieldListView.h"
#include "widgets/ui/RuleListView.h"

#include "app/core/GridTextDisplay.h"
#include "app/lib/AppDialogs.h"
#include "app/lib/MainWindow.h"
#include "app/lib/TActionStartDlg.h"
#include "app/lib/TProjectSelDLG.h"
#include "app/lib/TTemplateList.h"
#include "app/schedule/TSchedula_DLG.h"
#include "connections/core/TRecstructure.h"
#include "connections/ui/TChangePathDlg.h"
#include "connections/ui/TConfigDB1.h"
#include "connections/ui/TFirebaseP_Dlg.h"
#include "connections/ui/TReSelectDB_DLG.h"
#include "connections/ui/TRecstructureDlg.h"
#include "connections/ui/TSelectDB_DLG.h"
#include "dbobjects/core/RecordLayoutCore.h"
#include "dbobjects/core/TImportInfo.h"
#include "dbobjects/ui/TNewTable_dlg.h"
#include "dbobjects/ui/TNewTable_dlgSK.h"
#include "dbobjects/ui/TPrintAnalisiDlg.h"
#include "dbobjects/ui/TPrtSchema.h"
#include "dbobjects/ui/TScriptDlg.h"
#include "dbobjects/ui/TScriptGen.h"
#include "dbobjects/ui/TSeq_dlg.h"
#include "dbobjects/ui/TStoredProcDlg.h"
#include "designer/core/TDisegnaDlgCore.h"
#include "designer/ui/TEditorPrg.h"
#include "designer/ui/TPrintFormDlg.h"
#include "designer/ui/TSpeedQueryDL.h"
#include "designer/ui/TStampaNoteDlg.h"
#include "endpoints/core/DataSourceLink.h"
#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/TImporter.h"
#include "endpoints/ui/TEditTrack.h"
#include "engine/core/RunText.h"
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
#include "query/core/QueryEditorPresenter.h"
#include "query/core/QueryFieldRuleCores.h"
#include "query/core/SavedQueryStore.h"
#include "query/core/StoredProcCall.h"
#include "query/core/TAddWhileDLGCore.h"
#include "query/core/TFitsParamQVCore.h"
#include "query/core/TREDIDEZECore.h"
#include "query/core/TTCFireignCore.h"
#include "query/core/TTableFieldsDlgCore.h"
#include "query/ui/TCastFieldForm.h"
#include "query/ui/TChildQuery.h"
#include "query/ui/TFunc_sql_dlg.h"
#include "query/ui/TListQuerArch.h"
#include "query/ui/TQueryEdiitor_dlg.h"
#include "query/ui/TREDIDEZE.h"
#include "query/ui/TScrollBoxSQL.h"
#include "query/ui/TShowFieldValue_dlg.h"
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
#include "sql/ui/TSynMemoSQL.h"
#include "sql/ui/TTraslate_Dlg.h"
#include "sql/ui/TTriggerForm.h"
#include "tools/core/TGroupTSPCore.h"
#include "tools/ui/TCheckJSONDlg.h"
#include "tools/ui/TDefForm.h"
#include "tools/ui/TExtraiDaFileTxt.h"
#include "tools/ui/TFavoritesManager.h"
#include "tools/ui/TGroupTSP.h"
#include "tools/ui/TJSON_C.h"
#include "tools/ui/TMultiImportFile.h"
#include "tools/ui/TParamEdit.h"
#include "tools/ui/TRestTester.h"
#include "tools/ui/TXML_C.h"
#include "web/core/TAES256.h"
#include "web/ui/TFileListBoxRest.h"
#include "web/ui/TOaut2Form.h"
#include "web/ui/TParamRequest.h"
#include "web/ui/TProfili_Rest_dlg.h"
#include "widgets/core/TListBoxField.h"
#include "widgets/core/TListBoxLookup.h"
#include "widgets/core/TListBoxRegole.h"
#include "widgets/ui/ImportLists.h"
#include "widgets/ui/TListRecent.h"
#include "widgets/ui/TLocateTableDlg.h"
#include "widgets/ui/TMultiProjectImport.h"
#include "widgets/ui/TTreeViewImp.h"
#include "widgets/ui/TUtilityDlg.h"
#include "widgets/ui/TWebkeys.h"

// analysis.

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

// The lists with a field selected on each side (its rules marked), the types and
// values shown on the origin side and a rule selected.
void showTForm1_Lists(Stage& s)
{
    // The manager, lists and views used here belong to the main window, so what this function
    // selects in them is still selected when it returns. The two switches it turns on, MostraCampi
    // and DisableOptimize, are both set back to false before the end, and a new early return would
    // have to do the same.
    MainWindow& w = *s.main;
    const Visit& visit = s.visit;
    ImportLists& lists = *w.Lists;
    lists.ListFieldOrg()->MostraCampi = true;
    // Positions count from zero: the loop over the destination fields further down pairs index(i)
    // with items().at(i), so index(1) is the second field on each side, and index(2, 0) is the
    // third rule in the first column.
    lists.originView()->setCurrentIndex(lists.ListFieldOrg()->index(1));
    lists.destinationView()->setCurrentIndex(lists.ListFieldDest()->index(1));
    lists.ruleView()->setCurrentIndex(lists.ListRegole()->index(2, 0));
    visit(w, QStringLiteral("TForm1_Lists"));
    lists.ListFieldOrg()->MostraCampi = false;

    // The advanced rule window on the selected fields, a condition entered, and
    // the expression editor of the selected destination field.
    TRegoleAvDlg rules(*w.ImportManager1);
    // This one window serves every visit whose name starts with TRegoleAvDlg. It stays alive to
    // the end of the function, is opened again after the macro block, and is then only moved from
    // page to page. It opens after the selections above, so it must not be moved ahead of them.
    rules.Open();
    rules.A->setCurrentIndex(6);
    rules.Edit7->setText(QStringLiteral("Roma"));
    // setEditText writes into the edit line of an editable combo box without choosing or adding an
    // entry, so RM and XX need not be among the offered values.
    rules.cboC0->setEditText(QStringLiteral("RM"));
    rules.cboC1->setEditText(QStringLiteral("XX"));
    visit(rules, QStringLiteral("TRegoleAvDlg"));
    // click() acts like a press by the user and emits clicked, where setChecked would only emit
    // toggled. It also flips the present state, so calling it a second time on the same box would
    // undo the first.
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
        // CODICE goes into both lists before Button3Click, and only into LOrg afterwards. The
        // handler is called directly and can work only on what the lists hold at that moment, so
        // the entries have to come first.
        macro.LOrg->addItem(QStringLiteral("CODICE"));
        macro.LDest->addItem(QStringLiteral("CODICE"));
        macro.Button3Click();
        macro.LOrg->addItem(QStringLiteral("CODICE"));
        // The same object is opened a second time in New mode instead of being rebuilt. The page
        // is chosen again after Open, so the visit does not depend on which page Open leaves in
        // front.
        macro.Open(TMacroRegoleDlg::Mode::New);
        macro.PageControl1->setCurrentIndex(macroregole::KeyUpdate);
        visit(macro, QStringLiteral("TMacroRegoleDlg_Update"));
        macro.PageControl1->setCurrentIndex(macroregole::Json);
        visit(macro, QStringLiteral("TMacroRegoleDlg_Json"));
        macro.PageControl1->setCurrentIndex(macroregole::StartQuery);
        macro.Memo1->setText(QStringLiteral("UPDATE CLIENTI SET ATTIVO = 1"));
        visit(macro, QStringLiteral("TMacroRegoleDlg_Query"));
        // Returns to a page that has been visited already, this time with Button6Click run on it.
        // The visit gets a name of its own, so the two states of the page can be told apart.
        macro.PageControl1->setCurrentIndex(macroregole::KeyUpdate);
        macro.Button6Click();
        visit(macro, QStringLiteral("TMacroRegoleDlg_Changed"));
    }
    // The lookup page on the destination's first table, the accept page and the
    // formula page with its condition.
    w.ImportManager1->DisableOptimize = true;
    // The flag is raised before this second Open and lowered once the lookup, accept and formula
    // pages are done. It sits on the manager shared by the main window and the dialogs below, so
    // leaving it raised would carry over to them.
    rules.Open();
    // The three pages here are found by class. findChild gives null when the window has no such
    // child, and the page is then passed over without a visit, so a missing page shows up only as
    // a missing name.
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
        // A field is written between a side prefix and a closing parenthesis: org.(ID) on the
        // origin side, dest.(NOME) on the destination side. The separator window's last item is
        // built in the same form below.
        formula->Edit1->setText(QStringLiteral("org.(ID) * 2"));
        formula->CboApplicaRF->setChecked(true);
        formula->Edit2->setText(QStringLiteral("dest.(NOME)"));
        visit(rules, QStringLiteral("TRegoleAvDlg_Formula"));
    }
    w.ImportManager1->DisableOptimize = false;
    {
        // The invoker is filled before the window is built on it, with one field to act on and the
        // whole list it comes from. Both are read from the origin list at this point, so they
        // follow the selection made at the top of the function.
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
        // Once the delete page and the option at index 4 are set, the window's entries are read
        // out and handed straight back, so SetEntries runs with the list the window itself reports
        // in that state. The texts typed for the replace visit are not cleared in between.
        replace.SetEntries(replace.Entries());
        visit(replace, QStringLiteral("TReplace_Dlg_Elimina"));
    }
    {
        TSeparator_DLG separator;
        separator.ImportManager = w.ImportManager1;
        // Takes at most two origin fields and adds one destination field. With ID, NOME and CITTA
        // on the origin and COD first on the destination, the items are ID, NOME and dest.(COD).
        // mid accepts a shorter list and value(0) gives an empty string for an empty one, so
        // neither reads past the end.
        QStringList items = lists.ListFieldOrg()->items().mid(0, 2);
        items << QStringLiteral("dest.(") + lists.ListFieldDest()->items().value(0)
                + QStringLiteral(")");
        separator.SetItems(items);
        separator.ListBox1->setCurrentRow(1);
        visit(separator, QStringLiteral("TSeparator_DLG"));
    }
    // The value rules' pages, each as the window opens on it.
    for (const char* page :
        { "TabSheet1", "TabSheet2", "TabSheet3", "TabSheet6", "TabSheet10", "TabSheet14" }) {
        // These pages are found by object name, not by class as above. The same text ends the
        // visit's name, so TabSheet2 is visited as TRegoleAvDlg_TabSheet2; renaming a page in the
        // window means changing this list too.
        rules.PageControl4->setCurrentWidget(rules.findChild<QWidget*>(QString::fromLatin1(page)));
        visit(rules, QStringLiteral("TRegoleAvDlg_") + QLatin1String(page));
    }
    // The fixed-value window on the selected destination field, and on a date
    // field when the destination has one.
    {
        TSetValFisso_DLG fixed(*w.ImportManager1, *lists.ListFieldDest());
        visit(fixed, QStringLiteral("TSetValFisso_DLG"));
        TListBoxField& dest = *lists.ListFieldDest();
        plat::DataSet* ds = dest.dataSet();
        // A null dataset ends the loop before its first turn, and a listed name that the dataset
        // lacks is skipped through the null check on f. With fields ID, NOME and NATO, where only
        // NATO is of kind 2, the loop stops at i = 2 and makes a single visit.
        for (int i = 0; ds && i < dest.items().size(); ++i) {
            const plat::Field* f = ds->FindField(dest.items().at(i));
            if (f && ProjectLink::GetTipoCampo(*f) == 2) {
                // The window is given the list and not a field name, so the selection has to move
                // to the date field before it is built. Position 1 is selected again afterwards,
                // so the code below finds the destination list as the top of the function left it.
                lists.destinationView()->setCurrentIndex(dest.index(i));
                TSetValFisso_DLG date(*w.ImportManager1, dest);
                visit(date, QStringLiteral("TSetValFisso_DLG_Data"));
                lists.destinationView()->setCurrentIndex(dest.index(1));
                break;
            }
        }
    }
    // Here the field is passed by name, so this window does not depend on the list selection as
    // the fixed-value one does.
    TExpressin_dlg expression(w.ImportManager1, QStringLiteral("NOME"), false);
    expression.SetText(QStringLiteral("UPPER(NOME)"));
    visit(expression, QStringLiteral("TExpressin_dlg"));

    // The accept-record rule on an origin text field, and the copy from the
    // following records on both of its pages.
    TAcccettaRecordDlg accept(*w.ImportManager1, false, 0, QStringLiteral("NOME"));
    accept.cboCond->setCurrentIndex(3);
    accept.Edit3->setText(QStringLiteral("Ro"));
    visit(accept, QStringLiteral("TAcccettaRecordDlg"));
    // Both pages belong to one window. The first is filled and visited before the switch, and its
    // choices are left in place while the second page's own lists and boxes are filled for the
    // other visit.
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
void showTTreeViewImp(Stage& s)
{
    MainWindow& w = *s.main;
    const Visit& visit = s.visit;
    TTreeViewImp& tree = *w.TreeViewImp1;
    TTreeViewImpCore& m = tree.core();
    const QModelIndex tables = m.section(TreeSide::Destination, TreeRole::TablesSection);
    // With no destination table the tree is visited as it stands. Otherwise two levels are
    // expanded, because expand opens a single level: the table alone would show only its child
    // nodes, and the first of these has to be opened as well for the fields to appear.
    if (m.rowCount(tables) > 0) {
        const QModelIndex table = m.index(0, 0, tables);
        tree.expand(table);
        tree.expand(m.index(0, 0, table));
        tree.setCurrentIndex(table);
    }
    visit(tree, QStringLiteral("TTreeViewImp"));
}

// Sets a colour before the visit, so the window is seen with a chosen colour and not just in its
// opening state.
void showTFormattRegolaDLG(Stage& s)
{
    const Visit& visit = s.visit;
    TFormattRegolaDLG dlg;
    dlg.setColour(plat::clTeal);
    visit(dlg, QStringLiteral("TFormattRegolaDLG"));
}

void showTLocateTableDlg(Stage& s)
{
    const Visit& visit = s.visit;
    // The table is declared before the dialog, which gets a pointer to it. Locals are destroyed in
    // reverse order, so the table outlives the window that reads it.
    plat::MemTable comuni;
    comuni.FieldDefs().Add(QStringLiteral("COD_ISTAT"), plat::FieldType::ftString, 6);
    comuni.FieldDefs().Add(QStringLiteral("COMUNE"), plat::FieldType::ftString, 40);
    comuni.FieldDefs().Add(QStringLiteral("PROVINCIA"), plat::FieldType::ftString, 2);
    comuni.CreateDataSet();
    // Values follow the order in which the fields were added. The code is a text field because of
    // its leading zero: 058091 kept as a number would become 58091.
    comuni.AppendRecord({ QStringLiteral("058091"), QStringLiteral("Roma"), QStringLiteral("RM") });
    TLocateTableDlg dlg;
    dlg.lookup()->MostraCampi = true;
    dlg.lookup()->SetTable(&comuni);
    dlg.Label2->setText(QStringLiteral("COMUNI"));
    visit(dlg, QStringLiteral("TLocateTableDlg"));
}

// The analysis of a small sales table: its definition, and the window grouped
// by region with the bar chart, a value window and the measures.
void showTAnalisiDBGriglia(Stage& s)
{
    const Visit& visit = s.visit;
    plat::MemTable sales;
    sales.FieldDefs().Add(QStringLiteral("REGIONE"), plat::FieldType::ftString, 20);
    sales.FieldDefs().Add(QStringLiteral("ANNO"), plat::FieldType::ftInteger);
    sales.FieldDefs().Add(QStringLiteral("IMPORTO"), plat::FieldType::ftFloat);
    sales.FieldDefs().Add(QStringLiteral("QTA"), plat::FieldType::ftInteger);
    sales.CreateDataSet();
    // Each of the six rows has its own pair of region and year, so grouping by both gives six
    // groups of one row. By region alone there are four: Lazio, for example, sums to 2730.5 with a
    // quantity of 27, and Abruzzo to 1050 with 11.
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
    // One text serves both windows: the definition window takes it split at the comma, as two
    // aggregates, and the analysis window takes it whole. The split holds only while no aggregate
    // has a comma inside it, as a call with two arguments would.
    const QString sums
        = QStringLiteral("SUM(\"IMPORTO\") AS \"C_IMPORTO\",SUM(\"QTA\") AS \"C_QTA\"");
    {
        TAnalisiDBGriglia dlg(sales);
        // Aggregates, groups and title are written to the core first and fromCore is called last;
        // a value set after that call would miss it.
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
        // Start comes before the option windows, the chart and the result are used below, and
        // after the title and size are set.
        form.Start();
        for (TRaggruppa_Select* o : form.OptionWindows())
            if (o->core().FieldName == QLatin1String("REGIONE"))
                o->CheckBox2->setChecked(true);
        visit(form, QStringLiteral("TAnalisiFormDLG"));
        {
            // Its print, over the analysis result with its chart.
            TPrintAnalisiDlg print(form.DBChart1->chart(), form.engine().core().GroupByText(),
                &form.engine().core().Result());
            print.Edit1->setText(QStringLiteral("Vendite per regione"));
            print.CheckBox3->setChecked(true);
            visit(print, QStringLiteral("TPrintAnalisiDlg"));
            // The preview is built from what prepared() returns at this point, so the heading and
            // the check box have to be set before it.
            plat::ReportPreview preview(print.prepared());
            visit(preview, QStringLiteral("ReportPreview_Analysis"));
        }
        for (TRaggruppa_Select* o : form.OptionWindows())
            if (o->core().FieldName == QLatin1String("REGIONE")) {
                // A separate window is built on the core of the form's own option window for
                // REGIONE, already ticked above, and visited by itself. ANNO is passed over by the
                // name test.
                TRaggruppa_Select alone(o->core());
                visit(alone, QStringLiteral("TRaggruppa_Select"));
            }
    }
}

} // namespace screenwalk
