#pragma once
// TParamEdit, "Param Editor": the current row of the REST tester's parameter table in
// editors (kind, name, value, special tag, replace-with, conversion). "Conferma" writes the
// row and closes; a value the table refuses (too long, say) is told and the dialog stays
// open with what was typed. "Annulla" leaves the row as it was.

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace plat {
class MemTable;
}

class TParamEdit : public QDialog {
    Q_OBJECT
public:
    TParamEdit(plat::MemTable& table, QWidget* parent = nullptr);

    QComboBox* DBComboBox1 = nullptr; // "Kind:"
    QLineEdit* DBEdit1 = nullptr; // "Name:"
    QLineEdit* DBEdit2 = nullptr; // "Value:"
    QComboBox* DBEdit3 = nullptr; // "Special TAG:"
    QLineEdit* DBEdit4 = nullptr; // "Replace with:"
    QComboBox* DBLookupComboBox1 = nullptr; // "Conversione:"
    QPushButton* Button1 = nullptr; // "Conferma"
    QPushButton* Annulla = nullptr;

    // Writes the editors into the row; false (after telling why) when the table refuses.
    bool Button1Click();

private:
    plat::MemTable& m_table;
};
