#pragma once
// Putting values into a formula as values. A value written into a formula as plain text can
// change the formula around it: "-2" after "^" makes 3^-2^2, a "3" after a "2" makes 23, a
// value "2+1" adds a term. These helpers write a value so that the evaluator reads exactly
// that one number where the reference stood, whatever surrounds it.

#include <QString>

// Reads a variable's text as a number: blanks around it, an optional sign, digits with a
// decimal point or the decimal separator of the format settings, an optional exponent.
// False for anything else (an empty text, a second number, an operator, a name, INF).
bool ExpressionNumber(const QString& text, double& value);

// value in the evaluator's notation: general form with a decimal point and at most 15
// significant digits ("2.5", "1E-5", "1.5E20").
QString ExpressionNumberText(double value);

// Replaces formula[from, from + length) by value. The number goes in bare when it is not
// negative and its nearest non-blank neighbours are an operator, a bracket on its own side,
// "!" after it, or nothing; otherwise in brackets. Returns the length of the text inserted,
// or -1 (formula unchanged) when value is not finite or the range lies outside the formula.
int SubstituteExpressionValue(QString& formula, int from, int length, double value);
