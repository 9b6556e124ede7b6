#pragma once
// TModifyFieldTypeDlg: changes the type of one field. The head of the statement follows the
// dialect (ALTER COLUMN ... TYPE on Firebird and PostgreSQL, MODIFY COLUMN on MariaDB,
// MODIFY on Oracle, ALTER COLUMN on SQL Server); the new type stops before a default clause
// of the mapped type. SQLite cannot change a column's type: the window says so and runs
// nothing. Opened through the Ui port as "TModifyFieldTypeDlg" (inputs "importer", "table",
// "field").

#include "dbobjects/ui/FieldTypeDialog.h"

class TModifyFieldTypeDlg : public FieldTypeDialog {
    Q_OBJECT

public:
    explicit TModifyFieldTypeDlg(TImporter* importer, QWidget* parent = nullptr);

    QString FieldName;
    QLabel* Label3 = nullptr; // the field's name

protected:
    QString statement(const QString& typeText) const override;
    bool cutAtDefault() const override { return true; }
    QString refusal() const override;
    void showEvent(QShowEvent* event) override;
};
