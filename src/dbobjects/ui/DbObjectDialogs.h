#pragma once
// Registers the inspector's windows with the Ui port under the names the core asks for.

namespace plat {
class QtUi;
}

void registerDbObjectDialogs(plat::QtUi& ui);
