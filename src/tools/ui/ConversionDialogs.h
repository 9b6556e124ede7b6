#pragma once
// The conversion tools' modal windows, run by name through the Ui port: "TCheckJSONDlg"
// ("Check JSON FILE"), "TFChangeExt" ("Modifica estensione file tabelle..") and
// "TExtraiDaFileTxt" ("Estrai righe da file CSV,TXT"; input "file": a file to start from).
// The docked JSON and XML windows are made by the main window itself.

#include <QStringList>

namespace plat {
class QtUi;
}

void registerConversionDialogs(plat::QtUi& ui);
QStringList conversionDialogNames();
