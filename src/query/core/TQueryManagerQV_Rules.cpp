// Rule editing: the dialogs that write rules (asked for by name), the rules the model writes
// itself (alias, cast), editing and deleting by rule-list line, re-pointing after a rename,
// clearing, and the check whether the query may run.

#include "query/core/TQueryManagerQV.h"

#include "dbobjects/core/TImportInfo.h"
#include "endpoints/core/TImporter.h"
#include "query/core/RuleLineList.h"
#include "query/core/TGeneric.h"
#include "query/core/TTableFieldsDlgCore.h"

#include "platform/db/Connection.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"

#include <vector>

namespace {

// Builds the three inputs shared by the dialogs that work on one field; callers add their own
// entries, such as kind or key, to the returned map before opening the dialog.
QVariantMap subject(const QString& table, const QString& field, const QString& alias)
{
    return { { QStringLiteral("table"), table }, { QStringLiteral("field"), field },
        { QStringLiteral("alias"), alias } };
}

// The recycle bin is told by its class name (without a namespace), as the drag targets of
// the designer are.
bool isRecycleBin(const QObject* o)
{
    if (!o)
        return false;
    const QString name = QString::fromLatin1(o->metaObject()->className());
    // For "app::TCestino" the last "::" is at 3, so the name is read from 5 on and gives
    // "TCestino"; a class without a namespace gives -1 and is compared whole.
    const qsizetype at = name.lastIndexOf(QLatin1String("::"));
    return (at < 0 ? name : name.mid(at + 2)) == QLatin1String("TCestino");
}

} // namespace

void TQueryManagerQV::AddFieldCalc(const QString& table, const QString& field, const QString& alias)
{
    QVariantMap in = subject(table, field, alias);
    in.insert(QStringLiteral("kind"), int(trqCalcField));
    runDialog(QStringLiteral("TQueryFieldEditorDlg"), in);
}

void TQueryManagerQV::EditCalcField(const QString& key)
{
    // An existing rule is named by its key alone, with no table or field beside it; the edit flag
    // tells this opening from the one in AddFieldCalc, which sends a field and a kind.
    runDialog(QStringLiteral("TQueryFieldEditorDlg"),
        { { QStringLiteral("key"), key }, { QStringLiteral("edit"), true } });
}

void TQueryManagerQV::AddCond()
{
    runDialog(QStringLiteral("TQueryFieldEditorDlg"), {});
}

void TQueryManagerQV::AddWhile(const QString& table, const QString& field, const QString& alias)
{
    Q_UNUSED(alias);
    // The alias input carries the table name here and the caller's alias is left out; EditWhere is
    // the one that passes the alias it was given.
    QVariantMap in = subject(table, field, table);
    in.insert(QStringLiteral("kind"), int(trqWhere));
    runDialog(QStringLiteral("TAddWhileDLG"), in);
}

void TQueryManagerQV::EditWhere(
    const QString& key, const QString& table, const QString& field, const QString& alias)
{
    QVariantMap in = subject(table, field, alias);
    in.insert(QStringLiteral("kind"), int(trqWhere));
    in.insert(QStringLiteral("key"), key);
    // Tells the dialog that key names the rule to edit. EditRules opens the same dialog with the
    // line index next to the key instead.
    in.insert(QStringLiteral("editByKey"), true);
    runDialog(QStringLiteral("TAddWhileDLG"), in);
}

namespace {

// What the nested IN or UNION editor is set up with, from the opening model.
QVariantMap nestedEditor(const TQueryManagerQV& m, const QString& table, const QString& field,
    const QString& mode, const QString& caption)
{
    QVariantMap in = subject(table, field, QString());
    in.insert(QStringLiteral("mode"), mode);
    in.insert(QStringLiteral("caption"), caption);
    // The importer may be null: each value read from it below then falls back to null, false or an
    // empty string, so the editor still opens.
    TImporter* imp = m.Importer;
    in.insert(QStringLiteral("importer"), QVariant::fromValue(static_cast<QObject*>(imp)));
    // A connection that is not open is passed as null. The pointer travels as void*, so the
    // receiver must cast it back to plat::Connection*, and the map does not own it.
    plat::Connection* c = imp ? imp->GetConnection() : nullptr;
    in.insert(QStringLiteral("connection"),
        QVariant::fromValue(static_cast<void*>(c && c->Connected() ? c : nullptr)));
    in.insert(QStringLiteral("tracciato"), imp ? imp->PathDatabase : QString());
    in.insert(QStringLiteral("useLocalSQL"), imp && imp->GetUseLocalSQL());
    in.insert(
        QStringLiteral("rootManager"), QVariant::fromValue(static_cast<QObject*>(m.RootManager)));
    in.insert(QStringLiteral("masterDriver"), imp ? imp->GetMasterDriver() : QString());
    in.insert(QStringLiteral("kindCode"), imp ? imp->TipoFile : QString());
    return in;
}

} // namespace

void TQueryManagerQV::AddIn(
    const QString& table, const QString& field, const QString& alias, const QString& qualified)
{
    Q_UNUSED(alias);
    Q_UNUSED(qualified);
    // The caption shows the condition being built: table ORDERS and field ID give "ORDERS.ID IN
    // ...".
    runDialog(QStringLiteral("TQueryEdiitor_dlg"),
        nestedEditor(*this, table, field, QStringLiteral("IN"),
            table + QLatin1Char('.') + field + QStringLiteral(" IN ...")));
}

void TQueryManagerQV::AddUnion(const QString& table, const QString& field)
{
    runDialog(QStringLiteral("TQueryEdiitor_dlg"),
        nestedEditor(*this, table, field, QStringLiteral("UNION"), QStringLiteral("Union ...")));
}

bool TQueryManagerQV::AddAggregate(
    const QString& table, const QString& field, const QString& alias, const QString& qualified)
{
    QVariantMap in = subject(table, field, alias);
    in.insert(QStringLiteral("qualified"), qualified);
    in.insert(QStringLiteral("kind"), int(trqAggregate));
    // The dialog's outcome goes back to the caller, who can tell a cancelled aggregate from an
    // accepted one.
    return runDialog(QStringLiteral("TFunc_sql_dlg"), in);
}

void TQueryManagerQV::AddHaving(
    const QString& table, const QString& field, const QString& alias, const QString& qualified)
{
    QVariantMap in = subject(table, field, alias);
    in.insert(QStringLiteral("qualified"), qualified);
    in.insert(QStringLiteral("kind"), int(trqHaving));
    runDialog(QStringLiteral("TAddHavingDLG"), in);
}

void TQueryManagerQV::AddAs(
    const QString& table, const QString& field, const QString& newName, const QString& alias)
{
    Q_UNUSED(alias);
    // The key comes from table and field, so giving the same field another name puts the new rule
    // in the place of the earlier one instead of adding a second.
    Rules.Replace(QueryRuleKeys::alias(table, field),
        tRuleQuery(trqAlias, table, field, newName, QString(), QString()));
    UpdateSchema(true);
}

void TQueryManagerQV::AddCasting(
    const QString& table, const QString& field, const QString& alias, const QString& qualified)
{
    Q_UNUSED(qualified);
    QVariantMap out;
    // The field's cast stays as it is until the dialog gives a new one: a cancelled dialog
    // leaves the query as it was. The alias lets the proposal qualify the field as the query
    // does.
    if (!runDialog(QStringLiteral("TCastFieldForm"), subject(table, field, alias), &out))
        return;
    const QString key = QueryRuleKeys::cast(table, field);
    // Accepting the dialog with blank text is how a cast is taken off: "  " trims to nothing and
    // the rule is removed, while any other text is stored as it came, untrimmed.
    const QString text = out.value(QStringLiteral("text")).toString();
    if (text.trimmed().isEmpty())
        Rules.Remove(key);
    else
        Rules.Replace(key, tRuleQuery(trqCast, table, field, text, QString(), QString()));
    UpdateSchema(true);
}

void TQueryManagerQV::AddParams()
{
    runDialog(QStringLiteral("TParamsAddDlg"), {});
}

QString TQueryManagerQV::Sostituzioni(const QString& sqlText)
{
    QVariantMap out;
    // A cancelled dialog returns the text unchanged and OnUpdateVar is not called, so listeners
    // hear of values only when they were confirmed.
    if (!runDialog(
            QStringLiteral("TSostituzioniDLG"), { { QStringLiteral("text"), sqlText } }, &out))
        return sqlText;
    if (OnUpdateVar)
        OnUpdateVar(this, out.value(QStringLiteral("values")).toStringList());
    // If the accepted dialog gives no text output, the caller's own text is the default, so the
    // statement is not lost.
    return out.value(QStringLiteral("text"), sqlText).toString();
}

void TQueryManagerQV::ShowLink()
{
    runDialog(QStringLiteral("TLinkTable"), {});
}

void TQueryManagerQV::EditRules(int index)
{
    const auto it = Rules.At(index);
    if (it == Rules.end())
        return;
    // A reference, not a copy: the IN branch at the end changes the operator directly in the
    // stored rule.
    tRuleQuery& r = it->second;
    if (isJoinRule(r.Kind)) {
        // Joins are edited together in the link dialog, which is not told which line was chosen.
        ShowLink();
    } else if (r.Kind == trqWhere) {
        runDialog(QStringLiteral("TAddWhileDLG"),
            { { QStringLiteral("kind"), int(trqWhere) }, { QStringLiteral("index"), index },
                { QStringLiteral("key"), it->first } });
    } else if (r.Kind == trqCalcField) {
        EditCalcField(it->first);
    } else if (r.Kind == trqAggregate) {
        QVariantMap in = subject(r.Table, r.Field, QString());
        in.insert(QStringLiteral("kind"), int(trqAggregate));
        in.insert(QStringLiteral("key"), it->first);
        runDialog(QStringLiteral("TFunc_sql_dlg"), in);
    } else if (r.Kind == trqCast) {
        // The rule holds the table's name but not the alias the query gives it, so that is looked
        // up among the table windows; it stays empty when no window has this table.
        QString alias;
        for (const auto& w : FormTable)
            if (w->TableName == r.Table)
                alias = w->AliasName;
        // AddCasting takes its names by reference and may remove or replace this very rule, so it
        // gets copies that outlive the entry r refers to.
        const QString table = r.Table;
        const QString field = r.Field;
        AddCasting(table, field, alias, alias + QLatin1Char('.') + field);
    } else if (r.Kind == trqIn) {
        // An IN rule has no dialog here: choosing its line flips the operator. "NOT" becomes
        // "AND", and anything else, an empty operator included, becomes "NOT". The steps below
        // then refresh the list and ask for new query text.
        r.Op = r.Op == QLatin1String("NOT") ? QStringLiteral("AND") : QStringLiteral("NOT");
        FSchemaChange = true;
        rebuildRuleList();
        if (OnForceUpdateTextQuery)
            OnForceUpdateTextQuery(this);
    }
}

bool TQueryManagerQV::DeleteRulesAttiva()
{
    // An index below zero means that no line is selected, and nothing is deleted.
    if (!ListRuleSQL || ListRuleSQL->ItemIndex() < 0)
        return false;
    return DeleteRule(ListRuleSQL->ItemIndex());
}

bool TQueryManagerQV::DeleteRule(int index)
{
    const auto it = Rules.At(index);
    if (it == Rules.end())
        return false;
    // Key and rule are copied because both are needed while the user is being asked and in the
    // database call, without depending on the map entry staying in place.
    const QString key = it->first;
    const tRuleQuery rule = it->second;
    if (DisegnoSchema == qtIntegra && Importer) {
        // The constraint goes from the live database: only when the user says so. A run
        // nobody watches (or a script without an answer) says No.
        plat::Ui::Answer answer = plat::Ui::Answer::No;
        try {
            answer = plat::Ui::instance().confirm(
                plat::txt("TQueryManagerQV_DropForeignKey",
                    "Eliminare dal database il vincolo %1 della tabella %2?")
                    .arg(key, rule.Table),
                plat::Ui::Answer::No);
        } catch (const plat::Error&) {
            answer = plat::Ui::Answer::No;
        }
        if (answer != plat::Ui::Answer::Yes)
            return false;
        // Thrown before the rule is removed, so the list goes on showing a constraint that is
        // still in the database.
        if (!Importer->ImportInfo)
            throw plat::Error(plat::txt("TQueryManagerQV_NoInspector",
                "L'origine non ha un ispettore del database: il vincolo %1 non è stato eliminato")
                                  .arg(key));
        // The database comes first: if dropping the constraint throws, Rules.Remove is not reached
        // and the model still matches the database. The rule's key serves as the constraint's
        // name.
        Importer->ImportInfo->DeleteForegeinKey(rule.Table, key);
    }
    Rules.Remove(key);
    UpdateSchema(DisegnoSchema != qtIntegra);
    InvalidateSchema();
    if (OnForceUpdateTextQuery)
        OnForceUpdateTextQuery(this);
    return true;
}

bool TQueryManagerQV::ListRuleSQLEndDrag(QObject* target)
{
    if (!isRecycleBin(target))
        return false;
    return DeleteRulesAttiva();
}

bool TQueryManagerQV::ListRuleSQLDragOver(QObject* source)
{
    // The test is on the object being dragged over the list, whereas ListRuleSQLEndDrag tests
    // where a dragged line was dropped.
    return isRecycleBin(source);
}

void TQueryManagerQV::UpdateRules(const QString& oldTable, const QString& newTable,
    const QString& oldField, const QString& newField)
{
    // An empty old field stops the whole update, the table's new name included. To rename just a
    // table, pass the same non-empty field name as old and new.
    if (oldField.isEmpty())
        return;
    const bool fieldRenamed = oldField != newField;
    // Both sides of a rule are tested separately, so a join of a table with itself follows on
    // both. A field is renamed only on a side whose table matches: renaming A.X to B.Y leaves C.X
    // alone.
    for (auto& [key, r] : Rules) {
        Q_UNUSED(key);
        if (r.Table == oldTable) {
            r.Table = newTable;
            if (fieldRenamed && r.Field == oldField)
                r.Field = newField;
        }
        if (r.Table2 == oldTable) {
            r.Table2 = newTable;
            if (fieldRenamed && r.Field2 == oldField)
                r.Field2 = newField;
        }
    }
    // SQL generation finds a field's alias and cast by their keys, which name table and
    // field: they follow the new names, so the rules stay in the query.
    std::vector<std::pair<QString, tRuleQuery>> rekeyed;
    // Rules whose key changes are taken out here and put back after the loop; inserting them
    // during the walk could make it meet a moved rule again.
    for (auto it = Rules.begin(); it != Rules.end();) {
        const tRuleQuery& r = it->second;
        // For kinds other than alias and cast the wanted key is the present one, so they stay
        // where they are.
        const QString want = r.Kind == trqAlias ? QueryRuleKeys::alias(r.Table, r.Field)
            : r.Kind == trqCast                 ? QueryRuleKeys::cast(r.Table, r.Field)
                                                : it->first;
        if (want == it->first) {
            ++it;
            continue;
        }
        // Copied before the erase, since r refers into the entry that goes. The Key member gets
        // the plain "B.Y" form, while the map key is the one built by QueryRuleKeys.
        tRuleQuery moved = r;
        moved.Key = r.Table + QLatin1Char('.') + r.Field;
        rekeyed.emplace_back(want, moved);
        it = Rules.erase(it);
    }
    for (const auto& [key, r] : rekeyed)
        Rules.Replace(key, r);
    FSchemaChange = true;
    rebuildRuleList();
}

bool TQueryManagerQV::CheckValidSchema(int& reason) const
{
    // With the check switched off any schema passes, and reason is left as the caller set it.
    if (!CheckValidateSchema)
        return true;
    int counted = 0;
    bool unlinked = false;
    for (size_t i = 0; i < FormTable.size() && !unlinked; ++i) {
        const TTableFieldsDlgCore& w = *FormTable[i];
        // A support table counts as it is, ticked fields or not, and is not tested for a link.
        if (w.IsSupport) {
            ++counted;
        } else if (i == 0) {
            // The first table is not tested for a link either, but it counts only with something
            // ticked. With ORDERS unticked and a linked, ticked CUSTOMERS the count is 1, which is
            // enough.
            counted += w.IsChecked() ? 1 : 0;
        } else if (!CheckValidSchema(w) || !AsRelation(w)) {
            // A rule other than a join (a condition, a rename) names a table that no FROM or
            // JOIN would introduce.
            unlinked = true;
        } else if (w.IsChecked()) {
            ++counted;
        }
    }
    bool ok = true;
    // Reason 0, tables not linked, goes before reason 1, nothing chosen to select. A calculated
    // field, a HAVING or an aggregate makes up for a count of zero.
    if (unlinked || !JoinsMeet()) {
        ok = false;
        reason = 0;
    } else if (counted == 0
        && !(Rules.HasKind(trqCalcField) || Rules.HasKind(trqHaving)
            || Rules.HasKind(trqAggregate))) {
        ok = false;
        reason = 1;
    }
    // Local SQL with an IN or UNION rule overrides either failure. The reason may already be set
    // by then, so callers should read it only when the result is false, as ExecuteSQL does.
    if (!ok && UseLocalSQL && (Rules.HasKind(trqIn) || Rules.HasKind(trqUnion)))
        ok = true;
    return ok;
}

void TQueryManagerQV::ClearRules(QTRules mode)
{
    // The mode has no effect: what is cleared depends on DisegnoSchema. Outside qtQuery no rule is
    // removed here and CreateRules is the only step.
    Q_UNUSED(mode);
    if (DisegnoSchema == qtQuery) {
        Rules.RemoveIf([](const tRuleQuery& r) { return isQueryRule(r.Kind); });
        FSchemaChange = true;
        // Line i of the list stands for rule i: the list follows the map.
        rebuildRuleList();
    }
    CreateRules(true);
}
