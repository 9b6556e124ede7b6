#pragma once
// What the field-type and the new-field dialogs share: the type names of the driver's type
// map (mapping folder, the endpoint's mapping name), the size and precision boxes shown only
// when the selected type uses them, the editable preview of the statement, and "Applica",
// which runs the preview as typed on the endpoint's connection and closes with OK (a failed
// statement is shown and the dialog stays open with it).

#include "dbobjects/core/DdlStatements.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class TImporter;
class TSynMemoSQL;

class FieldTypeDialog : public QDialog {
    Q_OBJECT

public:
    TImporter* Importer = nullptr;
    QString TableName;

    QComboBox* ComboBox1 = nullptr;
    QLabel* Label4 = nullptr; // the mapping error
    QLabel* LabelSize = nullptr;
    QSpinBox* ESize = nullptr;
    QLabel* LabelPrecision = nullptr;
    QSpinBox* EPrecision = nullptr;
    TSynMemoSQL* Script = nullptr;
    QPushButton* Button1 = nullptr; // "Applica"

    // Loads the type map and builds the statement.
    void Prepare();
    // The statement anew from the controls.
    void ComboBox1Change();
    // Runs the preview; true when it ran (the dialog is then accepted).
    bool Button1Click();

protected:
    FieldTypeDialog(TImporter* importer, QWidget* parent);
    // The statement for the type text made from the controls.
    virtual QString statement(const QString& typeText) const = 0;
    // With a default clause the new type ends before it.
    virtual bool cutAtDefault() const = 0;
    // Why no statement can be written here; empty when one can.
    virtual QString refusal() const { return {}; }
    void showEvent(QShowEvent* event) override;
    // The shared controls placed in a grid of the derived layout.
    QWidget* makeApplyRow();

    dbobjects::Dialect m_dialect = dbobjects::Dialect::Other;
    plat::SqlSyntax m_syntax;

private:
    std::vector<dbobjects::TypeMapEntry> m_map;
};
