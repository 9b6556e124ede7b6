#pragma once
// The page "Valore fisso" of the advanced rule window: the destination field receives a
// constant, or a date the run works out (today, the first or the last day of the year),
// optionally only when it is empty (kind 10). The date options show for a date field only.

#include "project/core/ValueRuleParams.h"
#include "rules/ui/ValueRulePage.h"

class RadioGroup;

class RegolaFissoPage : public ValueRulePage {
    Q_OBJECT

public:
    RegolaFissoPage(TRegoleAvDlg& dlg, TImportManager& pm);
    void install();

    QLineEdit* EValFisso = nullptr;
    QCheckBox* CheckBox4 = nullptr;
    RadioGroup* RadioGroup1 = nullptr;

    ruleparams::FixedValueParams Entries() const;
    void SetEntries(const ruleparams::FixedValueParams& p);

private:
    std::optional<tRegola> RegolaFisso(bool quiet);
    void CaricaFisso(const tRegola& rule);
    void followDestination();

    QMetaObject::Connection m_destHook;
};
