#include "dbobjects/ui/DbObjectDialogs.h"

#include "dbobjects/ui/TSQLTabDlg.h"
#include "endpoints/core/TImporter.h"
#include "platform/widgets/QtUi.h"

void registerDbObjectDialogs(plat::QtUi& ui)
{
    ui.registerDialog(QStringLiteral("TSQLTabDlg"), [](const QVariantMap& inputs, QWidget* parent) {
        TSQLTabDlg dlg(parent);
        dlg.Importer
            = dynamic_cast<TImporter*>(inputs.value(QStringLiteral("importer")).value<QObject*>());
        dlg.TableName = inputs.value(QStringLiteral("table")).toString();
        plat::Ui::DialogResult result;
        result.accepted = dlg.exec() == QDialog::Accepted;
        return result;
    });
}
