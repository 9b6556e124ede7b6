#pragma once
// TEditMemo: the memo editor of a grid's memo cell. The label shows the field's display name;
// "Conferma" writes the text into the field (the record is put in edit state first) and closes
// with OK, "Annulla" closes without writing.

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace plat {
class Field;
} // namespace plat

class TEditMemo : public QDialog {
    Q_OBJECT
public:
    TEditMemo(plat::Field& field, QWidget* parent = nullptr);

    QLabel* Label1;
    QPlainTextEdit* DBMemo1;
    QPushButton* Conferma;
    QPushButton* Annulla;

private:
    void confirm();
    plat::Field& m_field;
};
