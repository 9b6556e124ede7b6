#include "query/ui/QueryEditorDialogs.h"

#include "endpoints/core/TImporter.h"
#include "platform/db/DataSet.h"
#include "platform/ui/LangText.h"
#include "platform/widgets/QtUi.h"
#include "project/core/TImportManager.h"
#include "query/core/QueryEditorPresenter.h"
#include "query/core/TQueryManagerQV.h"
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
    // "Salva nel progetto" rewrites the row and, when the user closes, hands the text back.
    QObject::connect(dlg->Button2, &QPushButton::clicked, dlg, [dlg, &ok, &text] {
        if (dlg->presenter().CloseKind != 0)
            return;
        ok = true;
        text = dlg->Memo1->text();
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

// The nested editor of an IN or UNION sub-query ("mode" "IN" or "UNION", "manager" the
// parent model, "table", "field", "caption"): modal; its "Save rules IN.." / "Save rules
// Union.." writes the rule into the parent and ends it with OK.
plat::Ui::DialogResult editNested(const QVariantMap& in, QWidget* parent, bool unionMode)
{
    plat::Ui::DialogResult r;
    auto* parentModel
        = qobject_cast<TQueryManagerQV*>(in.value(QStringLiteral("manager")).value<QObject*>());
    QueryEditorOpening opening = QueryEditorOpening::fromInputs(in);
    // The rule's table is the parent's: the sub-query starts with an empty diagram.
    opening.TableName.clear();
    opening.UseLocalSQL = in.value(QStringLiteral("useLocalSQL")).toBool();
    auto* dlg = new TQueryEdiitor_dlg(parent);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    try {
        dlg->Open(opening);
        dlg->OpenNested(parentModel, unionMode, in.value(QStringLiteral("table")).toString(),
            in.value(QStringLiteral("field")).toString(),
            in.value(QStringLiteral("caption")).toString());
    } catch (...) {
        delete dlg;
        throw;
    }
    bool saved = false;
    QObject::connect(dlg->Button2, &QPushButton::clicked, dlg,
        [dlg, &saved] { saved = saved || dlg->presenter().CloseKind == 0; });
    dlg->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    QObject::connect(dlg, &QObject::destroyed, &loop, &QEventLoop::quit);
    dlg->show();
    loop.exec();
    r.accepted = saved;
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
            if (mode == QLatin1String("IN") || mode == QLatin1String("UNION"))
                return editNested(in, parent, mode == QLatin1String("UNION"));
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
