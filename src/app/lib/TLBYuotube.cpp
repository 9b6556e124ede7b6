/*
 * Shows a growing list of videos fed by the signals of a client object. Init() connects the
 * client, whose answers go to Add() for the texts and to setThumbnail() for the pictures, in
 * whatever order they arrive. The rows live in the model and the pictures in a hash of the widget;
 * the image index stored in each row joins the two, and the delegate looks it up when it paints. A
 * double click passes through linkToOpen(), which decides whether there is an address to hand to
 * OpenUrl.
 */
#include "app/lib/TLBYuotube.h"

#include "platform/ui/LangText.h"
#include "platform/widgets/ReadableInk.h"
#include "web/core/TYuotubeRest.h"

#include <QAbstractListModel>
#include <QDesktopServices>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QUrl>

namespace {

// A flat list over rows. The view's accessors and the delegate read rows directly, but appending
// must go through add(), or the view is not told of the new row.
class VideoModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    QList<tMenuProjectList> rows;

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A valid parent is an item, and items in a flat list have no children.
        return parent.isValid() ? 0 : int(rows.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (index.row() < 0 || index.row() >= rows.size())
            return {};
        if (role == Qt::DisplayRole)
            return rows[index.row()].DBOrg;
        if (role == Qt::ToolTipRole)
            return rows[index.row()].File;
        return {};
    }
    void add(const tMenuProjectList& e)
    {
        beginInsertRows({}, int(rows.size()), int(rows.size()));
        rows.append(e);
        endInsertRows();
    }
    // Makes the view repaint one row whose entry is unchanged but whose picture has just arrived.
    void touch(int row) { emit dataChanged(index(row), index(row)); }
};

// Fields of a video entry: File = the page address, DBOrg = title, DBDest = description,
// Index = the thumbnail's image index.
class VideoDelegate : public QStyledItemDelegate {
public:
    VideoDelegate(const QHash<int, QPixmap>& thumbnails, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_thumbnails(thumbnails)
    {
    }

    // Four text lines, each with one spare pixel, but at least the 45 pixels of a thumbnail: a
    // font height of 13 gives 56, and one of 10 gives 44, raised to 45.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return QSize(200, std::max(45, 4 * (option.fontMetrics.height() + 1)));
    }

    void paint(
        QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The cast holds because the list installs this delegate together with a VideoModel; it
        // cannot serve a view with another model or a proxy.
        const auto* model = static_cast<const VideoModel*>(index.model());
        if (index.row() >= model->rows.size())
            return;
        const tMenuProjectList& e = model->rows[index.row()];
        const QPalette& pal = option.palette;
        const bool selected = option.state & QStyle::State_Selected;
        p->save();
        const QRect r = option.rect;
        p->fillRect(r, selected ? pal.highlight() : pal.base());
        const int m = std::min(45, r.height() - 2);
        const auto it = m_thumbnails.constFind(e.Index);
        if (it != m_thumbnails.constEnd() && !it->isNull()) {
            // The box is 60 by 45 and the picture is centred in it with its proportions kept: one
            // of 320 by 180 becomes 60 by 33 and starts 6 pixels below the top of the box.
            const QRect box(r.left(), r.top() + (r.height() - m) / 2, 60, 45);
            const QPixmap s = it->scaled(box.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
            p->drawPixmap(box.left() + (box.width() - s.width()) / 2,
                box.top() + (box.height() - s.height()) / 2, s);
        }
        // Text starts 66 pixels in, past the picture box and a gap of 6, whether or not there is a
        // picture, so titles line up across rows.
        QRect t = r.adjusted(66, 3, -5, 0);
        p->setPen(selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
        QFont bold = option.font;
        bold.setBold(true);
        p->setFont(bold);
        const QFontMetrics fb(bold);
        p->drawText(QRect(t.left(), t.top(), t.width(), fb.height()), Qt::AlignLeft,
            fb.elidedText(e.DBOrg, Qt::ElideRight, t.width()));
        t.setTop(t.top() + fb.height());
        p->setFont(option.font);
        // The description wraps in what is left of the row below the title; text beyond that
        // rectangle is clipped.
        p->drawText(t, Qt::AlignLeft | Qt::TextWordWrap, e.DBDest);
        p->restore();
    }

private:
    // A reference to the widget's own hash, so a picture inserted later is found at the next paint
    // without telling the delegate.
    const QHash<int, QPixmap>& m_thumbnails;
};

} // namespace

TLBYuotube::TLBYuotube(QWidget* parent)
    : QListView(parent)
    , m_model(new VideoModel(this))
{
    setObjectName(QStringLiteral("LBYuotube1"));
    setModel(m_model);
    setItemDelegate(new VideoDelegate(m_thumbnails, this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Lets the view take one row's size for all of them, which holds because sizeHint() depends on
    // the font and not on the entry.
    setUniformItemSizes(true);
    OpenUrl = [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); };
}

TLBYuotube::~TLBYuotube() = default;

void TLBYuotube::Init(TYuotubeRest* client)
{
    // Drops the connections of the earlier client, so that its late answers no longer reach this
    // list. Rows already added stay.
    if (m_client)
        m_client->disconnect(this);
    m_client = client;
    if (!client)
        return;
    connect(client, &TYuotubeRest::OnAddnewItem, this,
        [this](int recNo, const QString& url, const QString& title, const QString& description) {
            // Record numbers count from 1 and image indexes from 0, so record 1 gets index 0. The
            // signal gives the title before the description, while Add() takes them the other way
            // round.
            Add(recNo - 1, url, description, title);
        });
    connect(client, &TYuotubeRest::thumbnailLoaded, this,
        [this](int recNo, const QByteArray& bytes) { setThumbnail(recNo - 1, bytes); });
    // Comes after both connections, so that no answer can be emitted before the list listens.
    client->getList();
}

void TLBYuotube::Add(
    int imageIndex, const QString& url, const QString& description, const QString& title)
{
    tMenuProjectList e;
    e.File = url;
    e.DBOrg = title;
    e.DBDest = description;
    e.Index = imageIndex;
    e.Exists = true;
    static_cast<VideoModel*>(m_model)->add(e);
}

void TLBYuotube::setThumbnail(int imageIndex, const QByteArray& bytes)
{
    QPixmap p;
    // Bytes that do not decode leave the hash as it was, so the row keeps its texts and an earlier
    // picture if it had one.
    if (!p.loadFromData(bytes))
        return;
    // Stored even when no row has this index yet: the row finds its picture when it is added and
    // painted.
    m_thumbnails.insert(imageIndex, p);
    auto* model = static_cast<VideoModel*>(m_model);
    for (int row = 0; row < model->rows.size(); ++row)
        if (model->rows[row].Index == imageIndex)
            model->touch(row);
}

void TLBYuotube::SetDark(bool dark)
{
    m_dark = dark;
    viewport()->update();
}

int TLBYuotube::count() const
{
    return m_model->rowCount();
}

// Returns null for a row out of range. The pointer leads into the model's list, so it must not be
// kept across an Add(), which may move the entries.
const tMenuProjectList* TLBYuotube::entry(int row) const
{
    const auto* model = static_cast<const VideoModel*>(m_model);
    return row >= 0 && row < model->rows.size() ? &model->rows[row] : nullptr;
}

bool TLBYuotube::hasThumbnail(int row) const
{
    const tMenuProjectList* e = entry(row);
    return e && m_thumbnails.contains(e->Index);
}

QString TLBYuotube::linkToOpen() const
{
    const QModelIndex i = currentIndex();
    const tMenuProjectList* e = entry(i.row());
    // The current row can be unselected, so both states are checked. Without a current index the
    // row is -1 and entry() gives null.
    if (!i.isValid() || !e || !selectionModel()->isSelected(i))
        return {};
    const QString host = m_client ? m_client->VideoHost : QString();
    return TYuotubeRest::isOwnLink(e->File, host) ? e->File : QString();
}

void TLBYuotube::mouseDoubleClickEvent(QMouseEvent* event)
{
    Q_UNUSED(event);
    const QString link = linkToOpen();
    if (!link.isEmpty() && OpenUrl)
        OpenUrl(link);
}

void TLBYuotube::paintEvent(QPaintEvent* event)
{
    // The base class paints first, so that the message lies over the background and is not erased
    // by it.
    QListView::paintEvent(event);
    if (m_model->rowCount() > 0)
        return;
    QPainter p(viewport());
    p.setPen(plat::readableInk(
        palette().color(QPalette::PlaceholderText), palette().color(QPalette::Base)));
    p.drawText(
        viewport()->rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, emptyText());
}

QString TLBYuotube::emptyText()
{
    return plat::txt("TLBYuotube_Empty", "Nessun video-corso disponibile");
}
