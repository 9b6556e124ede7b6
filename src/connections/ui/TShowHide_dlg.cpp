/*
 * Shows a searchable check list of fields whose ticks live in the Items model until the user
 * confirms. The constructor fills the model from the core; the two confirming buttons turn it back
 * into core items with coreItems, pass them on and close the dialog, while cancelling passes
 * nothing. Model rows keep the order of the core's list, so a row number means the same field in
 * the view, in the search and in the confirmed list.
 */
#include "connections/ui/TShowHide_dlg.h"

#include "connections/core/TShowHideCore.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

using plat::txt;

namespace {

// The glyphs of the two speed buttons: a ticked and an empty box.
QIcon boxIcon(bool ticked, const QColor& ink)
{
    // The box runs from 2.5 to 15.5 in an 18 pixel square, which leaves a margin for the pen. The
    // half-pixel corners put thin lines on pixel centres. The tick is drawn afterwards with a
    // thicker pen, over the empty box.
    QPixmap pix(18, 18);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, 1.4));
    p.drawRect(QRectF(2.5, 2.5, 13, 13));
    if (ticked) {
        p.setPen(QPen(ink, 2));
        p.drawPolyline(QPolygonF({ QPointF(5, 9), QPointF(8, 12.5), QPointF(13.5, 5.5) }));
    }
    return QIcon(pix);
}

std::vector<TShowHideCore::Item> coreItems(const QStandardItemModel& model)
{
    std::vector<TShowHideCore::Item> out;
    // The rows are read in model order and none is skipped, so an index into the result is also a
    // model row; SearchBox1Change depends on this.
    for (int r = 0; r < model.rowCount(); ++r)
        out.push_back({ model.item(r)->text(), model.item(r)->checkState() == Qt::Checked });
    return out;
}

} // namespace

TShowHide_dlg::TShowHide_dlg(TImporter& importer, QWidget* parent)
    : QDialog(parent)
    , m_core(std::make_unique<TShowHideCore>(importer))
{
    setObjectName(QStringLiteral("TShowHide_dlg"));
    setWindowTitle(m_core->Caption());
    // The icons are painted once with the text colour the palette has at this moment, so they
    // match the theme in use when the dialog is built.
    const QColor ink = palette().color(QPalette::WindowText);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setIcon(boxIcon(true, ink));
    SpeedButton1->setToolTip(txt("TShowHide_dlg.CheckAll", "Seleziona tutti"));
    SpeedButton2 = new QToolButton(this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setIcon(boxIcon(false, ink));
    SpeedButton2->setToolTip(txt("TShowHide_dlg.UncheckAll", "Deseleziona tutti"));
    SearchBox1 = new QLineEdit(this);
    SearchBox1->setObjectName(QStringLiteral("SearchBox1"));
    SearchBox1->setPlaceholderText(plat::txt("TShowHide_dlg_FindField", "Find Field"));
    SearchBox1->setClearButtonEnabled(true);

    Items = new QStandardItemModel(this);
    for (const TShowHideCore::Item& item : m_core->Items()) {
        auto* row = new QStandardItem(item.name);
        row->setCheckable(true);
        // Only the tick may change: the name goes back to the core as the row's text, so an edited
        // name would no longer match its field.
        row->setEditable(false);
        row->setCheckState(item.checked ? Qt::Checked : Qt::Unchecked);
        Items->appendRow(row);
    }
    CheckListBox1 = new QListView(this);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    CheckListBox1->setModel(Items);
    CheckListBox1->setUniformItemSizes(true);

    Button1 = new QPushButton(txt("TShowHide_dlg.Button1", "Conferma"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(txt("TShowHide_dlg.Button2", "Conferma come regola"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button3 = new QPushButton(txt("TShowHide_dlg.Button3", "Annulla"), this);
    Button3->setObjectName(QStringLiteral("Button3"));

    auto* bar = new QHBoxLayout;
    bar->addWidget(SpeedButton1);
    bar->addWidget(SpeedButton2);
    bar->addWidget(SearchBox1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);
    auto* root = new QVBoxLayout(this);
    root->addLayout(bar);
    root->addWidget(CheckListBox1, 1);
    root->addLayout(buttons);

    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButtonClick(0); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButtonClick(1); });
    connect(SearchBox1, &QLineEdit::textChanged, this, &TShowHide_dlg::SearchBox1Change);
    connect(Button1, &QPushButton::clicked, this, [this] {
        // The ticks are taken from the model at the moment of the click, whatever row the search
        // has selected, and are handed over before accept() ends the dialog.
        m_core->Confirm(coreItems(*Items));
        accept();
    });
    connect(Button2, &QPushButton::clicked, this, [this] {
        m_core->ConfirmAsRule(coreItems(*Items));
        accept();
    });
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 460);
}

// Defined where TShowHideCore is a complete type, which the unique_ptr needs in order to delete
// it.
TShowHide_dlg::~TShowHide_dlg() = default;

void TShowHide_dlg::SpeedButtonClick(int tag)
{
    const Qt::CheckState state = tag == 0 ? Qt::Checked : Qt::Unchecked;
    // Signals are held back so that a long list does not repaint once per row. The view then hears
    // nothing of the new ticks, and the single dataChanged below, from the first row to the last,
    // tells it. With no rows there is no valid index to send, hence the test.
    Items->blockSignals(true);
    for (int r = 0; r < Items->rowCount(); ++r)
        Items->item(r)->setCheckState(state);
    Items->blockSignals(false);
    if (Items->rowCount() > 0)
        emit Items->dataChanged(Items->index(0, 0), Items->index(Items->rowCount() - 1, 0));
}

void TShowHide_dlg::SearchBox1Change()
{
    // A negative result means that no name matches, and the selection is dropped so that
    // SelectedRow gives -1. Otherwise the found row becomes both current and selected, and is
    // scrolled into view. The ticks are not touched in either case.
    const int row = TShowHideCore::Search(coreItems(*Items), SearchBox1->text());
    if (row < 0) {
        CheckListBox1->selectionModel()->clear();
    } else {
        const QModelIndex index = Items->index(row, 0);
        CheckListBox1->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect);
        CheckListBox1->scrollTo(index);
    }
    CheckListBox1->viewport()->update();
}

int TShowHide_dlg::SelectedRow() const
{
    // Reads the selection and not the current index. The view keeps its default single selection,
    // so the first entry is the one there is.
    const QModelIndexList rows = CheckListBox1->selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}
