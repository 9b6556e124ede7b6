#include "query/ui/QueryEditorDialogs.h"

#include "endpoints/core/TImporter.h"
#include "platform/db/DataSet.h"
#include "platform/ui/LangText.h"
#include "platform/widgets/QtUi.h"
#include "project/core/TImportManager.h"
#include "query/core/QueryEditorPresenter.h"
#include "query/ui/TListQuerArch.h"
#include "query/ui/TQueryEdiitor_dlg.h"
#include "query/ui/TQueryList.h"
#include "sql/ui/TSynMemoSQL.h"
#include "widgets/ui/TTreeViewImp.h"

#include <QEventLoop>
#include <QPointer>
#include <QPushButton>

QStringList queryEditorDialogNames()
{
    return { QStringLiteral("TQueryEdiitor_dlg"), QStringLiteral("TListQuerArch") };
}

namespace {

// A saved query edited from the endpoint ("mode" "EDIT", "row": the saved-query dataset
// positioned on the query, as void*): modal; "Salva nel progetto" ends it with OK and hands
// back the text ("Memo1").
plat::Ui::DialogResult editSaved(const QVariantMap& in, QWidget* parent)
{
    plat::Ui::DialogResult r;
    auto* row = static_cast<plat::DataSet*>(in.value(QStringLiteral("row")).value<void*>());
    auto* dlg = new TQueryEdiitor_dlg(parent);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    try {
        dlg->Open(QueryEditorOpening::fromInputs(in));
        if (row)
            dlg->SetQuery(*row);
    } catch (...) {
        delete dlg;
        throw;
    }
    bool ok = false;
    QString text;
    QObject::connect(dlg->Button2, &QPushButton::clicked, dlg, [dlg, &ok, &text] {
        ok = true;
        text = dlg->Memo1->text();
        dlg->close();
    });
    dlg->Button2->setEnabled(true);
    dlg->Button2->show();
    dlg->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    QObject::connect(dlg, &QObject::destroyed, &loop, &QEventLoop::quit);
    dlg->show();
    loop.exec();
    r.accepted = ok;
    if (ok)
        r.outputs.insert(QStringLiteral("Memo1"), text);
    return r;
}

} // namespace

void installQueryListWindow()
{
    // The table tree's saved-query list.
    TTreeViewImp::queryListMaker() = [](TTreeViewImp* tree) {
        auto* list = new TQueryList(tree ? tree->window() : nullptr, tree);
        TTreeViewImp::QueryListWindow w;
        w.window = list;
        w.fill = [list](const QStringList& names) { list->SetNames(names); };
        w.count = [list] { return int(list->Names().size()); };
        return w;
    };
}

void registerQueryEditorDialogs(plat::QtUi& ui)
{
    installQueryListWindow();
    ui.registerDialog(
        QStringLiteral("TQueryEdiitor_dlg"), [](const QVariantMap& in, QWidget* parent) {
            const QString mode = in.value(QStringLiteral("mode")).toString();
            if (mode == QLatin1String("EDIT"))
                return editSaved(in, parent);
            plat::Ui::DialogResult r;
            if (mode == QLatin1String("IN") || mode == QLatin1String("UNION")) {
                // The nested editor of a sub-query writes its rule when it is saved, which
                // this window does not do yet.
                plat::Ui::instance().inform(plat::txt(
                    "QE_NestedNotYet", "La sotto-query IN o UNION non e' ancora disponibile"));
                return r;
            }
            // A new query (NewQuery, CreateQueryTable): modeless, in the project's windows.
            auto* dlg = new TQueryEdiitor_dlg(parent);
            dlg->setAttribute(Qt::WA_DeleteOnClose);
            dlg->Open(QueryEditorOpening::fromInputs(in));
            if (dlg->ImportManager)
                dlg->ImportManager->AddFormW(dlg);
            dlg->show();
            r.accepted = true;
            r.outputs.insert(QStringLiteral("window"), QVariant::fromValue<QObject*>(dlg));
            return r;
        });
    // The query archive ("archive": the archive table as void*); outputs "ArchiveChanged".
    ui.registerDialog(QStringLiteral("TListQuerArch"), [](const QVariantMap& in, QWidget* parent) {
        plat::Ui::DialogResult r;
        TListQuerArch dlg(parent);
        dlg.SetArchive(
            static_cast<plat::DataSet*>(in.value(QStringLiteral("archive")).value<void*>()));
        r.accepted = dlg.exec() == QDialog::Accepted;
        r.outputs.insert(QStringLiteral("ArchiveChanged"), dlg.ArchiveChanged);
        return r;
    });
}
