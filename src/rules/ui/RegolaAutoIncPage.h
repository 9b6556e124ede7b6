#pragma once
// The page "AutoInc/Incr-Desc" of the advanced rule window, with two pages of its own:
// "AutoInc", a counter written into the destination field (kind 8), from a start value or
// from the last number the destination holds, optionally only into empty fields and kept in
// a project variable; "Incrementa decrementa", the origin value increased by a step, which
// may be negative (kind 9).

#include "project/core/ValueRuleParams.h"
#include "rules/ui/ValueRulePage.h"

class QPushButton;
class QTabWidget;

class RegolaAutoIncPage : public ValueRulePage {
    Q_OBJECT

public:
    RegolaAutoIncPage(TRegoleAvDlg& dlg, TImportManager& pm);
    void install();

    QTabWidget* PageControl2 = nullptr;
    // "AutoInc"
    QLineEdit* EAutoInc = nullptr;
    QCheckBox* cboAutoInc = nullptr;
    QCheckBox* cboInsVuoto = nullptr;
    QLineEdit* EVar = nullptr;
    QPushButton* Button1 = nullptr;
    // "Incrementa decrementa"
    QLineEdit* EIncr = nullptr;

    ruleparams::AutoIncrementParams AutoIncEntries() const;
    void SetAutoIncEntries(const ruleparams::AutoIncrementParams& p, const QString& variable);
    ruleparams::IncrementParams IncrementaEntries() const;
    void SetIncrementaEntries(const ruleparams::IncrementParams& p);

    // ".." : the project variables; a confirmed key becomes the start value.
    void Button1Click();

private:
    std::optional<tRegola> RegolaAutoInc(bool quiet);
    std::optional<tRegola> Incrementa(bool quiet);
    void CaricaAutoInc(const tRegola& rule);
    void CaricaIncrementa(const tRegola& rule);
    // The start box takes digits only, unless it holds a variable reference.
    void digitsOnly(bool on);
};
