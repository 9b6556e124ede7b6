#pragma once
// Registers the database selection windows under the names the core asks for:
// "TSelectDB_DLG", "TReSelectDB_DLG", "TReselecTable", "TSelectNewDBFile",
// "TFirebaseP_Dlg", "TFirebaseDLG", the path repair "TChangePathDlg" and the actions on a
// file database "TSceltaDB_DLG".

#include <QStringList>

namespace plat {
class QtUi;
}

void registerSelectionDialogs(plat::QtUi& ui);
QStringList selectionDialogNames();
