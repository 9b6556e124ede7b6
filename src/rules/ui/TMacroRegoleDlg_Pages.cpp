// The pages of the macro-rule window: their controls, their handlers, and their entries
// moved between the controls and the core's entry structs.

#include "rules/ui/TMacroRegoleDlg.h"

#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/ui/Lang.h"
#include "platform/widgets/RadioGroup.h"
#include "project/core/FieldList.h"
#include "project/core/TImportManager.h"
#include "sql/ui/TBarraSQL.h"
#include "sql/ui/TSynMemoSQL.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The Italian text is decoded as UTF-8 because some captions carry accented letters, as in "Se il
// record è gia presente"; the id is plain ASCII, for which Latin-1 is enough.
QString pgLang(const char* id, const char* italian)
{
    return plat::Lang::tr(QString::fromLatin1(id), QString::fromUtf8(italian));
}

// Returns the pointer it was given with its concrete type kept, so a control can be created, named
// and assigned in one expression. The object name matters beyond lookup: bluePanel selects its
// frame by it in a style sheet.
template <class W> W* named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// The starting text is set before the caller connects textChanged, so filling in a default does
// not run refreshSummary while the window is still being built.
QLineEdit* pgEdit(const char* name, const QString& text, QWidget* parent)
{
    auto* e = named(new QLineEdit(parent), name);
    e->setText(text);
    return e;
}

// The starting tick is set before any caller connects toggled. In buildQueryPage this means a side
// box that starts ticked does not call linkMemo by itself.
QCheckBox* pgCheck(const char* name, const QString& caption, bool on, QWidget* parent)
{
    auto* c = named(new QCheckBox(caption, parent), name);
    c->setChecked(on);
    return c;
}

// The width follows a minimum of 18 characters instead of the longest entry, so a long field name
// cannot stretch the page when the box is filled.
QComboBox* pgCombo(const char* name, QWidget* parent)
{
    auto* c = named(new QComboBox(parent), name);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(18);
    return c;
}

// A panel of the general page, framed in blue.
QFrame* bluePanel(const char* name, QWidget* parent)
{
    auto* p = named(new QFrame(parent), name);
    p->setFrameShape(QFrame::Box);
    p->setLineWidth(2);
    // The rule is tied to the object name because labels and list widgets also derive from QFrame.
    // A bare QFrame selector would draw the blue border around every one of them inside the panel
    // as well.
    p->setStyleSheet(
        QStringLiteral("QFrame#%1 { border: 3px solid #0080FF; }").arg(QString::fromLatin1(name)));
    // The panels start hidden; ListBox1Click shows the one that the chosen row needs.
    p->hide();
    return p;
}

// Selects by the whole text. When no entry matches, findText gives -1 and the box keeps the choice
// it had, so a caller cannot take the selection for granted after the call.
void selectText(QComboBox* box, const QString& text)
{
    const int i = box->findText(text, Qt::MatchExactly);
    if (i >= 0)
        box->setCurrentIndex(i);
}

} // namespace

// ---- "Regole generiche" ----

QWidget* TMacroRegoleDlg::buildGeneralPage()
{
    auto* page = named(new QWidget, "TabSheet1");
    auto* row = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(pgLang("MR_Label2", "Macro Regola"), page));
    ListBox1 = named(new QListWidget(page), "ListBox1");
    // Rows are added in the order of generalItems, so a row number is also the index taken by
    // generalCaption, returned by generalIndexOfKind and carried in GeneralEntries::index. Sorting
    // or inserting rows here alone would break that match.
    for (int i = 0; i < macroregole::generalItems().size(); ++i)
        ListBox1->addItem(macroregole::generalCaption(i));
    left->addWidget(ListBox1, 1);
    row->addLayout(left, 3);
    // Connected before the three panels exist, although ListBox1Click uses them. This works
    // because adding items leaves the current row at -1; selecting a row before the end of this
    // method would reach null panels.
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { ListBox1Click(); });

    auto* right = new QVBoxLayout;
    Panel1 = bluePanel("Panel1", page);
    {
        auto* g = new QFormLayout(Panel1);
        ComboBox1 = pgCombo("ComboBox1", Panel1);
        Edit1 = pgEdit("Edit1", QStringLiteral("1"), Panel1);
        // Limits typing to 0 up to the largest 32-bit signed integer. The validator does not check
        // text set by code, and the user can still leave the field empty, so generalEntries passes
        // the raw text on and makes no number of it.
        Edit1->setValidator(new QIntValidator(0, 2147483647, Edit1));
        g->addRow(pgLang("MR_Label5", "Campi destinazione"), ComboBox1);
        g->addRow(pgLang("MR_Label6", "Parti da:"), Edit1);
        auto* b = named(new QPushButton(pgLang("MR_Annulla", "Annulla"), Panel1), "Button5");
        g->addRow(QString(), b);
        // The "Annulla" buttons of the three panels all run Button5Click, which hides whichever
        // panel is open.
        connect(b, &QPushButton::clicked, this, &TMacroRegoleDlg::Button5Click);
        // currentIndexChanged also fires when code changes the choice, so the summary follows a
        // rule being loaded as well as the user's picks.
        connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { refreshSummary(); });
        connect(Edit1, &QLineEdit::textChanged, this, [this] { refreshSummary(); });
    }
    PanelSave = bluePanel("PanelSave", page);
    {
        auto* g = new QVBoxLayout(PanelSave);
        g->addWidget(new QLabel(pgLang("MR_Label29", "Nome completo file CSV"), PanelSave));
        ECSV = pgEdit("ECSV", QString(), PanelSave);
        g->addWidget(ECSV);
        CheckBox4 = pgCheck(
            "CheckBox4", pgLang("MR_CheckBox4", "Usa percorso e nome origine"), false, PanelSave);
        g->addWidget(CheckBox4);
        auto* b = named(new QPushButton(pgLang("MR_Annulla", "Annulla"), PanelSave), "Button1");
        g->addWidget(b, 0, Qt::AlignLeft);
        connect(b, &QPushButton::clicked, this, &TMacroRegoleDlg::Button5Click);
        connect(ECSV, &QLineEdit::textChanged, this, [this] { refreshSummary(); });
        connect(CheckBox4, &QCheckBox::toggled, this, [this] { refreshSummary(); });
    }
    Panel8 = bluePanel("Panel8", page);
    {
        auto* g = new QVBoxLayout(Panel8);
        g->addWidget(new QLabel(pgLang("MR_Label40", "Campi ripeti valori precedenti"), Panel8));
        ListBox3 = named(new QListWidget(Panel8), "ListBox3");
        // With MultiSelection a plain click switches one row on or off and leaves the others
        // alone. The selected rows are the field list of the rule, so no modifier key is needed to
        // build it.
        ListBox3->setSelectionMode(QAbstractItemView::MultiSelection);
        g->addWidget(ListBox3, 1);
        auto* b = named(new QPushButton(pgLang("MR_Annulla", "Annulla"), Panel8), "Button9");
        g->addWidget(b, 0, Qt::AlignLeft);
        connect(b, &QPushButton::clicked, this, &TMacroRegoleDlg::Button5Click);
        connect(ListBox3, &QListWidget::itemSelectionChanged, this, [this] { refreshSummary(); });
    }
    right->addWidget(Panel1);
    right->addWidget(PanelSave);
    right->addWidget(Panel8, 1);
    right->addStretch();
    row->addLayout(right, 2);
    return page;
}

// Shows the panel belonging to the kind of the current row and hides the others. Selecting the
// Renumber row, for example, shows Panel1 and hides PanelSave and Panel8; a row of a kind without
// options hides all three. It runs on a row change and directly from loadRule.
void TMacroRegoleDlg::ListBox1Click()
{
    const int i = ListBox1->currentRow();
    Panel1->setVisible(i == macroregole::generalIndexOfKind(kindNumber(RuleKind::Renumber)));
    PanelSave->setVisible(i == macroregole::generalIndexOfKind(kindNumber(RuleKind::SaveAsText)));
    Panel8->setVisible(i == macroregole::generalIndexOfKind(kindNumber(RuleKind::RepeatLast)));
    refreshSummary();
}

// Only closes the panels. The row stays current and the typed values stay in their controls, where
// generalEntries goes on reading them.
void TMacroRegoleDlg::Button5Click()
{
    Panel1->hide();
    PanelSave->hide();
    Panel8->hide();
}

// Reads the controls of all three panels whether or not they are visible, and leaves it to the
// core to use those that fit the row. The index is -1 when no row is current.
macroregole::GeneralEntries TMacroRegoleDlg::generalEntries() const
{
    macroregole::GeneralEntries e;
    e.index = ListBox1->currentRow();
    e.counterField = ComboBox1->currentText();
    e.counterStart = Edit1->text();
    e.csvFile = ECSV->text();
    e.csvBesideOrigin = CheckBox4->isChecked();
    // The fields are collected in list order, not in the order in which the user clicked them.
    for (int i = 0; i < ListBox3->count(); ++i)
        if (ListBox3->item(i)->isSelected())
            e.repeatFields << ListBox3->item(i)->text();
    return e;
}

void TMacroRegoleDlg::setGeneralEntries(const macroregole::GeneralEntries& e)
{
    // When this changes the row, ListBox1Click runs at once and switches the panels before the
    // values below are filled in. When the row is already current no signal comes, which is why
    // loadRule calls the handler itself.
    ListBox1->setCurrentRow(e.index);
    selectText(ComboBox1, e.counterField);
    Edit1->setText(e.counterStart);
    ECSV->setText(e.csvFile);
    CheckBox4->setChecked(e.csvBesideOrigin);
    // In a multi-selection list setSelected adds to what is already selected, so the fields of an
    // earlier rule have to be cleared first.
    ListBox3->clearSelection();
    for (const QString& f : e.repeatFields) {
        const QList<QListWidgetItem*> found = ListBox3->findItems(f, Qt::MatchExactly);
        // A field of the rule that the list no longer has is passed over, and of several equal
        // entries only the first is selected.
        if (!found.isEmpty())
            found.first()->setSelected(true);
    }
}

// ---- "Controllo duplicati" and "Elimina Duplicati" ----

QWidget* TMacroRegoleDlg::buildDuplicatePage()
{
    auto* page = named(new QWidget, "TabSheet2");
    auto* g = new QFormLayout(page);
    cboOrg = pgCombo("cboOrg", page);
    cboDest = pgCombo("cboDest", page);
    g->addRow(pgLang("MR_Label3", "Campi origine"), cboOrg);
    g->addRow(pgLang("MR_Label4", "Campi destinazione"), cboDest);
    LInfo = named(new QLabel(page), "LInfo");
    QFont bold = LInfo->font();
    bold.setBold(true);
    LInfo->setFont(bold);
    LInfo->setWordWrap(true);
    g->addRow(LInfo);
    ECarConfr = pgEdit("ECarConfr", QStringLiteral("0"), page);
    ECarConfr->setValidator(new QIntValidator(0, 2147483647, ECarConfr));
    g->addRow(pgLang("MR_Label21", "Confronta N.Caratteri"), ECarConfr);
    cboTrim = pgCheck(
        "cboTrim", pgLang("MR_cboTrim", "Elimina spazi prima e dopo nel controllo"), false, page);
    g->addRow(cboTrim);
    // activated fires only when the user picks an entry, currentIndexChanged also when code does.
    // Keeping cboOrgChange on activated is what lets setDuplicateEntries select the fields without
    // the stored character count being replaced; the summary needs both cases and so uses the
    // other signal.
    connect(cboOrg, &QComboBox::activated, this, [this] { cboOrgChange(); });
    connect(cboDest, &QComboBox::activated, this, [this] { cboOrgChange(); });
    connect(cboOrg, &QComboBox::currentIndexChanged, this, [this] { refreshSummary(); });
    connect(cboDest, &QComboBox::currentIndexChanged, this, [this] { refreshSummary(); });
    connect(ECarConfr, &QLineEdit::textChanged, this, [this] { refreshSummary(); });
    return page;
}

// Serves both combo boxes but looks only at the destination field. Picking an origin field
// therefore proposes the destination size again, over a count typed by hand. With a text
// destination field of size 30, either pick puts 30 in ECarConfr.
void TMacroRegoleDlg::cboOrgChange()
{
    // The chosen fields become the main window's current ones.
    // A text destination field proposes its size as the number of characters compared.
    TImporter* dest = m_pm.GetImporterDest();
    bool isMemory = false;
    plat::DataSet* ds = dest ? dest->GetDB(isMemory) : nullptr;
    // Without a destination, with a closed dataset, with an unknown field or with a field that is
    // not text, the count stays as it is.
    if (ds && ds->Active())
        if (plat::Field* f = ds->FindField(cboDest->currentText()))
            if (ProjectLink::GetTipoCampo(*f) == 0)
                ECarConfr->setText(QString::number(f->Size()));
    refreshSummary();
}

QWidget* TMacroRegoleDlg::buildDeleteDuplicatesPage()
{
    auto* page = named(new QWidget, "TabSheet3");
    auto* g = new QFormLayout(page);
    cboDestDup = pgCombo("cboDestDup", page);
    g->addRow(pgLang("MR_Label7", "Campo Controllo"), cboDestDup);
    LabelImport1 = named(new QLabel(page), "LabelImport1");
    QFont bold = LabelImport1->font();
    bold.setBold(true);
    LabelImport1->setFont(bold);
    g->addRow(LabelImport1);
    // There is no count to protect on this page, so one signal covers both the user's choice and
    // selectText in loadRule.
    connect(cboDestDup, &QComboBox::currentIndexChanged, this, [this] { cboDestDupChange(); });
    return page;
}

void TMacroRegoleDlg::cboDestDupChange()
{
    refreshSummary();
}

// The values are given by position, so their order has to follow the members of DuplicateEntries.
// The first three are all texts, and swapping two of them would still compile.
macroregole::DuplicateEntries TMacroRegoleDlg::duplicateEntries() const
{
    return { cboOrg->currentText(), cboDest->currentText(), ECarConfr->text(),
        cboTrim->isChecked() };
}

void TMacroRegoleDlg::setDuplicateEntries(const macroregole::DuplicateEntries& e)
{
    // Selecting by code does not fire activated, so the two lines here leave ECarConfr alone.
    selectText(cboOrg, e.originField);
    selectText(cboDest, e.destinationField);
    // The stored count stays: a text field's size is only proposed when the user picks it.
    ECarConfr->setText(e.compareChars);
    cboTrim->setChecked(e.trim);
}

// ---- Formats, filters, numbers ----

QWidget* TMacroRegoleDlg::buildFormatsPage()
{
    auto* page = named(new QWidget, "TabSheet4");
    auto* v = new QVBoxLayout(page);
    auto* hint = new QLabel(pgLang("MR_FmtHint",
                                "Inserire il separatore se non presente nella stringa o numero "
                                "viene aggiunto in automatico"),
        page);
    hint->setWordWrap(true);
    v->addWidget(hint);
    auto* g = new QGridLayout;
    struct Slot {
        const char* name;
        const char* id;
        const char* italian;
        const char* value;
    };
    // The order of this table is a contract with the core: build sends the eight texts by position
    // and loadRule fills them by position. Moving a line would put a value in another token's
    // place. In the default patterns mm stands for the month and nn for the minutes.
    static const Slot places[] = {
        { "DateLong", "MR_DateLong", "Formato date lungo", "dd/mm/yyyy" },
        { "DateShort", "MR_DateShort", "Formato date corto", "dd/mm/yyyy" },
        { "DateSep", "MR_DateSep", "Separatore", "/" },
        { "TimeLong", "MR_TimeLong", "Formato Time lungo", "hh:nn:ss" },
        { "TimeShort", "MR_TimeShort", "Formato Time corto", "hh:nn:ss" },
        { "TimeSep", "MR_TimeSep", "Separatore Time", ":" },
        { "Decimal", "MR_Decimal", "Separatore decimale", "," },
        { "Mille", "MR_Mille", "Mille separatore", "." },
    };
    // Each edit is appended to FormatEdits, so the method must run once per window; a second run
    // would make build send sixteen texts.
    for (int i = 0; i < 8; ++i) {
        auto* e = pgEdit(places[i].name, QString::fromLatin1(places[i].value), page);
        FormatEdits << e;
        // Fills the grid downwards in groups of three, each group taking a label column and an
        // edit column. Entry 4, TimeShort, goes to row 4 % 3 = 1 with its label in column (4 / 3)
        // * 2 = 2 and its edit in column 3.
        g->addWidget(new QLabel(pgLang(places[i].id, places[i].italian), page), i % 3, (i / 3) * 2);
        g->addWidget(e, i % 3, (i / 3) * 2 + 1);
    }
    v->addLayout(g);
    v->addStretch();
    return page;
}

QWidget* TMacroRegoleDlg::buildFilterPage()
{
    auto* page = named(new QWidget, "Filtri");
    auto* g = new QFormLayout(page);
    Edit4 = pgEdit("Edit4", QString(), page);
    g->addRow(pgLang("MR_Label11", "Testo Filtro"), Edit4);
    connect(Edit4, &QLineEdit::textChanged, this, [this] { refreshSummary(); });
    return page;
}

QWidget* TMacroRegoleDlg::buildNumbersPage()
{
    auto* page = named(new QWidget, "TabSheet7");
    auto* g = new QFormLayout(page);
    Edit5 = pgEdit("Edit5", QStringLiteral(","), page);
    g->addRow(pgLang("MR_Label20", "Separatore decimali"), Edit5);
    return page;
}

// ---- "Aggiorna Record/Delete" ----

QWidget* TMacroRegoleDlg::buildKeyUpdatePage()
{
    auto* page = named(new QWidget, "TabSheet5");
    auto* v = new QVBoxLayout(page);
    v->addWidget(new QLabel(
        pgLang("MR_Label12", "Se il record è gia presente secondo le regole  ignora o aggiorna"),
        page));
    v->addWidget(new QLabel(
        pgLang("MR_Label13", "Altrimenti per ogni record destinazione cerca in origine"), page));
    auto* row = new QHBoxLayout;
    auto* keys = new QGridLayout;
    keys->addWidget(new QLabel(pgLang("MR_Label23", "Chiavi di Collegamento "), page), 0, 0, 1, 2);
    keys->addWidget(new QLabel(pgLang("MR_Label14", "Origine"), page), 1, 0);
    Label15 = named(new QLabel(pgLang("MR_Label15", "Destinazione"), page), "Label15");
    keys->addWidget(Label15, 1, 1);
    // The flag tells each list which side it stands for, and so which of the main window's field
    // lists it takes drags from.
    LOrg = named(new TMacroKeyList(true, page), "LOrg");
    LDest = named(new TMacroKeyList(false, page), "LDest");
    keys->addWidget(LOrg, 2, 0);
    keys->addWidget(LDest, 2, 1);
    row->addLayout(keys, 2);

    auto* options = new QVBoxLayout;
    // The position of a caption is the mode number: 0 updates, 1 fills only empty fields, 2
    // ignores, 3 deletes the destination record. itemIndex goes unchanged into
    // KeyUpdateEntries::mode and to the core's appendOffered and changedFieldsOffered, so
    // reordering the captions would change what rules mean.
    rd1 = named(
        new RadioGroup(pgLang("MR_rd1", "Se presente"),
            { pgLang("MR_rd1_0", "Aggiorna dati"), pgLang("MR_rd1_1", "Aggiorna solo campi vuoti"),
                pgLang("MR_rd1_2", "Ignora"), pgLang("MR_rd1_3", "Cancella record destinazione") },
            1, page),
        "rd1");
    options->addWidget(rd1);
    CheckBox1 = pgCheck(
        "CheckBox1", pgLang("MR_CheckBox1", "Se non presente aggiungi nuovo record"), false, page);
    options->addWidget(CheckBox1);
    cboSottostringa
        = pgCheck("cboSottostringa", pgLang("MR_Sottostringa", "Cerca sottostringa"), false, page);
    options->addWidget(cboSottostringa);
    options->addStretch();
    row->addLayout(options, 2);

    auto* links = new QVBoxLayout;
    links->addWidget(new QLabel(pgLang("MR_Label32", "Collegamenti alternativi"), page));
    ListBox2 = named(new QListWidget(page), "ListBox2");
    links->addWidget(ListBox2, 1);
    auto* linkButtons = new QHBoxLayout;
    Button3 = named(new QPushButton(pgLang("MR_Button3", "Aggiungi"), page), "Button3");
    Button4 = named(new QPushButton(pgLang("MR_Button4", "Elimina"), page), "Button4");
    linkButtons->addWidget(Button3);
    linkButtons->addWidget(Button4);
    links->addLayout(linkButtons);
    row->addLayout(links, 2);
    v->addLayout(row, 1);

    cboDestCiclo = pgCheck("cboDestCiclo",
        pgLang("MR_DestCiclo",
            "Usa come ciclo Origine (per ogni record di origine cerca in destinazione)"),
        false, page);
    QFont bold = cboDestCiclo->font();
    bold.setBold(true);
    cboDestCiclo->setFont(bold);
    v->addWidget(cboDestCiclo);
    auto* changed = new QHBoxLayout;
    Label38 = named(new QLabel(pgLang("MR_Label38",
                                   "Aggiorna solo se ci sono variazione nei campi destinazione"),
                        page),
        "Label38");
    Edit2 = pgEdit("Edit2", QString(), page);
    Button6 = named(new QPushButton(QStringLiteral(".."), page), "Button6");
    Button6->setFixedWidth(28);
    changed->addWidget(Label38);
    changed->addWidget(Edit2, 1);
    changed->addWidget(Button6);
    v->addLayout(changed);

    connect(rd1, &RadioGroup::itemClicked, this, [this] { rd1Click(); });
    // clicked fires only on a user action. A rule being loaded does not depend on it, because
    // setKeyUpdateEntries calls rd1Click itself once all values are in.
    connect(cboDestCiclo, &QCheckBox::clicked, this, [this] { rd1Click(); });
    connect(Button3, &QPushButton::clicked, this, &TMacroRegoleDlg::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TMacroRegoleDlg::Button4Click);
    connect(Button6, &QPushButton::clicked, this, &TMacroRegoleDlg::Button6Click);
    // Listening to the models instead of the widgets catches rows that come or go by dragging, by
    // the Delete key or by a double click in the main window, without a hook in each of those
    // places.
    for (QListWidget* l : { static_cast<QListWidget*>(LOrg), static_cast<QListWidget*>(LDest) }) {
        connect(l->model(), &QAbstractItemModel::rowsInserted, this, [this] { refreshSummary(); });
        connect(l->model(), &QAbstractItemModel::rowsRemoved, this, [this] { refreshSummary(); });
    }
    for (QCheckBox* c : { CheckBox1, cboDestCiclo, cboSottostringa })
        connect(c, &QCheckBox::toggled, this, [this] { refreshSummary(); });
    return page;
}

QWidget* TMacroRegoleDlg::buildChangedFieldsPanel()
{
    // The panel is a child of the window and not of the update page, so that Button6Click can lay
    // it over the whole window, tabs included. It sits in no layout and gets its geometry in code.
    auto* p = named(new QFrame(this), "Panel7");
    p->setFrameShape(QFrame::StyledPanel);
    // The panel lies on top of other controls; without a filled background they would show
    // through.
    p->setAutoFillBackground(true);
    auto* v = new QVBoxLayout(p);
    v->addWidget(new QLabel(
        pgLang("MR_Label38", "Aggiorna solo se ci sono variazione nei campi destinazione"), p));
    auto* tools = new QHBoxLayout;
    SpeedButton3 = named(new QToolButton(p), "SpeedButton3");
    SpeedButton3->setText(QStringLiteral("+"));
    SpeedButton4 = named(new QToolButton(p), "SpeedButton4");
    SpeedButton4->setText(QStringLiteral("-"));
    tools->addWidget(SpeedButton3);
    tools->addWidget(SpeedButton4);
    tools->addStretch();
    v->addLayout(tools);
    CheckListBox1 = named(new QListWidget(p), "CheckListBox1");
    v->addWidget(CheckListBox1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Button7 = named(new QPushButton(pgLang("MR_Button7", "Conferma"), p), "Button7");
    Button8 = named(new QPushButton(pgLang("MR_Annulla", "Annulla"), p), "Button8");
    buttons->addWidget(Button7);
    buttons->addWidget(Button8);
    v->addLayout(buttons);
    // Both buttons share one handler: "+" ticks every field and "-" clears every tick.
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(true); });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton3Click(false); });
    connect(Button7, &QPushButton::clicked, this, &TMacroRegoleDlg::Button7Click);
    connect(Button8, &QPushButton::clicked, this, &TMacroRegoleDlg::Button8Click);
    return p;
}

// Brings the optional controls in line with the chosen mode. The core decides which modes offer
// them, so this method holds no mode numbers of its own.
void TMacroRegoleDlg::rd1Click()
{
    const int mode = rd1->itemIndex();
    const bool append = macroregole::appendOffered(mode);
    CheckBox1->setVisible(append);
    // A hidden box would still be read by keyUpdateEntries, so it is unticked when the mode does
    // not offer appending. Going back to a mode that does shows it unticked.
    if (!append)
        CheckBox1->setChecked(false);
    const bool changed = macroregole::changedFieldsOffered(mode);
    // Unlike the append box, Edit2 keeps its text while hidden. The text is there again when the
    // user returns to a mode that offers it, and keyUpdateEntries reads it in either state.
    Edit2->setVisible(changed);
    Label38->setVisible(changed);
    Button6->setVisible(changed);
    refreshSummary();
}

// Turns the fields now in the two key lists into one alternative link. The core composes the line
// and gives an empty one when there is nothing to add.
void TMacroRegoleDlg::Button3Click()
{
    const QString line = macroregole::linkLine(LOrg->itemsText(), LDest->itemsText());
    if (!line.isEmpty())
        ListBox2->addItem(line);
    // Both lists are emptied even when no line was added, ready for the keys of the next link.
    LDest->clear();
    LOrg->clear();
}

void TMacroRegoleDlg::Button4Click()
{
    // takeItem hands the item over to the caller, so it has to be deleted here. With no current
    // row there is nothing to remove.
    if (ListBox2->currentRow() >= 0)
        delete ListBox2->takeItem(ListBox2->currentRow());
}

// Rebuilds the tick list on each opening, so it follows the present destination fields and the
// present text of Edit2. Ticks left from a cancelled opening are gone.
void TMacroRegoleDlg::Button6Click()
{
    CheckListBox1->clear();
    // Without a destination field list the panel opens empty.
    const QStringList fields
        = m_pm.ListBoxFieldDest ? m_pm.ListBoxFieldDest->items() : QStringList();
    const QString text = Edit2->text();
    for (const QString& f : fields) {
        // Constructing the item with the list as parent also appends it, and the list owns it from
        // then on; the clear above deletes the items of the previous opening.
        auto* item = new QListWidgetItem(f, CheckListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        bool ticked = false;
        if (!text.isEmpty()) {
            ticked = macroregole::changedFieldTicked(text, f);
        } else {
            // Nothing chosen yet: the fields the phase's rules write.
            plat::TColor colour = 0;
            QString font;
            ticked = m_pm.CampoDestinazioneInRegole(f, colour, font) != 0;
        }
        // An item shows a check box only once it has a check state, so the state is set for
        // unticked fields too.
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
    // The size is taken from the window at the moment of opening, and raise puts the panel above
    // its sibling controls, which would otherwise cover it or take its clicks.
    Panel7->setGeometry(rect());
    Panel7->show();
    Panel7->raise();
}

void TMacroRegoleDlg::SpeedButton3Click(bool tick)
{
    for (int i = 0; i < CheckListBox1->count(); ++i)
        CheckListBox1->item(i)->setCheckState(tick ? Qt::Checked : Qt::Unchecked);
}

// Writes the ticked fields, in list order, to Edit2. That text is the only place the choice is
// kept: keyUpdateEntries reads it from there, and the next Button6Click works out the ticks from
// it.
void TMacroRegoleDlg::Button7Click()
{
    QStringList ticked;
    for (int i = 0; i < CheckListBox1->count(); ++i)
        if (CheckListBox1->item(i)->checkState() == Qt::Checked)
            ticked << CheckListBox1->item(i)->text();
    Edit2->setText(macroregole::joinChangedFields(ticked));
    Panel7->hide();
}

// Leaves Edit2 untouched, so the ticks changed since opening have no effect.
void TMacroRegoleDlg::Button8Click()
{
    Panel7->hide();
}

// Fields still in the two key lists are reported apart from the finished links in ListBox2, so
// keys do not have to be turned into a link with Button3 to be part of the entries.
macroregole::KeyUpdateEntries TMacroRegoleDlg::keyUpdateEntries() const
{
    macroregole::KeyUpdateEntries e;
    e.originKeys = LOrg->itemsText();
    e.destinationKeys = LDest->itemsText();
    for (int i = 0; i < ListBox2->count(); ++i)
        e.links << ListBox2->item(i)->text();
    e.mode = rd1->itemIndex();
    e.append = CheckBox1->isChecked();
    e.originLoop = cboDestCiclo->isChecked();
    e.substring = cboSottostringa->isChecked();
    e.changedFields = Edit2->text();
    return e;
}

void TMacroRegoleDlg::setKeyUpdateEntries(const macroregole::KeyUpdateEntries& e)
{
    LOrg->setItemsText(e.originKeys);
    LDest->setItemsText(e.destinationKeys);
    ListBox2->clear();
    ListBox2->addItems(e.links);
    rd1->setItemIndex(e.mode);
    CheckBox1->setChecked(e.append);
    cboDestCiclo->setChecked(e.originLoop);
    cboSottostringa->setChecked(e.substring);
    Edit2->setText(e.changedFields);
    // This has to come last. It sets which controls are visible for the loaded mode and unticks
    // CheckBox1 where the mode does not offer appending; setting the box after it could leave a
    // tick on a hidden control.
    rd1Click();
}

// ---- "JSON Option" ----

QWidget* TMacroRegoleDlg::buildJsonPage()
{
    auto* page = named(new QWidget, "TabSheet6");
    auto* v = new QVBoxLayout(page);
    CheckBox2 = pgCheck("CheckBox2", pgLang("MR_CheckBox2", "Identato"), false, page);
    v->addWidget(CheckBox2);
    // As with rd1, the position is the stored value: 0 for Array, 1 for DataSet.
    RadioGroup1 = named(new RadioGroup(pgLang("MR_RadioGroup1", "Formato JSON UTF-8"),
                            { QStringLiteral("Array"), QStringLiteral("DataSet") }, 2, page),
        "RadioGroup1");
    v->addWidget(RadioGroup1);
    auto* g = new QFormLayout;
    eHost = pgEdit("eHost", QStringLiteral("ftp.*****"), page);
    eUser = pgEdit("eUser", QString(), page);
    ePass = pgEdit("ePass", QString(), page);
    ePass->setEchoMode(QLineEdit::Password);
    eDir = pgEdit("eDir", QStringLiteral("/web/*****/"), page);
    g->addRow(pgLang("MR_Label16", "Ftp Host"), eHost);
    g->addRow(pgLang("MR_Label17", "Ftp User"), eUser);
    g->addRow(pgLang("MR_Label18", "Password"), ePass);
    g->addRow(pgLang("MR_Label19", "Directory Upload"), eDir);
    v->addLayout(g);
    cboFtp = pgCheck("cboFtp", pgLang("MR_cboFtp", "Pubblica in FTP"), false, page);
    v->addWidget(cboFtp);
    v->addStretch();
    // The host, the folder and the publish box refresh the summary; the user and the password are
    // not connected here.
    for (QLineEdit* e : { eHost, eDir })
        connect(e, &QLineEdit::textChanged, this, [this] { refreshSummary(); });
    connect(cboFtp, &QCheckBox::toggled, this, [this] { refreshSummary(); });
    return page;
}

macroregole::JsonEntries TMacroRegoleDlg::jsonEntries() const
{
    macroregole::JsonEntries e;
    e.indented = CheckBox2->isChecked();
    e.format = RadioGroup1->itemIndex();
    e.host = eHost->text();
    e.user = eUser->text();
    e.folder = eDir->text();
    e.password = ePass->text();
    // Typed and kept passwords travel separately: the first is what the user entered now, the
    // second is the sealed text that setJsonEntries left on the field. If no rule was loaded the
    // property does not exist and this gives an empty string.
    e.storedPassword = ePass->property("stored").toString();
    e.publish = cboFtp->isChecked();
    return e;
}

void TMacroRegoleDlg::setJsonEntries(const macroregole::JsonEntries& e)
{
    CheckBox2->setChecked(e.indented);
    RadioGroup1->setItemIndex(e.format);
    eHost->setText(e.host);
    eUser->setText(e.user);
    eDir->setText(e.folder);
    // The stored password is kept sealed; the field stays empty and says one is kept.
    ePass->clear();
    // The sealed text is kept as a property of the edit because it must not appear as its content.
    // Each load replaces it, also with an empty one, so it belongs to the rule loaded last.
    ePass->setProperty("stored", e.storedPassword);
    ePass->setPlaceholderText(e.storedPassword.isEmpty()
            ? QString()
            : pgLang("MR_PassKept", "(salvata: vuoto la mantiene)"));
    cboFtp->setChecked(e.publish);
}

// ---- The query, script and variable pages ----

QWidget* TMacroRegoleDlg::buildQueryPage(int position, TSynMemoSQL*& memo, QCheckBox** side,
    const QString& sideCaption, QCheckBox** threads, const QStringList& labels)
{
    // The name tables are indexed by the distance of the position from StartQuery, so the six
    // pages must have consecutive positions from there on. The created controls are handed back
    // through memo, side and threads; a null side or threads means that the page has no such box.
    static const char* pageNames[]
        = { "TabSheet8", "TabSheet9", "TabSheet10", "TabSheet11", "TabSheet12", "TabSheet13" };
    static const char* memoNames[] = { "Memo1", "Memo2", "Memo3", "Memo4", "Memo5", "Memo6" };
    // There are only four names, so side must be null for the script and variable pages, whose
    // index lies beyond this table.
    static const char* sideNames[] = { "cboSceltaI", "cboSceltaF", "cboOrg1", "cboOrg2" };
    const int n = position - macroregole::StartQuery;
    auto* page = named(new QWidget, pageNames[n]);
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(2, 2, 2, 2);
    if (position == macroregole::Variable) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(pgLang("MR_VarName", "Var Name"), page));
        Edit3 = pgEdit("Edit3", QString(), page);
        row->addWidget(Edit3, 1);
        v->addLayout(row);
        connect(Edit3, &QLineEdit::textChanged, this, [this] { refreshSummary(); });
    }
    auto* bar = new TBarraSQL(page);
    memo = named(new TSynMemoSQL(page), memoNames[n]);
    bar->SetSynMemo(memo);
    memo->setTabIndents(true);
    memo->setEdgeColumn(1000);
    memo->setFolding(QsciScintilla::NoFoldStyle);
    v->addWidget(bar);
    v->addWidget(memo, 1);
    auto* boxes = new QHBoxLayout;
    if (side) {
        *side = pgCheck(sideNames[n], sideCaption, true, page);
        boxes->addWidget(*side);
        // On the EndQuery page the box has the opposite sense: ticked gives linkMemo false for
        // origin, while on the other pages ticked gives true.
        const bool invert = position == macroregole::EndQuery;
        // The lambda outlives this call, so it captures plain copies of the two pointers and not
        // the reference parameter.
        TSynMemoSQL* m = memo;
        QCheckBox* box = *side;
        connect(box, &QCheckBox::toggled, this, [this, m, box, invert] {
            linkMemo(m, invert ? !box->isChecked() : box->isChecked());
            refreshSummary();
        });
    }
    if (threads) {
        *threads = pgCheck(position == macroregole::BeforePost ? "thread1" : "thread2",
            pgLang("MR_Thread", "Esegui in thread separati"), true, page);
        boxes->addWidget(*threads);
    }
    boxes->addStretch();
    v->addLayout(boxes);
    for (const QString& l : labels) {
        auto* label = new QLabel(l, page);
        // The test is made on the text as passed in, so only labels that begin with exactly this
        // word become bold.
        if (l.startsWith(QStringLiteral("Sintassi"))) {
            QFont bold = label->font();
            bold.setBold(true);
            label->setFont(bold);
        }
        v->addWidget(label);
    }
    return page;
}

// Gives null for a page without an editor. queryEntries and setQueryEntries rely on this and on
// the two lookups below to skip what a page lacks, so one pair of methods serves all six pages.
TSynMemoSQL* TMacroRegoleDlg::memo(int position) const
{
    switch (position) {
    case macroregole::StartQuery:
        return Memo1;
    case macroregole::EndQuery:
        return Memo2;
    case macroregole::BeforePost:
        return Memo3;
    case macroregole::AfterPost:
        return Memo4;
    case macroregole::Script:
        return Memo5;
    case macroregole::Variable:
        return Memo6;
    default:
        return nullptr;
    }
}

// The script and variable pages have no side box and get null.
QCheckBox* TMacroRegoleDlg::sideBox(int position) const
{
    switch (position) {
    case macroregole::StartQuery:
        return cboSceltaI;
    case macroregole::EndQuery:
        return cboSceltaF;
    case macroregole::BeforePost:
        return cboOrg1;
    case macroregole::AfterPost:
        return cboOrg2;
    default:
        return nullptr;
    }
}

QCheckBox* TMacroRegoleDlg::threadBox(int position) const
{
    return position == macroregole::BeforePost ? thread1
        : position == macroregole::AfterPost   ? thread2
                                               : nullptr;
}

// Members for which the page has no control keep the defaults of QueryEntries.
macroregole::QueryEntries TMacroRegoleDlg::queryEntries(int position) const
{
    macroregole::QueryEntries e;
    if (TSynMemoSQL* m = memo(position))
        e.text = m->text();
    if (QCheckBox* s = sideBox(position))
        e.side = s->isChecked();
    if (QCheckBox* t = threadBox(position))
        e.threads = t->isChecked();
    if (position == macroregole::Variable)
        e.variable = Edit3->text();
    return e;
}

void TMacroRegoleDlg::setQueryEntries(int position, const macroregole::QueryEntries& e)
{
    if (TSynMemoSQL* m = memo(position))
        m->setText(e.text);
    // If this changes the tick, the toggled handler links the memo to the loaded side and
    // refreshes the summary; if the state is the same, the link already in place stays.
    if (QCheckBox* s = sideBox(position))
        s->setChecked(e.side);
    if (QCheckBox* t = threadBox(position))
        t->setChecked(e.threads);
    if (position == macroregole::Variable)
        Edit3->setText(e.variable);
}

// ---- Building and loading by page ----

macroregole::Built TMacroRegoleDlg::build() const
{
    // The page showing decides which rule is made. The method only reads controls and returns the
    // result; it stores nothing, so it can be called at any time to see what would be stored.
    const int position = currentPage();
    switch (position) {
    case macroregole::General:
        return macroregole::buildGeneral(generalEntries());
    case macroregole::DuplicateCheck:
        return macroregole::buildDuplicateCheck(duplicateEntries());
    case macroregole::DeleteDuplicates:
        return macroregole::buildDeleteDuplicates(cboDestDup->currentText());
    case macroregole::Formats: {
        QStringList eight;
        for (QLineEdit* e : FormatEdits)
            eight << e->text();
        return macroregole::buildFormats(eight);
    }
    case macroregole::Filters:
        return macroregole::buildFilter(Edit4->text());
    case macroregole::KeyUpdate:
        return macroregole::buildKeyUpdate(keyUpdateEntries());
    case macroregole::Json:
        // The core receives the encryption as a function, so it can seal a typed password without
        // knowing the project manager.
        return macroregole::buildJson(
            jsonEntries(), [this](const QString& clear) { return m_pm.CriptaRiga(clear); });
    case macroregole::Numbers:
        return macroregole::buildNumbers(Edit5->text());
    default:
        // The query, script and variable pages all end here; the position tells the core which of
        // them it is.
        return macroregole::buildQuery(position, queryEntries(position));
    }
}

// Fills the page that belongs to the rule's kind but does not bring it to the front. build goes by
// the page showing, so that page must also be the current one for an edited rule to be read back.
void TMacroRegoleDlg::loadRule(const tRegola& rule)
{
    const int position = macroregole::pageOfKind(rule.Tipo);
    switch (position) {
    case macroregole::General: {
        // This loader alone also receives the present entries, read from the controls before they
        // are overwritten.
        setGeneralEntries(macroregole::loadGeneral(rule, generalEntries()));
        // Needed although setGeneralEntries sets the row: if that row was already current no
        // signal fires, and a panel closed earlier with "Annulla" would stay hidden.
        ListBox1Click();
        break;
    }
    case macroregole::DuplicateCheck:
        setDuplicateEntries(macroregole::loadDuplicateCheck(rule));
        break;
    case macroregole::DeleteDuplicates:
        // selectText compares whole texts, so a stored name with a blank at its end, such as "ID
        // ", would not find the entry "ID" without the trim.
        selectText(cboDestDup, rule.Destinazione.trimmed());
        break;
    case macroregole::Formats: {
        const QStringList eight = macroregole::loadFormats(rule);
        // Bounded by both sizes, so a rule that yields fewer than eight texts leaves the remaining
        // edits as they are.
        for (int i = 0; i < FormatEdits.size() && i < eight.size(); ++i)
            FormatEdits[i]->setText(eight[i]);
        break;
    }
    case macroregole::Filters:
        Edit4->setText(macroregole::loadFilter(rule));
        break;
    case macroregole::KeyUpdate:
        setKeyUpdateEntries(macroregole::loadKeyUpdate(rule));
        break;
    case macroregole::Json:
        setJsonEntries(macroregole::loadJson(rule));
        break;
    case macroregole::Numbers:
        Edit5->setText(macroregole::loadNumbers(rule));
        break;
    default:
        // A position below StartQuery that has no case above belongs to no page, and nothing is
        // loaded for it.
        if (position >= macroregole::StartQuery)
            setQueryEntries(position, macroregole::loadQuery(rule));
        break;
    }
}
