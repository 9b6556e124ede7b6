#pragma once
// TRaggruppa_Select, "Select Options": the check list of one option window of the data
// analysis over its core (TRaggruppaSelectCore): a value filter with its two buttons, the
// search box and the boxes "Includi valori NULL" and "Raggruppa x <field>"; a field list
// (the list alone); or the modal group chooser with "Annulla" and "Conferma".

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QListView;
class QPushButton;
class QToolButton;
class QWidget;
class TRaggruppaSelectCore;

class TRaggruppa_Select : public QDialog {
    Q_OBJECT
public:
    TRaggruppa_Select(TRaggruppaSelectCore& core, QWidget* parent = nullptr);

    TRaggruppaSelectCore& core() { return m_core; }

    QWidget* Panel1;
    QToolButton* SpeedButton1;
    QToolButton* SpeedButton2;
    QLineEdit* SearchBox1;
    QListView* CheckListBox1;
    QWidget* Panel2;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QWidget* Panel3;
    QPushButton* Annulla;
    QPushButton* Conferma;

private:
    TRaggruppaSelectCore& m_core;
};
