/*
 * Ties dialog names to functions that build a window, run it modally and report how it closed.
 * Each function gets its inputs as a QVariantMap, and the ones that act on a live object fetch it
 * through one of the two pointer helpers and return an untouched Result, before building a window,
 * when that pointer is null. The accepted flag then mirrors the outcome of exec(). TCriptaDlg
 * alone fills the outputs.
 */
#include "connections/ui/EndpointToolDialogs.h"

#include "connections/core/TRecstructure.h"
#include "connections/ui/TCriptaDlg.h"
#include "connections/ui/TRecstructureDlg.h"
#include "connections/ui/TRiepologo_dlg.h"
#include "connections/ui/TSetPassW.h"
#include "connections/ui/TShowHide_dlg.h"
#include "endpoints/core/TImporter.h"
#include "platform/widgets/QtUi.h"
#include "project/core/TImportManager.h"

#include <QLineEdit>

namespace {

using Result = plat::Ui::DialogResult;

// A missing key, a variant of another kind or an object of another class all end as null, so one
// null test in the caller covers every case.
template <typename T> T* objectIn(const QVariantMap& inputs, const char* key)
{
    return dynamic_cast<T*>(inputs.value(QString::fromLatin1(key)).value<QObject*>());
}

// The variant must hold a void* made from a T*: static_cast cannot check the class the way the
// dynamic_cast above does, so the key and the type have to agree by convention.
template <typename T> T* pointerIn(const QVariantMap& inputs, const char* key)
{
    return static_cast<T*>(inputs.value(QString::fromLatin1(key)).value<void*>());
}

} // namespace

// Kept by hand in step with the registrations below: a new dialog needs an entry in both places.
QStringList endpointToolDialogNames()
{
    return { QStringLiteral("TCriptaDlg"), QStringLiteral("TRecstructureDlg"),
        QStringLiteral("TRiepologo_dlg"), QStringLiteral("TSetPassW"),
        QStringLiteral("TShowHide_dlg") };
}

void registerEndpointToolDialogs(plat::QtUi& ui)
{
    ui.registerDialog(QStringLiteral("TSetPassW"), [](const QVariantMap& inputs, QWidget* parent) {
        Result r;
        TImportManager* pm = objectIn<TImportManager>(inputs, "manager");
        if (!pm)
            return r;
        TSetPassW dlg(*pm, parent);
        r.accepted = dlg.exec() == QDialog::Accepted;
        return r;
    });

    ui.registerDialog(QStringLiteral("TCriptaDlg"), [](const QVariantMap& inputs, QWidget* parent) {
        TCriptaDlg dlg(inputs.value(QStringLiteral("hasKey")).toBool(), parent);
        Result r;
        r.accepted = dlg.exec() == QDialog::Accepted;
        // The text is read while dlg still exists. After Cancel there is no "Edit1" key, so
        // accepted has to be looked at first.
        if (r.accepted)
            r.outputs.insert(QStringLiteral("Edit1"), dlg.Edit1->text());
        return r;
    });

    ui.registerDialog(
        QStringLiteral("TRiepologo_dlg"), [](const QVariantMap& inputs, QWidget* parent) {
            TRiepologo_dlg dlg(inputs.value(QStringLiteral("lines")).toStringList(), parent);
            Result r;
            r.accepted = dlg.exec() == QDialog::Accepted;
            return r;
        });

    ui.registerDialog(
        QStringLiteral("TShowHide_dlg"), [](const QVariantMap& inputs, QWidget* parent) {
            Result r;
            TImporter* importer = objectIn<TImporter>(inputs, "importer");
            if (!importer)
                return r;
            TShowHide_dlg dlg(*importer, parent);
            r.accepted = dlg.exec() == QDialog::Accepted;
            return r;
        });

    ui.registerDialog(
        QStringLiteral("TRecstructureDlg"), [](const QVariantMap& inputs, QWidget* parent) {
            Result r;
            auto* links = pointerIn<TRecstructure>(inputs, "restructure");
            if (!links)
                return r;
            TRecstructureDlg dlg(*links, parent);
            r.accepted = dlg.exec() == QDialog::Accepted;
            return r;
        });
}
