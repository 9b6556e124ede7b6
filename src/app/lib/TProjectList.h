#pragma once
// TProjectList: the project tiles of a folder, as a grid of 250 x 220 tiles (CreatePanel) or
// a strip of square tiles as high as the list (CreatePanelPNG), one per project (".TSP") or
// run-list (".ICF") file; each tile shows the file's picture (same name ".PNG", else ".JPG")
// and a start button whose click reaches OnClickButton with SelectedFile set to its file.
// While one tile's run is going every start button is off, so no tile starts twice.

#include <QImage>
#include <QPixmap>
#include <QStringList>
#include <QWidget>
#include <functional>

class QPushButton;
class TPanelProject;

class TProjectList : public QWidget {
    Q_OBJECT
public:
    explicit TProjectList(QWidget* parent = nullptr);
    ~TProjectList() override;

    // The tile pictures, by picture number.
    QList<QPixmap> ImageList;
    QString SelectedFile;
    std::function<void(QPushButton*)> OnClickButton;

    void CreatePanel(const QStringList& files);
    void CreatePanelPNG(const QStringList& files);
    // The strip with pictures read elsewhere (off the main thread): tags as
    // ProjectTiles::pictureTags, pictures by picture number.
    void CreatePanelPNG(
        const QStringList& files, const QList<int>& tags, const QList<QImage>& pictures);
    void DeletePanel();
    const QList<TPanelProject*>& tiles() const { return m_tiles; }
    // Every start button off while a run is going, back on after.
    void setRunning(bool running);
    bool running() const { return m_running; }

    void ClickChildButton(QPushButton* sender);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void loadPictures(const QStringList& files, QList<int>& tags);

    QList<TPanelProject*> m_tiles;
    bool m_running = false;
};
