#pragma once
// Small pieces shared by the selection windows: a combo box behind the endpoint's
// ChoiceList (kind list, ODBC driver list), the help panel's file, and the key/value editor
// that stands in for a connection-definition editor.

#include "endpoints/core/ChoiceList.h"

#include <QStringList>

class QComboBox;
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

} // namespace selection
