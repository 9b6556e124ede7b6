/*
 * Builds a dialog where a list of fields is put in order and joined either with a separator text
 * or with one format string. The opener fills the list with SetItems, may call SetSingle for the
 * one-field form, and reads the controls once the dialog is accepted. A private delegate paints
 * the rows, asking the rule helpers in separatordlg which side an entry belongs to and what type
 * its field has. The same helpers decide the moves and whether the entries can be confirmed, so
 * the methods here mostly carry values between them and the widgets. Typing a format hides the
 * separator, and confirming with a format empties it.
 */
#include "rules/ui/TSeparator_DLG.h"

#include "platform/db/Field.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ReadableInk.h"
#include "project/core/TImportManager.h"
#include "rules/core/TSeparatorDlgCore.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using plat::txt;

namespace {

// Unpacks a colour that holds red in its lowest byte, then green, then blue. For example 0xFF8000
// gives red 0, green 128 and blue 255; bits above the low 24 are ignored.
QColor colourOf(plat::TColor c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// Each entry with its field's type beside it; entries of the destination in the project's
// destination colour.
class EntryDelegate : public QStyledItemDelegate {
public:
    // The dialog is also the delegate's parent and so deletes it, which is needed because an item
    // view doesn't take ownership of its delegate.
    EntryDelegate(TSeparator_DLG& dlg)
        : QStyledItemDelegate(&dlg)
        , m_dlg(dlg)
    {
    }

    // Draws the whole row without calling the base class, so the background, the selection and
    // both texts have to be handled here. The project is looked up through the dialog at each
    // paint, so ImportManager can be set after the list is filled; while it is null only the plain
    // entry text appears.
    void paint(
        QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // A row that merely has the focus is painted like a selected one, so the current entry
        // stands out in either state.
        const bool marked = option.state & (QStyle::State_Selected | QStyle::State_HasFocus);
        const QPalette& pal = option.palette;
        const QColor background = marked ? pal.highlight().color() : pal.base().color();
        p->fillRect(option.rect, background);
        const QString text = index.data().toString();
        QColor ink = pal.color(QPalette::Text);
        // The project's colours keep their hue, as dark (or light) as the row needs.
        if (m_dlg.ImportManager && separatordlg::isDestinationEntry(text))
            ink = plat::readableInk(
                colourOf(m_dlg.ImportManager->ColorFontDestinazione), background);
        // This comes after the destination colour on purpose: on a marked row the palette's
        // highlighted ink replaces it.
        if (marked)
            ink = pal.color(QPalette::HighlightedText);
        // The view uses one painter for all its rows, so the pen and font set below must be undone
        // before the next row is drawn.
        p->save();
        p->setPen(ink);
        p->setFont(option.font);
        QRect r = option.rect.adjusted(2, 0, 0, 0);
        p->drawText(r, Qt::AlignLeft | Qt::AlignVCenter, text);
        if (m_dlg.ImportManager) {
            if (const plat::Field* f = separatordlg::entryField(*m_dlg.ImportManager, text)) {
                QFont italic = option.font;
                italic.setItalic(true);
                p->setFont(italic);
                p->setPen(marked ? pal.color(QPalette::HighlightedText)
                                 : plat::readableInk(pal.color(QPalette::Highlight), background));
                // The width is measured in the upright font because the entry text was drawn with
                // it. With the row at x = 0 and a text 60 pixels wide, the type starts at 2 + 60 +
                // 34 = 96.
                r.setLeft(r.left() + QFontMetrics(option.font).horizontalAdvance(text) + 34);
                p->drawText(r, Qt::AlignLeft | Qt::AlignVCenter, separatordlg::typeText(*f));
            }
        }
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // Only the height is replaced, by that of one text line but at least 13 pixels, since
        // paint puts the entry and its type on a single line.
        s.setHeight(std::max(13, QFontMetrics(option.font).height()));
        return s;
    }

private:
    // Held by reference, which is sound because the dialog owns the delegate and outlives it.
    TSeparator_DLG& m_dlg;
};

// The parent owns the box returned; the object name lets it be found or styled by name.
QCheckBox* separatorCheck(const char* name, const QString& caption, QWidget* parent)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

// The icon comes from the parent's style, so the parent can't be null here. An empty hint leaves
// the button without a tooltip.
QToolButton* tool(
    const char* name, QStyle::StandardPixmap icon, const QString& hint, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolTip(hint);
    return b;
}

} // namespace

// Creates the controls first, then the layout, and connects the signals last, so none of the
// initial values set on the way runs a handler. The separator's visibility isn't settled here but
// in showEvent.
TSeparator_DLG::TSeparator_DLG(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Separator_DLG"));
    setWindowTitle(txt("SEP_Caption", "Seleziona separatore"));
    setModal(true);

    auto* order = new QLabel(txt("SEP_Ordine", "Ordine"), this);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setItemDelegate(new EntryDelegate(*this));
    BtnSu = tool("BtnSu", QStyle::SP_ArrowUp, QString(), this);
    BtnGiu = tool("BtnGiu", QStyle::SP_ArrowDown, QString(), this);
    BtnElimina
        = tool("BtnElimina", QStyle::SP_TrashIcon, txt("SEP_Del", "Elimina regola attiva"), this);

    LabelSep = new QLabel(txt("SEP_Label", "Sepera i campi con il simbolo"), this);
    Edit1 = new QLineEdit(QStringLiteral("-"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaximumWidth(80);
    auto* formatLabel = new QLabel(txt("SEP_Format", "Formattazione"), this);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // Being editable, the box accepts a format typed by hand, and its current text is what the
    // rest of the dialog reads.
    ComboBox1->setEditable(true);
    ComboBox1->lineEdit()->setPlaceholderText(txt("SEP_FormatHint",
        "%s(string) %n(Number)%m(Money)%d(Decimal) %8.8d(Decimal 8 cifre con zeri)"));
    auto* syntax = new QLabel(QStringLiteral("%[Index:][-][Width][.Precision]Type"), this);
    BtnHelp = new QPushButton(QStringLiteral(".."), this);
    BtnHelp->setObjectName(QStringLiteral("BtnHelp"));
    BtnHelp->setMaximumWidth(30);

    cboVuoto = separatorCheck(
        "cboVuoto", txt("SEP_Vuoto", "Aggiorna solo se campo destinazione vuoto"), this);
    cboTrim
        = separatorCheck("cboTrim", txt("SEP_Trim", "Elimina spazi inizio/fine campi testo"), this);
    CheckBox1
        = separatorCheck("CheckBox1", txt("SEP_Inverti", "Inverti ORIGINE e DESTINAZIONE"), this);
    CheckBox2 = separatorCheck("CheckBox2",
        txt("SEP_Ignora", "Ignora regola per progetto di aggiornamento destinazione"), this);
    cboAppend
        = separatorCheck("cboAppend", txt("SEP_Append", "Aggiungi al contenuto del campo "), this);
    cboPosponi = separatorCheck(
        "cboPosponi", txt("SEP_Anteponi", "Anteponi al contenuto del campo "), this);
    auto* ctrl = new QLabel(txt("SEP_Ctrl", "CTRL trascina APPEND"), this);

    BtnConferma = new QPushButton(txt("SEP_Conferma", "Conferma"), this);
    BtnConferma->setObjectName(QStringLiteral("BtnConferma"));
    BtnConferma->setDefault(true);
    BtnAnnulla = new QPushButton(txt("SEP_Annulla", "Annulla"), this);
    BtnAnnulla->setObjectName(QStringLiteral("BtnAnnulla"));

    // The help panel is a child of the dialog but is left out of the grid, so it can float above
    // the other controls. It has to fill its own background or they would show through, and it
    // stays hidden until BtnHelp is clicked.
    PanelHelp = new QWidget(this);
    PanelHelp->setObjectName(QStringLiteral("PanelHelp"));
    PanelHelp->setAutoFillBackground(true);
    auto* helpCol = new QVBoxLayout(PanelHelp);
    auto* help = new QPlainTextEdit(PanelHelp);
    help->setReadOnly(true);
    help->setPlainText(txt("SEP_Help",
        "%[Index:][-][Width][.Precision]Type\n\n"
        "%      inizio dello specificatore\n"
        "Index: indice dell'argomento, da 0, seguito da \":\" (facoltativo)\n"
        "-      allinea a sinistra (facoltativo)\n"
        "Width  larghezza minima (facoltativa)\n"
        ".Precision  cifre o caratteri (facoltativa)\n"
        "Type   s testo, d intero, n numero, m valuta, f decimale, e esponenziale, "
        "g generale, x esadecimale\n"
        "%%     il carattere %"));
    BtnChiudi = new QPushButton(txt("SEP_Chiudi", "Chiudi"), PanelHelp);
    BtnChiudi->setObjectName(QStringLiteral("BtnChiudi"));
    helpCol->addWidget(help, 1);
    helpCol->addWidget(BtnChiudi, 0, Qt::AlignRight);
    PanelHelp->hide();

    auto* grid = new QGridLayout(this);
    auto* listCol = new QVBoxLayout;
    listCol->addWidget(order);
    listCol->addWidget(ListBox1, 1);
    grid->addLayout(listCol, 0, 0, 3, 1);
    auto* moves = new QVBoxLayout;
    moves->addWidget(BtnSu);
    moves->addWidget(BtnGiu);
    moves->addWidget(BtnElimina);
    moves->addStretch();
    grid->addLayout(moves, 0, 1, 3, 1);
    auto* right = new QVBoxLayout;
    auto* sep = new QHBoxLayout;
    sep->addWidget(LabelSep);
    sep->addWidget(Edit1);
    sep->addStretch();
    right->addLayout(sep);
    right->addWidget(formatLabel);
    auto* format = new QHBoxLayout;
    format->addWidget(ComboBox1, 1);
    format->addWidget(BtnHelp);
    right->addLayout(format);
    right->addWidget(syntax);
    for (QCheckBox* c : { cboVuoto, cboTrim, CheckBox1, CheckBox2, cboAppend, cboPosponi })
        right->addWidget(c);
    right->addWidget(ctrl);
    right->addStretch();
    grid->addLayout(right, 0, 2, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnConferma);
    buttons->addWidget(BtnAnnulla);
    grid->addLayout(buttons, 3, 0, 1, 3);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);

    connect(BtnSu, &QToolButton::clicked, this, &TSeparator_DLG::SuClick);
    connect(BtnGiu, &QToolButton::clicked, this, &TSeparator_DLG::GiuClick);
    connect(BtnElimina, &QToolButton::clicked, this, &TSeparator_DLG::EliminaClick);
    connect(BtnConferma, &QPushButton::clicked, this, &TSeparator_DLG::ConfermaClick);
    connect(BtnAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    connect(ComboBox1, &QComboBox::editTextChanged, this, [this] { formatEdited(); });
    connect(BtnHelp, &QPushButton::clicked, this, [this] {
        // Outside a layout the panel keeps its old geometry when the dialog is resized, so it is
        // fitted again at each opening. At the initial 620 by 330 it covers 310 by 314 pixels from
        // (8, 8).
        PanelHelp->setGeometry(8, 8, width() / 2, height() - 16);
        PanelHelp->raise();
        PanelHelp->show();
    });
    connect(BtnChiudi, &QPushButton::clicked, PanelHelp, &QWidget::hide);
    // Unticking the box emits toggled again, but with on false, so the second call does nothing
    // and the recursion ends there.
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
        // Origin and destination change places for one field only.
        if (on && ListBox1->count() > 1)
            CheckBox1->setChecked(false);
    });
    resize(620, 330);
}

// Replaces the whole list. Clearing it also drops the current row, so a caller that wants one kept
// must set it afterwards.
void TSeparator_DLG::SetItems(const QStringList& items)
{
    ListBox1->clear();
    ListBox1->addItems(items);
}

// Returns the entries from top to bottom, which is the order the user has given them.
QStringList TSeparator_DLG::Items() const
{
    QStringList out;
    for (int i = 0; i < ListBox1->count(); ++i)
        out << ListBox1->item(i)->text();
    return out;
}

// In single mode only the two move buttons disappear; BtnElimina stays. The flag is one of the two
// inputs of formatEdited, hence the call at the end.
void TSeparator_DLG::SetSingle(bool single)
{
    m_single = single;
    BtnSu->setVisible(!single);
    BtnGiu->setVisible(!single);
    formatEdited();
}

// Brings the separator in line with the mode and the format before the user sees the dialog, even
// when neither has changed since construction.
void TSeparator_DLG::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    formatEdited();
}

// Shows the separator and its label only when several fields are joined and the format is empty.
// With two fields, typing "%s" hides both and deleting it brings them back with their text intact,
// because hiding doesn't clear Edit1.
void TSeparator_DLG::formatEdited()
{
    // The separator stands between fields and gives way to a format.
    const bool shown = !m_single && ComboBox1->currentText().isEmpty();
    LabelSep->setVisible(shown);
    Edit1->setVisible(shown);
}

// Works on a copy of the entries and then rebuilds the list from it. The row returned by the
// helper is selected after the rebuild, since SetItems loses the selection; that lets repeated
// clicks go on moving the same entry.
void TSeparator_DLG::SuClick()
{
    QStringList items = Items();
    const int row = separatordlg::moveUp(items, ListBox1->currentRow());
    SetItems(items);
    ListBox1->setCurrentRow(row);
}

// The counterpart of SuClick, with the same need to select the row after the list has been
// rebuilt.
void TSeparator_DLG::GiuClick()
{
    QStringList items = Items();
    const int row = separatordlg::moveDown(items, ListBox1->currentRow());
    SetItems(items);
    ListBox1->setCurrentRow(row);
}

void TSeparator_DLG::EliminaClick()
{
    const int row = ListBox1->currentRow();
    // takeItem hands ownership of the item to the caller, so it must be deleted here. With no
    // current row the index is -1 and nothing is removed.
    if (row >= 0)
        delete ListBox1->takeItem(row);
}

// Closes the dialog with OK only if the helper finds no objection to the format and the number of
// fields. An empty answer means agreement; otherwise the text is shown and the dialog stays open
// with its entries untouched.
void TSeparator_DLG::ConfermaClick()
{
    const QString format = ComboBox1->currentText();
    const QString why = separatordlg::checkConfirm(format, ListBox1->count());
    if (!why.isEmpty()) {
        plat::Ui::instance().inform(why);
        return;
    }
    // A format takes the place of the separator, so the opener must not find both. The clearing
    // waits until the check has passed, so a refused confirmation doesn't cost the user the
    // separator text.
    if (!format.isEmpty())
        Edit1->clear();
    accept();
}
