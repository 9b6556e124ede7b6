#pragma once
// The page "Sottostringa serie numeri" of the advanced rule window (kind 66): the
// destination field receives the part of a text that a series of N digits delimits (the
// part before it, with or without the series), or the characters from a position for a
// count; the text is the origin field's or another destination field's.

#include "project/core/ValueRuleParams.h"
#include "rules/ui/ValueRulePage.h"

class QGroupBox;
class QListWidget;
class TPreviewFormatText;

class RegolaSeriePage : public ValueRulePage {
    Q_OBJECT

public:
    RegolaSeriePage(TRegoleAvDlg& dlg, TImportManager& pm);
    void install();

    QLineEdit* Edit10 = nullptr;
    QCheckBox* CheckBox5 = nullptr;
    QCheckBox* CheckBox6 = nullptr;
    QCheckBox* UsaDest = nullptr;
    QListWidget* ListBox1 = nullptr;
    QCheckBox* cboDaPosAPos = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLineEdit* Edit11 = nullptr;
    QLineEdit* Edit12 = nullptr;
    TPreviewFormatText* PreviewFormatText1 = nullptr;

    ruleparams::SeriesParams Entries() const;
    void SetEntries(const ruleparams::SeriesParams& p);
    void AnteprimaSerie();

private:
    std::optional<tRegola> RegolaSerie(bool quiet);
    void CaricaSerie(const tRegola& rule);
    void UsaDestClick();
};
