#pragma once
// The windows of a query's answered parameters that core code asks for by name: the
// designer's parameters ("TParamsAddDlg"), their answers when a saved query opens as an
// origin ("TTableParamDLG", "TParamReplaceDLG"), the project's query-parameter rule
// ("TQueryParam_DLG"), the scripts it runs around a stored procedure ("TRulesQueryM") and
// the query editor's mass substitution, whose placeholders become query variables
// ("TSostituzioniDLG").

#include <QStringList>

namespace plat {
class QtUi;
}

QStringList queryParamDialogNames();
void registerQueryParamDialogs(plat::QtUi& ui);
