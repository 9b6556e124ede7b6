#pragma once
// TCSVParams, "CSV Parametri": the options of the grid's delimited-text export: the field
// separator (or a tab), the text delimiter, a first row of field names and the fields to
// write, all ticked at first ("+" ticks every field, "-" none).

#include "grid/core/GridExports.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

class TCSVParams : public QDialog {
    Q_OBJECT
public:
    TCSVParams(const QStringList& fields, QWidget* parent = nullptr);

    // The options the controls give.
    CsvExportOptions options() const;

    QLineEdit* Edit1;
    QCheckBox* CheckBox1; // VK_TAB
    QLineEdit* Edit2;
    QCheckBox* FiledNames;
    QListWidget* CheckListBox1;
    QToolButton* SelectAll;
    QToolButton* SelectNone;
    QPushButton* Conferma;
    QPushButton* Annulla;
};
