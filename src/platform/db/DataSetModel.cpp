#include "DataSetModel.h"

#include "DataSet.h"
#include "Field.h"

#include "platform/rtl/Error.h"

#include <algorithm>

namespace plat {

DataSetModel::DataSetModel(DataSet* dataSet, QObject* parent)
    : QAbstractTableModel(parent)
{
    setDataSet(dataSet);
}

DataSetModel::~DataSetModel()
{
    if (m_dataSet)
        m_dataSet->removeObserver(this);
}

void DataSetModel::setDataSet(DataSet* dataSet)
{
    if (dataSet == m_dataSet && dataSet)
        return;
    beginResetModel();
    if (m_dataSet)
        m_dataSet->removeObserver(this);
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->addObserver(this);
    rebuild();
    endResetModel();
}

void DataSetModel::dataSetDestroyed(DataSet&)
{
    // The dataset calls this from its destructor: forget it without calling it again.
    beginResetModel();
    m_dataSet = nullptr;
    rebuild();
    endResetModel();
    emit dataSetGone();
}

void DataSetModel::rebuild()
{
    m_columns.clear();
    m_fetched = 0;
    m_currentRow = -1;
    if (!m_dataSet || !m_dataSet->Active())
        return;
    for (const Field* f : m_dataSet->Fields())
        if (f->Visible())
            m_columns.push_back(f->Index());
    m_fetched = std::min(available(), int(kFetchBlock));
    m_currentRow = m_dataSet->currentPos();
    // The current record is always among the rows shown, so a view can select it.
    if (m_currentRow >= m_fetched)
        m_fetched = std::min(available(), (m_currentRow / kFetchBlock + 1) * kFetchBlock);
}

int DataSetModel::available() const
{
    return m_dataSet && m_dataSet->Active() ? m_dataSet->RecordCount() : 0;
}

Field* DataSetModel::fieldAt(int column) const
{
    if (!m_dataSet || !m_dataSet->Active() || column < 0 || column >= int(m_columns.size()))
        return nullptr;
    const int index = m_columns[size_t(column)];
    return index < m_dataSet->FieldCount() ? m_dataSet->Fields()[size_t(index)] : nullptr;
}

int DataSetModel::columnOf(const Field* field) const
{
    if (!field || field->DataSet() != m_dataSet)
        return -1;
    auto it = std::find(m_columns.begin(), m_columns.end(), field->Index());
    return it == m_columns.end() ? -1 : int(it - m_columns.begin());
}

int DataSetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_fetched;
}

int DataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const Field* f = fieldAt(index.column());
    const int row = index.row();
    // Past the end: rows deleted while controls were disabled, before the reset arrives.
    if (!f || row >= available())
        return QVariant();
    const int current = m_dataSet->currentPos();
    try {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: {
            const RowId id = row == current && m_dataSet->State() == dsEdit
                ? m_dataSet->activeRow()
                : m_dataSet->rowIdAt(row);
            return role == Qt::DisplayRole ? QVariant(f->displayTextAt(id)) : f->valueAt(id);
        }
        case IsCurrentRole:
            return row == current;
        case Qt::TextAlignmentRole:
            if (isNumericType(f->DataType()))
                return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
            return QVariant();
        default:
            return QVariant();
        }
    } catch (const Error&) {
        // A get-text handler that fails shows an empty cell rather than breaking the paint.
        return QVariant();
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Vertical)
        return section + 1;
    const Field* f = fieldAt(section);
    return f ? QVariant(f->DisplayLabel()) : QVariant();
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags fl = QAbstractTableModel::flags(index);
    const Field* f = fieldAt(index.column());
    if (f && !f->ReadOnly() && f->Kind() != ValueKind::Bytes)
        fl |= Qt::ItemIsEditable;
    return fl;
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    Field* f = fieldAt(index.column());
    if (!index.isValid() || role != Qt::EditRole || !f || index.row() >= available())
        return false;
    QString message;
    try {
        if (m_dataSet->currentPos() != index.row())
            m_dataSet->setRecNo(index.row() + 1);
        m_dataSet->Edit();
        f->setAsVariant(value);
        m_dataSet->Post();
        return true;
    } catch (const Error& e) {
        message = e.message();
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    }
    try {
        m_dataSet->Cancel();
    } catch (...) {
        // The edit already failed; its message is the one reported.
    }
    emit editFailed(message);
    return false;
}

bool DataSetModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_fetched < available();
}

void DataSetModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid())
        return;
    const int n = std::min(int(kFetchBlock), available() - m_fetched);
    if (n <= 0)
        return;
    beginInsertRows(QModelIndex(), m_fetched, m_fetched + n - 1);
    m_fetched += n;
    endInsertRows();
}

void DataSetModel::fetchAll()
{
    const int total = available();
    if (total <= m_fetched)
        return;
    beginInsertRows(QModelIndex(), m_fetched, total - 1);
    m_fetched = total;
    endInsertRows();
}

QHash<int, QByteArray> DataSetModel::roleNames() const
{
    QHash<int, QByteArray> roles = QAbstractTableModel::roleNames();
    roles.insert(IsCurrentRole, "isCurrent");
    return roles;
}

void DataSetModel::emitRowChanged(int row, const QList<int>& roles)
{
    if (row < 0 || row >= m_fetched || m_columns.empty())
        return;
    emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1), roles);
}

void DataSetModel::dataSetReset(DataSet&)
{
    const int oldCurrent = m_currentRow;
    beginResetModel();
    rebuild();
    endResetModel();
    if (m_currentRow != oldCurrent)
        emit currentRowChanged(m_currentRow);
}

void DataSetModel::rowInserted(DataSet&, int pos)
{
    // Rows past what was fetched arrive with the next fetchMore; a row appended right after
    // a fully fetched set is shown at once.
    const bool allFetched = m_fetched == available() - 1;
    if (pos < m_fetched || (pos == m_fetched && allFetched)) {
        beginInsertRows(QModelIndex(), pos, pos);
        ++m_fetched;
        endInsertRows();
    }
    if (m_currentRow >= pos)
        ++m_currentRow;
}

void DataSetModel::rowRemoved(DataSet&, int pos)
{
    if (pos < m_fetched) {
        beginRemoveRows(QModelIndex(), pos, pos);
        --m_fetched;
        endRemoveRows();
    }
    if (m_currentRow > pos)
        --m_currentRow;
}

void DataSetModel::rowChanged(DataSet&, int pos)
{
    emitRowChanged(pos);
}

void DataSetModel::cursorMoved(DataSet&, int pos)
{
    if (pos >= m_fetched) {
        // Follow the cursor: fetch the blocks up to the current record.
        const int target = std::min(available(), (pos / kFetchBlock + 1) * kFetchBlock);
        if (target > m_fetched) {
            beginInsertRows(QModelIndex(), m_fetched, target - 1);
            m_fetched = target;
            endInsertRows();
        }
    }
    const int old = m_currentRow;
    if (old == pos)
        return;
    m_currentRow = pos;
    emitRowChanged(old, { IsCurrentRole });
    emitRowChanged(pos, { IsCurrentRole });
    emit currentRowChanged(pos);
}

void DataSetModel::stateChanged(DataSet& ds)
{
    // Entering or leaving edit state switches the current row between stored and edited
    // values; insert state takes the current record away.
    cursorMoved(ds, ds.currentPos());
    emitRowChanged(m_currentRow);
}

} // namespace plat
