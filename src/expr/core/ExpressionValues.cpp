/*
 * Reads a text as a finite number and writes such a number back into a formula.
 * SubstituteExpressionValue formats the value first, then looks past blanks at the characters on
 * both sides of the range to decide on brackets. Reading and writing share one fixed set of format
 * settings, so the text written does not depend on the user's separator.
 */
#include "expr/core/ExpressionValues.h"

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/NumberUtils.h"

#include <cmath>

namespace {

const plat::FormatSettings& valuePointSettings()
{
    static const plat::FormatSettings fs = plat::FormatSettings::invariant();
    return fs;
}

QChar nearestBefore(const QString& text, int index)
{
    for (int i = index - 1; i >= 0; --i) {
        if (text[i] != QLatin1Char(' '))
            return text[i];
    }
    return QChar();
}

QChar nearestAfter(const QString& text, int index)
{
    for (int i = index; i < text.size(); ++i) {
        if (text[i] != QLatin1Char(' '))
            return text[i];
    }
    return QChar();
}

} // namespace

bool ExpressionNumber(const QString& text, double& value)
{
    double v = 0;
    // The user's settings are tried only after the fixed ones fail, so a text that both could read
    // keeps its decimal-point meaning.
    if (!plat::TryStrToFloat(text, v, valuePointSettings())
        && !plat::TryStrToFloat(text, v, plat::formatSettings()))
        return false;
    if (!std::isfinite(v))
        return false;
    value = v;
    return true;
}

QString ExpressionNumberText(double value)
{
    if (value == 0)
        value = 0; // no "-0"
    return plat::FloatToStr(value, valuePointSettings());
}

int SubstituteExpressionValue(QString& formula, int from, int length, double value)
{
    if (!std::isfinite(value) || from < 0 || length < 0 || from + length > formula.size())
        return -1;
    QString number = ExpressionNumberText(value);
    const QChar before = nearestBefore(formula, from);
    const QChar after = nearestAfter(formula, from + length);
    // A null neighbour means the formula begins or ends there. In "2[A]" with A = 3 the digit
    // before the reference is not free, so the result is 2(3), not 23.
    const bool freeBefore = before.isNull() || QStringLiteral("+-*/^([{").contains(before);
    const bool freeAfter = after.isNull() || QStringLiteral("+-*/^)]}!").contains(after);
    if (number.startsWith(QLatin1Char('-')) || !freeBefore || !freeAfter)
        number = QLatin1Char('(') + number + QLatin1Char(')');
    formula.replace(from, length, number);
    return int(number.size());
}
