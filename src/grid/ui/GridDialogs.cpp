#include "grid/ui/GridDialogs.h"

#include "endpoints/core/TImporter.h"
#include "grid/core/TAddColonneCore.h"
#include "grid/ui/TAddColonneDlg.h"
#include "grid/ui/TAnalisiDBGriglia.h"
#include "grid/ui/TAnalisiDataSet.h"
#include "grid/ui/TDBGridImport.h"
#include "grid/ui/TExploreTable_Dlg.h"
#include "grid/ui/TTrovaDlg.h"
#include "platform/db/DataSet.h"
#include "platform/widgets/QtUi.h"
#include "project/core/TImportManager.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <memory>

namespace {

using Result = plat::Ui::DialogResult;

template <typename T> T* gridObjectIn(const QVariantMap& inputs, const char* key)
{
    return dynamic_cast<T*>(inputs.value(QString::fromLatin1(key)).value<QObject*>());
}

template <typename T> T* gridPointerIn(const QVariantMap& inputs, const char* key)
{
    return static_cast<T*>(inputs.value(QString::fromLatin1(key)).value<void*>());
}

} // namespace

QStringList gridDialogNames()
{
    return { QStringLiteral("TAddColonneDlg"), QStringLiteral("TAnalisiDBGriglia"),
        QStringLiteral("TAnalisiDataSet"), QStringLiteral("TExploreTable_Dlg"),
        QStringLiteral("TTrovaDlg") };
}

void registerGridDialogs(plat::QtUi& ui)
{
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

    ui.registerDialog(
        QStringLiteral("TExploreTable_Dlg"), [](const QVariantMap& inputs, QWidget* parent) {
            Result r;
            if (auto* ds = gridPointerIn<plat::DataSet>(inputs, "dataSet")) {
                // The caller's table, shown while the caller waits.
                TExploreTable_Dlg dlg(parent);
                dlg.ShowDataSet(ds);
                const QString caption = inputs.value(QStringLiteral("caption")).toString();
                if (!caption.isEmpty())
                    dlg.LabelInfo->setText(caption);
                dlg.FieldToSelect = inputs.value(QStringLiteral("field")).toString();
                r.accepted = dlg.exec() == QDialog::Accepted;
                return r;
            }
            TImporter* importer = gridObjectIn<TImporter>(inputs, "importer");
            if (!importer)
                return r;
            // A table of the endpoint, read into the viewer's own table (a database table a
            // block at a time), labelled "caption" when given: the window stays while the user
            // works on and is freed when closed.
            auto dlg = std::make_unique<TExploreTable_Dlg>(parent);
            dlg->setAttribute(Qt::WA_DeleteOnClose);
            dlg->ImportManager = dynamic_cast<TImportManager*>(importer->ImportManager);
            dlg->FieldToSelect = inputs.value(QStringLiteral("field")).toString();
            if (!dlg->OpenFrom(*importer, inputs.value(QStringLiteral("table")).toString(),
                    inputs.value(QStringLiteral("caption")).toString()))
                return r;
            dlg.release()->show();
            r.accepted = true;
            return r;
        });

    ui.registerDialog(QStringLiteral("TTrovaDlg"), [](const QVariantMap& inputs, QWidget* parent) {
        Result r;
        auto* ds = gridPointerIn<plat::DataSet>(inputs, "dataSet");
        if (!ds)
            return r;
        TTrovaDlg dlg(*ds, parent);
        r.accepted = dlg.exec() == QDialog::Accepted;
        return r;
    });
}
