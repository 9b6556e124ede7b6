#pragma once
// TdlgProxy ("Proxy settings"): edits the proxy of proxy.ini. "Usa un proxy" enables the four
// edits; "Conferma" writes the file (the texts also when the proxy is off), "Annulla" writes
// nothing. The password edit is masked and never shows the stored password: left untouched
// it keeps it, emptied it removes it.

#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;
class QPushButton;

class TdlgProxy : public QDialog {
    Q_OBJECT

public:
    explicit TdlgProxy(QWidget* parent = nullptr);

    QCheckBox* CheckBox2;
    QLineEdit* eP1;
    QLineEdit* eP2;
    QLineEdit* eP3;
    QLineEdit* eP4;
    QPushButton* Button1;
    QPushButton* Button2;

    // Reads proxy.ini into the controls.
    void FormShow();
    void CheckBox2Click();
    // "Conferma": writes proxy.ini and closes with OK; a file that cannot be written is
    // shown and the dialog stays open.
    void Button1Click();

private:
    QString m_storedPassword;
};
