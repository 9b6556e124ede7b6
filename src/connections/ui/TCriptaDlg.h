#pragma once
// TCriptaDlg: the window "Imposta chiave" of an endpoint's file key. The key is typed masked
// and never shown: the box starts empty and its placeholder says whether a key is set;
// "Applica" with an empty box leaves the endpoint without a key. Opened through the Ui port
// as "TCriptaDlg" (input "hasKey", output "Edit1").

#include <QDialog>

class QLineEdit;
class QPushButton;

class TCriptaDlg : public QDialog {
    Q_OBJECT

public:
    explicit TCriptaDlg(bool hasKey = false, QWidget* parent = nullptr);

    QLineEdit* Edit1 = nullptr;
    QPushButton* Button1 = nullptr; // "Applica"
    QPushButton* Button2 = nullptr; // "Annulla"
};
