#pragma once
// The field list of a table window (TCheckListBoxFields) as a list model over the window's
// state: one checkable row per field of the state's list, in its order; a tick the user
// gives goes through the window's guard (TTableFieldsDlgCore::ClickCheck). item() is what a
// row draws: its name, its type text or note (ShowTypeField), the key mark and the tags of
// the rules on the field. The view (TTableFieldsDlg's list) paints rows from item() and
// calls refresh() when the state says it changed.

#include "query/core/TTableFieldsDlgCore.h"

#include <QAbstractListModel>
#include <vector>

class TCheckListBoxFields : public QAbstractListModel {
    Q_OBJECT

public:
    explicit TCheckListBoxFields(TTableFieldsDlgCore& window, QObject* parent = nullptr);

    struct Item {
        QString name;
        bool checked = false;
        bool current = false;
        bool searchHit = false; // current while the search box has the focus: drawn red
        QString extra; // the type text (stField) or the note on one line (stNote)
        bool key = false;
        std::vector<FieldRuleTag> tags;
    };

    Item item(int row) const;
    // The state, or null once it was freed.
    TTableFieldsDlgCore* window() const { return m_window; }
    // The state is gone: the list shows nothing from now on.
    void detach();
    // The state changed: rows repainted, or the list rebuilt when their number changed.
    void refresh();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    TTableFieldsDlgCore* m_window;
    int m_rows = 0;
};
