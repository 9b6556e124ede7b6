/*
 * Translates grid coordinates into model coordinates on every call and keeps no copy of the texts,
 * so edits in the model show at once.
 */
#include "expr/core/ItemModelVarGrid.h"

ItemModelVarGrid::ItemModelVarGrid(QAbstractItemModel* model)
    : m_model(model)
{
}

int ItemModelVarGrid::ColCount() const
{
    return m_model ? m_model->columnCount() : 0;
}

int ItemModelVarGrid::RowCount() const
{
    if (!m_model)
        return 0;
    while (m_model->canFetchMore(QModelIndex()))
        m_model->fetchMore(QModelIndex());
    return m_model->rowCount() + 1;
}

QString ItemModelVarGrid::Cells(int col, int row) const
{
    // Row rowCount() is still valid because of the heading row: with 3 model rows, grid row 3
    // reads model row 2.
    if (!m_model || col < 0 || col >= m_model->columnCount() || row < 0
        || row > m_model->rowCount())
        return QString();
    if (row == 0)
        return m_model->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
    return m_model->index(row - 1, col).data(Qt::DisplayRole).toString();
}
