#include "dbobjects/ui/DbObjectDialogs.h"

#include "dbobjects/core/DdlStatements.h"
#include "dbobjects/ui/TMappingsave.h"
#include "dbobjects/ui/TModifyFieldTypeDlg.h"
#include "dbobjects/ui/TNewFields.h"
#include "dbobjects/ui/TNewIndex.h"
#include "dbobjects/ui/TSQLTabDlg.h"
#include "dbobjects/ui/TScriptDlg.h"
#include "dbobjects/ui/TScriptGen.h"
#include "dbobjects/ui/TSeq_dlg.h"
#include "endpoints/core/TImporter.h"
#include "grid/ui/TDBGridImport.h"
#include "platform/widgets/QtUi.h"

#include <QSpinBox>

namespace {

TImporter* importerOf(const QVariantMap& inputs)
{
    return dynamic_cast<TImporter*>(inputs.value(QStringLiteral("importer")).value<QObject*>());
}

QString text(const QVariantMap& inputs, const char* name)
{
    return inputs.value(QString::fromLatin1(name)).toString();
}

} // namespace

void registerDbObjectDialogs(plat::QtUi& ui)
{
    ui.registerDialog(QStringLiteral("TSQLTabDlg"), [](const QVariantMap& inputs, QWidget* parent) {
        TSQLTabDlg dlg(parent);
        dlg.Importer = importerOf(inputs);
        dlg.TableName = text(inputs, "table");
        plat::Ui::DialogResult result;
        result.accepted = dlg.exec() == QDialog::Accepted;
        return result;
    });
    // The mapping-file editor (TSQLConvert::Mapping), maximised.
    ui.registerDialog(QStringLiteral("TMappingsave"), [](const QVariantMap&, QWidget* parent) {
        TMappingsave dlg(parent);
        dlg.setWindowState(dlg.windowState() | Qt::WindowMaximized);
        plat::Ui::DialogResult result;
        result.accepted = dlg.exec() == QDialog::Accepted;
        return result;
    });
    // The script runner on an endpoint's connection ("importer"), with a given text ("lines").
    ui.registerDialog(QStringLiteral("TScriptDlg"), [](const QVariantMap& inputs, QWidget* parent) {
        plat::Ui::DialogResult result;
        TImporter* imp = importerOf(inputs);
        if (!imp || !imp->GetConnection())
            return result;
        TScriptDlg dlg(imp, parent);
        const QStringList lines = inputs.value(QStringLiteral("lines")).toStringList();
        if (!lines.isEmpty())
            dlg.SetScript(lines.join(u'\n'));
        dlg.setWindowState(dlg.windowState() | Qt::WindowMaximized);
        result.accepted = dlg.exec() == QDialog::Accepted;
        return result;
    });
    // The record script of a data grid ("grid"): its dataset, values escaped for its endpoint.
    ui.registerDialog(QStringLiteral("TScriptGen"), [](const QVariantMap& inputs, QWidget* parent) {
        plat::Ui::DialogResult result;
        auto* grid
            = dynamic_cast<TDBGridImport*>(inputs.value(QStringLiteral("grid")).value<QObject*>());
        TScriptGen dlg(parent);
        if (grid) {
            dlg.DataSet = grid->dataSet();
            if (const TImporter* imp = grid->core().Importer)
                dlg.Syntax = dbobjects::syntaxOf(*imp);
        }
        result.accepted = dlg.exec() == QDialog::Accepted;
        return result;
    });
    // The sequence editor: the statement in "ResultScript" for the inspector to run.
    ui.registerDialog(QStringLiteral("TSeq_dlg"), [](const QVariantMap& inputs, QWidget* parent) {
        TSeq_dlg dlg(importerOf(inputs), parent);
        dlg.EditMode = inputs.value(QStringLiteral("EditMode")).toBool();
        dlg.SequenceName = text(inputs, "SequenceName");
        dlg.SpinEdit1->setValue(int(inputs.value(QStringLiteral("value")).toLongLong()));
        plat::Ui::DialogResult result;
        result.accepted = dlg.exec() == QDialog::Accepted;
        if (result.accepted)
            result.outputs.insert(QStringLiteral("ResultScript"), dlg.ResultScript);
        return result;
    });
    ui.registerDialog(
        QStringLiteral("TModifyFieldTypeDlg"), [](const QVariantMap& inputs, QWidget* parent) {
            TModifyFieldTypeDlg dlg(importerOf(inputs), parent);
            dlg.TableName = text(inputs, "table");
            dlg.FieldName = text(inputs, "field");
            plat::Ui::DialogResult result;
            result.accepted = dlg.exec() == QDialog::Accepted;
            return result;
        });
    ui.registerDialog(QStringLiteral("TNewFields"), [](const QVariantMap& inputs, QWidget* parent) {
        TNewFields dlg(importerOf(inputs), parent);
        dlg.TableName = text(inputs, "table");
        plat::Ui::DialogResult result;
        result.accepted = dlg.exec() == QDialog::Accepted;
        return result;
    });
    ui.registerDialog(QStringLiteral("TNewIndex"), [](const QVariantMap& inputs, QWidget* parent) {
        TNewIndex dlg(importerOf(inputs), parent);
        dlg.TableName = text(inputs, "table");
        plat::Ui::DialogResult result;
        result.accepted = dlg.exec() == QDialog::Accepted;
        return result;
    });
}

QStringList dbObjectDialogNames()
{
    return { QStringLiteral("TMappingsave"), QStringLiteral("TModifyFieldTypeDlg"),
        QStringLiteral("TNewFields"), QStringLiteral("TNewIndex"), QStringLiteral("TSQLTabDlg"),
        QStringLiteral("TScriptDlg"), QStringLiteral("TScriptGen"), QStringLiteral("TSeq_dlg") };
}
