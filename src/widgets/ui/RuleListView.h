#pragma once
// The window of the rule list (TListBoxRegole): a QListView whose delegate paints each rule
// with its check box, its words, its icons and the field marks; it moves rules by drag and
// drop, deletes the selected rule with the Delete key, drags rules onto the recycle bin and
// the field lists, and opens the list's context menu.

#include <QListView>

class TListBoxRegole;
class QMenu;

class RuleListView : public QListView {
    Q_OBJECT

public:
    RuleListView(TListBoxRegole* model, QWidget* parent = nullptr);

    TListBoxRegole* rules() const { return m_model; }
    // Paints one rule (the delegate's painting, for views and pictures alike).
    static void paintRule(QPainter& p, const QRect& rect, const QPalette& palette,
        const QFont& font, TListBoxRegole& model, int row, bool selected);
    // The context menu with its items' states set for now; null without a project.
    QMenu* buildMenu();
    // How far right of its item's left edge the last press or double click fell.
    int PressX() const { return m_pressX; }

signals:
    // Any mouse press on the list (the lookup window hides).
    void listPressed();

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void syncCurrent();

    TListBoxRegole* m_model;
    QMenu* m_menu = nullptr;
    bool m_syncing = false;
    int m_pressX = -1;
};
