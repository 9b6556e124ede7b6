/*
 * Writes the condition chosen in the HAVING dialog into the live query model, where it can be
 * tried and taken back. Save and Test both go through Store, which puts the rule in the map by way
 * of m_trial and refreshes the model. Leave undoes the trial unless Saved was set.
 */
#include "query/core/TAddHavingDLGCore.h"

#include "query/core/TQueryManagerQV.h"
#include "query/core/WhereConditionText.h"

TAddHavingDLGCore::TAddHavingDLGCore(TQueryManagerQV& model, const QVariantMap& request)
    : QueryManagerQV(model)
    , FieldName(request.value(QStringLiteral("field")).toString())
    , TableName(request.value(QStringLiteral("table")).toString())
    , TableAlias(request.value(QStringLiteral("alias")).toString())
    , Expression(request.value(QStringLiteral("qualified")).toString())
{
}

QString TAddHavingDLGCore::ValueSQL(
    const QString& typed, const TQueryManagerQV& dialect, const plat::FormatSettings& fs)
{
    QString number;
    if (WhereCondition::SqlNumber(typed, fs, number))
        return number;
    // The typed text passes through the model's FixValueSQL before the quotes go round it: abc
    // becomes 'abc', while a number has already returned bare.
    return QLatin1Char('\'') + dialect.FixValueSQL(typed) + QLatin1Char('\'');
}

void TAddHavingDLGCore::Store(const Choice& c)
{
    tRuleQuery rule(trqHaving, TableName, FieldName, c.expr, c.op, QString());
    rule.Fn = c.fn;
    rule.Val = ValueSQL(c.value, QueryManagerQV, plat::formatSettings());
    m_trial.Put(QueryManagerQV.Rules, QueryRuleKeys::having(TableName, FieldName, c.fn), rule);
    QueryManagerQV.UpdateSchema(true);
}

bool TAddHavingDLGCore::Save(const Choice& c)
{
    // Refused before Saved is set, so that Leave still takes back a rule stored by an earlier
    // test.
    if (c.expr.isEmpty())
        return false;
    Saved = true;
    Store(c);
    return true;
}

bool TAddHavingDLGCore::Test(const Choice& c, QObject* sender)
{
    if (c.expr.isEmpty())
        return false;
    Store(c);
    if (QueryManagerQV.OnForceUpdateQuery)
        QueryManagerQV.OnForceUpdateQuery(sender);
    return true;
}

void TAddHavingDLGCore::Leave()
{
    if (Saved)
        return;
    m_trial.Undo(QueryManagerQV.Rules);
    QueryManagerQV.UpdateSchema(true);
    QueryManagerQV.ShowSchema();
}
