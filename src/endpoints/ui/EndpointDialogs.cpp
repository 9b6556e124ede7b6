#include "endpoints/ui/EndpointDialogs.h"

#include "connections/ui/TConfigDB.h"
#include "connections/ui/TConfigDB1.h"
#include "endpoints/core/TImporter.h"
#include "endpoints/core/TRemoteDBConfig.h"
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
    ui.registerDialog(QStringLiteral("TConfigDB"), [](const QVariantMap& inputs, QWidget* parent) {
        plat::Ui::DialogResult result;
        auto* config
            = static_cast<TRemoteDBConfig*>(inputs.value(QStringLiteral("config")).value<void*>());
        if (!config)
            return result;
        TConfigDB dlg(*config, parent);
        result.accepted = dlg.exec() == QDialog::Accepted;
        return result;
    });
    ui.registerDialog(QStringLiteral("TConfigDB1"), [](const QVariantMap& inputs, QWidget* parent) {
        plat::Ui::DialogResult result;
        auto* config
            = static_cast<TRemoteDBConfig*>(inputs.value(QStringLiteral("config")).value<void*>());
        if (!config)
            return result;
        TConfigDB1 dlg(*config,
            static_cast<plat::Connection*>(
                inputs.value(QStringLiteral("connection")).value<void*>()),
            parent);
        const QString caption = inputs.value(QStringLiteral("caption")).toString();
        if (!caption.isEmpty())
            dlg.setWindowTitle(caption);
        result.accepted = dlg.exec() == QDialog::Accepted;
        return result;
    });
}
