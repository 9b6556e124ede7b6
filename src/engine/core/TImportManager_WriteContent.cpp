// The content rule (kind 4): a condition on an origin or destination field chooses between
// two values for the destination field.

#include "engine/core/RuleWriter.h"
#include "engine/core/WriterRecord.h"
#include "project/core/DecodedParams.h"
#include "project/core/TImportManager.h"

#include "project/core/ValueRuleParams.h"

#include "platform/db/DataSet.h"
#include "platform/db/DataSetExpression.h"
#include "platform/db/Field.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/TextMarks.h"
#include "platform/rtl/Tokens.h"

#include <QDateTime>

namespace wr = writerrecord;

namespace {

// The text of every prefix + name + ")" of value, through read (the field's text, or a
// formula's literal).
QString replaceRefs(
    QString value, const QString& prefix, const std::function<QString(const QString&)>& read)
{
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = value.indexOf(prefix, from);
        if (at < 0)
            return value;
        const qsizetype close = value.indexOf(QLatin1Char(')'), at + prefix.size());
        // A reference that is never closed stays in the value as plain text, and the search ends
        // there.
        if (close < 0)
            return value;
        const QString text = read(value.mid(at + prefix.size(), close - at - prefix.size()));
        value.replace(at, close + 1 - at, text);
        // The search resumes after the inserted text, so a field whose text happens to contain the
        // prefix is not expanded a second time and cannot cause an endless loop.
        from = at + text.size();
    }
}

// A field's value as a literal of the expression syntax, so that a value is read as that
// value and never as part of the expression.
QString literal(const plat::Field& f)
{
    if (f.IsNull())
        return QStringLiteral("NULL");
    const int c = ProjectLink::GetTipoCampo(f);
    if (c == 1 || c == 5) {
        // Seventeen significant digits are enough to read back the same double. The brackets
        // around a negative keep an expression well formed: 5-dest.(X) with X at -2 becomes
        // 5-(-2), not 5--2.
        const QString n = QString::number(f.AsFloat(), 'g', 17);
        return f.AsFloat() < 0 ? QLatin1Char('(') + n + QLatin1Char(')') : n;
    }
    // Categories other than numbers, dates included, become quoted text. Quotes inside are
    // doubled, so O'Neil is written 'O''Neil' and cannot end the literal early.
    QString s = f.AsString();
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

// The two bounds of "a<=b": the first two runs of characters other than "<" and "=".
bool bounds(const QString& token, QString& low, QString& high)
{
    const QStringList parts = plat::tokensAny(token, QStringLiteral("<="));
    if (parts.size() < 2)
        return false;
    low = parts[0];
    high = parts[1];
    return true;
}

// -1 a < b, 0 equal, 1 a > b: numbers as numbers, dates as dates, texts as texts.
int compareFields(const plat::Field& a, const plat::Field& b)
{
    const int ca = ProjectLink::GetTipoCampo(a);
    const int cb = ProjectLink::GetTipoCampo(b);
    auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    if ((ca == 1 || ca == 5) && (cb == 1 || cb == 5))
        return sign(a.AsFloat(), b.AsFloat());
    if (ca == 2 && cb == 2)
        return sign(a.AsDateTime(), b.AsDateTime());
    return sign(a.AsString(), b.AsString());
}

} // namespace

// Decodes the parameters, lets the selector pick one test, then writes the first value if the test
// holds and the second if not. A field name that either data set does not know ends the rule
// silently, before anything is decoded.
void RuleWriter::WriteRegolaContenuto(
    const QString& origine, const QString& destinazione, const QString& parametri)
{
    plat::DataSet* org = wr::origin(*this);
    plat::DataSet* dest = wr::destination(*this);
    if (!org->FindField(origine) || !dest->FindField(destinazione))
        return;
    const auto p = ruleparams::decodedParams<ruleparams::ContentConditionParams>(parametri);
    // The condition tests read a condition as its token ("~" and its index, or a text).
    const QString condition = p.condition.encode();
    const bool anywhere = p.anywhere;
    const bool ignoreElse = p.ignoreElse;
    const bool hasSelector = p.hasSelector;
    // A rule without a selector is treated exactly like one with selector -1: both take the
    // general content test on the origin field.
    const int selector = hasSelector ? p.selector : -1;
    const QString& operand = p.operand;
    const bool onDest = p.examineDestination;
    const QString& destTested = p.examinedField;

    auto typed
        = [&](int sel, const QString& op, const QString& field, QString cond, bool destination) {
              switch (sel) {
              case 0:
                  return destination ? VerificaStringaCampoDest(op, field, cond, dest)
                                     : VerificaStringaCampoOrigine(op, field, cond);
              case 1:
                  return destination ? VerificaDataCampoDest(op, field, cond, dest)
                                     : VerificaDataCampoOrigine(op, field, cond);
              case 2:
                  return destination ? VerificaNumeriCampoDest(op, field, cond, dest)
                                     : VerificaNumeriCampoOrigine(op, field, cond);
              case 3:
                  return destination ? VerificaBoolCampoDest(op, field, cond, dest)
                                     : VerificaBoolCampoOrigine(op, field, cond);
              default:
                  return false;
              }
          };
    // A range is two single tests on the same field, and both must hold: "10<=20" tests 10 with
    // condition ~6 and 20 with ~7. Selector 4 uses the date tests and 5 the number tests. An
    // operand without two bounds never holds.
    auto range = [&](int sel, const QString& op, const QString& field, bool destination) {
        QString low, high;
        if (!bounds(op, low, high))
            return false;
        const int test = sel == 4 ? 1 : 2;
        return typed(test, low, field, QStringLiteral("~6"), destination)
            && typed(test, high, field, QStringLiteral("~7"), destination);
    };
    // The extra condition always looks at an origin field. It counts as met when it is absent or
    // its selector is outside 0 to 5, so it can only block a write when it is fully given.
    auto onlyIf = [&] {
        if (!p.hasOnlyIf)
            return true;
        const QString& field = p.onlyIfField;
        const int sel = p.onlyIfSelector;
        if (sel >= 0 && sel <= 3)
            return typed(sel, p.onlyIfOperand, field, p.onlyIfCondition.encode(), false);
        if (sel == 4 || sel == 5)
            return range(sel, p.onlyIfOperand, field, false);
        return true;
    };
    auto apply = [&](const ruleparams::RuleValue& chosen) {
        // The prefix marks the text as a field name for WriteFieldDest, which takes the first
        // character off again.
        QString value = chosen.field ? plat::marks::FieldPrefix + chosen.text : chosen.text;
        if (chosen.expression) {
            // References in a formula become the origin's own fields and the destination's
            // values as literals: a field's text never becomes part of the expression.
            QString expr = value;
            // The order matters: origin references are replaced first, so a destination text that
            // contains "org.(" is already a quoted literal and is not taken for a reference.
            expr = replaceRefs(expr, QStringLiteral("org.("), [&](const QString& name) {
                return QLatin1Char('[') + org->FieldByName(name)->FieldName() + QLatin1Char(']');
            });
            expr = replaceRefs(expr, QStringLiteral("dest.("),
                [&](const QString& name) { return literal(*dest->FieldByName(name)); });
            // The cache is made with the first formula and kept in rec, so later formulas of the
            // same writer share it.
            if (!rec.expressions)
                rec.expressions = std::make_shared<plat::DataSetExpressionCache>();
            // The expression runs on the origin record alone, which is why destination values had
            // to be put in as literals. The result is stored as a variant, without the text checks
            // of WriteValDest.
            dest->FieldByName(destinazione)
                ->setAsVariant(rec.expressions->get(expr, *org).evaluate());
            return;
        }
        auto text = [](plat::DataSet* ds) {
            return [ds](const QString& name) {
                const plat::Field* f = ds->FieldByName(name);
                // A null field adds nothing to the composed text.
                return f->IsNull() ? QString() : f->AsString();
            };
        };
        value = replaceRefs(value, QStringLiteral("org.("), text(org));
        value = replaceRefs(value, QStringLiteral("dest.("), text(dest));
        if (chosen.field) {
            WriteFieldDest(destinazione, value);
            return;
        }
        WriteValDest(destinazione, value);
    };

    try {
        bool holds = false;
        if (!hasSelector || selector == -1) {
            QString cond = condition;
            bool any = anywhere;
            holds = VerificaContenutoCampoOrigine(origine, cond, any);
        } else if (selector >= 0 && selector <= 3) {
            holds = typed(selector, operand, onDest ? destTested : origine, condition, onDest);
            if (holds && p.onlyIf)
                holds = onlyIf();
        } else if (selector == 4 || selector == 5) {
            holds = range(selector, operand, onDest ? destTested : origine, onDest);
        } else if (selector <= -9) {
            // Here the operand is the name of a second origin field, not a value.
            const plat::Field* a = org->FieldByName(origine);
            const plat::Field* b = org->FieldByName(operand);
            // A null or empty first field never holds, not even for "different", so the second
            // value applies.
            if (!a->IsNull() && !a->AsString().isEmpty()) {
                const int op = -selector;
                if (b->IsNull()) {
                    // Nothing compares with a missing value but "different".
                    holds = op == 17;
                } else {
                    const int c = compareFields(*a, *b);
                    // The negated selector is the operator: 14 equal, 15 at least, 16 at most, 17
                    // different. With selector -15, 5 against 3 gives c = 1 and holds. Numbers 9
                    // to 13 match nothing, so the test fails.
                    holds = (op == 14 && c == 0) || (op == 15 && c >= 0) || (op == 16 && c <= 0)
                        || (op == 17 && c != 0);
                }
            }
        }
        // A selector that no branch handles leaves holds false and so leads to the second value.
        // With ignoreElse set, a failed test leaves the destination field as it was.
        if (holds)
            apply(p.value);
        else if (!ignoreElse)
            apply(p.elseValue);
    } catch (const plat::Error& e) {
        // The rule's field names the failure; the cause stays beside it.
        throw plat::Error(origine + QStringLiteral(": ") + e.message());
    }
}
