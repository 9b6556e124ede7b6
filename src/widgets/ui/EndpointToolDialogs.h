#pragma once
// The windows an endpoint or the project asks for by name to look into and shape a table
// and to protect a project: the table viewer, the find window, the shown-fields dialog, the
// restructure, the project password, the file key and the run summary.

#include <QStringList>

namespace plat {
class QtUi;
}

// Registers every name of endpointToolDialogNames() with ui.
void registerEndpointToolDialogs(plat::QtUi& ui);
// "TCriptaDlg", "TExploreTable_Dlg", "TRecstructureDlg", "TRiepologo_dlg", "TSetPassW",
// "TShowHide_dlg", "TTrovaDlg".
QStringList endpointToolDialogNames();
