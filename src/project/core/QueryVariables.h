#pragma once
// The query variables that the query editor keeps with the project (the project record's
// blob "QVariabili", one "name=value" line each) and their dialog "Variabili query"
// (TQueryVariabili), where only the values can be changed.

#include <QStringList>

class TImportManager;

class QueryVariables {
public:
    // The stored lines; empty when the project has none.
    static QStringList Load(TImportManager& project);
    // The query editor's "Variabili": with at least one stored line, the dialog
    // "TQueryVariabili" (input and output "Variables", the lines); on OK the lines are
    // stored, copied into editorList when given, and the project is marked modified. False
    // when the dialog was not shown or not confirmed: nothing changes then.
    static bool Edit(TImportManager& project, QStringList* editorList = nullptr);
};
