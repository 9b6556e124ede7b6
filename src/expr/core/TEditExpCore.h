#pragma once
// The expression edit without its window: the text typed, the variables taken from a grid,
// the evaluation and its outcome. TEditExp (the edit control) keeps one of these in step
// with its text; code that runs without windows (the formula rule of the engine) may use one
// directly.
//
// Reading Value, SValue or Exp evaluates the current text afresh (Calcola): the text in upper
// case (letters a to z), each "[NAME]" replaced by its variable's value when UseVar is set and
// a grid is given, then EvaluateExpression. Error, GetError and ErrorPos report that last
// evaluation and do not evaluate again, so a failed read of Value (which gives 0) is told
// apart from a result of 0 by Error().
//
// Variables are values: each one's text must read as a number (ExpressionNumber) and goes
// into the formula as that number only (SubstituteExpressionValue), so a value can neither
// add operators nor run into the digits next to it. A reference whose value is not a number
// stays in Exp as written, and the evaluation fails with code 4 at that reference.

#include "expr/core/EvaluateExpression.h"

#include <QString>
#include <functional>

class ExpressionVarGrid;

class TEditExpCore {
public:
    TEditExpCore();
    ~TEditExpCore();
    TEditExpCore(const TEditExpCore&) = delete;
    TEditExpCore& operator=(const TEditExpCore&) = delete;

    QString Text() const { return m_text; }
    void SetText(const QString& text);
    void Clear() { SetText(QString()); }
    // Called after the text changes through SetText or Clear (the edit control follows it).
    void SetOnTextChanged(std::function<void(const QString&)> handler);

    // Format pattern of SValue (FormatFloat's picture format); empty gives the general form.
    QString Mask() const { return FMask; }
    void SetMask(const QString& mask) { FMask = mask; }
    // The variables; not owned, may be null. The grid must outlive its use here or be unset.
    ExpressionVarGrid* VarGrid() const { return FVarGrid; }
    void SetVarGrid(ExpressionVarGrid* grid) { FVarGrid = grid; }
    bool UseVar() const { return FUseVar; }
    void SetUseVar(bool useVar) { FUseVar = useVar; }

    // The result of the current text; 0 when it cannot be evaluated (see Error).
    double Value();
    // Value formatted with Mask and the decimal separator of the format settings (so the 0 of
    // a failed evaluation, which Error tells apart).
    QString SValue();
    // The text as evaluated: upper case, variables substituted.
    QString Exp();

    // Whether the last evaluation failed.
    bool Error() const { return FError != ExprNoError; }
    // The text of the last evaluation's code (ExpressionErrorText).
    QString GetError() const { return ExpressionErrorText(FError); }
    // The code of the last evaluation, 0 when it succeeded.
    int ErrorCode() const { return FError; }
    // The 1-based position in Exp at which the last evaluation failed; 0 when it succeeded.
    int ErrorPos() const { return m_errorPos; }

    // Evaluates the current text into Exp, the value and the error code.
    void Calcola();
    // Replaces the variables' references in Exp by their values; false when a referenced
    // variable's value is not a number (its reference is then left as written).
    bool SostituisciVariabili();

private:
    double FValue = 0;
    QString FMask;
    int FError = ExprNoError;
    ExpressionVarGrid* FVarGrid = nullptr;
    bool FUseVar = false;
    QString FExp;
    QString m_text;
    int m_errorPos = 0;
    // The first reference whose value is not a number, from the last substitution.
    QString m_badReference;
    std::function<void(const QString&)> m_onTextChanged;
};
