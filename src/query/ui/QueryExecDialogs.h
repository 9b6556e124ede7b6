#pragma once
// The windows of running a query that core code asks for by name: the parameter form
// ("TFitsParamQV"), the output-parameter viewer ("TShowParams") and the values window of a
// field ("TShowFieldValue_dlg").

#include <QStringList>

namespace plat {
class QtUi;
}

QStringList queryExecDialogNames();
void registerQueryExecDialogs(plat::QtUi& ui);
