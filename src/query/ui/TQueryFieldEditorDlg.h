#pragma once
// The calculated-field editor ("Regole Campi"): a CASE template built on a field's type and
// distinct values, completed by hand in the SQL editor and kept as a calculated-field rule of
// the query. The logic is TQueryFieldEditorDlgCore's; this window shows and collects.

#include "query/core/QueryFieldRuleCores.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TQueryManagerQV;
class TSynMemoSQL;

class TQueryFieldEditorDlg : public QDialog {
    Q_OBJECT
public:
    explicit TQueryFieldEditorDlg(TQueryManagerQV& manager, QWidget* parent = nullptr);
    ~TQueryFieldEditorDlg() override;

    TQueryFieldEditorDlgCore& core() { return m_core; }
    // A new calculated field on the core's TableName.FieldName.
    void StartNew();
    // The calculated field stored under name; false when there is none.
    bool StartEdit(const QString& name);

    TSynMemoSQL* SynMemoSQL1;
    QCheckBox* CheckBox2; // compose by the field's values
    QCheckBox* CheckBox1; // compose the result with the chosen field
    QComboBox* ComboBox1; // tables
    QComboBox* ComboBox2; // fields
    QComboBox* ComboBox3; // functions
    QLineEdit* Edit1; // the calculated field's name
    QPushButton* ButtonTest;
    QPushButton* ButtonCancel;
    QPushButton* ButtonSave;

    void Compose();

protected:
    void done(int result) override;

private:
    void fillFields(const QString& table);
    TQueryFieldEditorDlgCore m_core;
    bool m_closed = false;
};
