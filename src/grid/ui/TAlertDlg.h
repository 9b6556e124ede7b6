#pragma once
// TAlertDlg, "Alert Rules": the colour alerts of the grid's selected column. It opens on the
// column's first entry (or a new one), shows the conditions of the column's class and the two
// colours; "Crea Regola" / "Aggiorna regola" writes the entry, "Crea nuova Regola" always
// adds one, and with "Salva nel progetto" ticked the grid's alerts are kept in the project.
// What the buttons do is TAlertDlgCore's.

#include "grid/core/TAlertDlgCore.h"

#include <QDialog>

class ColourBox;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class RadioGroup;
class TDBGridImport;

class TAlertDlg : public QDialog {
    Q_OBJECT
public:
    TAlertDlg(TDBGridImport* grid, QWidget* parent = nullptr);

    TAlertDlgCore& core() { return m_core; }
    TDBGridImport* Grid;

    QLabel* Label3;
    QComboBox* ComboBox1;
    RadioGroup* RadioGroup1;
    QComboBox* ComboBox2;
    QWidget* PString;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QWidget* PNum;
    QLineEdit* Edit5;
    QLineEdit* Edit6;
    QWidget* PDate;
    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    ColourBox* ColorListBox1; // font colour
    ColourBox* ColorBox1; // background colour
    QCheckBox* CheckBox1; // Salva nel progetto
    QPushButton* Button1;
    QPushButton* BNew;
    QPushButton* Button2;

    void Button1Click();
    void BNewClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void confirm(bool alwaysNew);
    void ComboBox1Change();
    void ComboBox2Change();
    AlertControls readControls() const;

    TAlertDlgCore m_core;
    bool m_shown = false;
};
