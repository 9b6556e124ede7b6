#pragma once
// The small windows around a run that core code asks for by name through the Ui port: the
// run of several phases, the project and query variables, the edit lock, the renumbering of
// a tax-product file, the delimited-text options, the remote key fields, the fields of an
// endpoint's table ("TAddColonneDlg", inputs "importer" and "grid"), the advanced rule window,
// the expression editor, the accept-record and copy-from-following-records rules; and the window of
// the version update, which the project opens through UpdateProgress.

#include <QStringList>

namespace plat {
class QtUi;
}

// Registers every name of importDialogNames() with ui and installs the version update's
// window.
void registerImportDialogs(plat::QtUi& ui);
// "TAcccettaRecordDlg", "TAddColonneDlg", "TCopyNextRec", "TExpressin_dlg", "TMultiProjectImport",
// "TParamImp", "TPassLock", "TQueryVariabili", "TRegoleAvDlg", "TUtilityDlg", "TVarPrg",
// "TWebkeys".
QStringList importDialogNames();
