#pragma once
// The window of a field list (TListBoxField): a QListView that paints each field as the
// list shows it (number, rule mark, key mark, name, type and value), keeps the model's
// current item and selection in step with the view's, opens the context menu, and turns
// drops into rules: fields of the linked list, a destination field of this list, a field
// of the lookup list, a rule of the rule list (a copy onto the field).

#include <QListView>

class TImportManager;
class TListBoxField;
class QMenu;

class FieldListView : public QListView {
    Q_OBJECT

public:
    FieldListView(TListBoxField* model, QWidget* parent = nullptr);

    TListBoxField* fields() const { return m_model; }
    // The rule list whose dragged rules this list takes (copied onto the field).
    void setRuleList(QObject* ruleList) { m_ruleList = ruleList; }
    // The context menu as it would open now (null when the dataset is closed); built anew
    // each time, so it follows the language.
    QMenu* buildMenu();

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

private:
    void syncFromModel();
    void menuCommand(int tag);
    // The text-transformation dialog on the current field.
    void openReplace(TImportManager& pm);
    // The distinct values of the field ("Mostra tutti i valori del Campo").
    void showValues(const QString& field);

    TListBoxField* m_model;
    QObject* m_ruleList = nullptr;
    QMenu* m_menu = nullptr;
    bool m_syncing = false;
};
