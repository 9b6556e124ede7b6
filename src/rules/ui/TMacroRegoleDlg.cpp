// The frame of the macro-rule window: its modes, the page change, the confirm and the
// hiding. The pages are built in TMacroRegoleDlg_Pages.cpp.

#include "rules/ui/TMacroRegoleDlg.h"

#include "endpoints/core/TImporter.h"
#include "platform/sys/Folders.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ColourBox.h"
#include "platform/widgets/ListDrag.h"
#include "platform/widgets/RadioGroup.h"
#include "platform/widgets/ReadableInk.h"
#include "project/core/FieldList.h"
#include "project/core/TImportManager.h"
#include "sql/ui/TSynMemoSQL.h"
#include "widgets/core/TListBoxField.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QString mrLang(const char* id, const char* italian)
{
    return plat::Lang::tr(QString::fromLatin1(id), QString::fromUtf8(italian));
}

// One window per manager. The keys serve for lookup only and are not dereferenced; a QPointer
// turns null by itself when its window is destroyed, so an entry may exist without a window.
QHash<const TImportManager*, QPointer<TMacroRegoleDlg>>& macroWindows()
{
    static QHash<const TImportManager*, QPointer<TMacroRegoleDlg>> all;
    return all;
}

// The folder the move-origin rule moves files to (the run's own rule).
QString movedFilesFolder()
{
    return plat::Folders::movedFilesDir();
}

} // namespace

// ---- The key lists ----

TMacroKeyList::TMacroKeyList(bool originSide, QWidget* parent)
    : QListWidget(parent)
    , m_origin(originSide)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
}

QStringList TMacroKeyList::itemsText() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << item(i)->text();
    return out;
}

void TMacroKeyList::setItemsText(const QStringList& items)
{
    clear();
    addItems(items);
}

// The drag data says which side the field comes from; a list takes only fields of its own side.
bool TMacroKeyList::accepts(const QMimeData* mime) const
{
    const listdrag::Role role = listdrag::read(mime);
    return role == (m_origin ? listdrag::Role::Origin : listdrag::Role::Destination);
}

void TMacroKeyList::dragEnterEvent(QDragEnterEvent* event)
{
    // A field from another widget is taken as a copy, so the source list keeps it. Drags that
    // start in this list go to the base class.
    if (event->source() != this && accepts(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    QListWidget::dragEnterEvent(event);
}

void TMacroKeyList::dragMoveEvent(QDragMoveEvent* event)
{
    // Must answer as dragEnterEvent() does: Qt delivers the drop only where the last move was
    // accepted, and the base class would judge the drag by its own item format.
    if (event->source() != this && accepts(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    QListWidget::dragMoveEvent(event);
}

void TMacroKeyList::dropEvent(QDropEvent* event)
{
    if (event->source() == this) {
        // Moved inside the list: the item goes to the row under the drop point.
        QListWidgetItem* moved = currentItem();
        QListWidgetItem* under = itemAt(event->position().toPoint());
        if (moved && under && under != moved) {
            // The target row is read before the item is taken out, so the item ends at the index
            // the target had, in both directions. In A B C D, dropping B on D gives A C D B, and
            // dropping D on B gives A D B C.
            const int to = row(under);
            takeItem(row(moved));
            insertItem(to, moved);
            setCurrentItem(moved);
        }
        // The base class deletes the dragged rows when a drag ends as a move. The row has already
        // been moved here, so the drag must not end as one.
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        return;
    }
    // The second read is there for its output: it sets model to the object the drag came from,
    // whose current item is the dropped field.
    QObject* model = nullptr;
    if (!accepts(event->mimeData())
        || listdrag::read(event->mimeData(), &model) == listdrag::Role::None)
        return;
    // The field list's current item, appended also when the list already holds it.
    if (auto* list = dynamic_cast<FieldList*>(model)) {
        const QString name = list->currentItem();
        if (!name.isEmpty())
            addItem(name);
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TMacroKeyList::keyPressEvent(QKeyEvent* event)
{
    // Removes the current row only, even when several are selected, and makes the row above
    // current: deleting row 2 leaves row 1. takeItem() gives up ownership, hence the delete.
    if (event->key() == Qt::Key_Delete) {
        const int r = currentRow();
        if (r >= 0) {
            delete takeItem(r);
            if (r > 0)
                setCurrentRow(r - 1);
        }
        return;
    }
    QListWidget::keyPressEvent(event);
}

// ---- The frame ----

TMacroRegoleDlg::TMacroRegoleDlg(TImportManager& manager, QWidget* parent)
    : QDialog(parent)
    , m_pm(manager)
{
    setObjectName(QStringLiteral("MacroRegoleDlg"));
    setWindowTitle(mrLang("MR_Caption", "Macro Regole"));
    // Modeless, so the main window's field lists stay usable for dragging and double-clicking
    // while this window is open.
    setModal(false);
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    setFont(f);

    auto* panel2 = new QFrame(this);
    panel2->setObjectName(QStringLiteral("Panel2"));
    panel2->setAutoFillBackground(true);
    QPalette black = panel2->palette();
    black.setColor(QPalette::Window, Qt::black);
    panel2->setPalette(black);
    panel2->setFixedHeight(54);
    LabelImport2 = new QLabel(panel2);
    LabelImport2->setObjectName(QStringLiteral("LabelImport2"));
    LabelImport2->setWordWrap(true);
    QFont bold = f;
    bold.setBold(true);
    bold.setPointSize(11);
    LabelImport2->setFont(bold);
    // Teal on the black band, light enough to be read there.
    LabelImport2->setStyleSheet(
        QStringLiteral("color: %1;")
            .arg(plat::readableInk(QColor(0x00, 0x80, 0x80), Qt::black).name()));
    auto* bannerRow = new QHBoxLayout(panel2);
    bannerRow->setContentsMargins(10, 4, 10, 4);
    bannerRow->addWidget(LabelImport2);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setUsesScrollButtons(true);
    PageControl1->tabBar()->setExpanding(false);

    // The slots must exist before addPage() assigns to them by position. The pages are then added
    // in order, because Open() compares tab indexes with macroregole positions directly.
    for (int i = 0; i < macroregole::PageCount; ++i)
        m_pages << nullptr;
    addPage(macroregole::General, buildGeneralPage(), mrLang("MR_T1", "Regole generiche"));
    addPage(
        macroregole::DuplicateCheck, buildDuplicatePage(), mrLang("MR_T2", "Controllo duplicati"));
    addPage(macroregole::DeleteDuplicates, buildDeleteDuplicatesPage(),
        mrLang("MR_T3", "Elimina Duplicati"));
    addPage(macroregole::Formats, buildFormatsPage(), mrLang("MR_T4", "Formato date/Numeri"));
    addPage(macroregole::Filters, buildFilterPage(), mrLang("MR_T5", "Filtri"));
    addPage(
        macroregole::KeyUpdate, buildKeyUpdatePage(), mrLang("MR_T6", "Aggiorna Record/Delete"));
    addPage(macroregole::Json, buildJsonPage(), mrLang("MR_T7", "JSON Option"));
    addPage(macroregole::Numbers, buildNumbersPage(), mrLang("MR_T8", "Formato Numeri"));
    const QString f9 = plat::txt("MR_F9Hint", "f9 format date for driver");
    const QString onOrigin
        = mrLang("MR_SIDEO", "Esegui su Database origine (altrimenti su destinazione)");
    addPage(macroregole::StartQuery,
        buildQueryPage(macroregole::StartQuery, Memo1, &cboSceltaI, onOrigin, nullptr, { f9 }),
        mrLang("MR_T9", "Query iniziali"));
    // The ticked box means destination here, the reverse of the other pages that have a side box;
    // this is why Open() links Memo2 with the negated state.
    addPage(macroregole::EndQuery,
        buildQueryPage(macroregole::EndQuery, Memo2, &cboSceltaF,
            mrLang("MR_SIDED", "Esegui su Database destinazione (altrimenti su origine)"), nullptr,
            { f9, plat::txt("MR_OnlyHint", "ONLY (UPDATE,DELETE)"),
                plat::txt("MR_TablesHint", "#DEST# #ORG# table active") }),
        mrLang("MR_T10", "Query finali"));
    addPage(macroregole::BeforePost,
        buildQueryPage(macroregole::BeforePost, Memo3, &cboOrg1, onOrigin, &thread1,
            { mrLang(
                  "MR_SYNTAX", "Sintassi per campi variabili org.(NOME_CAMPO) dest.(NOME_CAMPO1)"),
                f9 }),
        mrLang("MR_T11", "Query Before Post/Delete"));
    addPage(macroregole::AfterPost,
        buildQueryPage(macroregole::AfterPost, Memo4, &cboOrg2, onOrigin, &thread2, { f9 }),
        mrLang("MR_T12", "Query after post/Delete"));
    addPage(macroregole::Script,
        buildQueryPage(macroregole::Script, Memo5, nullptr, {}, nullptr, {}),
        mrLang("MR_T13", "Script su destinazione"));
    addPage(macroregole::Variable,
        buildQueryPage(macroregole::Variable, Memo6, nullptr, {}, nullptr, {}),
        mrLang("MR_T14", "Variable"));
    // Connected only after the pages are in: adding the first tab already emits currentChanged,
    // and PageControl1Change() uses ColorListBox1, which is created further down.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });

    LabelSummary = new QLabel(this);
    LabelSummary->setObjectName(QStringLiteral("LabelSummary"));
    LabelSummary->setWordWrap(true);
    QFont summaryFont = f;
    summaryFont.setBold(true);
    LabelSummary->setFont(summaryFont);
    LabelSummary->setMinimumHeight(32);

    auto* colourLabel = new QLabel(mrLang("MR_Colour", "Colore Font Regola"), this);
    ColorListBox1 = new ColourBox(this);
    ColorListBox1->setObjectName(QStringLiteral("ColorListBox1"));
    ColorListBox1->setColour(plat::clRed);
    colourLabel->setBuddy(ColorListBox1);
    Button2 = new QPushButton(mrLang("MR_Close", "Chiudi"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Crea = new QPushButton(mrLang("MR_Crea", "Crea Regola"), this);
    Crea->setObjectName(QStringLiteral("Crea"));
    Crea->setDefault(true);
    connect(Button2, &QPushButton::clicked, this, &TMacroRegoleDlg::Button2Click);
    connect(Crea, &QPushButton::clicked, this, &TMacroRegoleDlg::CreaClick);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->addWidget(panel2);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(6, 0, 6, 0);
    body->addWidget(PageControl1, 1);
    body->addWidget(LabelSummary);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(colourLabel);
    buttons->addWidget(ColorListBox1);
    buttons->addStretch();
    buttons->addWidget(Button2);
    buttons->addWidget(Crea);
    body->addLayout(buttons);
    layout->addLayout(body, 1);

    // The changed-fields panel covers the whole window while it shows.
    Panel7 = qobject_cast<QFrame*>(buildChangedFieldsPanel());
    Panel7->hide();
    resize(738, 541);
}

// Searches by window, not by key, and drops entries whose window is already gone on the same pass.
// When the manager died first its entry has been removed before, and the loop finds nothing to
// erase for this window.
TMacroRegoleDlg::~TMacroRegoleDlg()
{
    auto& all = macroWindows();
    for (auto it = all.begin(); it != all.end();) {
        if (it.value() == this || it.value().isNull())
            it = all.erase(it);
        else
            ++it;
    }
}

TMacroRegoleDlg* TMacroRegoleDlg::ForManager(TImportManager& manager, QWidget* parent)
{
    // Indexing creates a null entry for a manager seen for the first time. w refers into the hash,
    // so the constructor called below must not add entries to it, or the reference could be left
    // dangling.
    QPointer<TMacroRegoleDlg>& w = macroWindows()[&manager];
    if (!w) {
        auto* dlg = new TMacroRegoleDlg(manager, parent);
        w = dlg;
        const TImportManager* key = &manager;
        // destroyed is emitted when the manager's own part is already torn down, so m_managerGone
        // bars hookFieldLists() from reading m_pm afterwards. Passing dlg as the context drops the
        // connection if the window goes first. deleteLater() puts the deletion off until control
        // is back in the event loop.
        QObject::connect(&manager, &QObject::destroyed, dlg, [dlg, key] {
            macroWindows().remove(key);
            dlg->m_managerGone = true;
            dlg->deleteLater();
        });
    }
    return w;
}

TMacroRegoleDlg* TMacroRegoleDlg::Existing(const TImportManager* manager)
{
    // value() adds no entry, unlike the indexing in ForManager(). The result is null when no
    // window was opened for the manager or when it has been destroyed.
    return macroWindows().value(manager);
}

void TMacroRegoleDlg::addPage(int position, QWidget* widget, const QString& caption)
{
    m_pages[position] = widget;
    PageControl1->insertTab(position, widget, caption);
}

int TMacroRegoleDlg::currentPage() const
{
    // Found by widget, so the result is a macroregole position whatever the tab index is, and -1
    // for a widget that is not in the list.
    return int(m_pages.indexOf(PageControl1->currentWidget()));
}

// Resets the window for every mode, then branches: Edit leaves only the tab of the rule's kind,
// UpdateOnly only the key update tab, and New all of them. number counts only in Edit and fields
// only in UpdateOnly.
void TMacroRegoleDlg::Open(Mode mode, int number, const QStringList& fields)
{
    // Set before anything else because PageControl1Change(), called below, reads it: outside Edit
    // it replaces the colour in the box with the one of the page.
    m_mode = mode;
    m_edit = mode == Mode::Edit ? number : 0;
    m_stored = 0;

    // The field names of both sides, with the main window's current ones selected.
    const auto fill = [](QComboBox* box, FieldList* list) {
        // Without the block, clearing and refilling would run the change handlers on a half-filled
        // window. A list with no current row selects the first name; a missing list leaves the box
        // empty.
        const QSignalBlocker block(box);
        box->clear();
        if (list) {
            box->addItems(list->items());
            box->setCurrentIndex(list->itemIndex() >= 0 ? list->itemIndex() : 0);
        }
    };
    fill(cboOrg, m_pm.ListBoxFieldOrg);
    fill(cboDest, m_pm.ListBoxFieldDest);
    {
        const QStringList dest
            = m_pm.ListBoxFieldDest ? m_pm.ListBoxFieldDest->items() : QStringList();
        const QSignalBlocker b1(ComboBox1);
        const QSignalBlocker b2(cboDestDup);
        ComboBox1->clear();
        ComboBox1->addItems(dest);
        // Both boxes copy the selection of cboDest, which therefore has to be filled first.
        ComboBox1->setCurrentIndex(cboDest->currentIndex());
        cboDestDup->clear();
        cboDestDup->addItems(dest);
        cboDestDup->setCurrentIndex(cboDest->currentIndex());
        ListBox3->clear();
        ListBox3->addItems(dest);
    }
    ListBox1->setCurrentRow(0);
    Button5Click();
    Panel7->hide();
    for (TSynMemoSQL* m : { Memo1, Memo2, Memo3, Memo4, Memo5, Memo6 })
        m->setText(QString());
    TImporter* org = m_pm.GetImporterOrg();
    TImporter* dest = m_pm.GetImporterDest();
    linkMemo(Memo1, cboSceltaI->isChecked());
    linkMemo(Memo2, !cboSceltaF->isChecked());
    linkMemo(Memo3, cboOrg1->isChecked());
    linkMemo(Memo4, cboOrg2->isChecked());
    // A Firebase destination finds its records by the origin keys alone.
    const bool firebase = dest && !dest->ConfigFirebase.trimmed().isEmpty();
    LDest->setVisible(!firebase);
    Label15->setVisible(!firebase);
    Q_UNUSED(org);

    {
        // The signal is blocked and the handler called by hand just after, so it runs exactly once
        // even when page 0 was already current and no signal would come.
        const QSignalBlocker block(PageControl1);
        PageControl1->setCurrentIndex(0);
    }
    PageControl1Change();

    const tRegola* rule = nullptr;
    if (mode == Mode::Edit) {
        auto it = m_pm.MapRegole.find(number);
        if (it != m_pm.MapRegole.end())
            rule = &it->second;
    }
    if (mode == Mode::Edit) {
        Crea->setText(mrLang("RUL01", "Modifica Regola"));
        // A number that is not in MapRegole gives -1. No tab index equals it, so all tabs are
        // hidden, nothing is loaded and the confirm button stays disabled.
        const int position = rule ? macroregole::pageOfKind(rule->Tipo) : -1;
        for (int i = 0; i < PageControl1->count(); ++i)
            PageControl1->setTabVisible(i, i == position);
        if (position >= 0) {
            loadRule(*rule);
            ColorListBox1->setColour(rule->Colore);
            const QSignalBlocker block(PageControl1);
            PageControl1->setCurrentIndex(position);
        }
        Crea->setEnabled(position >= 0);
    } else {
        Crea->setText(mrLang("MR_Crea", "Crea Regola"));
        Crea->setEnabled(true);
        LOrg->clear();
        // A new rule never takes the sealed password of a rule edited before.
        setJsonEntries([this] {
            macroregole::JsonEntries e = jsonEntries();
            // Only the stored password is dropped; the other JSON entries go back to the page as
            // they were read.
            e.storedPassword.clear();
            return e;
        }());
        if (mode == Mode::UpdateOnly) {
            LDest->setItemsText(fields);
            for (int i = 0; i < PageControl1->count(); ++i)
                PageControl1->setTabVisible(i, i == macroregole::KeyUpdate);
            const QSignalBlocker block(PageControl1);
            PageControl1->setCurrentIndex(macroregole::KeyUpdate);
        } else {
            LDest->clear();
            for (int i = 0; i < PageControl1->count(); ++i)
                PageControl1->setTabVisible(i, true);
        }
    }
    rd1Click();
    refreshSummary();
    // In UpdateOnly the destination keys come from the caller, and double clicks in the field
    // lists are not hooked. In the other modes a reopened window gets fresh hooks, since the old
    // ones are cut first.
    hookFieldLists(mode != Mode::UpdateOnly);
    // The window may already be open behind another one; show() alone would not bring it forward.
    show();
    raise();
    activateWindow();
}

void TMacroRegoleDlg::linkMemo(TSynMemoSQL* memo, bool origin)
{
    TImporter* imp = origin ? m_pm.GetImporterOrg() : m_pm.GetImporterDest();
    // Only an active importer is used to fit the memo. The date handler below is set in either
    // case.
    if (imp && imp->Active)
        memo->FitTable(imp);
    // F9 writes a date literal in the form of the driver the query runs on.
    memo->OnChooseDate = [this, origin](TSynMemoSQL*, const QDate& date, QString& sql) {
        // The importer is looked up at each use, so one replaced after Open() is followed. The
        // side itself is captured by value: after a change of the side box, linkMemo() has to be
        // called again. Without an importer the date is written for an empty driver name.
        TImporter* side = origin ? m_pm.GetImporterOrg() : m_pm.GetImporterDest();
        sql = TSynMemoSQL::DateToSQL(date, side ? side->GetDriver() : QString(), false);
    };
}

void TMacroRegoleDlg::PageControl1Change()
{
    struct Banner {
        const char* id;
        const char* italian;
        plat::TColor colour;
    };
    // Indexed by page position, so the rows must stay in the order of the first six macroregole
    // pages.
    static const Banner banners[] = {
        { "IDS_MR01", "Regole generiche", plat::clRed },
        { "IDS_MR02", "Controllo duplicati", plat::clGreen },
        { "IDS_MR03", "Elimina duplicati", plat::clMaroon },
        { "IDS_MR04", "Formato date", plat::clGreen },
        { "IDS_MR05", "Filtri", plat::clGreen },
        { "IDS_MR06", "Aggiorna record", plat::clRed },
    };
    const int position = currentPage();
    if (position >= 0 && position < int(std::size(banners))) {
        Titolo = mrLang(banners[position].id, banners[position].italian);
        // In Edit the box holds the rule's own colour, which a page change must not replace.
        if (m_mode != Mode::Edit)
            ColorListBox1->setColour(banners[position].colour);
    } else if (position == macroregole::Json) {
        Titolo.clear();
    } else if (position > macroregole::Json && m_mode != Mode::Edit) {
        // The pages after Json propose the plain text colour; the Json page itself leaves the box
        // as it is.
        ColorListBox1->setColour(plat::clWindowText);
    }
    // The banner names the page showing (in edit mode the one of the edited rule).
    LabelImport2->setText(
        Titolo.isEmpty() ? PageControl1->tabText(PageControl1->currentIndex()) : Titolo);
    refreshSummary();
}

// Collects the paths that the summary may name. file and database are filled only if they lead to
// an existing regular file, so a folder or a server name leaves them empty.
macroregole::OriginPaths TMacroRegoleDlg::originPaths() const
{
    macroregole::OriginPaths paths;
    paths.moved = movedFilesFolder();
    TImporter* org = m_pm.GetImporterOrg();
    if (!org)
        return paths;
    try {
        const QFileInfo file(org->FileTableName());
        if (file.isFile())
            paths.file = file.absoluteFilePath();
    } catch (const std::exception&) {
        // A table name that leads outside its folder names no file the run would touch.
    }
    if (QFileInfo(org->PathDatabase).isFile())
        paths.database = QFileInfo(org->PathDatabase).absoluteFilePath();
    return paths;
}

void TMacroRegoleDlg::refreshSummary()
{
    // A handler may get here while the constructor is still building pages, before the label
    // exists.
    if (!LabelSummary)
        return;
    // Builds the rule just as CreaClick() does but does not store it, so the label shows either
    // what would be created or why it would be refused. build() runs at each refresh and so must
    // not change the project.
    const macroregole::Built b = build();
    LabelSummary->setText(b.rule ? macroregole::summary(*b.rule, originPaths()) : b.refusal);
}

void TMacroRegoleDlg::CreaClick()
{
    // Disabled so that a second press cannot store the rule twice. Each way out below must enable
    // it again.
    Crea->setEnabled(false);
    // Read before Button5Click(), so that the test below sees the panel as it was when the button
    // was pressed.
    const bool counterPanel = Panel1->isVisible();
    Button5Click();
    const int position = currentPage();
    if (position == macroregole::General) {
        const int index = ListBox1->currentRow();
        // The counter needs its field: the first press shows the panel.
        if (index == macroregole::generalIndexOfKind(kindNumber(RuleKind::Renumber))
            && !counterPanel) {
            // The first press on the counter rule shows Panel1 and stores nothing; the second
            // finds counterPanel true and goes on to build and store.
            Panel1->show();
            Crea->setEnabled(true);
            return;
        }
    }
    const macroregole::Built built = build();
    QString refusal;
    // m_edit is 0 for a new rule and the rule's number in Edit. A result of 0 or less means
    // nothing was stored, with a warning only if refusal has a text.
    const int number = macroregole::store(m_pm, m_edit, built, ColorListBox1->colour(), refusal);
    Crea->setEnabled(true);
    if (number <= 0) {
        if (!refusal.isEmpty())
            plat::Ui::instance().warn(refusal);
        return;
    }
    m_stored = number;
    // An edited rule closes the window, and hideEvent() then resets the mode. For a new rule the
    // window stays open for the next one, and the beep is the only sign of success.
    if (m_mode == Mode::Edit)
        hide();
    else
        QApplication::beep();
}

// The comparison is exact and case-sensitive: "Codice" and "CODICE" count as two fields.
bool TMacroRegoleDlg::InList(const QListWidget* list, const QString& field)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == field)
            return true;
    return false;
}

void TMacroRegoleDlg::fieldDblClick(TMacroKeyList* keys, const QString& field)
{
    // Position 5 among the visible tabs is the update page only while every page shows.
    int visible = -1;
    for (int i = 0; i <= PageControl1->currentIndex(); ++i)
        if (PageControl1->isTabVisible(i))
            ++visible;
    // With every tab shown and the update page current, the loop counts up to 5 and the field is
    // added. With only that tab visible it stops at 0, and the double click does nothing. An empty
    // name or one already in the list is ignored, unlike a drop, which may add a duplicate.
    if (visible != macroregole::KeyUpdate || field.isEmpty() || InList(keys, field))
        return;
    keys->addItem(field);
}

void TMacroRegoleDlg::OrgFieldDblClick(const QString& field)
{
    fieldDblClick(LOrg, field);
}

void TMacroRegoleDlg::DestFieldDblClick(const QString& field)
{
    fieldDblClick(LDest, field);
}

void TMacroRegoleDlg::hookFieldLists(bool on)
{
    // The old connections are always cut first; otherwise each Open() would add another and one
    // double click would call the handler several times.
    for (const QMetaObject::Connection& c : std::as_const(m_fieldHooks))
        disconnect(c);
    m_fieldHooks.clear();
    if (!on || m_managerGone)
        return;
    // The manager holds the lists by their FieldList interface. Only a TListBoxField has the
    // double-click signal, so a list of another type, or none, is left unhooked.
    if (auto* org = dynamic_cast<TListBoxField*>(m_pm.ListBoxFieldOrg))
        m_fieldHooks << connect(
            org, &TListBoxField::fieldDoubleClicked, this, &TMacroRegoleDlg::OrgFieldDblClick);
    if (auto* dest = dynamic_cast<TListBoxField*>(m_pm.ListBoxFieldDest))
        m_fieldHooks << connect(
            dest, &TListBoxField::fieldDoubleClicked, this, &TMacroRegoleDlg::DestFieldDblClick);
}

void TMacroRegoleDlg::hideEvent(QHideEvent* event)
{
    hookFieldLists(false);
    // Edit does not outlast the window being hidden: with the mode back to New and m_edit at 0, a
    // later store cannot overwrite the rule edited before. UpdateOnly is kept until the next
    // Open().
    m_mode = m_mode == Mode::UpdateOnly ? Mode::UpdateOnly : Mode::New;
    m_edit = 0;
    QDialog::hideEvent(event);
}

void TMacroRegoleDlg::closeEvent(QCloseEvent* event)
{
    // Shows again the tabs that Edit or UpdateOnly had hidden. A window closed by hide() does not
    // pass here, but Open() sets the visibility of each tab anyway.
    for (int i = 0; i < PageControl1->count(); ++i)
        PageControl1->setTabVisible(i, true);
    QDialog::closeEvent(event);
}

void TMacroRegoleDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Panel7 is in no layout, so its size has to follow the window by hand. The test covers a
    // resize that arrives before the panel is built.
    if (Panel7)
        Panel7->setGeometry(rect());
}
