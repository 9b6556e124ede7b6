// The formula rule (kind 20): an arithmetic formula over field values of the current records,
// evaluated by the expression evaluator, the result written into a destination field.

#include "engine/core/RuleWriter.h"
#include "engine/core/WriterRecord.h"
#include "platform/ui/LangText.h"
#include "project/core/DecodedParams.h"
#include "project/core/TImportManager.h"

#include "project/core/ValueRuleParams.h"

#include "expr/core/EvaluateExpression.h"
#include "expr/core/ExpressionValues.h"
#include "expr/core/TEditExpCore.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/Error.h"
#include "platform/ui/Lang.h"

namespace wr = writerrecord;

namespace {

// Replaces every prefix + name + ")" of formula by the value of that field of ds, as a value
// (a negative value or one next to digits goes in brackets). False, with reason set, when a
// reference has no closing bracket or a value is not finite.
bool substitute(QString& formula, const QString& prefix, plat::DataSet& ds, const RuleWriter& w,
    QString& reason)
{
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = formula.indexOf(prefix, from);
        if (at < 0)
            return true;
        const qsizetype close = formula.indexOf(QLatin1Char(')'), at + prefix.size());
        if (close < 0) {
            reason = formula.mid(at);
            return false;
        }
        const QString name = formula.mid(at + prefix.size(), close - at - prefix.size());
        const double value = w.pm.GetValore(*ds.FieldByName(name));
        const int inserted
            = SubstituteExpressionValue(formula, int(at), int(close + 1 - at), value);
        if (inserted < 0) {
            reason = prefix + name + QLatin1Char(')');
            return false;
        }
        // Go on after the value: what was put in is a number and is not read again.
        from = at + inserted;
    }
}

} // namespace

QString RuleWriter::CheckCampo(QString text, bool& origin)
{
    const QString org = QStringLiteral("org.(");
    const QString dest = QStringLiteral("dest.(");
    if (const qsizetype p = text.indexOf(org); p >= 0) {
        text.remove(p, org.size());
        origin = true;
    } else if (const qsizetype q = text.indexOf(dest); q >= 0) {
        text.remove(q, dest.size());
        origin = false;
    } else {
        return QString();
    }
    const qsizetype close = text.indexOf(QLatin1Char(')'));
    return close < 0 ? text : text.left(close);
}

void RuleWriter::FixFormula(QString& formula)
{
    formula.replace(QLatin1Char(','), QLatin1Char('.'));
}

void TImportManager::OnHideAvanzato(QObject*)
{
    if (OnRestoreStateChange)
        OnRestoreStateChange(this);
}

void RuleWriter::WriteRegolaFormula(
    const QString&, const QString& destinazione, const QString& parametri)
{
    const auto p = ruleparams::decodedParams<ruleparams::FormulaParams>(parametri);
    QString formula = p.formula;
    if (p.applyIf) {
        const QString& ref = p.conditionField;
        if (!ref.isEmpty()) {
            bool origin = true;
            QString field = CheckCampo(ref, origin);
            if (field.isEmpty())
                field = ref; // a bare name: a field of the origin record
            // The condition in the accept rule's layout.
            ruleparams::AcceptParams test;
            test.page = p.page;
            test.condition = p.condition;
            test.value = p.value;
            const QString cond = test.encode();
            // The accept rule's test alone: a condition that does not hold only skips the
            // formula, it neither logs a discarded record nor copies it anywhere.
            plat::DataSet* org = wr::origin(*this);
            plat::DataSet* dest = wr::destination(*this);
            if (!CheckAccettaRules(
                    origin ? org : dest, origin ? dest : org, field, field, cond, !origin))
                return;
        }
    }
    QString reason;
    bool ok = substitute(formula, QStringLiteral("org.("), *wr::origin(*this), *this, reason)
        && substitute(formula, QStringLiteral("dest.("), *wr::destination(*this), *this, reason);
    double value = 0;
    if (ok) {
        FixFormula(formula);
        if (pm.EditExpression) {
            pm.EditExpression->SetText(formula);
            value = pm.EditExpression->Value();
            ok = !pm.EditExpression->Error();
            if (!ok)
                reason = pm.EditExpression->GetError().trimmed();
            pm.EditExpression->Clear();
        } else {
            const ExpressionResult r = EvaluateExpression(formula);
            value = r.value;
            ok = r.ok();
            if (!ok)
                reason = r.errorText().trimmed();
        }
    }
    if (!ok) {
        // A formula that does not evaluate writes nothing rather than a 0 that reads as a
        // result; the log says which formula and why.
        LogValueLine(QStringLiteral("[E53]"),
            formula + QStringLiteral(" (") + reason + QLatin1Char(')'),
            plat::txt("IDS_FORMERR", "Formula non calcolabile"));
        return;
    }
    plat::Field* f = wr::destination(*this)->FieldByName(destinazione);
    try {
        f->setAsVariant(QVariant(value));
    } catch (const plat::ConvertError&) {
        RefuseValue(QStringLiteral("[E51]"), QString::number(value, 'g', 15), f->FieldName(),
            plat::txt("IDS_IM23N", "Numero non valido"));
    }
}
