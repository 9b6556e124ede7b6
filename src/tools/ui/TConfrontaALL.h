#pragma once
// TConfrontaALL: the window "Confronta tabelle origine e destinazione". The user ticks origin
// and destination tables and orders both lists; "Confronta secondo ordine" opens each pair in
// turn and appends its report, "Confronto reciproco" adds the other direction, and the
// tables open before the run are open again after it. "Clear" and "Salva" as in "Confronta".
//
// Opened through the Ui port as "TConfrontaALL" (input "manager").

#include <QDialog>

class QCheckBox;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class TablePairLists;
class TImportManager;

class TConfrontaALL : public QDialog {
    Q_OBJECT

public:
    explicit TConfrontaALL(TImportManager& manager, QWidget* parent = nullptr);

    TablePairLists* Lists = nullptr;
    QPushButton* Button1 = nullptr; // "Confronta secondo ordine"
    QCheckBox* CheckBox1 = nullptr; // "Confronto reciproco"
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button3 = nullptr; // "Clear"
    QPushButton* Salva = nullptr;
    QPushButton* Button2 = nullptr; // "Chiudi"
    QProgressBar* ProgressBar1 = nullptr;

    void FormShow();
    void Button1Click();

private:
    TImportManager& m_pm;
};
