/*
 * Connects dialog names to functions that open the matching window for core code, which knows only
 * the name and a map of inputs. Each function reads its inputs, builds the dialog on the stack,
 * runs it modally and returns a Result before the dialog is destroyed. Outputs are filled in only
 * after acceptance, so a cancelled dialog hands back no changed values. Objects such as the
 * project manager travel in the map as pointers and stay the caller's.
 */
#include "widgets/ui/ImportDialogs.h"

#include "endpoints/core/TImporter.h"
#include "platform/db/DataSet.h"
#include "platform/widgets/QtUi.h"
#include "project/core/TImportManager.h"
#include "widgets/core/ValueListModel.h"
#include "widgets/ui/TMultiProjectImport.h"
#include "widgets/ui/TParamImp.h"
#include "widgets/ui/TPassLock.h"
#include "widgets/ui/TQueryVariabili.h"
#include "widgets/ui/TUtilityDlg.h"
#include "widgets/ui/TVarPrg.h"
#include "widgets/ui/TWebkeys.h"
#include "widgets/ui/TdlgUpdate.h"

#include <QCheckBox>
#include <QLineEdit>

namespace {

using Result = plat::Ui::DialogResult;

// Gives null when the input is missing or is an object of another class, so callers must test the
// result before they dereference it.
TImportManager* managerOf(const QVariantMap& inputs)
{
    return dynamic_cast<TImportManager*>(inputs.value(QStringLiteral("manager")).value<QObject*>());
}

} // namespace

// This list is kept by hand beside registerImportDialogs: a dialog added to or removed from one
// must be changed in the other too.
QStringList importDialogNames()
{
    return { QStringLiteral("TMultiProjectImport"), QStringLiteral("TParamImp"),
        QStringLiteral("TPassLock"), QStringLiteral("TQueryVariabili"),
        QStringLiteral("TUtilityDlg"), QStringLiteral("TVarPrg"), QStringLiteral("TWebkeys") };
}

void registerImportDialogs(plat::QtUi& ui)
{
    installUpdateProgressWindow();

    ui.registerDialog(
        QStringLiteral("TMultiProjectImport"), [](const QVariantMap& inputs, QWidget* parent) {
            Result r;
            TImportManager* pm = managerOf(inputs);
            // Without a project the window cannot be built, as it takes a reference; the untouched
            // Result goes back and nothing is shown.
            if (!pm)
                return r;
            TMultiProjectImport dlg(
                *pm, inputs.value(QStringLiteral("unattended")).toBool(), parent);
            r.accepted = dlg.exec() == QDialog::Accepted;
            return r;
        });

    ui.registerDialog(QStringLiteral("TParamImp"), [](const QVariantMap& inputs, QWidget* parent) {
        TParamImp dlg(parent);
        // The options make a round trip: read from the inputs, edited in the dialog, and written
        // back as outputs only when accepted.
        dlg.SetOptions(TParamImpCore::fromInputs(inputs));
        Result r;
        r.accepted = dlg.exec() == QDialog::Accepted;
        if (r.accepted)
            r.outputs = dlg.Options().toOutputs();
        return r;
    });

    ui.registerDialog(QStringLiteral("TPassLock"), [](const QVariantMap& inputs, QWidget* parent) {
        Result r;
        TImportManager* pm = managerOf(inputs);
        if (!pm)
            return r;
        // The lock window belongs to no other window, as its opener makes it.
        Q_UNUSED(parent);
        TPassLock dlg(*pm);
        r.accepted = dlg.exec() == QDialog::Accepted;
        return r;
    });

    ui.registerDialog(
        QStringLiteral("TQueryVariabili"), [](const QVariantMap& inputs, QWidget* parent) {
            TQueryVariabili dlg(parent);
            // The variables go in as lines before the dialog runs and come back under the same
            // key, "Variables".
            dlg.Values().setLines(inputs.value(QStringLiteral("Variables")).toStringList());
            Result r;
            r.accepted = dlg.exec() == QDialog::Accepted;
            if (r.accepted)
                r.outputs.insert(QStringLiteral("Variables"), dlg.Values().lines());
            return r;
        });

    ui.registerDialog(
        QStringLiteral("TUtilityDlg"), [](const QVariantMap& inputs, QWidget* parent) {
            // A void pointer carries no type to check, so the opener must store a plat::DataSet*
            // itself, not a pointer to a derived class that could have another address.
            auto* ds = static_cast<plat::DataSet*>(
                inputs.value(QStringLiteral("dataSet")).value<void*>());
            TUtilityDlg dlg(ds, parent);
            Result r;
            r.accepted = dlg.exec() == QDialog::Accepted;
            return r;
        });

    ui.registerDialog(QStringLiteral("TVarPrg"), [](const QVariantMap& inputs, QWidget* parent) {
        TVarPrg dlg(parent);
        dlg.CheckBox1->setChecked(inputs.value(QStringLiteral("ShowParamStart")).toBool());
        dlg.Values().setLines(inputs.value(QStringLiteral("Variables")).toStringList());
        const int result = dlg.exec();
        Result r;
        // TVarPrg closes with acceptance in two ways, result 1 (QDialog::Accepted) and result 12.
        // Comparing with Accepted alone would drop the variables on 12; ModalResult passes the
        // number on so that the caller can tell the two apart.
        r.accepted = result == 1 || result == 12;
        if (r.accepted) {
            r.outputs.insert(QStringLiteral("Variables"), dlg.Values().lines());
            r.outputs.insert(QStringLiteral("ShowParamStart"), dlg.CheckBox1->isChecked());
            r.outputs.insert(QStringLiteral("Key"), dlg.Key->text());
            r.outputs.insert(QStringLiteral("ModalResult"), result);
        }
        return r;
    });

    ui.registerDialog(QStringLiteral("TWebkeys"), [](const QVariantMap& inputs, QWidget* parent) {
        auto* importer
            = dynamic_cast<TImporter*>(inputs.value(QStringLiteral("importer")).value<QObject*>());
        QStringList fields;
        TImportManager* pm = nullptr;
        // The field names and the manager are both taken from the importer. Without one, or with a
        // dataset that is absent or not open, the dialog still opens, with an empty field list.
        if (importer) {
            bool isMemory = false;
            // Only an open dataset is asked for its names; it is not opened here. isMemory is
            // there because GetDB needs the argument, and its value is not used.
            if (plat::DataSet* ds = importer->GetDB(isMemory); ds && ds->Active())
                fields = ds->GetFieldNames();
            pm = dynamic_cast<TImportManager*>(importer->ImportManager);
        }
        TWebkeys dlg(fields, inputs.value(QStringLiteral("keys")).toString(), pm, parent);
        Result r;
        r.accepted = dlg.exec() == QDialog::Accepted;
        // The key text is returned only on acceptance, so after a cancel the caller finds no
        // "keys" output and must keep its own.
        if (r.accepted)
            r.outputs.insert(QStringLiteral("keys"), dlg.KeyText());
        return r;
    });
}
