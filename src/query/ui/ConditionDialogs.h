#pragma once
// The query designer's condition dialogs that the model asks for by name: "TAddWhileDLG"
// (WHERE, in new, field and rule-list mode) and "TAddHavingDLG" (HAVING). Each request
// carries "manager", the model; a request without one opens nothing.

#include <QStringList>

namespace plat {
class QtUi;
}

void registerConditionDialogs(plat::QtUi& ui);
QStringList conditionDialogNames();
