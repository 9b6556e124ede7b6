#pragma once
// The classification of an example of the SQL library, as the dialog that adds an example
// (TAddToTutorDlg, TAddInTutor) and the one that changes it (TEditTutor) show it: its kind
// ("Tipo Query", 1 "SQL Query" to 6 "SQL Script"), its search keys ("Chiavi") and its driver
// (one of the driver list, or a text typed by hand). The controls belong to the dialog given;
// the dialog places Kind and Fields in its layout.

#include <QString>

class QComboBox;
class QFormLayout;
class QLineEdit;
class QWidget;
class RadioGroup;

class TutorClassification {
public:
    explicit TutorClassification(QWidget* dialog);

    RadioGroup* Kind = nullptr;
    QLineEdit* Keys = nullptr;
    QComboBox* Driver = nullptr;
    QFormLayout* Fields = nullptr; // "Chiavi" and "Driver"; the dialog's layout takes it

    // tipo 1 to 6; another value selects the first kind.
    void SetValues(int tipo, const QString& keys, const QString& driver);
    int Tipo() const; // 1 to 6
    QString KeysText() const;
    QString DriverText() const;
};
