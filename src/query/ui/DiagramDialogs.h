#pragma once
// The diagrams of a connection's schema kept in the project, asked for by name by the
// inspector (TImportInfo::Integrita, TImportInfo::Documenta) with the endpoint ("importer")
// and the side ("origin", true for the origin's diagram).

#include <QStringList>

namespace plat {
class QtUi;
}

void registerDiagramDialogs(plat::QtUi& ui);
// "TDocumentaDlg", "TIntegritaDlg".
QStringList diagramDialogNames();
