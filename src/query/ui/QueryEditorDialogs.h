#pragma once
// The query editor ("TQueryEdiitor_dlg") and the archive grid ("TListQuerArch"), as core code
// asks for them by name.

#include <QStringList>

namespace plat {
class QtUi;
}

QStringList queryEditorDialogNames();
void registerQueryEditorDialogs(plat::QtUi& ui);
