#pragma once
// TConnDefEditor: the connection editor of the schema-script generator ("Crea database"):
// the parameter lines of the connection that creates or opens the destination database, one
// name and value a row. Rows can be added and removed; a value named "Password" is shown
// masked.

#include <QDialog>
#include <QStringList>

class QTableWidget;

class TConnDefEditor : public QDialog {
    Q_OBJECT

public:
    explicit TConnDefEditor(const QStringList& lines, QWidget* parent = nullptr);

    QTableWidget* Grid = nullptr;
    // The rows as "name=value" lines; rows without a name are left out.
    QStringList lines() const;
    void addRow(const QString& name = {}, const QString& value = {});
};
