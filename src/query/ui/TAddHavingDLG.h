#pragma once
// The HAVING rule dialog: an aggregate function (chosen or typed) over the expression in the
// SQL editor, a comparison and a value. Every change of the function stores the rule under
// that function's key; what it stores, tests and undoes is TAddHavingDLGCore's.

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TAddHavingDLGCore;
class TBarraSQL;
class TSynMemoSQL;

class TAddHavingDLG : public QDialog {
    Q_OBJECT

public:
    TAddHavingDLG(TAddHavingDLGCore& core, QWidget* parent = nullptr);
    ~TAddHavingDLG() override;

    QLabel* Label2;
    TBarraSQL* BarraSQL1;
    TSynMemoSQL* SynMemo1;
    QLabel* Label1;
    QComboBox* ComboBox1; // function, editable
    QComboBox* ComboBox2; // comparison
    QLineEdit* Edit2; // value
    QPushButton* Test;
    QPushButton* Annulla;
    QPushButton* Button1;

public slots:
    void done(int result) override;

private:
    void ComboBox1Change();
    void TestClick();
    void Button1Click();

    TAddHavingDLGCore& m_core;
    bool m_left = false;
};
