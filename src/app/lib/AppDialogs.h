#pragma once
// Every window that core code asks for by name through the Ui port, registered with the Qt
// Ui at start. Windows that exist are registered by their areas (the record-layout editor,
// the schedule windows); a name whose window this build does not have yet is registered
// too, and tells the user so and answers "not accepted", so that no request ever ends in an
// unknown name. A test compares the names the core asks for with this registry.

#include <QString>
#include <QStringList>

namespace plat {
class QtUi;
}

// Registers every name of registeredDialogNames() with ui (and installRestRecentList).
void registerAppDialogs(plat::QtUi& ui);
// The REST tester shows its recent configurations in the workbench's card list.
void installRestRecentList();
// The schema designer's recent list drawn as the home page's cards.
void installDesignerRecentList();
// The names registered by registerAppDialogs, sorted.
QStringList registeredDialogNames();
