#pragma once
// Registers the trigger, view and routine editors with the Ui port under the names the
// inspector asks for ("TTriggerForm", "TStoredProcDlg").

#include <QStringList>

namespace plat {
class QtUi;
}

void registerRoutineDialogs(plat::QtUi& ui);
// The names registered there.
QStringList routineDialogNames();
