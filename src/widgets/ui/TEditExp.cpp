/*
 * Joins a line edit to an expression core, passing text changes both ways and variables from a
 * grid.
 */
#include "widgets/ui/TEditExp.h"

#include "expr/core/ItemModelVarGrid.h"

#include <QTableWidget>

TEditExp::TEditExp(QWidget* parent)
    : QLineEdit(parent)
{
    connect(
        this, &QLineEdit::textChanged, this, [this](const QString& text) { m_core.SetText(text); });
    m_core.SetOnTextChanged([this](const QString& text) {
        // Setting equal text again would move the cursor while the user types.
        if (this->text() != text)
            setText(text);
    });
}

TEditExp::~TEditExp()
{
    m_core.SetOnTextChanged({});
}

void TEditExp::SetVarGrid(QTableWidget* grid)
{
    // The core must let go of the old adapter before reset destroys it.
    m_core.SetVarGrid(nullptr);
    m_tableGrid.reset(grid ? new ItemModelVarGrid(grid->model()) : nullptr);
    m_core.SetVarGrid(m_tableGrid.get());
}

void TEditExp::SetVarGrid(ExpressionVarGrid* grid)
{
    m_core.SetVarGrid(grid);
    m_tableGrid.reset();
}
