#pragma once
// Tchoosedate: the modal date picker "Seleziona data" that the SQL editor opens for F9.
// "Conferma" closes it with OK, "Annulla" with Cancel; the time part is not used.

#include <QDate>
#include <QDialog>

class QDateEdit;
class QLabel;
class QPushButton;

class Tchoosedate : public QDialog {
    Q_OBJECT

public:
    explicit Tchoosedate(QWidget* parent = nullptr);

    QDate Date() const;
    void SetDate(const QDate& date);
    QDateEdit* DateTimePicker() const { return DateTimePicker1; }
    QPushButton* ConfermaButton() const { return Button1; }
    QPushButton* AnnullaButton() const { return Button2; }

private:
    QLabel* Label1;
    QDateEdit* DateTimePicker1;
    QPushButton* Button1;
    QPushButton* Button2;
};
