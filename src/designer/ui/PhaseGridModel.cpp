/*
 * Serves a two-column key and value table to Qt views from its own copy of the rows. setRows
 * replaces that copy inside a model reset, data masks the values of secret keys, and setData
 * writes an accepted edit into the copy before it signals the view and calls onEdited.
 */
#include "designer/ui/PhaseGridModel.h"

#include "platform/ui/LangText.h"

PhaseGridModel::PhaseGridModel(const QString& keyTitle, QObject* parent)
    : QAbstractTableModel(parent)
    , m_keyTitle(keyTitle)
{
}

void PhaseGridModel::setRows(const phasegrids::Rows& rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int PhaseGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PhaseGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant PhaseGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const phasegrids::Row& r = m_rows.at(index.row());
    const bool secret = index.column() == 1 && phasegrids::isSecretKey(r.key);
    if (role == Qt::DisplayRole) {
        if (index.column() == 0)
            return r.key;
        // An empty secret stays empty on screen, so a missing value can be told from one that is
        // set. The eight asterisks are fixed and do not follow the length of the value.
        return secret && !r.value.isEmpty() ? QStringLiteral("********") : r.value;
    }
    if (role == Qt::EditRole)
        return index.column() == 0 || secret ? QString() : r.value;
    if (role == Qt::ToolTipRole && secret)
        return plat::txt("TEditorPrg_SecretHint", "Valore nascosto: scrivere il nuovo valore");
    return {};
}

bool PhaseGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || index.column() != 1 || index.row() >= m_rows.size())
        return false;
    phasegrids::Row& r = m_rows[index.row()];
    const QString text = value.toString();
    // The editor of a secret starts empty, so an empty text means nothing was typed and must not
    // wipe the stored value. Unchanged text is refused too, which keeps onEdited for real changes.
    if ((phasegrids::isSecretKey(r.key) && text.isEmpty()) || text == r.value)
        return false;
    r.value = text;
    emit dataChanged(index, index);
    if (onEdited)
        onEdited();
    return true;
}

Qt::ItemFlags PhaseGridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() == 1)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant PhaseGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return section == 0 ? m_keyTitle : plat::txt("TEditorPrg_Value", "Value");
}
