#pragma once
// TAnalisiDBGriglia, "Analisi Griglia": the definition of an aggregate analysis over its
// core (TAnalisiDBGrigliaCore). Page "Campi calcolati": the numeric fields, the function
// ("Tipo calcolo"), the formula and the aggregate list; page "Campi per aggregazione": every
// field and the grouping list; then the title and "Apri analisi dati all'avvio". On a grid
// "Analizza" opens the analysis window at once; on a project the save button keeps the
// definition as the project's analysis rule ("Crea progetto analisi dati.." for a new one,
// "Modifica regola" for a stored one).

#include <QDialog>
#include <memory>

class QCheckBox;
class QLineEdit;
class QListView;
class QPushButton;
class QStringListModel;
class QTabWidget;
class QToolButton;
class RadioGroup;
class TAnalisiDataSet;
class TImportManager;

namespace plat {
class DataSet;
} // namespace plat

#include "grid/core/TAnalisiDBGrigliaCore.h"

class TAnalisiDBGriglia : public QDialog {
    Q_OBJECT
public:
    // Grid mode, over dataSet.
    TAnalisiDBGriglia(plat::DataSet& dataSet, QWidget* parent = nullptr);
    // Rule mode: rule ruleNumber of project (read when the dialog is shown; a number the
    // project does not hold opens empty); -1 adds a new analysis rule on queryName.
    TAnalisiDBGriglia(TImportManager& project, int ruleNumber, const QString& queryName = {},
        QWidget* parent = nullptr);
    ~TAnalisiDBGriglia() override;

    TAnalisiDBGrigliaCore& core() { return m_core; }
    TAnalisiDataSet& analisi() { return *AnalisiDataSet1; }

    QTabWidget* PageControl1;
    QListView* ListNumeric;
    RadioGroup* RadioGroup1; // "Tipo calcolo"
    QLineEdit* Formula;
    QToolButton* ApplyFormula;
    QPushButton* AddFormula; // "Aggiungi campo calcolato"
    QListView* ListAggregates; // "Lista campi analisi"
    QToolButton* Up;
    QToolButton* Down;
    QListView* ListFields;
    QListView* ListGroups; // "Lista campi aggregazione"
    QLineEdit* Titolo;
    QCheckBox* CheckAvvio;
    QPushButton* Analizza;
    QPushButton* Salva;
    QPushButton* Annulla;

    void AnalizzaClick();
    void SalvaClick();
    // The lists and boxes from core(), and back.
    void fromCore();
    void toCore();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    int currentRow(QListView* view) const;

    TAnalisiDBGrigliaCore m_core;
    plat::DataSet* m_dataSet = nullptr;
    TImportManager* m_project = nullptr;
    bool m_loaded = false;
    TAnalisiDataSet* AnalisiDataSet1;
    QStringListModel* m_numeric;
    QStringListModel* m_aggregates;
    QStringListModel* m_fields;
    QStringListModel* m_groups;
};
