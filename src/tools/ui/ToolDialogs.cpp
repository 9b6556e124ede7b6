/*
 * Registers the tool windows with the Qt user interface by name, so that callers open them with a
 * map of inputs and get a Result back. Each handler takes its objects out of the map, builds the
 * window, runs it and translates how it ended. The windows are modal and live on the handler's
 * stack, except TConfrontaDlg, a single window that stays open after the call and is tracked by a
 * static QPointer.
 */
#include "tools/ui/ToolDialogs.h"

#include "endpoints/core/TImporter.h"
#include "platform/db/MemTable.h"
#include "platform/widgets/QtUi.h"
#include "project/core/TImportManager.h"
#include "tools/core/TMultiImportFileCore.h"
#include "tools/ui/TAutoFasi.h"
#include "tools/ui/TConfrontaALL.h"
#include "tools/ui/TConfrontaDlg.h"
#include "tools/ui/TCorrispDLG.h"
#include "tools/ui/TDeleteNodeDlg.h"
#include "tools/ui/TExportCDCDLG.h"
#include "tools/ui/TFavoritesManager.h"
#include "tools/ui/TGroupTSP.h"
#include "tools/ui/THistory.h"
#include "tools/ui/TMultiImportFile.h"
#include "tools/ui/TPrivateTutor.h"

#include <QPointer>

namespace {

using Result = plat::Ui::DialogResult;

// Null covers each way the input can fail: the key is missing, the value is not a QObject pointer,
// or the object is of another class.
TImportManager* managerOf(const QVariantMap& inputs)
{
    return dynamic_cast<TImportManager*>(inputs.value(QStringLiteral("manager")).value<QObject*>());
}

// A modal window over the project ("manager").
template <typename Dialog> void registerManagerDialog(plat::QtUi& ui, const QString& name)
{
    ui.registerDialog(name, [](const QVariantMap& inputs, QWidget* parent) {
        Result r;
        TImportManager* pm = managerOf(inputs);
        // The dialog takes the manager by dereferencing, so without one the handler returns the
        // result as constructed and shows nothing.
        if (!pm)
            return r;
        Dialog dlg(*pm, parent);
        r.accepted = dlg.exec() == QDialog::Accepted;
        return r;
    });
}

// The one "Confronta" window of the program: made at its first use, kept (hidden when
// closed, with its report) until its parent, the main window, goes.
QPointer<TConfrontaDlg>& confrontaDlg()
{
    // The QPointer turns null by itself when the parent deletes the window, so the next use makes
    // a new one instead of reaching a dead object. It is returned by reference so that the handler
    // can store the window in it.
    static QPointer<TConfrontaDlg> dlg;
    return dlg;
}

} // namespace

QStringList toolDialogNames()
{
    // These names must match the ones registered in registerToolDialogs. The two are kept in step
    // by hand, so a new dialog has to be added in both places.
    return { QStringLiteral("TAutoFasi"), QStringLiteral("TConfrontaALL"),
        QStringLiteral("TConfrontaDlg"), QStringLiteral("TCorrispDLG"),
        QStringLiteral("TExportCDCDLG"), QStringLiteral("TFavoritesManager"),
        QStringLiteral("TGroupTSP"), QStringLiteral("THistory"), QStringLiteral("TMultiImportFile"),
        QStringLiteral("TPrivateTutor"), QStringLiteral("TDeleteNodeDlg") };
}

QDialog* openConfrontaDlg()
{
    // Null before the first use and after the window is destroyed. A window that is merely hidden
    // is still returned, so a non-null result does not mean it is visible.
    return confrontaDlg().data();
}

void registerToolDialogs(plat::QtUi& ui)
{
    registerManagerDialog<TAutoFasi>(ui, QStringLiteral("TAutoFasi"));
    registerManagerDialog<TConfrontaALL>(ui, QStringLiteral("TConfrontaALL"));
    registerManagerDialog<TCorrispDLG>(ui, QStringLiteral("TCorrispDLG"));
    // Shown without blocking: the call returns at once, the window stays.
    ui.registerDialog(
        QStringLiteral("TConfrontaDlg"), [](const QVariantMap& inputs, QWidget* parent) {
            Result r;
            TImportManager* pm = managerOf(inputs);
            if (!pm)
                return r;
            QPointer<TConfrontaDlg>& dlg = confrontaDlg();
            // The manager and parent of a call count only when the window is made; later calls
            // bring up the existing one.
            if (!dlg)
                dlg = new TConfrontaDlg(*pm, parent);
            // show() alone does not bring forward a window that is already visible behind others,
            // hence the two calls after it.
            dlg->show();
            dlg->raise();
            dlg->activateWindow();
            // Means here that the window was shown, since there is no closing result to wait for.
            r.accepted = true;
            return r;
        });
    ui.registerDialog(
        QStringLiteral("TExportCDCDLG"), [](const QVariantMap& inputs, QWidget* parent) {
            Result r;
            auto* importer = dynamic_cast<TImporter*>(
                inputs.value(QStringLiteral("importer")).value<QObject*>());
            if (!importer)
                return r;
            TExportCDCDLG dlg(*importer, parent);
            // Adds the maximized flag to the current state instead of replacing it.
            dlg.setWindowState(dlg.windowState() | Qt::WindowMaximized);
            r.accepted = dlg.exec() == QDialog::Accepted;
            return r;
        });
    ui.registerDialog(
        QStringLiteral("TMultiImportFile"), [](const QVariantMap& inputs, QWidget* parent) {
            TMultiImportFile dlg(inputs.value(QStringLiteral("files")).toStringList(), parent);
            Result r;
            r.accepted = dlg.exec() == QDialog::Accepted;
            // The outputs are filled only on acceptance; after a cancel the caller finds neither
            // key. They are read from the core while the dialog still exists.
            if (r.accepted)
                r.outputs = { { QStringLiteral("files"), dlg.Core().Ticked() },
                    { QStringLiteral("emptyDestination"), dlg.Core().DestCleared } };
            return r;
        });
    ui.registerDialog(
        QStringLiteral("TFavoritesManager"), [](const QVariantMap& inputs, QWidget* parent) {
            Result r;
            // The table travels as a void pointer, which carries no type to check. The caller must
            // have stored the address of a plat::MemTable under this key, and the table must
            // outlive the dialog.
            auto* table = static_cast<plat::MemTable*>(
                inputs.value(QStringLiteral("table")).value<void*>());
            // A closed table is treated like a missing one: no window appears.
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
        // Reported whichever way the dialog ends, so callers should read this key and not infer a
        // restore from accepted.
        r.outputs = { { QStringLiteral("restored"), dlg.Restored() } };
        return r;
    });
    ui.registerDialog(QStringLiteral("TGroupTSP"), [](const QVariantMap& inputs, QWidget* parent) {
        // A missing manager does not stop this dialog: the pointer is passed on as it is, possibly
        // null.
        TGroupTSP dlg(managerOf(inputs), parent);
        const QString group = inputs.value(QStringLiteral("groupFile")).toString();
        // The group file is optional; when given, it is loaded before the dialog is shown.
        if (!group.isEmpty())
            dlg.LoadGroup(group);
        Result r;
        r.accepted = dlg.exec() == QDialog::Accepted;
        return r;
    });
    // The private SQL examples' export ("file": PRIVATE.BIN).
    ui.registerDialog(
        QStringLiteral("TPrivateTutor"), [](const QVariantMap& inputs, QWidget* parent) {
            TPrivateTutor dlg(parent);
            // FormShow is called by hand, because it needs the file name from the inputs, and has
            // to come before exec, which blocks until the dialog closes.
            dlg.FormShow(inputs.value(QStringLiteral("file")).toString());
            Result r;
            r.accepted = dlg.exec() == QDialog::Accepted;
            return r;
        });
    // The deletion of a Firebase node ("importer": the destination, whose settings prefill it).
    ui.registerDialog(
        QStringLiteral("TDeleteNodeDlg"), [](const QVariantMap& inputs, QWidget* parent) {
            TDeleteNodeDlg dlg(parent);
            // The importer may be null here, when the input is missing or of another class, and
            // the dialog is run all the same.
            dlg.FormShow(dynamic_cast<TImporter*>(
                inputs.value(QStringLiteral("importer")).value<QObject*>()));
            Result r;
            r.accepted = dlg.exec() == QDialog::Accepted;
            return r;
        });
}
