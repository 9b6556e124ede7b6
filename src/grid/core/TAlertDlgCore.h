#pragma once
// The colour alert dialog without its window: it creates and edits the alert entries
// (kind 46) of the grid's selected column and keeps all alert entries of the grid in the
// project as the project's first kind-46 rule (the side of the grid's endpoint, then one line
// per entry: field, colours, condition).
//
// Open reads the column's first entry (the one with the smallest key) into the controls and
// presets the first condition with the current cell's value; Confirm writes the controls back
// into that entry, or into a new one (key 2024 offered to OnGetIDRegola), and saves into the
// project when asked. Saving marks the project modified whenever the rule changes.

#include "platform/rtl/Colors.h"

#include <QDate>
#include <QString>

class QObject;
class TDBGridImportCore;
struct tRegola;

struct AlertControls {
    int op1 = 1;
    int join = 0; // 0 AND, 1 OR
    int op2 = 0;
    QString value1; // text or number boxes
    QString value2;
    QDate date1 = QDate(2018, 7, 1);
    QDate date2 = QDate(2018, 7, 1);
    plat::TColor font = plat::clWindowText;
    plat::TColor back = plat::clWindow;
    bool saveInProject = true;
};

class TAlertDlgCore {
public:
    explicit TAlertDlgCore(TDBGridImportCore& grid);

    TDBGridImportCore& Grid;
    QObject* Dialog = nullptr; // Sender of OnGetIDRegola
    QString CurrentValue;
    QString RuleText;
    // The selected column's field and its class (TDBGridImportCore::GetTipoCampo).
    QString FieldName;
    int fieldClass() const;
    // True when the column had an entry at opening: Confirm updates it.
    bool Editing = false;

    void Open(AlertControls& c);
    // The condition text of the controls for the column's class; RuleText for the classes
    // without conditions.
    QString MakeRule(const AlertControls& c) const;
    // Writes the controls into the column's first entry (alwaysNew: into a new entry), and
    // into the project when saveInProject is set.
    void Confirm(const AlertControls& c, bool alwaysNew);
    // The project alert rule's parameters for the grid; empty without an endpoint.
    QString GetAlertRulesText() const;
    // The grid's alert entries into the project's first kind-46 rule (added when missing).
    void SaveToProject();

private:
    tRegola* firstEntry() const;
};
