#pragma once
// The WHERE condition dialog: the operator that suits the field's class, a typed value (text,
// number, date, true or false), another table's field or a named parameter, an optional
// CAST and a comparison without regard to case; every change composes the condition anew
// into the SQL editor (WhereCondition::Build), where the user may still edit it. What it
// stores, tests and undoes is TAddWhileDLGCore's.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QWidget;
class RadioGroup;
class TAddWhileDLGCore;
class TBarraSQL;
class TSynMemoSQL;

class TAddWhileDLG : public QDialog {
    Q_OBJECT

public:
    TAddWhileDLG(TAddWhileDLGCore& core, QWidget* parent = nullptr);
    ~TAddWhileDLG() override;

    TAddWhileDLGCore& core() const { return m_core; }

    QLabel* Label3;
    QComboBox* ComboBox1; // connector
    QLabel* Label1; // the field's name
    QComboBox* A; // operator
    QCheckBox* cboSensitive;
    QCheckBox* CheckBox1; // "Parametro"
    QLineEdit* Edit2; // parameter name
    QWidget* Panel2;
    QTabWidget* Panel1;
    QStackedWidget* Notebook3; // pages string, date, Number, bool
    QLineEdit* EditString;
    QDateEdit* DateTimePicker1;
    QLineEdit* EditNumber;
    RadioGroup* RadioGroup4;
    QLabel* Label4;
    QComboBox* ComboBox3; // another table
    QComboBox* ComboBox2; // one of its fields
    TBarraSQL* BarraSQL1;
    TSynMemoSQL* SynMemo1;
    QPushButton* CastF;
    QMenu* PopupMenu1;
    QPushButton* Test;
    QPushButton* Annulla;
    QPushButton* Button1;

    // The builder: the condition of the current choices into the editor.
    void Button2Click();

public slots:
    void done(int result) override;

private:
    // The steps of building the window, a page or a group of controls each.
    QWidget* buildConditionPanel();
    QWidget* buildTextPanel();
    void connectSignals();
    void FormShow();
    void FillOperators();
    void SelectValuePage();
    void AChange();
    void ComboBox3Change();
    void CheckBox1Click();
    void Date1Click(int castType);
    void TestClick();
    void Button1Click();
    int fieldClass() const;

    TAddWhileDLGCore& m_core;
    bool m_left = false;
    bool m_badNumber = false;
};
