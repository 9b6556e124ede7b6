#pragma once
// TParamsAddDlg: "Aggiungi parametri query", adds the designer's parameters to a query model:
// on one page a variable table (one of the model's table windows), on the other a variable
// text. "Aggiungi" adds the parameter of the page in front and leaves the dialog open.

#include <QDialog>

class QLineEdit;
class QListWidget;
class QTabWidget;
class TQueryManagerQV;

class TParamsAddDlg : public QDialog {
    Q_OBJECT
public:
    explicit TParamsAddDlg(TQueryManagerQV& manager, QWidget* parent = nullptr);

    void AggiungiClick();

    QTabWidget* PageControl1 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QLineEdit* Edit1 = nullptr;

private:
    TQueryManagerQV& Manager;
};
