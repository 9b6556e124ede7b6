#pragma once
// TParamRequest: "Parametri richiesti", the variables of an API file that the user supplies
// (client identifiers, secrets, user names). One row per variable: its key, its value, which
// the user types, its name in the file and whether a reply supplies it. "Conferma" accepts,
// "Annulla" cancels. The value of a variable whose key names a secret is shown and typed
// masked.

#include <QDialog>
#include <QVariantList>
#include <QVariantMap>

class QPushButton;
class QTableWidget;

class TParamRequest : public QDialog {
    Q_OBJECT
public:
    explicit TParamRequest(QWidget* parent = nullptr);

    // Rows of maps with "Key", "Value", "Variable" and "Response".
    void setRows(const QVariantList& rows);
    // Variable name to the value typed.
    QVariantMap values() const;

    QTableWidget* DBGrid1 = nullptr;
    QPushButton* Button1 = nullptr; // "Conferma"
    QPushButton* Button2 = nullptr; // "Annulla"
};
