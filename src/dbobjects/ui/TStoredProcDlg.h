#pragma once
// TStoredProcDlg: writes, changes or drops a stored routine of an endpoint's connection. The
// editor's text runs there as one statement as typed (the connection stays open, so the
// datasets open on it stay open); OK closes the window once it ran, a refused statement keeps
// it open with its text. A new procedure can be created and run at once: its parameters are
// asked by the parameter form "TFitsParamQV" (inputs "importer", "procedure", "Caption" and
// "parameters", the catalogue's list: maps of "name", "type", "input", "output"), which runs
// it. Opened through the Ui port as
// "TStoredProcDlg" (inputs "importer", "mode" 0 new, 1 change, 2 drop, "name", "text").

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TBarraSQL;
class TDBGridImport;
class TImporter;
class TSynMemoSQL;

class TStoredProcDlg : public QDialog {
    Q_OBJECT

public:
    TStoredProcDlg(int mode, TImporter* importer, QWidget* parent = nullptr);

    int Mode = 0;
    TImporter* Importer = nullptr;
    QString StoredName; // the routine of modes 1 and 2

    QWidget* Panel2 = nullptr; // the name row and the library buttons
    QLineEdit* Edit1 = nullptr; // the name a run calls
    QPushButton* SpeedButton1 = nullptr; // "?"
    QPushButton* SpeedButton2 = nullptr; // "Tutor.."
    TBarraSQL* BarraSQL1 = nullptr;
    TSynMemoSQL* Memo1 = nullptr;
    QPushButton* Button1 = nullptr; // "Annulla"
    QPushButton* Button2 = nullptr; // "Crea", "Update" or "Elimina proc"
    QPushButton* Esegui = nullptr;
    QWidget* Panel4 = nullptr; // the result panel
    TDBGridImport* DBGridImport1 = nullptr;

    void SetText(const QString& text);
    QString Text() const;
    // Runs the editor's text on the endpoint's connection; a database error passes on.
    void RunMemoSQL();
    // Runs the text and closes with OK; false (window open, error shown) when refused.
    bool Button2Click();
    // Creates the procedure and asks its parameters to run it; false when the text failed.
    bool EseguiClick();
    void SpeedButton1Click();
    void SpeedButton2Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_shown = false;
    // The SQL library ("TREDIDEZE") on category 1 to 6, or 7 "Mostra tutto".
    void takeExample(int category);
};
