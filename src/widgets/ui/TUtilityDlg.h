#pragma once
// TUtilityDlg: the window "Utility" that renumbers one field of a tax-product export file:
// the field box lists the dataset's fields (the first chosen), the page "Rinumera" takes the
// first number ("Parti da :", digits only) and "Rinumera" numbers every record in order,
// with a bar of the records done; "Chiudi" closes. What the renumbering does is
// TUtilityDlgCore's. Opened through the Ui port as "TUtilityDlg" (input "dataSet", the
// dataset as void*).

#include <QDialog>
#include <memory>

class ProgressSink;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class TUtilityDlgCore;

namespace plat {
class DataSet;
}

class TUtilityDlg : public QDialog {
    Q_OBJECT

public:
    explicit TUtilityDlg(plat::DataSet* dataSet, QWidget* parent = nullptr);
    ~TUtilityDlg() override;

    QLabel* Label1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* Button1 = nullptr; // "Rinumera"
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* Button2 = nullptr; // "Chiudi"

    void Button1Click();

private:
    std::unique_ptr<TUtilityDlgCore> m_core;
    std::unique_ptr<ProgressSink> m_bar;
};
