#pragma once
// Small pieces shared by the selection windows: a combo box behind the endpoint's
// ChoiceList (kind list, ODBC driver list), the help panel's file, and the key/value editor
// that stands in for a connection-definition editor.

#include "endpoints/core/ChoiceList.h"

#include <QStringList>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

class ComboChoiceList : public ChoiceList {
public:
    explicit ComboChoiceList(QComboBox* combo);
    QStringList items() const override;
    int count() const override;
    void clear() override;
    void addItem(const QString& text) override;
    int currentIndex() const override;
    void setCurrentIndex(int index) override;
    QString currentText() const override;
    void setDropDownList(bool listOnly) override;
    void setVisible(bool visible) override;
    void setOnChange(ChangeEvent handler) override;

private:
    QComboBox* m_combo;
    ChangeEvent m_handler;
};

namespace selection {

// The connection's parameter lines in an editor of their own ("Parametri di
// configurazione"); true and the edited lines on OK. Password lines are shown masked and
// kept as they were unless retyped.
bool editParameterLines(QWidget* parent, const QString& caption, QStringList& lines);

// The connection fields of a selection window as parameter lines ("Database=",
// "User_Name=", "Password=" for the fields that are filled), and the lines of its parameter
// memo (blank lines left out).
QStringList connectionFieldLines(
    const QLineEdit* database, const QLineEdit* user, const QLineEdit* password);
QStringList memoLines(const QPlainTextEdit* memo);
// Edited parameter lines back into the fields: the three known names into their fields
// (a field keeps its text when its line is gone), every other line into the memo.
void showConnectionLines(const QStringList& lines, QLineEdit* database, QLineEdit* user,
    QLineEdit* password, QPlainTextEdit* memo);

} // namespace selection
