#include "widgets/ui/ImportDialogs.h"

#include "endpoints/core/TImporter.h"
#include "platform/db/DataSet.h"
#include "platform/widgets/QtUi.h"
#include "project/core/TImportManager.h"
#include "widgets/core/TAddColonneCore.h"
#include "widgets/core/TListBoxField.h"
#include "widgets/core/ValueListModel.h"
#include "widgets/ui/TAcccettaRecordDlg.h"
#include "widgets/ui/TAddColonneDlg.h"
#include "widgets/ui/TCopyNextRec.h"
#include "widgets/ui/TDBGridImport.h"
#include "widgets/ui/TExpressin_dlg.h"
#include "widgets/ui/TMultiProjectImport.h"
#include "widgets/ui/TParamImp.h"
#include "widgets/ui/TPassLock.h"
#include "widgets/ui/TQueryVariabili.h"
#include "widgets/ui/TRegoleAvDlg.h"
#include "widgets/ui/TSetValFisso_DLG.h"
#include "widgets/ui/TUtilityDlg.h"
#include "widgets/ui/TVarPrg.h"
#include "widgets/ui/TWebkeys.h"
#include "widgets/ui/TdlgUpdate.h"

#include <QCheckBox>
#include <QLineEdit>

namespace {

using Result = plat::Ui::DialogResult;

TImportManager* managerOf(const QVariantMap& inputs)
{
    return dynamic_cast<TImportManager*>(inputs.value(QStringLiteral("manager")).value<QObject*>());
}

} // namespace

QStringList importDialogNames()
{
    return { QStringLiteral("TAcccettaRecordDlg"), QStringLiteral("TAddColonneDlg"),
        QStringLiteral("TCopyNextRec"), QStringLiteral("TExpressin_dlg"),
        QStringLiteral("TMultiProjectImport"), QStringLiteral("TParamImp"),
        QStringLiteral("TPassLock"), QStringLiteral("TQueryVariabili"),
        QStringLiteral("TRegoleAvDlg"), QStringLiteral("TSetValFisso_DLG"),
        QStringLiteral("TUtilityDlg"), QStringLiteral("TVarPrg"), QStringLiteral("TWebkeys") };
}

void registerImportDialogs(plat::QtUi& ui)
{
    installUpdateProgressWindow();

    ui.registerDialog(
        QStringLiteral("TAddColonneDlg"), [](const QVariantMap& inputs, QWidget* parent) {
            Result r;
            auto* importer = dynamic_cast<TImporter*>(
                inputs.value(QStringLiteral("importer")).value<QObject*>());
            if (!importer)
                return r;
            auto* grid = qobject_cast<TDBGridImport*>(
                inputs.value(QStringLiteral("grid")).value<QObject*>());
            TAddColonneDlg dlg(*importer, grid, parent);
            r.accepted = dlg.exec() == QDialog::Accepted || dlg.core().FieldAdded;
            return r;
        });

    // The accept-record rule: "manager", "destination" (kind 14), "number" of the rule edited
    // (0 or none for a new one on "field"); output "number", the rule stored.
    ui.registerDialog(
        QStringLiteral("TAcccettaRecordDlg"), [](const QVariantMap& inputs, QWidget* parent) {
            Result r;
            TImportManager* pm = managerOf(inputs);
            if (!pm)
                return r;
            TAcccettaRecordDlg dlg(*pm, inputs.value(QStringLiteral("destination")).toBool(),
                inputs.value(QStringLiteral("number")).toInt(),
                inputs.value(QStringLiteral("field")).toString(), parent);
            r.accepted = dlg.exec() == QDialog::Accepted && dlg.Stored > 0;
            r.outputs.insert(QStringLiteral("number"), dlg.Stored);
            return r;
        });

    // The copy-from-following-records rules: "manager", "page" (0 kind 36, 1 kind 37),
    // "number" of the rule edited (0 or none for a new one); output "number".
    ui.registerDialog(
        QStringLiteral("TCopyNextRec"), [](const QVariantMap& inputs, QWidget* parent) {
            Result r;
            TImportManager* pm = managerOf(inputs);
            if (!pm)
                return r;
            TCopyNextRec dlg(*pm, inputs.value(QStringLiteral("number")).toInt(),
                inputs.value(QStringLiteral("page")).toInt(), parent);
            dlg.exec();
            r.accepted = dlg.Stored > 0;
            r.outputs.insert(QStringLiteral("number"), dlg.Stored);
            return r;
        });

    ui.registerDialog(
        QStringLiteral("TMultiProjectImport"), [](const QVariantMap& inputs, QWidget* parent) {
            Result r;
            TImportManager* pm = managerOf(inputs);
            if (!pm)
                return r;
            TMultiProjectImport dlg(
                *pm, inputs.value(QStringLiteral("unattended")).toBool(), parent);
            r.accepted = dlg.exec() == QDialog::Accepted;
            return r;
        });

    ui.registerDialog(
        QStringLiteral("TExpressin_dlg"), [](const QVariantMap& inputs, QWidget* parent) {
            TExpressin_dlg dlg(managerOf(inputs), inputs.value(QStringLiteral("field")).toString(),
                inputs.value(QStringLiteral("returnText")).toBool(), parent);
            dlg.SetText(inputs.value(QStringLiteral("text")).toString());
            dlg.SetUseDestination(inputs.value(QStringLiteral("useDestination")).toBool());
            Result r;
            r.accepted = dlg.exec() == QDialog::Accepted;
            if (r.accepted) {
                r.outputs.insert(QStringLiteral("text"), dlg.Text());
                r.outputs.insert(QStringLiteral("useDestination"), dlg.UseDestination());
            }
            return r;
        });

    // The advanced rule window stays open beside its opener: the call returns once it shows.
    ui.registerDialog(
        QStringLiteral("TRegoleAvDlg"), [](const QVariantMap& inputs, QWidget* parent) {
            Result r;
            TImportManager* pm = managerOf(inputs);
            if (!pm)
                return r;
            TRegoleAvDlg* dlg = TRegoleAvDlg::ForManager(*pm, parent);
            dlg->Modifica = !inputs.value(QStringLiteral("newRule"), true).toBool();
            dlg->PaginaIniziale = inputs.value(QStringLiteral("page"), -1).toInt();
            dlg->NumeroRegola = inputs.value(QStringLiteral("number")).toInt();
            dlg->Open();
            r.accepted = true;
            return r;
        });

    ui.registerDialog(
        QStringLiteral("TSetValFisso_DLG"), [](const QVariantMap& inputs, QWidget* parent) {
            Result r;
            TImportManager* pm = managerOf(inputs);
            auto* list = qobject_cast<TListBoxField*>(
                inputs.value(QStringLiteral("list")).value<QObject*>());
            if (!pm || !list)
                return r;
            TSetValFisso_DLG dlg(*pm, *list, parent);
            r.accepted = dlg.exec() == QDialog::Accepted;
            return r;
        });

    ui.registerDialog(QStringLiteral("TParamImp"), [](const QVariantMap& inputs, QWidget* parent) {
        TParamImp dlg(parent);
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
            dlg.Values().setLines(inputs.value(QStringLiteral("Variables")).toStringList());
            Result r;
            r.accepted = dlg.exec() == QDialog::Accepted;
            if (r.accepted)
                r.outputs.insert(QStringLiteral("Variables"), dlg.Values().lines());
            return r;
        });

    ui.registerDialog(
        QStringLiteral("TUtilityDlg"), [](const QVariantMap& inputs, QWidget* parent) {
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
        if (importer) {
            bool isMemory = false;
            if (plat::DataSet* ds = importer->GetDB(isMemory); ds && ds->Active())
                fields = ds->GetFieldNames();
            pm = dynamic_cast<TImportManager*>(importer->ImportManager);
        }
        TWebkeys dlg(fields, inputs.value(QStringLiteral("keys")).toString(), pm, parent);
        Result r;
        r.accepted = dlg.exec() == QDialog::Accepted;
        if (r.accepted)
            r.outputs.insert(QStringLiteral("keys"), dlg.KeyText());
        return r;
    });
}
