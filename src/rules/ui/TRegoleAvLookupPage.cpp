/*
 * Collects the settings of a lookup search, turns them into a rule, and puts a stored rule back
 * into the widgets. The lists depend on one another in order: choosing a source refills the
 * tables, choosing a table reads its fields into m_fields and refills the compare and result
 * lists. Entries() takes a snapshot of the widgets; RegolaLookUp checks it and builds the rule.
 * Many widget changes end in changed(), which may suggest a compare length and then tells the
 * dialog. m_loading is raised while a rule is loaded or the page is reset, so that handlers
 * testing it ignore half-filled widgets.
 */
#include "rules/ui/TRegoleAvLookupPage.h"

#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ColourBox.h"
#include "platform/widgets/RadioGroup.h"
#include "project/core/TImportManager.h"
#include "rules/ui/TRegoleAvDlg.h"
#include "web/core/RemoteTableFields.h"
#include "widgets/core/TListBoxField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

using plat::txt;

namespace {

QListWidget* listBox(const QString& name, bool multi, QWidget* parent)
{
    auto* l = new QListWidget(parent);
    l->setObjectName(name);
    l->setSelectionMode(
        multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    return l;
}

// A list whose items the user puts in order by dragging them inside it.
void reorderable(QListWidget* l)
{
    // Row order carries meaning: choiceOf reads the rows from top to bottom, so dragging a field
    // changes its place in the entries. InternalMove refuses drops from other widgets, and
    // MoveAction keeps a drag from leaving a copy behind.
    l->setDragDropMode(QAbstractItemView::InternalMove);
    l->setDefaultDropAction(Qt::MoveAction);
}

// Replaces the rows without a signal and leaves no row current, so a caller that needs dependent
// lists refreshed has to do it itself. The items come by value, so sorting leaves the caller's
// list alone; pass false for sorted where the order matters, as with compare fields.
void fill(QListWidget* l, QStringList items, bool sorted = true)
{
    const QSignalBlocker block(l);
    l->clear();
    if (sorted)
        items.sort(Qt::CaseInsensitive);
    l->addItems(items);
    l->setCurrentRow(-1);
}

QStringList itemsOf(const QListWidget* l)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

// Selected rows are recorded as ascending positions in items, whatever order they were clicked in:
// with A, B and C shown and C then A clicked, selected is 0, 2. current is -1 when no row is
// current.
regoleav::ListChoice choiceOf(const QListWidget* l)
{
    regoleav::ListChoice c;
    c.items = itemsOf(l);
    for (int i = 0; i < l->count(); ++i)
        if (l->item(i)->isSelected())
            c.selected << i;
    c.current = l->currentRow();
    return c;
}

// Selects the items named, the first of them current; the others deselected.
void selectNamed(QListWidget* l, const QStringList& names)
{
    const QSignalBlocker block(l);
    l->clearSelection();
    l->setCurrentRow(-1);
    bool first = true;
    for (const QString& n : names) {
        for (int i = 0; i < l->count(); ++i) {
            if (l->item(i)->text() != n)
                continue;
            // NoUpdate moves the current row without touching the selection. If a leading name is
            // not in the list, the next one found becomes current instead.
            if (first)
                l->setCurrentRow(i, QItemSelectionModel::NoUpdate);
            l->item(i)->setSelected(true);
            first = false;
            break;
        }
    }
}

} // namespace

// One page serves both rule kinds, told apart by the accept flag in Entries(). The callbacks hold
// the bare page pointer, so the page must live as long as the dialog can call them; it is created
// as the dialog's child.
void TRegoleAvLookupPage::Register(TRegoleAvDlg& dlg, TImportManager& pm)
{
    auto* page = new TRegoleAvLookupPage(dlg, pm, &dlg);
    TRegoleAvDlg::Page p;
    p.number = 4;
    p.caption = txt("RAV_TabSheet4", "Lookup");
    p.kinds = { kindNumber(RuleKind::Lookup), kindNumber(RuleKind::LookupAccept) };
    p.widget = page;
    p.build = [page](bool quiet) { return page->RegolaLookUp(quiet); };
    p.load = [page](const tRegola& r) { page->CaricaLookup(r); };
    p.fieldsChanged = [page] { page->fieldsChanged(); };
    p.newRule = [page] { page->newRule(); };
    dlg.AddPage(p);
}

// Builds three columns: source and tables, compare fields, options. connectSignals comes last
// because the handlers use widgets from several columns and must not run while some of the
// pointers are still null.
TRegoleAvLookupPage::TRegoleAvLookupPage(TRegoleAvDlg& dlg, TImportManager& pm, QWidget* parent)
    : QWidget(parent)
    , m_dlg(dlg)
    , m_pm(pm)
{
    setObjectName(QStringLiteral("TabSheet4"));
    auto* row = new QHBoxLayout(this);

    auto* tables = new QVBoxLayout;
    TabSet1 = new QTabBar(this);
    TabSet1->setObjectName(QStringLiteral("TabSet1"));
    // The tab position is the source number given to lookupTables and lookupTableFields, so the
    // tabs must keep this order: 0 origin, 1 destination, 2 auxiliary.
    TabSet1->addTab(txt("RAV_TS1", "Origine"));
    TabSet1->addTab(txt("RAV_TS2", "Destinazione"));
    TabSet1->addTab(txt("RAV_TS3", "Ausiliari"));
    TabSet1->setExpanding(false);
    TabSet1->setUsesScrollButtons(false);
    SearchOrg = new QLineEdit(this);
    SearchOrg->setObjectName(QStringLiteral("SearchOrg"));
    SearchOrg->setPlaceholderText(txt("RAV_SearchOrg", "Filtro Tabella ricerca"));
    SearchOrg->setClearButtonEnabled(true);
    ListTableRicerca = listBox(QStringLiteral("ListTableRicerca"), false, this);
    tables->addWidget(TabSet1);
    tables->addWidget(SearchOrg);
    tables->addWidget(ListTableRicerca, 1);
    row->addLayout(tables, 3);

    auto* fields = new QVBoxLayout;
    Label3 = new QLabel(txt("RAV_Label3", "Campi ricerca.."), this);
    ListaCampiL = listBox(QStringLiteral("ListaCampiL"), true, this);
    reorderable(ListaCampiL);
    fields->addWidget(Label3);
    fields->addWidget(ListaCampiL, 1);
    row->addLayout(fields, 3);

    auto* options = new QVBoxLayout;
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* lookup = new QWidget(PageControl1);
    auto* lookupCol = new QVBoxLayout(lookup);
    Label12 = new QLabel(txt("RAV_Label12", "Restituisci il contenuto del campo"), lookup);
    cboResult = new QComboBox(lookup);
    cboResult->setObjectName(QStringLiteral("cboResult"));
    cboLookIgnore = new QCheckBox(
        txt("RAV_cboLookIgnore", "Altrimenti se non trovato scarta il record"), lookup);
    cboLookIgnore->setObjectName(QStringLiteral("cboLookIgnore"));
    lookupCol->addWidget(Label12);
    lookupCol->addWidget(cboResult);
    lookupCol->addWidget(cboLookIgnore);
    lookupCol->addStretch();
    PageControl1->addTab(lookup, txt("RAV_PC1_0", "Lookup"));
    auto* accept = new QWidget(PageControl1);
    auto* acceptCol = new QVBoxLayout(accept);
    RadioGroup5 = new RadioGroup(txt("RAV_RadioGroup5", "Opzioni"),
        { txt("RAV_RG5_0", "Accetta record se Lookup valido"),
            txt("RAV_RG5_1", "Accetta record se Lookup invalido") },
        1, accept);
    RadioGroup5->setObjectName(QStringLiteral("RadioGroup5"));
    acceptCol->addWidget(RadioGroup5);
    acceptCol->addStretch();
    PageControl1->addTab(accept, txt("RAV_PC1_1", "Accetta se presente"));
    options->addWidget(PageControl1);

    cboLookUpDest = new QCheckBox(
        txt("RAV_cboLookUpDest", "Usa come valore di ricerca il campo destinazione"), this);
    cboLookUpDest->setObjectName(QStringLiteral("cboLookUpDest"));
    cboCampi = listBox(QStringLiteral("cboCampi"), true, this);
    reorderable(cboCampi);
    cboCampi->setMaximumHeight(90);
    // Shown while cboLookUpDest is ticked; the click handler, newRule and CaricaLookup each keep
    // the two in step.
    cboCampi->hide();
    options->addWidget(cboLookUpDest);
    options->addWidget(cboCampi);

    auto* length = new QHBoxLayout;
    Label21 = new QLabel(txt("RAV_Label21", "Confronta N.Max Caratteri"), this);
    ECarConfr = new QLineEdit(QStringLiteral("0"), this);
    ECarConfr->setObjectName(QStringLiteral("ECarConfr"));
    // The pattern also lets the box be empty, which Entries() turns into "0".
    ECarConfr->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), ECarConfr));
    ECarConfr->setMaximumWidth(60);
    length->addWidget(Label21);
    length->addWidget(ECarConfr);
    length->addStretch();
    options->addLayout(length);

    Label18 = new QLabel(txt("RAV_Label18", "Termina la stringa di ricerca dopo "), this);
    options->addWidget(Label18);
    auto* ends = new QHBoxLayout;
    for (int i = 0; i < 7; ++i) {
        L[i] = new QLineEdit(this);
        L[i]->setObjectName(QStringLiteral("L%1").arg(i + 1));
        L[i]->setMaximumWidth(34);
        if (i > 0)
            L[i]->setToolTip(txt("RAV_Oppure", "Oppure"));
        ends->addWidget(L[i]);
    }
    ends->addStretch();
    options->addLayout(ends);
    cboTrim = new QCheckBox(txt("RAV_cboTrim", "Elimina spazi inizio/fine campi testo"), this);
    cboTrim->setObjectName(QStringLiteral("cboTrim"));
    cboTrim->setChecked(true);
    options->addWidget(cboTrim);
    Label7 = new QLabel(this);
    Label7->setObjectName(QStringLiteral("Label7"));
    options->addWidget(Label7);
    Button4 = new QPushButton(
        txt("RAV_Button4", "Esegui regola in base al valore di altro campo origne"), this);
    Button4->setObjectName(QStringLiteral("Button4"));
    options->addWidget(Button4);

    Panel4 = new QFrame(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setFrameShape(QFrame::Box);
    auto* panel = new QGridLayout(Panel4);
    panel->addWidget(
        new QLabel(txt("RAV_Label56", "Esegui lookup solo se campo origine = "), Panel4), 0, 0, 1,
        2);
    ListBox3 = listBox(QStringLiteral("ListBox3"), false, Panel4);
    ListBox3->setMaximumHeight(80);
    panel->addWidget(ListBox3, 1, 0, 1, 2);
    Edit14 = new QLineEdit(Panel4);
    Edit14->setObjectName(QStringLiteral("Edit14"));
    Edit14->setPlaceholderText(txt("RAV_Edit14", "Valore"));
    panel->addWidget(Edit14, 2, 0, 1, 2);
    Button2 = new QPushButton(txt("RAV_Button2", "Conferma"), Panel4);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button3 = new QPushButton(txt("RAV_Button3", "Annulla"), Panel4);
    Button3->setObjectName(QStringLiteral("Button3"));
    panel->addWidget(Button2, 3, 0);
    panel->addWidget(Button3, 3, 1);
    Panel4->hide();
    options->addWidget(Panel4);
    options->addStretch();
    row->addLayout(options, 4);

    connectSignals();
}

void TRegoleAvLookupPage::connectSignals()
{
    connect(TabSet1, &QTabBar::currentChanged, this, [this](int i) {
        if (!m_loading)
            TabSet1Change(i);
    });
    // textEdited fires for typing but not for a clear() made by the code, so TabSet1Change can
    // empty the filter without refilling the tables twice.
    connect(SearchOrg, &QLineEdit::textEdited, this,
        [this] { RiempiTabelleLookup(TabSet1->currentIndex()); });
    connect(ListTableRicerca, &QListWidget::itemDoubleClicked, this,
        [this] { ListTableRicercaDblClick(); });
    // Moving to a row loads its fields at once, by mouse or keyboard. fill() blocks this signal,
    // so rebuilding the table list does not read a table.
    connect(ListTableRicerca, &QListWidget::currentRowChanged, this, [this] {
        if (!m_loading)
            ListTableRicercaDblClick();
    });
    connect(ListaCampiL, &QListWidget::itemSelectionChanged, this, [this] { changed(); });
    connect(ListaCampiL, &QListWidget::currentRowChanged, this, [this] { changed(); });
    connect(cboCampi, &QListWidget::itemSelectionChanged, this, [this] { changed(); });
    connect(cboResult, &QComboBox::currentIndexChanged, this, [this] { changed(); });
    connect(cboLookIgnore, &QCheckBox::toggled, this, [this] { changed(); });
    connect(cboTrim, &QCheckBox::toggled, this, [this] { changed(); });
    // Unlike toggled, clicked is not sent by setChecked(), so code that sets the box must also set
    // the visibility of cboCampi.
    connect(cboLookUpDest, &QCheckBox::clicked, this, [this] { cboLookUpDestClick(); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { changed(); });
    connect(RadioGroup5, &RadioGroup::itemClicked, this, [this] { changed(); });
    // Goes straight to the dialog: by way of changed(), a suggested length could overwrite the
    // number while it is typed, a 3 turning back into a suggested 10, for example.
    connect(ECarConfr, &QLineEdit::textChanged, this, [this] { m_dlg.PageChanged(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
}

// Null when the manager has no such list or it is of another type, so callers have to test the
// result.
TListBoxField* TRegoleAvLookupPage::origin() const
{
    return dynamic_cast<TListBoxField*>(m_pm.ListBoxFieldOrg);
}

TListBoxField* TRegoleAvLookupPage::destination() const
{
    return dynamic_cast<TListBoxField*>(m_pm.ListBoxFieldDest);
}

// Gives the selection of the origin list, which lives outside this page, the same shape as
// choiceOf, so that checkLookup and buildLookup can take both.
regoleav::ListChoice TRegoleAvLookupPage::originChoice() const
{
    regoleav::ListChoice c;
    if (TListBoxField* o = origin()) {
        c.items = o->items();
        for (int i = 0; i < c.items.size(); ++i)
            if (o->selected(i))
                c.selected << i;
        c.current = o->itemIndex();
    }
    return c;
}

// Reads the widgets without judging them; RegolaLookUp leaves that to checkLookup. A table or
// result field not chosen becomes an empty text.
regoleav::LookupEntries TRegoleAvLookupPage::Entries() const
{
    regoleav::LookupEntries e;
    e.accept = PageControl1->currentIndex() == 1;
    e.acceptWhen = RadioGroup5->itemIndex() == 1 ? 1 : 0;
    e.source = TabSet1->currentIndex();
    e.table = ListTableRicerca->currentItem() ? ListTableRicerca->currentItem()->text() : QString();
    e.compare = choiceOf(ListaCampiL);
    e.resultField = cboResult->currentIndex() >= 0 ? cboResult->currentText() : QString();
    e.searchWithDestination = cboLookUpDest->isChecked();
    e.destination = choiceOf(cboCampi);
    e.compareLength = ECarConfr->text().isEmpty() ? QStringLiteral("0") : ECarConfr->text();
    e.discardWhenNotFound = cboLookIgnore->isChecked();
    e.trim = cboTrim->isChecked();
    e.condition = CondizioneLookup;
    // Empty boxes are included, so that position i in the list stands for box i, as CaricaLookup
    // expects.
    for (QLineEdit* l : L)
        e.terminators << l->text();
    return e;
}

// Rebuilds the table list for one source with the typed filter, and the field list of the run
// condition with it. The new list has no current row, so a table has to be picked before its
// fields are read.
void TRegoleAvLookupPage::RiempiTabelleLookup(int source)
{
    fill(ListTableRicerca, regoleav::lookupTables(m_pm, source, SearchOrg->text()));
    if (TListBoxField* o = origin())
        fill(ListBox3, o->items());
    ListTableRicercaDblClick();
}

void TRegoleAvLookupPage::TabSet1Change(int source)
{
    // The filter is passed on when the tables are listed; left in place, it could hide tables of
    // the new source.
    SearchOrg->clear();
    RiempiTabelleLookup(source);
}

void TRegoleAvLookupPage::ListTableRicercaDblClick()
{
    CaricaTabellaLookup({});
}

// Reads the fields of the current table and rebuilds both field lists. compareFields are the names
// a stored rule uses; they are listed and selected even if the table does not offer them. With no
// table current the lists stay as they are.
void TRegoleAvLookupPage::CaricaTabellaLookup(const QStringList& compareFields)
{
    if (!ListTableRicerca->currentItem())
        return;
    QString error;
    m_fields = regoleav::lookupTableFields(
        m_pm, TabSet1->currentIndex(), ListTableRicerca->currentItem()->text(), &error);
    if (!error.isEmpty())
        plat::Ui::instance().warn(error);
    // The given compare fields come first in their stored order, since the i-th of them is
    // matched with the i-th searched field; the table's other fields follow, sorted.
    QStringList others;
    QStringList results;
    for (const regoleav::LookupField& f : m_fields) {
        results << f.name;
        // Change-tracking fields are kept out of the compare list but can still be a result. With
        // the table fields C, A, B and the stored compare field B, the list becomes B, A, C and
        // the results A, B, C.
        if (!remotetable::isChangeTracking(f.name) && !compareFields.contains(f.name))
            others << f.name;
    }
    others.sort(Qt::CaseInsensitive);
    fill(ListaCampiL, compareFields + others, false);
    {
        // Blocked so that clearing and filling do not call changed() at each step; the call at the
        // end covers them. The first result is a default that CaricaLookup replaces with the
        // stored one.
        const QSignalBlocker block(cboResult);
        cboResult->clear();
        results.sort(Qt::CaseInsensitive);
        cboResult->addItems(results);
        cboResult->setCurrentIndex(results.isEmpty() ? -1 : 0);
    }
    selectNamed(ListaCampiL, compareFields);
    changed();
}

void TRegoleAvLookupPage::changed()
{
    if (m_loading)
        return;
    // The compare length follows the compare fields chosen.
    if (!m_fields.isEmpty()) {
        // No value means there is nothing to suggest, and the number in the box stays. Setting the
        // box does not lead back here, since its signal goes directly to the dialog.
        const std::optional<int> length
            = regoleav::suggestedCompareLength(m_fields, choiceOf(ListaCampiL));
        if (length)
            ECarConfr->setText(QString::number(*length));
    }
    m_dlg.PageChanged();
}

void TRegoleAvLookupPage::cboLookUpDestClick()
{
    cboCampi->setVisible(cboLookUpDest->isChecked());
    changed();
}

// Opens the condition panel showing the condition in force: "TIPO;A" selects the row TIPO,
// whatever its case, and puts A in the value box.
void TRegoleAvLookupPage::Button4Click()
{
    if (!CondizioneLookup.isEmpty()) {
        QString field, value;
        regoleav::splitCondition(CondizioneLookup, field, value);
        for (int i = 0; i < ListBox3->count(); ++i)
            if (ListBox3->item(i)->text().compare(field, Qt::CaseInsensitive) == 0)
                ListBox3->setCurrentRow(i);
        Edit14->setText(value);
    }
    Panel4->show();
}

// The field makes the condition: with no row current the condition is emptied, even if a value was
// typed.
void TRegoleAvLookupPage::Button2Click()
{
    Panel4->hide();
    CondizioneLookup = ListBox3->currentItem()
        ? regoleav::joinCondition(ListBox3->currentItem()->text(), Edit14->text())
        : QString();
    m_dlg.PageChanged();
}

// Drops the run condition altogether, including one that came with a loaded rule; the earlier one
// is not restored.
void TRegoleAvLookupPage::Button3Click()
{
    Panel4->hide();
    CondizioneLookup.clear();
    m_dlg.PageChanged();
}

// The user may have dragged cboCampi into another order, so both sides are compared sorted and the
// list is refilled only when the fields themselves differ. With B, A shown and A, B in the
// destination nothing happens, and order and selection survive.
void TRegoleAvLookupPage::fieldsChanged()
{
    TListBoxField* d = destination();
    const QStringList items = d ? d->items() : QStringList();
    QStringList sorted = items;
    sorted.sort(Qt::CaseInsensitive);
    QStringList shown = itemsOf(cboCampi);
    shown.sort(Qt::CaseInsensitive);
    if (shown != sorted)
        fill(cboCampi, items);
    // ListBox3 is filled sorted and cannot be dragged, so its rows compare directly. A needless
    // refill would lose the row chosen for the condition.
    if (TListBoxField* o = origin()) {
        QStringList fields = o->items();
        fields.sort(Qt::CaseInsensitive);
        if (itemsOf(ListBox3) != fields)
            fill(ListBox3, fields);
    }
}

void TRegoleAvLookupPage::newRule()
{
    // A new rule starts from the defaults: no table, no fields, no run condition, and no
    // link number of a rule edited before.
    m_loading = true;
    {
        const QSignalBlocker block(TabSet1);
        TabSet1->setCurrentIndex(0);
    }
    SearchOrg->clear();
    m_fields.clear();
    fill(ListaCampiL, {});
    cboResult->clear();
    cboCampi->clearSelection();
    cboCampi->setCurrentRow(-1);
    cboLookUpDest->setChecked(false);
    cboCampi->hide();
    CondizioneLookup.clear();
    Panel4->hide();
    IndexRegolaL = 0;
    Label7->clear();
    m_loading = false;
    RiempiTabelleLookup(0);
}

// Returns the rule for the current entries, or nothing if they are incomplete. In quiet mode it
// neither shows a message nor draws a link number. The verdict of checkLookup comes first; a
// missing destination field is reported when that check passes.
std::optional<tRegola> TRegoleAvLookupPage::RegolaLookUp(bool quiet)
{
    const regoleav::LookupEntries e = Entries();
    const regoleav::ListChoice org = originChoice();
    TListBoxField* d = destination();
    QString why = regoleav::checkLookup(e, org);
    if (why.isEmpty() && (!d || d->itemIndex() < 0))
        why = txt("IDS_IM4", "Seleziona i campi");
    if (!why.isEmpty()) {
        if (!quiet)
            plat::Ui::instance().inform(why);
        return std::nullopt;
    }
    // The counter moves only for a rule that is stored.
    int link = IndexRegolaL;
    // A rule being changed keeps its number, so link 7 stays 7. A new rule, or one stored without
    // a number, takes one from the manager.
    if (!quiet && (!m_dlg.Modifica || link <= 0))
        link = m_pm.GetIndexRegolaL();
    return regoleav::buildLookup(e, org, d->currentItem(), link, m_dlg.ColorListBox1->colour());
}

// Restores a rule from the outside in: source, tables, current table, its fields, then the values
// that depend on them. In another order, a later refill would wipe a value already set.
void TRegoleAvLookupPage::CaricaLookup(const tRegola& rule)
{
    QStringList originFields;
    const regoleav::LookupEntries e = regoleav::loadLookup(rule, &originFields);
    // While this is set changed() returns early, so no suggested length takes the place of the
    // stored one.
    m_loading = true;
    PageControl1->setCurrentIndex(e.accept ? 1 : 0);
    RadioGroup5->setItemIndex(e.acceptWhen);
    for (int i = 0; i < 7; ++i)
        L[i]->setText(e.terminators.value(i));
    {
        const QSignalBlocker block(TabSet1);
        TabSet1->setCurrentIndex(e.source);
    }
    SearchOrg->clear();
    // Listed without a filter, since a filter could hide the table the rule names.
    fill(ListTableRicerca, regoleav::lookupTables(m_pm, e.source, QString()));
    m_fields.clear();
    for (int i = 0; i < ListTableRicerca->count(); ++i)
        if (ListTableRicerca->item(i)->text().compare(e.table, Qt::CaseInsensitive) == 0) {
            const QSignalBlocker block(ListTableRicerca);
            ListTableRicerca->setCurrentRow(i);
        }
    // Called directly because the row was set with signals blocked and the stored compare fields
    // have to be passed along.
    if (ListTableRicerca->currentItem())
        CaricaTabellaLookup(e.compare.items);
    cboLookUpDest->setChecked(e.searchWithDestination);
    cboCampi->setVisible(e.searchWithDestination);
    selectNamed(cboCampi, e.destination.items);
    // The origin fields are selected in the manager's own list. Names that are not in it are
    // skipped, and the first one found becomes current.
    if (TListBoxField* o = origin()) {
        o->ClearSelection();
        const QStringList items = o->items();
        bool first = true;
        for (const QString& f : originFields) {
            const int i = int(items.indexOf(f));
            if (i < 0)
                continue;
            o->SetSelected(i, true);
            if (first)
                o->SetItemIndex(i);
            first = false;
        }
    }
    const int r = cboResult->findText(e.resultField, Qt::MatchExactly);
    if (r >= 0)
        cboResult->setCurrentIndex(r);
    cboLookIgnore->setChecked(e.discardWhenNotFound);
    cboTrim->setChecked(e.trim);
    CondizioneLookup = e.condition;
    // The rule's own number wins and the loaded entries fill in when it is missing: Collegamento 0
    // and link 12 give 12.
    IndexRegolaL = rule.Collegamento > 0 ? rule.Collegamento : e.link;
    Label7->setText(IndexRegolaL > 0 ? QString::number(IndexRegolaL) : QString());
    ECarConfr->setText(e.compareLength);
    m_loading = false;
    // The dialog is told directly; changed() could replace the length just loaded with a suggested
    // one.
    m_dlg.PageChanged();
}
