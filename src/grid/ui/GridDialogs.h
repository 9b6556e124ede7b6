#pragma once
// The data grid's windows that core code asks for by name through the Ui port.

#include <QStringList>

namespace plat {
class QtUi;
}

// Registers every name of gridDialogNames() with ui: "TAnalisiDBGriglia" (the analysis
// definition on a grid or on a project's analysis rule), "TAnalisiDataSet" (the analysis of
// an analysis project, modeless), "TAddColonneDlg" (the fields of an endpoint's table, inputs
// "importer" and "grid") and "TExploreTable_Dlg" (the table viewer).
void registerGridDialogs(plat::QtUi& ui);
QStringList gridDialogNames();
