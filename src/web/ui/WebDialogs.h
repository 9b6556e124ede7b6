#pragma once
// The dialogs of the web components that core code asks for by name.

#include <QStringList>

namespace plat {
class QtUi;
}

QStringList webDialogNames();
void registerWebDialogs(plat::QtUi& ui);
