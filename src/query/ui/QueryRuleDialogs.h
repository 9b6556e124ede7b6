#pragma once
// The rule dialogs of the visual query that the query model asks for by name: the
// calculated-field editor, the aggregate dialog and the CAST dialog.

#include <QStringList>

namespace plat {
class QtUi;
}

// Registers every name of queryRuleDialogNames() with ui.
void registerQueryRuleDialogs(plat::QtUi& ui);
// "TCastFieldForm", "TFunc_sql_dlg", "TQueryFieldEditorDlg".
QStringList queryRuleDialogNames();
