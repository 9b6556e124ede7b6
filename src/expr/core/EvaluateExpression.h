#pragma once
// The arithmetic evaluator of the expression edit and of the formula rule.
//
// A formula such as 2PI(R^2) or SQRT(16)/3! is read by recursive descent: the operators
// + - * / ^ (power, left to right: 2^3^2 is 64), a leading sign on the whole expression
// (-2^2 is -4) and a "-" in front of any factor (2*-3, 2^-1), brackets of any of the three
// kinds that need not match in kind ((2] is 2), implicit multiplication (2PI, 2(3), (2)(3),
// PI2), the postfix factorial "!", numbers with an optional exponent (1E-3; 2EXP(1) is 2
// times EXP(1)) and 23 functions (PI, ABS, SQRT, SQR, LNG, LOG, EXP, FACT, SINH, COSH,
// TANH, SECH, CSCH, COTH, SIN, COS, TAN, SEC, CSC, COT, ASIN, ACOS, ATAN), whose argument
// is the factor that follows, with or without brackets (SQRT 16). Blanks are skipped
// everywhere, also inside numbers: "2 3" is 23. Letters a to z count as upper case.
//
// The evaluator never throws and keeps no state between calls, so it may run on any thread
// and evaluations may overlap. A failure never reads as a value: the code says whether the
// result is a number or a failure, and on a failure the result is 0 and the position is the
// 1-based character at which the failure was met.

#include <QString>

// Error codes of the evaluator. 1 to 9 are the codes the system has always reported;
// ExprTooDeep stops input nested so deeply that reading it would exhaust the stack.
enum ExpressionError : int {
    ExprNoError = 0,
    ExprIllegalCharacter = 1,
    ExprIncorrectSyntax = 2,
    ExprParenthesis = 3,
    ExprRealFormat = 4,
    ExprIllegalFunction = 5,
    ExprUndefined = 6,
    ExprTooLarge = 7,
    ExprComplex = 8,
    ExprDivisionByZero = 9,
    ExprTooDeep = 10,
};

// How many brackets and function arguments may be open at once.
constexpr int ExpressionMaxDepth = 200;

struct ExpressionResult {
    double value = 0;
    int code = ExprNoError;
    // 1-based position of the failure; 0 on success.
    int position = 0;

    bool ok() const { return code == ExprNoError; }
    // The code's text (ExpressionErrorText).
    QString errorText() const;
};

// Evaluates formula. On success code and pos are 0 and the value is returned; on a failure
// code is 1 to 10, pos the position of the failure, and 0 is returned.
double EvaluateExpression(const QString& formula, int& code, int& pos);
ExpressionResult EvaluateExpression(const QString& formula);

// The text of an error code, as the expression edit reports it: " No error " for 0,
// " Illegal character" for 1 ... " Division by zero" for 9, " Expression nested too
// deeply" for 10; empty for any other code.
QString ExpressionErrorText(int code);

// The formula with the letters a to z in upper case and every other character unchanged,
// the way the evaluator and the expression edit read names.
QString ExpressionUpperCase(const QString& text);
