/*
 * Turns the typed text into a value in two steps: variable references are replaced in an
 * upper-cased copy, then that copy is evaluated. Value, SValue and Exp each run Calcola again, so
 * the grid's current texts count, while the error members keep the outcome of the latest run.
 */
#include "expr/core/TEditExpCore.h"

#include "expr/core/ExpressionValues.h"
#include "expr/core/ExpressionVarGrid.h"

#include "platform/rtl/NumberUtils.h"

TEditExpCore::TEditExpCore() = default;

TEditExpCore::~TEditExpCore() = default;

void TEditExpCore::SetText(const QString& text)
{
    // Setting the same text again does not call the handler, so a handler that writes its text
    // back here does not start a loop.
    if (text == m_text)
        return;
    m_text = text;
    if (m_onTextChanged)
        m_onTextChanged(m_text);
}

void TEditExpCore::SetOnTextChanged(std::function<void(const QString&)> handler)
{
    m_onTextChanged = std::move(handler);
}

double TEditExpCore::Value()
{
    Calcola();
    return FValue;
}

QString TEditExpCore::SValue()
{
    Calcola();
    return plat::FormatFloat(FMask, FValue);
}

QString TEditExpCore::Exp()
{
    Calcola();
    return FExp;
}

void TEditExpCore::Calcola()
{
    FExp = ExpressionUpperCase(m_text);
    if (FUseVar && FVarGrid && !SostituisciVariabili()) {
        FValue = 0;
        FError = ExprRealFormat;
        // The position counts in the text after substitution, so values already inserted before
        // the reference shift it. In "2+[A]" with a bad A it is 3.
        m_errorPos = int(FExp.indexOf(m_badReference)) + 1;
        return;
    }
    int code = 0;
    int pos = 0;
    FValue = EvaluateExpression(FExp, code, pos);
    if (code != ExprNoError)
        FValue = 0;
    FError = code;
    m_errorPos = pos;
}

bool TEditExpCore::SostituisciVariabili()
{
    m_badReference.clear();
    const ExpressionVarGrid& grid = *FVarGrid;
    if (grid.ColCount() <= 2 || grid.RowCount() <= 1)
        return true;
    for (int row = 1; row < grid.RowCount(); ++row) {
        const QString name = grid.Cells(1, row);
        // The first empty name ends the list; rows below it are not read.
        if (name.isEmpty())
            break;
        const QString reference = QLatin1Char('[') + ExpressionUpperCase(name) + QLatin1Char(']');
        double value = 0;
        const bool isNumber = ExpressionNumber(grid.Cells(2, row), value);
        // Scanning on past each inserted value: a value never holds a reference, and the
        // scan ends at the end of the text whatever the values are.
        qsizetype at = FExp.indexOf(reference);
        while (at >= 0) {
            qsizetype next = at + reference.size();
            if (isNumber) {
                const int inserted
                    = SubstituteExpressionValue(FExp, int(at), int(reference.size()), value);
                next = at + inserted;
            } else if (m_badReference.isEmpty()) {
                // First means first in grid order, not in the text: if A precedes B in the grid
                // and both are bad, "[B]+[A]" reports [A], at position 5.
                m_badReference = reference;
            }
            at = FExp.indexOf(reference, next);
        }
    }
    return m_badReference.isEmpty();
}
