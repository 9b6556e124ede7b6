#pragma once
// TLBYuotube: the home page's list of tutorial videos: a thumbnail, the title in bold and the
// description below it, one video per row. Init() starts the video-list client and the list
// fills as its answers come in; the page never waits for it, and without a network or
// without a key it simply stays empty. Each video keeps its own thumbnail (by its record
// number), so one that fails leaves the others in place. A double click opens the video's
// page, only when it is an http(s) address on the client's own video host.

#include "widgets/core/tMenuProjectList.h"

#include <QHash>
#include <QListView>
#include <QPixmap>
#include <functional>

class TYuotubeRest;
class QAbstractListModel;

class TLBYuotube : public QListView {
    Q_OBJECT
public:
    // What the list reads while it has no video, in the language of now.
    static QString emptyText();
    explicit TLBYuotube(QWidget* parent = nullptr);
    ~TLBYuotube() override;

    // Connects the client and starts its fetch.
    void Init(TYuotubeRest* client);
    // Appends one video (the image index is the record number - 1).
    void Add(int imageIndex, const QString& url, const QString& description, const QString& title);
    void setThumbnail(int imageIndex, const QByteArray& bytes);
    void SetDark(bool dark);

    int count() const;
    const tMenuProjectList* entry(int row) const;
    bool hasThumbnail(int row) const;
    // What a double click on the selected row opens; empty when nothing (no selection, or
    // an address that is not the video host's own).
    QString linkToOpen() const;
    // Opens the address (tests replace it; the default asks the desktop).
    std::function<void(const QString&)> OpenUrl;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // An empty list says that there are no videos, instead of standing blank.
    void paintEvent(QPaintEvent* event) override;

private:
    QAbstractListModel* m_model;
    TYuotubeRest* m_client = nullptr;
    QHash<int, QPixmap> m_thumbnails; // by image index
    bool m_dark = false;
};
