#pragma once
// The recycle bin beside the rule list: a drop target for deleting by drag and drop. A rule
// dropped on it is deleted (the project asks first) and the bin then opens and closes its
// lid in twelve frames, 100 ms apart, ending closed.

#include <QColor>
#include <QWidget>

class QTimer;

class TCestino : public QWidget {
    Q_OBJECT

public:
    explicit TCestino(QWidget* parent = nullptr);

    // The background; an invalid colour follows the window colour of the style in use.
    QColor ColorSfondo;
    // true starts the animation (again from the first frame); false shows the closed bin.
    void PaintCestino(bool open);
    // The frame shown now: 0 to 10 while the lid moves, 11 closed.
    int frame() const { return m_frame; }
    bool animating() const;

    QSize sizeHint() const override { return { 38, 65 }; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void TimerTick();

    QTimer* m_timer = nullptr;
    int m_counter = 0;
    int m_frame = 11;
};
