#pragma once
// A variable grid that holds its texts (ExpressionVarGrid for the layout). Cells written
// outside the current size grow the grid.

#include "expr/core/ExpressionVarGrid.h"

#include <QList>
#include <QStringList>

class ExpressionVarTable : public ExpressionVarGrid {
public:
    ExpressionVarTable() = default;
    ExpressionVarTable(int colCount, int rowCount);

    int ColCount() const override { return m_colCount; }
    int RowCount() const override { return int(m_rows.size()); }
    QString Cells(int col, int row) const override;

    void SetSize(int colCount, int rowCount);
    void SetCells(int col, int row, const QString& text);
    // Appends a row with name in column 1 and value in column 2, growing to three columns.
    void AddVariable(const QString& name, const QString& value);

private:
    int m_colCount = 0;
    QList<QStringList> m_rows;
};
