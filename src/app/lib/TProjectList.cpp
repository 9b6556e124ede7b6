/*
 * Turns a list of files into child tiles, and lets one click at a time through to OnClickButton.
 * Both layouts drop the old tiles, fill ImageList and place one tile per file from a TileLayout;
 * the grid derives from the list's current width, the strip from its current height, so the caller
 * sizes the list first. m_running outlives a rebuild and is applied to the new tiles.
 */
#include "app/lib/TProjectList.h"

#include "app/core/ProjectTiles.h"
#include "app/lib/TPanelProject.h"

#include <QPainter>
#include <QPushButton>

TProjectList::TProjectList(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ProjectList1"));
}

TProjectList::~TProjectList() = default;

void TProjectList::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), palette().button());
}

void TProjectList::DeletePanel()
{
    // The tiles are destroyed at once, so pointers taken from tiles() earlier are no longer valid
    // after this.
    qDeleteAll(m_tiles);
    m_tiles.clear();
}

void TProjectList::loadPictures(const QStringList& files, QList<int>& tags)
{
    ImageList.clear();
    tags = ProjectTiles::pictureTags(files);
    for (int k = 0; k < files.size(); ++k) {
        if (tags[k] < 0)
            continue;
        // A picture that fails to load is still appended, as a null pixmap, so the later numbers
        // stay in step with ImageList. Tags 0, -1, 1 give two entries, and the third file uses
        // entry 1.
        QPixmap p;
        p.load(ProjectTiles::pictureOf(files[k]));
        ImageList.append(p);
    }
}

void TProjectList::CreatePanel(const QStringList& files)
{
    DeletePanel();
    QList<int> tags;
    loadPictures(files, tags);
    // An empty list leaves the size as it was; the caller has to shrink the widget itself.
    const TileLayout layout = ProjectTiles::grid(int(files.size()), width());
    if (files.isEmpty())
        return;
    setFixedSize(layout.list);
    for (int k = 0; k < files.size(); ++k) {
        auto* tile = new TPanelProject(this, this);
        tile->setGeometry(layout.tiles[k]);
        tile->setProperty("picture", tags[k]);
        tile->CreateChild(files[k]);
        tile->OnClickButton = [this](QPushButton* b) { ClickChildButton(b); };
        tile->setEnabled(!m_running);
        // A child added to a parent that is already visible stays hidden until it is shown.
        tile->show();
        m_tiles.append(tile);
    }
}

void TProjectList::CreatePanelPNG(const QStringList& files)
{
    QList<int> tags;
    loadPictures(files, tags);
    // Copies are passed on because the overload clears ImageList before it fills it again.
    QList<QImage> images;
    for (const QPixmap& p : ImageList)
        images.append(p.toImage());
    CreatePanelPNG(files, tags, images);
}

void TProjectList::CreatePanelPNG(
    const QStringList& files, const QList<int>& tags, const QList<QImage>& pictures)
{
    DeletePanel();
    ImageList.clear();
    for (const QImage& image : pictures)
        ImageList.append(QPixmap::fromImage(image));
    const int h = height();
    const TileLayout layout = ProjectTiles::strip(int(files.size()), h);
    // With no files the width is kept at 1 or more. The height stays free, since the tiles are
    // derived from it.
    setFixedWidth(std::max(1, layout.list.width()));
    for (int k = 0; k < files.size(); ++k) {
        auto* tile = new TPanelProject(this, this);
        tile->setGeometry(layout.tiles[k]);
        tile->CreateChildPNG(files[k], h, tags[k]);
        tile->OnClickButton = [this](QPushButton* b) { ClickChildButton(b); };
        tile->show();
        m_tiles.append(tile);
    }
    setRunning(m_running);
}

void TProjectList::setRunning(bool running)
{
    m_running = running;
    for (TPanelProject* t : m_tiles)
        t->button()->setEnabled(!running);
}

void TProjectList::ClickChildButton(QPushButton* sender)
{
    if (m_running)
        return;
    // The destructor turns the buttons back on even when OnClickButton throws. Setting false is
    // right because the check above let the call in only when no run was going.
    struct Back {
        TProjectList* list;
        ~Back() { list->setRunning(false); }
    } back { this };
    setRunning(true);
    if (OnClickButton)
        OnClickButton(sender);
}
