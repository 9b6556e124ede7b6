#pragma once
// TTrovaDlg: the find window "Trova" on one dataset. "Ricerca semplice ": the first record
// whose field begins with the text (case kept); "Ricerca avanzata" (the page shown first):
// the first record whose field holds the text anywhere (case ignored), and "Trova succ" the
// next one after it. The result line says "Trovato " and the value, or "Non trovato ". The
// searches are explore::FindSimple, FindAdvanced and FindNext. Opened through the Ui port
// as "TTrovaDlg" (input "dataSet", a plat::DataSet* as void*).

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace plat {
class DataSet;
}

class TTrovaDlg : public QDialog {
    Q_OBJECT

public:
    explicit TTrovaDlg(plat::DataSet& dataSet, QWidget* parent = nullptr);

    QLabel* Label3 = nullptr; // the result line
    QTabWidget* PageControl1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* Button1 = nullptr; // "Trova" (simple)
    QComboBox* ComboBox2 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QPushButton* Button2 = nullptr; // "Trova" (advanced)
    QPushButton* Button3 = nullptr; // "Trova succ"
    QPushButton* Button4 = nullptr; // "Chiudi"

    void Button1Click();
    void Button2Click();
    void Button3Click();

private:
    plat::DataSet& m_dataSet;
};
