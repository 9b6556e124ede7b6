/*
 * Connects four dialog names to the code that opens their windows, so a caller needs just a name,
 * a map of inputs and a map of answers. Each handler reads its inputs, builds the window on the
 * stack, runs it modally and reports in accepted whether it ended with OK. The foreign-key and
 * join windows also hand back outputs, and only after acceptance. The link table and the rule list
 * work on the query model found under the input "manager"; without one they open nothing and
 * answer not accepted.
 */
#include "query/ui/QueryJoinDialogs.h"

#include "endpoints/core/TImporter.h"
#include "query/core/JoinDrop.h"
#include "query/core/TLinkTableCore.h"
#include "query/core/TQueryManagerQV.h"
#include "query/core/TTCFireignCore.h"
#include "query/ui/QueryRuleEditor.h"
#include "query/ui/TJOIN_DLG.h"
#include "query/ui/TLinkTable.h"
#include "query/ui/TListRuleSQL.h"
#include "query/ui/TTCFireign.h"

#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/widgets/QtUi.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Fills a TTCFireignCore from the inputs, lets the window work on it by reference and reads the
// answers back from the core, so the core has to be declared before the window and outlive it.
plat::Ui::DialogResult foreignKeyDialog(const QVariantMap& in, QWidget* parent)
{
    plat::Ui::DialogResult r;
    // A missing "importer", or an object of another class, gives null here and so a null
    // connection below.
    auto* importer
        = dynamic_cast<TImporter*>(in.value(QStringLiteral("importer")).value<QObject*>());
    // The statement runs only on a database connection; elsewhere the dialog composes.
    plat::Connection* connection
        = importer && importer->DriverKind() == endpoint::Driver::Connection
        ? importer->GetConnection()
        : nullptr;
    TTCFireignCore core(connection);
    core.Table = in.value(QStringLiteral("table")).toString();
    // A caller passes either a whole list or one "referencedTable". With neither, the list holds a
    // single empty name, which removeAll then drops, leaving no table.
    core.TableList = in.contains(QStringLiteral("tables"))
        ? in.value(QStringLiteral("tables")).toStringList()
        : QStringList { in.value(QStringLiteral("referencedTable")).toString() };
    core.TableList.removeAll(QString());
    core.SearchText = in.value(QStringLiteral("filter")).toString();
    // The setter is skipped when the key is absent, which differs from passing an empty list.
    if (in.contains(QStringLiteral("ownFields")))
        core.SetOwnFields(in.value(QStringLiteral("ownFields")).toStringList(),
            in.value(QStringLiteral("ownField")).toString());
    if (in.contains(QStringLiteral("referencedFields")))
        core.SetReferencedFields(in.value(QStringLiteral("referencedFields")).toStringList(),
            in.value(QStringLiteral("referencedField")).toString());
    // A failure while loading is shown to the user and the dialog still opens, with whatever the
    // core holds by then.
    try {
        core.FormShow();
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
    TTCFireign dlg(core, parent);
    r.accepted = dlg.exec() == QDialog::Accepted;
    if (r.accepted) {
        // The kind is an offset from trqForeignKey: Option 0 answers trqForeignKey itself, Option
        // 2 the value two above it.
        r.outputs.insert(QStringLiteral("kind"), int(trqForeignKey) + core.Option);
        r.outputs.insert(QStringLiteral("fn"), core.OptionsText());
        r.outputs.insert(QStringLiteral("own"), core.OwnFieldsText());
        r.outputs.insert(QStringLiteral("referenced"), core.ReferencedFieldsText());
        r.outputs.insert(QStringLiteral("constraint"), core.CreatedConstraint);
    }
    return r;
}

// The rule list of a model in a window of its own; the model's own list comes back after.
plat::Ui::DialogResult ruleListWindow(TQueryManagerQV& m, QWidget* parent)
{
    plat::Ui::DialogResult r;
    QDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("ListRuleSQLWindow"));
    dlg.setWindowTitle(plat::txt("TListRuleSQL_Caption", "Regole della query"));
    auto* list = new TListRuleSQL(&dlg);
    auto* close = new QPushButton(plat::txt("TListRuleSQL_Chiudi", "Chiudi"), &dlg);
    // Keeps the Enter key from pressing the button through Qt's auto-default handling.
    close->setAutoDefault(false);
    QObject::connect(close, &QPushButton::clicked, &dlg, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto* all = new QVBoxLayout(&dlg);
    all->addWidget(list, 1);
    all->addLayout(buttons);
    dlg.resize(520, 260);
    // The model points at one rule list at a time, so the present one, possibly null, is kept for
    // the way back.
    RuleLineList* before = m.ListRuleSQL;
    m.SetListRuleSQL(list);
    list->UpdateRules(m);
    r.accepted = dlg.exec() == QDialog::Accepted;
    // Has to happen before the return: the temporary list is a child of dlg and is destroyed with
    // it, which would leave the model pointing at a dead widget. The former list is then refilled,
    // as the rules may have changed meanwhile.
    m.SetListRuleSQL(before);
    if (before)
        before->UpdateRules(m);
    return r;
}

} // namespace

void registerQueryJoinDialogs(plat::QtUi& ui)
{
    ui.registerDialog(
        QString::fromLatin1(joindrop::kJoinDialog), [](const QVariantMap& in, QWidget* parent) {
            plat::Ui::DialogResult r;
            TJOIN_DLG dlg(in, parent);
            r.accepted = dlg.exec() == QDialog::Accepted;
            if (r.accepted)
                r.outputs = dlg.answer();
            return r;
        });
    ui.registerDialog(QString::fromLatin1(joindrop::kForeignKeyDialog), foreignKeyDialog);
    ui.registerDialog(QStringLiteral("TLinkTable"), [](const QVariantMap& in, QWidget* parent) {
        plat::Ui::DialogResult r;
        TQueryManagerQV* m = queryManagerOf(in);
        if (!m)
            return r;
        TLinkTableCore core(*m);
        TLinkTable dlg(core, parent);
        r.accepted = dlg.exec() == QDialog::Accepted;
        return r;
    });
    ui.registerDialog(QStringLiteral("TListRuleSQL"), [](const QVariantMap& in, QWidget* parent) {
        TQueryManagerQV* m = queryManagerOf(in);
        return m ? ruleListWindow(*m, parent) : plat::Ui::DialogResult {};
    });
}

QStringList queryJoinDialogNames()
{
    return { QString::fromLatin1(joindrop::kForeignKeyDialog),
        QString::fromLatin1(joindrop::kJoinDialog), QStringLiteral("TLinkTable"),
        QStringLiteral("TListRuleSQL") };
}
