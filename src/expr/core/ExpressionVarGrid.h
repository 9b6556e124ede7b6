#pragma once
// Where an expression edit finds its variables: a grid of texts laid out as a string grid
// with one fixed row and one fixed column. Row 0 is a heading row; from row 1 on, column 1
// holds a variable's name and column 2 its value (column 0 is not read). A window binds its
// own grid (a table widget, a dataset view) by implementing this; ExpressionVarTable holds
// the texts itself.

#include <QString>

class ExpressionVarGrid {
public:
    virtual ~ExpressionVarGrid() = default;
    virtual int ColCount() const = 0;
    virtual int RowCount() const = 0;
    // The text at column col and row row; empty outside the grid.
    virtual QString Cells(int col, int row) const = 0;
};
