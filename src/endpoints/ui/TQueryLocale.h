#pragma once
// TQueryLocale: the "Query" window of the main window's local-SQL command. It shows one
// statement (starting as "UPDATE " and the current table) for the user to finish; "Esegui"
// closes it with OK and the endpoint runs the text, "Annulla" closes it with nothing run.
// Opened through the Ui port as the dialog "TQueryLocale" (input "Memo1", the starting text;
// output "Memo1", the text when confirmed).

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TQueryLocale : public QDialog {
    Q_OBJECT

public:
    explicit TQueryLocale(QWidget* parent = nullptr);

    QPlainTextEdit* Memo() const { return Memo1; }
    QPushButton* EseguiButton() const { return Button1; }
    QPushButton* AnnullaButton() const { return Button2; }

private:
    QLabel* Label1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
};
