#include "web/ui/WebDialogs.h"

#include "platform/widgets/QtUi.h"
#include "web/ui/TParamRequest.h"

QStringList webDialogNames()
{
    return { QStringLiteral("TParamRequest") };
}

void registerWebDialogs(plat::QtUi& ui)
{
    // The variables of an API file: "rows" (maps with "Key", "Value", "Variable",
    // "Response"); output "values" (variable name to the value typed).
    ui.registerDialog(QStringLiteral("TParamRequest"), [](const QVariantMap& in, QWidget* parent) {
        TParamRequest dlg(parent);
        dlg.setRows(in.value(QStringLiteral("rows")).toList());
        plat::Ui::DialogResult result;
        result.accepted = dlg.exec() == QDialog::Accepted;
        if (result.accepted)
            result.outputs.insert(QStringLiteral("values"), dlg.values());
        return result;
    });
}
