/*
 * Registers the two schema diagrams by name, both opened by one template that differs only in the
 * window type.
 */
#include "query/ui/DiagramDialogs.h"

#include "endpoints/core/TImporter.h"
#include "platform/widgets/QtUi.h"
#include "query/ui/TDocumentaDlg.h"
#include "query/ui/TIntegritaDlg.h"

namespace {

template <typename Window>
plat::Ui::DialogResult showDiagram(const QVariantMap& in, QWidget* parent)
{
    plat::Ui::DialogResult r;
    auto* importer
        = dynamic_cast<TImporter*>(in.value(QStringLiteral("importer")).value<QObject*>());
    // The cast gives null for a missing entry and for an object of another type, and no window
    // opens.
    if (!importer)
        return r;
    Window dlg(parent, importer);
    // Set before exec, so the side is known when the window first shows.
    dlg.OriginSide = in.value(QStringLiteral("origin"), true).toBool();
    dlg.exec();
    r.accepted = true;
    return r;
}

} // namespace

QStringList diagramDialogNames()
{
    return { QStringLiteral("TDocumentaDlg"), QStringLiteral("TIntegritaDlg") };
}

void registerDiagramDialogs(plat::QtUi& ui)
{
    ui.registerDialog(QStringLiteral("TIntegritaDlg"), showDiagram<TIntegritaDlg>);
    ui.registerDialog(QStringLiteral("TDocumentaDlg"), showDiagram<TDocumentaDlg>);
}
