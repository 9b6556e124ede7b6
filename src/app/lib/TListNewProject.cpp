/*
 * Draws entries as cards and turns mouse and keyboard input into callbacks or an opened web
 * address. The model holds the rows, ImageList the pictures, and the delegate joins them when it
 * paints. Painting also writes each link line's rectangle back into the model, and linkAt() later
 * tests the mouse position against it, so a link answers to the mouse after its row has been
 * drawn. The card texts come from lines(), which the delegate calls for each paint.
 */
#include "app/lib/TListNewProject.h"

#include "app/lib/HomeCards.h"
#include "platform/ui/LangText.h"
#include "widgets/ui/ListCard.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QUrl>

namespace {

class NewProjectDelegate : public QStyledItemDelegate {
public:
    explicit NewProjectDelegate(TListNewProject* list)
        : QStyledItemDelegate(list)
        , m_list(list)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        // Four lines of the list's font: 52 pixels with a 13-pixel line.
        return QSize(200, std::max(52, 4 * (option.fontMetrics.height() + 1)));
    }

    // Besides drawing, this records where the link line lies, so changes to the layout here also
    // move the area that reacts to clicks.
    void paint(
        QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        TListNewProjectModel* model = m_list->model();
        const tMenuProjectList* e = model->entry(index.row());
        if (!e)
            return;
        const QPalette& pal = option.palette;
        const bool selected = option.state & QStyle::State_Selected;
        p->save();
        QRect r = paintListCard(p, option, e->Exists);
        // The picture is a square of at most 48 pixels that leaves 2 pixels of the row free: a row
        // of 52 gives 48, and one of 40 would give 38.
        const int a = std::min(48, option.rect.height() - 2);
        const QRect picture(r.left() + 1, r.top() + 1, a, a);
        if (e->Index >= 0 && e->Index < m_list->ImageList.size())
            p->drawPixmap(picture,
                m_list->ImageList.at(e->Index).scaled(
                    a, a, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        else if (model->Template)
            paintProjectPicture(p, picture);
        QRect t = option.rect.adjusted(60, 3, -20, 0);
        QFont bold = option.font;
        bold.setBold(true);
        p->setFont(bold);
        p->setPen(selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
        const int h = QFontMetrics(bold).height();
        // Draws one line at the present top of t, cut with an ellipsis in the painter's current
        // font, so the font must be set before each call. The height h is that of the bold font
        // for both lines, which keeps their spacing equal.
        const auto line = [&](const QString& s) {
            p->drawText(QRect(t.left(), t.top(), t.width(), h), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(p->font()).elidedText(s, Qt::ElideRight, t.width()));
        };
        const QStringList texts = m_list->lines(index.row());
        line(texts.at(0));
        t.setTop(t.top() + h);
        p->setFont(option.font);
        line(texts.at(1));
        if (!e->Info.isEmpty()) {
            t.setTop(t.top() + h + 6);
            QFont small = option.font;
            // One point smaller than the list's font but not below 6: 9 becomes 8, and 6.5 becomes
            // 6.
            small.setPointSizeF(std::max(6.0, small.pointSizeF() - 1));
            p->setFont(small);
            const QColor c = selected ? pal.color(QPalette::Light) : pal.color(QPalette::Link);
            p->setPen(c);
            const QString link = texts.at(2);
            const QFontMetrics fm(small);
            // The rectangle is as wide as the text, not the card, so blank space beside the link
            // does not react. A text of 300 pixels with 180 available is limited to 180 and
            // elided.
            const QRect lr(t.left(), t.top(), std::min(fm.horizontalAdvance(link), t.width()),
                fm.height() + 1);
            // In viewport coordinates, like the mouse positions that linkAt() receives.
            model->setLinkRect(index.row(), lr);
            p->drawText(
                lr, Qt::AlignLeft | Qt::AlignTop, fm.elidedText(link, Qt::ElideRight, lr.width()));
            p->drawLine(lr.left(), lr.bottom(), lr.right(), lr.bottom());
        }
        p->restore();
    }

private:
    TListNewProject* m_list;
};

} // namespace

TListNewProject::TListNewProject(QWidget* parent)
    : QListView(parent)
    , m_model(new TListNewProjectModel(this))
{
    setModel(m_model);
    setItemDelegate(new NewProjectDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Without tracking, move events come only while a button is held, and the cursor would not
    // change when merely passing over a link.
    setMouseTracking(true);
    // Pictures are appended in order of arrival and painted by position, so an append left out or
    // added here would shift the pictures that follow. Empty bytes take no position.
    connect(
        m_model, &TListNewProjectModel::templateFound, this, [this](int, const QByteArray& bytes) {
            if (bytes.isEmpty())
                return;
            QPixmap pixmap;
            // A thumbnail that cannot be decoded still takes its place, empty.
            pixmap.loadFromData(bytes);
            ImageList.append(pixmap);
        });
}

void TListNewProject::SetDark(bool dark)
{
    m_dark = dark;
    viewport()->update();
}

void TListNewProject::startTemplateScan(const QString& folder)
{
    m_model->startTemplateScan(folder);
}

// Gives three texts for a valid row, the last one possibly empty, and an empty list otherwise. The
// delegate reads positions 0 to 2 without checking, relying on its own earlier test of the entry.
QStringList TListNewProject::lines(int row) const
{
    const tMenuProjectList* e = m_model->entry(row);
    if (!e)
        return {};
    // Template rows all hold the same stored word; the user reads it in their language.
    return { m_model->data(m_model->index(row), Qt::DisplayRole).toString(),
        m_model->Template ? plat::txt("TListNewProject_Template", "Modello di progetto")
                          : plat::txt("TListRecent_DBSource", "DB origine: ") + e->DBOrg,
        e->Info.isEmpty() ? QString()
                          : plat::txt("TListNewProject_Info", "Info configurazione: ") + e->Info };
}

QRect TListNewProject::linkRect(int row) const
{
    const tMenuProjectList* e = m_model->entry(row);
    return e ? e->LinkRect : QRect();
}

// Returns the first row whose link contains pos, or -1. Entries marked as not existing are passed
// over, so their link shows no hand cursor and opens nothing.
int TListNewProject::linkAt(const QPoint& pos) const
{
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const tMenuProjectList* e = m_model->entry(row);
        if (e->Exists && !e->Info.isEmpty() && !e->LinkRect.isEmpty() && e->LinkRect.contains(pos))
            return row;
    }
    return -1;
}

// Shared by the double click and the Enter keys. Nothing happens without a current row, or when
// the entry is marked as not existing.
void TListNewProject::openSelected()
{
    const tMenuProjectList* e = m_model->entry(currentIndex().row());
    if (!e || !currentIndex().isValid() || !e->Exists)
        return;
    if (m_model->Template && OnNewT)
        OnNewT(e->File);
    if (OnNewPrg)
        OnNewPrg(e->Index, e->IndexDest);
}

void TListNewProject::mouseDoubleClickEvent(QMouseEvent* event)
{
    Q_UNUSED(event);
    openSelected();
}

void TListNewProject::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        openSelected();
        // The key is used up here and does not reach the base class, nor through it the
        // surrounding window.
        return;
    }
    QListView::keyPressEvent(event);
}

void TListNewProject::mouseMoveEvent(QMouseEvent* event)
{
    QListView::mouseMoveEvent(event);
    viewport()->setCursor(
        linkAt(event->position().toPoint()) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TListNewProject::mousePressEvent(QMouseEvent* event)
{
    // The base class handles the press first, so a click on a link also selects its card.
    QListView::mousePressEvent(event);
    const int row = linkAt(event->position().toPoint());
    if (row < 0)
        return;
    const QUrl url(m_model->entry(row)->Info);
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        QDesktopServices::openUrl(url);
}
