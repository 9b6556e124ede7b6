#pragma once
// The windows of the project utilities that the project and the engine ask for by name through
// the Ui port: "TFavoritesManager", "TGroupTSP", "THistory" and "TMultiImportFile".

#include <QStringList>

namespace plat {
class QtUi;
}

// Registers every name of toolDialogNames() with ui.
void registerToolDialogs(plat::QtUi& ui);
QStringList toolDialogNames();
