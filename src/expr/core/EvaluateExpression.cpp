/*
 * Offers the expression parser as plain functions: an evaluation builds a parser, runs it once and
 * hands back value, code and position, and two helpers turn codes into messages and fold names to
 * upper case.
 */
#include "expr/core/EvaluateExpression.h"

#include "expr/core/ExpressionParser.h"

double EvaluateExpression(const QString& formula, int& code, int& pos)
{
    // A new parser each time, because Run does not reset the position and flags it works on.
    ExpressionParser parser(formula);
    return parser.Run(code, pos);
}

ExpressionResult EvaluateExpression(const QString& formula)
{
    ExpressionResult result;
    result.value = EvaluateExpression(formula, result.code, result.position);
    return result;
}

QString ExpressionResult::errorText() const
{
    return ExpressionErrorText(code);
}

QString ExpressionErrorText(int code)
{
    switch (code) {
    case ExprNoError:
        return QStringLiteral(" No error ");
    case ExprIllegalCharacter:
        return QStringLiteral(" Illegal character");
    case ExprIncorrectSyntax:
        return QStringLiteral(" Incorrect syntax");
    case ExprParenthesis:
        return QStringLiteral(" Illegal or missing parenthese");
    case ExprRealFormat:
        return QStringLiteral(" Incorrect real format");
    case ExprIllegalFunction:
        return QStringLiteral(" Illegal function");
    case ExprUndefined:
        return QStringLiteral(" Result is undefined");
    case ExprTooLarge:
        return QStringLiteral(" Result is too large");
    case ExprComplex:
        return QStringLiteral(" Result is complex");
    case ExprDivisionByZero:
        return QStringLiteral(" Division by zero");
    case ExprTooDeep:
        return QStringLiteral(" Expression nested too deeply");
    default:
        return QString();
    }
}

QString ExpressionUpperCase(const QString& text)
{
    // Changes characters one for one, so the length stays the same and error positions fit the
    // caller's text. QString::toUpper would turn a German sharp s into SS and shift every later
    // position.
    QString upper = text;
    for (QChar& c : upper) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return upper;
}
