/*
 * Registers the selection windows by name and translates between their widgets and the QVariantMap
 * inputs and outputs of the caller. Each registered function builds its dialog on the stack,
 * copies the inputs in, lets the user work and copies results out before the dialog is destroyed.
 * The functions capture nothing, so whatever they need has to come in through the map. Where an
 * endpoint is indispensable, importerOf ends the call with an exception instead of opening a
 * window.
 */
#include "connections/ui/SelectionDialogs.h"

#include "connections/ui/SelectionWidgets.h"
#include "connections/ui/TChangeDBNameDlg.h"
#include "connections/ui/TChangePathDlg.h"
#include "connections/ui/TFirebaseP_Dlg.h"
#include "connections/ui/TReSelectDB_DLG.h"
#include "connections/ui/TReselecTable.h"
#include "connections/ui/TSceltaDB_DLG.h"
#include "connections/ui/TSelectDB_DLG.h"
#include "connections/ui/TSelectNewDBFile.h"
#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/TImporter.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/widgets/QtUi.h"
#include "web/ui/TOaut2Form.h"

#include <QLineEdit>
#include <QListWidget>

namespace {

// Throws when the key is missing, the pointer is null or the object is not a TImporter, so callers
// can use the result without a test. TReselecTable does its own cast instead, because there a null
// endpoint is let through.
TImporter* importerOf(const QVariantMap& inputs)
{
    auto* imp
        = dynamic_cast<TImporter*>(inputs.value(QStringLiteral("importer")).value<QObject*>());
    if (!imp)
        throw plat::Error(QStringLiteral("the dialog needs its endpoint"));
    return imp;
}

} // namespace

// Has to name the same windows as the registrations below; neither list is derived from the other.
QStringList selectionDialogNames()
{
    return { QStringLiteral("TChangeDBNameDlg"), QStringLiteral("TChangePathDlg"),
        QStringLiteral("TFirebaseDLG"), QStringLiteral("TFirebaseP_Dlg"),
        QStringLiteral("TReSelectDB_DLG"), QStringLiteral("TReselecTable"),
        QStringLiteral("TSceltaDB_DLG"), QStringLiteral("TSelectDB_DLG"),
        QStringLiteral("TSelectNewDBFile"), QStringLiteral("TOaut2Form") };
}

void registerSelectionDialogs(plat::QtUi& ui)
{
    // The sign-in parameters of a cloud source: "importer", "ParamList" (the caller's lines),
    // "APIKEY" (show the API-key page), "SchemeKind"; outputs "ParamList" and "OAuthPage"
    // (the OAuth page was the active one).
    ui.registerDialog(QStringLiteral("TOaut2Form"), [](const QVariantMap& in, QWidget* parent) {
        TOaut2Form dlg(parent);
        dlg.Importer = importerOf(in);
        QStringList list = in.value(QStringLiteral("ParamList")).toStringList();
        // The form gets the address of this local copy, so list must stay in scope until exec()
        // has returned. Its content goes out on OK only; after Cancel it is dropped and the
        // caller's lines stay as they were.
        dlg.ParamList = &list;
        dlg.SchemeKind = in.value(QStringLiteral("SchemeKind")).toInt();
        dlg.showApiKeyPage(in.value(QStringLiteral("APIKEY")).toBool());
        // Opens the key/value editor with the form as its parent. Capturing dlg by reference works
        // because the callback is stored in dlg itself and is used while the form is running.
        dlg.ParamEditor = [&dlg](QStringList& lines) {
            return selection::editParameterLines(
                &dlg, plat::txt("TOaut2Form", "OAuth 2.0 or APIKey Config"), lines);
        };
        plat::Ui::DialogResult r;
        r.accepted = dlg.exec() == QDialog::Accepted;
        if (r.accepted) {
            r.outputs.insert(QStringLiteral("ParamList"), list);
            r.outputs.insert(QStringLiteral("OAuthPage"), dlg.oauthPageActive());
        }
        return r;
    });
    ui.registerDialog(QStringLiteral("TSelectDB_DLG"), [](const QVariantMap& in, QWidget* parent) {
        TImporter* imp = importerOf(in);
        // Any text other than exactly "destination", a missing "mode" included, gives false.
        // "entry" needs its explicit -1 default, since a missing key would otherwise read as 0 and
        // look like a real index.
        const bool dest
            = in.value(QStringLiteral("mode")).toString() == QLatin1String("destination");
        TSelectDB_DLG dlg(imp, dest, in.value(QStringLiteral("entry"), -1).toInt(), parent);
        plat::Ui::DialogResult r;
        // With this flag set, dlg.SelectDriver stands in for exec() and its result counts as the
        // acceptance; "driver" and "connectionParams" are read on this path alone. Both paths then
        // share the same collection of text outputs.
        if (in.value(QStringLiteral("SelectDriver")).toBool()) {
            r.accepted = dlg.SelectDriver(in.value(QStringLiteral("driver")).toString(),
                in.value(QStringLiteral("connectionParams")).toStringList());
        } else {
            r.accepted = dlg.exec() == QDialog::Accepted;
        }
        if (r.accepted)
            r.outputs = dlg.textOutputs();
        return r;
    });
    ui.registerDialog(
        QStringLiteral("TReSelectDB_DLG"), [](const QVariantMap& in, QWidget* parent) {
            TImporter* imp = importerOf(in);
            // Every value but tlOrigine passes true. A missing "TipoLista" reads as 0, so the side
            // then depends on whether tlOrigine is 0.
            TReSelectDB_DLG dlg(
                imp, in.value(QStringLiteral("TipoLista")).toInt() != tlOrigine, parent);
            dlg.setWindowTitle(in.value(QStringLiteral("Caption")).toString());
            // Unlike in TSelectDB_DLG, SelectDriver runs before exec() and not in place of it: the
            // driver and its parameters are handed over first, and acceptance comes from exec()
            // alone.
            dlg.SelectDriver(in.value(QStringLiteral("TipoFile")).toString(),
                in.value(QStringLiteral("MappingName")).toString(),
                in.value(QStringLiteral("connectionParams")).toStringList(),
                in.value(QStringLiteral("params")).toStringList(),
                in.value(QStringLiteral("ODBCDriver")).toString());
            plat::Ui::DialogResult r;
            r.accepted = dlg.exec() == QDialog::Accepted;
            return r;
        });
    ui.registerDialog(QStringLiteral("TReselecTable"), [](const QVariantMap& in, QWidget* parent) {
        // No importerOf here: a missing or foreign object becomes null and is passed to the dialog
        // as it is.
        auto* imp
            = dynamic_cast<TImporter*>(in.value(QStringLiteral("importer")).value<QObject*>());
        TReselecTable dlg(imp, in.value(QStringLiteral("ListBox1")).toStringList(),
            in.value(QStringLiteral("Ltable")).toString(), parent);
        // Testing for the key, not for empty text, keeps the dialog's own title when no caption is
        // given. A caption that is present but empty would replace it.
        if (in.contains(QStringLiteral("Caption")))
            dlg.setWindowTitle(in.value(QStringLiteral("Caption")).toString());
        plat::Ui::DialogResult r;
        r.accepted = dlg.exec() == QDialog::Accepted;
        // Rows count from 0 and currentRow() is -1 without a current row. The index refers to the
        // list as it stands when the dialog closes.
        if (r.accepted)
            r.outputs.insert(QStringLiteral("ItemIndex"), dlg.ListBox1->currentRow());
        return r;
    });
    ui.registerDialog(
        QStringLiteral("TSelectNewDBFile"), [](const QVariantMap& in, QWidget* parent) {
            // Null when "manager" is missing or does not implement ProjectLink; the dialog
            // receives it without a check.
            auto* manager
                = dynamic_cast<ProjectLink*>(in.value(QStringLiteral("manager")).value<QObject*>());
            TSelectNewDBFile dlg(manager, in.value(QStringLiteral("block")).toStringList(), parent);
            plat::Ui::DialogResult r;
            r.accepted = dlg.exec() == QDialog::Accepted;
            if (r.accepted)
                r.outputs.insert(QStringLiteral("block"), dlg.SettingsBlock);
            return r;
        });
    // Another table of an endpoint: "importer", "names" (its tables, then the saved
    // queries); output "name".
    ui.registerDialog(
        QStringLiteral("TChangeDBNameDlg"), [](const QVariantMap& in, QWidget* parent) {
            TChangeDBNameDlg dlg(
                importerOf(in), in.value(QStringLiteral("names")).toStringList(), parent);
            plat::Ui::DialogResult r;
            // OK without a chosen name counts as a refusal, so an accepted result always carries a
            // "name" that is not empty.
            r.accepted = dlg.exec() == QDialog::Accepted && !dlg.Chosen.isEmpty();
            if (r.accepted)
                r.outputs.insert(QStringLiteral("name"), dlg.Chosen);
            return r;
        });
    ui.registerDialog(QStringLiteral("TChangePathDlg"), [](const QVariantMap& in, QWidget* parent) {
        auto* manager
            = dynamic_cast<ProjectLink*>(in.value(QStringLiteral("manager")).value<QObject*>());
        // The dialog takes side 1 as the destination and any other value as the origin, so a
        // missing "side", read as 0, means the origin.
        TChangePathDlg dlg(manager, in.value(QStringLiteral("side")).toInt(),
            in.value(QStringLiteral("caption")).toString(),
            in.value(QStringLiteral("path")).toString(),
            in.value(QStringLiteral("phases")).toStringList(),
            in.value(QStringLiteral("current")).toString(),
            in.value(QStringLiteral("table")).toString(), parent);
        plat::Ui::DialogResult r;
        r.accepted = dlg.exec() == QDialog::Accepted;
        if (r.accepted) {
            r.outputs.insert(QStringLiteral("path"), dlg.EDBase->text());
            // Both of the dialog's change buttons close it as accepted; this flag tells "Cambia
            // tutti" (true) from "Cambia attivo" (false).
            r.outputs.insert(QStringLiteral("all"), dlg.ChangeAll);
        }
        return r;
    });
    ui.registerDialog(QStringLiteral("TSceltaDB_DLG"), [](const QVariantMap& in, QWidget* parent) {
        TSceltaDB_DLG dlg(importerOf(in), in.value(QStringLiteral("DBFileName")).toString(),
            in.value(QStringLiteral("RefreshTree")).toBool(), parent);
        plat::Ui::DialogResult r;
        r.accepted = dlg.exec() == QDialog::Accepted;
        // Set whatever the outcome, because a reconnection made inside the dialog has to reach the
        // caller even when the window is then cancelled.
        r.outputs.insert(QStringLiteral("Reconnected"), dlg.Reconnected);
        return r;
    });
    ui.registerDialog(QStringLiteral("TFirebaseP_Dlg"), [](const QVariantMap& in, QWidget* parent) {
        TFirebaseP_Dlg dlg(importerOf(in), parent);
        plat::Ui::DialogResult r;
        r.accepted = dlg.exec() == QDialog::Accepted;
        return r;
    });
    ui.registerDialog(QStringLiteral("TFirebaseDLG"), [](const QVariantMap& in, QWidget* parent) {
        TFirebaseDLG dlg(parent);
        dlg.Email->setText(in.value(QStringLiteral("Email")).toString());
        dlg.Edit7->setText(in.value(QStringLiteral("Edit7")).toString());
        dlg.eApiKey->setText(in.value(QStringLiteral("eApiKey")).toString());
        dlg.eDatabaseURL->setText(in.value(QStringLiteral("eDatabaseURL")).toString());
        // The four fields above are overwritten even when their key is missing, which leaves them
        // empty. This one keeps the text the dialog gave it unless the caller supplies a value.
        if (in.contains(QStringLiteral("eRoot")))
            dlg.eRoot->setText(in.value(QStringLiteral("eRoot")).toString());
        plat::Ui::DialogResult r;
        r.accepted = dlg.exec() == QDialog::Accepted;
        return r;
    });
}
