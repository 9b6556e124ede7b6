#pragma once
// TTriggerForm: the statement that creates, alters or drops a trigger, or updates or drops a
// view, of an endpoint's connection, edited and run there as one statement as typed. A new
// trigger opens the wizard TTriggWizardDlg first, which writes a skeleton in the server's
// own form. The window closes with OK once the statement ran; a refused one keeps it open
// with its text. Opened through the Ui port as "TTriggerForm".

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TBarraSQL;
class TImporter;
class TSynMemoSQL;

class TTriggWizardDlg : public QDialog {
    Q_OBJECT

public:
    explicit TTriggWizardDlg(QWidget* parent = nullptr);

    // The inspector's wizard code (1 Firebird's and the code-1 servers' forms, 2 SQL Server,
    // 3 Oracle); the importer, when set, tells the server within code 1 and its quoting.
    int Dialect = 1;
    TImporter* Importer = nullptr;
    QString TriggerText;

    QLabel* Label1 = nullptr; // the table
    QLineEdit* Edit1 = nullptr; // the trigger's name
    QRadioButton* Before = nullptr;
    QRadioButton* After = nullptr;
    QListWidget* CheckListBox1 = nullptr;
    QLabel* Position = nullptr;
    QSpinBox* SpinEdit1 = nullptr;
    QPushButton* Button1 = nullptr; // "Annulla"
    QPushButton* Button2 = nullptr; // "Conferma"

    // Builds the skeleton and closes with OK; refuses while no action (or, where the server
    // takes one only, more than one) is checked.
    bool Button2Click();

protected:
    void showEvent(QShowEvent* event) override;
};

class TTriggerForm : public QDialog {
    Q_OBJECT

public:
    // operation 0 create, 1 alter or update, 2 delete; dialect the wizard code; kind 0
    // trigger, 2 view.
    TTriggerForm(
        TImporter* importer, int operation, int dialect, int kind, QWidget* parent = nullptr);

    int Operation = 0;
    TImporter* Importer = nullptr;
    int Dialect = 0;
    int ObjectKind = 0;
    QString TableName;

    TBarraSQL* BarraSQL1 = nullptr;
    TSynMemoSQL* Memo1 = nullptr;
    QPushButton* SpeedButton1 = nullptr; // "?"
    QPushButton* Button1 = nullptr; // the run button, captioned by operation and kind
    QPushButton* Button2 = nullptr; // "Close"
    QPushButton* Wizard = nullptr;

    void SetText(const QString& text);
    QString Text() const;
    // Runs the editor's text; true (and the window accepted) when it ran.
    bool Button1Click();
    void SpeedButton1Click();
    // The wizard on the table; its skeleton replaces the text when confirmed.
    void OpenWizard();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_shown = false;
};
