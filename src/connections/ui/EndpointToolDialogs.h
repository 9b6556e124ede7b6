#pragma once
// The windows an endpoint or the project asks for by name to shape a table and to protect a
// project: the shown-fields dialog, the restructure, the project password, the file key and
// the run summary. The table viewer and its find window register with GridDialogs.

#include <QStringList>

namespace plat {
class QtUi;
}

// Registers every name of endpointToolDialogNames() with ui.
void registerEndpointToolDialogs(plat::QtUi& ui);
// "TCriptaDlg", "TRecstructureDlg", "TRiepologo_dlg", "TSetPassW", "TShowHide_dlg".
QStringList endpointToolDialogNames();
