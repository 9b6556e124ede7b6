#pragma once
// The small windows around a run that core code asks for by name through the Ui port: the
// run of several phases, the project and query variables, the edit lock, the renumbering of
// a tax-product file, the delimited-text options, the remote key fields; and the window of
// the version update, which the project opens through UpdateProgress. The rule windows
// register with RuleDialogs, the grid's with GridDialogs.

#include <QStringList>

namespace plat {
class QtUi;
}

// Registers every name of importDialogNames() with ui and installs the version update's
// window.
void registerImportDialogs(plat::QtUi& ui);
// "TMultiProjectImport", "TParamImp", "TPassLock", "TQueryVariabili", "TUtilityDlg", "TVarPrg",
// "TWebkeys".
QStringList importDialogNames();
