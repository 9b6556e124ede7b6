/*
 * Runs the modeless window in which an advanced rule is created or changed for one import manager.
 * Pages register callbacks in m_pages; Open fills the field lists, picks the visible tabs and
 * loads the rule, and edits then lead to refreshLabels, which builds the rule quietly to show its
 * summary. Button14Click builds it again aloud and stores it, and hiding the window reports back
 * to the manager. The fields themselves are the main window's selection, shared through m_org and
 * m_dest, while m_loading marks the time when controls are being filled by code.
 */
#include "rules/ui/TRegoleAvDlg.h"

#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ColourBox.h"
#include "platform/widgets/DatePicker.h"
#include "platform/widgets/RadioGroup.h"
#include "project/core/TImportManager.h"
#include "project/core/ValueRuleParams.h"
#include "rules/ui/TLabelImport.h"
#include "rules/ui/TRegoleAvAcceptPage.h"
#include "rules/ui/TRegoleAvFormulaPage.h"
#include "rules/ui/TRegoleAvLookupPage.h"
#include "rules/ui/ValueRulePage.h"
#include "widgets/core/TListBoxField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using plat::txt;

namespace {

// The position of each page number on screen.
constexpr int kScreenOrder[] = { 7, 5, 1, 2, 3, 4, 6, 9, 8, 10 };

// Turns a page number into its place among the tabs: 7 gives 0, 5 gives 1 and 6 gives 6. A number
// not in the table gives 10, after the known pages.
int screenPosition(int number)
{
    for (int i = 0; i < int(std::size(kScreenOrder)); ++i)
        if (kScreenOrder[i] == number)
            return i;
    return int(std::size(kScreenOrder));
}

// One window per manager, keyed by the manager's address. The QPointer values turn null when a
// window is deleted, so an entry may be present and still hold no window.
QHash<const TImportManager*, QPointer<TRegoleAvDlg>>& windows()
{
    static QHash<const TImportManager*, QPointer<TRegoleAvDlg>> all;
    return all;
}

QDateEdit* dateEdit(const QString& name, QWidget* parent)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(name);
    // The day, month and year in the order rules store them, whatever the platform's format.
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    plat::speakInterfaceLanguage(*d);
    d->setDate(QDate(2000, 1, 1));
    return d;
}

QLineEdit* lineEdit(const QString& name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

QCheckBox* checkBox(const QString& name, const QString& caption, QWidget* parent)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    return c;
}

QComboBox* combo(const QString& name, bool editable, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(editable);
    // The width follows the fixed minimum length instead of the longest entry, so long field names
    // can't stretch the row.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(14);
    return c;
}

// The Tag property tells LMistoGetItemList which text to supply: -1 for the condition, 0 for the
// value and 1 for the "otherwise" part.
TLabelImport* sentence(const QString& name, const QString& pattern, int tag, QWidget* parent)
{
    auto* l = new TLabelImport(parent);
    l->setObjectName(name);
    l->TestoBase = pattern;
    l->setProperty("Tag", tag);
    return l;
}

// Replaces the entries and selects the first, or none if the list is empty. Signals are blocked
// throughout, so a caller whose view depends on the box must run the matching change handler
// itself.
void refill(QComboBox* box, const QStringList& items)
{
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(items.isEmpty() ? -1 : 0);
}

} // namespace

TRegoleAvDlg::TRegoleAvDlg(TImportManager& manager, QWidget* parent)
    : QDialog(parent)
    , m_pm(manager)
{
    setObjectName(QStringLiteral("RegoleAvDlg"));
    setWindowTitle(txt("RAV_Caption", "Regole Avanzate"));
    setModal(false);
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    setFont(f);

    PageControl4 = new QTabWidget(this);
    PageControl4->setObjectName(QStringLiteral("PageControl4"));
    // Inserting the first tab already emits this signal and leads to refreshLabels. The labels,
    // the colour box and the content page's controls must therefore exist before the first
    // AddPage.
    connect(PageControl4, &QTabWidget::currentChanged, this, [this] { PageControl4Change(); });

    auto* panel1 = new QFrame(this);
    panel1->setObjectName(QStringLiteral("Panel1"));
    panel1->setFrameShape(QFrame::StyledPanel);
    Linfo = new QLabel(panel1);
    Linfo->setObjectName(QStringLiteral("Linfo"));
    Linfo->setWordWrap(true);
    QFont bold = f;
    bold.setBold(true);
    Linfo->setFont(bold);
    auto* infoRow = new QHBoxLayout(panel1);
    infoRow->setContentsMargins(6, 4, 6, 4);
    infoRow->addWidget(Linfo);

    Label1 = new QLabel(txt("RAV_Label1", "Colore regola:"), this);
    ColorListBox1 = new ColourBox(this);
    ColorListBox1->setObjectName(QStringLiteral("ColorListBox1"));
    Label1->setBuddy(ColorListBox1);
    Button14 = new QPushButton(txt("RAV_Button14", "Crea Regola"), this);
    Button14->setObjectName(QStringLiteral("Button14"));
    Button14->setDefault(true);
    Annulla = new QPushButton(txt("RAV_Annulla", "Annulla"), this);
    Annulla->setObjectName(QStringLiteral("Annulla"));
    connect(Button14, &QPushButton::clicked, this, &TRegoleAvDlg::Button14Click);
    connect(Annulla, &QPushButton::clicked, this, &TRegoleAvDlg::AnnullaClick);
    connect(ColorListBox1, &QComboBox::currentIndexChanged, this, [this] { refreshLabels(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl4, 1);
    layout->addWidget(panel1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Label1);
    buttons->addWidget(ColorListBox1);
    buttons->addStretch();
    buttons->addWidget(Button14);
    buttons->addWidget(Annulla);
    layout->addLayout(buttons);

    // Needed already here because the first tab change builds a rule from the selected fields.
    // Open looks both lists up again each time.
    m_org = dynamic_cast<TListBoxField*>(m_pm.ListBoxFieldOrg);
    m_dest = dynamic_cast<TListBoxField*>(m_pm.ListBoxFieldDest);

    TabSheet8 = buildContentPage();
    Page content;
    content.number = 7;
    content.caption = txt("RAV_TabSheet8", "Contenuto");
    content.kinds = { kindNumber(RuleKind::ContentCondition) };
    content.widget = TabSheet8;
    content.build = [this](bool quiet) { return RegolaContenuto(quiet); };
    content.load = [this](const tRegola& r) { CaricaContenuto(r); };
    content.fieldsChanged = [this] { ListFieldOrgStateChange(); };
    AddPage(content);
    // The order of these calls doesn't decide the order of the tabs, since AddPage sorts by
    // screenPosition.
    TRegoleAvLookupPage::Register(*this, m_pm);
    TRegoleAvAcceptPage::Register(*this, m_pm);
    TRegoleAvFormulaPage::Register(*this, m_pm);
    addValueRulePages(*this, m_pm);
    resize(720, 520);
}

// Removes the window's own entry and also drops entries whose window is already gone. The search
// goes by value, so it doesn't need the manager, which may have been destroyed earlier.
TRegoleAvDlg::~TRegoleAvDlg()
{
    auto& all = windows();
    for (auto it = all.begin(); it != all.end();) {
        if (it.value() == this || it.value().isNull())
            it = all.erase(it);
        else
            ++it;
    }
}

// Returns the manager's window and makes it on the first call, or again after the earlier one was
// deleted. The parent is used only when a window is made.
TRegoleAvDlg* TRegoleAvDlg::ForManager(TImportManager& manager, QWidget* parent)
{
    QPointer<TRegoleAvDlg>& w = windows()[&manager];
    if (!w) {
        TRegoleAvDlg* dlg = new TRegoleAvDlg(manager, parent);
        w = dlg;
        // The window lives as long as its project; from then on nothing reaches the project,
        // and a project made later at the same address gets a window of its own.
        const TImportManager* key = &manager;
        QObject::connect(&manager, &QObject::destroyed, dlg, [dlg, key] {
            // The entry goes at once because deleteLater leaves the window alive until the event
            // loop runs. The flag covers that interval: a hide in the meantime must not call the
            // manager through m_pm.
            windows().remove(key);
            dlg->m_managerGone = true;
            dlg->deleteLater();
        });
    }
    return w;
}

// Looks up without inserting, so asking about a manager with no window gives null and leaves the
// map unchanged.
TRegoleAvDlg* TRegoleAvDlg::Existing(const TImportManager* manager)
{
    return windows().value(manager);
}

// Keeps m_pages and the tabs in the same order, which activePage and Open rely on when they use a
// tab index as an index into m_pages. Two pages with equal positions end up with the later one
// first.
void TRegoleAvDlg::AddPage(const Page& page)
{
    int at = 0;
    while (at < m_pages.size() && screenPosition(m_pages[at].number) < screenPosition(page.number))
        ++at;
    // Must come before insertTab: the tab change it can emit looks the page up in m_pages.
    m_pages.insert(at, page);
    // A page that named itself keeps its name, which need not match its number: the accept page is
    // number 6 but named TabSheet7.
    page.widget->setObjectName(page.widget->objectName().isEmpty()
            ? QStringLiteral("TabSheet%1").arg(page.number)
            : page.widget->objectName());
    PageControl4->insertTab(at, page.widget, page.caption);
}

// Gives null when no tab is current. The pointer leads into m_pages, so it must not be kept across
// an AddPage.
TRegoleAvDlg::Page* TRegoleAvDlg::activePage()
{
    const int i = PageControl4->currentIndex();
    return i >= 0 && i < m_pages.size() ? &m_pages[i] : nullptr;
}

// ---- The frame ----

void TRegoleAvDlg::Open()
{
    // The caller sets Modifica, NumeroRegola and PaginaIniziale first. The steps depend on each
    // other: field lists are filled before a rule is loaded into them, and the list signals are
    // connected only after the selections made here. m_stored stays 0 until Button14Click stores
    // something.
    m_stored = 0;
    m_org = dynamic_cast<TListBoxField*>(m_pm.ListBoxFieldOrg);
    m_dest = dynamic_cast<TListBoxField*>(m_pm.ListBoxFieldDest);
    // While this is set, refilling the condition list A keeps the chosen position instead of
    // returning to the first entry.
    m_loading = true;
    for (TLabelImport* l : findChildren<TLabelImport*>()) {
        l->ListBoxFieldOrg = m_org;
        l->ListBoxFieldDest = m_dest;
    }
    const QStringList origin = m_org ? m_org->items() : QStringList();
    const QStringList destination = m_dest ? m_dest->items() : QStringList();
    // The blank entry at index 0 stands for "no field", so the first origin field sits at index 1.
    // readValue and the tests on cboOrgF count only an index above 0 as a field.
    const QStringList withBlank = QStringList { QStringLiteral(" ") } + origin;
    for (QComboBox* box : { cboC0, cboC1 }) {
        // Refilling clears the typed text, so it is saved and put back. A text of blanks comes
        // back empty, which lets the placeholder show again.
        const QString kept = box->currentText();
        refill(box, withBlank);
        box->setEditText(kept.trimmed().isEmpty() ? QString() : kept);
    }
    refill(cboOrgF, withBlank);
    refill(ListaCampiL11, origin);
    refill(ListaCampiL1, destination);
    // Called by hand because refill is silent; it fills the "only if" conditions for the field now
    // selected.
    ListaCampiL11Click();

    const tRegola* rule = nullptr;
    if (Modifica) {
        Button14->setText(txt("RUL01", "Modifica Regola"));
        auto it = m_pm.MapRegole.find(NumeroRegola);
        // If the number is no longer in the map, rule stays null, no tab is loaded and the button
        // is disabled further down.
        if (it != m_pm.MapRegole.end())
            rule = &it->second;
    } else {
        Button14->setText(txt("RAV_Button14", "Crea Regola"));
        ColorListBox1->setColour(m_pm.ColorRegoleAvanz);
    }

    Page* target = nullptr;
    if (rule) {
        // The fields of the rule become the main window's selection.
        if (m_org) {
            const int i = int(origin.indexOf(rule->Origine));
            // Clearing first leaves the rule's field as the only one selected. A field that is no
            // longer in the list gives -1 and the first entry is selected instead.
            m_org->ClearSelection();
            m_org->SetSelected(i < 0 ? 0 : i, true);
            m_org->SetItemIndex(i < 0 ? 0 : i);
        }
        if (m_dest) {
            const int i = int(destination.indexOf(rule->Destinazione));
            m_dest->SetItemIndex(i < 0 ? 0 : i);
        }
        // The search doesn't stop at a match, so if two pages list the same kind the later tab is
        // used.
        for (Page& p : m_pages)
            if (p.kinds.contains(rule->Tipo))
                target = &p;
    }
    // Must run before load: these callbacks refill condition lists and switch value pages by field
    // category, which would overwrite entries already loaded from the rule.
    for (Page& p : m_pages)
        if (p.fieldsChanged)
            p.fieldsChanged();
    if (rule && target) {
        // A stored rule can't change its kind here, so only the tab that handles it stays visible.
        for (int i = 0; i < m_pages.size(); ++i)
            PageControl4->setTabVisible(i, &m_pages[i] == target);
        target->load(*rule);
        PageControl4->setCurrentWidget(target->widget);
        ColorListBox1->setColour(rule->Colore);
    } else if (!Modifica) {
        bool any = false;
        for (int i = 0; i < m_pages.size(); ++i)
            any = any || m_pages[i].number == PaginaIniziale;
        // A page number no page answers to (its family not built yet) shows every page.
        for (int i = 0; i < m_pages.size(); ++i) {
            // A negative start page shows the whole set of tabs. With 6, for example, only the tab
            // numbered 6 is visible and it becomes current.
            const bool shown = PaginaIniziale < 0 || !any || m_pages[i].number == PaginaIniziale;
            PageControl4->setTabVisible(i, shown);
            if (shown && m_pages[i].number == PaginaIniziale)
                PageControl4->setCurrentIndex(i);
        }
        for (Page& p : m_pages)
            if (p.newRule)
                p.newRule();
    }
    // Stays off when a rule to be changed wasn't found or no page handles its kind.
    Button14->setEnabled(!Modifica || (rule && target));
    // Cleared before the refreshes below, so that from here a newly selected field starts at its
    // first condition.
    m_loading = false;
    // Connected this late so that, on opening a hidden window, the selections made above don't
    // call the handlers.
    connectLists(true);
    // Sets which editors are visible and refreshes the sentences and summary for the final state,
    // before the window is shown.
    cboC0Change();
    PageControl4Change();
    show();
    raise();
    activateWindow();
}

// Old connections are dropped before new ones are made, so calling Open twice without hiding the
// window doesn't make a handler run twice per selection.
void TRegoleAvDlg::connectLists(bool on)
{
    for (const QMetaObject::Connection& c : m_listHooks)
        disconnect(c);
    m_listHooks.clear();
    if (!on)
        return;
    if (m_org)
        m_listHooks << connect(
            m_org, &TListBoxField::selectionSet, this, &TRegoleAvDlg::ListFieldOrgStateChange);
    if (m_dest)
        m_listHooks << connect(
            m_dest, &TListBoxField::selectionSet, this, &TRegoleAvDlg::ListFieldDestStateChange);
}

void TRegoleAvDlg::PageControl4Change()
{
    refreshLabels();
}

// Rebuilds the conditions for the new origin field's category. While a destination field is being
// examined, the list A belongs to ListaCampiL1, so only the labels are refreshed.
void TRegoleAvDlg::ListFieldOrgStateChange()
{
    if (!cboCheckDest->isChecked()) {
        const int kept = A->currentIndex();
        const QString field = m_org ? m_org->currentItem() : QString();
        const int category = originCategory(field);
        refill(A, regoleav::conditionList(category, regoleav::ConditionSide::Origin));
        // Only during loading does the old position survive, and only if it still exists: position
        // 4 in a new list of 3 entries falls back to the first.
        if (m_loading && kept >= 0 && kept < A->count())
            A->setCurrentIndex(kept);
        const QSignalBlocker block(Notebook3);
        Notebook3->setCurrentIndex(regoleav::valuePage(category));
        // refill emitted nothing, so the visible editors must be matched to the new condition
        // here.
        cboC0Change();
    }
    refreshLabels();
}

void TRegoleAvDlg::ListFieldDestStateChange()
{
    refreshLabels();
}

// The common end of the change handlers. It updates the sentence labels and then the summary of
// the active page. It must not change a control that reports back here, or the two would call each
// other without end.
void TRegoleAvDlg::refreshLabels()
{
    // Examining a destination field, the condition sentence names that field.
    LO1->TestoBase = cboCheckDest->isChecked()
        ? txt("RAV_LO1D", "Se il campo %1 #L#").arg(ListaCampiL1->currentText())
        : txt("RAV_LO1", "Se il campo #O# #L#");
    for (TLabelImport* l : findChildren<TLabelImport*>())
        l->Update();
    Page* page = activePage();
    // The condition sentence over the examined destination field says it all there.
    Linfo->parentWidget()->setVisible(
        !(page && page->widget == TabSheet8 && cboCheckDest->isChecked()));
    if (!page || !page->build) {
        Linfo->clear();
        return;
    }
    // The quiet build runs on each keystroke, so a missing field only empties the summary. The
    // rule built here is shown and thrown away.
    const std::optional<tRegola> rule = page->build(true);
    Linfo->setText(rule ? regoleav::summary(*rule, m_pm) : QString());
}

// Builds the rule again from the controls instead of reusing the one behind the summary, this time
// with messages. When nothing is built the window stays open for the user to complete the entries.
void TRegoleAvDlg::Button14Click()
{
    Page* page = activePage();
    if (!page || !page->build)
        return;
    const std::optional<tRegola> rule = page->build(false);
    if (!rule)
        return;
    // The number 0 asks for a new rule, otherwise the one being changed is replaced. A result of 0
    // or less means that rule is gone; the window then stays open with its entries intact.
    const int number = regoleav::storeRule(m_pm, Modifica ? NumeroRegola : 0, *rule);
    if (number <= 0) {
        plat::Ui::instance().warn(
            txt("RAV_Gone", "La regola non esiste più: non è stata modificata"));
        return;
    }
    // Set before close, because closing leads to hideEvent, which reports to the manager straight
    // away.
    m_stored = number;
    m_pm.SetStato(spModified);
    close();
}

void TRegoleAvDlg::AnnullaClick()
{
    // Reset before hide for the same reason: the manager is told during the hide and must find no
    // stored rule.
    m_stored = 0;
    hide();
}

// Saving, cancelling and closing by the window frame all end here. The list signals are cut so
// that selections in the main window no longer drive a hidden window; Open connects them again.
void TRegoleAvDlg::hideEvent(QHideEvent* event)
{
    connectLists(false);
    QDialog::hideEvent(event);
    if (!m_managerGone)
        m_pm.OnHideAvanzato(this);
}

// ---- The page "Contenuto" ----

QWidget* TRegoleAvDlg::compareEditors(Compare& c, const QString& suffix, QWidget* parent)
{
    // Builds one set of value editors and records its widgets in c. It is called twice, with an
    // empty suffix for the main condition and "AA" for "only if". The notebook pages are added as
    // text, date, number and truth (0 to 3), and valuePage supplies indexes into that order, so
    // adding or moving a page means changing both.
    auto* box = new QWidget(parent);
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    c.book = new QStackedWidget(box);
    c.book->setObjectName(QStringLiteral("Notebook3") + suffix);
    auto* textPage = new QWidget(c.book);
    auto* textRow = new QHBoxLayout(textPage);
    textRow->setContentsMargins(0, 0, 0, 0);
    c.text = lineEdit(QStringLiteral("Edit7") + suffix, textPage);
    c.exact = checkBox(QStringLiteral("CheckBox3") + suffix,
        txt("RAV_CheckBox3", "Corrispondenza esatta"), textPage);
    // The box starts hidden, yet SetContentEntries still writes the main one and ContentEntries
    // still reads it, through CheckBox3.
    c.exact->hide();
    textRow->addWidget(c.text);
    textRow->addWidget(c.exact);
    c.book->addWidget(textPage);
    c.date = dateEdit(QStringLiteral("DateTimePicker3") + suffix, c.book);
    c.book->addWidget(c.date);
    c.number = lineEdit(QStringLiteral("Edit8") + suffix, c.book);
    c.book->addWidget(c.number);
    c.truth = new RadioGroup(
        QString(), { txt("RAV_Vero", "Vero"), txt("RAV_Falso", "Falso") }, 2, c.book);
    c.truth->setObjectName(QStringLiteral("RadioGroup4") + suffix);
    // Starts on "Falso": readCompare takes index 0 as true and anything else as false.
    c.truth->setItemIndex(1);
    c.book->addWidget(c.truth);
    row->addWidget(c.book);
    // The notebook takes the height of the page it shows, not of its tallest page.
    QStackedWidget* book = c.book;
    auto fit = [book] {
        // A page with the Ignored policy adds nothing to the stack's size hint, so only the
        // current page counts.
        for (int i = 0; i < book->count(); ++i)
            book->widget(i)->setSizePolicy(QSizePolicy::Preferred,
                i == book->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored);
        book->updateGeometry();
    };
    connect(c.book, &QStackedWidget::currentChanged, this, fit);
    // The first page became current before the signal was connected, so the sizes are set once by
    // hand.
    fit();

    c.numPanel = new QWidget(box);
    c.numPanel->setObjectName(QStringLiteral("PanelNum") + suffix);
    auto* num = new QHBoxLayout(c.numPanel);
    num->setContentsMargins(0, 0, 0, 0);
    c.low = lineEdit(QStringLiteral("ENum1") + suffix, c.numPanel);
    c.high = lineEdit(QStringLiteral("ENum2") + suffix, c.numPanel);
    num->addWidget(new QLabel(QStringLiteral(">="), c.numPanel));
    num->addWidget(c.low);
    num->addWidget(new QLabel(QStringLiteral("<="), c.numPanel));
    num->addWidget(c.high);
    row->addWidget(c.numPanel);

    c.datePanel = new QWidget(box);
    c.datePanel->setObjectName(QStringLiteral("PanelDate") + suffix);
    auto* dates = new QHBoxLayout(c.datePanel);
    dates->setContentsMargins(0, 0, 0, 0);
    c.dateLow = dateEdit(QStringLiteral("DT1") + suffix, c.datePanel);
    c.dateHigh = dateEdit(QStringLiteral("DT2") + suffix, c.datePanel);
    dates->addWidget(new QLabel(QStringLiteral(">="), c.datePanel));
    dates->addWidget(c.dateLow);
    dates->addWidget(new QLabel(QStringLiteral("<="), c.datePanel));
    dates->addWidget(c.dateHigh);
    row->addWidget(c.datePanel);
    row->addStretch();

    // What is shown depends on the condition and the field's category, which cboC0Change and
    // AAChange work out later.
    c.book->hide();
    c.numPanel->hide();
    c.datePanel->hide();

    // A typed "." becomes the decimal separator the run reads numbers with.
    for (QLineEdit* e : { c.number, c.low, c.high })
        connect(e, &QLineEdit::textEdited, this, [this, e](const QString& text) {
            const QString fixed = regoleav::numberText(text, m_pm.GetDateSettingStorage());
            if (fixed != text) {
                const int at = e->cursorPosition();
                e->setText(fixed);
                e->setCursorPosition(at);
            }
        });
    // textChanged also reports text set by code, so the summary follows a corrected separator too.
    for (QLineEdit* e : { c.text, c.number, c.low, c.high })
        connect(e, &QLineEdit::textChanged, this, [this] { refreshLabels(); });
    for (QDateEdit* d : { c.date, c.dateLow, c.dateHigh })
        connect(d, &QDateEdit::dateChanged, this, [this] { refreshLabels(); });
    connect(c.truth, &RadioGroup::itemClicked, this, [this] { refreshLabels(); });
    return box;
}

// Creates the controls first and connects most of them at the end, once the widgets their handlers
// touch exist. The page has no parent yet; adding it as a tab gives it one.
QWidget* TRegoleAvDlg::buildContentPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet8"));
    auto* col = new QVBoxLayout(page);

    auto* heading = new QLabel(txt("RAV_Label31", "Esamina il valore del campo origine"), page);
    QFont hf = heading->font();
    hf.setBold(true);
    heading->setFont(hf);
    auto* example = new QLabel(txt("RAV_Label32",
                                   "Esempio se il Campo Origine Impianto contiene il testo Biff. "
                                   "in qualsiasi posizione inserisci in destinazione NLATI  2 "
                                   "altrimenti 1"),
        page);
    example->setWordWrap(true);
    col->addWidget(heading);
    col->addWidget(example);

    LO1 = sentence(QStringLiteral("LO1"), txt("RAV_LO1", "Se il campo #O# #L#"), -1, page);
    col->addWidget(LO1);
    auto* condRow = new QHBoxLayout;
    A = combo(QStringLiteral("A"), false, page);
    CheckBox1 = checkBox(
        QStringLiteral("CheckBox1"), txt("RAV_CheckBox1", "In qualsiasi posizione"), page);
    cboOrgF = combo(QStringLiteral("cboOrgF"), false, page);
    cboOrgF->hide();
    condRow->addWidget(A);
    condRow->addWidget(CheckBox1);
    condRow->addWidget(cboOrgF);
    condRow->addWidget(compareEditors(m_compare, QString(), page), 1);
    col->addLayout(condRow);
    // These members are second names for the widgets in m_compare, not further widgets. The
    // handlers use the names, while readCompare and writeCompare use the struct.
    Notebook3 = m_compare.book;
    Edit7 = m_compare.text;
    CheckBox3 = m_compare.exact;
    DateTimePicker3 = m_compare.date;
    Edit8 = m_compare.number;
    RadioGroup4 = m_compare.truth;
    PanelNum = m_compare.numPanel;
    ENum1 = m_compare.low;
    ENum2 = m_compare.high;
    PanelDate = m_compare.datePanel;
    DT1 = m_compare.dateLow;
    DT2 = m_compare.dateHigh;

    // Makes one value row and returns its layout, so that the caller can add to it, as the second
    // row does with cboIgnora. The widgets come back through the reference parameters.
    auto valueRow = [&](const QString& suffix, const QString& placeholder, QComboBox*& box,
                        QCheckBox*& formula, QToolButton*& button, const QString& buttonName) {
        auto* row = new QHBoxLayout;
        box = combo(QStringLiteral("cboC") + suffix, true, page);
        // The default text is only shown: an untouched box stores no value.
        box->lineEdit()->setPlaceholderText(placeholder);
        formula = checkBox(
            QStringLiteral("cboFormula") + (suffix == QStringLiteral("0") ? QString() : suffix),
            QStringLiteral("F"), page);
        button = new QToolButton(page);
        button->setObjectName(buttonName);
        button->setText(QStringLiteral("+-/*"));
        row->addWidget(box, 1);
        row->addWidget(formula);
        row->addWidget(button);
        connect(box, &QComboBox::editTextChanged, this, [this] { refreshLabels(); });
        // Both signals are needed because readValue looks at text and index: picking an entry
        // whose text was already typed changes only the index, and with it whether the value
        // counts as a field.
        connect(box, &QComboBox::currentIndexChanged, this, [this] { refreshLabels(); });
        connect(formula, &QCheckBox::toggled, this, [this] { refreshLabels(); });
        // The click comes long after this call has returned, so the handler keeps copies of the
        // pointers.
        QComboBox* b = box;
        QCheckBox* f = formula;
        connect(button, &QToolButton::clicked, this, [this, b, f] { SpeedButtonClick(b, f); });
        return row;
    };

    LOD1
        = sentence(QStringLiteral("LOD1"), txt("RAV_LOD1", "Inserisci nel campo #D# #L#"), 0, page);
    col->addWidget(LOD1);
    col->addLayout(valueRow(QStringLiteral("0"), txt("RAV_cboC0", "Valore"), cboC0, cboFormula,
        SpeedButton1, QStringLiteral("SpeedButton1")));
    LOD2 = sentence(QStringLiteral("LOD2"), txt("RAV_LOD2", "Altrimenti #L# "), 1, page);
    col->addWidget(LOD2);
    QHBoxLayout* elseRow = valueRow(QStringLiteral("1"), txt("RAV_cboC1", "Valore1"), cboC1,
        cboFormula1, SpeedButton2, QStringLiteral("SpeedButton2"));
    cboIgnora
        = checkBox(QStringLiteral("cboIgnora"), txt("RAV_cboIgnora", "Altrimenti ignora"), page);
    elseRow->addWidget(cboIgnora);
    col->addLayout(elseRow);
    col->addWidget(new QLabel(txt("RAV_Label20",
                                  "Combinazioni possibili nel testo: org.(NOME_CAMPO) "
                                  "org.(NOME_CAMPO1)"),
        page));

    auto* destRow = new QHBoxLayout;
    cboCheckDest = checkBox(
        QStringLiteral("cboCheckDest"), txt("RAV_cboCheckDest", "Esamina destinazione"), page);
    ListaCampiL1 = combo(QStringLiteral("ListaCampiL1"), false, page);
    ListaCampiL1->hide();
    destRow->addWidget(cboCheckDest);
    destRow->addWidget(ListaCampiL1);
    destRow->addStretch();
    col->addLayout(destRow);

    cboSoloSe = checkBox(
        QStringLiteral("cboSoloSe"), txt("RAV_cboSoloSe", "Valuta regola solo se"), page);
    col->addWidget(cboSoloSe);
    Panel2 = new QFrame(page);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    static_cast<QFrame*>(Panel2)->setFrameShape(QFrame::StyledPanel);
    auto* onlyRow = new QHBoxLayout(Panel2);
    ListaCampiL11 = combo(QStringLiteral("ListaCampiL11"), false, Panel2);
    AA = combo(QStringLiteral("AA"), false, Panel2);
    CheckBox1AA = checkBox(
        QStringLiteral("CheckBox1AA"), txt("RAV_CheckBox1", "In qualsiasi posizione"), Panel2);
    onlyRow->addWidget(ListaCampiL11);
    onlyRow->addWidget(AA);
    onlyRow->addWidget(CheckBox1AA);
    onlyRow->addWidget(compareEditors(m_compareAA, QStringLiteral("AA"), Panel2), 1);
    Notebook3AA = m_compareAA.book;
    Edit7AA = m_compareAA.text;
    CheckBox3AA = m_compareAA.exact;
    DateTimePicker3AA = m_compareAA.date;
    Edit8AA = m_compareAA.number;
    RadioGroup4AA = m_compareAA.truth;
    PanelNumAA = m_compareAA.numPanel;
    ENum1AA = m_compareAA.low;
    ENum2AA = m_compareAA.high;
    PanelDateAA = m_compareAA.datePanel;
    DT1AA = m_compareAA.dateLow;
    DT2AA = m_compareAA.dateHigh;
    Panel2->hide();
    col->addWidget(Panel2);
    col->addStretch();

    // The three labels share one callback, which tells them apart by their Tag.
    for (TLabelImport* l : { LO1, LOD1, LOD2 })
        l->OnGetItemList = [this](QObject* s, QString& a, QString& b, QString& c, QString& d) {
            LMistoGetItemList(s, a, b, c, d);
        };
    connect(A, &QComboBox::currentIndexChanged, this, [this] { cboC0Change(); });
    connect(cboOrgF, &QComboBox::currentIndexChanged, this, [this] { cboC0Change(); });
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { refreshLabels(); });
    connect(CheckBox3, &QCheckBox::toggled, this, [this] { refreshLabels(); });
    connect(cboIgnora, &QCheckBox::toggled, this, [this] { refreshLabels(); });
    // clicked reports only the user, not setChecked, so SetContentEntries can set the box without
    // starting a refill halfway and then does these steps itself in order. The activated signals
    // of the two field lists work the same way.
    connect(cboCheckDest, &QCheckBox::clicked, this, [this] { cboCheckDestClick(); });
    connect(ListaCampiL1, &QComboBox::activated, this, [this] { ListaCampiL1Click(); });
    connect(cboSoloSe, &QCheckBox::toggled, this, [this] { cboSoloSeClick(); });
    connect(ListaCampiL11, &QComboBox::activated, this, [this] { ListaCampiL11Click(); });
    connect(AA, &QComboBox::currentIndexChanged, this, [this] { AAChange(); });
    return page;
}

// Looks the field up by name in the origin data set. With no list, data set, name or matching
// field the category is 0, and callers use it without a further check.
int TRegoleAvDlg::originCategory(const QString& field) const
{
    plat::DataSet* ds = m_org ? m_org->dataSet() : nullptr;
    const plat::Field* f = ds && !field.isEmpty() ? ds->FindField(field) : nullptr;
    return f ? ProjectLink::GetTipoCampo(*f) : 0;
}

int TRegoleAvDlg::destinationCategory(const QString& field) const
{
    plat::DataSet* ds = m_dest ? m_dest->dataSet() : nullptr;
    const plat::Field* f = ds && !field.isEmpty() ? ds->FindField(field) : nullptr;
    return f ? ProjectLink::GetTipoCampo(*f) : 0;
}

// Collects the field categories that buildContent needs. The examined field is the one chosen in
// ListaCampiL1 when the destination is examined, else the selected origin field; the "only if"
// field is always looked up in the origin.
regoleav::ContentCategories TRegoleAvDlg::categories() const
{
    regoleav::ContentCategories c;
    c.examined = cboCheckDest->isChecked()
        ? destinationCategory(ListaCampiL1->currentText())
        : originCategory(m_org ? m_org->currentItem() : QString());
    c.destination = destinationCategory(m_dest ? m_dest->currentItem() : QString());
    c.onlyIf = originCategory(ListaCampiL11->currentText());
    return c;
}

// For a table named Orders the result is "[Org:Orders]."; without an importer the table part is
// empty and the brackets remain.
QString TRegoleAvDlg::originPrefix() const
{
    TImporter* org = m_pm.GetImporterOrg();
    return QStringLiteral("[Org:") + (org ? org->GetTableName() : QString()) + QStringLiteral("].");
}

// Shows the editors that fit the condition, the field's category and whether a field to compare
// with is chosen. Only visibility changes, so hidden editors keep their entries and readCompare
// still reads them.
void TRegoleAvDlg::cboC0Change()
{
    const regoleav::ConditionView v = regoleav::contentView(
        A->currentIndex(), categories().examined, cboOrgF->currentIndex() > 0);
    CheckBox1->setVisible(v.anywhere);
    cboOrgF->setVisible(v.compareField);
    Notebook3->setVisible(v.valueEditor);
    PanelNum->setVisible(v.range == regoleav::ConditionView::NumberRange);
    PanelDate->setVisible(v.range == regoleav::ConditionView::DateRange);
    refreshLabels();
}

void TRegoleAvDlg::cboCheckDestClick()
{
    const bool on = cboCheckDest->isChecked();
    ListaCampiL1->setVisible(on);
    if (on)
        ListaCampiL1Click();
    else
        ListFieldOrgStateChange();
    refreshLabels();
}

// Does for an examined destination field what ListFieldOrgStateChange does for the origin, with
// the condition list of the destination side and the same rule for keeping the position.
void TRegoleAvDlg::ListaCampiL1Click()
{
    const int kept = A->currentIndex();
    const int category = destinationCategory(ListaCampiL1->currentText());
    refill(A, regoleav::conditionList(category, regoleav::ConditionSide::Destination));
    if (m_loading && kept >= 0 && kept < A->count())
        A->setCurrentIndex(kept);
    Notebook3->setCurrentIndex(regoleav::valuePage(category));
    cboC0Change();
}

void TRegoleAvDlg::cboSoloSeClick()
{
    Panel2->setVisible(cboSoloSe->isChecked());
    // Conditions are filled only if there are none, so switching the panel off and on again keeps
    // the choice.
    if (cboSoloSe->isChecked() && AA->count() == 0)
        ListaCampiL11Click();
    refreshLabels();
}

// Always returns to the first condition, even while loading, so code that restores a stored
// condition must select it after this call.
void TRegoleAvDlg::ListaCampiL11Click()
{
    const int category = originCategory(ListaCampiL11->currentText());
    refill(AA, regoleav::conditionList(category, regoleav::ConditionSide::OnlyIf));
    Notebook3AA->setCurrentIndex(regoleav::valuePage(category));
    AAChange();
}

void TRegoleAvDlg::AAChange()
{
    const regoleav::ConditionView v
        = regoleav::onlyIfView(AA->currentIndex(), originCategory(ListaCampiL11->currentText()));
    CheckBox1AA->setVisible(v.anywhere);
    Notebook3AA->setVisible(v.valueEditor);
    PanelNumAA->setVisible(v.range == regoleav::ConditionView::NumberRange);
    PanelDateAA->setVisible(v.range == regoleav::ConditionView::DateRange);
    refreshLabels();
}

// Puts the expression from the manager's dialog into the value box. An empty answer leaves the box
// and its formula mark as they were.
void TRegoleAvDlg::SpeedButtonClick(QComboBox* box, QCheckBox* formula)
{
    const QString text = m_pm.ExpressionDlg(true, box->currentText());
    if (text.isEmpty())
        return;
    // Index 0 makes readValue treat the expression as text, not as a field. It has to come before
    // setEditText, since selecting an entry replaces the edit text.
    box->setCurrentIndex(0);
    box->setEditText(text);
    formula->setChecked(true);
}

void TRegoleAvDlg::LMistoGetItemList(
    QObject* label, QString& l, QString& /*l1*/, QString& /*l2*/, QString& /*l3*/)
{
    // Only the first text is supplied; the other three stay as the label passed them. The texts
    // are built from the controls at the moment of the call, so they match what the user sees.
    const int tag = label->property("Tag").toInt();
    const regoleav::ContentEntries e = ContentEntries();
    switch (tag) {
    case -1:
        l = regoleav::conditionSentence(
            e, A->currentText(), originPrefix(), m_pm.GetDateSettingStorage());
        break;
    case 0:
        l = regoleav::valueSentence(e.value, originPrefix());
        break;
    case 1:
        l = regoleav::elseSentence(e, originPrefix());
        break;
    default:
        break;
    }
}

// Reads the whole set of editors, shown or not, and leaves it to the rule builder to use those
// that matter for the condition and page.
regoleav::CompareEntry TRegoleAvDlg::readCompare(const Compare& c)
{
    regoleav::CompareEntry e;
    e.page = c.book->currentIndex();
    e.text = c.text->text();
    e.date = c.date->date();
    e.number = c.number->text();
    e.truth = c.truth->itemIndex() == 0;
    e.low = c.low->text();
    e.high = c.high->text();
    e.dateLow = c.dateLow->date();
    e.dateHigh = c.dateHigh->date();
    return e;
}

void TRegoleAvDlg::writeCompare(const Compare& c, const regoleav::CompareEntry& e)
{
    // A negative page means none is given, so the notebook stays on the one chosen by category.
    if (e.page >= 0)
        c.book->setCurrentIndex(e.page);
    c.text->setText(e.text);
    c.date->setDate(e.date);
    c.number->setText(e.number);
    c.truth->setItemIndex(e.truth ? 0 : 1);
    c.low->setText(e.low);
    c.high->setText(e.high);
    c.dateLow->setDate(e.dateLow);
    c.dateHigh->setDate(e.dateHigh);
}

regoleav::ValueEntry TRegoleAvDlg::readValue(const QComboBox* box, const QCheckBox* formula)
{
    regoleav::ValueEntry v;
    v.text = box->currentText();
    const int i = box->currentIndex();
    // A value is a field only while the text still equals the chosen entry. With "Name" at index 1
    // it is a field; if the text is then edited to "Name2" while the index stays 1, it is plain
    // text. Index 0 is the blank entry and never a field.
    v.field = i > 0 && box->itemText(i) == v.text;
    v.formula = formula->isChecked();
    return v;
}

void TRegoleAvDlg::writeValue(QComboBox* box, QCheckBox* formula, const regoleav::ValueEntry& v)
{
    formula->setChecked(v.formula);
    if (v.field) {
        const int i = box->findText(v.text, Qt::MatchExactly);
        // A field missing from the list falls back to the blank entry, and its name is written as
        // edit text so that it remains visible.
        box->setCurrentIndex(i > 0 ? i : 0);
        if (i <= 0)
            box->setEditText(v.text);
        return;
    }
    // The index is set before the text because choosing an entry overwrites the edit text. An
    // empty box has no entry 0, hence -1.
    box->setCurrentIndex(box->count() > 0 ? 0 : -1);
    box->setEditText(v.text);
}

// Takes a snapshot of the page for both the sentences and the rule, so the two can't disagree.
// Text for a condition is passed only when its first entry is chosen; other conditions go by index
// alone.
regoleav::ContentEntries TRegoleAvDlg::ContentEntries() const
{
    regoleav::ContentEntries e;
    e.condition = A->currentIndex();
    e.conditionText = A->currentIndex() == 0 ? A->currentText() : QString();
    e.value = readValue(cboC0, cboFormula);
    e.elseValue = readValue(cboC1, cboFormula1);
    e.anywhere = CheckBox1->isChecked();
    e.ignoreElse = cboIgnora->isChecked();
    e.compareField = cboOrgF->currentIndex() > 0 ? cboOrgF->currentText() : QString();
    e.compare = readCompare(m_compare);
    e.exactMatch = CheckBox3->isChecked();
    e.examineDestination = cboCheckDest->isChecked();
    e.examinedField = ListaCampiL1->currentText();
    e.onlyIf = cboSoloSe->isChecked();
    // With no field selected a single blank is passed instead of an empty string.
    e.onlyIfField
        = ListaCampiL11->currentIndex() >= 0 ? ListaCampiL11->currentText() : QStringLiteral(" ");
    e.onlyIfCondition = AA->currentIndex();
    e.onlyIfConditionText = AA->currentIndex() == 0 ? AA->currentText() : QString();
    e.onlyIfCompare = readCompare(m_compareAA);
    return e;
}

// The reverse of ContentEntries, in an order that matters. The examined field comes first because
// it refills the conditions, then the chosen condition, then the values, so no later refill resets
// what was already restored.
void TRegoleAvDlg::SetContentEntries(const regoleav::ContentEntries& e)
{
    // Open calls this with m_loading already set, so the earlier value is put back at the end
    // instead of simply clearing it.
    const bool wasLoading = m_loading;
    m_loading = true;
    cboCheckDest->setChecked(e.examineDestination);
    ListaCampiL1->setVisible(e.examineDestination);
    if (e.examineDestination) {
        const int i = ListaCampiL1->findText(e.examinedField, Qt::MatchExactly);
        if (i >= 0)
            ListaCampiL1->setCurrentIndex(i);
        // setCurrentIndex doesn't emit activated, so the refill of A has to be started by hand.
        ListaCampiL1Click();
    } else {
        ListFieldOrgStateChange();
    }
    // A stored position outside the list built for this field's category becomes the first
    // condition.
    A->setCurrentIndex(e.condition >= 0 && e.condition < A->count() ? e.condition : 0);
    writeValue(cboC0, cboFormula, e.value);
    writeValue(cboC1, cboFormula1, e.elseValue);
    CheckBox1->setChecked(e.anywhere);
    cboIgnora->setChecked(e.ignoreElse);
    const int f = e.compareField.isEmpty() ? 0 : cboOrgF->findText(e.compareField);
    cboOrgF->setCurrentIndex(f > 0 ? f : 0);
    // Runs after the refill, which picked a notebook page by category, so the stored page has the
    // last word.
    writeCompare(m_compare, e.compare);
    CheckBox3->setChecked(e.exactMatch);

    cboSoloSe->setChecked(e.onlyIf);
    const int o = ListaCampiL11->findText(e.onlyIfField, Qt::MatchExactly);
    if (o >= 0)
        ListaCampiL11->setCurrentIndex(o);
    ListaCampiL11Click();
    // ListaCampiL11Click has just reset AA to its first entry, so the stored condition can be
    // selected only now.
    AA->setCurrentIndex(
        e.onlyIfCondition >= 0 && e.onlyIfCondition < AA->count() ? e.onlyIfCondition : 0);
    writeCompare(m_compareAA, e.onlyIfCompare);
    // toggled is not emitted when the box already had this state, so the panel is set directly as
    // well.
    Panel2->setVisible(e.onlyIf);
    m_loading = wasLoading;
    // These last two calls show the editors for the restored conditions and refresh the labels,
    // whatever the signals did along the way.
    AAChange();
    cboC0Change();
}

// Returns a rule only when both fields are selected. The quiet form serves the live summary; the
// other one tells the user what is missing.
std::optional<tRegola> TRegoleAvDlg::RegolaContenuto(bool quiet)
{
    const QString origin = m_org ? m_org->currentItem() : QString();
    const QString destination = m_dest ? m_dest->currentItem() : QString();
    if (origin.isEmpty() || destination.isEmpty()) {
        if (!quiet)
            plat::Ui::instance().inform(txt("IDS_IM4", "Seleziona i campi"));
        return std::nullopt;
    }
    // The entries are encoded into the rule's parameter text with the manager's date settings, the
    // same ones CaricaContenuto decodes with. Changing one side alone would make stored rules load
    // differently from how they were saved.
    const ruleparams::ContentConditionParams p
        = regoleav::buildContent(ContentEntries(), categories(), m_pm.GetDateSettingStorage());
    tRegola rule(kindNumber(RuleKind::ContentCondition), origin, destination, p.encode(),
        ColorListBox1->colour(), QStringLiteral("Tahoma"), true);
    return rule;
}

void TRegoleAvDlg::CaricaContenuto(const tRegola& rule)
{
    // Only the parameters are restored here. Open has already selected the rule's two fields,
    // which the refills started by SetContentEntries depend on, and it sets the colour afterwards.
    const auto p = ruleparams::ContentConditionParams::decode(rule.Parametri);
    SetContentEntries(regoleav::loadContent(p, m_pm.GetDateSettingStorage()));
}
