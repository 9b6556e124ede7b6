#pragma once
// The windows of the SQL example library that other windows ask for by name: the library
// itself ("TREDIDEZE"), the two dialogs that add an example to the private library
// ("TAddToTutorDlg", "TAddInTutor") and the editor of an example's classification
// ("TEditTutor"). Their inputs and outputs are told in each window's header.

#include <QStringList>

namespace plat {
class QtUi;
}

QStringList libraryDialogNames();
void registerLibraryDialogs(plat::QtUi& ui);
