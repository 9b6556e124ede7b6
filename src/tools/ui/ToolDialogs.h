#pragma once
// The windows of the project utilities that the project and the engine ask for by name through
// the Ui port: "TAutoFasi", "TConfrontaALL", "TConfrontaDlg" (kept and shown without
// blocking), "TCorrispDLG", "TExportCDCDLG", "TFavoritesManager", "TGroupTSP", "THistory",
// "TMultiImportFile", "TPrivateTutor" and "TDeleteNodeDlg".

#include <QStringList>

class QDialog;

namespace plat {
class QtUi;
}

// Registers every name of toolDialogNames() with ui.
void registerToolDialogs(plat::QtUi& ui);
QStringList toolDialogNames();
// The "Confronta" window once it was asked for (null before and after its parent went).
QDialog* openConfrontaDlg();
