#include "tools/ui/ToolDialogs.h"

#include "platform/db/MemTable.h"
#include "platform/widgets/QtUi.h"
#include "project/core/TImportManager.h"
#include "tools/core/TMultiImportFileCore.h"
#include "tools/ui/TFavoritesManager.h"
#include "tools/ui/TGroupTSP.h"
#include "tools/ui/THistory.h"
#include "tools/ui/TMultiImportFile.h"

namespace {

using Result = plat::Ui::DialogResult;

TImportManager* managerOf(const QVariantMap& inputs)
{
    return dynamic_cast<TImportManager*>(inputs.value(QStringLiteral("manager")).value<QObject*>());
}

} // namespace

QStringList toolDialogNames()
{
    return { QStringLiteral("TFavoritesManager"), QStringLiteral("TGroupTSP"),
        QStringLiteral("THistory"), QStringLiteral("TMultiImportFile") };
}

void registerToolDialogs(plat::QtUi& ui)
{
    ui.registerDialog(
        QStringLiteral("TMultiImportFile"), [](const QVariantMap& inputs, QWidget* parent) {
            TMultiImportFile dlg(inputs.value(QStringLiteral("files")).toStringList(), parent);
            Result r;
            r.accepted = dlg.exec() == QDialog::Accepted;
            if (r.accepted)
                r.outputs = { { QStringLiteral("files"), dlg.Core().Ticked() },
                    { QStringLiteral("emptyDestination"), dlg.Core().DestCleared } };
            return r;
        });
    ui.registerDialog(
        QStringLiteral("TFavoritesManager"), [](const QVariantMap& inputs, QWidget* parent) {
            Result r;
            auto* table = static_cast<plat::MemTable*>(
                inputs.value(QStringLiteral("table")).value<void*>());
            if (!table || !table->Active())
                return r;
            TFavoritesManager dlg(*table, parent);
            r.accepted = dlg.exec() == QDialog::Accepted;
            return r;
        });
    ui.registerDialog(QStringLiteral("THistory"), [](const QVariantMap& inputs, QWidget* parent) {
        THistory dlg(inputs.value(QStringLiteral("projectFile")).toString(), parent);
        Result r;
        r.accepted = dlg.exec() == QDialog::Accepted;
        r.outputs = { { QStringLiteral("restored"), dlg.Restored() } };
        return r;
    });
    ui.registerDialog(QStringLiteral("TGroupTSP"), [](const QVariantMap& inputs, QWidget* parent) {
        TGroupTSP dlg(managerOf(inputs), parent);
        const QString group = inputs.value(QStringLiteral("groupFile")).toString();
        if (!group.isEmpty())
            dlg.LoadGroup(group);
        Result r;
        r.accepted = dlg.exec() == QDialog::Accepted;
        return r;
    });
}
