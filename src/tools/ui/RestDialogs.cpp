/*
 * Registers two modal dialogs with the Ui port by name. Inputs arrive in a variant map and reach
 * the dialog before it runs; the answer goes back in a DialogResult.
 */
#include "tools/ui/RestDialogs.h"

#include "platform/db/MemTable.h"
#include "platform/widgets/QtUi.h"
#include "tools/ui/TEstraiFromDataset.h"
#include "tools/ui/TParamEdit.h"

QStringList restDialogNames()
{
    return { QStringLiteral("TEstraiFromDataset"), QStringLiteral("TParamEdit") };
}

void registerRestDialogs(plat::QtUi& ui)
{
    using Result = plat::Ui::DialogResult;
    ui.registerDialog(
        QStringLiteral("TEstraiFromDataset"), [](const QVariantMap& inputs, QWidget* parent) {
            TEstraiFromDataset dlg(parent);
            dlg.SelectedText = inputs.value(QStringLiteral("selectedText")).toString();
            dlg.ResponseText = inputs.value(QStringLiteral("responseText")).toString();
            dlg.ResultFields = inputs.value(QStringLiteral("fields")).toStringList();
            Result r;
            r.accepted = dlg.exec() == QDialog::Accepted;
            // Filled whether the dialog was accepted or not, so the caller can read both values
            // after a cancel too.
            r.outputs = { { QStringLiteral("written"), dlg.Written() },
                { QStringLiteral("opened"), dlg.Opened() } };
            return r;
        });
    ui.registerDialog(QStringLiteral("TParamEdit"), [](const QVariantMap& inputs, QWidget* parent) {
        Result r;
        // The table travels as a void pointer, so the caller must have stored exactly a MemTable
        // pointer; the cast cannot check it. A missing input gives null.
        auto* table
            = static_cast<plat::MemTable*>(inputs.value(QStringLiteral("table")).value<void*>());
        if (!table || !table->Active())
            return r;
        TParamEdit dlg(*table, parent);
        r.accepted = dlg.exec() == QDialog::Accepted;
        return r;
    });
}
