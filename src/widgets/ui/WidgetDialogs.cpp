#include "widgets/ui/WidgetDialogs.h"

#include "platform/widgets/QtUi.h"
#include "widgets/ui/TFormattRegolaDLG.h"

void registerWidgetDialogs(plat::QtUi& ui)
{
    ui.registerDialog(
        QStringLiteral("TFormattRegolaDLG"), [](const QVariantMap& in, QWidget* parent) {
            TFormattRegolaDLG dlg(parent);
            dlg.setColour(plat::TColor(
                in.value(QStringLiteral("colour"), qlonglong(plat::clFuchsia)).toLongLong()));
            plat::Ui::DialogResult result;
            result.accepted = dlg.exec() == QDialog::Accepted;
            if (result.accepted)
                result.outputs.insert(QStringLiteral("colour"), qlonglong(dlg.colour()));
            return result;
        });
}
