/*
 * Registers the WHERE and HAVING dialogs under their names, so that a request by name builds a
 * core on the model and runs the window modally. Only the accepted flag goes back to the caller.
 */
#include "query/ui/ConditionDialogs.h"

#include "query/core/TAddHavingDLGCore.h"
#include "query/core/TAddWhileDLGCore.h"
#include "query/core/TQueryManagerQV.h"
#include "query/ui/QueryRuleEditor.h"
#include "query/ui/TAddHavingDLG.h"
#include "query/ui/TAddWhileDLG.h"

#include "platform/widgets/QtUi.h"

void registerConditionDialogs(plat::QtUi& ui)
{
    ui.registerDialog(QStringLiteral("TAddWhileDLG"), [](const QVariantMap& in, QWidget* parent) {
        plat::Ui::DialogResult r;
        TQueryManagerQV* m = queryManagerOf(in);
        if (!m)
            return r;
        // Declared before the window that is built on it: locals are destroyed in reverse order,
        // so the window goes first.
        TAddWhileDLGCore core(*m, in);
        TAddWhileDLG dlg(core, parent);
        r.accepted = dlg.exec() == QDialog::Accepted;
        return r;
    });
    ui.registerDialog(QStringLiteral("TAddHavingDLG"), [](const QVariantMap& in, QWidget* parent) {
        plat::Ui::DialogResult r;
        TQueryManagerQV* m = queryManagerOf(in);
        if (!m)
            return r;
        TAddHavingDLGCore core(*m, in);
        TAddHavingDLG dlg(core, parent);
        r.accepted = dlg.exec() == QDialog::Accepted;
        return r;
    });
}

QStringList conditionDialogNames()
{
    return { QStringLiteral("TAddHavingDLG"), QStringLiteral("TAddWhileDLG") };
}
