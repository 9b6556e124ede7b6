#pragma once
// TExportToJSON, "Export JSON": the options of the grid's JSON export: the fields to write
// (all ticked at first), or a "label" and a "value" field that make every record a pair, and
// indented output.

#include <QDialog>
#include <vector>

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;
class QToolButton;

class TExportToJSON : public QDialog {
    Q_OBJECT
public:
    TExportToJSON(const QStringList& fields, QWidget* parent = nullptr);

    std::vector<bool> checked() const;
    // 0: no field; else 1 + the field's position.
    int labelIndex() const;
    int valueIndex() const;
    bool indented() const;

    QListWidget* CheckListBox1;
    QToolButton* SelectAll;
    QToolButton* SelectNone;
    QComboBox* LabelField;
    QComboBox* ValueField;
    QCheckBox* cboIdenta;
    QPushButton* Conferma;
    QPushButton* Annulla;
};
