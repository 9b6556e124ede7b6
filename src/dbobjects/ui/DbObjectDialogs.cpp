/*
 * Makes a set of modal dialogs callable by name, so that a caller hands over a QVariantMap and
 * needs none of the dialogs' headers. registerDbObjectDialogs gives the Ui object one function per
 * name; each unpacks its inputs, builds the dialog on the stack, runs it with exec and returns
 * whether it was accepted, with outputs where the dialog yields data. Objects travel through the
 * map as raw pointers, which must stay valid until the call returns. dbObjectDialogNames lists the
 * same names by hand, so a dialog added or renamed in one place must be changed in the other.
 */
#include "dbobjects/ui/DbObjectDialogs.h"

#include "dbobjects/core/DdlStatements.h"
#include "dbobjects/core/NewTableCore.h"
#include "dbobjects/ui/TMappingsave.h"
#include "dbobjects/ui/TModifyFieldTypeDlg.h"
#include "dbobjects/ui/TNewFields.h"
#include "dbobjects/ui/TNewIndex.h"
#include "dbobjects/ui/TNewTable_dlg.h"
#include "dbobjects/ui/TNewTable_dlgSK.h"
#include "dbobjects/ui/TPrintAnalisiDlg.h"
#include "dbobjects/ui/TPrtSchema.h"
#include "dbobjects/ui/TSQLTabDlg.h"
#include "dbobjects/ui/TScriptDlg.h"
#include "dbobjects/ui/TScriptGen.h"
#include "dbobjects/ui/TSeq_dlg.h"
#include "endpoints/core/DataSourceLink.h"
#include "endpoints/core/TImporter.h"
#include "grid/ui/TDBGridImport.h"
#include "platform/db/MemTable.h"
#include "platform/widgets/Int64SpinBox.h"
#include "platform/widgets/QtUi.h"

#include <QChart>
#include <QCheckBox>
#include <QSpinBox>

namespace {

// Gives nullptr when "importer" is missing or holds a QObject that is no TImporter, because the
// cast is checked at run time. Most callers pass that null straight on to their dialog; only the
// script runner refuses to open on it.
TImporter* importerOf(const QVariantMap& inputs)
{
    return dynamic_cast<TImporter*>(inputs.value(QStringLiteral("importer")).value<QObject*>());
}

// A missing key gives an empty string, so a caller cannot tell an input left out from one passed
// empty.
QString text(const QVariantMap& inputs, const char* name)
{
    return inputs.value(QString::fromLatin1(name)).toString();
}

// The cast from void* is unchecked, unlike importerOf: the variant must hold a void* made from a
// T* exactly. A pointer to a derived class has to be converted to T* before it is stored, or the
// address may be wrong. A missing key gives nullptr.
template <class T> T* pointerIn(const QVariantMap& inputs, const char* name)
{
    return static_cast<T*>(inputs.value(QString::fromLatin1(name)).value<void*>());
}

} // namespace

// The functions capture nothing and build their dialog only when called, so registering creates no
// window and each call starts with a fresh dialog.
void registerDbObjectDialogs(plat::QtUi& ui)
{
    // The structure print of an endpoint's tables ("importer").
    ui.registerDialog(QStringLiteral("TPrtSchema"), [](const QVariantMap& inputs, QWidget* parent) {
        TPrtSchema dlg(importerOf(inputs), parent);
        plat::Ui::DialogResult result;
        result.accepted = dlg.exec() == QDialog::Accepted;
        return result;
    });
    // The analysis print: "chart" (the analysis window's chart), "group" (the grouping fields,
    // "," between them), "dataset" (the result).
    ui.registerDialog(
        QStringLiteral("TPrintAnalisiDlg"), [](const QVariantMap& inputs, QWidget* parent) {
            auto* chart
                = qobject_cast<QChart*>(inputs.value(QStringLiteral("chart")).value<QObject*>());
            // Unchecked in the same way as pointerIn: the caller must have stored a plat::DataSet*
            // as void*. The chart above is checked and becomes nullptr when it is something else.
            auto* result = static_cast<plat::DataSet*>(
                inputs.value(QStringLiteral("dataset")).value<void*>());
            TPrintAnalisiDlg dlg(chart, text(inputs, "group"), result, parent);
            plat::Ui::DialogResult r;
            r.accepted = dlg.exec() == QDialog::Accepted;
            return r;
        });
    ui.registerDialog(QStringLiteral("TSQLTabDlg"), [](const QVariantMap& inputs, QWidget* parent) {
        TSQLTabDlg dlg(parent);
        // These members are set after construction, so the dialog's constructor cannot use them;
        // they must be in place before exec.
        dlg.Importer = importerOf(inputs);
        dlg.TableName = text(inputs, "table");
        plat::Ui::DialogResult result;
        result.accepted = dlg.exec() == QDialog::Accepted;
        return result;
    });
    // The mapping-file editor (TSQLConvert::Mapping), maximised.
    ui.registerDialog(QStringLiteral("TMappingsave"), [](const QVariantMap&, QWidget* parent) {
        TMappingsave dlg(parent);
        // Adds the maximised flag to the state the dialog already has, and does so before exec
        // shows it.
        dlg.setWindowState(dlg.windowState() | Qt::WindowMaximized);
        plat::Ui::DialogResult result;
        result.accepted = dlg.exec() == QDialog::Accepted;
        return result;
    });
    // The script runner on an endpoint's connection ("importer"), with a given text ("lines").
    ui.registerDialog(QStringLiteral("TScriptDlg"), [](const QVariantMap& inputs, QWidget* parent) {
        plat::Ui::DialogResult result;
        TImporter* imp = importerOf(inputs);
        // Without an endpoint or a connection no window appears and the default result goes back.
        // The null test must come first, as GetConnection is called through the pointer.
        if (!imp || !imp->GetConnection())
            return result;
        TScriptDlg dlg(imp, parent);
        const QStringList lines = inputs.value(QStringLiteral("lines")).toStringList();
        // With no lines SetScript is not called, so the dialog keeps the text it starts with.
        // Lines "A" and "GO" arrive as "A", a line break, "GO".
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
        // Without a grid the dialog still opens, with its DataSet and Syntax as constructed. A
        // grid without an importer supplies its dataset but leaves the default Syntax.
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
        // Read as a 64-bit number, so 3000000000 is not cut to an int here; a missing or
        // non-numeric value gives 0.
        dlg.SpinEdit1->setValue(inputs.value(QStringLiteral("value")).toLongLong());
        plat::Ui::DialogResult result;
        result.accepted = dlg.exec() == QDialog::Accepted;
        // The statement is handed back only on OK; after a cancel the key is absent. Nothing is
        // executed here.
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
    // The new-table dialog. Inputs: "importer"; "mode" 1 to offer the active origin's
    // structure; "name" or "folder", the folder a save dialog opens in; "copyStructure" to
    // start from the endpoint's open table; "dataSet" (a plat::DataSet*) and "table" to start
    // from another table's fields; "sqlMode" for a CREATE TABLE script on the endpoint's
    // connection; "designerTable" (a plat::MemTable*) that receives the structure. Outputs:
    // "name", the file or table made, and "keys", the key fields in row order.
    ui.registerDialog(
        QStringLiteral("TNewTable_dlg"), [](const QVariantMap& inputs, QWidget* parent) {
            plat::Ui::DialogResult result;
            TNewTable_dlg dlg(parent);
            TImporter* imp = importerOf(inputs);
            dlg.Importer = imp;
            dlg.ImportManager = imp ? imp->ImportManager : nullptr;
            dlg.OriginStructureAllowed = inputs.value(QStringLiteral("mode")).toInt();
            // "name" wins over "folder": with both given, "folder" is never read.
            dlg.InitialFolder = text(inputs, "name");
            if (dlg.InitialFolder.isEmpty())
                dlg.InitialFolder = text(inputs, "folder");
            dlg.SourceDataSet = pointerIn<plat::DataSet>(inputs, "dataSet");
            dlg.SourceTableName = text(inputs, "table");
            // A source dataset turns copying on even when "copyStructure" is false or missing.
            dlg.CopyStructure
                = inputs.value(QStringLiteral("copyStructure")).toBool() || dlg.SourceDataSet;
            dlg.SqlMode = inputs.value(QStringLiteral("sqlMode")).toBool();
            dlg.DesignerTable = pointerIn<plat::MemTable>(inputs, "designerTable");
            if (dlg.DesignerTable)
                dlg.CheckBox3->setChecked(true);
            result.accepted = dlg.exec() == QDialog::Accepted;
            if (result.accepted) {
                QStringList keys;
                // The rows are read after exec, while the dialog still exists. For rows id (key),
                // title, year (key) the list becomes id, year.
                for (const dbobjects::NewTableRow& r : dbobjects::newTableRows(dlg.tblTable()))
                    if (r.key)
                        keys << r.nome;
                // Replaces the whole output map; a cancelled dialog returns without either entry.
                result.outputs = { { QStringLiteral("name"), dlg.CreatedFile },
                    { QStringLiteral("keys"), keys } };
            }
            return result;
        });
    // The record-layout editor of an endpoint ("importer"); on OK the endpoint's layout file
    // is the one saved.
    ui.registerDialog(
        QStringLiteral("TNewTable_dlgSK"), [](const QVariantMap& inputs, QWidget* parent) {
            plat::Ui::DialogResult result;
            TNewTable_dlgSK dlg(parent);
            dlg.Importer = importerOf(inputs);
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

// The twelve names registered above, in case-sensitive order, which puts TSQLTabDlg before
// TScriptDlg. The list is fixed text and does not depend on registration having run.
QStringList dbObjectDialogNames()
{
    return { QStringLiteral("TMappingsave"), QStringLiteral("TModifyFieldTypeDlg"),
        QStringLiteral("TNewFields"), QStringLiteral("TNewIndex"), QStringLiteral("TNewTable_dlg"),
        QStringLiteral("TNewTable_dlgSK"), QStringLiteral("TPrintAnalisiDlg"),
        QStringLiteral("TPrtSchema"), QStringLiteral("TSQLTabDlg"), QStringLiteral("TScriptDlg"),
        QStringLiteral("TScriptGen"), QStringLiteral("TSeq_dlg") };
}
