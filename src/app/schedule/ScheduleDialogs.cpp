/*
 * Builds each schedule window on the stack when its name is requested, runs it until it closes and
 * reports acceptance whatever way it was closed.
 */
#include "app/schedule/ScheduleDialogs.h"

#include "app/schedule/TSchedulReport.h"
#include "app/schedule/TSchedula_DLG.h"
#include "platform/widgets/QtUi.h"

void registerScheduleDialogs(plat::QtUi& ui)
{
    ui.registerDialog(
        QStringLiteral("TSchedula_DLG"), [](const QVariantMap& inputs, QWidget* parent) {
            TSchedula_DLG dlg(parent);
            // Set before exec, which returns only after the window has closed.
            dlg.ProgettoAttivo = inputs.value(QStringLiteral("ProgettoAttivo")).toString();
            dlg.exec();
            plat::Ui::DialogResult result;
            result.accepted = true;
            return result;
        });
    ui.registerDialog(QStringLiteral("TSchedulReport"), [](const QVariantMap&, QWidget* parent) {
        TSchedulReport dlg(parent);
        dlg.exec();
        plat::Ui::DialogResult result;
        result.accepted = true;
        return result;
    });
}
