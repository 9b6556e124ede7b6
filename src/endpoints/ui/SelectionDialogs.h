#pragma once
// Registers the database selection windows under the names the core asks for:
// "TSelectDB_DLG", "TReSelectDB_DLG", "TReselecTable", "TSelectNewDBFile",
// "TFirebaseP_Dlg", "TFirebaseDLG" and the path repair "TChangePathDlg".

#include <QStringList>

namespace plat {
class QtUi;
}

void registerSelectionDialogs(plat::QtUi& ui);
QStringList selectionDialogNames();
