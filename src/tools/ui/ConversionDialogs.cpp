/*
 * Registers three modal dialogs with the Ui port by name, so that a caller opens them with a map
 * of inputs and gets a DialogResult back. Each handler builds its dialog on the stack, runs it and
 * reports whether it was accepted.
 */
#include "tools/ui/ConversionDialogs.h"

#include "platform/widgets/QtUi.h"
#include "tools/ui/TCheckJSONDlg.h"
#include "tools/ui/TExtraiDaFileTxt.h"
#include "tools/ui/TFChangeExt.h"

namespace {
using Result = plat::Ui::DialogResult;
}

QStringList conversionDialogNames()
{
    return { QStringLiteral("TCheckJSONDlg"), QStringLiteral("TExtraiDaFileTxt"),
        QStringLiteral("TFChangeExt") };
}

void registerConversionDialogs(plat::QtUi& ui)
{
    ui.registerDialog(QStringLiteral("TCheckJSONDlg"), [](const QVariantMap&, QWidget* parent) {
        TCheckJSONDlg dlg(parent);
        Result r;
        r.accepted = dlg.exec() == QDialog::Accepted;
        return r;
    });
    ui.registerDialog(QStringLiteral("TFChangeExt"), [](const QVariantMap&, QWidget* parent) {
        TFChangeExt dlg(parent);
        Result r;
        r.accepted = dlg.exec() == QDialog::Accepted;
        return r;
    });
    ui.registerDialog(
        QStringLiteral("TExtraiDaFileTxt"), [](const QVariantMap& inputs, QWidget* parent) {
            TExtraiDaFileTxt dlg(parent);
            // A missing input gives an empty string, and the dialog then opens without a file
            // being set.
            const QString file = inputs.value(QStringLiteral("file")).toString();
            if (!file.isEmpty())
                dlg.SetFileName(file);
            // Adds the maximized flag to the state already there instead of replacing it.
            dlg.setWindowState(dlg.windowState() | Qt::WindowMaximized);
            Result r;
            r.accepted = dlg.exec() == QDialog::Accepted;
            return r;
        });
}
