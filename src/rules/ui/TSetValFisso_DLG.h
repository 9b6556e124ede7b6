#pragma once
// "Valore Fisso (Default)": the quick way to give the destination field selected in a field
// list a fixed value. The value box follows the field's category (a text box, a number box,
// or a date with the options of the run's dates); "Applica" adds the fixed-value rule
// (kind 10) and closes, "Annulla" adds nothing. Opened through the Ui port as
// "TSetValFisso_DLG" (inputs "manager" and "list", the destination field list).

#include "rules/core/ValueRulePagesCore.h"

#include <QDialog>

class ColourBox;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class RadioGroup;
class TImportManager;
class TLabelImport;
class TListBoxField;

class TSetValFisso_DLG : public QDialog {
    Q_OBJECT

public:
    TSetValFisso_DLG(TImportManager& manager, TListBoxField& list, QWidget* parent = nullptr);

    TLabelImport* LValFisso = nullptr;
    QLabel* LabelImport1 = nullptr;
    QWidget* Panel1 = nullptr;
    QLineEdit* EValFisso = nullptr;
    QWidget* Panel2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QWidget* Panel3 = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;
    RadioGroup* RadioGroup1 = nullptr;
    QCheckBox* CheckBox4 = nullptr;
    QLabel* Label1 = nullptr;
    ColourBox* ColorListBox1 = nullptr;
    QPushButton* Button16 = nullptr;
    QPushButton* Button1 = nullptr;

    valuepages::FixedEntries Entries() const;
    // The running number of the rule "Applica" added; 0 before.
    int AddedRule() const { return m_added; }

    void Button16Click();

private:
    void EValFissoChange();
    void RadioGroup1Click();

    TImportManager& m_pm;
    TListBoxField& m_list;
    valuepages::FixedPanel m_panel = valuepages::FixedPanel::Text;
    int m_added = 0;
};
