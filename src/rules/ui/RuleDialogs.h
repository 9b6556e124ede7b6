#pragma once
// The rule dialogs that core code asks for by name: the advanced rule window, the
// text-transformation, separator and expression dialogs, the fixed values, the accept-record
// and copy-from-following-records rules, the macro-rule window and the rule colour.

#include <QStringList>

namespace plat {
class QtUi;
}

// Registers every name of ruleDialogNames() with ui.
void registerRuleDialogs(plat::QtUi& ui);
// "TAcccettaRecordDlg", "TCopyNextRec", "TExpressin_dlg", "TFormattRegolaDLG",
// "TMacroRegoleDlg", "TRegoleAvDlg", "TReplace_Dlg", "TSeparator_DLG", "TSetValFisso_DLG".
QStringList ruleDialogNames();
