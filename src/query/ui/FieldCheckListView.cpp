/*
 * Paints the rows of a table window's field list and keeps the Qt view and the TTableFieldsDlgCore
 * state behind the model in step. The delegate reads a row from the model and draws its
 * background, check box, texts, key mark and rule tags itself. State flows to the view through
 * syncFromState when the model is reset or its data changes, and back through currentChanged and
 * selectionChanged; m_syncing keeps the first direction from setting off the second. A drag
 * carries the list model as its source, so the receiving list can reach the other window's state
 * and hand the drop to it.
 */
#include "query/ui/FieldCheckListView.h"

#include "platform/widgets/KeyIcon.h"
#include "platform/widgets/ListDrag.h"
#include "platform/widgets/ReadableInk.h"
#include "platform/widgets/RowText.h"
#include "query/core/TCheckListBoxFields.h"
#include "query/core/TQueryManagerQV.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>

namespace {

// One field as a table window draws it.
class FieldCheckDelegate : public QStyledItemDelegate {
public:
    FieldCheckDelegate(FieldCheckListView* view)
        : QStyledItemDelegate(view)
        , m_view(view)
    {
    }

    // The height does not depend on the index, as setUniformItemSizes requires: the view measures
    // one row and uses the result for the others. A font taller than kItemHeight makes the rows
    // grow with it.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return { option.rect.width(),
            std::max(option.fontMetrics.height(), int(TTableFieldsDlgCore::kItemHeight)) };
    }

    void paint(
        QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& idx) const override
    {
        // The item is fetched by value for this paint, so nothing drawn here is cached between
        // paints.
        const TCheckListBoxFields::Item it = m_view->fields()->item(idx.row());
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, idx);
        const bool selected = opt.state & QStyle::State_Selected;
        const QPalette& pal = opt.palette;
        const QColor background = selected ? pal.highlight().color()
            : m_view->paintWhite()         ? QColor(Qt::white)
                                           : pal.base().color();
        p->save();
        p->fillRect(opt.rect, background);
        // The check box and the name as the style draws them; the current field in red
        // while the search box has the focus.
        QStyle* style = m_view->style();
        // The text runs from the check box to the row's right edge.
        QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, m_view);
        // The free space at the right is counted from this edge. In a row whose right edge is at
        // 149, the text area ends at 147, the name and the extra text at 129, and the 12-pixel key
        // mark starts at 133.
        text.setRight(opt.rect.right() - 2);
        opt.backgroundBrush = Qt::NoBrush;
        // The text is emptied so that the style draws the check box but not the name, which is
        // drawn below in its own ink. The text rectangle has to be taken before this, while the
        // option still holds the name.
        opt.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, p, m_view);
        const QColor ink = selected ? pal.highlightedText().color() : pal.text().color();
        const QFontMetrics fm(opt.font);
        const int baseline = text.top() + (text.height() - fm.height()) / 2 + fm.ascent();
        // Room is left at the right for the key mark and the tags.
        const int right = text.right() - 18;
        // A search hit is red even on a highlighted row; the extra text and the tags choose their
        // inks separately.
        p->setPen(it.searchHit ? QColor(Qt::red) : ink);
        int x = rowtext::draw(*p, opt.font, text.left(), baseline, right, it.name);
        if (!it.extra.isEmpty()) {
            QFont italic = opt.font;
            italic.setItalic(true);
            p->setPen(selected ? pal.highlightedText().color()
                               : plat::readableInk(pal.highlight().color(), background));
            rowtext::draw(*p, italic, x + 18, baseline, right, it.extra);
        }
        if (it.key)
            listicons::paintKey(
                *p, QRect(text.right() - 14, text.top() + (text.height() - 12) / 2, 12, 12));
        // The tags of the rules, right-aligned one over the other, in map order.
        QFont tagFont = opt.font;
        QColor tagInk = ink;
        // Font and ink carry over from one tag to the next. With a 13-pixel font a first small tag
        // is drawn at 10 pixels and a second at 7, the lower limit; a tag that is neither small
        // nor red takes the ink left by the one before.
        for (const FieldRuleTag& tag : it.tags) {
            tagFont.setBold(true);
            if (tag.Small) {
                // Two points smaller (about three pixels for a font sized in pixels).
                if (tagFont.pixelSize() > 0)
                    tagFont.setPixelSize(std::max(7, tagFont.pixelSize() - 3));
                else
                    tagFont.setPointSizeF(std::max(5.0, tagFont.pointSizeF() - 2));
                tagInk = selected ? pal.highlightedText().color()
                                  : plat::readableInk(pal.highlight().color(), background);
            }
            // Tested after Small, so a tag that is both small and red comes out red.
            if (tag.Red)
                tagInk = plat::readableInk(QColor(Qt::red), background);
            const QFontMetrics tm(tagFont);
            p->setFont(tagFont);
            p->setPen(tagInk);
            // A tag ends where the name's room ends, on the name's own baseline. With that edge at
            // 129, a tag 20 pixels wide starts at 109.
            p->drawText(
                QPoint(text.right() - 18 - tm.horizontalAdvance(tag.Text), baseline), tag.Text);
        }
        p->restore();
    }

private:
    FieldCheckListView* m_view;
};

} // namespace

FieldCheckListView::FieldCheckListView(TCheckListBoxFields* model, QWidget* parent)
    : QListView(parent)
    , m_model(model)
{
    setModel(model);
    setItemDelegate(new FieldCheckDelegate(this));
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setFrameShape(QFrame::NoFrame);
    // Long texts are cut at the row's edge: the window is narrow.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Connected after setModel, so on a reset the view has already dropped its own selection when
    // syncFromState puts the state's back.
    connect(model, &QAbstractItemModel::modelReset, this, &FieldCheckListView::syncFromState);
    connect(model, &QAbstractItemModel::dataChanged, this, &FieldCheckListView::syncFromState);
}

void FieldCheckListView::setPaintWhite(bool on)
{
    m_paintWhite = on;
    viewport()->update();
}

// The state wins here: current row, selection mode and selection are rebuilt from it. Without a
// window state, or when called again during a sync, it does nothing.
void FieldCheckListView::syncFromState()
{
    const TTableFieldsDlgCore* w = m_model->window();
    if (m_syncing || !w)
        return;
    // Changing the current row and the selection below calls currentChanged and selectionChanged.
    // Without this flag they would write half-finished view changes back into the state being
    // read.
    m_syncing = true;
    setSelectionMode(
        w->MultiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    // With MultiSelect the Selected flags decide, otherwise ItemIndex alone. Flags on rows 0 and 3
    // with ItemIndex 3 select both rows in the first case and just row 3 in the second.
    QItemSelection sel;
    for (int i = 0; i < int(w->CheckListBox1.size()); ++i)
        if (w->MultiSelect ? w->CheckListBox1[size_t(i)].Selected : i == w->ItemIndex)
            sel.select(m_model->index(i), m_model->index(i));
    if (w->ItemIndex >= 0)
        selectionModel()->setCurrentIndex(
            m_model->index(w->ItemIndex), QItemSelectionModel::NoUpdate);
    else
        selectionModel()->clearCurrentIndex();
    selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
    viewport()->update();
    m_syncing = false;
}

void FieldCheckListView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QListView::currentChanged(current, previous);
    TTableFieldsDlgCore* w = m_model->window();
    if (m_syncing || !w)
        return;
    // -1 stands for no current field, the same value syncFromState and startDrag test for.
    w->ItemIndex = current.isValid() ? current.row() : -1;
    viewport()->update();
}

void FieldCheckListView::selectionChanged(
    const QItemSelection& selected, const QItemSelection& deselected)
{
    QListView::selectionChanged(selected, deselected);
    TTableFieldsDlgCore* w = m_model->window();
    if (m_syncing || !w)
        return;
    // Qt reports just the rows that changed, so rows in neither list keep their flags. Rows beyond
    // CheckListBox1 are skipped, since the selection may still name rows the state no longer has.
    const auto mark = [w](const QItemSelection& s, bool on) {
        for (const QModelIndex& i : s.indexes())
            if (i.row() >= 0 && i.row() < int(w->CheckListBox1.size()))
                w->CheckListBox1[size_t(i.row())].Selected = on;
    };
    mark(deselected, false);
    mark(selected, true);
}

void FieldCheckListView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    // Sent after the base class has moved the rows, so that listeners measure the new positions.
    emit scrolled();
}

void FieldCheckListView::startDrag(Qt::DropActions)
{
    const TTableFieldsDlgCore* w = m_model->window();
    // A drag needs a current field and a manager; without them the gesture ends here and neither
    // drag signal is sent.
    if (!w || w->ItemIndex < 0 || !w->Manager)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(listdrag::make(listdrag::Role::TableField, m_model));
    emit dragStarted();
    // exec runs its own event loop until the drop is over, and this list may be destroyed in that
    // time. dragFinished is then left out, as members must not be used any more.
    const QPointer<FieldCheckListView> self(this);
    drag->exec(Qt::LinkAction | Qt::CopyAction, Qt::LinkAction);
    if (self)
        emit dragFinished();
}

TCheckListBoxFields* FieldCheckListView::sourceOf(const QMimeData* mime) const
{
    QObject* source = nullptr;
    if (listdrag::read(mime, &source) != listdrag::Role::TableField)
        return nullptr;
    auto* from = qobject_cast<TCheckListBoxFields*>(source);
    // Refuses the list's own drag and lists without a window state on either side. dropEvent
    // relies on this when it uses both windows without testing them.
    return from && from != m_model && from->window() && m_model->window() ? from : nullptr;
}

void FieldCheckListView::dragEnterEvent(QDragEnterEvent* event)
{
    if (sourceOf(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void FieldCheckListView::dragMoveEvent(QDragMoveEvent* event)
{
    if (sourceOf(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void FieldCheckListView::dropEvent(QDropEvent* event)
{
    TCheckListBoxFields* from = sourceOf(event->mimeData());
    if (!from) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // A drop below the last row gives an invalid index and is passed on as row -1. DropOn is
    // called on the source window, with this list's window as the target.
    const QModelIndex at = indexAt(event->position().toPoint());
    from->window()->DropOn(*m_model->window(), at.isValid() ? at.row() : -1);
}

void FieldCheckListView::mousePressEvent(QMouseEvent* event)
{
    // Returning before the base class leaves the current field and the selection as they were when
    // the menu is asked for.
    if (event->button() == Qt::RightButton) {
        emit showPop(event->globalPosition().toPoint());
        return;
    }
    // The base class comes first, so the state's ItemIndex already follows the press when
    // clickField is sent.
    QListView::mousePressEvent(event);
    const QModelIndex at = indexAt(event->position().toPoint());
    if (at.isValid())
        emit clickField(at.data(Qt::DisplayRole).toString());
}

void FieldCheckListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QListView::mouseDoubleClickEvent(event);
    if (TTableFieldsDlgCore* w = m_model->window())
        w->DoubleClick();
}
