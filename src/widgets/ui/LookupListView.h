#pragma once
// The window of the lookup field list (TListBoxLookup): each field in bold, optionally its
// type and current value; a lookup field dragged onto a destination field, or a destination
// field dropped on a lookup field, makes the lookup's further returned field.

#include <QListView>

class TListBoxLookup;
class QMenu;

class LookupListView : public QListView {
    Q_OBJECT

public:
    LookupListView(TListBoxLookup* model, QWidget* parent = nullptr);
    TListBoxLookup* fields() const { return m_model; }
    QMenu* buildMenu();

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    TListBoxLookup* m_model;
    QMenu* m_menu = nullptr;
};
