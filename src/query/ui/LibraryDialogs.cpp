/*
 * Registers the example library's windows with QtUi as functions from an input map to a dialog
 * result. A registered function builds its dialog on the stack, fills it from the inputs, runs it
 * modally and copies the outputs out before the dialog is destroyed. Outputs are set on acceptance
 * alone, so a caller has to look at the accepted flag first.
 */
#include "query/ui/LibraryDialogs.h"

#include "platform/widgets/QtUi.h"
#include "query/core/SqlLibraryHost.h"
#include "query/core/TAddToTutorDlgCore.h"
#include "query/core/TREDIDEZECore.h"
#include "query/ui/TAddInTutor.h"
#include "query/ui/TAddToTutorDlg.h"
#include "query/ui/TEditTutor.h"
#include "query/ui/TREDIDEZE.h"
#include "sql/ui/TSynMemoSQL.h"

namespace librarydialogs {

// Gives null when the input is missing or holds another type; callers must allow for that.
SqlLibraryHost* hostOf(const QVariantMap& in)
{
    return in.value(QStringLiteral("host")).value<SqlLibraryHost*>();
}

// The shared ending of the two add dialogs, which must be filled before this call because it runs
// them.
plat::Ui::DialogResult added(QDialog& dlg, TAddToTutorDlgCore& core)
{
    plat::Ui::DialogResult r;
    r.accepted = dlg.exec() == QDialog::Accepted;
    if (r.accepted)
        r.outputs.insert(QStringLiteral("ID"), core.Id());
    return r;
}

} // namespace librarydialogs

// These names must stay equal to the ones registered below.
QStringList libraryDialogNames()
{
    return { QStringLiteral("TREDIDEZE"), QStringLiteral("TAddToTutorDlg"),
        QStringLiteral("TAddInTutor"), QStringLiteral("TEditTutor") };
}

void registerLibraryDialogs(plat::QtUi& ui)
{
    ui.registerDialog(QStringLiteral("TREDIDEZE"), [](const QVariantMap& in, QWidget* parent) {
        // A missing input would read as 0, so the key itself is tested: category 0 stays distinct
        // from no category, which means ShowAllItem.
        const int category = in.contains(QStringLiteral("category"))
            ? in.value(QStringLiteral("category")).toInt()
            : TREDIDEZECore::ShowAllItem;
        TREDIDEZE dlg(
            in.value(QStringLiteral("mode")).toInt(), category, parent, librarydialogs::hostOf(in));
        // The folder is set before FormShow, so the core already has it when the window is filled.
        dlg.Core().Folder = in.value(QStringLiteral("folder")).toString();
        dlg.FormShow();
        plat::Ui::DialogResult r;
        r.accepted = dlg.exec() == QDialog::Accepted;
        if (r.accepted) {
            r.outputs.insert(QStringLiteral("SQL"), dlg.Memo1->text());
            r.outputs.insert(QStringLiteral("ID"), dlg.Core().currentId());
            r.outputs.insert(QStringLiteral("GENERE"), dlg.Core().currentGenere());
        }
        return r;
    });
    ui.registerDialog(QStringLiteral("TAddToTutorDlg"), [](const QVariantMap& in, QWidget* parent) {
        SqlLibraryHost* host = librarydialogs::hostOf(in);
        // With a host its current text is used and the "sql" input is ignored.
        const QString sql = host ? host->libraryText() : in.value(QStringLiteral("sql")).toString();
        TAddToTutorDlg dlg(sql, parent);
        dlg.FormShow(in.value(QStringLiteral("file")).toString());
        return librarydialogs::added(dlg, dlg.Core());
    });
    ui.registerDialog(QStringLiteral("TAddInTutor"), [](const QVariantMap& in, QWidget* parent) {
        TAddInTutor dlg(parent);
        dlg.FormShow(in.value(QStringLiteral("file")).toString());
        return librarydialogs::added(dlg, dlg.Core());
    });
    // Inputs "TIPO", "CHIAVI", "DRIVER" of the row; the same as outputs after "Change".
    ui.registerDialog(QStringLiteral("TEditTutor"), [](const QVariantMap& in, QWidget* parent) {
        TEditTutor dlg(parent);
        // Missing inputs become 0 and empty strings, so the caller should pass the row's present
        // values.
        dlg.SetValues(in.value(QStringLiteral("TIPO")).toInt(),
            in.value(QStringLiteral("CHIAVI")).toString(),
            in.value(QStringLiteral("DRIVER")).toString());
        plat::Ui::DialogResult r;
        r.accepted = dlg.exec() == QDialog::Accepted;
        if (r.accepted) {
            r.outputs.insert(QStringLiteral("TIPO"), dlg.Tipo());
            r.outputs.insert(QStringLiteral("CHIAVI"), dlg.Keys());
            r.outputs.insert(QStringLiteral("DRIVER"), dlg.Driver());
        }
        return r;
    });
}
