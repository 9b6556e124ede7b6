/*
 * Holds a list of file names with a parallel list of ticks and offers both as a flat, checkable Qt
 * list model. SetFiles alone changes the length and sets both lists together, so one row number is
 * valid in either. Ticks set by a view arrive through setData and go on to SetChecked, which
 * checks the range and tells the views.
 */
#include "tools/core/TMultiImportFileCore.h"

TMultiImportFileCore::TMultiImportFileCore(QObject* parent)
    : QAbstractListModel(parent)
{
}

TMultiImportFileCore::~TMultiImportFileCore() = default;

void TMultiImportFileCore::SetFiles(const QStringList& files)
{
    beginResetModel();
    m_files = files;
    m_checked.assign(std::size_t(files.size()), true);
    endResetModel();
}

QString TMultiImportFileCore::Name(int index) const
{
    return index >= 0 && index < Count() ? m_files[index] : QString();
}

bool TMultiImportFileCore::Checked(int index) const
{
    return index >= 0 && index < Count() && m_checked[std::size_t(index)];
}

void TMultiImportFileCore::SetChecked(int index, bool checked)
{
    // An unchanged tick emits nothing, so a view that writes back what it was told cannot start a
    // loop.
    if (index < 0 || index >= Count() || m_checked[std::size_t(index)] == checked)
        return;
    m_checked[std::size_t(index)] = checked;
    const QModelIndex at = this->index(index);
    emit dataChanged(at, at, { Qt::CheckStateRole });
}

void TMultiImportFileCore::CheckAll(bool checked)
{
    // With no rows the last index would be row -1, giving an invalid range to dataChanged.
    if (m_files.isEmpty())
        return;
    m_checked.assign(m_checked.size(), checked);
    emit dataChanged(index(0), index(Count() - 1), { Qt::CheckStateRole });
}

QStringList TMultiImportFileCore::Ticked() const
{
    QStringList out;
    for (int i = 0; i < Count(); ++i)
        if (m_checked[std::size_t(i)])
            out << m_files[i];
    return out;
}

int TMultiImportFileCore::rowCount(const QModelIndex& parent) const
{
    // Rows have no children; a valid parent must report 0 or views would treat the list as a tree.
    return parent.isValid() ? 0 : Count();
}

QVariant TMultiImportFileCore::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= Count())
        return {};
    if (role == Qt::DisplayRole)
        return m_files[index.row()];
    if (role == Qt::CheckStateRole)
        return m_checked[std::size_t(index.row())] ? Qt::Checked : Qt::Unchecked;
    return {};
}

bool TMultiImportFileCore::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid())
        return false;
    // The value must be Qt::Checked, which is 2. Qt::PartiallyChecked and a plain true both read
    // as 1 and clear the tick.
    SetChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags TMultiImportFileCore::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}
