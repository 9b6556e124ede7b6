/*
 * Builds and reads formula rules, leaving the "apply if" condition to PageCondition for both its
 * stored value and its checks on loading.
 */
#include "rules/core/TRegoleAvFormulaCore.h"

#include "project/core/ValueRuleParams.h"

namespace regoleav {

QString fieldReference(bool origin, const QString& field)
{
    return (origin ? QStringLiteral("org.(") : QStringLiteral("dest.(")) + field + u')';
}

// The blank is added even when formula is empty: field NAME then gives " org.(NAME)".
QString appendReference(const QString& formula, bool origin, const QString& field)
{
    return formula + u' ' + fieldReference(origin, field);
}

tRegola buildFormula(const FormulaEntries& e, const QString& destination, plat::TColor colour,
    const plat::FormatSettings& storage)
{
    ruleparams::FormulaParams p;
    p.formula = e.formula;
    p.hasCondition = true;
    // The condition is written even when applyIf is off, so the page's choice is still there on
    // reopening.
    p.applyIf = e.applyIf;
    p.conditionField = e.conditionField;
    p.page = e.condition.page;
    p.condition = e.condition.condition();
    p.value = e.condition.value(storage);
    return tRegola(kindNumber(RuleKind::Formula), QStringLiteral(" "), destination, p.encode(),
        colour, QStringLiteral("Tahoma"), true);
}

FormulaEntries loadFormula(const tRegola& rule, const plat::FormatSettings& storage)
{
    const ruleparams::FormulaParams p = ruleparams::FormulaParams::decode(rule.Parametri);
    FormulaEntries e;
    e.formula = p.formula;
    // Without a stored condition the entries keep their defaults: applyIf off and an empty text
    // condition.
    if (!p.hasCondition)
        return e;
    e.applyIf = p.applyIf;
    e.conditionField = p.conditionField;
    e.condition.set(p.page, p.condition, p.value, storage);
    return e;
}

} // namespace regoleav
