#include "widgets/ui/WidgetDialogs.h"

#include "platform/db/DataSet.h"
#include "platform/widgets/QtUi.h"
#include "project/core/TImportManager.h"
#include "widgets/ui/TAnalisiDBGriglia.h"
#include "widgets/ui/TAnalisiDataSet.h"
#include "widgets/ui/TDBGridImport.h"
#include "widgets/ui/TFormattRegolaDLG.h"
#include "widgets/ui/TMacroRegoleDlg.h"

#include <QApplication>
#include <QPointer>

void registerWidgetDialogs(plat::QtUi& ui)
{
    ui.registerDialog(
        QStringLiteral("TFormattRegolaDLG"), [](const QVariantMap& in, QWidget* parent) {
            TFormattRegolaDLG dlg(parent);
            dlg.setColour(plat::TColor(
                in.value(QStringLiteral("colour"), qlonglong(plat::clFuchsia)).toLongLong()));
            plat::Ui::DialogResult result;
            result.accepted = dlg.exec() == QDialog::Accepted;
            if (result.accepted)
                result.outputs.insert(QStringLiteral("colour"), qlonglong(dlg.colour()));
            return result;
        });

    // The macro-rule window of a project ("manager"), modeless and reused: for the rule with
    // running number "number" (edit), for a new key update with the destination key fields
    // "LDest" ("updateFields" true), otherwise for a new rule; "left" and "top" place it.
    ui.registerDialog(
        QStringLiteral("TMacroRegoleDlg"), [](const QVariantMap& in, QWidget* parent) {
            plat::Ui::DialogResult result;
            auto* project = dynamic_cast<TImportManager*>(
                in.value(QStringLiteral("manager")).value<QObject*>());
            if (!project)
                return result;
            TMacroRegoleDlg* dlg = TMacroRegoleDlg::ForManager(*project, parent);
            const int number = in.value(QStringLiteral("number"), 0).toInt();
            if (in.contains(QStringLiteral("left")) && in.contains(QStringLiteral("top")))
                dlg->move(in.value(QStringLiteral("left")).toInt(),
                    in.value(QStringLiteral("top")).toInt());
            if (number > 0 && !in.value(QStringLiteral("newRule"), false).toBool())
                dlg->Open(TMacroRegoleDlg::Mode::Edit, number);
            else if (in.value(QStringLiteral("updateFields"), false).toBool())
                dlg->Open(TMacroRegoleDlg::Mode::UpdateOnly, 0,
                    in.value(QStringLiteral("LDest")).toStringList());
            else
                dlg->Open(TMacroRegoleDlg::Mode::New);
            result.accepted = true;
            return result;
        });

    // The definition of an analysis: on a grid ("grid", the data grid whose rows it
    // analyses) or on a project's analysis rule ("manager", "rule" its running number, -1
    // for a new one, and "query" the saved query of a new one).
    ui.registerDialog(
        QStringLiteral("TAnalisiDBGriglia"), [](const QVariantMap& in, QWidget* parent) {
            plat::Ui::DialogResult result;
            auto* grid
                = qobject_cast<TDBGridImport*>(in.value(QStringLiteral("grid")).value<QObject*>());
            auto* project = dynamic_cast<TImportManager*>(
                in.value(QStringLiteral("manager")).value<QObject*>());
            if (grid) {
                plat::DataSet* ds = grid->dataSet();
                if (!ds || !ds->Active())
                    return result;
                TAnalisiDBGriglia dlg(*ds, parent);
                result.accepted = dlg.exec() == QDialog::Accepted;
            } else if (project) {
                TAnalisiDBGriglia dlg(*project, in.value(QStringLiteral("rule"), -1).toInt(),
                    in.value(QStringLiteral("query")).toString(), parent);
                result.accepted = dlg.exec() == QDialog::Accepted;
            }
            return result;
        });
    // The analysis of an analysis project ("manager", "query" the saved query, "origine"
    // the aggregates, "definition" the grouping fields, "title"), opened modeless by the
    // program's one launcher, which keeps one window at a time.
    ui.registerDialog(QStringLiteral("TAnalisiDataSet"), [](const QVariantMap& in, QWidget*) {
        plat::Ui::DialogResult result;
        auto* project
            = dynamic_cast<TImportManager*>(in.value(QStringLiteral("manager")).value<QObject*>());
        if (!project)
            return result;
        static QPointer<TAnalisiDataSet> launcher;
        if (!launcher)
            launcher = new TAnalisiDataSet(qApp);
        launcher->ShowFormAnalisi(*project, in.value(QStringLiteral("query")).toString(),
            in.value(QStringLiteral("origine")).toString(),
            in.value(QStringLiteral("definition")).toString(),
            in.value(QStringLiteral("title")).toString());
        result.accepted = true;
        return result;
    });
}
