#pragma once
// TParamImp: the window "Params" of a delimited-text endpoint's reading options (field
// separator or "VK_TAB", text delimiter, header row, line filter that begins or contains,
// field-size optimisation and its size, mending of the rows, extra file masks). Enter in a
// text box applies as "Applica" does; options that do not pass TParamImpCore's check are
// told and the window stays open. Opened through the Ui port as "TParamImp" (the inputs and
// outputs of TImporter::EditParams).

#include "widgets/core/TParamImpCore.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TParamImp : public QDialog {
    Q_OBJECT

public:
    explicit TParamImp(QWidget* parent = nullptr);

    // Shows the options.
    void SetOptions(const TParamImpCore& options);
    // The options as the controls hold them.
    TParamImpCore Options() const;

    QLineEdit* Edit3 = nullptr; // file masks
    QLineEdit* Edit1 = nullptr; // field separator
    QCheckBox* CheckBox3 = nullptr; // "VK_TAB"
    QLineEdit* Edit2 = nullptr; // text delimiter
    QCheckBox* CheckBox1 = nullptr; // "1 riga nomi campi"
    QLineEdit* EFiltroCSV = nullptr;
    QCheckBox* cboAllPos = nullptr;
    QCheckBox* cboDisableOptimize = nullptr;
    QLabel* LS = nullptr;
    QSpinBox* LS1 = nullptr;
    QCheckBox* cboCorreggi = nullptr;
    QPushButton* Button1 = nullptr; // "Applica"
    QPushButton* Button2 = nullptr; // "Annulla"

    // "Applica" and Enter: closes with OK when the options pass the check.
    void Apply();

private:
    void CheckBox3Click();
    void cboDisableOptimizeClick();
};
