/*
 * Registers two SQL editors as functions that take a map of inputs and return a dialog result.
 * Each one fetches the importer from the map, builds its dialog on the stack, fills it and runs it
 * modally. The dialog is gone when the function returns, so the accepted flag is what the caller
 * learns from it.
 */
#include "dbobjects/ui/RoutineDialogs.h"

#include "dbobjects/ui/TStoredProcDlg.h"
#include "endpoints/core/TImporter.h"
#include "platform/widgets/QtUi.h"
#include "sql/ui/TTriggerForm.h"

namespace {

// The importer travels through the map as a QObject pointer. A missing key or an object of another
// class comes out as null, which both callers test before use.
TImporter* routineImporter(const QVariantMap& inputs)
{
    return dynamic_cast<TImporter*>(inputs.value(QStringLiteral("importer")).value<QObject*>());
}

} // namespace

void registerRoutineDialogs(plat::QtUi& ui)
{
    // "importer", "kind" (0 trigger, 2 view), "wizard" (the wizard's code), "mode" (0 new,
    // 1 alter or update, 2 delete), "name" (the trigger's table or the view), "text".
    ui.registerDialog(QStringLiteral("TTriggerForm"), [](const QVariantMap& in, QWidget* parent) {
        plat::Ui::DialogResult r;
        TImporter* imp = routineImporter(in);
        // Without an importer or its connection no window opens and the caller gets the result in
        // its default state.
        if (!imp || !imp->GetConnection())
            return r;
        TTriggerForm dlg(imp, in.value(QStringLiteral("mode")).toInt(),
            in.value(QStringLiteral("wizard")).toInt(), in.value(QStringLiteral("kind")).toInt(),
            parent);
        dlg.TableName = in.value(QStringLiteral("name")).toString();
        dlg.SetText(in.value(QStringLiteral("text")).toString());
        // The maximized flag is added to the present state before exec, so the window already
        // opens at full size.
        dlg.setWindowState(dlg.windowState() | Qt::WindowMaximized);
        r.accepted = dlg.exec() == QDialog::Accepted;
        return r;
    });
    // "importer", "mode" (0 new, 1 change, 2 drop), "name" (modes 1 and 2), "text" (mode 1).
    ui.registerDialog(QStringLiteral("TStoredProcDlg"), [](const QVariantMap& in, QWidget* parent) {
        plat::Ui::DialogResult r;
        TImporter* imp = routineImporter(in);
        if (!imp || !imp->GetConnection())
            return r;
        // A missing "mode" reads as 0, which opens the editor for a new routine.
        const int mode = in.value(QStringLiteral("mode")).toInt();
        TStoredProcDlg dlg(mode, imp, parent);
        dlg.StoredName = in.value(QStringLiteral("name")).toString();
        if (mode == 1)
            dlg.SetText(in.value(QStringLiteral("text")).toString());
        dlg.setWindowState(dlg.windowState() | Qt::WindowMaximized);
        r.accepted = dlg.exec() == QDialog::Accepted;
        return r;
    });
}

// This list is kept by hand and must match the names registered above.
QStringList routineDialogNames()
{
    return { QStringLiteral("TTriggerForm"), QStringLiteral("TStoredProcDlg") };
}
