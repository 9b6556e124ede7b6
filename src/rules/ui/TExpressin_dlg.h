#pragma once
// "Espressioni": the editor of one expression in the language of dataset expressions, with
// a Test on the current record of the origin (or destination) table. Opened for a new
// expression rule of a destination field, for an existing one, or to hand an expression
// back to the rule window that asked for it. "Conferma" checks the expression before the
// window closes and says why and where it is wrong; "Annulla" hands nothing back.

#include <QDialog>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTextBrowser;
class QTimer;
class TBarraSQL;
class TDBGridImport;
class TImportManager;
class TSynMemoSQL;

namespace plat {
class DataSet;
}

class TExpressin_dlg : public QDialog {
    Q_OBJECT

public:
    // manager may be null (then there is no test data and no completion of functions).
    TExpressin_dlg(
        TImportManager* manager, const QString& field, bool handBack, QWidget* parent = nullptr);
    ~TExpressin_dlg() override;

    QString Text() const;
    void SetText(const QString& text);
    bool UseDestination() const;
    void SetUseDestination(bool on);
    // The rows Test and the check read instead of the project's origin or destination: the
    // grid's own dataset when the editor is opened from a grid's column fill. Not owned.
    void SetTestDataSet(plat::DataSet* dataSet);

    QTabWidget* PageControl1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label4 = nullptr;
    TBarraSQL* BarraSQL1 = nullptr;
    TSynMemoSQL* Memo1 = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* Annulla = nullptr;
    QPushButton* Conferma = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QLabel* Label2 = nullptr;
    TDBGridImport* DBGridImport1 = nullptr;
    QPushButton* Button3 = nullptr;
    QPlainTextEdit* Memo2 = nullptr;
    QPushButton* Button4 = nullptr;
    QTextBrowser* RichEdit[5] = {};
    QTimer* Timer1 = nullptr;

    void ConfermaClick();
    void Button1Click(); // Test
    void Button2Click(); // Pulisci
    void CheckBox1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    plat::DataSet* testDataSet() const;
    void loadHelp();

    TImportManager* m_pm;
    QString m_field;
    bool m_handBack;
    plat::DataSet* m_testDataSet = nullptr;
    bool m_helpLoaded = false;
};
