#pragma once
// TEditExp: a single-line edit that evaluates the formula typed into it (TEditExpCore does
// the work; this control keeps the core's text and its own in step). Reading Value, SValue
// or Exp evaluates the current text; Error and GetError report that evaluation.
//
// The variables may come from a table widget (SetVarGrid(QTableWidget*)), read through its
// model as ItemModelVarGrid says: grid row 0 is the table's horizontal header, grid row r is
// table row r - 1, grid column c is table column c. Any other source implements
// ExpressionVarGrid.

#include "expr/core/TEditExpCore.h"

#include <QLineEdit>
#include <cstddef>
#include <memory>

class QTableWidget;

class TEditExp : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QString Mask READ Mask WRITE SetMask)
    Q_PROPERTY(bool UseVar READ UseVar WRITE SetUseVar)

public:
    explicit TEditExp(QWidget* parent = nullptr);
    ~TEditExp() override;

    QString Mask() const { return m_core.Mask(); }
    void SetMask(const QString& mask) { m_core.SetMask(mask); }
    bool UseVar() const { return m_core.UseVar(); }
    void SetUseVar(bool useVar) { m_core.SetUseVar(useVar); }
    // Not owned. A table widget is watched: once it is destroyed no variables are read.
    void SetVarGrid(QTableWidget* grid);
    void SetVarGrid(ExpressionVarGrid* grid);
    void SetVarGrid(std::nullptr_t) { SetVarGrid(static_cast<ExpressionVarGrid*>(nullptr)); }
    ExpressionVarGrid* VarGrid() const { return m_core.VarGrid(); }

    double Value() { return m_core.Value(); }
    QString SValue() { return m_core.SValue(); }
    QString Exp() { return m_core.Exp(); }
    bool Error() const { return m_core.Error(); }
    QString GetError() const { return m_core.GetError(); }
    int ErrorPos() const { return m_core.ErrorPos(); }

    // The window-free half, for code that evaluates through this edit without knowing it.
    TEditExpCore& Core() { return m_core; }

private:
    TEditExpCore m_core;
    std::unique_ptr<ExpressionVarGrid> m_tableGrid;
};
