#pragma once
// A row of widgets that goes on to a second row, and further, when its window is narrower than
// the row: a strip of buttons whose captions are long in some languages keeps every caption
// whole instead of cutting them to fit one line.

#include <QLayout>
#include <QList>

namespace plat {

class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr);
    ~FlowLayout() override;

    // Puts widget at index (the end when index is out of range), as QBoxLayout::insertWidget.
    void insertWidget(int index, QWidget* widget);

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // The height of one row of the items, the least a strip not yet laid out asks.
    int oneRowHeight() const;
    // Lays the items out in rect (only measures when apply is false); the height used.
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
    // The width last laid out and the height its rows took: the least height the strip asks
    // of its window, since a splitter above it does not ask the height for a width.
    int m_width = -1;
    int m_height = -1;
};

} // namespace plat
