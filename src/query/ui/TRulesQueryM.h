#pragma once
// TRulesQueryM: "Regole Query manager", attaches a script or query to a stored procedure of
// the database: it runs just before or just after the procedure whenever the query editor
// runs it, a query's result optionally in the record view. "Crea" adds the project rule.

#include <QDialog>

class ColourBox;
class ProjectEditor;
class QCheckBox;
class QComboBox;
class RadioGroup;
class TBarraSQL;
class TSynMemoSQL;

class TRulesQueryM : public QDialog {
    Q_OBJECT
public:
    TRulesQueryM(ProjectEditor& manager, QWidget* parent = nullptr);

    // Adds the rule (nothing for an empty script) and closes.
    void Button1Click();

    QComboBox* ComboBox2 = nullptr;
    TBarraSQL* BarraSQL1 = nullptr;
    TSynMemoSQL* Memo1 = nullptr;
    RadioGroup* RadioGroup1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    ColourBox* ColorListBox1 = nullptr;

private:
    ProjectEditor& Manager;
};
