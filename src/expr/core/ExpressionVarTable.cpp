/*
 * Keeps the grid as a list of rows, each held at exactly m_colCount texts by SetSize. The writing
 * methods grow the table through SetSize first, and only then index a row directly.
 */
#include "expr/core/ExpressionVarTable.h"

#include <algorithm>

ExpressionVarTable::ExpressionVarTable(int colCount, int rowCount)
{
    SetSize(colCount, rowCount);
}

QString ExpressionVarTable::Cells(int col, int row) const
{
    if (row < 0 || row >= m_rows.size() || col < 0 || col >= m_colCount)
        return QString();
    return m_rows[row].value(col);
}

void ExpressionVarTable::SetSize(int colCount, int rowCount)
{
    m_colCount = std::max(0, colCount);
    m_rows.resize(std::max(0, rowCount));
    for (QStringList& row : m_rows) {
        while (row.size() < m_colCount)
            row.append(QString());
        while (row.size() > m_colCount)
            row.removeLast();
    }
}

void ExpressionVarTable::SetCells(int col, int row, const QString& text)
{
    if (col < 0 || row < 0)
        return;
    // Each dimension only grows here: writing column 4, row 0 of a 3 by 2 table makes it 5 by 2.
    if (col >= m_colCount || row >= m_rows.size())
        SetSize(std::max(m_colCount, col + 1), std::max(int(m_rows.size()), row + 1));
    m_rows[row][col] = text;
}

void ExpressionVarTable::AddVariable(const QString& name, const QString& value)
{
    // Row 0 stays free for the headings, so the first variable of an empty table lands in row 1.
    const int row = std::max(1, int(m_rows.size()));
    SetSize(std::max(m_colCount, 3), row + 1);
    m_rows[row][1] = name;
    m_rows[row][2] = value;
}
