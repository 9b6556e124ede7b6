#pragma once
// The field list of a table window (TCheckListBoxFields on screen): a QListView over the
// window's list model that paints each field as the main window's field lists do (a
// delegate, the shared row texts and key mark), with its check box, its type text or note,
// the key mark and the tags of the field's rules. It keeps the window state's current field
// and selection in step with the view's, starts a drag of the current field (a private drag
// type) and turns a drop from another table window's list into that window's DropOn; a
// right-button press asks for the menu (showPop), a double click opens the field's rule
// editors.

#include <QListView>

class TCheckListBoxFields;

class FieldCheckListView : public QListView {
    Q_OBJECT

public:
    FieldCheckListView(TCheckListBoxFields* model, QWidget* parent = nullptr);

    TCheckListBoxFields* fields() const { return m_model; }
    // Rows that are not highlighted are filled white (a picture of the window).
    void setPaintWhite(bool on);
    bool paintWhite() const { return m_paintWhite; }
    // The view's current row and selection from the state.
    void syncFromState();

signals:
    // The right button was pressed on the list.
    void showPop(const QPoint& globalPos);
    // A field was clicked.
    void clickField(const QString& field);
    // The list was scrolled: the rule lines follow the rows.
    void scrolled();
    // A drag of the current field begins, and has ended (dropped or given up).
    void dragStarted();
    void dragFinished();

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(
        const QItemSelection& selected, const QItemSelection& deselected) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // The list model of a drag from another table window, or null.
    TCheckListBoxFields* sourceOf(const QMimeData* mime) const;

    TCheckListBoxFields* m_model;
    bool m_syncing = false;
    bool m_paintWhite = false;
};
