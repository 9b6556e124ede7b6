#pragma once
// TVarPrg: the window "Variabili" of the project variables. The grid holds one row per
// variable (names editable and unique, letter case ignored); "+" puts the pair of the two
// boxes in place of the row of that name, as the last row; "-" deletes the current row;
// editing a cell loads its row's name and the new text into the boxes, and the name in the
// key box is what the opener receives. "Conferma" closes with result 1, "Conferma && Refresh "
// with 12 (the opener then reloads the current phase), "Annulla" with 2.
//
// Opened through the Ui port as "TVarPrg" (TImportManager::SetVarPrg): inputs "Variables"
// (name=value lines) and "ShowParamStart"; outputs "Variables", "ShowParamStart", "Key" and
// "ModalResult".

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableView;
class ValueListModel;

class TVarPrg : public QDialog {
    Q_OBJECT

public:
    explicit TVarPrg(QWidget* parent = nullptr);
    ~TVarPrg() override;

    ValueListModel& Values() const { return *m_values; }

    QTableView* ValueListEditor1 = nullptr;
    QLineEdit* Key = nullptr;
    QLineEdit* rValue = nullptr;
    QPushButton* Button7 = nullptr; // "+"
    QPushButton* Button8 = nullptr; // "-"
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* Button1 = nullptr; // "Conferma"
    QPushButton* Button3 = nullptr; // "Conferma && Refresh "
    QPushButton* Button2 = nullptr; // "Annulla"

    void Button7Click();
    void Button8Click();

private:
    ValueListModel* m_values = nullptr;
};
