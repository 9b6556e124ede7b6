#pragma once
// The windows of a query's answered parameters that core code asks for by name: the
// designer's parameters ("TParamsAddDlg"), their answers when a saved query opens as an
// origin ("TTableParamDLG", "TParamReplaceDLG") and the project's query-parameter rule
// ("TQueryParam_DLG").

#include <QStringList>

namespace plat {
class QtUi;
}

QStringList queryParamDialogNames();
void registerQueryParamDialogs(plat::QtUi& ui);
