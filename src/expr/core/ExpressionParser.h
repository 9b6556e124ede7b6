#pragma once
// The state of one evaluation of EvaluateExpression: the upper-cased formula, the reading
// position, the current character, the error code and the four condition flags. Each
// evaluation has its own parser, so evaluations share nothing.

#include <QChar>
#include <QString>

class ExpressionParser {
public:
    explicit ExpressionParser(const QString& formula);

    // Reads the whole formula; the value, or 0 with code and pos set (EvaluateExpression).
    double Run(int& code, int& pos);

private:
    // Nothing has gone wrong so far: every level stops reading once this is false, so the
    // position stays where the first failure was met.
    bool Clean() const
    {
        return m_code == 0 && m_defined && !m_tooLarge && !m_complex && !m_divisionByZero;
    }

    void ReadChar();
    // Moves the reading position to p (1-based) and takes the character there.
    void SetPos(int p);
    // Turns the current character into "*" and steps back, so that the character is read
    // again after the multiplication.
    void ImplicitMultiplication();

    double Expression();
    double Term();
    double Power();
    double SignedFactor();
    double Factor(bool argument);
    double Number();
    double Function();
    double Apply(int function, double x);

    double RaisePower(double base, double exponent);
    double Fact(double x);
    double Sinh(double x);
    double Cosh(double x);
    // Sets the too-large flag to whether a op b leaves the range of the evaluator.
    void CheckOverflow(QChar op, double a, double b);

    QString m_formula;
    int m_pos = 0;
    QChar m_ch;
    bool m_atEnd = false;
    int m_code = 0;
    int m_depth = 0;
    bool m_defined = true;
    bool m_tooLarge = false;
    bool m_complex = false;
    bool m_divisionByZero = false;
};
