#pragma once
// The page "Converti" of the advanced rule window: after the import the destination field
// is turned into upper case, lower case or capitalised words (kind 12).

#include "project/core/TextRuleParams.h"
#include "rules/ui/ValueRulePage.h"

class RadioGroup;

class RegolaConvertiPage : public ValueRulePage {
    Q_OBJECT

public:
    RegolaConvertiPage(TRegoleAvDlg& dlg, TImportManager& pm);
    void install();

    RadioGroup* RadioConverti = nullptr;

    ruleparams::ConversionParams Entries() const;
    void SetEntries(const ruleparams::ConversionParams& p);

private:
    std::optional<tRegola> RegolaConverti(bool quiet);
    void CaricaConverti(const tRegola& rule);
};
