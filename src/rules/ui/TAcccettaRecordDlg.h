#pragma once
// "Accetta Record": the rule that accepts the origin record only when an origin field meets a
// condition (kind 13), or keeps the record only when a destination field does (kind 14).
// The condition page follows the field's type; "Applica" (or Enter in a value) stores the
// rule, "Annulla" stores nothing.

#include "rules/core/TAcccettaRecordCore.h"

#include <QDialog>

class ColourBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class RadioGroup;

class TAcccettaRecordDlg : public QDialog {
    Q_OBJECT

public:
    // field: the field chosen in the side's list for a new rule (numero 0).
    TAcccettaRecordDlg(TImportManager& manager, bool destination, int numero, const QString& field,
        QWidget* parent = nullptr);

    TAcccettaRecordCore& core() { return m_core; }
    // The entries as the controls hold them.
    TAcccettaRecordCore::Entries entries() const;
    // The running number stored by "Applica"; 0 before.
    int Stored = 0;

    QLabel* LAccetta = nullptr;
    QStackedWidget* Notebook1 = nullptr;
    QComboBox* cboCond = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLabel* LA1 = nullptr;
    QComboBox* cboDate = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;
    QLabel* LA2 = nullptr;
    QComboBox* cboNum = nullptr;
    QLineEdit* Edit4 = nullptr;
    QLabel* LA3 = nullptr;
    RadioGroup* RadioGroup2 = nullptr;
    ColourBox* ColorListBox1 = nullptr;
    QPushButton* Button16 = nullptr; // "Applica"
    QPushButton* Button1 = nullptr; // "Annulla"
    QPushButton* Button2 = nullptr; // ".." a project variable

    void Button16Click();
    void Button2Click();

private:
    void Edit4Change();

    TAcccettaRecordCore m_core;
    QString m_field;
};
