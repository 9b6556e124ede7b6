#pragma once
// TDBDateTimePicker: a date or time picker bound to one field of a dataset through a field
// data link. It shows the field's date (kind dtkDate) or time (dtkTime); a null field, and
// a record that has none, show an empty picker, so a date never lingers from the record
// before. The empty picker is the one "no date" value (DateIsNull); every calendar date,
// 30 December 1899 included, is a date. Delete empties the picker.
//
// A change by the user asks the link for edit state: when the field cannot be modified the
// picker shows the field again; otherwise the value is written into the field when the
// focus leaves (or when the record is updated), the date picker keeping the field's time of
// day and the time picker the field's day. ReadOnly drops mouse and key input and takes the
// picker out of the tab order; input is also dropped while the field cannot be modified.
// An empty picker that takes the focus starts from today, which is written only when the
// user changes it.

#include <QDateTimeEdit>

class TDataSource;
class TFieldDataLink;

namespace plat {
class Field;
}

class TDBDateTimePicker : public QDateTimeEdit {
    Q_OBJECT
public:
    enum Kind { dtkDate, dtkTime };

    explicit TDBDateTimePicker(QWidget* parent = nullptr, Kind kind = dtkDate);
    ~TDBDateTimePicker() override;

    Kind kind() const { return m_kind; }
    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* source);
    QString DataField() const;
    void SetDataField(const QString& name);
    plat::Field* GetField() const;
    TFieldDataLink& Link() { return *m_link; }

    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);
    // True while the picker holds no date.
    bool DateIsNull() const;
    // Empties the picker (as a user change).
    void SetNull();
    // Shows value whatever range the picker had.
    void SetDateTimeJumpMinMax(const QDateTime& value);

    // The link's events.
    void DataChange();
    void UpdateData();

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void changed();
    void showNull();
    const QDateTime& nullValue() const;
    bool inputAllowed() const;

    Kind m_kind;
    TFieldDataLink* m_link;
    bool m_readOnly = false;
    bool m_loading = false;
};
