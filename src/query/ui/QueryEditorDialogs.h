#pragma once
// The query editor ("TQueryEdiitor_dlg") and the archive grid ("TListQuerArch"), as core code
// asks for them by name.

#include <QStringList>

namespace plat {
class QtUi;
}

QStringList queryEditorDialogNames();
// The table tree's saved-query list window (TQueryList); registerQueryEditorDialogs installs it.
void installQueryListWindow();
void registerQueryEditorDialogs(plat::QtUi& ui);
