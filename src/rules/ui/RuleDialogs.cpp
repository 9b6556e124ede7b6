/*
 * Connects dialog names to the code that opens the rule windows, so callers need only a name and a
 * QVariantMap of inputs. Each opener unpacks the map, sets up its window and answers with a Result
 * holding an accepted flag and, for some, outputs under string keys. Modal dialogs live on the
 * stack for the length of exec(), whereas the advanced rule window and the macro window come from
 * ForManager() and remain open after the call. The helpers at the top resolve the project manager,
 * the field category and the field lists from those loosely typed inputs.
 */
#include "rules/ui/RuleDialogs.h"

#include "endpoints/core/ProjectLink.h"
#include "grid/ui/TDBGridImport.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/widgets/QtUi.h"
#include "project/core/FieldList.h"
#include "project/core/TImportManager.h"
#include "rules/core/TRegoleAvLookupCore.h"
#include "rules/ui/TAcccettaRecordDlg.h"
#include "rules/ui/TCopyNextRec.h"
#include "rules/ui/TExpressin_dlg.h"
#include "rules/ui/TFormattRegolaDLG.h"
#include "rules/ui/TMacroRegoleDlg.h"
#include "rules/ui/TRegoleAvDlg.h"
#include "rules/ui/TReplace_Dlg.h"
#include "rules/ui/TSeparator_DLG.h"
#include "rules/ui/TSetValFisso_DLG.h"
#include "widgets/core/TListBoxField.h"
#include "widgets/core/TListBoxLookup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace {

using Result = plat::Ui::DialogResult;

// A missing key, a null pointer and an object of another type all end as a null result, so one
// test in the caller covers every case.
TImportManager* ruleManagerOf(const QVariantMap& in)
{
    return dynamic_cast<TImportManager*>(in.value(QStringLiteral("manager")).value<QObject*>());
}

// Returns 0 when there is no data set, no field name or no such field, so callers can pass on
// whatever they have without checking it first.
int categoryOf(const plat::DataSet* ds, const QString& field)
{
    const plat::Field* f = ds && !field.isEmpty() ? ds->FindField(field) : nullptr;
    return f ? ProjectLink::GetTipoCampo(*f) : 0;
}

// The fields of the list a rule was made on: the lookup table's for a rule made in a lookup.
QStringList fieldsOf(TImportManager& pm, const replacedlg::Invoker& inv)
{
    if (!inv.lookup()) {
        // Outside a lookup, list type 1 means the destination fields and any other value the
        // origin fields.
        FieldList* list = inv.tipoLista == 1 ? pm.ListBoxFieldDest : pm.ListBoxFieldOrg;
        return list ? list->items() : QStringList();
    }
    QStringList out;
    for (const auto& [number, rule] : pm.MapRegole) {
        // A lookup is identified by its link: both lookup kinds qualify, and the first rule in the
        // map with the same Collegamento supplies the source and table whose fields are listed.
        if ((rule.Tipo != RuleKind::Lookup && rule.Tipo != RuleKind::LookupAccept)
            || rule.Collegamento != inv.link)
            continue;
        const regoleav::LookupEntries e = regoleav::loadLookup(rule);
        for (const regoleav::LookupField& f : regoleav::lookupTableFields(pm, e.source, e.table))
            out << f.name;
        break;
    }
    // When no lookup rule has this link, or its table yields no fields, the list still holds the
    // rule's own field.
    if (out.isEmpty())
        out << inv.field;
    return out;
}

// Gathers the field context in one of three ways: from a stored rule, from a field list, or from a
// lookup list. A positive number wins over "list", which is then ignored. Without a manager, a
// known rule or a usable list, the dialog is never created and the Result goes back untouched.
Result runReplace(const QVariantMap& in, QWidget* parent)
{
    Result r;
    TImportManager* pm = ruleManagerOf(in);
    if (!pm)
        return r;
    replacedlg::Invoker inv;
    int category = 0;
    const int number = in.value(QStringLiteral("number")).toInt();
    QObject* list = in.value(QStringLiteral("list")).value<QObject*>();
    if (number > 0) {
        auto it = pm->MapRegole.find(number);
        if (it == pm->MapRegole.end())
            return r;
        // load() has to come first, because fieldsOf() chooses the list from the list type and
        // link it puts in inv. The category stays 0 on this path, as only the list branches look
        // it up.
        replacedlg::load(it->second, inv);
        inv.fields = fieldsOf(*pm, inv);
    } else if (auto* fields = dynamic_cast<TListBoxField*>(list)) {
        // The list type is coded 0 for origin, 1 for destination and 2 for a lookup; fieldsOf()
        // relies on the same 0 and 1.
        inv.tipoLista = fields->GetTipoLista() == tlDestinazione ? 1 : 0;
        inv.field = fields->currentItem();
        inv.fields = fields->items();
        category = categoryOf(fields->dataSet(), inv.field);
    } else if (auto* lookup = dynamic_cast<TListBoxLookup*>(list)) {
        inv.tipoLista = 2;
        inv.field = lookup->currentItem();
        inv.fields = lookup->FullList();
        // The table name and the link tie the new rule to its lookup, since a field name alone
        // could exist in several tables.
        inv.lookupTable = lookup->TableName;
        inv.link = lookup->Collegamento;
        category = categoryOf(lookup->GetActiveTable(), inv.field);
    } else {
        return r;
    }
    // With nothing selected in the list there is no field to make a rule on, so no window opens.
    if (inv.field.isEmpty())
        return r;
    TReplace_Dlg dlg(*pm, inv, parent);
    // The mode, rule number and category are assigned before Open(), so they are in place when it
    // prepares the window.
    dlg.Modifica = number > 0;
    dlg.IdRegola = number;
    dlg.TipoCampo = category;
    dlg.Open();
    r.accepted = dlg.exec() == QDialog::Accepted;
    // After a cancel the outputs contain no "number", so the caller should test accepted before
    // reading it.
    if (r.accepted)
        r.outputs.insert(QStringLiteral("number"), dlg.StoredRule());
    return r;
}

// Inputs are copied into the widgets, and after acceptance the widgets are read back under the
// same keys, so one call's outputs can serve as inputs for the next. "single" is the exception: it
// only configures the window and is not returned.
Result runSeparator(const QVariantMap& in, QWidget* parent)
{
    TSeparator_DLG dlg(parent);
    dlg.ImportManager = ruleManagerOf(in);
    dlg.SetItems(in.value(QStringLiteral("items")).toStringList());
    // The dash applies only when the key is absent; an empty separator passed on purpose stays
    // empty.
    dlg.Edit1->setText(in.value(QStringLiteral("separator"), QStringLiteral("-")).toString());
    dlg.ComboBox1->setEditText(in.value(QStringLiteral("format")).toString());
    dlg.cboTrim->setChecked(in.value(QStringLiteral("trim")).toBool());
    dlg.cboVuoto->setChecked(in.value(QStringLiteral("onlyIfEmpty")).toBool());
    dlg.CheckBox1->setChecked(in.value(QStringLiteral("swap")).toBool());
    dlg.CheckBox2->setChecked(in.value(QStringLiteral("ignoreOnUpdate")).toBool());
    dlg.cboAppend->setChecked(in.value(QStringLiteral("append")).toBool());
    dlg.cboPosponi->setChecked(in.value(QStringLiteral("prepend")).toBool());
    dlg.SetSingle(in.value(QStringLiteral("single")).toBool());
    Result r;
    r.accepted = dlg.exec() == QDialog::Accepted;
    // Cancelling returns no outputs at all, so the caller keeps the values it had.
    if (!r.accepted)
        return r;
    r.outputs = {
        { QStringLiteral("items"), dlg.Items() },
        { QStringLiteral("separator"), dlg.Edit1->text() },
        { QStringLiteral("format"), dlg.ComboBox1->currentText() },
        { QStringLiteral("trim"), dlg.cboTrim->isChecked() },
        { QStringLiteral("onlyIfEmpty"), dlg.cboVuoto->isChecked() },
        { QStringLiteral("swap"), dlg.CheckBox1->isChecked() },
        { QStringLiteral("ignoreOnUpdate"), dlg.CheckBox2->isChecked() },
        { QStringLiteral("append"), dlg.cboAppend->isChecked() },
        { QStringLiteral("prepend"), dlg.cboPosponi->isChecked() },
    };
    return r;
}

} // namespace

// The strings are the keys under which callers request a window, so renaming one means changing
// its callers and ruleDialogNames() too.
void registerRuleDialogs(plat::QtUi& ui)
{
    // A new rule on a field list's selected field ("manager", "list" the TListBoxField or
    // TListBoxLookup), or the rule of running number "number"; "number" of the stored rule
    // comes back.
    ui.registerDialog(QStringLiteral("TReplace_Dlg"), runReplace);
    // "items", "separator", "format", the six option flags and "single" in; the same out.
    ui.registerDialog(QStringLiteral("TSeparator_DLG"), runSeparator);

    // The advanced rule window stays open beside its opener: the call returns once it shows.
    ui.registerDialog(
        QStringLiteral("TRegoleAvDlg"), [](const QVariantMap& inputs, QWidget* parent) {
            Result r;
            TImportManager* pm = ruleManagerOf(inputs);
            if (!pm)
                return r;
            TRegoleAvDlg* dlg = TRegoleAvDlg::ForManager(*pm, parent);
            // The input says "new" while the window's flag says "edit", hence the negation;
            // without the key the window opens for a new rule.
            dlg->Modifica = !inputs.value(QStringLiteral("newRule"), true).toBool();
            dlg->PaginaIniziale = inputs.value(QStringLiteral("page"), -1).toInt();
            dlg->NumeroRegola = inputs.value(QStringLiteral("number")).toInt();
            dlg->Open();
            // Here accepted means only that the window was opened. It says nothing about a rule
            // being saved, because the user is still working in it.
            r.accepted = true;
            return r;
        });

    ui.registerDialog(
        QStringLiteral("TExpressin_dlg"), [](const QVariantMap& inputs, QWidget* parent) {
            TExpressin_dlg dlg(ruleManagerOf(inputs),
                inputs.value(QStringLiteral("field")).toString(),
                inputs.value(QStringLiteral("returnText")).toBool(), parent);
            dlg.SetText(inputs.value(QStringLiteral("text")).toString());
            dlg.SetUseDestination(inputs.value(QStringLiteral("useDestination")).toBool());
            // The grid is optional: it only supplies the data set for trying the expression, and
            // without one the dialog opens all the same.
            if (auto* grid = qobject_cast<TDBGridImport*>(
                    inputs.value(QStringLiteral("grid")).value<QObject*>()))
                dlg.SetTestDataSet(grid->dataSet());
            Result r;
            r.accepted = dlg.exec() == QDialog::Accepted;
            if (r.accepted) {
                r.outputs.insert(QStringLiteral("text"), dlg.Text());
                // The destination flag goes back with the text because the user can change it in
                // the dialog, and the expression has to be kept together with it.
                r.outputs.insert(QStringLiteral("useDestination"), dlg.UseDestination());
            }
            return r;
        });

    ui.registerDialog(
        QStringLiteral("TSetValFisso_DLG"), [](const QVariantMap& inputs, QWidget* parent) {
            Result r;
            TImportManager* pm = ruleManagerOf(inputs);
            auto* list = qobject_cast<TListBoxField*>(
                inputs.value(QStringLiteral("list")).value<QObject*>());
            // Both objects are required, since the dialog takes them by reference. It returns no
            // outputs, only whether it was accepted.
            if (!pm || !list)
                return r;
            TSetValFisso_DLG dlg(*pm, *list, parent);
            r.accepted = dlg.exec() == QDialog::Accepted;
            return r;
        });

    // The accept-record rule: "manager", "destination" (kind 14), "number" of the rule edited
    // (0 or none for a new one on "field"); output "number", the rule stored.
    ui.registerDialog(
        QStringLiteral("TAcccettaRecordDlg"), [](const QVariantMap& inputs, QWidget* parent) {
            Result r;
            TImportManager* pm = ruleManagerOf(inputs);
            if (!pm)
                return r;
            TAcccettaRecordDlg dlg(*pm, inputs.value(QStringLiteral("destination")).toBool(),
                inputs.value(QStringLiteral("number")).toInt(),
                inputs.value(QStringLiteral("field")).toString(), parent);
            // Confirming is not enough: a rule must also have been stored, so OK with Stored at 0
            // counts as not accepted. The number is returned even after a cancel, so accepted has
            // to be checked first.
            r.accepted = dlg.exec() == QDialog::Accepted && dlg.Stored > 0;
            r.outputs.insert(QStringLiteral("number"), dlg.Stored);
            return r;
        });

    // The copy-from-following-records rules: "manager", "page" (0 kind 36, 1 kind 37),
    // "number" of the rule edited (0 or none for a new one); output "number".
    ui.registerDialog(
        QStringLiteral("TCopyNextRec"), [](const QVariantMap& inputs, QWidget* parent) {
            Result r;
            TImportManager* pm = ruleManagerOf(inputs);
            if (!pm)
                return r;
            TCopyNextRec dlg(*pm, inputs.value(QStringLiteral("number")).toInt(),
                inputs.value(QStringLiteral("page")).toInt(), parent);
            // The return value of exec() is ignored on purpose: a rule stored while the window was
            // open counts as success however the window is then closed.
            dlg.exec();
            r.accepted = dlg.Stored > 0;
            r.outputs.insert(QStringLiteral("number"), dlg.Stored);
            return r;
        });

    // The rule colour: input and output "colour", a TColor.
    ui.registerDialog(
        QStringLiteral("TFormattRegolaDLG"), [](const QVariantMap& in, QWidget* parent) {
            TFormattRegolaDLG dlg(parent);
            // A call without "colour" starts from fuchsia. The colour travels through the map as a
            // qlonglong in both directions, so the caller must read it back as a number.
            dlg.setColour(plat::TColor(
                in.value(QStringLiteral("colour"), qlonglong(plat::clFuchsia)).toLongLong()));
            Result result;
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
            Result result;
            TImportManager* project = ruleManagerOf(in);
            if (!project)
                return result;
            TMacroRegoleDlg* dlg = TMacroRegoleDlg::ForManager(*project, parent);
            const int number = in.value(QStringLiteral("number"), 0).toInt();
            // The window is moved only if both coordinates are given; with "left" alone it keeps
            // its position.
            if (in.contains(QStringLiteral("left")) && in.contains(QStringLiteral("top")))
                dlg->move(in.value(QStringLiteral("left")).toInt(),
                    in.value(QStringLiteral("top")).toInt());
            // The order of the tests sets the priority. Number 12 alone opens that rule for
            // editing; number 12 with "newRule" true skips this branch and opens a key update if
            // "updateFields" is set, otherwise an empty new rule.
            if (number > 0 && !in.value(QStringLiteral("newRule"), false).toBool())
                dlg->Open(TMacroRegoleDlg::Mode::Edit, number);
            else if (in.value(QStringLiteral("updateFields"), false).toBool())
                dlg->Open(TMacroRegoleDlg::Mode::UpdateOnly, 0,
                    in.value(QStringLiteral("LDest")).toStringList());
            else
                dlg->Open(TMacroRegoleDlg::Mode::New);
            // As with the advanced rule window, this reports that the window opened and not that a
            // macro rule was stored.
            result.accepted = true;
            return result;
        });
}

// Holds the same nine names that registerRuleDialogs() registers, in alphabetical order. The two
// are maintained by hand, so a dialog added or removed there must be changed here as well.
QStringList ruleDialogNames()
{
    return { QStringLiteral("TAcccettaRecordDlg"), QStringLiteral("TCopyNextRec"),
        QStringLiteral("TExpressin_dlg"), QStringLiteral("TFormattRegolaDLG"),
        QStringLiteral("TMacroRegoleDlg"), QStringLiteral("TRegoleAvDlg"),
        QStringLiteral("TReplace_Dlg"), QStringLiteral("TSeparator_DLG"),
        QStringLiteral("TSetValFisso_DLG") };
}
