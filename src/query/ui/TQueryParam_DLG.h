#pragma once
// TQueryParam_DLG: "Query Params", makes or edits one query-parameter rule of the project:
// the parameter's name, its type (the page of the value editor), its value, the rule's colour
// and whether the import asks for the value before it starts. RuleNumber is the edited rule's
// running number, -1 for a new rule.

#include <QDialog>

class ColourBox;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QLineEdit;
class QStackedWidget;
class QTimeEdit;
class ProjectEditor;

class TQueryParam_DLG : public QDialog {
    Q_OBJECT
public:
    TQueryParam_DLG(int ruleNumber, ProjectEditor* manager, QWidget* parent = nullptr);

    // Writes the rule (Enter in a value editor does too, and the dialog stays open). False
    // when nothing was written: a new rule named as an existing parameter, or the edited rule
    // gone; the reason has been said.
    bool Button1Click();

    QLineEdit* Ename = nullptr;
    QComboBox* cboParams = nullptr;
    QStackedWidget* Notebook1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QDateEdit* DateTimePicker3 = nullptr;
    QTimeEdit* DateTimePicker4 = nullptr;
    QTimeEdit* DateTimePicker1 = nullptr;
    QCheckBox* cboVeroFalse = nullptr;
    QLineEdit* EInt = nullptr;
    QLineEdit* EFloat = nullptr;
    ColourBox* ColorListBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;

    int RuleNumber = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillFromRule();
    QVariant EditorValue() const;

    ProjectEditor* Manager = nullptr;
};
