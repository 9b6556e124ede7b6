#pragma once
// An item model read as an expression edit's variable grid (ExpressionVarGrid for the
// layout): grid row 0 is the model's horizontal header, grid row r is model row r - 1, grid
// column c is model column c; cells are the display texts. This binds a table widget's model
// or the model of a dataset grid. The model is watched: once it is destroyed the grid is
// empty. A model that fetches rows on demand is asked for all of them when counted.

#include "expr/core/ExpressionVarGrid.h"

#include <QAbstractItemModel>
#include <QPointer>

class ItemModelVarGrid : public ExpressionVarGrid {
public:
    explicit ItemModelVarGrid(QAbstractItemModel* model);

    int ColCount() const override;
    int RowCount() const override;
    QString Cells(int col, int row) const override;

private:
    QPointer<QAbstractItemModel> m_model;
};
