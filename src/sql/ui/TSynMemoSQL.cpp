/*
 * Turns key presses, menu commands and timer ticks into completion lists, insertions and colouring
 * on a text editor. A key either steers the open list or goes to the editor and may start a timer;
 * when that fires, the core judges the caret's line and a popup may open, filtered by the name
 * typed so far. A choice ends in complete(), which gets the text from the core, replaces the typed
 * prefix and lets the core follow up. m_openList and m_listStart carry the list's state between
 * these steps.
 */
#include "sql/ui/TSynMemoSQL.h"

#include "endpoints/core/TImporter.h"
#include "expr/core/TExpressionBuilSync.h"
#include "platform/ui/LangText.h"
#include "platform/widgets/ReadableInk.h"
#include "sql/core/TColorManager.h"
#include "sql/ui/CompletionPopup.h"
#include "sql/ui/SqlLexer.h"
#include "sql/ui/TBarraSQL.h"
#include "sql/ui/Tchoosedate.h"

#include <Qsci/qscilexerjson.h>
#include <Qsci/qscilexerxml.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

namespace {

// Characters that close the open field list and go into the text instead of completing.
bool closesFieldList(QChar c)
{
    // The dot and the comma are left out on purpose: in the field list they complete the
    // highlighted item, and keyPressEvent tests this set first.
    return c.isDigit() || QStringView(u" !\"#%&'()<=>@[]{}").contains(c);
}

// Decides how far openList walks back from the caret. A dot stops the walk, so for "t.na" the list
// is filtered by "na" alone.
bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The paper of a highlighted bracket pair.
const QColor kBraceBackground(0, 255, 255);

QColor editorColor(plat::TColor c)
{
    return QColor::fromRgb(plat::ColorToRgb(c));
}

TColorManager* findColorManager()
{
    // The registered manager wins; otherwise the first one found by object name under a top-level
    // window is used. Null is a normal answer, and the callers then keep the colours they have
    // already set.
    if (TColorManager* cm = TColorManager::Find())
        return cm;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* cm = w->findChild<TColorManager*>(QStringLiteral("ColorManager1")))
            return cm;
    return nullptr;
}

QString menuCaption(int tag)
{
    // The tags are shared: CommandMenu creates its actions in this order and indexes them by tag,
    // and MenuProcess switches on the same numbers. A new entry has to be added in all three
    // places.
    switch (tag) {
    case 0:
        return plat::txt("TSynMemoSQL_MenuCopy", "Copy");
    case 1:
        return plat::txt("TSynMemoSQL_MenuCut", "Cut");
    case 2:
        return plat::txt("TSynMemoSQL_MenuPaste", "Paste");
    case 3:
        return plat::txt("TSynMemoSQL_MenuUndo", "Undo");
    case 4:
        return plat::txt("TSynMemoSQL_MenuRedo", "Redo");
    case 5:
        return plat::txt("TSynMemoSQL_MenuSelectAll", "Select all");
    case 6:
        return plat::txt("TSynMemoSQL_MenuReplace", "Replace");
    case 7:
        return plat::txt("TSynMemoSQL_MenuFind", "Find");
    case 8:
        return plat::txt("TSynMemoSQL_MenuHidden", "Show hidden characters");
    case 9:
        return plat::txt("TSynMemoSQL_MenuTables", "Show List of Table");
    case 10:
        return plat::txt("TSynMemoSQL_MenuFields", "Show list of active table fields");
    default:
        return QString();
    }
}

} // namespace

TSynMemoSQL::TSynMemoSQL(QWidget* parent)
    : QsciScintilla(parent)
{
    setUtf8(true);
    // The Tab key inserts a tab; tabs stay tabs.
    setIndentationsUseTabs(true);
    QFont font(QStringLiteral("Courier New"), 10);
    font.setStyleHint(QFont::TypeWriter);
    // QFontInfo describes the font really in use, so this catches a system where the requested
    // family was replaced by a proportional one.
    if (!QFontInfo(font).fixedPitch())
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    setFont(font);
    m_lexer = new SqlLexer(this);
    m_lexer->setDefaultFont(font);
    // Each style gets its own copy of the font, so bold stays limited to keywords and italic to
    // comments.
    for (int s = 0; s < SqlLexer::StyleCount; ++s) {
        QFont f = font;
        f.setBold(s == SqlLexer::Keyword);
        f.setItalic(s == SqlLexer::Comment);
        m_lexer->setFont(f, s);
    }
    setLexer(m_lexer);
    setMarginLineNumbers(0, true);
    // The width is measured from the sample string, which leaves room for four digits.
    setMarginWidth(0, QStringLiteral("0000"));
    setMarginWidth(1, 0);
    // The bracket pair is found by the core (brackets inside strings and comments do not
    // count) and painted in a readable red on aqua.
    setBraceMatching(NoBraceMatch);
    setMatchedBraceForegroundColor(plat::readableInk(Qt::red, kBraceBackground));
    setMatchedBraceBackgroundColor(kBraceBackground);
    setUnmatchedBraceForegroundColor(plat::readableInk(Qt::red, kBraceBackground));
    setUnmatchedBraceBackgroundColor(kBraceBackground);
    // The editor library's own completion is off, so its list cannot appear beside the popup.
    setAutoCompletionSource(AcsNone);

    m_core.TextColor
        = plat::ColorToString(plat::RgbToColor(palette().color(QPalette::WindowText).rgb()));

    // Both timers are single-shot, and starting a running one begins its wait again. A blank
    // starts both: the table timer fires first, at 50 ms, and if it opens a list, the field timer
    // finds that list open at 100 ms and does nothing.
    m_tableTimer = new QTimer(this);
    m_tableTimer->setSingleShot(true);
    m_tableTimer->setInterval(50);
    m_fieldTimer = new QTimer(this);
    m_fieldTimer->setSingleShot(true);
    m_fieldTimer->setInterval(100);
    connect(m_tableTimer, &QTimer::timeout, this, [this] {
        if (IsListOpen())
            return;
        int caret = 0;
        const QString line = caretLine(&caret);
        if (m_core.TableExecute(line, caret))
            openList(ListKind::Table);
    });
    connect(m_fieldTimer, &QTimer::timeout, this, [this] {
        if (IsListOpen())
            return;
        // The flag is set by afterFieldInsert and is cleared as it is read, so it forces one
        // opening at most.
        const bool reopen = m_fieldTimer->property("reopen").toBool();
        m_fieldTimer->setProperty("reopen", false);
        int caret = 0;
        const QString line = caretLine(&caret);
        // The core's call stands on the left so that it runs even when reopen is set; with the
        // operands swapped it would be skipped in that case.
        if (m_core.FieldxecuteNoControl(line, caret) || reopen)
            openList(ListKind::Field);
    });
    // Caret, selection and text can each change which bracket is highlighted, so all three signals
    // lead to the same recomputation.
    connect(this, &QsciScintilla::cursorPositionChanged, this, &TSynMemoSQL::updateBrackets);
    connect(this, &QsciScintilla::selectionChanged, this, &TSynMemoSQL::updateBrackets);
    connect(this, &QsciScintilla::textChanged, this, &TSynMemoSQL::updateBrackets);
}

TSynMemoSQL::~TSynMemoSQL()
{
    // The list lives in the host window, which may outlive the editor.
    delete m_popup;
}

void TSynMemoSQL::SetDialect(const QString& driverId)
{
    m_lexer->SetDialect(SqlHighlightRules::dialectOf(driverId));
    // The text already in the editor was styled with the previous rules, so it has to be styled
    // again.
    recolor();
}

void TSynMemoSQL::FitTable(TImporter* importer)
{
    m_core.FitTable(importer);
    // A null importer or one without a driver id still reaches the core, but the present dialect
    // is kept.
    if (importer && !importer->GetDriverID().isEmpty())
        SetDialect(importer->GetDriverID());
}

void TSynMemoSQL::UseCatalogue(TExpressionBuilSync* catalogue)
{
    if (!catalogue)
        return;
    FitCanExecute(catalogue->CanExecuteList());
    // The lambda takes a new snapshot at each call, so a later refill picks up the catalogue as it
    // is then. It holds the bare pointer: the catalogue must live as long as the core can call
    // OnAfterFitField.
    auto append = [this, catalogue] {
        const TExpressionBuilSync::Content c = catalogue->Snapshot();
        m_core.FieldProposal.ItemList += c.DisplayList;
        m_core.FieldProposal.InsertList += c.InsertList;
    };
    m_core.OnAfterFitField = append;
    // Adds the functions to the field list as it stands now; the callback covers the later
    // refills.
    append();
}

// ---- Positions ----

int TSynMemoSQL::bytePos(int offset) const
{
    auto* self = const_cast<TSynMemoSQL*>(this);
    if (offset <= 0)
        return 0;
    const long end = self->SendScintilla(SCI_GETLENGTH);
    const long chars = self->SendScintilla(SCI_COUNTCHARACTERS, 0L, end);
    // Offsets at or past the end are pinned to the end, because SCI_POSITIONRELATIVE answers 0 for
    // a position outside the document and the caret would jump to the start.
    if (offset >= chars)
        return int(end);
    return int(self->SendScintilla(SCI_POSITIONRELATIVE, 0L, long(offset)));
}

int TSynMemoSQL::CaretOffset() const
{
    auto* self = const_cast<TSynMemoSQL*>(this);
    const long pos = self->SendScintilla(SCI_GETCURRENTPOS);
    // The reverse of bytePos: the characters between the start of the document and the caret's
    // byte position are counted.
    return int(self->SendScintilla(SCI_COUNTCHARACTERS, 0L, pos));
}

void TSynMemoSQL::SetCaretOffset(int offset)
{
    SendScintilla(SCI_GOTOPOS, long(bytePos(offset)));
}

void TSynMemoSQL::SelectOffsets(int start, int length)
{
    // The anchor goes to start and the caret to the end of the range; a length of 0 just places
    // the caret.
    SendScintilla(SCI_SETSEL, long(bytePos(start)), long(bytePos(start + length)));
}

void TSynMemoSQL::ReplaceSelection(const QString& text)
{
    replaceSelectedText(text);
}

QString TSynMemoSQL::caretLine(int* caretInLine) const
{
    int line = 0;
    int index = 0;
    getCursorPosition(&line, &index);
    QString t = text(line);
    // index counts characters in a UTF-8 document.
    *caretInLine = index;
    // text(line) includes the line's end characters, one or two of them, and the core is to see
    // the bare line.
    while (t.endsWith(QLatin1Char('\n')) || t.endsWith(QLatin1Char('\r')))
        t.chop(1);
    return t;
}

// ---- Keys ----

void TSynMemoSQL::keyPressEvent(QKeyEvent* e)
{
    const int key = e->key();
    // Keypad keys carry a modifier of their own, which is ignored here. With Shift, Ctrl or Alt
    // held, the function keys below are not taken and go on to the normal handling.
    const bool plain = (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain) {
        switch (key) {
        case Qt::Key_F3:
            // The key is consumed even without a linked bar, so it never reaches the editor's own
            // key handling.
            if (BarraSQL)
                BarraSQL->FindNext();
            return;
        case Qt::Key_F4:
            if (BarraSQL)
                BarraSQL->FindPrior();
            return;
        case Qt::Key_F9:
            ChooseDate();
            return;
        case Qt::Key_F11:
            // Stays set while the list is open and is cleared by CloseList, so it must be set
            // before each forced opening.
            m_core.ForceProposal = true;
            ShowTableList();
            return;
        case Qt::Key_F12:
            m_core.ForceProposal = true;
            // The refill comes before the opening, and the callback after the refill, so that the
            // additions made by the callback are in the list when it is shown.
            if (m_core.FitOnF12) {
                m_core.UpdateFiels();
                if (m_core.OnAfterFitField)
                    m_core.OnAfterFitField();
            }
            ShowFieldList();
            return;
        default:
            break;
        }
    }

    // While a list is open, keys that move or choose in it are consumed here. Those that close it
    // with a typed character fall through to the editor below, so the character still lands in the
    // text.
    if (IsListOpen()) {
        switch (key) {
        case Qt::Key_Up:
            m_popup->MoveSelection(-1);
            return;
        case Qt::Key_Down:
            m_popup->MoveSelection(1);
            return;
        case Qt::Key_PageUp:
            m_popup->MoveSelection(-8);
            return;
        case Qt::Key_PageDown:
            m_popup->MoveSelection(8);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
            complete();
            return;
        case Qt::Key_Escape:
            CloseList();
            return;
        case Qt::Key_Backspace:
            QsciScintilla::keyPressEvent(e);
            // The editor deletes first, then the caret is compared. With a list started at offset
            // 7, deleting back to 7 leaves it open with an empty filter; one more Backspace puts
            // the caret at 6 and closes it.
            if (CaretOffset() < m_listStart)
                CloseList();
            else
                refilter();
            return;
        default:
            break;
        }
        const QString typed = e->text();
        if (typed.size() == 1 && typed[0].isPrint()) {
            const QChar c = typed[0];
            const bool fieldList = m_openList == ListKind::Field;
            // The two lists end differently: a blank closes the field list without completing,
            // while in the table list a blank is the character that completes.
            if (fieldList && closesFieldList(c)) {
                CloseList();
            } else if (fieldList ? QStringView(u".,").contains(c) : c == QLatin1Char(' ')) {
                // An end-of-token character completes with the highlighted item once the
                // user has typed part of a name; otherwise it is just typed.
                if (CaretOffset() > m_listStart && m_popup->VisibleCount() > 0)
                    complete();
                else
                    CloseList();
            } else {
                // Part of a name: it must be in the text before refilter reads the prefix, and the
                // return keeps it from touching the trigger timers.
                QsciScintilla::keyPressEvent(e);
                refilter();
                return;
            }
        } else if (!typed.isEmpty() || key == Qt::Key_Left || key == Qt::Key_Right
            || key == Qt::Key_Home || key == Qt::Key_End) {
            // Reached by control characters such as Delete and by the keys that move the caret off
            // the prefix. A modifier pressed alone has no text and leaves the list open.
            CloseList();
        }
    }

    // After a completing character this types it behind the inserted name: "cu" completed to
    // "customer" by a dot becomes "customer.", and the dot then starts the field timer below.
    QsciScintilla::keyPressEvent(e);

    // A trigger character starts its list's timer; any other character typed before the
    // timer fires stops it, so the list only opens when the user pauses after the trigger.
    const QString typed = e->text();
    if (typed.size() == 1 && typed[0].isPrint()) {
        const QChar c = typed[0];
        if (c == QLatin1Char(' '))
            m_tableTimer->start();
        else
            m_tableTimer->stop();
        // The timers are handled separately, so "(" stops the table timer and starts the field
        // timer. Control characters change neither.
        if (QStringView(u",([.{ ").contains(c))
            m_fieldTimer->start();
        else
            m_fieldTimer->stop();
    }
}

void TSynMemoSQL::focusInEvent(QFocusEvent* e)
{
    QsciScintilla::focusInEvent(e);
    // The first entry fills the lists from the links, once per control (deferred while
    // DisableAutoFit is set).
    if (m_enterHooked && m_core.SynMemoEnter())
        m_enterHooked = false;
}

void TSynMemoSQL::showEvent(QShowEvent* e)
{
    QsciScintilla::showEvent(e);
    ApplyColorManager();
}

// ---- Lists ----

CompletionPopup* TSynMemoSQL::Popup() const
{
    return m_popup;
}

bool TSynMemoSQL::IsListOpen() const
{
    // Both conditions count: the popup can be hidden or deleted without CloseList having reset
    // m_openList.
    return m_popup && m_popup->isVisible() && m_openList != ListKind::None;
}

void TSynMemoSQL::ShowTableList()
{
    openList(ListKind::Table);
}

void TSynMemoSQL::ShowFieldList()
{
    openList(ListKind::Field);
}

void TSynMemoSQL::openList(ListKind kind)
{
    QWidget* host = window();
    // The popup is a child of the host window, so an editor moved to another window needs a new
    // one. If the old host was deleted, the QPointer is already null and the delete does nothing.
    if (!m_popup || m_popup->parentWidget() != host) {
        delete m_popup;
        m_popup = new CompletionPopup(host);
        connect(m_popup, &CompletionPopup::itemActivated, this, &TSynMemoSQL::complete);
    }
    const int caret = CaretOffset();
    const QString all = text();
    // Finds the start of the name at the caret. In "SELECT cust" with the caret at 11, the walk
    // stops at the blank and gives 7, so "cust" becomes the first filter and is later replaced by
    // the choice.
    m_listStart = caret;
    while (m_listStart > 0 && isIdentChar(all[m_listStart - 1]))
        --m_listStart;
    const long pos = bytePos(m_listStart);
    const int x = int(SendScintilla(SCI_POINTXFROMPOSITION, 0L, pos));
    const int y = int(SendScintilla(SCI_POINTYFROMPOSITION, 0L, pos));
    const int lineHeight = int(SendScintilla(SCI_TEXTHEIGHT, 0L));
    // The editor reports the point relative to its viewport, while the popup is placed in host
    // coordinates. Adding the line height puts it under the line, aligned with the start of the
    // name.
    const QPoint at = viewport()->mapTo(host, QPoint(x, y + lineHeight));
    m_openList = kind;
    m_popup->Open(kind == ListKind::Table ? m_core.TableProposal : m_core.FieldProposal, at,
        kind == ListKind::Field ? 550 : 0);
    // Has to follow both the assignment of m_openList and Open, since refilter returns at once
    // while IsListOpen is false.
    refilter();
}

void TSynMemoSQL::refilter()
{
    if (!IsListOpen())
        return;
    const int caret = CaretOffset();
    const QString prefix = text().mid(m_listStart, std::max(0, caret - m_listStart));
    // A typed prefix that matches nothing closes the list, but an empty prefix leaves it open even
    // when it holds no items.
    if (m_popup->SetFilter(prefix) == 0 && !prefix.isEmpty())
        CloseList();
}

void TSynMemoSQL::CloseList()
{
    if (m_popup)
        m_popup->hide();
    // m_listStart is left as it is, because complete() still needs it after closing.
    m_openList = ListKind::None;
    m_core.ForceProposal = false;
}

void TSynMemoSQL::complete()
{
    if (!IsListOpen())
        return;
    QString insert;
    // With no item to insert, the key that asked for completion merely closes the list.
    if (!m_popup->CurrentInsert(insert)) {
        CloseList();
        return;
    }
    // Kind, caret and text are all taken before CloseList, which resets m_openList and
    // ForceProposal.
    const ListKind kind = m_openList;
    const int caret = CaretOffset();
    const QString written
        = kind == ListKind::Table ? m_core.TableCompletion(insert) : m_core.FieldCompletion(insert);
    CloseList();
    // Selects the typed prefix so that the insertion overwrites it. With "SELECT cu" the start is
    // 7 and the caret 9, so the two characters "cu" are replaced.
    SelectOffsets(m_listStart, caret - m_listStart);
    ReplaceSelection(written);
    if (kind == ListKind::Table)
        m_core.AfterTableCompletion(written);
    else
        afterFieldInsert(written);
}

void TSynMemoSQL::afterFieldInsert(const QString& inserted)
{
    // Called after the insertion, so the core sees the new text and the caret behind it. Its
    // answer is a relative move: columns of -1 would put the caret one character back.
    const TSynMemoSQLCore::CaretMove move
        = m_core.AfterFieldCompletion(inserted, text(), CaretOffset());
    if (move.columns != 0)
        SetCaretOffset(CaretOffset() + move.columns);
    m_core.BracketFunction = false;
    if (move.reopen) {
        // The list is reopened through the timer rather than directly, so the key press now being
        // handled ends first. The property makes the timer open the list even if the core declines
        // the line.
        m_fieldTimer->setProperty("reopen", true);
        m_fieldTimer->start();
    }
}

// ---- Date ----

void TSynMemoSQL::ChooseDate()
{
    Tchoosedate dlg(window());
    // Without a handler the confirmed date is dropped and the text stays untouched, since the
    // control itself does not know how to write a date.
    if (dlg.exec() != QDialog::Accepted || !OnChooseDate)
        return;
    QString sql;
    OnChooseDate(this, dlg.Date(), sql);
    ReplaceSelection(sql);
}

// ---- Menu ----

QMenu* TSynMemoSQL::CommandMenu()
{
    // Built once and kept as a child of the editor; the states below are set again at each call,
    // so callers should fetch the menu anew before showing it.
    if (!m_menu) {
        m_menu = new QMenu(this);
        for (int tag = 0; tag < 11; ++tag) {
            QAction* a = m_menu->addAction(menuCaption(tag));
            a->setData(tag);
            if (tag == 9 || tag == 10) {
                a->setShortcut(QKeySequence(tag == 9 ? Qt::Key_F11 : Qt::Key_F12));
                // Ties the shortcut to the menu widget: the key is displayed beside the entry, but
                // F11 and F12 pressed in the editor still arrive in keyPressEvent.
                a->setShortcutContext(Qt::WidgetShortcut);
            }
            connect(a, &QAction::triggered, this, [this, tag] { MenuProcess(tag); });
        }
    }
    const QList<QAction*> items = m_menu->actions();
    const bool hasText = length() > 0;
    const bool hasSel = hasSelectedText();
    const bool canPaste = !isReadOnly() && !QApplication::clipboard()->text().isEmpty();
    const bool linked = m_core.Importer != nullptr;
    items[0]->setEnabled(hasSel);
    items[1]->setEnabled(hasSel);
    items[2]->setEnabled(canPaste);
    items[3]->setEnabled(!isReadOnly() && isUndoAvailable());
    items[4]->setEnabled(!isReadOnly() && isRedoAvailable());
    items[5]->setEnabled(hasText);
    items[6]->setEnabled(BarraSQL && hasText);
    items[7]->setEnabled(BarraSQL && hasText);
    items[8]->setEnabled(hasText);
    // The list commands are hidden rather than greyed when no importer is linked.
    items[9]->setVisible(linked);
    items[10]->setVisible(linked);
    return m_menu;
}

void TSynMemoSQL::ShowPopupMenu(const QPoint& globalPos)
{
    CommandMenu()->popup(globalPos);
}

void TSynMemoSQL::contextMenuEvent(QContextMenuEvent* e)
{
    ShowPopupMenu(e->globalPos());
    e->accept();
}

void TSynMemoSQL::MenuProcess(int tag)
{
    switch (tag) {
    case 0:
        copy();
        break;
    case 1:
        cut();
        break;
    case 2:
        paste();
        break;
    case 3:
        undo();
        break;
    case 4:
        redo();
        break;
    case 5:
        selectAll();
        break;
    case 6:
        if (BarraSQL)
            BarraSQL->Replace();
        break;
    case 7:
        if (BarraSQL)
            BarraSQL->Find();
        break;
    case 8:
        // Through the bar when there is one, so its button shows the state.
        if (BarraSQL && BarraSQL->SynMemo() == this)
            BarraSQL->ToolClick(8);
        else
            TBarraSQL::ToggleSpecialChars(this);
        break;
    case 9: {
        // Sends the key itself instead of calling ShowTableList, so that ForceProposal is set just
        // as for a real F11. The F12 entry likewise gets the optional refill of the fields.
        QKeyEvent f11(QEvent::KeyPress, Qt::Key_F11, Qt::NoModifier);
        keyPressEvent(&f11);
        break;
    }
    case 10: {
        QKeyEvent f12(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
        keyPressEvent(&f12);
        break;
    }
    default:
        break;
    }
}

// ---- Brackets and colours ----

void TSynMemoSQL::updateBrackets()
{
    // Cleared first, so HighlightedBrackets reports none for a document or while text is selected.
    m_brackets = {};
    // A document's brackets are the editor's to match (SetHighlighter).
    if (m_docLexer)
        return;
    if (!hasSelectedText())
        m_brackets = TSynMemoSQLCore::BracketsAt(m_lexer->Rules(), text(), CaretOffset());
    if (m_brackets.pos < 0)
        SendScintilla(SCI_BRACEHIGHLIGHT, -1L, -1L);
    else
        SendScintilla(SCI_BRACEHIGHLIGHT, long(bytePos(m_brackets.pos)),
            m_brackets.match < 0 ? -1L : long(bytePos(m_brackets.match)));
}

void TSynMemoSQL::ApplyColorManager()
{
    const QColor paper = palette().color(QPalette::Base);
    const QColor ink = palette().color(QPalette::Text);
    // The order matters: the lexer's colours are reset, the palette gives the base, the manager
    // overrides single styles and the readability pass comes last, over whatever was chosen. It
    // runs at each show and after a change of highlighter.
    m_lexer->ResetColors();
    m_lexer->setDefaultPaper(paper);
    m_lexer->setPaper(paper, -1);
    m_lexer->setColor(ink, SqlLexer::Default);
    setMarginsBackgroundColor(paper);
    setMarginsForegroundColor(ink);
    if (m_docLexer) {
        applyDocumentColours(paper, ink);
        return;
    }
    if (TColorManager* cm = findColorManager()) {
        m_lexer->setColor(editorColor(cm->StyleIdentifierAttriForeground), SqlLexer::Identifier);
        m_lexer->setColor(editorColor(cm->StyleSymbolAttributeForeground), SqlLexer::Symbol);
        m_lexer->setColor(editorColor(cm->StyleStringAttriForeground), SqlLexer::String);
    }
    // Every token stays readable on this editor's paper, whatever the style's colours were
    // chosen for (the dark style's aqua names on a light editor were all but invisible).
    for (int s = 0; s < SqlLexer::StyleCount; ++s)
        m_lexer->setColor(plat::readableInk(m_lexer->color(s), paper), s);
}

// ---- JSON and XML documents ----

QsciLexer* TSynMemoSQL::ActiveLexer() const
{
    return m_docLexer ? m_docLexer : static_cast<QsciLexer*>(m_lexer);
}

void TSynMemoSQL::SetHighlighter(Highlighter highlighter)
{
    // Asking for the highlighter already in use changes nothing, and the colours are not applied
    // again either.
    if (highlighter == m_highlighter)
        return;
    m_highlighter = highlighter;
    // The old lexer is still attached to the editor here, so it is deleted only after setLexer has
    // put another in its place.
    QsciLexer* old = m_docLexer;
    m_docLexer = nullptr;
    if (highlighter == Highlighter::Json)
        m_docLexer = new QsciLexerJSON(this);
    else if (highlighter == Highlighter::Xml)
        m_docLexer = new QsciLexerXML(this);
    if (m_docLexer) {
        m_docLexer->setDefaultFont(m_lexer->defaultFont());
        m_docLexer->setFont(m_lexer->defaultFont(), -1);
        setLexer(m_docLexer);
        // Removes the pair marked by the core, since updateBrackets returns early from now on and
        // would leave it on screen.
        SendScintilla(SCI_BRACEHIGHLIGHT, -1L, -1L);
        setBraceMatching(SloppyBraceMatch);
    } else {
        setLexer(m_lexer);
        setBraceMatching(NoBraceMatch);
    }
    delete old;
    // Comes last because it chooses between SQL and document colours by m_docLexer.
    ApplyColorManager();
}

void TSynMemoSQL::applyDocumentColours(const QColor& paper, const QColor& ink)
{
    QsciLexer& lx = *m_docLexer;
    const bool json = m_highlighter == Highlighter::Json;
    lx.setDefaultPaper(paper);
    lx.setPaper(paper, -1);
    lx.setDefaultColor(ink);
    const QList<int> values = json ? QList<int> { QsciLexerJSON::String, QsciLexerJSON::Number }
                                   : QList<int> { QsciLexerXML::Default };
    // The document lexers have a colour of their own for each style, which the default colour does
    // not replace, so the value styles are set one by one. On a style that is not dark they keep
    // this ink.
    for (int s : values)
        lx.setColor(ink, s);
    if (TColorManager* cm = findColorManager()) {
        // Values (texts) in a pale blue and, in XML, entities in teal on the dark style; names,
        // symbols and words (elements) as the style's manager gives them.
        if (cm->Dark) {
            for (int s : values)
                lx.setColor(editorColor(0x00F0CAA6), s);
            if (!json)
                lx.setColor(editorColor(0x00008080), QsciLexerXML::Entity);
        }
        const QColor names = editorColor(cm->StyleIdentifierAttriForeground);
        const QColor symbols = editorColor(cm->StyleSymbolAttributeForeground);
        const QColor words = editorColor(cm->StyleStringAttriForeground);
        if (json) {
            lx.setColor(names, QsciLexerJSON::Property);
            lx.setColor(symbols, QsciLexerJSON::Operator);
            lx.setColor(words, QsciLexerJSON::Keyword);
        } else {
            // The lexer tells tags and attributes it does not know apart: XML has none it knows.
            for (int s : { int(QsciLexerXML::Attribute), int(QsciLexerXML::UnknownAttribute) })
                lx.setColor(names, s);
            for (int s : { int(QsciLexerXML::OtherInTag), int(QsciLexerXML::XMLTagEnd) })
                lx.setColor(symbols, s);
            for (int s : { int(QsciLexerXML::Tag), int(QsciLexerXML::UnknownTag) })
                lx.setColor(words, s);
        }
    }
    // Every style stays readable on this editor's paper.
    for (int s = 0; s < 128; ++s)
        if (!lx.description(s).isEmpty())
            lx.setColor(plat::readableInk(lx.color(s), paper), s);
}
