#pragma once
// The page "Testo misto" (small m) of the advanced rule window (kind 7): the destination
// field receives a piece taken out of a text that mixes digits and letters (a house number,
// the n-th series of digits, a file name, the count or the sum of separated items), by one
// of seventeen methods with their options. The text is the origin field's or another
// destination field's.

#include "project/core/ValueRuleParams.h"
#include "rules/ui/ValueRulePage.h"

class QComboBox;
class QListWidget;
class QSpinBox;
class TPreviewFormatText;

class RegolaTestoMistoPage : public ValueRulePage {
    Q_OBJECT

public:
    RegolaTestoMistoPage(TRegoleAvDlg& dlg, TImportManager& pm);
    void install();

    QComboBox* cboRegolaMisto = nullptr;
    QLineEdit* EPulisci = nullptr;
    QLabel* Label50 = nullptr;
    QSpinBox* SpinEdit1 = nullptr;
    QCheckBox* cboPrimaSerie = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* ENum = nullptr;
    QComboBox* cboOp = nullptr;
    QCheckBox* cboFine = nullptr;
    QLineEdit* Edit9 = nullptr;
    QLineEdit* EDecimale = nullptr;
    QLabel* LIngora = nullptr;
    QLineEdit* EIngora = nullptr;
    QLabel* LContiene = nullptr;
    QLineEdit* EditContiene = nullptr;
    QLabel* Label29 = nullptr;
    QLineEdit* EditNonContiene = nullptr;
    QCheckBox* UsaDest1 = nullptr;
    QListWidget* ListBox2 = nullptr;
    QWidget* Panel3 = nullptr;
    QLineEdit* Edit13 = nullptr;
    TPreviewFormatText* PreviewFormatText2 = nullptr;

    // The entries as confirming stores them (an empty length box becomes "0" first).
    ruleparams::MixedTextParams Entries();
    void SetEntries(const ruleparams::MixedTextParams& p);
    void AnteprimaTestoMisto();

private:
    std::optional<tRegola> RegolaTestoMisto(bool quiet);
    void CaricaTestoMisto(const tRegola& rule);
    ruleparams::MixedTextParams entries() const;
    void cboC0Change();
    void UsaDest1Click();
    void setSource(bool useDestination, const QString& field);

    QWidget* m_lengthRow = nullptr;
};
