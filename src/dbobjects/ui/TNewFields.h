#pragma once
// TNewFields: adds a field to a table, "ALTER TABLE t ADD [COLUMN] name type" in the form of
// the dialect, the mapped type kept whole. Opened through the Ui port as "TNewFields"
// (inputs "importer", "table").

#include "dbobjects/ui/FieldTypeDialog.h"

class QLineEdit;

class TNewFields : public FieldTypeDialog {
    Q_OBJECT

public:
    explicit TNewFields(TImporter* importer, QWidget* parent = nullptr);

    QLineEdit* Edit1 = nullptr; // the new field's name

protected:
    QString statement(const QString& typeText) const override;
    bool cutAtDefault() const override { return false; }
};
