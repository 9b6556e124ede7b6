/*
 * Holds the state behind the WHERE dialog and writes its condition into the query model. The
 * constructor reads the mode, key and field from the request; the table and field queries and
 * BaseInputs then serve the condition builder from that state. Save and Test go through store,
 * which puts one rule under Key by way of m_trial and refreshes the model. Leave undoes the trial
 * unless Saved was set.
 */
#include "query/core/TAddWhileDLGCore.h"

#include "query/core/TGeneric.h"
#include "query/core/TQueryManagerQV.h"
#include "query/core/TTableFieldsDlgCore.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

#include <QObject>

TAddWhileDLGCore::TAddWhileDLGCore(TQueryManagerQV& model, const QVariantMap& request)
    : QueryManagerQV(model)
{
    const auto text = [&](const char* name) {
        return request.value(QString::fromLatin1(name)).toString();
    };
    if (request.contains(QStringLiteral("index"))) {
        mode = Mode::RuleList;
        RuleIndex = request.value(QStringLiteral("index")).toInt();
        Key = text("key");
        // Without a key in the request, the line's position in the map gives it; a position with
        // no rule leaves Key empty.
        if (Key.isEmpty()) {
            const auto it = model.Rules.At(RuleIndex);
            if (it != model.Rules.end())
                Key = it->first;
        }
        if (const tRuleQuery* r = model.Rules.Find(Key)) {
            // A copy, because storing under the same key changes the rule in the map while store
            // needs the text and parameters as first found.
            m_listed = *r;
            m_hasListed = true;
            // The rule's own field: a parameter added here is told by it, as the dialog's
            // other modes tell it.
            FieldName = r->Field;
            TableName = r->Table;
        }
        return;
    }
    FieldName = text("field");
    TableName = text("table");
    TableAlias = text("alias");
    if (request.value(QStringLiteral("editByKey")).toBool()) {
        mode = Mode::Field;
        Key = text("key");
    } else {
        Key = NewKey(FieldName);
    }
}

QStringList TAddWhileDLGCore::TableNames() const
{
    QStringList names;
    for (const auto& s : QueryManagerQV.GetQueryList())
        names << s->FixTableName(s->GetTableName(QueryManagerQV.UseLocalSQL));
    return names;
}

// Tries the window with the field's table name, then the active window, then the first one; -1
// means there are no windows. With several windows on one table the first match wins.
int TAddWhileDLGCore::OwnTable() const
{
    const auto& windows = QueryManagerQV.GetFormTable();
    for (size_t i = 0; i < windows.size(); ++i)
        if (windows[i]->TableName == TableName)
            return int(i);
    const int active = QueryManagerQV.ActiveWin;
    return active >= 0 && active < int(windows.size()) ? active : (windows.empty() ? -1 : 0);
}

QStringList TAddWhileDLGCore::FieldsOf(int table) const
{
    QStringList names;
    const auto& sources = QueryManagerQV.GetQueryList();
    if (table < 0 || table >= int(sources.size()))
        return names;
    if (const plat::DataSet* ds = sources[size_t(table)]->GetDataSet())
        for (const plat::Field* f : ds->Fields())
            names << f->FieldName();
    names.sort();
    return names;
}

plat::DataSet* TAddWhileDLGCore::ownDataSet() const
{
    const int i = OwnTable();
    const auto& sources = QueryManagerQV.GetQueryList();
    // The position found among the windows is used in the query list, so both lists must keep the
    // same order.
    return i >= 0 && i < int(sources.size()) ? sources[size_t(i)]->GetDataSet() : nullptr;
}

int TAddWhileDLGCore::FieldClass() const
{
    const plat::DataSet* ds = ownDataSet();
    const plat::Field* f = ds ? ds->FindField(FieldName) : nullptr;
    return f ? TQueryManagerQV::GetTipoCampo(*f) : WhereCondition::ClassText;
}

WhereCondition::Inputs TAddWhileDLGCore::BaseInputs() const
{
    WhereCondition::Inputs in;
    in.field = FieldName;
    // The window's alias qualifies the field only where the query's text uses aliases;
    // otherwise the table's own name does (the alias view turns it into the alias).
    const bool alias = QueryManagerQV.UseAliasQuery && !TableAlias.isEmpty();
    in.qualifier = alias ? TableAlias : TableName;
    // An alias equal to the table's name is not flagged: with alias C on table CUSTOMERS the flag
    // is true, with alias CUSTOMERS it is false.
    in.qualifierIsAlias = alias && TableAlias != TableName;
    in.fieldClass = FieldClass();
    in.castType = CastType;
    return in;
}

void TAddWhileDLGCore::store(const Choice& c)
{
    tRuleQuery rule;
    if (mode == Mode::RuleList) {
        if (!m_hasListed)
            return;
        // Starting from the copy on each store keeps a repeated test from adding the same
        // parameter twice, and keeps the parts of the rule the dialog does not change.
        rule = m_listed;
        rule.Expr = c.expr;
        rule.Op = c.op;
        if (c.parameter && !c.paramName.isEmpty()) {
            // Val lists the fields and Fn the parameter names, separated by semicolons and matched
            // by position. A rule with Val "CITY" and Fn "P1" that gains P2 for the field CITY
            // becomes "CITY;CITY" and "P1;P2".
            if (rule.Val.isEmpty() && rule.Fn.isEmpty()) {
                rule.Val = FieldName;
                rule.Fn = c.paramName;
            } else {
                rule.Val += QLatin1Char(';') + FieldName;
                rule.Fn += QLatin1Char(';') + c.paramName;
            }
        }
    } else {
        // Composed from nothing, so in field mode the parameters of the rule under the key are not
        // carried over.
        rule = tRuleQuery(trqWhere, TableName, FieldName, c.expr, c.op, QString());
        if (c.parameter) {
            rule.Val = FieldName;
            rule.Fn = c.paramName;
        }
    }
    m_trial.Put(QueryManagerQV.Rules, Key, rule);
    QueryManagerQV.UpdateSchema(true);
}

bool TAddWhileDLGCore::Save(const Choice& c)
{
    // The rule list accepts an empty text here, whereas Test refuses it in every mode.
    if (mode != Mode::RuleList && c.expr.isEmpty())
        return false;
    store(c);
    Saved = true;
    return true;
}

bool TAddWhileDLGCore::Test(const Choice& c, QObject* sender)
{
    if (c.expr.isEmpty())
        return false;
    // Stored first, since the query run by the callback is to include the new condition.
    store(c);
    if (QueryManagerQV.OnForceUpdateQuery)
        QueryManagerQV.OnForceUpdateQuery(sender);
    return true;
}

void TAddWhileDLGCore::Leave()
{
    if (Saved)
        return;
    m_trial.Undo(QueryManagerQV.Rules);
    QueryManagerQV.UpdateSchema(true);
    QueryManagerQV.ShowSchema();
}
