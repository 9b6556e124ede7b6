#pragma once
// TScriptDlg: the script runner. The editor's text, its <KEY> variables applied, runs on the
// endpoint's connection in one transaction (dbobjects::ScriptRunner) with the separator of
// the top edit; the log below shows every statement, "Error:" lines and the outcome. The
// window closes with OK only after a run that committed; after a failed run it stays open
// with its log. A script comes from a file or from the SQL library ("TREDIDEZE", asked for
// by name) and can be stored there ("TAddToTutorDlg"); a private library entry taken from
// there is updated with the edited text after a successful run when "Aggiorna nel Tutor" is
// ticked. Opened through the Ui port as "TScriptDlg" (inputs "importer", "lines").

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTabWidget;
class TBarraSQL;
class TImporter;
class TSynMemoSQL;

class TScriptDlg : public QDialog {
    Q_OBJECT

public:
    explicit TScriptDlg(TImporter* importer, QWidget* parent = nullptr);

    TImporter* Importer = nullptr;

    QLineEdit* Edit1 = nullptr; // the separator
    QPushButton* Button1 = nullptr; // "Apri file script"
    QPushButton* Button2 = nullptr; // "Esegui"
    QPushButton* Button3 = nullptr; // "Salva nel turor"
    QPushButton* Button4 = nullptr; // "Cerca nel turor"
    QCheckBox* cboUpdateTutor = nullptr;
    QTabWidget* PageControl1 = nullptr;
    TBarraSQL* BarraSQL1 = nullptr;
    TSynMemoSQL* Memo1 = nullptr;
    QTableWidget* ValueListEditor1 = nullptr;
    QLineEdit* Key = nullptr;
    QLineEdit* rValue = nullptr;
    QPushButton* Button7 = nullptr; // "+"
    QPushButton* Button8 = nullptr; // "-"
    QProgressBar* ProgressBar1 = nullptr;
    QPlainTextEdit* Memo2 = nullptr; // the log

    void SetScript(const QString& text);
    void Button1Click();
    // Runs the script; true when it committed (the window is then accepted).
    bool Button2Click();
    void Button3Click();
    void Button4Click();
    void Button7Click();
    void Button8Click();

private:
    void enableRun();
    void updateTutor();
};
