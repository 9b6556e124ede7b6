#include "platform/rtl/CheckedNameList.h"

namespace plat {

QString CheckedNameList::Name(int index) const
{
    return index >= 0 && index < Count() ? m_items[size_t(index)].name : QString();
}

bool CheckedNameList::Checked(int index) const
{
    return index >= 0 && index < Count() && m_items[size_t(index)].checked;
}

void CheckedNameList::SetChecked(int index, bool checked)
{
    if (index < 0 || index >= Count() || m_items[size_t(index)].checked == checked)
        return;
    m_items[size_t(index)].checked = checked;
    const QModelIndex at = this->index(index);
    emit dataChanged(at, at, { Qt::CheckStateRole });
}

void CheckedNameList::CheckAll(bool checked)
{
    for (Item& item : m_items)
        item.checked = checked;
    if (Count() > 0)
        emit dataChanged(index(0), index(Count() - 1), { Qt::CheckStateRole });
}

int CheckedNameList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Count();
}

QVariant CheckedNameList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= Count())
        return {};
    const Item& item = m_items[size_t(index.row())];
    if (role == Qt::DisplayRole)
        return item.name;
    if (role == Qt::CheckStateRole)
        return item.checked ? Qt::Checked : Qt::Unchecked;
    return {};
}

bool CheckedNameList::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= Count() || role != Qt::CheckStateRole)
        return false;
    SetChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags CheckedNameList::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

} // namespace plat
