#pragma once
// The REST tester's modal dialogs, opened through the Ui port so that tests and headless
// runs reach them by name: "TEstraiFromDataset" (inputs "selectedText", or "responseText"
// and "fields") and "TParamEdit" (input "table", the parameter table on the row to edit).

#include <QStringList>

namespace plat {
class QtUi;
}

void registerRestDialogs(plat::QtUi& ui);
QStringList restDialogNames();
