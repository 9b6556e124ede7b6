#pragma once
// Registers the inspector's windows with the Ui port under the names the core asks for.

#include <QStringList>

namespace plat {
class QtUi;
}

void registerDbObjectDialogs(plat::QtUi& ui);
// The names registered there.
QStringList dbObjectDialogNames();
