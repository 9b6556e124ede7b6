#pragma once
// TPanelProject: one project tile: a picture area, a bold title (the file name) and the
// button "Avvia". A click on the button disables it, records the tile's file as the list's
// SelectedFile and raises OnClickButton; the button comes back when the handler returns
// (also when it throws).

#include <QFrame>
#include <functional>

class QLabel;
class QPushButton;
class TProjectList;

class TPanelProject : public QFrame {
    Q_OBJECT
public:
    TPanelProject(TProjectList* list, QWidget* parent);

    std::function<void(QPushButton*)> OnClickButton;

    // A file tile of 250 x 220 (picture area above the button).
    void CreateChild(const QString& file);
    // A square tile of side size with the picture number picture (-1: none).
    void CreateChildPNG(const QString& file, int size, int picture);

    const QString& file() const { return m_file; }
    QPushButton* button() const { return m_button; }
    QLabel* title() const { return m_title; }
    int picture() const { return m_picture; }
    QRect pictureArea() const { return m_pictureArea; }
    void ClickButton();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TProjectList* m_list;
    QString m_file;
    QPushButton* m_button = nullptr;
    QLabel* m_title = nullptr;
    int m_picture = -1;
    QRect m_pictureArea;
};
