/*
 * Draws the bar's buttons and ties them to one editor at a time. SetSynMemo connects the editor's
 * signals: text changes go to MemoChange, which restarts the open panel's search, and caret,
 * selection and modification changes go to MyStatusChange; both refresh the buttons through
 * MyChange before calling the owner's hook. Clicks arrive in ToolClick by tag, and the same tag
 * from 0 to 8 picks a button's icon, tooltip, array slot and action, so these must be kept in
 * step. Find and Replace create their panel on opening, delete it on closing and have fitHeight
 * set the bar's height.
 */
#include "sql/ui/TBarraSQL.h"

#include "platform/ui/LangText.h"
#include "sql/ui/TPanelFindSQL.h"
#include "sql/ui/TReplacePanelSQL.h"
#include "sql/ui/TSynMemoSQL.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QPainter>
#include <QPainterPath>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The nine button images, drawn: 18 x 18 pixels each.
QIcon toolIcon(int tag, const QColor& ink)
{
    QPixmap pm(18, 18);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, 1.4));
    switch (tag) {
    case 0: // copy
        p.drawRect(3, 2, 8, 10);
        p.fillRect(7, 6, 8, 10, Qt::white);
        p.drawRect(7, 6, 8, 10);
        break;
    case 1: // cut
        p.drawEllipse(QPointF(5, 14), 2.5, 2.5);
        p.drawEllipse(QPointF(13, 14), 2.5, 2.5);
        p.drawLine(QPointF(6.5, 12), QPointF(12, 2));
        p.drawLine(QPointF(11.5, 12), QPointF(6, 2));
        break;
    case 2: // paste
        p.drawRect(3, 3, 12, 13);
        p.fillRect(6, 1, 6, 4, ink);
        p.drawLine(6, 9, 12, 9);
        p.drawLine(6, 12, 12, 12);
        break;
    case 3: // undo
    case 4: { // redo
        QPainterPath arc;
        arc.moveTo(4, 8);
        arc.cubicTo(8, 3, 15, 5, 14, 13);
        // Redo is undo mirrored by x' = 18 - x: the arc's start at (4, 8) lands on (14, 8), the
        // arrow tip chosen below for tag 4.
        if (tag == 4)
            arc = QTransform(-1, 0, 0, 1, 18, 0).map(arc);
        p.drawPath(arc);
        const QPointF tip = tag == 3 ? QPointF(4, 8) : QPointF(14, 8);
        const qreal dx = tag == 3 ? 3 : -3;
        p.drawLine(tip, tip + QPointF(0, -4));
        p.drawLine(tip, tip + QPointF(dx + (tag == 3 ? 1 : -1), 1));
        break;
    }
    case 5: // select all
        p.setPen(QPen(ink, 1.2, Qt::DashLine));
        p.drawRect(2, 3, 14, 12);
        p.setPen(QPen(ink, 1.4));
        p.drawLine(5, 7, 13, 7);
        p.drawLine(5, 11, 11, 11);
        break;
    case 6: // find
    case 7: // replace
        p.drawEllipse(QPointF(7, 7), 4.5, 4.5);
        p.setPen(QPen(ink, 2.2));
        p.drawLine(QPointF(10.5, 10.5), QPointF(15, 15));
        if (tag == 7) {
            p.setPen(QPen(Qt::red, 1.6));
            p.drawLine(QPointF(11, 3), QPointF(16, 3));
            p.drawLine(QPointF(14, 1), QPointF(16, 3));
        }
        break;
    case 8: { // special characters
        QFont f = p.font();
        f.setPixelSize(15);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(0, 0, 18, 18), Qt::AlignCenter, QString(QChar(0x00B6)));
        break;
    }
    default:
        break;
    }
    return QIcon(pm);
}

QString tip(int tag)
{
    switch (tag) {
    case 0:
        return plat::txt("TBarraSQL_Copy", "Copia");
    case 1:
        return plat::txt("TBarraSQL_Cut", "Taglia");
    case 2:
        return plat::txt("TBarraSQL_Paste", "Incolla");
    case 3:
        return plat::txt("TBarraSQL_Undo", "Annulla");
    case 4:
        return plat::txt("TBarraSQL_Redo", "Ripeti");
    case 5:
        return plat::txt("TBarraSQL_SelectAll", "Seleziona tutto");
    case 6:
        return plat::txt("TBarraSQL_Find", "Cerca");
    case 7:
        return plat::txt("TBarraSQL_Replace", "Sostituisci");
    case 8:
        return plat::txt("TBarraSQL_Special", "Caratteri speciali");
    default:
        return QString();
    }
}

} // namespace

TBarraSQL::TBarraSQL(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("BarraSQL"));
    m_toolBar = new QToolBar(this);
    m_toolBar->setIconSize(QSize(18, 18));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    const QColor ink = palette().color(QPalette::ButtonText);
    for (int tag = 0; tag < 9; ++tag) {
        auto* b = new QToolButton(m_toolBar);
        b->setIcon(toolIcon(tag, ink));
        b->setToolTip(tip(tag));
        b->setProperty("Tag", tag);
        b->setAutoRaise(true);
        // Tags 6 to 8 stand for something that is on or off. A checkable button flips itself
        // before clicked is emitted, so the click handlers set its state explicitly afterwards.
        b->setCheckable(tag >= 6);
        connect(b, &QToolButton::clicked, this, [this, tag] { ToolClick(tag); });
        m_toolBar->addWidget(b);
        m_buttons[tag] = b;
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 1, 0, 1);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    fitHeight();
}

QToolButton* TBarraSQL::Button(int tag) const
{
    return tag >= 0 && tag < 9 ? m_buttons[tag] : nullptr;
}

int TBarraSQL::ToolBarHeight() const
{
    return m_toolBar->sizeHint().height();
}

void TBarraSQL::fitHeight()
{
    // The 2 is the layout's top and bottom margin of 1 pixel each. A 30-pixel tool bar with a
    // 28-pixel panel makes 60; the height is fixed, so a panel added to the layout gets its room
    // only through this call.
    int h = ToolBarHeight() + 2;
    if (m_find)
        h += m_find->sizeHint().height();
    if (m_replace)
        h += m_replace->sizeHint().height();
    setFixedHeight(h);
}

void TBarraSQL::SetSynMemo(QsciScintilla* memo)
{
    // The old editor's connections to the bar go first, including the lambda on destroyed;
    // otherwise an editor no longer bound would still drive the buttons, and binding the same one
    // twice would double each reaction.
    if (m_memo)
        disconnect(m_memo, nullptr, this, nullptr);
    m_memo = memo;
    if (!memo)
        return;
    connect(memo, &QsciScintilla::textChanged, this, &TBarraSQL::MemoChange);
    connect(memo, &QsciScintilla::cursorPositionChanged, this, &TBarraSQL::MyStatusChange);
    connect(memo, &QsciScintilla::selectionChanged, this, &TBarraSQL::MyStatusChange);
    connect(memo, &QsciScintilla::modificationChanged, this, &TBarraSQL::MyStatusChange);
    connect(memo, &QObject::destroyed, this, [this] {
        // The bar does not own the editor and may outlive it. The panels go too, because they were
        // given the same pointer.
        m_memo = nullptr;
        closePanels();
    });
    // Only SQL editors know their bar: F3, F4 and the menu's find commands reach it there.
    if (auto* sql = qobject_cast<TSynMemoSQL*>(memo))
        sql->BarraSQL = this;
    if (m_find)
        m_find->SetEditor(memo);
    if (m_replace)
        m_replace->SetEditor(memo);
}

void TBarraSQL::closePanels()
{
    delete m_find;
    m_find = nullptr;
    delete m_replace;
    m_replace = nullptr;
    m_buttons[6]->setChecked(false);
    m_buttons[7]->setChecked(false);
}

void TBarraSQL::Find()
{
    // Find and Replace mirror each other: the other panel is removed first, and if their own is
    // already open the call closes it, so one button both opens and closes.
    if (m_replace) {
        delete m_replace;
        m_replace = nullptr;
        m_buttons[7]->setChecked(false);
    }
    if (m_find) {
        delete m_find;
        m_find = nullptr;
        m_buttons[6]->setChecked(false);
        fitHeight();
        return;
    }
    m_buttons[6]->setChecked(true);
    m_find = new TPanelFindSQL(this);
    // The editor is set before the search text, because setEditText makes the strip call
    // ChangeSearch at once and the editor has to be in place by then.
    m_find->SetEditor(m_memo);
    layout()->addWidget(m_find);
    if (m_memo && m_memo->hasSelectedText())
        m_find->GetComboSearch()->setEditText(m_memo->selectedText());
    fitHeight();
    m_find->show();
    m_find->GetComboSearch()->setFocus();
}

void TBarraSQL::Replace()
{
    if (m_find) {
        delete m_find;
        m_find = nullptr;
        m_buttons[6]->setChecked(false);
    }
    if (m_replace) {
        delete m_replace;
        m_replace = nullptr;
        m_buttons[7]->setChecked(false);
        fitHeight();
        return;
    }
    m_buttons[7]->setChecked(true);
    m_replace = new TReplacePanelSQL(this);
    m_replace->SetEditor(m_memo);
    layout()->addWidget(m_replace);
    if (m_memo && m_memo->hasSelectedText())
        m_replace->GetComboSearch()->setEditText(m_memo->selectedText());
    fitHeight();
    m_replace->show();
    m_replace->GetComboSearch()->setFocus();
}

void TBarraSQL::FindNext()
{
    if (m_find)
        m_find->CercaAvanti();
}

void TBarraSQL::FindPrior()
{
    if (m_find)
        m_find->CercaIndietro();
}

void TBarraSQL::MemoChange()
{
    // An edit can shift or remove matches, so the open panel searches again. The owner's hook
    // comes last and finds the buttons already up to date.
    if (m_find)
        m_find->ChangeSearch();
    if (m_replace)
        m_replace->ChangeSearch();
    MyChange();
    if (OnChangeMemo)
        OnChangeMemo(m_memo);
}

void TBarraSQL::MyStatusChange()
{
    MyChange();
    if (OnChangeStatus)
        OnChangeStatus(m_memo);
}

void TBarraSQL::MyChange()
{
    if (!m_memo)
        return;
    const bool sel = m_memo->hasSelectedText();
    const bool ro = m_memo->isReadOnly();
    const bool hasText = m_memo->length() > 0;
    m_buttons[0]->setEnabled(sel);
    m_buttons[1]->setEnabled(sel);
    m_buttons[2]->setEnabled(!ro && !QApplication::clipboard()->text().isEmpty());
    m_buttons[3]->setEnabled(!ro && m_memo->isUndoAvailable());
    m_buttons[4]->setEnabled(!ro && m_memo->isRedoAvailable());
    for (int tag = 5; tag < 9; ++tag)
        m_buttons[tag]->setEnabled(hasText);
}

void TBarraSQL::ToolClick(int tag)
{
    if (!m_memo) {
        // Without an editor no action runs, but the click has already flipped a checkable button,
        // so it is released again.
        if (tag >= 6 && tag <= 8)
            m_buttons[tag]->setChecked(false);
        return;
    }
    switch (tag) {
    case 0:
        m_memo->copy();
        break;
    case 1:
        m_memo->cut();
        break;
    case 2:
        m_memo->paste();
        break;
    case 3:
        m_memo->undo();
        break;
    case 4:
        m_memo->redo();
        break;
    case 5:
        m_memo->selectAll();
        break;
    case 6:
        Find();
        break;
    case 7:
        Replace();
        break;
    case 8:
        // The result of the toggle, not the button's own flip, decides the pressed state, so the
        // two agree even if the display was switched elsewhere.
        m_buttons[8]->setChecked(ToggleSpecialChars(m_memo));
        break;
    default:
        break;
    }
}

void TBarraSQL::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
}

int TBarraSQL::CaretChars(QsciScintilla* memo)
{
    // Scintilla positions count bytes, so the characters from the start up to the caret are
    // counted: in UTF-8, just after a leading "è" the position is 2 and the result 1.
    const long pos = memo->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    return int(memo->SendScintilla(QsciScintillaBase::SCI_COUNTCHARACTERS, 0L, pos));
}

int TBarraSQL::BytePos(QsciScintilla* memo, int offset)
{
    if (offset <= 0)
        return 0;
    const long end = memo->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    const long chars = memo->SendScintilla(QsciScintillaBase::SCI_COUNTCHARACTERS, 0L, end);
    // Offsets past the end are capped here, because SCI_POSITIONRELATIVE gives 0 when it runs past
    // the text, which would turn the end into the start. For "èa" in UTF-8, offset 1 gives byte 2
    // and offset 5 gives 3.
    if (offset >= chars)
        return int(end);
    return int(memo->SendScintilla(QsciScintillaBase::SCI_POSITIONRELATIVE, 0L, long(offset)));
}

void TBarraSQL::SelectChars(QsciScintilla* memo, int start, int length)
{
    // Both ends pass through BytePos, so a range reaching beyond the text is cut to it. The caret
    // lands at the second position, the end of the range.
    memo->SendScintilla(QsciScintillaBase::SCI_SETSEL, long(BytePos(memo, start)),
        long(BytePos(memo, start + length)));
}

bool TBarraSQL::ToggleSpecialChars(QsciScintilla* memo)
{
    // Only the whitespace setting decides; the line-end display follows it, so the two agree after
    // a call even if they differed before.
    const bool show = memo->whitespaceVisibility() == QsciScintilla::WsInvisible;
    memo->setWhitespaceVisibility(show ? QsciScintilla::WsVisible : QsciScintilla::WsInvisible);
    memo->setEolVisibility(show);
    return show;
}
