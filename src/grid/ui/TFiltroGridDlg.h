#pragma once
// TFiltroGridDlg, "Filtro automatico": the grid's automatic filter for one column at a time.
// The window shows the controls of the column's class (text boxes, digit-only number boxes
// or date pickers) and hands them to TFiltroGridCore, which builds the column's filter, keeps
// it in the grid's rule map and filters the dataset. "Applica" (or Enter) applies and closes;
// a filter the dataset refuses is shown and the window stays open; "Annulla" changes nothing.

#include "grid/core/TFiltroGridCore.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;
class RadioGroup;
class TDBGridImport;

class TFiltroGridDlg : public QDialog {
    Q_OBJECT
public:
    TFiltroGridDlg(TDBGridImport* grid, QWidget* parent = nullptr);
    ~TFiltroGridDlg() override;

    TFiltroGridCore& core() { return m_core; }
    TDBGridImport* Grid;

    QComboBox* LCampi;
    QComboBox* ComboBox1;
    QComboBox* ComboBox2;
    RadioGroup* RadioGroup1; // AND / OR between the column's conditions
    RadioGroup* RadioGroup2; // the link to the other columns' filters
    QWidget* PString;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QWidget* PNum;
    QLineEdit* Edit5;
    QLineEdit* Edit6;
    QWidget* PDate;
    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QListWidget* CheckListBox1;
    QPushButton* Button1; // Applica
    QPushButton* Button2; // Annulla
    QPushButton* Button3; // Aggiungi condizione
    QPushButton* Button4; // Rimuovi condizione
    QWidget* ListPart;

    void Button1Click();
    void Button3Click();
    void Button4Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void LCampiChange(int index);
    void ComboBox1Change();
    void ComboBox2Change();
    void showClass();
    void writeControls();
    FilterControls readControls() const;
    void setExpanded(bool on);

    TFiltroGridCore m_core;
    FilterControls m_controls;
    bool m_shown = false;
    bool m_loading = false;
};
