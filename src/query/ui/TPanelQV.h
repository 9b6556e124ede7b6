#pragma once
// TPanelQV: one parameter row of the parameter form and of the output-parameter viewer: a
// caption (the name and its type, a menu of the row types on it) and an editor chosen by
// the row type: a text edit (digits only for Integer, the locale's decimal form for
// Float), a date picker, a time picker (Time), both (DateTime), or a check box (Bool).
// Read-only rows show the value as text. What a row means is paramrows'.

#include "query/core/QueryParamRows.h"

#include <QWidget>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimeEdit;

class TPanelQV : public QWidget {
    Q_OBJECT
public:
    // confirm: the form's "Conferma", shown by any key and clicked by Enter; may be null
    // (read-only rows).
    TPanelQV(QPushButton* confirm, QWidget* parent, bool focus);

    // (Re)builds the row.
    void SetParam(paramrows::RowType type, const QString& name, bool readOnly, int height,
        const QVariant& value);
    bool HasValue() const;
    // The editor's value: text for text and number rows, QDate, QTime, QDateTime, bool.
    QVariant GetValue() const;
    // As the form binds it, as text (locale forms; "1"/"0" for Bool).
    QString GetValueText() const;
    QString GetName() const { return m_name; }
    paramrows::RowType type() const { return m_type; }
    int ruleTypeCode() const { return paramrows::ruleTypeCode(m_type); }
    paramrows::Row row() const;

    QLabel* Caption = nullptr;
    QLineEdit* Edit = nullptr;
    QDateEdit* DatePicker = nullptr;
    QTimeEdit* TimePicker = nullptr;
    QCheckBox* Check = nullptr;
    QLabel* ReadOnlyValue = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clearEditors();
    void showTypeMenu(const QPoint& at);
    void watch(QWidget* editor);

    QPushButton* m_confirm;
    bool m_focus;
    paramrows::RowType m_type = paramrows::RowType::String;
    QString m_name;
    QVariant m_value;
    int m_height = 24;
    bool m_readOnly = false;
    QMenu* m_menu = nullptr;
};
