#pragma once
// The view half the database trees share, over a tree's core model: one column that never
// cuts a node's text, single selection, no editing, the filter timer of the search boxes
// (300 ms after the last keystroke), the lazy reading of a group when it is opened, the
// Delete key, the double click and the hint of the node under the pointer, each passed to
// the core; an error a core raises is shown, not thrown through the event loop.

#include <QTreeView>

#include <functional>

class QMenu;
class QTimer;

class ModelTreeView : public QTreeView {
    Q_OBJECT

public:
    ~ModelTreeView() override;

    // The filter of the search box now instead of after the pause.
    virtual void ApplyPendingFilter() = 0;
    bool FilterPending() const;

protected:
    // What an error leaves of the wait cursors: the one the failed step set, or every one.
    enum class ErrorCursor { RestoreOne, RestoreAll };
    ModelTreeView(QWidget* parent, ErrorCursor errorCursor);

    // The core's steps for the events the view passes on: a group opened, the Delete key, the
    // pointer resting on a node, a double click (with or without Ctrl).
    struct CoreSteps {
        std::function<void(const QModelIndex&index)> read, remove, hint;
        std::function<void(const QModelIndex& index, bool ctrl)> doubleClick;
    };
    // The view's set-up over its core model.
    void bindModel(QAbstractItemModel* model, CoreSteps steps);
    // Runs a core step; a raised error is shown to the user.
    void guarded(const std::function<void()>& step);
    // The same under the wait cursor.
    void busy(const std::function<void()>& step);
    // Opens a node without reading it (the core filled it itself).
    void expandQuietly(const QModelIndex& index, bool recursive);
    // The menu built last goes (a new one is built, or the language changed).
    void dropMenu();
    // A new menu for the current node, empty and named, in m_menu: ask fetches the node's
    // items from the core and says whether there are any. Null when there is no current node
    // or no item (or the core failed).
    QMenu* startMenu(
        const QString& objectName, const std::function<bool(const QModelIndex& current)>& ask);

    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

    QTimer* m_timer;
    QMenu* m_menu = nullptr;
    // A search text set by the tree itself is no keystroke: it starts no filter.
    bool m_settingText = false;

private:
    ErrorCursor m_errorCursor;
    CoreSteps m_steps;
    bool m_noExpand = false;

    void nodeExpanded(const QModelIndex& index);
};
