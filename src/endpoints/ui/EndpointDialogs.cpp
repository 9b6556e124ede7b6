#include "endpoints/ui/EndpointDialogs.h"

#include "endpoints/core/TImporter.h"
#include "endpoints/ui/TEditTrack.h"
#include "endpoints/ui/TQueryLocale.h"
#include "platform/widgets/QtUi.h"

#include <QPlainTextEdit>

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
    ui.registerDialog(
        QStringLiteral("TQueryLocale"), [](const QVariantMap& inputs, QWidget* parent) {
            TQueryLocale dlg(parent);
            dlg.Memo()->setPlainText(inputs.value(QStringLiteral("Memo1")).toString());
            plat::Ui::DialogResult result;
            result.accepted = dlg.exec() == QDialog::Accepted;
            if (result.accepted)
                result.outputs.insert(QStringLiteral("Memo1"), dlg.Memo()->toPlainText());
            return result;
        });
}
