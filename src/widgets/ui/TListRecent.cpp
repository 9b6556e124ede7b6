/*
 * Shows a list of files as cards and passes opening, removal and favourites on to the owner's
 * callbacks. The model feeds a filter proxy and the view shows the proxy, so the public methods
 * and the delegate translate between view rows and model rows. The delegate reads the model's
 * drawing mode to choose the row height, the icons and the detail lines. The getters and
 * OpenActive work on the one selected entry, and a missing callback is simply skipped.
 */
#include "widgets/ui/TListRecent.h"

#include "widgets/ui/ListCard.h"

#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>

namespace {

using Drawing = TListRecentModel::TypeDrawing;

// Gives the pen colour for an HTTP method; the match is exact and case-sensitive. An unknown
// method gives an invalid colour, which tells paint to keep its ordinary pen.
QColor restColour(const QString& method)
{
    // Colour values with red in the low byte, as the methods are shown everywhere.
    struct M {
        const char* name;
        unsigned value;
    };
    static constexpr M methods[] = { { "DELETE", 255 }, { "GET", 16751932 }, { "POST", 2463272 },
        { "PUT", 4892159 }, { "PATCH", 12312063 } };
    // The red byte is the lowest: 16751932 is hex FF9D3C, so GET becomes red 60, green 157, blue
    // 255.
    for (const M& m : methods)
        if (method == QLatin1String(m.name))
            return QColor(m.value & 0xff, (m.value >> 8) & 0xff, (m.value >> 16) & 0xff);
    return {};
}

class RecentDelegate : public QStyledItemDelegate {
public:
    RecentDelegate(TListRecent* list)
        : QStyledItemDelegate(list)
        , m_list(list)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        // With a font 16 high a line takes 18, so a three-line card is 18 * 3 + 4 = 58 high and a
        // four-line card 76. The height depends on the mode and the font, never on the row.
        const int item = option.fontMetrics.height() + 2;
        const Drawing d = m_list->model()->Drawing;
        const int lines = (d == Drawing::schema || d == Drawing::rest) ? 3 : 4;
        return QSize(200, item * lines + 4);
    }

    void paint(
        QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The view hands over proxy indexes, and the cast relies on the view's model being the
        // filter proxy. Without the mapping a filtered list would show the wrong entries.
        const QModelIndex source
            = static_cast<const QSortFilterProxyModel*>(index.model())->mapToSource(index);
        const tMenuProjectList* e = m_list->model()->entry(source.row());
        if (!e)
            return;
        const Drawing mode = m_list->model()->Drawing;
        const QPalette& pal = option.palette;
        const bool selected = option.state & QStyle::State_Selected;
        p->save();
        QRect r = paintListCard(p, option, e->Exists);
        // The kind icons: origin at (8, 8), the destination below it.
        const int a = std::min(26, option.rect.height() - 2);
        if (m_list->ImageList && mode != Drawing::velmar) {
            QPoint o = r.topLeft();
            // A picture number outside the list draws nothing.
            const auto draw = [&](int image) {
                if (image < 0 || image >= m_list->ImageList->size())
                    return false;
                p->drawPixmap(QRect(o, QSize(a, a)),
                    m_list->ImageList->at(image).scaled(
                        a, a, Qt::KeepAspectRatio, Qt::SmoothTransformation));
                return true;
            };
            const int first = TListRecentModel::kindImage(e->DriverOrg);
            if (first >= 0) {
                o += QPoint(8, 8);
                draw(first);
            }
            if (TListRecentModel::hasDestination(*e)) {
                const int second = TListRecentModel::kindImage(e->DriverDest);
                if (second >= 0) {
                    // The offsets add up: after an origin icon at (8, 8) the destination icon
                    // stands at (11, 32) from the card's corner.
                    o += QPoint(3, 24);
                    draw(second);
                }
            }
        }
        // The query files' list has no kind icons to leave room for: its text starts at the
        // card's edge.
        const bool iconless = mode == Drawing::query && !m_list->ImageList;
        QRect t = option.rect.adjusted(iconless ? 8 : 60, 3, iconless ? -8 : -20, 0);
        QFont bold = option.font;
        bold.setBold(true);
        QColor text = selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
        p->setPen(text);
        p->setFont(bold);
        const int h = QFontMetrics(bold).height();
        // Draws one line and moves the text area down by its height, so the order of the calls is
        // the order on the card. It measures with the painter's current font, hence the font must
        // be set before the call. Text that is too wide loses its middle, which keeps both the
        // start of a path and the file name at its end.
        const auto line = [&](const QString& s) {
            const QString shown = QFontMetrics(p->font()).elidedText(s, Qt::ElideMiddle, t.width());
            p->drawText(
                QRect(t.left(), t.top(), t.width(), h), Qt::AlignLeft | Qt::AlignVCenter, shown);
            t.setTop(t.top() + h);
        };
        line(QFileInfo(e->File).fileName());
        p->setFont(option.font);
        line(plat::txt("TListRecent_File", "File: ") + e->File);
        switch (mode) {
        case Drawing::velmar:
            line(plat::txt("TListRecent_Template", "Modello: ") + e->DBOrg);
            break;
        case Drawing::tessiro:
            line(plat::txt("TListRecent_DBSource", "DB origine: ")
                + TListRecentModel::CheckDB(e->DBOrg));
            line(plat::txt("TListRecent_DBDest", "DB destinazione: ")
                + TListRecentModel::CheckDB(e->DBDest));
            break;
        // The modes reuse the same entry fields: here DBDest holds the query and DriverDest the
        // project, while the rest mode keeps the method in DBDest.
        case Drawing::query:
            line(plat::txt("TListRecent_Query", "Query: ") + TListRecentModel::CheckDB(e->DBDest));
            line(plat::txt("TListRecent_Project", "Progetto: ") + e->DriverDest);
            break;
        case Drawing::rest: {
            const QString method = TListRecentModel::CheckDB(e->DBDest);
            const QColor c = restColour(method);
            if (c.isValid())
                p->setPen(c);
            line(plat::txt("TListRecent_Method", "Metodo: ") + method + QStringLiteral(":")
                + e->DriverDest);
            break;
        }
        case Drawing::schema:
            break;
        }
        p->restore();
    }

private:
    TListRecent* m_list;
};

} // namespace

TListRecent::TListRecent(QWidget* parent)
    : QListView(parent)
    , m_model(new TListRecentModel(this))
    , m_filter(new QSortFilterProxyModel(this))
{
    m_filter->setSourceModel(m_model);
    m_filter->setFilterRole(TListRecentModel::SearchRole);
    m_filter->setFilterCaseSensitivity(Qt::CaseInsensitive);
    setModel(m_filter);
    setItemDelegate(new RecentDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The view may measure one row and use that size for all, which holds because sizeHint does
    // not look at the row.
    setUniformItemSizes(true);
}

TListRecent::~TListRecent() = default;

void TListRecent::setDrawing(TListRecentModel::TypeDrawing drawing)
{
    m_model->Drawing = drawing;
    // Drawing is a plain field that signals nothing, and the row height depends on it, so the rows
    // are laid out afresh here.
    doItemsLayout();
}

void TListRecent::SetDark(bool dark)
{
    m_dark = dark;
    viewport()->update();
}

void TListRecent::SetSearch(QLineEdit* box)
{
    if (!box)
        return;
    // A fixed string makes characters such as dots and brackets match literally, and trimming
    // stops a stray blank at either end from hiding rows. The filter follows changes of the box,
    // so text already in it counts from the next edit.
    connect(box, &QLineEdit::textChanged, this,
        [this](const QString& text) { m_filter->setFilterFixedString(text.trimmed()); });
}

int TListRecent::ItemIndex() const
{
    const QModelIndex i = currentIndex();
    // The current index can remain after the selection is cleared, so both are checked. The result
    // is a model row: if the filter hides rows 0 and 1, the first visible card gives 2.
    if (!i.isValid() || !selectionModel()->isSelected(i))
        return -1;
    return m_filter->mapToSource(i).row();
}

void TListRecent::setItemIndex(int row)
{
    const QModelIndex i = m_filter->mapFromSource(m_model->index(row));
    // A row that the filter hides has no proxy index; selecting it clears the selection instead of
    // leaving the old one.
    if (!i.isValid()) {
        clearSelection();
        setCurrentIndex({});
        return;
    }
    setCurrentIndex(i);
    selectionModel()->select(i, QItemSelectionModel::ClearAndSelect);
}

const tMenuProjectList* TListRecent::current() const
{
    // ItemIndex may be -1 here, so entry must answer that with null; the callers test for it.
    return m_model->entry(ItemIndex());
}

// With all set, the name of a file that no longer exists is returned as well; otherwise such a
// file gives an empty string, just as no selection does.
QString TListRecent::GetCurFileName(bool all) const
{
    const tMenuProjectList* e = current();
    if (!e || (!all && !e->Exists))
        return {};
    return e->File;
}

QString TListRecent::GetDBOrg() const
{
    const tMenuProjectList* e = current();
    return e && e->Exists ? e->DBOrg : QString();
}

QString TListRecent::GetDriverOrg() const
{
    const tMenuProjectList* e = current();
    return e && e->Exists ? e->DriverOrg : QString();
}

QString TListRecent::GetDBDest() const
{
    const tMenuProjectList* e = current();
    return e && e->Exists ? e->DBDest : QString();
}

QString TListRecent::GetDriverDest() const
{
    const tMenuProjectList* e = current();
    return e && e->Exists ? e->DriverDest : QString();
}

void TListRecent::OpenActive()
{
    const tMenuProjectList* e = current();
    if (e && e->Exists && OpenFile)
        OpenFile(e->File);
}

QMenu* TListRecent::rowMenu()
{
    // The menu is built once, so EnablePreferiti must be set before the first call. The callbacks
    // are looked up when an item is chosen and may be set or replaced later.
    if (m_menu)
        return m_menu;
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("RowMenu"));
    QAction* remove = m_menu->addAction(
        plat::Lang::tr(QStringLiteral("IDS_LR1"), QStringLiteral("Elimina progetto da lista")));
    connect(remove, &QAction::triggered, this, [this] {
        if (OnDeleteItem)
            OnDeleteItem();
    });
    if (EnablePreferiti) {
        QAction* add = m_menu->addAction(plat::Lang::tr(
            QStringLiteral("IDS_LR2"), QStringLiteral("Aggiungi progetto ai preferiti")));
        connect(add, &QAction::triggered, this, [this] {
            if (OnAddPreferiti)
                OnAddPreferiti();
        });
    }
    return m_menu;
}

void TListRecent::keyPressEvent(QKeyEvent* event)
{
    // The base class goes first, so the selection read below already reflects what it did with the
    // key.
    QListView::keyPressEvent(event);
    if (event->key() == Qt::Key_Delete && OnDeleteItem && ItemIndex() >= 0)
        OnDeleteItem();
    else if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter))
        OpenActive();
}

// Opens the selected entry without looking at the click position. The base handler is not called,
// so the view's doubleClicked signal is not emitted.
void TListRecent::mouseDoubleClickEvent(QMouseEvent* event)
{
    Q_UNUSED(event);
    OpenActive();
}

void TListRecent::contextMenuEvent(QContextMenuEvent* event)
{
    // The right button does not change the selection; with none nothing is shown.
    if (ItemIndex() < 0)
        return;
    rowMenu()->popup(event->globalPos());
}

void TListRecent::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // The text width follows the row's width, so the lines have to be shortened anew across the
    // whole viewport.
    viewport()->update();
}
