#include "endpoints/ui/EndpointDialogs.h"

#include "endpoints/core/TImporter.h"
#include "endpoints/ui/TEditTrack.h"
#include "platform/widgets/QtUi.h"

void registerEndpointDialogs(plat::QtUi& ui)
{
    ui.registerDialog(QStringLiteral("TEditTrack"), [](const QVariantMap& inputs, QWidget* parent) {
        auto* importer
            = dynamic_cast<TImporter*>(inputs.value(QStringLiteral("importer")).value<QObject*>());
        TEditTrack dlg(importer, inputs.value(QStringLiteral("FileTracciato")).toString(), parent);
        plat::Ui::DialogResult result;
        result.accepted = dlg.exec() == QDialog::Accepted;
        return result;
    });
}
