#pragma once
// The page "Testo Misto" (capital M) of the advanced rule window (kind 16): the destination
// field receives the part of the origin text between a start and an end marker, each with
// up to six alternatives ("x0" the end of the line), with what to do when a marker is
// missing, a precondition on the origin text, an extra extraction and a final trim.

#include "project/core/ValueRuleParams.h"
#include "rules/ui/ValueRulePage.h"

#include <array>

class RadioGroup;
class TPreviewFormatText;

class RegolaSottoStringaPage : public ValueRulePage {
    Q_OBJECT

public:
    RegolaSottoStringaPage(TRegoleAvDlg& dlg, TImportManager& pm);
    void install();

    // EI, EI1 ... EI6 and EF, EF1 ... EF6.
    std::array<QLineEdit*, 7> EI {};
    std::array<QLineEdit*, 7> EF {};
    QCheckBox* CheckBox2 = nullptr;
    RadioGroup* rd1 = nullptr;
    RadioGroup* RdReg = nullptr;
    RadioGroup* RadAction = nullptr;
    QCheckBox* CheckBox7 = nullptr;
    TPreviewFormatText* PreviewFormatText3 = nullptr;

    ruleparams::SubstringParams Entries() const;
    void SetEntries(const ruleparams::SubstringParams& p);
    void AnteprimaSottoStringa();

private:
    std::optional<tRegola> RegolaSottoStringa(bool quiet);
    void CaricaSottoStringa(const tRegola& rule);
};
