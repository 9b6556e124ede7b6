/*
 * Registers, under the name TTraslateSQL gives, a handler that takes the component and table from
 * its input map, runs TTraslate_Dlg maximized and reports whether it was accepted.
 */
#include "sql/ui/SqlToolDialogs.h"

#include "sql/core/TTraslateSQL.h"
#include "sql/ui/TTraslate_Dlg.h"

#include "platform/widgets/QtUi.h"

QStringList sqlToolDialogNames()
{
    return { TTraslateSQL::dialogName() };
}

void registerSqlToolDialogs(plat::QtUi& ui)
{
    ui.registerDialog(TTraslateSQL::dialogName(), [](const QVariantMap& in, QWidget* parent) {
        plat::Ui::DialogResult r;
        auto* component
            = qobject_cast<TTraslateSQL*>(in.value(QStringLiteral("component")).value<QObject*>());
        // With a missing component, one of another type or one without a connection, no window
        // opens and the default result goes back.
        if (!component || !component->FDConnection)
            return r;
        TTraslate_Dlg dlg(*component, in.value(QStringLiteral("table")).toString(), parent);
        dlg.setWindowState(dlg.windowState() | Qt::WindowMaximized);
        r.accepted = dlg.exec() == QDialog::Accepted;
        return r;
    });
}
