#pragma once
// A list model of names, each with a tick: the rows the check-list windows bind to
// (DisplayRole: the name, CheckStateRole: the tick, ticking through setData). The owning
// model fills m_items between beginResetModel and endResetModel.

#include <QAbstractListModel>
#include <QString>
#include <vector>

namespace plat {

class CheckedNameList : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int Count() const { return int(m_items.size()); }
    // Empty, or false, outside the list.
    QString Name(int index) const;
    bool Checked(int index) const;
    void SetChecked(int index, bool checked);
    // Ticks (true) or unticks every row.
    void CheckAll(bool checked);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

protected:
    struct Item {
        QString name;
        bool checked = false;
    };
    std::vector<Item> m_items;
};

} // namespace plat
