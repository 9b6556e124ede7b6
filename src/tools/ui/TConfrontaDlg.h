#pragma once
// TConfrontaDlg: the window "Confronta", kept while the program runs and shown without
// blocking, so the user can change tables in the main window between comparisons.
// "Confronta" appends the report of the tables open in the main window (new lines go below
// the old ones), "Confronto reciproco" adds the other direction, "Clear" empties the report,
// "Salva" writes it as a text file and "Chiudi" only hides the window.
//
// Opened through the Ui port as "TConfrontaDlg" (input "manager").

#include <QDialog>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class TImportManager;

class TConfrontaDlg : public QDialog {
    Q_OBJECT

public:
    explicit TConfrontaDlg(TImportManager& manager, QWidget* parent = nullptr);

    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Confronta = nullptr;
    QCheckBox* CheckBox1 = nullptr; // "Confronto reciproco"
    QPushButton* Button2 = nullptr; // "Clear"
    QPushButton* Salva = nullptr;
    QPushButton* Button1 = nullptr; // "Chiudi"

    void ConfrontaClick();
    void SalvaClick();

    // The report's lines; the file dialog's answer for the save (both windows).
    static QStringList ReportLines(const QPlainTextEdit* memo);
    static void SaveReport(QWidget* window, const QPlainTextEdit* memo);

private:
    TImportManager& m_pm;
};
