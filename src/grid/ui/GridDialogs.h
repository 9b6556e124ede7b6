#pragma once
// The data grid's windows that core code asks for by name through the Ui port.

#include <QStringList>

namespace plat {
class QtUi;
}

// Registers every name of gridDialogNames() with ui: "TAnalisiDBGriglia" (the analysis
// definition on a grid or on a project's analysis rule), "TAnalisiDataSet" (the analysis of
// an analysis project, modeless), "TAddColonneDlg" (the fields of an endpoint's table, inputs
// "importer" and "grid"), "TExploreTable_Dlg" (the table viewer) and "TTrovaDlg" (the find
// window on one dataset, input "dataSet").
void registerGridDialogs(plat::QtUi& ui);
QStringList gridDialogNames();
