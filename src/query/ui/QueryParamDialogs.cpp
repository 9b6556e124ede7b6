#include "query/ui/QueryParamDialogs.h"

#include "platform/widgets/QtUi.h"
#include "project/core/ProjectEditor.h"
#include "query/core/TQueryManagerQV.h"
#include "query/ui/TParamReplaceDLG.h"
#include "query/ui/TParamsAddDlg.h"
#include "query/ui/TQueryParam_DLG.h"
#include "query/ui/TRulesQueryM.h"
#include "query/ui/TSostituzioniDLG.h"
#include "query/ui/TTableParamDLG.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

template <typename T> T* paramInput(const QVariantMap& in, const char* key)
{
    return dynamic_cast<T*>(in.value(QString::fromLatin1(key)).value<QObject*>());
}

} // namespace

QStringList queryParamDialogNames()
{
    return { QStringLiteral("TParamsAddDlg"), QStringLiteral("TTableParamDLG"),
        QStringLiteral("TParamReplaceDLG"), QStringLiteral("TQueryParam_DLG"),
        QStringLiteral("TRulesQueryM"), QStringLiteral("TSostituzioniDLG") };
}

void registerQueryParamDialogs(plat::QtUi& ui)
{
    // "manager": the query model whose rules it adds to.
    ui.registerDialog(QStringLiteral("TParamsAddDlg"), [](const QVariantMap& in, QWidget* parent) {
        plat::Ui::DialogResult r;
        auto* model = paramInput<TQueryManagerQV>(in, "manager");
        if (!model)
            return r;
        TParamsAddDlg dlg(*model, parent);
        r.accepted = dlg.exec() == QDialog::Accepted;
        return r;
    });
    // "tables" (the origin's table list), "table" (the saved name); output "table".
    ui.registerDialog(QStringLiteral("TTableParamDLG"), [](const QVariantMap& in, QWidget* parent) {
        TTableParamDLG dlg(in.value(QStringLiteral("tables")).toStringList(),
            in.value(QStringLiteral("table")).toString(), parent);
        plat::Ui::DialogResult r;
        r.accepted = dlg.exec() == QDialog::Accepted;
        r.outputs.insert(QStringLiteral("table"), dlg.TableName);
        return r;
    });
    // "Edit1" (the saved text); output "Edit2".
    ui.registerDialog(
        QStringLiteral("TParamReplaceDLG"), [](const QVariantMap& in, QWidget* parent) {
            TParamReplaceDLG dlg(in.value(QStringLiteral("Edit1")).toString(), parent);
            plat::Ui::DialogResult r;
            r.accepted = dlg.exec() == QDialog::Accepted;
            r.outputs.insert(QStringLiteral("Edit2"), dlg.Edit2->text());
            return r;
        });
    // "manager" (the project), "newParameter" (true: a new rule) or "number" (the rule's).
    ui.registerDialog(
        QStringLiteral("TQueryParam_DLG"), [](const QVariantMap& in, QWidget* parent) {
            plat::Ui::DialogResult r;
            auto* project = paramInput<ProjectEditor>(in, "manager");
            if (!project)
                return r;
            const bool isNew = in.value(QStringLiteral("newParameter")).toBool();
            TQueryParam_DLG dlg(
                isNew ? -1 : in.value(QStringLiteral("number"), -1).toInt(), project, parent);
            r.accepted = dlg.exec() == QDialog::Accepted;
            return r;
        });
    // "manager" (the project), "procedures" (the database's), "procedure" (the one to select,
    // compared ignoring case).
    ui.registerDialog(QStringLiteral("TRulesQueryM"), [](const QVariantMap& in, QWidget* parent) {
        plat::Ui::DialogResult r;
        auto* project = paramInput<ProjectEditor>(in, "manager");
        if (!project)
            return r;
        TRulesQueryM dlg(*project, parent);
        dlg.ComboBox2->addItems(in.value(QStringLiteral("procedures")).toStringList());
        const QString wanted = in.value(QStringLiteral("procedure")).toString();
        dlg.ComboBox2->setCurrentIndex(-1);
        for (int i = 0; i < dlg.ComboBox2->count(); ++i)
            if (dlg.ComboBox2->itemText(i).compare(wanted, Qt::CaseInsensitive) == 0)
                dlg.ComboBox2->setCurrentIndex(i);
        r.accepted = dlg.exec() == QDialog::Accepted;
        return r;
    });
    // Mass substitution: "manager" (the query model: its table windows give the rows, its
    // origin's tables the "+" list), "text" (the SQL text). Outputs "text" (the text as
    // "Procedi" rewrote it; the input text when cancelled) and "values" ("placeholder=value"
    // lines, for the model's OnUpdateVar).
    ui.registerDialog(
        QStringLiteral("TSostituzioniDLG"), [](const QVariantMap& in, QWidget* parent) {
            plat::Ui::DialogResult r;
            auto* model = paramInput<TQueryManagerQV>(in, "manager");
            const QString text = in.value(QStringLiteral("text")).toString();
            r.outputs.insert(QStringLiteral("text"), text);
            if (!model)
                return r;
            TSostituzioniDLG dlg(*model, text, parent);
            r.accepted = dlg.exec() == QDialog::Accepted;
            if (r.accepted) {
                r.outputs.insert(QStringLiteral("text"), dlg.Text());
                r.outputs.insert(QStringLiteral("values"), dlg.Values());
            }
            return r;
        });
}
