/*
 * Builds the window of one table in the query diagram and keeps it in step with a
 * TTableFieldsDlgCore, which holds the data. User actions are passed to the state or its Manager,
 * and the state answers through OnChanged, which runs sync to copy captions, colours, geometry and
 * fields into the controls. Moves and resizes go the other way through placed, and m_syncing keeps
 * the two directions from feeding each other. The state can be freed before the window: OnFree
 * then clears m_state, so the handlers test it before use, and again after calls that may have led
 * to its release.
 */
#include "query/ui/TTableFieldsDlg.h"

#include "platform/ui/LangText.h"
#include "query/core/TCheckListBoxFields.h"
#include "query/core/TQueryManagerQV.h"
#include "query/core/TTableFieldsDlgCore.h"
#include "query/ui/FieldCheckListView.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QSizeGrip>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The field menu's items in their order; a tag of -1 is a separator.
struct MenuEntry {
    // Becomes the action's object name, and queryOnly looks entries up by it, so a renamed entry
    // has to be renamed there too.
    const char* name;
    // Zero and above is the command number given to MenuClick. The negative tags are handled in
    // buildMenu itself: -2 switches multiple selection and -3 the support flag.
    int tag;
    // The key of the translation, with the next field as the text to fall back on.
    const char* id;
    const char* italian;
};

// The order here is the order on screen and is independent of the tags, so tag 5 can stand between
// 2 and 3.
const MenuEntry kMenu[] = {
    { "Mostratipicampi1", 100, "TTableFieldsDlg_Mostratipicampi1", "Mostra tipi campi" },
    { "Visualizzadatiintabella1", 101, "TTableFieldsDlg_Visualizzadatiintabella1",
        "Visualizza dati in tabella" },
    { "VisualizzatoNote1", 103, "TTableFieldsDlg_VisualizzatoNote1", "Visualizza note campi" },
    { "Visualizzanotecampi1", 104, "TTableFieldsDlg_Visualizzanotecampi1",
        "Visualizza constraints campi" },
    { "MultiSelezione1", -2, "TTableFieldsDlg_MultiSelezione1", "MultiSelezione" },
    { "N1", -1, "", "" },
    { "Imposta1", 0, "TTableFieldsDlg_Imposta1", "Imposta come tabella principale" },
    { "Creacampocalcolato1", 1, "TTableFieldsDlg_Creacampocalcolato1",
        "Crea o modifica campo calcolato.." },
    { "Aggiungicondizione1", 2, "TTableFieldsDlg_Aggiungicondizione1",
        "Aggiungi/Modifica condizione WHERE..(Filtro SQL)" },
    { "AggiungiCondizioneIN1", 5, "TTableFieldsDlg_AggiungiCondizioneIN1",
        "Aggiungi Condizione IN" },
    { "COUNTAVGandSUM1", 3, "TTableFieldsDlg_COUNTAVGandSUM1",
        "COUNT(), AVG(), SUM(), MIN(), MAX()" },
    { "AggiungicondizioneHAVING1", 4, "TTableFieldsDlg_AggiungicondizioneHAVING1",
        "Aggiungi/Modifica condizione HAVING.." },
    { "RinominacampoAS1", 6, "TTableFieldsDlg_RinominacampoAS1", "Rinomina campo (AS)" },
    { "CASTTYPEField1", 7, "TTableFieldsDlg_CASTTYPEField1", "CAST TYPE Field" },
    { "N2", -1, "", "" },
    { "IsSupport1", -3, "TTableFieldsDlg_IsSupport1", "IsSupport" },
};

// The items a diagram that is not a query does without.
bool queryOnly(const QString& name)
{
    // The separators N1 and N2 are listed as well, otherwise their lines would remain around
    // hidden items. What stays is the types, notes and constraints switches, multiple selection
    // and the cast.
    static const QStringList names { QStringLiteral("Visualizzadatiintabella1"),
        QStringLiteral("Imposta1"), QStringLiteral("Creacampocalcolato1"),
        QStringLiteral("Aggiungicondizione1"), QStringLiteral("AggiungiCondizioneIN1"),
        QStringLiteral("COUNTAVGandSUM1"), QStringLiteral("AggiungicondizioneHAVING1"),
        QStringLiteral("RinominacampoAS1"), QStringLiteral("IsSupport1"), QStringLiteral("N2"),
        QStringLiteral("N1") };
    return names.contains(name);
}

QToolButton* button(QWidget* parent, const QString& text, const QString& tip, const char* name)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    return b;
}

} // namespace

// Installs itself as the listener of the state through OnChanged and OnFree, so a state serves one
// window at a time. The field model m_fields is built on the same state and feeds CheckListBox1.
TTableFieldsDlg::TTableFieldsDlg(TTableFieldsDlgCore& state, QWidget* parent)
    : QFrame(parent)
    , m_state(&state)
    , m_fields(new TCheckListBoxFields(state, this))
{
    setObjectName(QStringLiteral("TTableFieldsDlg"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    outer->setSpacing(0);

    TitleBar = new QWidget(this);
    TitleBar->setObjectName(QStringLiteral("TitleBar"));
    TitleBar->setAutoFillBackground(true);
    TitleBar->setBackgroundRole(QPalette::Highlight);
    auto* title = new QHBoxLayout(TitleBar);
    title->setContentsMargins(4, 1, 1, 1);
    title->setSpacing(2);
    Caption = new QLabel(plat::txt("TTableFieldsDlg_Caption", "Dataset "), TitleBar);
    Caption->setObjectName(QStringLiteral("Caption"));
    Caption->setForegroundRole(QPalette::HighlightedText);
    Caption->setMinimumWidth(0);
    // The label neither asks for the width of its text nor has a minimum, so a long table name is
    // cut off instead of forcing the window wider.
    Caption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    CloseButton = button(TitleBar, QStringLiteral("\u2715"),
        plat::txt("TTableFieldsDlg_Close", "Togli la tabella dalla query"), "CloseButton");
    CloseButton->setForegroundRole(QPalette::HighlightedText);
    title->addWidget(Caption, 1);
    title->addWidget(CloseButton);
    // The label covers most of the strip, so both are filtered for a drag to start on either of
    // them.
    TitleBar->installEventFilter(this);
    Caption->installEventFilter(this);
    outer->addWidget(TitleBar);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(TTableFieldsDlgCore::kPanelHeight);
    auto* panel = new QHBoxLayout(Panel1);
    panel->setContentsMargins(2, 2, 2, 2);
    panel->setSpacing(2);
    SpeedButton1 = button(Panel1, QStringLiteral("\u2611"),
        plat::txt("TTableFieldsDlg_SpeedButton1", "Seleziona tutti i campi"), "SpeedButton1");
    SpeedButton2 = button(Panel1, QStringLiteral("\u2610"),
        plat::txt("TTableFieldsDlg_SpeedButton2", "Deseleziona tutti i campi"), "SpeedButton2");
    SearchBox1 = new QLineEdit(Panel1);
    SearchBox1->setObjectName(QStringLiteral("SearchBox1"));
    SearchBox1->setPlaceholderText(plat::txt("TTableFieldsDlg_SearchBox1", "Find Field"));
    SearchBox1->setClearButtonEnabled(true);
    SearchBox1->installEventFilter(this);
    panel->addWidget(SpeedButton1);
    panel->addWidget(SpeedButton2);
    panel->addWidget(SearchBox1, 1);
    outer->addWidget(Panel1);

    auto* aliasRow = new QHBoxLayout;
    aliasRow->setContentsMargins(2, 0, 2, 0);
    aliasRow->setSpacing(0);
    Alias = new QCheckBox(this);
    Alias->setObjectName(QStringLiteral("Alias"));
    Alias->setChecked(true);
    Alias->setFixedHeight(TTableFieldsDlgCore::kAliasHeight);
    QFont bold = font();
    bold.setBold(true);
    SpeedButton3 = button(this, QStringLiteral("\u02C4"),
        plat::txt("TTableFieldsDlg_SpeedButton3", "Sposta il campo in su"), "SpeedButton3");
    SpeedButton4 = button(this, QStringLiteral("\u02C5"),
        plat::txt("TTableFieldsDlg_SpeedButton4", "Sposta il campo in giù"), "SpeedButton4");
    for (QToolButton* b : { SpeedButton3, SpeedButton4 }) {
        b->setFont(bold);
        b->setFixedSize(17, TTableFieldsDlgCore::kAliasHeight);
    }
    aliasRow->addWidget(Alias, 1);
    aliasRow->addWidget(SpeedButton3);
    aliasRow->addWidget(SpeedButton4);
    outer->addLayout(aliasRow);

    CheckListBox1 = new FieldCheckListView(m_fields, this);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    QFont small = CheckListBox1->font();
    small.setPixelSize(11);
    CheckListBox1->setFont(small);
    outer->addWidget(CheckListBox1, 1);
    // The grip sits over the corner of the list.
    m_grip = new QSizeGrip(this);
    m_grip->resize(10, 10);

    // The buttons change no control themselves. They call the state, and the display follows when
    // the state reports a change through OnChanged.
    connect(SpeedButton1, &QToolButton::clicked, this, [this] {
        if (m_state)
            m_state->CheckAll(true);
    });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] {
        if (m_state)
            m_state->CheckAll(false);
    });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] {
        if (m_state)
            m_state->MoveField(true);
    });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] {
        if (m_state)
            m_state->MoveField(false);
    });
    // textChanged also covers text emptied with the clear button, so the search is updated then
    // too.
    connect(SearchBox1, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_state)
            m_state->SearchField(text);
    });
    connect(Alias, &QCheckBox::clicked, this, [this] { activate(); });
    connect(CloseButton, &QToolButton::clicked, this, &TTableFieldsDlg::closeWindow);
    connect(CheckListBox1, &FieldCheckListView::showPop, this, &TTableFieldsDlg::openMenu);
    connect(CheckListBox1, &FieldCheckListView::clickField, this, [this](const QString& field) {
        if (m_state && m_state->Manager)
            m_state->Manager->InfoField(m_state->DataSet, m_state->TableName, field);
    });
    // Scrolling moves the fields that the rule lines point at, so the lines are recomputed. This
    // is skipped before the state is marked Shown and while it is Busy, as during PrintTo.
    connect(CheckListBox1, &FieldCheckListView::scrolled, this, [this] {
        if (m_state && m_state->Manager && m_state->Shown && !m_state->Busy)
            m_state->Manager->CreateRules(true);
    });

    state.OnChanged = [this] { sync(); };
    // Clears m_state first so that events arriving from here on find no state, and detaches the
    // field model from it. deleteLater postpones the destruction, because this call may come while
    // one of the window's own handlers is still running.
    state.OnFree = [this] {
        m_state = nullptr;
        m_fields->detach();
        hide();
        deleteLater();
    };
    // Comes last because it may set the geometry and show the window, and the resulting
    // resizeEvent uses m_grip and the title bar.
    sync();
}

TTableFieldsDlg::~TTableFieldsDlg()
{
    // Both callbacks capture this window, so a state that lives on must not keep them. After
    // OnFree the pointer is null and there is nothing to undo.
    if (m_state) {
        m_state->OnChanged = nullptr;
        m_state->OnFree = nullptr;
    }
}

int TTableFieldsDlg::titleHeight() const
{
    // Converts between the state's Height, which leaves the strip out, and the widget's height.
    // sync adds it and placed subtracts it: with a result of 22, a Height of 200 gives a window of
    // 222, which is read back as 200.
    return TitleBar->sizeHint().height() + 2;
}

void TTableFieldsDlg::sync()
{
    // A change reported while the controls are being filled is dropped here instead of starting a
    // nested pass.
    if (!m_state || m_syncing)
        return;
    // Also stops placed, which setGeometry below would trigger, from writing the geometry back and
    // redrawing the rules.
    m_syncing = true;
    const TTableFieldsDlgCore& s = *m_state;
    Caption->setText(
        s.Caption.isEmpty() ? plat::txt("TTableFieldsDlg_Caption", "Dataset ") : s.Caption);
    Caption->setToolTip(s.Caption);
    Alias->setText(s.AliasCaption);
    // The highlight of the windows a rule joins.
    QPalette red = palette();
    // Each pass starts from the window's own palette, so the red disappears by itself once the
    // flag is off.
    if (s.Highlighted) {
        red.setColor(QPalette::WindowText, Qt::red);
        red.setColor(QPalette::Text, Qt::red);
    }
    Alias->setPalette(red);
    SearchBox1->setPalette(red);
    // The main table's fields in orange, a support table's list on red.
    QPalette list = palette();
    // The two flags colour different roles and can apply together, giving orange text on a red
    // base.
    if (s.Principale)
        list.setColor(QPalette::Text, QColor(0xFF, 0x80, 0x40));
    if (s.IsSupport)
        list.setColor(QPalette::Base, Qt::red);
    CheckListBox1->setPalette(list);
    // A state without a size yet, with zero width or height, leaves the window's geometry alone.
    if (s.Width > 0 && s.Height > 0)
        setGeometry(s.Left, s.Top, s.Width, s.Height + titleHeight());
    // Showing can run showEvent, which may read the key fields. The field model is therefore
    // refreshed after this, and the list view takes its state from the refreshed model.
    setVisible(s.Visible);
    m_fields->refresh();
    CheckListBox1->syncFromState();
    m_syncing = false;
}

void TTableFieldsDlg::PrintTo(QPainter& painter, int x, int y, bool blackOnWhite)
{
    // Busy keeps scroll, move and resize events raised while painting from recomputing the rule
    // lines.
    if (m_state)
        m_state->Busy = true;
    // Kept to put the list's orange or red colouring back after printing, since no sync follows to
    // restore it.
    const QPalette kept = CheckListBox1->palette();
    if (blackOnWhite) {
        QPalette white = kept;
        white.setColor(QPalette::Base, Qt::white);
        white.setColor(QPalette::Window, Qt::white);
        white.setColor(QPalette::Text, Qt::black);
        white.setColor(QPalette::WindowText, Qt::black);
        CheckListBox1->setPalette(white);
        CheckListBox1->setPaintWhite(true);
    }
    render(&painter, QPoint(x, y), QRegion(), QWidget::DrawChildren);
    if (blackOnWhite) {
        CheckListBox1->setPaintWhite(false);
        CheckListBox1->setPalette(kept);
    }
    if (m_state)
        m_state->Busy = false;
}

void TTableFieldsDlg::activate()
{
    // Identifies the window to the manager by table name. Callers that go on using the state
    // afterwards test m_state again.
    if (m_state && m_state->Manager)
        m_state->Manager->SetActiveWin(m_state->TableName);
}

void TTableFieldsDlg::placed(bool sized)
{
    if (!m_state || m_syncing)
        return;
    // The geometry is recorded even when the redraw below is skipped, so the state agrees with the
    // window in either case.
    TTableFieldsDlgCore& s = *m_state;
    s.Left = x();
    s.Top = y();
    s.Width = width();
    // A window lower than its title strip gives 0 and not a negative height: 15 high with a strip
    // of 22 is stored as 0.
    s.Height = std::max(0, height() - titleHeight());
    // The rules are redrawn only for the active window with a manager and outside printing. A
    // resize before the state is marked Shown is part of setting the window up and does not count
    // as an edit of the schema.
    if (s.Busy || !s.Manager || !s.ActiveWin || (sized && !s.Shown))
        return;
    s.Manager->CreateRules(true);
    s.Manager->EditSchema(true);
}

void TTableFieldsDlg::moveEvent(QMoveEvent* event)
{
    QFrame::moveEvent(event);
    placed(false);
}

void TTableFieldsDlg::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // Keeps the grip one pixel inside the bottom right corner: a window 200 wide with a grip of 10
    // puts it at x = 189. raise() holds it above the field list, which fills the same corner.
    m_grip->move(width() - m_grip->width() - 1, height() - m_grip->height() - 1);
    m_grip->raise();
    placed(true);
}

void TTableFieldsDlg::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    // The key fields are read when the window appears, and later show events skip this once the
    // state is marked Shown.
    if (m_state && !m_state->Shown)
        m_state->ReadKeyFields();
}

void TTableFieldsDlg::mousePressEvent(QMouseEvent* event)
{
    QFrame::mousePressEvent(event);
    // Reached by presses the child controls leave unhandled. Left presses on the title strip do
    // not arrive here, because eventFilter consumes them.
    if (m_state && m_state->Manager && m_state->Manager->OnActiveFormChild)
        m_state->Manager->OnActiveFormChild(m_state->Manager);
}

bool TTableFieldsDlg::eventFilter(QObject* watched, QEvent* event)
{
    // The filter only watches the focus of the search box and returns false, so the box still
    // handles its events normally.
    if (watched == SearchBox1) {
        if (event->type() == QEvent::FocusIn && m_state) {
            activate();
            // activate() runs the manager's code, which may have freed the state, so the outer
            // test no longer holds.
            if (m_state) {
                m_state->SearchMode = true;
                m_state->Changed();
            }
        } else if (event->type() == QEvent::FocusOut && m_state) {
            m_state->SearchMode = false;
            m_state->Changed();
        }
        return false;
    }
    // The title strip moves the window over the diagram.
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (!mouse)
        return false;
    if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
        // placed ignores windows that are not active, so this has to be set before the drag begins
        // for the rules to follow it.
        if (m_state)
            m_state->ActiveWin = true;
        activate();
        // The window's current field is the one the host shows the details of.
        if (m_state && m_state->Manager && !m_state->CheckListBox1.empty()) {
            // With no current field the first one becomes current, so CurrentField() below has a
            // field to name.
            if (m_state->ItemIndex < 0) {
                m_state->ItemIndex = 0;
                CheckListBox1->syncFromState();
            }
            m_state->Manager->InfoField(
                m_state->DataSet, m_state->TableName, m_state->CurrentField());
        }
        raise();
        // The distance from the window's corner to the pointer, which stays fixed during the drag.
        // A press at global (500, 300) on a window at (100, 50) stores (400, 250), and moving the
        // pointer to (520, 310) puts the window at (120, 60).
        m_dragFrom = mouse->globalPosition().toPoint() - pos();
        m_dragging = true;
        return true;
    }
    if (event->type() == QEvent::MouseMove && m_dragging) {
        // Negative positions are clamped to 0, so the window cannot be dragged past the left or
        // top edge of the diagram. Each move raises moveEvent, and through placed the state and
        // the rule lines follow during the drag.
        move(QPoint(std::max(0, (mouse->globalPosition().toPoint() - m_dragFrom).x()),
            std::max(0, (mouse->globalPosition().toPoint() - m_dragFrom).y())));
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && m_dragging) {
        m_dragging = false;
        return true;
    }
    return false;
}

void TTableFieldsDlg::openMenu(const QPoint& globalPos)
{
    if (!m_state)
        return;
    // The menu's commands apply to the current field, so the first one is chosen if there is none.
    // An empty table opens the menu without one.
    if (m_state->ItemIndex < 0 && !m_state->CheckListBox1.empty()) {
        m_state->ItemIndex = 0;
        CheckListBox1->syncFromState();
    }
    if (QMenu* menu = buildMenu())
        menu->popup(globalPos);
}

QMenu* TTableFieldsDlg::buildMenu()
{
    // The previous menu is destroyed here, so a pointer returned by an earlier call must not be
    // used after this one.
    delete m_menu;
    m_menu = nullptr;
    if (!m_state)
        return nullptr;
    const FieldMenuState st = m_state->PopupMenuState();
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PopupMenu1"));
    for (const MenuEntry& e : kMenu) {
        const QString name = QString::fromLatin1(e.name);
        QAction* a = e.tag == -1 ? m_menu->addSeparator()
                                 : m_menu->addAction(plat::Lang::tr(
                                     QString::fromLatin1(e.id), QString::fromUtf8(e.italian)));
        // Separators are named too, because queryOnly hides them by name.
        a->setObjectName(name);
        if (!st.QueryItemsVisible && queryOnly(name))
            a->setVisible(false);
        if (e.tag == 103 || e.tag == 104)
            a->setVisible(st.NotesVisible);
        if (e.tag == -1)
            continue;
        a->setData(e.tag);
        // The last test covers -2 and -3. The marks set below do not run the commands, as
        // setChecked does not emit triggered.
        a->setCheckable(e.tag == 100 || e.tag == 103 || e.tag == 104 || e.tag == 0 || e.tag < -1);
        if (e.tag == 100)
            a->setChecked(st.TypesChecked);
        else if (e.tag == 103)
            a->setChecked(st.NotesChecked);
        else if (e.tag == 104)
            a->setChecked(st.ConstraintsChecked);
        else if (e.tag == 0)
            a->setChecked(st.PrincipaleChecked);
        else if (e.tag == -2)
            a->setChecked(st.MultiSelezioneChecked);
        else if (e.tag == -3) {
            a->setChecked(st.SupportChecked);
            a->setEnabled(st.SupportEnabled);
        } else if (e.tag == 4)
            a->setEnabled(st.HavingEnabled);
        const int tag = e.tag;
        connect(a, &QAction::triggered, this, [this, tag](bool checked) {
            // The menu can still be open when the state is freed.
            if (!m_state)
                return;
            if (tag == -2) {
                m_state->MultiSelect = checked;
                // Switching the mode in either direction drops the selection, so single selection
                // never starts with several fields selected.
                for (FieldCheck& f : m_state->CheckListBox1)
                    f.Selected = false;
                m_state->Changed();
            } else if (tag == -3) {
                m_state->SetIsSupport(checked);
            } else {
                m_state->MenuClick(tag);
            }
        });
    }
    return m_menu;
}

void TTableFieldsDlg::closeWindow()
{
    // The window does not hide itself here. The state decides, and its callbacks bring the result
    // back to this window.
    if (m_state)
        m_state->HideWindow();
}
