#pragma once
// The rule dialogs that core code asks for by name: the text-transformation dialog
// ("TReplace_Dlg") and the separator dialog ("TSeparator_DLG").

#include <QStringList>

namespace plat {
class QtUi;
}

void registerRuleDialogs(plat::QtUi& ui);
QStringList ruleDialogNames();
