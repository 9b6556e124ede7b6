// The rows of the screens walk for the query diagram, the schema canvas, the condition dialogs, the
#include "app/screens/ScreenStage.h"
#include "query/core/TCheckListBoxFields.h"
#include "query/ui/FieldCheckListView.h"

#include "app/core/GridTextDisplay.h"
#include "app/lib/AppDialogs.h"
#include "app/lib/MainWindow.h"
#include "app/lib/TProjectSelDLG.h"
#include "app/lib/TTemplateList.h"
#include "app/schedule/TSchedula_DLG.h"
#include "connections/core/TRecstructure.h"
#include "connections/ui/TConfigDB1.h"
#include "dbobjects/core/RecordLayoutCore.h"
#include "dbobjects/core/TImportInfo.h"
#include "dbobjects/ui/QueryModelTreeLink.h"
#include "dbobjects/ui/TListViewSQL.h"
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
#include "endpoints/core/ChoiceListModel.h"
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
#include "query/core/DiagramShapes.h"
#include "query/core/QueryEditorPresenter.h"
#include "query/core/QueryFieldRuleCores.h"
#include "query/core/SavedQueryStore.h"
#include "query/core/StoredProcCall.h"
#include "query/core/TAddHavingDLGCore.h"
#include "query/core/TAddWhileDLGCore.h"
#include "query/core/TFitsParamQVCore.h"
#include "query/core/TQueryManagerQV.h"
#include "query/core/TREDIDEZECore.h"
#include "query/core/TTCFireignCore.h"
#include "query/core/TTableFieldsDlgCore.h"
#include "query/ui/TAddHavingDLG.h"
#include "query/ui/TAddWhileDLG.h"
#include "query/ui/TChildQuery.h"
#include "query/ui/TDocumManuale.h"
#include "query/ui/TDocumentaDlg.h"
#include "query/ui/TIntegritaDlg.h"
#include "query/ui/TListQuerArch.h"
#include "query/ui/TQueryEdiitor_dlg.h"
#include "query/ui/TREDIDEZE.h"
#include "query/ui/TScrollBoxSQL.h"
#include "query/ui/TShowFieldValue_dlg.h"
#include "query/ui/TTableFieldsDlg.h"
#include "rules/ui/TExpressin_dlg.h"
#include "rules/ui/TFormattRegolaDLG.h"
#include "rules/ui/TMacroRegoleDlg.h"
#include "rules/ui/TRegoleAvDlg.h"
#include "rules/ui/TRegoleAvLookupPage.h"
#include "rules/ui/TReplace_Dlg.h"
#include "sql/core/TTraslateSQL.h"
#include "sql/ui/TBarraSQL.h"
#include "sql/ui/TTraslate_Dlg.h"
#include "tools/core/TGroupTSPCore.h"
#include "tools/core/TMultiImportFileCore.h"
#include "tools/ui/TCheckJSONDlg.h"
#include "tools/ui/TFavoritesManager.h"
#include "tools/ui/TParamEdit.h"
#include "tools/ui/TRestTester.h"
#include "web/core/TAES256.h"
#include "widgets/core/TListBoxField.h"
#include "widgets/core/TListBoxLookup.h"
#include "widgets/core/TListBoxRegole.h"
#include "widgets/core/ValueListModel.h"
#include "widgets/ui/FieldListView.h"
#include "widgets/ui/RuleListView.h"
#include "widgets/ui/TTreeViewImp.h"
#include "widgets/ui/TUtilityDlg.h"

// object tree and the integrity windows.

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

namespace {

// The SQLite origin of the shop database two screens draw: its statements run and its tables
// listed through the inspector.
struct ShopOrigin {
    // Builds a working origin in one go: it sets up the importer, chooses the driver, opens a
    // database file, runs the statements and reads the table list. The order is binding, since the
    // statements need the open connection and the list needs the tables.
    explicit ShopOrigin(std::initializer_list<const char*> statements)
    {
        origin.SetName(QStringLiteral("ImporterOrg"));
        origin.SetTipoLista(tlOrigine);
        // The importer is given the address of a member of this same struct, as it is with info
        // below. An object of this type must therefore stay where it was built.
        origin.SetOrgDriver(&kinds);
        origin.SetActive(true);
        // The driver is chosen in the list and also written to TipoDriver. The two texts must be
        // identical, or the list and the importer would disagree on the driver.
        kinds.choose(QStringLiteral("SQLLite Native"));
        origin.TipoDriver = QStringLiteral("SQLLite Native");
        // The file lies in a fresh temporary directory and does not exist yet; SQLite creates it
        // on opening. Each ShopOrigin thus starts from an empty database.
        origin.PathDatabase = QDir(dbDir.path()).filePath(QStringLiteral("negozio.db"));
        origin.Connection->setParamValue(QStringLiteral("Database"), origin.PathDatabase);
        origin.Connection->Open();
        // Each string is sent as one call, so a trigger body with its own semicolons is not split.
        // They run in the order given, so an index, trigger or view must come after the table it
        // uses.
        for (const char* sql : statements)
            origin.Connection->ExecSQL(QString::fromLatin1(sql));
        origin.SetImportInfo(&info);
        // Read last, when all statements have run, so the list includes every table they created.
        origin.GetTableNames();
    }
    // Declared first and so destroyed last: the directory is removed only after the importer,
    // which has the database file open, is gone.
    QTemporaryDir dbDir;
    TImportInfo info;
    ChoiceListModel kinds;
    // Declared after info and kinds, whose addresses it is given. Reverse destruction means that
    // both are still alive while the importer is taken down.
    TImporter origin;
};

} // namespace

// Writes three small table files, loads them into a query model shown by a diagram, and then gives
// each window a different look by changing the model. The field menu is visited last, on the first
// window.
void showTTableFieldsDlg(Stage& s)
{
    const Visit& visit = s.visit;
    // A query diagram: the main table with its types, key mark and rule tags, a table
    // with field notes, and a support table.
    QTemporaryDir tables;
    // The three tables have the same five fields, so the differences between the windows on the
    // screen come only from the settings made below.
    for (const char* name : { "ORDINI", "CLIENTI", "CAMBI" }) {
        plat::MemTable t;
        t.FieldDefs().Add(QStringLiteral("ID"), plat::FieldType::ftInteger, 0, true);
        t.FieldDefs().Add(QStringLiteral("CODICE"), plat::FieldType::ftString, 10);
        t.FieldDefs().Add(QStringLiteral("Nome"), plat::FieldType::ftString, 40);
        t.FieldDefs().Add(QStringLiteral("TOTALE"), plat::FieldType::ftFloat);
        t.FieldDefs().Add(QStringLiteral("DATA"), plat::FieldType::ftDate);
        t.CreateDataSet();
        // The file name is the table name plus .bin, for example ORDINI.bin, which is the name
        // passed to AddTable further down. The two must be changed together.
        t.SaveToFile(
            QDir(tables.path()).filePath(QString::fromLatin1(name) + QStringLiteral(".bin")),
            plat::MemTable::StorageFormat::sfBinary);
    }
    TImporter origin;
    // The importer finds the files through this directory. The temporary directory is declared
    // before the importer and the model, so it is removed after them.
    origin.PathDatabase = tables.path();
    TQueryManagerQV model;
    model.Importer = &origin;
    // The model is its own root, as there is no parent query above it here.
    model.RootManager = &model;
    // Declared after the model, so the host and the diagram inside it are destroyed first, while
    // the manager the diagram refers to still exists.
    QWidget host;
    host.resize(780, 260);
    auto* layout = new QVBoxLayout(&host);
    auto* diagram = new TScrollBoxSQL(&host);
    layout->addWidget(diagram);
    // The diagram is attached and the host shown before tables are added, so the diagram is
    // already in place when the windows come into being.
    diagram->setManager(&model);
    host.show();
    // The fifth argument is true for CAMBI alone, which makes it the support table. Wrapping name
    // in QLatin1String compares the characters; comparing the bare pointers would not.
    for (const char* name : { "ORDINI", "CLIENTI", "CAMBI" })
        model.AddTable(QStringLiteral("MEM"), QStringLiteral("BIN"),
            QString::fromLatin1(name) + QStringLiteral(".bin"), 0, QLatin1String(name) == "CAMBI",
            {}, {}, false);
    const auto& windows = model.GetFormTable();
    // Windows are taken by position, which relies on the order of the AddTable loop: 0 is ORDINI,
    // 1 CLIENTI and 2 CAMBI. Reordering that loop would move the settings to other tables.
    TTableFieldsDlgCore& orders = *windows[0];
    orders.KeyFields = QStringList { QStringLiteral("ID") };
    orders.Width = 250;
    // The key joins table, field and function: ORDINI, TOTALE and SUM. The rule itself repeats
    // these parts, so the key and the rule should be kept in agreement.
    model.Rules.Insert(QStringLiteral("ORDINITOTALESUM"),
        tRuleQuery(trqAggregate, QStringLiteral("ORDINI"), QStringLiteral("TOTALE"),
            QStringLiteral("A.TOTALE"), QStringLiteral("SUM"), QString()));
    // The field carries an aggregate rule but is unticked, so the screen has a field that is
    // tagged without being checked.
    orders.SetChecked(QStringLiteral("TOTALE"), false);
    model.AddAs(
        QStringLiteral("ORDINI"), QStringLiteral("CODICE"), QStringLiteral("COD"), QString());
    // A second rule on another field of the same table, of the WHERE kind, so the window shows
    // more than one sort of tag.
    model.Rules.Insert(QStringLiteral("NomeCALC"),
        tRuleQuery(trqWhere, QStringLiteral("ORDINI"), QStringLiteral("Nome"),
            QStringLiteral("Nome LIKE 'A%'"), QStringLiteral("AND"), QString()));
    // Called once keys, rules, alias and width are set, so the window takes on its display type
    // with all of them known.
    orders.SetShowType(stField);
    TTableFieldsDlgCore& customers = *windows[1];
    // Each window starts 22 pixels after the right edge of the one before. Measured from the left
    // of ORDINI, CLIENTI starts at 250 + 22 = 272 and CAMBI at 272 + 230 + 22 = 524, so the widths
    // must be set before these sums.
    customers.Left = orders.Left + orders.Width + 22;
    customers.Width = 230;
    customers.KeyFields = QStringList { QStringLiteral("ID") };
    // The note holds a line break, which covers a field note of more than one line; the one on
    // DATA has a single line.
    customers.SetNoteField(
        QStringLiteral("CODICE"), QStringLiteral("Codice fiscale\r\no partita IVA"));
    customers.SetNoteField(QStringLiteral("DATA"), QStringLiteral("Data di iscrizione"));
    customers.SetShowType(stNote);
    TTableFieldsDlgCore& rates = *windows[2];
    rates.Left = customers.Left + customers.Width + 22;
    rates.Height = 90;
    // The other two windows get a SetShowType call after their values are set. This one does not,
    // so the change of position and height is announced explicitly.
    rates.Changed();
    model.SetActiveWin(QStringLiteral("ORDINI"));
    // Lets pending layout and paint events run first, so the visit does not catch the diagram half
    // arranged.
    QCoreApplication::processEvents();
    visit(host, QStringLiteral("TTableFieldsDlg"));
    // value(0) yields a null pointer for an empty list instead of failing, in which case the menu
    // screen is left out.
    if (auto* w = diagram->windows().value(0)) {
        // The second row is made current before the menu is built, so the menu is made for a
        // definite field.
        w->CheckListBox1->setCurrentIndex(w->fields()->index(1));
        QMenu* menu = w->buildMenu();
        // The menu is never popped up here, so it is sized from its contents by hand before it is
        // visited.
        menu->adjustSize();
        visit(*menu, QStringLiteral("TTableFieldsDlg_PopupMenu1"));
    }
    // The model is emptied while the host and the diagram still exist. The references orders,
    // customers and rates must not be used after this.
    model.ClearAll(true);
}

// Puts one rule of each wanted kind between four tables, has the diagram build its lines from
// them, and selects a line with an imitated click. The same diagram is then visited again at a
// larger scale.
void showTScrollBoxSQL(Stage& s)
{
    const Visit& visit = s.visit;
    // The schema canvas: a join of each kind, a union, both relation kinds, a foreign key
    // and a self-join, the right join selected; then the same zoomed in.
    QTemporaryDir tables;
    // All four tables share one set of fields, so any pair can be joined on any field and the
    // rules below can be chosen freely for the picture.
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
    // The geometry reads left;top;width;height. The windows form two columns at 20 and 560 and two
    // rows at 20 and 300. The rightmost edge is 560 + 185 = 745 and the lowest 300 + 140 = 440,
    // both inside the host of 1000 by 560.
    const struct {
        const char* name;
        const char* geometry;
    } placed[] = { { "ORDINI", "20;20;185;140" }, { "CLIENTI", "560;20;185;140" },
        { "AGENTI", "20;300;185;140" }, { "ZONE", "560;300;185;140" } };
    for (const auto& t : placed)
        model.AddTable(QStringLiteral("MEM"), QStringLiteral("BIN"),
            QString::fromLatin1(t.name) + QStringLiteral(".bin"), 0, false, {},
            QString::fromLatin1(t.geometry), false);
    // Stores a rule that links two fields. It captures the model by reference and is used only
    // within this function, so the reference stays valid.
    const auto two = [&](const char* key, TTypeRuleQuery kind, const char* t1, const char* f1,
                         const char* t2, const char* f2, plat::TColor colour) {
        tRuleQuery r(
            kind, QString::fromLatin1(t1), QString::fromLatin1(f1), {}, QStringLiteral("AND"), {});
        r.Table2 = QString::fromLatin1(t2);
        r.Field2 = QString::fromLatin1(f2);
        r.Color = colour;
        // The same foreign key text goes into every rule, whatever its kind or tables. Only the
        // kind and the two table and field pairs tell the rules apart.
        r.Fn = QStringLiteral("FOREIGN KEY (ZONA) REFERENCES ZONE (ID)");
        model.Rules.Replace(QString::fromLatin1(key), r);
    };
    // Each rule needs its own key, because the model files it by that key. Three of the joins link
    // ORDINI with CLIENTI, so the field name in the key is what keeps them separate.
    two("ORDINI.ID", trqLeftJoin, "ORDINI", "ID", "CLIENTI", "ID", plat::clBlue);
    two("ORDINI.CODICE", trqInnerJoin, "ORDINI", "CODICE", "CLIENTI", "CODICE", plat::clPurple);
    two("ORDINI.Nome", trqFullOuterJoin, "ORDINI", "Nome", "CLIENTI", "Nome", plat::clTeal);
    // This key is used twice more below, to set the focus and to find the line. A change here must
    // be made in those places too.
    two("ORDINI.AGENTE", trqRightJoin, "ORDINI", "AGENTE", "AGENTI", "ID", plat::clNavy);
    // Both sides name ZONE, with ZONA pointing to ID, so the line starts and ends at the same
    // window.
    two("ZONE.ZONA", trqInnerJoin, "ZONE", "ZONA", "ZONE", "ID", plat::clOlive);
    two("AGENTIZONA", trqRelation1To1, "AGENTI", "ZONA", "ZONE", "ID", plat::clGreen);
    two("CLIENTIZONA", trqRelation1ToMany, "CLIENTI", "ZONA", "ZONE", "ID", plat::clRed);
    two("FK_CLIENTI_AGENTE", trqForeignKey, "CLIENTI", "AGENTE", "AGENTI", "ID", plat::clMaroon);
    // CLIENTI.ID takes part in a join as well, and the kind at the end of this key keeps the union
    // apart from other rules on the same field.
    two("CLIENTIIDtrqUnion", trqUnion, "CLIENTI", "ID", "ZONE", "ID", plat::clGray);
    // The focus is set before CreateRules, so the lines are built with the chosen rule already
    // known. CreateRules itself comes after all nine rules are in the model.
    diagram->SetFocusRules(QStringLiteral("ORDINI.AGENTE"));
    diagram->CreateRules();
    // The windows must have their final places before the click, since its point is read from the
    // laid-out line.
    QCoreApplication::processEvents();
    // A click on the right join's line selects it and highlights its two windows.
    if (const auto* line = dynamic_cast<const diagram::TRelation*>(
            diagram->shapes().Find(QStringLiteral("ORDINI.AGENTE")))) {
        // The position of the line's caption serves as a point that lies on the line. If the shape
        // is not found, or is not a TRelation, the cast gives null and the click is skipped.
        const QPointF at(line->CaptionAt().x, line->CaptionAt().y);
        // A press needs the left button both as the one that caused the event and among those held
        // down. The point is in the coordinates of diagram->widget(), the same widget the event is
        // sent to.
        QMouseEvent press(QEvent::MouseButtonPress, at, diagram->widget()->mapToGlobal(at),
            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers at once and does not take ownership, so an event on the stack is fine
        // and the selection is made before the visit. No release follows.
        QApplication::sendEvent(diagram->widget(), &press);
    }
    visit(host, QStringLiteral("TScrollBoxSQL"));
    // The diagram is enlarged in place, so the second screen keeps the selection from the click.
    // Pending events run again to let the new scale take effect.
    diagram->Zoom(true);
    QCoreApplication::processEvents();
    visit(host, QStringLiteral("TScrollBoxSQL_Zoom"));
    model.ClearAll(true);
}

// Runs the dialogs directly on a model without any diagram. The value pages come from a table of
// cases, and the two remaining modes have their own blocks because their input differs.
void showTAddWhileDLG(Stage& s)
{
    const Visit& visit = s.visit;
    // The WHERE dialog on each value page, on the table-field page and in rule-list mode,
    // and the HAVING dialog, over a query of two tables.
    QTemporaryDir tables;
    for (const char* name : { "ORDINI", "CLIENTI" }) {
        // One field for each value type the dialog has to handle: integer, text, number, date and
        // boolean. The names are used again in the table of pages below.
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
    // One case of the loop: the field to open the dialog on, the name of the screen, the entry to
    // choose in the box A, the text to type, and whether to compare with another table's field.
    struct Page {
        const char* field;
        const char* screen;
        int op;
        const char* value;
        bool otherTable;
    };
    // A null value means that nothing is typed. Nome appears twice, once with the text Ros and
    // once with otherTable set, so the same field is shown with a literal and with a field to
    // compare.
    const Page pages[] = {
        { "Nome", "TAddWhileDLG", 3, "Ros", false },
        { "TOTALE", "TAddWhileDLG_Number", 3, "25", false },
        { "DATA", "TAddWhileDLG_Date", 4, nullptr, false },
        { "ATTIVO", "TAddWhileDLG_Bool", 2, nullptr, false },
        { "Nome", "TAddWhileDLG_Fields", 2, nullptr, true },
    };
    // Each case gets a new core and a new dialog, so no choice or text carries over from the page
    // before.
    for (const Page& p : pages) {
        // The kind goes in as a plain int because the map holds variants, and the other entries
        // name the field the condition is for.
        const QVariantMap in { { QStringLiteral("table"), QStringLiteral("ORDINI") },
            { QStringLiteral("field"), QString::fromLatin1(p.field) },
            { QStringLiteral("alias"), QStringLiteral("ORDINI") },
            { QStringLiteral("kind"), int(trqWhere) } };
        TAddWhileDLGCore core(model, in);
        TAddWhileDLG dlg(core);
        // The entry is chosen before the value is typed, so a change the dialog makes to its
        // inputs on that choice cannot wipe the value.
        dlg.A->setCurrentIndex(p.op);
        if (p.value) {
            // Both edits get the same text, so the table of cases need not say which of them the
            // field's page shows.
            dlg.EditString->setText(QString::fromLatin1(p.value));
            dlg.EditNumber->setText(QString::fromLatin1(p.value));
        }
        if (p.otherTable) {
            // The second page is brought up and then the second entry of the box is chosen, which
            // needs the list to hold at least two entries to have an effect.
            dlg.Panel1->setCurrentIndex(1);
            dlg.ComboBox3->setCurrentIndex(1);
        }
        // Set on every pass, though only the date case needs it. The fixed day keeps the picture
        // from changing with the calendar.
        dlg.DateTimePicker1->setDate(QDate(2024, 3, 5));
        visit(dlg, QString::fromLatin1(p.screen));
        // Leaves the dialog by its cancel path, so it is finished before it and its core go out of
        // scope.
        dlg.reject();
    }
    // Gives the rule-list mode something to show. It is the first rule this function inserts
    // itself, and the block below opens on index 0.
    model.Rules.Insert(QStringLiteral("NomeWHERE"),
        tRuleQuery(trqWhere, QStringLiteral("ORDINI"), QStringLiteral("Nome"),
            QStringLiteral("(ORDINI.Nome LIKE 'Ros%')"), QStringLiteral("OR NOT"), QString()));
    {
        // Here the input has a kind and an index in place of table, field and alias; that
        // difference is what asks for the rule list. The braces end the core and the dialog before
        // the next block starts.
        TAddWhileDLGCore core(
            model, { { QStringLiteral("kind"), int(trqWhere) }, { QStringLiteral("index"), 0 } });
        TAddWhileDLG dlg(core);
        visit(dlg, QStringLiteral("TAddWhileDLG_RuleList"));
        dlg.reject();
    }
    {
        // The qualified name repeats the alias, a dot and the field: A and TOTALE give A.TOTALE.
        // The three values must agree.
        TAddHavingDLGCore core(model,
            { { QStringLiteral("table"), QStringLiteral("ORDINI") },
                { QStringLiteral("field"), QStringLiteral("TOTALE") },
                { QStringLiteral("alias"), QStringLiteral("A") },
                { QStringLiteral("qualified"), QStringLiteral("A.TOTALE") } });
        TAddHavingDLG dlg(core);
        visit(dlg, QStringLiteral("TAddHavingDLG"));
        dlg.reject();
    }
    // By now the cores and dialogs that refer to the model have left their scopes, so nothing
    // above still uses what is cleared here.
    model.ClearAll(true);
}

// Reads a real SQLite schema into the object tree, opens one table down to its fields, and visits
// the tree and then the menu of the chosen field.
void showTListViewSQL(Stage& s)
{
    const Visit& visit = s.visit;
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
    // Connects the tree to the query model. It is declared before the host, so it outlives the
    // tree that is given its address.
    QueryModelTreeLink link(model);
    QWidget host;
    host.resize(400, 560);
    auto* layout = new QVBoxLayout(&host);
    auto* search = new QLineEdit(&host);
    auto* tree = new TListViewSQL(&host);
    layout->addWidget(search);
    layout->addWidget(tree);
    // The search box is a separate widget in the host, and the tree is told about it before it is
    // initialised.
    tree->SetSearchOrg(search);
    TListViewSQLCore& core = tree->core();
    // The link, the driver and the file type are put into the core before Init, so the tree is set
    // up with its origin already known.
    core.QueryManagerQV = &link;
    core.OrgMasterDriver = origin.GetMasterDriver();
    core.OrgTipoFile = origin.TipoFile;
    tree->Init();
    QStringList params;
    origin.GetParams(params);
    core.SetLabelOrigine(&origin, params, origin.TipoDriver, QString());
    // The views are kept in a named local because their address is passed on; the table names can
    // be passed directly. Both lists come from the GetTableNames call in ShopOrigin.
    const QStringList views = origin.GetListView()->Strings();
    core.FitTableOrigine(origin.GetListTable()->Strings(), &views, nullptr);
    host.show();
    // The lookup goes down by level, from the tables group to CLIENTI. The result is a plain
    // QModelIndex, good only while the model's rows are not rearranged, so it is used right away.
    const QModelIndex clienti
        = core.child(core.group(QString(), ObjRole::TablesGroup), QStringLiteral("CLIENTI"));
    tree->expand(clienti);
    // The group labels are translated, so they are fetched with the same text lookup and not
    // written as fixed words. A fixed English word would miss the group in another language.
    for (const QString& group : { plat::txt("TREE_Fields", "Fields"),
             plat::txt("TREE_Trigger", "Trigger"), plat::txt("TREE_Indexes", "Indexes") })
        tree->expand(core.child(clienti, group));
    // Looked up after the groups were expanded, so the index reflects the rows as they stand at
    // this point.
    const QModelIndex fields = core.child(clienti, plat::txt("TREE_Fields", "Fields"));
    // Row 1 is the second entry under the fields group. Making it current decides what the menu
    // below is built for.
    tree->setCurrentIndex(core.index(1, 0, fields));
    QCoreApplication::processEvents();
    visit(host, QStringLiteral("TListViewSQL"));
    // BuildMenu can return null, and then only the tree is visited. A menu that does come back is
    // sized by hand, since it is not popped up.
    if (QMenu* menu = tree->BuildMenu()) {
        menu->adjustSize();
        visit(*menu, QStringLiteral("TListViewSQL_ActionMenu"));
    }
}

// Uses one database for both windows. Each window has its own block, so the designer is gone
// before the documentation window opens, while the shop outlives both.
void showTIntegritaDlg(Stage& s)
{
    const Visit& visit = s.visit;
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
        // Shown and given an event pass first, since the loop below moves windows that the dialog
        // has created itself; no table is added here.
        dlg.show();
        QCoreApplication::processEvents();
        // The columns lie 230 pixels apart and follow the foreign keys from left to right: AGENTI
        // at 20, CLIENTI and LISTINI at 250, ORDINI at 480 and RIGHE at 710. A new table should go
        // to the right of the one it refers to.
        const struct {
            const char* table;
            int left, top;
        } placed[] = { { "AGENTI", 20, 170 }, { "CLIENTI", 250, 20 }, { "LISTINI", 250, 300 },
            { "ORDINI", 480, 20 }, { "RIGHE", 710, 200 } };
        for (const auto& p : placed)
            for (const auto& w : dlg.model().GetFormTable())
                if (w->TableName == QLatin1String(p.table)) {
                    // Windows are matched by table name, so the order in which the dialog made
                    // them does not matter. A table without an entry keeps its place, and an entry
                    // without a window is passed over.
                    w->Left = p.left;
                    w->Top = p.top;
                    w->Height = 130;
                    // Announced once, after position and height are all written, so the window is
                    // not updated in a half-changed state.
                    w->Changed();
                }
        // The lines are rebuilt after the windows have moved, so that they join the new positions
        // and not the old ones.
        dlg.ScrollBox1->CreateRules();
        QCoreApplication::processEvents();
        visit(dlg, QStringLiteral("TIntegritaDlg"));
    }
    {
        TDocumentaDlg dlg(nullptr, &origin);
        dlg.resize(1180, 760);
        dlg.show();
        QCoreApplication::processEvents();
        // Three of the five tables are enough here, placed so that CLIENTI has one related table
        // beside it and another below.
        const struct {
            const char* table;
            const char* geometry;
        } placed[] = { { "CLIENTI", "20;20;185;120" }, { "AGENTI", "320;20;185;120" },
            { "ORDINI", "320;220;185;120" } };
        for (const auto& p : placed)
            dlg.model().AddTable(origin.GetMasterDriver(), origin.TipoFile,
                QString::fromLatin1(p.table), 0, false, {}, QString::fromLatin1(p.geometry), false);
        // The first flag tells the kinds apart: true gives the one-to-one relation, false the
        // one-to-many. Both name tables added by the loop above, so they must come after it.
        documentarules::AddRelation(dlg.host(), true, QStringLiteral("CLIENTI"),
            QStringLiteral("AGENTE"), QStringLiteral("AGENTI"), QStringLiteral("ID"));
        // From the key of CLIENTI to the field CLIENTE of ORDINI: one customer with many orders,
        // the reverse direction of the foreign key in the database.
        documentarules::AddRelation(dlg.host(), false, QStringLiteral("CLIENTI"),
            QStringLiteral("ID"), QStringLiteral("ORDINI"), QStringLiteral("CLIENTE"));
        dlg.ScrollBox1->CreateRules();
        QCoreApplication::processEvents();
        visit(dlg, QStringLiteral("TDocumentaDlg"));
        // The active window is chosen first because ActiveCheckedFields below is given only the
        // model and has to learn from it which table is meant.
        dlg.model().SetActiveWin(QStringLiteral("CLIENTI"));
        // Declared after dlg and so destroyed before it, which matters because both the dialog and
        // its callback refer to dlg.
        TDocumManuale manual(&dlg);
        // The callback supplies the fields of a named table on request. It holds dlg by reference
        // and is set before any table is selected, so a selection that needs fields can get them.
        manual.FieldsOf
            = [&dlg](const QString& t) { return documentarules::TableFields(dlg.host(), t); };
        manual.SetActiveFields(documentarules::ActiveCheckedFields(dlg.model()));
        manual.SetTables(documentarules::WindowTables(dlg.model()));
        // The selections come after the tables and fields have been handed over, as there would be
        // nothing to select from before that.
        manual.Select(1, 0);
        manual.Select(2, 2);
        manual.Select(3, 2);
        manual.SpeedButton2->setChecked(true);
        visit(manual, QStringLiteral("TDocumManuale"));
        dlg.model().EditSchema(false);
    }
}

} // namespace screenwalk
