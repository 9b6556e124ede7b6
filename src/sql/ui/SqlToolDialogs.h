#pragma once
// The SQL tools' windows that other areas ask for by name: the schema-script generator
// "TTraslate_Dlg" (input "component", the TTraslateSQL that opens it, and "table").

#include <QStringList>

namespace plat {
class QtUi;
}

void registerSqlToolDialogs(plat::QtUi& ui);
QStringList sqlToolDialogNames();
