/*
 * Designs a table as rows of a memory grid, one row per field, and then turns the rows into a
 * file, a designer's memory table or an SQL script. Rows come from the buttons, a saved schema,
 * another table's structure or a pasted list, and nearly all of these paths end in appendRows.
 * Pending edits are posted before the grid is read as a whole. Button1Click then splits by
 * SqlMode: a script is shown for editing and run by CreaClick, otherwise CreateFileTable writes
 * the result. The caller sets the public inputs before the first show, when FormShow reads them.
 */
#include "dbobjects/ui/TNewTable_dlg.h"

#include "dbobjects/ui/FieldRowsGrid.h"

#include "dbobjects/core/NewTableCore.h"
#include "dbobjects/core/ScriptRunner.h"
#include "dbobjects/core/TImportInfo.h"
#include "endpoints/core/DataSourceLink.h"
#include "endpoints/core/MappingSet.h"
#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/TextCodec.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/FieldTypeLabel.h"
#include "sql/ui/TSynMemoSQL.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using dbobjects::NewTableRow;

namespace {

// A type in words; the grid and the files keep its ID.
QString typeLabel(int id)
{
    return plat::fieldTypeLabel(plat::fieldTypeFromOrdinal(id));
}

// The type column: the ID shown by its type in words, edited by a list of the offered types.
class TypeDelegate : public QStyledItemDelegate {
public:
    TypeDelegate(const std::vector<int>* ids, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_ids(ids)
    {
    }
    QString displayText(const QVariant& value, const QLocale&) const override
    {
        bool ok = false;
        const int id = value.toInt(&ok);
        // A null cell, text that is no number or an ID outside the list of type names is drawn as
        // an empty cell.
        if (!ok || id < 0 || id >= dbobjects::newTableTypeNames().size())
            return QString();
        return typeLabel(id);
    }
    QWidget* createEditor(
        QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* box = new QComboBox(parent);
        box->setMaxVisibleItems(25);
        for (const int id : *m_ids)
            box->addItem(typeLabel(id), id);
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* box = static_cast<QComboBox*>(editor);
        // findData gives -1 when the row's type is not among those offered, for example after the
        // list was narrowed to mapped types. The box then opens with nothing chosen.
        box->setCurrentIndex(box->findData(index.data(Qt::EditRole).toInt()));
    }
    void setModelData(
        QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        auto* box = static_cast<QComboBox*>(editor);
        // With nothing chosen nothing is written, so a row whose type is not offered keeps it when
        // the editor closes.
        if (box->currentIndex() >= 0)
            model->setData(index, box->currentData(), Qt::EditRole);
    }

private:
    const std::vector<int>* m_ids;
};

// Throws a FileError with the file name and the system's reason when the file cannot be opened;
// callers catch it as a plat::Error.
QString readText(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw plat::FileError(fileName, f.errorString());
    return plat::decodeText(f.readAll());
}

// Reads just the columns the row check needs from the current record. A null type becomes -1, and
// a null size or precision leaves the default of NewTableRow in place.
NewTableRow currentRow(plat::DataSet& ds)
{
    NewTableRow r;
    auto field = [&ds](const char* n) { return ds.FindField(QString::fromLatin1(n)); };
    r.nome = field("Nome")->AsString();
    r.idTipo = field("IDTIPO")->IsNull() ? -1 : field("IDTIPO")->AsInteger();
    if (!field("Size")->IsNull())
        r.size = field("Size")->AsInteger();
    if (!field("Precision")->IsNull())
        r.precision = field("Precision")->AsInteger();
    return r;
}

} // namespace

TNewTable_dlg::TNewTable_dlg(QWidget* parent)
    : QDialog(parent)
    , m_grid(std::make_unique<plat::MemTable>())
    , m_mapping(std::make_unique<plat::MemTable>())
    , m_set(std::make_unique<MappingSet>())
{
    setObjectName(QStringLiteral("NewTable_dlg"));
    setWindowTitle(plat::txt("TNewTable_dlg_Caption", "Nuova tabella"));

    // The order matters: the pages bind their grids to the tables made here, the list page is a
    // tab of the control made by the fields page, and the script panel stacks that control with
    // its own panel.
    setupTables();
    buildFieldsPage();
    buildListPage();
    buildScriptPanel();
    QHBoxLayout* bottom = buildBottomRow();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Stack, 1);
    layout->addWidget(Memo2);
    layout->addLayout(bottom);
    resize(900, 560);
    // The delegates hold the address of this list, so it can be filled after the grids exist. With
    // false the mapping set is not consulted, as none is loaded yet.
    FillTypeList(false);
}

// The field grid's table and the type mapping's.
void TNewTable_dlg::setupTables()
{
    dbobjects::createNewTableGrid(*m_grid);
    // Gives a fresh row its starting values. Code that appends rows with fewer columns, such as
    // structureFrom, relies on these for the rest.
    m_grid->AfterInsert = [](plat::DataSet& ds) {
        ds.FieldByName(QStringLiteral("IDTIPO"))->setAsInteger(24);
        ds.FieldByName(QStringLiteral("Required"))->setAsBoolean(false);
        ds.FieldByName(QStringLiteral("Key"))->setAsBoolean(false);
        ds.FieldByName(QStringLiteral("include"))->setAsBoolean(true);
    };
    // Guards the grid's posts, whether they come from typing, a button or appended rows. Throwing
    // here refuses the row, and the caller decides whether to cancel it or leave it open.
    m_grid->BeforePost = [](plat::DataSet& ds) {
        // A type without a size keeps none, whatever the row had before its type changed.
        plat::Field* size = ds.FieldByName(QStringLiteral("Size"));
        const plat::Field* type = ds.FieldByName(QStringLiteral("IDTIPO"));
        if (!type->IsNull() && !size->IsNull() && !dbobjects::typeNeedsSize(type->AsInteger()))
            size->Clear();
        // Read after the size was cleared, so the check judges the row as it will be stored.
        const NewTableRow r = currentRow(ds);
        const QString error = dbobjects::newTableRowError(r, r.idTipo >= -1);
        if (!error.isEmpty())
            throw plat::DataSetError(error);
    };
    // The grid's columns are the dialog's own: their headers are words of the interface.
    const struct {
        const char* id;
        const char* italian;
        const char* field;
    } labels[] = {
        { "TNewTable_dlg_ColInclude", "Include", "include" },
        { "TNewTable_dlg_ColKey", "Key", "Key" },
        { "TNewTable_dlg_ColNome", "Nome", "Nome" },
        { "TNewTable_dlg_ColTipo", "Tipo", "IDTIPO" },
        { "TNewTable_dlg_ColSize", "Size/scale", "Size" },
        { "TNewTable_dlg_ColPrecision", "Precision", "Precision" },
        { "TNewTable_dlg_ColDefault", "Default Value", "DEFAULT" },
        { "TNewTable_dlg_ColConstraints", "Constraints", "Constraints" },
        { "TNewTable_dlg_ColRequired", "Required", "Required" },
    };
    // The display label changes just the header. Code goes on finding the columns by their field
    // names, whatever the language.
    for (const auto& l : labels)
        m_grid->FieldByName(QString::fromLatin1(l.field))
            ->setDisplayLabel(plat::txt(l.id, l.italian));

    // Pairs a type word found in the pasted list with a type ID. The ID column uses the same
    // numbers as the field grid, so the same kind of delegate can edit it.
    m_mapping->FieldDefs().Add(QStringLiteral("Origine"), plat::FieldType::ftString, 50);
    m_mapping->FieldDefs().Add(QStringLiteral("IDTIPO"), plat::FieldType::ftInteger);
    m_mapping->CreateDataSet();
    m_mapping->FieldByName(QStringLiteral("Origine"))
        ->setDisplayLabel(plat::txt("TNewTable_dlg_ColOrigine", "Origine"));
    m_mapping->FieldByName(QStringLiteral("IDTIPO"))
        ->setDisplayLabel(plat::txt("TNewTable_dlg_ColDestinazione", "Destinazione"));
}

// The page "Campi tabella".
void TNewTable_dlg::buildFieldsPage()
{
    PageControl1 = new QTabWidget(this);
    auto* fieldsPage = new QWidget(PageControl1);
    DBGrid1 = fieldrows::makeGrid(fieldsPage, m_grid.get(), this, m_gridModel);
    // The type column is looked up by field rather than by a fixed position, so it is found
    // wherever the grid's table places it.
    DBGrid1->setItemDelegateForColumn(
        m_gridModel->columnOf(m_grid->FieldByName(QStringLiteral("IDTIPO"))),
        new TypeDelegate(&m_typeIds, this));
    DBGrid1->horizontalHeader()->setDefaultSectionSize(96);
    // The two flags take little room, so that the constraints stay in sight.
    DBGrid1->setColumnWidth(0, 58);
    DBGrid1->setColumnWidth(1, 48);
    // No column narrower than its header in the language of the window.
    fieldrows::fitHeaders(DBGrid1);

    auto* side = new QVBoxLayout;
    auto* types = new QGridLayout;
    // The position in this list is the tag given to SpeedButton1Click, whose own list of type
    // names must keep the same order. "Text" is at 6 here and "ftString" at 6 there; a caption
    // moved in one list alone would set another type.
    const char* const typeCaptions[] = { "Int", "SmallInt", "Flaot", "Currency", "AutoInc", "Date",
        "Text", "Time", "Memo", "Bool" };
    for (int tag = 0; tag < 10; ++tag) {
        auto* b = new QPushButton(QString::fromLatin1(typeCaptions[tag]), fieldsPage);
        b->setObjectName(QStringLiteral("SpeedButton%1").arg(tag + 1));
        connect(b, &QPushButton::clicked, this, [this, tag] { SpeedButton1Click(tag); });
        // Two buttons to a row: tag 7 goes to row 3, column 1.
        types->addWidget(b, tag / 2, tag % 2);
    }
    side->addLayout(types);
    auto* rowButtons = new QHBoxLayout;
    auto* addRow = new QPushButton(plat::txt("TNewTable_dlg_AddRow", "Nuovo campo"), fieldsPage);
    addRow->setObjectName(QStringLiteral("AddRow"));
    auto* delRow = new QPushButton(plat::txt("TNewTable_dlg_DelRow", "Elimina campo"), fieldsPage);
    delRow->setObjectName(QStringLiteral("DeleteRow"));
    connect(addRow, &QPushButton::clicked, this, &TNewTable_dlg::AddRow);
    connect(delRow, &QPushButton::clicked, this, &TNewTable_dlg::DeleteRow);
    rowButtons->addWidget(addRow);
    rowButtons->addWidget(delRow);
    side->addLayout(rowButtons);
    auto* includeButtons = new QHBoxLayout;
    for (int tag = 0; tag < 2; ++tag) {
        auto* b = new QPushButton(tag == 0 ? QStringLiteral("+") : QStringLiteral("-"), fieldsPage);
        // The 1 before the placeholder is part of the name, so these become SpeedButton11 and
        // SpeedButton12, following on from the type buttons 1 to 10.
        b->setObjectName(QStringLiteral("SpeedButton1%1").arg(tag + 1));
        b->setToolTip(tag == 0 ? plat::txt("TNewTable_dlg_IncludeAll", "Includi tutti i campi")
                               : plat::txt("TNewTable_dlg_ExcludeAll", "Escludi tutti i campi"));
        connect(b, &QPushButton::clicked, this, [this, tag] { SpeedButton11Click(tag); });
        includeButtons->addWidget(b);
    }
    auto* invert = new QPushButton(plat::txt("TNewTable_dlg_Invert", "Invert Order"), fieldsPage);
    invert->setObjectName(QStringLiteral("Button8"));
    connect(invert, &QPushButton::clicked, this, &TNewTable_dlg::Button8Click);
    includeButtons->addWidget(invert);
    side->addLayout(includeButtons);
    auto* schemaButtons = new QHBoxLayout;
    auto* saveSchema
        = new QPushButton(plat::txt("TNewTable_dlg_SaveSchema", "Salva schema"), fieldsPage);
    saveSchema->setObjectName(QStringLiteral("Button6"));
    auto* loadSchema
        = new QPushButton(plat::txt("TNewTable_dlg_LoadSchema", "Carica schema"), fieldsPage);
    loadSchema->setObjectName(QStringLiteral("Button7"));
    connect(saveSchema, &QPushButton::clicked, this, &TNewTable_dlg::Button6Click);
    connect(loadSchema, &QPushButton::clicked, this, &TNewTable_dlg::Button7Click);
    schemaButtons->addWidget(saveSchema);
    schemaButtons->addWidget(loadSchema);
    side->addLayout(schemaButtons);
    ButtonSources = new QPushButton(plat::txt("TNewTable_dlg_Sources", "Crea da.."), fieldsPage);
    ButtonSources->setObjectName(QStringLiteral("Sources"));
    auto* sources = new QMenu(ButtonSources);
    OriginStructure = sources->addAction(
        plat::txt("TNewTable_dlg_FromOrigin", "Crea struttura da tabella origine attiva.."), this,
        &TNewTable_dlg::Button5Click);
    // Stays off until FormShow knows whether the caller allows it.
    OriginStructure->setEnabled(false);
    // A menu hides the tooltips of its actions by default; FormShow uses one to tell why this
    // action is off.
    sources->setToolTipsVisible(true);
    sources->addAction(
        plat::txt("TNewTable_dlg_FromCds", "Crea da struttura di un file tabella .cds.."), this,
        &TNewTable_dlg::CreadastrutturaClientDataSet1Click);
    sources->addAction(
        plat::txt("TNewTable_dlg_FromBin", "Crea da struttura di un file tabella .bin.."), this,
        &TNewTable_dlg::CreadastrutturaFDMemDataSet1Click);
    sources->addAction(plat::txt("TNewTable_dlg_FromSql", "Crea da script sql.."), this,
        &TNewTable_dlg::Creadascriptsql1Click);
    ButtonSources->setMenu(sources);
    side->addWidget(ButtonSources);
    CheckBox2 = new QCheckBox(plat::txt("TNewTable_dlg_Reset", "Reset nuova tabella"), fieldsPage);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    // Decides whether rows made from the origin table or from the list replace the present ones or
    // are added after them. The file sources and a loaded schema replace them regardless.
    CheckBox2->setChecked(true);
    side->addWidget(CheckBox2);
    cboMap = new QCheckBox(plat::txt("TNewTable_dlg_OnlyMapped", "Solo Mappati"), fieldsPage);
    cboMap->setObjectName(QStringLiteral("cboMap"));
    connect(cboMap, &QCheckBox::toggled, this, &TNewTable_dlg::cboMapClick);
    side->addWidget(cboMap);
    side->addStretch(1);
    auto* fieldsLayout = new QHBoxLayout(fieldsPage);
    fieldsLayout->addWidget(DBGrid1, 1);
    fieldsLayout->addLayout(side);
    PageControl1->addTab(fieldsPage, plat::txt("TNewTable_dlg_PageFields", "Campi tabella"));
}

// The page "Crea da lista".
void TNewTable_dlg::buildListPage()
{
    auto* listPage = new QWidget(PageControl1);
    // The helper creates the shared inputs and hands them back through these members, so it has to
    // run before they are placed in the layout below.
    fieldrows::makeListInputs(listPage, Memo1, ComboBox1, CheckBox1, Edit2);
    // Besides the pasted list, AddRow and the type buttons take their default string size from
    // this box.
    Edit1 = new QLineEdit(QStringLiteral("255"), listPage);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Button4 = new QPushButton(plat::txt("TNewTable_dlg_Mapping", "Mapping dei campi"), listPage);
    Button4->setObjectName(QStringLiteral("Button4"));
    Button3 = new QPushButton(plat::txt("TNewTable_dlg_MakeFields", "Crea campi"), listPage);
    Button3->setObjectName(QStringLiteral("Button3"));
    connect(Button4, &QPushButton::clicked, this, &TNewTable_dlg::Button4Click);
    connect(Button3, &QPushButton::clicked, this, &TNewTable_dlg::Button3Click);
    DBGrid2 = new QTableView(listPage);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    m_mappingModel = new plat::DataSetModel(m_mapping.get(), this);
    DBGrid2->setModel(m_mappingModel);
    // Column 1 is the type ID, the second field defined for the mapping table.
    DBGrid2->setItemDelegateForColumn(1, new TypeDelegate(&m_typeIds, this));
    DBGrid2->horizontalHeader()->setStretchLastSection(true);
    auto* listOptions = new QGridLayout;
    listOptions->addWidget(ComboBox1, 0, 0, 1, 2);
    listOptions->addWidget(CheckBox1, 1, 0, 1, 2);
    listOptions->addWidget(
        new QLabel(plat::txt("TNewTable_dlg_OtherSep", "Altro separatore"), listPage), 2, 0);
    listOptions->addWidget(Edit2, 2, 1);
    listOptions->addWidget(
        new QLabel(plat::txt("TNewTable_dlg_DefaultSize", "Default Size string"), listPage), 3, 0);
    listOptions->addWidget(Edit1, 3, 1);
    listOptions->addWidget(Button4, 4, 0, 1, 2);
    listOptions->addWidget(DBGrid2, 5, 0, 1, 2);
    listOptions->addWidget(Button3, 6, 0, 1, 2);
    listOptions->setRowStretch(5, 1);
    auto* listLayout = new QHBoxLayout(listPage);
    listLayout->addWidget(Memo1, 1);
    listLayout->addLayout(listOptions);
    PageControl1->addTab(listPage, plat::txt("TNewTable_dlg_PageList", "Crea da lista"));
}

// The script panel in place of the pages, and the message line.
void TNewTable_dlg::buildScriptPanel()
{
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    SynMemo1 = new TSynMemoSQL(Panel1);
    SynMemo1->setObjectName(QStringLiteral("SynMemo1"));
    ButtonCrea = new QPushButton(plat::txt("TNewTable_dlg_Create", "Crea"), Panel1);
    ButtonCrea->setObjectName(QStringLiteral("Crea"));
    ButtonAnnullaScript = new QPushButton(plat::txt("TNewTable_dlg_Cancel", "Annulla"), Panel1);
    ButtonAnnullaScript->setObjectName(QStringLiteral("AnnullaScript"));
    connect(ButtonCrea, &QPushButton::clicked, this, &TNewTable_dlg::CreaClick);
    // This "Annulla" leads back to the pages, while the one in the bottom row closes the dialog.
    connect(ButtonAnnullaScript, &QPushButton::clicked, this, &TNewTable_dlg::AnnullaClick);
    auto* panelButtons = new QHBoxLayout;
    panelButtons->addStretch(1);
    panelButtons->addWidget(ButtonCrea);
    panelButtons->addWidget(ButtonAnnullaScript);
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(SynMemo1, 1);
    panelLayout->addLayout(panelButtons);

    Stack = new QStackedWidget(this);
    // The first page added is the one a stack shows, so the dialog opens on the field pages.
    Stack->addWidget(PageControl1);
    Stack->addWidget(Panel1);

    Memo2 = new QPlainTextEdit(this);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setReadOnly(true);
    Memo2->setMaximumHeight(90);
}

// The bottom row: the file options and the buttons.
QHBoxLayout* TNewTable_dlg::buildBottomRow()
{
    CheckBox3
        = new QCheckBox(plat::txt("TNewTable_dlg_AsBin", "Crea come file tabella .bin"), this);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    CheckBox3->setChecked(true);
    CheckBox4 = new QCheckBox(plat::txt("TSQLTabDlg.CheckBox1", "Add <SCRIPT></SCRIPT>"), this);
    CheckBox4->setObjectName(QStringLiteral("CheckBox4"));
    cboTipo = new QComboBox(this);
    cboTipo->setObjectName(QStringLiteral("cboTipo"));
    cboTipo->addItems({ QStringLiteral("Tabella *.cds"), QStringLiteral("Tabella *.bin") });
    Ext = new QComboBox(this);
    Ext->setObjectName(QStringLiteral("Ext"));
    // The list is a suggestion: another kind can be typed, and CreateFileTable checks the text
    // before using it.
    Ext->setEditable(true);
    Ext->addItems({ QStringLiteral("CDC"), QStringLiteral("BIN"), QStringLiteral("TXT"),
        QStringLiteral("CSV"), QStringLiteral("ALDER"), QStringLiteral("BRC"),
        QStringLiteral("CDQ"), QStringLiteral("DGX"), QStringLiteral("DOVEL") });
    LabelExt = new QLabel(QStringLiteral("Ext."), this);
    // Hidden until FormShow finds a SourceDataSet, the case in which the user picks the kind of
    // file.
    for (QWidget* w : std::initializer_list<QWidget*> { cboTipo, Ext, LabelExt })
        w->setVisible(false);
    Button1 = new QPushButton(plat::txt("TNewTable_dlg_Confirm", "Conferma"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(plat::txt("TNewTable_dlg_Cancel", "Annulla"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    connect(Button1, &QPushButton::clicked, this, &TNewTable_dlg::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(CheckBox3);
    bottom->addWidget(CheckBox4);
    bottom->addWidget(cboTipo);
    bottom->addWidget(LabelExt);
    bottom->addWidget(Ext);
    bottom->addStretch(1);
    bottom->addWidget(Button1);
    bottom->addWidget(Button2);
    // The layout has no parent yet; the constructor adds it to the main layout, which then owns
    // it.
    return bottom;
}

// The tables are members and go before the child objects, which Qt deletes later in the base
// destructor. Detaching the models first keeps them from reaching a table that no longer exists.
TNewTable_dlg::~TNewTable_dlg()
{
    m_gridModel->setDataSet(nullptr);
    m_mappingModel->setDataSet(nullptr);
}

void TNewTable_dlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The setup runs at the first show alone, since a second pass would append the copied rows
    // again. The flag is set before the call, so a failed setup is not repeated either.
    if (!m_shown) {
        m_shown = true;
        // An exception must not leave a Qt event handler, so errors end here as a message and the
        // dialog stays usable.
        try {
            FormShow();
        } catch (const plat::Error& e) {
            plat::Ui::instance().error(e.message());
        }
    }
}

void TNewTable_dlg::log(const QString& line)
{
    Memo2->appendPlainText(line);
}

// Rebuilds the list both type delegates offer. An ID is the position of its name in
// newTableTypeNames. With mappedOnly a type stays when the loaded type map has a non-empty entry
// for its name. Rows already in the grid keep their type even if it drops out of the list.
void TNewTable_dlg::FillTypeList(bool mappedOnly)
{
    m_typeIds.clear();
    const QStringList& names = dbobjects::newTableTypeNames();
    for (int id = 0; id < names.size(); ++id)
        if (!mappedOnly || !MappingSet::mapValue(m_set->typeMap(), names.at(id)).isEmpty())
            m_typeIds.push_back(id);
}

// Fits the dialog to what the caller set: which options show, which rows it starts with and, for
// SQL, which mapping is used. It works with no Importer too, taking the file kind and the mapping
// name as empty.
void TNewTable_dlg::FormShow()
{
    OriginStructure->setEnabled(OriginStructureAllowed == 1);
    if (OriginStructureAllowed != 1) {
        const QString why = CopyStructure
            ? plat::txt("TNewTable_dlg_FromOriginCopied",
                "Non serve qui: la tabella parte già dai campi della tabella scelta")
            : plat::txt("TNewTable_dlg_FromOriginOff",
                "Disponibile quando la tabella si crea dalla scelta del database");
        OriginStructure->setToolTip(why);
        OriginStructure->setStatusTip(why);
    }
    const QString fileKind = Importer ? Importer->TipoFile.toUpper() : QString();
    if (SourceDataSet) {
        CheckBox3->setVisible(false);
        for (QWidget* w : std::initializer_list<QWidget*> { cboTipo, Ext, LabelExt })
            w->setVisible(true);
        Ext->setCurrentText(fileKind.isEmpty() ? QStringLiteral("BIN") : fileKind);
        // The table type follows the extension shown, so the two boxes start in agreement.
        cboTipo->setCurrentIndex(dbobjects::isClientDataSetKind(Ext->currentText()) ? 0 : 1);
    } else {
        // The schema designer's table is always a memory table: the choice is not offered.
        CheckBox3->setVisible(fileKind.isEmpty() && !SqlMode && !DesignerTable);
    }
    FillTypeList(false);
    if (CopyStructure) {
        // Looks for an open structure in order: the data set given by the caller, the one behind
        // the importer's data source, then the importer's own.
        plat::DataSet* source = SourceDataSet;
        if (!source && Importer && Importer->DataSource)
            source = Importer->DataSource->dataSet();
        // The endpoint's own table, where no grid shows it at present (its data source is
        // let go while another view of the endpoint reads it).
        if ((!source || !source->Active()) && Importer)
            source = Importer->DataSet;
        if (source && source->Active()) {
            // Keys are looked up just for a database endpoint with a known table name; otherwise
            // the list stays empty and no field is passed on as a key.
            QStringList keys;
            if (Importer && Importer->DriverKind() == endpoint::Driver::Connection
                && Importer->ImportInfo && !SourceTableName.isEmpty())
                Importer->ImportInfo->GetKeyFieldNames(SourceTableName, keys);
            appendRows(dbobjects::rowsFromStructure(*source, keys));
        }
    }
    if (!SqlMode) {
        CheckBox4->setVisible(false);
        cboMap->setVisible(false);
        return;
    }
    const QString name = Importer ? Importer->GetMappingName() : QString();
    const bool found = QFileInfo::exists(MappingSet::filePath(name + QStringLiteral(".txt")));
    // Loaded before the box below is ticked, because ticking it calls cboMapClick, which filters
    // the types by this set's type map.
    m_set->load(name);
    if (found) {
        cboMap->setChecked(true);
    } else {
        log(QStringLiteral("File mapping:") + name + QStringLiteral(".txt not found"));
    }
    // A script has no file kind, so these are hidden again even when a SourceDataSet had made them
    // visible above.
    for (QWidget* w : std::initializer_list<QWidget*> { cboTipo, Ext, LabelExt })
        w->setVisible(false);
}

// Reports a refused row as a warning and returns false instead of throwing, so callers need no
// handler of their own for it.
bool TNewTable_dlg::appendRows(const std::vector<NewTableRow>& rows)
{
    try {
        dbobjects::appendNewTableRows(*m_grid, rows);
        return true;
    } catch (const plat::Error& e) {
        // The refused row is still open in the grid. Cancelling it returns the table to browsing,
        // so the next operation does not stumble over it. Rows posted earlier are not taken back
        // here.
        if (m_grid->State() == plat::dsInsert || m_grid->State() == plat::dsEdit)
            m_grid->Cancel();
        plat::Ui::instance().warn(e.message());
        return false;
    }
}

// Returns false when the pending row could not be posted; callers then stop, leaving the user's
// row as it is.
bool TNewTable_dlg::postGrid()
{
    return fieldrows::postPending(*m_grid);
}

void TNewTable_dlg::AddRow()
{
    // A new row is a text column with the default size, named after its place, so that
    // every cell edited afterwards posts a complete row.
    NewTableRow r;
    r.nome = QStringLiteral("FIELD%1").arg(m_grid->RecordCount() + 1);
    // A text that is no number, zero or a negative number gives 255; "80" gives 80.
    r.size = Edit1->text().toInt() > 0 ? Edit1->text().toInt() : 255;
    if (!postGrid() || !appendRows({ r }))
        return;
    // Selects the row just added, which is the last: model rows count from 0, so the fourth record
    // is row 3.
    DBGrid1->setCurrentIndex(m_gridModel->index(m_grid->RecordCount() - 1, 2));
}

void TNewTable_dlg::DeleteRow()
{
    fieldrows::deleteCurrentRow(DBGrid1, *m_grid);
}

// Sets the current row's type to the one behind the button. A type missing from the offered list,
// as may happen with "Solo Mappati" ticked, changes nothing.
void TNewTable_dlg::SpeedButton1Click(int tag)
{
    static const char* const names[] = { "ftInteger", "ftSmallint", "ftFloat", "ftCurrency",
        "ftAutoInc", "ftDate", "ftString", "ftTime", "ftFmtMemo", "ftBoolean" };
    if (tag < 0 || tag > 9 || (m_grid->IsEmpty() && m_grid->State() != plat::dsInsert))
        return;
    const QModelIndex current = DBGrid1->currentIndex();
    // Brings the table's cursor to the row marked in the grid; records count from 1, so row 2 is
    // record 3. During an edit or insert the cursor stays, as the open row is the one to change.
    if (current.isValid() && m_grid->State() == plat::dsBrowse)
        m_grid->setRecNo(current.row() + 1);
    const QString name = QString::fromLatin1(names[tag]);
    for (const int id : m_typeIds) {
        if (dbobjects::newTableTypeNames().at(id).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (m_grid->State() == plat::dsBrowse)
            m_grid->Edit();
        m_grid->FieldByName(QStringLiteral("IDTIPO"))->setAsInteger(id);
        plat::Field* size = m_grid->FieldByName(QStringLiteral("Size"));
        // Fills in a size only where the type needs one and the row has none, so a size the user
        // chose survives. For a type without a size the post below clears it.
        if (size->IsNull() && dbobjects::typeNeedsSize(id))
            size->setAsInteger(Edit1->text().toInt() > 0 ? Edit1->text().toInt() : 255);
        postGrid();
        return;
    }
}

void TNewTable_dlg::SpeedButton11Click(int tag)
{
    if (!m_grid->Active() || m_grid->IsEmpty() || !postGrid())
        return;
    const int at = m_grid->RecNo();
    // The walk moves the cursor through the whole table; with the controls off the view does not
    // follow each step.
    m_grid->DisableControls();
    m_grid->First();
    while (!m_grid->Eof()) {
        m_grid->Edit();
        m_grid->FieldByName(QStringLiteral("include"))->setAsBoolean(tag == 0);
        m_grid->Post();
        m_grid->Next();
    }
    // Back to the record the user was on before the walk.
    m_grid->setRecNo(at);
    m_grid->EnableControls();
}

void TNewTable_dlg::cboMapClick()
{
    FillTypeList(cboMap->isChecked());
}

void TNewTable_dlg::Button8Click()
{
    if (!postGrid())
        return;
    // The rows are copied out before the table is emptied, because order in the grid is just the
    // order of insertion. A, B, C is read, turned round and appended again as C, B, A.
    std::vector<NewTableRow> rows = dbobjects::newTableRows(*m_grid);
    std::reverse(rows.begin(), rows.end());
    m_grid->EmptyDataSet();
    appendRows(rows);
    m_grid->First();
}

void TNewTable_dlg::Button6Click()
{
    if (!postGrid())
        return;
    plat::Ui::FileRequest r;
    r.mode = plat::Ui::FileMode::Save;
    r.filter = QStringLiteral("file schema|*.tbl|file schema|*.TBL");
    r.defaultExt = QStringLiteral("tbl");
    const QString file = plat::Ui::instance().chooseFile(r);
    if (file.isEmpty())
        return;
    try {
        dbobjects::saveTableSchema(*m_grid, file);
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
}

void TNewTable_dlg::Button7Click()
{
    plat::Ui::FileRequest r;
    r.filter = QStringLiteral("file schema|*.tbl|file schema|*.TBL");
    r.defaultExt = QStringLiteral("tbl");
    const QString file = plat::Ui::instance().chooseFile(r);
    if (file.isEmpty())
        return;
    try {
        // The file is read into a table of its own first, so one that cannot be loaded leaves the
        // grid as it was.
        plat::MemTable read;
        dbobjects::loadTableSchema(read, file);
        m_grid->EmptyDataSet();
        appendRows(dbobjects::newTableRows(read));
        m_grid->First();
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
}

// Turns the fields of an open table into rows of the grid; no records are copied. No key list is
// passed, so this path looks up no keys. With reset false the new rows follow the present ones.
void TNewTable_dlg::structureFrom(plat::DataSet& source, bool reset)
{
    if (reset)
        m_grid->EmptyDataSet();
    std::vector<NewTableRow> rows;
    for (NewTableRow& r : dbobjects::rowsFromStructure(source, {})) {
        // Only the name, the type and the size come across; the row defaults do the rest.
        NewTableRow copied;
        copied.nome = r.nome;
        copied.idTipo = r.idTipo;
        copied.size = r.size;
        copied.precision = r.precision;
        rows.push_back(copied);
    }
    appendRows(rows);
}

void TNewTable_dlg::Button5Click()
{
    if (!ImportManager || !postGrid())
        return;
    TImporter* org = ImportManager->GetImporterOrg();
    bool isMemory = false;
    plat::DataSet* ds = org ? org->GetDB(isMemory) : nullptr;
    // A closed table is treated like a missing one: the user is told to open the origin first, and
    // the grid is left alone.
    if (ds && ds->Active())
        structureFrom(*ds, CheckBox2->isChecked());
    else
        plat::Ui::instance().inform(plat::txt("TNewTable_dlg_NoOriginTable",
            "L'origine non ha una tabella aperta: aprire prima la tabella d'origine"));
}

void TNewTable_dlg::CreadastrutturaClientDataSet1Click()
{
    plat::Ui::FileRequest r;
    r.title = plat::txt("TNewTable_dlg_OpenCds", "Apri file tabella .cds");
    r.filter = QStringLiteral(
        "File tabella .cds|*.cds|File dataset esportati|*.alder;*.elx;*.brc;*.cdq;*.dgx");
    const QString file = plat::Ui::instance().chooseFile(r);
    if (file.isEmpty())
        return;
    try {
        // A temporary table, needed just until its structure is read. If loading throws, the grid
        // has not been emptied yet.
        plat::MemTable table;
        table.LoadFromFile(file);
        structureFrom(table, true);
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
}

void TNewTable_dlg::CreadastrutturaFDMemDataSet1Click()
{
    plat::Ui::FileRequest r;
    r.title = QStringLiteral("Apri file tabella .bin");
    r.filter = QStringLiteral("File tabella .bin|*.bin|File tabella .bin|*.BIN");
    const QString file = plat::Ui::instance().chooseFile(r);
    if (file.isEmpty())
        return;
    try {
        plat::MemTable table;
        table.LoadFromFile(file);
        // The rows are replaced whatever the reset box says, as with a .cds file.
        structureFrom(table, true);
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
}

// The script goes into the editor as text and is not parsed into grid rows. From there CreaClick
// runs it like a built one, after any editing.
void TNewTable_dlg::Creadascriptsql1Click()
{
    plat::Ui::FileRequest r;
    r.filter = QStringLiteral("script sql|*.sql");
    const QString file = plat::Ui::instance().chooseFile(r);
    if (file.isEmpty())
        return;
    try {
        SynMemo1->setText(readText(file));
        showScriptPanel(true);
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
}

namespace {

// Gathers the list page's options in one place, so that the word scan of Button4Click and the row
// building of Button3Click read the list in the same way.
dbobjects::FieldListFormat listFormat(const TNewTable_dlg& d)
{
    dbobjects::FieldListFormat f;
    f.withSize = d.ComboBox1->currentIndex() == 1;
    f.tabSeparated = d.CheckBox1->isChecked();
    f.separators = d.Edit2->text();
    bool ok = false;
    const int size = d.Edit1->text().trimmed().toInt(&ok);
    // Spaces around the number are ignored: " 80 " gives 80, while "abc", "0" and an empty box
    // give 255.
    f.defaultSize = ok && size > 0 ? size : 255;
    return f;
}

} // namespace

// Starts the mapping afresh from the type words in the pasted list, dropping earlier choices. A
// word whose type is not recognised gets a null ID, shown as an empty cell for the user to fill.
void TNewTable_dlg::Button4Click()
{
    m_mapping->EmptyDataSet();
    for (const dbobjects::TypeWord& w :
        dbobjects::listTypeWords(Memo1->toPlainText().split(u'\n'), listFormat(*this)))
        m_mapping->AppendRecord({ w.word, w.idTipo >= 0 ? QVariant(w.idTipo) : QVariant() });
}

void TNewTable_dlg::Button3Click()
{
    // A choice still being edited is posted first, so that the loop below reads it.
    if (m_mapping->State() == plat::dsEdit || m_mapping->State() == plat::dsInsert)
        m_mapping->Post();
    std::vector<dbobjects::TypeWord> mapping;
    m_mapping->First();
    while (!m_mapping->Eof()) {
        const plat::Field* id = m_mapping->FieldByName(QStringLiteral("IDTIPO"));
        mapping.push_back({ m_mapping->FieldByName(QStringLiteral("Origine"))->AsString(),
            id->IsNull() ? -1 : id->AsInteger() });
        m_mapping->Next();
    }
    try {
        // The rows are built before the grid is emptied, so a list that cannot be read costs the
        // user no fields.
        const std::vector<NewTableRow> rows = dbobjects::rowsFromList(
            Memo1->toPlainText().split(u'\n'), listFormat(*this), mapping);
        if (CheckBox2->isChecked())
            m_grid->EmptyDataSet();
        // The field page comes forward only when the rows went in; after a warning the user stays
        // at the list.
        if (appendRows(rows))
            PageControl1->setCurrentIndex(0);
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
}

// With SqlMode the dialog stays open after this and CreaClick finishes the work. Otherwise the
// table is made at once and the dialog accepted; a cancelled name or file choice returns false and
// leaves it open.
bool TNewTable_dlg::Button1Click()
{
    if (!postGrid())
        return false;
    if (SqlMode) {
        BuildScript();
        return true;
    }
    try {
        if (!CreateFileTable())
            return false;
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
        return false;
    }
    accept();
    return true;
}

void TNewTable_dlg::BuildScript()
{
    const std::optional<QString> name = plat::Ui::instance().inputText(QStringLiteral("NewTable"),
        QString(), plat::txt("TNewTable_dlg_TableName", "Nome tabella"));
    // No value means the question was cancelled; a blank name counts the same, and the pages stay
    // in view.
    if (!name || name->trimmed().isEmpty())
        return;
    TableName = name->trimmed();
    dbobjects::NewTableScriptOptions o;
    o.table = TableName;
    o.scriptTags = CheckBox4->isChecked();
    if (Importer) {
        o.dialect = dbobjects::dialectOf(*Importer);
        o.syntax = dbobjects::syntaxOf(*Importer);
    }
    // Uses the mapping set FormShow loaded. Its messages go to the log line under the pages, and
    // the text goes to the editor, where it can be changed before it is run.
    const dbobjects::NewTableScript script
        = dbobjects::newTableScript(dbobjects::newTableRows(*m_grid), *m_set, o);
    for (const QString& m : script.messages)
        log(m);
    SynMemo1->setText(script.text);
    showScriptPanel(true);
}

// Runs the text as it stands in the editor, so manual changes count. The dialog is accepted only
// after a successful run; on failure the script stays in view beside the log.
bool TNewTable_dlg::CreaClick()
{
    const QString text = SynMemo1->text();
    if (text.trimmed().isEmpty())
        return false;
    plat::Connection* c = Importer ? Importer->GetConnection() : nullptr;
    if (!c) {
        plat::Ui::instance().error(
            plat::txt("TNewTable_dlg_NoConnection", "L'endpoint non ha una connessione"));
        return false;
    }
    try {
        if (!c->Connected())
            c->Open();
        dbobjects::ScriptRunner runner(*c);
        // Statements are divided by "GO", and the runner's progress lines are shown in the
        // dialog's own log.
        runner.Separator = QStringLiteral("GO");
        runner.OnLog = [this](const QString& line) { log(line); };
        const dbobjects::ScriptRunOutcome outcome = runner.Run(dbobjects::scriptForRun(text));
        if (!outcome.ok())
            return false;
    } catch (const plat::Error& e) {
        log(QStringLiteral("Error:") + e.message());
        plat::Ui::instance().error(e.message());
        return false;
    }
    // For a script the result is the table's name; CreateFileTable puts a file path in the same
    // member.
    CreatedFile = TableName;
    try {
        Importer->RefreshTableList();
    } catch (const plat::Error& e) {
        // The script has already run, so a failed refresh is just logged and does not turn the
        // result into a failure.
        log(e.message());
    }
    accept();
    return true;
}

// Closes the script view alone: the grid's rows are kept and "Conferma" can build the script
// again.
void TNewTable_dlg::AnnullaClick()
{
    showScriptPanel(false);
}

void TNewTable_dlg::showScriptPanel(bool on)
{
    // Over the script the panel's own buttons decide; "Conferma" would build it again.
    Stack->setCurrentWidget(on ? Panel1 : static_cast<QWidget*>(PageControl1));
    Button1->setVisible(!on);
}

// Returns false when the user cancels or the file already exists, and throws for an invalid kind;
// Button1Click shows what is thrown. A designer's table is filled in memory, a folder endpoint
// gets a file named after the table, and otherwise the user picks the file.
bool TNewTable_dlg::CreateFileTable()
{
    // Our client-dataset and memory-table files are one binary dataset stream: the target
    // decides only the kind written.
    QString kind;
    const QString fileKind = Importer ? Importer->TipoFile.toUpper() : QString();
    // The user's choice wins when a SourceDataSet was given. Otherwise the endpoint's own kind is
    // used, unless it has none or a structure is being copied: an endpoint of kind "csv" gives
    // CSV, but with CopyStructure and the box ticked it gives BIN.
    if (SourceDataSet) {
        kind = Ext->currentText().trimmed().toUpper();
    } else if (fileKind.isEmpty() || CopyStructure) {
        kind = CheckBox3->isChecked() ? QStringLiteral("BIN") : QStringLiteral("CDS");
    } else {
        kind = fileKind;
    }
    // The kind becomes the file's extension and may have been typed by hand, so text that is not a
    // plain name is turned away before a path is built from it.
    if (kind.isEmpty() || !dbobjects::isPlainFileName(kind))
        throw plat::Error(
            plat::txt("TNewTable_dlg_BadKind", "Tipo di file non valido: %1").arg(kind));
    plat::MemTable target;
    dbobjects::buildFileTable(dbobjects::newTableRows(*m_grid), target);
    if (DesignerTable) {
        // The table is closed before its field definitions are replaced, and created again only if
        // there is at least one field. No file is written and CreatedFile is not set.
        DesignerTable->Close();
        DesignerTable->FieldDefs() = target.FieldDefs();
        if (!target.FieldDefs().items().empty())
            DesignerTable->CreateDataSet();
        return true;
    }
    QString path = Importer ? Importer->PathDatabase : QString();
    // Removes trailing separators, so "/data//" becomes "/data". The size test keeps a lone "/"
    // from turning into an empty path.
    while (path.size() > 1 && (path.endsWith(u'/') || path.endsWith(u'\\')))
        path.chop(1);
    if (Importer)
        Importer->PathDatabase = path;
    dbobjects::FileTableText text;
    if (Importer) {
        // The first character of each setting is used, and a null character stands for a setting
        // left empty.
        text.separator = Importer->CSVSeparator.isEmpty() ? QChar() : Importer->CSVSeparator.at(0);
        text.delimiter
            = Importer->CSVTextDelimitaror.isEmpty() ? QChar() : Importer->CSVTextDelimitaror.at(0);
    }
    // A path that is not empty can have come only from the importer, so Importer is valid
    // throughout this branch.
    if (!path.isEmpty() && QFileInfo(path).isDir() && !SourceDataSet) {
        const std::optional<QString> name
            = plat::Ui::instance().inputText(QStringLiteral("NewTable"), QString(),
                plat::txt("TNewTable_dlg_TableName", "Nome tabella"));
        if (!name || name->trimmed().isEmpty())
            return false;
        TableName = name->trimmed();
        const QString file = dbobjects::fileTablePath(path, TableName, kind);
        // An existing table is not overwritten here: the user is warned and the dialog stays open
        // for another name.
        if (QFileInfo::exists(file)) {
            plat::Ui::instance().warn(plat::txt("TNewTable_dlg_Exists", "Tabella già esistente"));
            return false;
        }
        dbobjects::writeFileTable(target, file, kind, text);
        CreatedFile = file;
        try {
            // The file is on disk by now, so trouble with the refresh goes to the log and the
            // table still counts as created.
            Importer->RefreshTableList();
        } catch (const plat::Error& e) {
            log(e.message());
        }
        return true;
    }
    // Reached when a SourceDataSet was given or the endpoint has no existing folder. For the kind
    // CDS the filter reads "File CDS|*.cds" and the default extension is "cds".
    plat::Ui::FileRequest r;
    r.mode = plat::Ui::FileMode::Save;
    r.folder = InitialFolder;
    r.filter = QStringLiteral("File ") + kind + QStringLiteral("|*.") + kind.toLower();
    r.defaultExt = kind.toLower();
    const QString file = plat::Ui::instance().chooseFile(r);
    if (file.isEmpty())
        return false;
    dbobjects::writeFileTable(target, file, kind, text);
    CreatedFile = file;
    return true;
}
