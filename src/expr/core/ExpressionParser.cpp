/*
 * Computes a formula's value while reading it, without building a tree. Run loads the first
 * character and calls Expression, which descends through Term, Power, SignedFactor and Factor to
 * Number or Function, and from an opening bracket back to Expression. They share one position and
 * one look-ahead character, m_ch, which stands on the first character not yet used. Failures are
 * not thrown but noted in m_code or in flags; the methods then return 0 up the chain, and Run
 * settles on one code. An object is good for one Run.
 */
#include "expr/core/ExpressionParser.h"

#include "expr/core/EvaluateExpression.h"

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/NumberUtils.h"

#include <algorithm>
#include <cmath>

namespace {

// Results beyond this magnitude count as too large.
constexpr double Limit = 1e37;
// EXP, the hyperbolic functions and powers give up above e^85.
constexpr double ExpLimit = 85;
constexpr double Pi = 3.141592653589793;
// Held in m_ch past the end, where it matches no digit, letter, bracket or operator, so most tests
// on m_ch need no separate check for the end.
const QChar EndMark(0x0D);

// Longer names come before their prefixes (SQRT before SQR, SINH before SIN).
enum Func {
    fPI,
    fABS,
    fSQRT,
    fSQR,
    fLNG,
    fLOG,
    fEXP,
    fFACT,
    fSINH,
    fCOSH,
    fTANH,
    fSECH,
    fCSCH,
    fCOTH,
    fSIN,
    fCOS,
    fTAN,
    fSEC,
    fCSC,
    fCOT,
    fASIN,
    fACOS,
    fATAN,
    FuncCount
};
// Indexed by Func, so the names must stand in the order of the enum. Function takes the first
// match: with SQR ahead of SQRT, SQRT16 would be read as SQR followed by T16.
const char* const FuncNames[FuncCount]
    = { "PI", "ABS", "SQRT", "SQR", "LNG", "LOG", "EXP", "FACT", "SINH", "COSH", "TANH", "SECH",
          "CSCH", "COTH", "SIN", "COS", "TAN", "SEC", "CSC", "COT", "ASIN", "ACOS", "ATAN" };

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
bool isLetter(QChar c)
{
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}
bool isOpening(QChar c)
{
    return c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{');
}
bool isClosing(QChar c)
{
    return c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}');
}
bool isOperator(QChar c)
{
    return c == QLatin1Char('*') || c == QLatin1Char('+') || c == QLatin1Char('-')
        || c == QLatin1Char('/') || c == QLatin1Char('^');
}
// The characters a formula may hold. A carriage return inside the text is not among them:
// it would otherwise read as the end and silently drop what follows.
bool isAllowed(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('!') || c == QLatin1Char('.') || isOperator(c)
        || isOpening(c) || isClosing(c) || isLetter(c) || isDigit(c);
}
bool isWhole(double x)
{
    return x == std::floor(x);
}

// The 1-based index of the first character of a gathered number text that keeps it from
// being a number; text.size() + 1 when the text stops where a digit was still needed; 0
// when the text is a well-formed number.
int malformedAt(const QString& text)
{
    // Walks digits, point, digits, then an optional exponent. "1.5" gives 0, "." gives 1 for want
    // of any digit, and "1E+" gives 4, one past its three characters, since a digit was still
    // needed.
    int i = 0;
    const int n = int(text.size());
    int mantissa = 0;
    while (i < n && isDigit(text[i])) {
        ++i;
        ++mantissa;
    }
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && isDigit(text[i])) {
            ++i;
            ++mantissa;
        }
    }
    if (mantissa == 0)
        return 1;
    if (i < n && text[i] == QLatin1Char('E')) {
        ++i;
        if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
            ++i;
        int digits = 0;
        while (i < n && isDigit(text[i])) {
            ++i;
            ++digits;
        }
        if (digits == 0)
            return i < n ? i + 1 : n + 1;
    }
    return i < n ? i + 1 : 0;
}

const plat::FormatSettings& pointSettings()
{
    // The invariant settings keep the point as decimal separator whatever the user's locale; they
    // are built once, at first use.
    static const plat::FormatSettings fs = plat::FormatSettings::invariant();
    return fs;
}

// Counts the levels of brackets and function arguments open during a factor.
struct DepthGuard {
    // The destructor lowers the count on every way out of Factor, so only nesting adds up: 2*3*4
    // stays at level 1, while ((2)) reaches 3, two brackets and the number.
    explicit DepthGuard(int& depth)
        : m_depth(++depth)
        , m_counter(depth)
    {
    }
    ~DepthGuard() { --m_counter; }
    int m_depth;
    int& m_counter;
};

} // namespace

ExpressionParser::ExpressionParser(const QString& formula)
    : m_formula(ExpressionUpperCase(formula))
{
}

double ExpressionParser::Run(int& code, int& pos)
{
    ReadChar();
    double value = Expression();
    // A complete expression must use up the text; the bracket left over in "2)" is a syntax error
    // at position 2.
    if (Clean() && !m_atEnd)
        m_code = ExprIncorrectSyntax;
    // The flags are applied in rising priority, each overwriting the code before it, so division
    // by zero wins over everything else, codes set while reading included.
    if (!m_defined)
        m_code = ExprUndefined;
    if (m_tooLarge)
        m_code = ExprTooLarge;
    if (m_complex)
        m_code = ExprComplex;
    if (m_divisionByZero)
        m_code = ExprDivisionByZero;
    if (m_code == ExprNoError && !std::isfinite(value))
        m_code = ExprTooLarge; // nothing above should let this through; a value it is not
    switch (m_code) {
    // In 1/0 the reader already stands at 4 when the zero divisor is noticed, so 3 is reported.
    // The other codes keep m_pos, which still points at the offending character.
    case ExprRealFormat:
    case ExprUndefined:
    case ExprTooLarge:
    case ExprComplex:
    case ExprDivisionByZero:
        // The failure was found once its last character had been read.
        m_pos = std::max(1, m_pos - 1);
        break;
    default:
        break;
    }
    if (m_code == ExprNoError) {
        m_pos = 0;
        if (value == 0)
            value = 0; // no "-0" for a result that is zero
    } else {
        value = 0;
    }
    code = m_code;
    pos = m_pos;
    return value;
}

void ExpressionParser::ReadChar()
{
    // Moves at least one character, then over blanks. SetPos alone skips nothing, which lets
    // Number return to an exact place.
    do {
        SetPos(m_pos + 1);
    } while (!m_atEnd && m_ch == QLatin1Char(' '));
}

void ExpressionParser::SetPos(int p)
{
    m_pos = p;
    m_atEnd = p > m_formula.size() || p < 1;
    if (m_atEnd) {
        m_ch = EndMark;
        return;
    }
    m_ch = m_formula[p - 1];
    // The first code stays: an illegal character met after another failure does not replace it.
    if (!isAllowed(m_ch) && m_code == ExprNoError)
        m_code = ExprIllegalCharacter;
}

void ExpressionParser::ImplicitMultiplication()
{
    // Pretends that a "*" stands before the current character. In 2PI the reader is on P at 2; it
    // steps back to 1 showing "*", and the next ReadChar lands on P again.
    m_ch = QLatin1Char('*');
    --m_pos;
}

double ExpressionParser::Expression()
{
    if (!Clean())
        return 0;
    // Stays a null character when there is no sign. The negation waits until Term has returned, so
    // -2^2 raises first and gives -4.
    QChar sign;
    if (m_ch == QLatin1Char('+') || m_ch == QLatin1Char('-')) {
        sign = m_ch;
        ReadChar();
    }
    double value = Term();
    if (sign == QLatin1Char('-'))
        value = -value;
    while (Clean() && (m_ch == QLatin1Char('+') || m_ch == QLatin1Char('-'))) {
        const QChar op = m_ch;
        ReadChar();
        const double t = Term();
        if (!Clean())
            return 0;
        // Tested before the sum is formed, from the operands alone.
        CheckOverflow(op, value, t);
        if (m_tooLarge)
            value = 0;
        else
            value = op == QLatin1Char('+') ? value + t : value - t;
    }
    return value;
}

double ExpressionParser::Term()
{
    if (!Clean())
        return 0;
    double value = Power();
    // Runs before the loop and after each product, so chains such as 2PI(3) go on. The inserted
    // sign ranks like a written one: 1/2PI is (1/2)*PI, about 1.571.
    const auto implicitProduct = [this] {
        if (Clean() && !m_atEnd
            && (m_ch == QLatin1Char('.') || isDigit(m_ch) || isOpening(m_ch) || isLetter(m_ch)))
            ImplicitMultiplication();
    };
    implicitProduct();
    while (Clean() && (m_ch == QLatin1Char('*') || m_ch == QLatin1Char('/'))) {
        const QChar op = m_ch;
        ReadChar();
        const double p = Power();
        if (!Clean())
            return 0;
        if (op == QLatin1Char('*')) {
            CheckOverflow(op, value, p);
            value = m_tooLarge ? 0 : value * p;
        } else if (p == 0) {
            // A zero divisor is caught before CheckOverflow, which would call it too large
            // instead.
            m_divisionByZero = true;
            value = 0;
        } else {
            CheckOverflow(op, value, p);
            value = m_tooLarge ? 0 : value / p;
        }
        implicitProduct();
    }
    return value;
}

double ExpressionParser::Power()
{
    if (!Clean())
        return 0;
    // The minus taken by SignedFactor belongs to the base, unlike the leading sign that Expression
    // handles: 2*-3^2 is 2*9, or 18, but -3^2 is -9.
    double value = SignedFactor();
    while (Clean() && m_ch == QLatin1Char('^')) {
        ReadChar();
        const double e = SignedFactor();
        if (!Clean())
            return 0;
        value = RaisePower(value, e);
    }
    return value;
}

double ExpressionParser::RaisePower(double b, double e)
{
    // A negative base has a real power here only for a whole exponent; (-8)^(1/3) ends as complex.
    if (b < 0 && !isWhole(e)) {
        m_complex = true;
        return 0;
    }
    if (b == 0) {
        // Zero to a positive power is zero; 0^0 has no value and 0 to a negative power
        // divides by zero.
        if (e > 0)
            return 0;
        if (e == 0)
            m_defined = false;
        else
            m_divisionByZero = true;
        return 0;
    }
    // The power is computed as e^(e*ln|b|), with the sign of b restored at the end. The exponent
    // is limited first: 10^36 gives about 82.9 and passes, 10^37 gives 85.2 and is too large.
    const double l = std::log(std::fabs(b));
    CheckOverflow(QLatin1Char('*'), l, e);
    if (m_tooLarge)
        return 0;
    if (l * e > ExpLimit) {
        m_tooLarge = true;
        return 0;
    }
    double value = std::exp(e * l);
    // An odd exponent brings the minus back: (-2)^3 is -8, (-2)^2 is 4. fmod works on the double,
    // since the exponent may not fit an int.
    if (b < 0 && std::fmod(std::trunc(std::fabs(e)), 2.0) == 1.0)
        value = -value;
    return value;
}

double ExpressionParser::SignedFactor()
{
    // Takes one minus and no plus: 2*--3 and 2*+3 end as syntax errors in Function. Factor handles
    // "!" itself, so 2*-3! is -12.
    if (m_ch == QLatin1Char('-')) {
        ReadChar();
        return -Factor(false);
    }
    return Factor(false);
}

double ExpressionParser::Factor(bool argument)
{
    if (!Clean())
        return 0;
    DepthGuard depth(m_depth);
    if (depth.m_depth > ExpressionMaxDepth) {
        m_code = ExprTooDeep;
        return 0;
    }
    double value = 0;
    if (!m_atEnd && (isDigit(m_ch) || m_ch == QLatin1Char('.'))) {
        value = Number();
    } else if (!m_atEnd && isOpening(m_ch)) {
        ReadChar();
        value = Expression();
        if (Clean() && isClosing(m_ch)) {
            ReadChar();
        } else {
            // Replaces any earlier code except too deep. The flags still win in Run, so (1/0) ends
            // as division by zero.
            if (m_code != ExprTooDeep)
                m_code = ExprParenthesis;
            return 0;
        }
        // A digit, point or letter right after the bracket, as in (2)3, becomes a product here; a
        // second bracket, as in (2)(3), is left to Term.
        if (Clean() && !m_atEnd && m_ch != QLatin1Char('!') && !isClosing(m_ch) && !isOperator(m_ch)
            && !isOpening(m_ch))
            ImplicitMultiplication();
    } else {
        // Also reached when nothing here can start a factor, as after the sign in "2*"; Function
        // then sets the code.
        value = Function();
    }
    // An argument leaves the "!" to its function, so SQRT 9! is (SQRT 9)!, which is 6, and not the
    // root of 9!.
    if (!argument && Clean() && m_ch == QLatin1Char('!')) {
        value = Fact(value);
        ReadChar();
    }
    return value;
}

double ExpressionParser::Number()
{
    const int start = m_pos;
    while (!m_atEnd && isDigit(m_ch))
        ReadChar();
    if (m_ch == QLatin1Char('.')) {
        ReadChar();
        while (!m_atEnd && isDigit(m_ch))
            ReadChar();
    }
    int end = m_pos;
    // An E can open an exponent or the name EXP, and the next character decides. For 2EXP(1) the
    // reader goes back to the E, the number is 2, and Term multiplies it by the function.
    if (m_ch == QLatin1Char('E')) {
        const int ePos = m_pos;
        ReadChar();
        if (m_ch == QLatin1Char('X')) {
            // EXP after a number: the number ends before its "E".
            SetPos(ePos);
            end = ePos;
        } else if (!m_atEnd
            && (isDigit(m_ch) || m_ch == QLatin1Char('+') || m_ch == QLatin1Char('-'))) {
            if (!isDigit(m_ch))
                ReadChar();
            while (!m_atEnd && isDigit(m_ch))
                ReadChar();
            end = m_pos;
        } else {
            if (m_code == ExprNoError)
                m_code = ExprRealFormat;
            return 0;
        }
    }
    if (!Clean())
        return 0;
    // The slice runs up to but not including end and still holds the blanks that ReadChar skipped:
    // "1 5" becomes 15.
    QString text = m_formula.mid(start - 1, end - start);
    text.remove(QLatin1Char(' '));
    if (const int bad = malformedAt(text)) {
        // Set one past the fault because Run takes one off for this code: "1E+" has bad 4, m_pos 5
        // and reports 4.
        m_pos = start + bad;
        m_code = ExprRealFormat;
        return 0;
    }
    double value = 0;
    if (!plat::TryStrToFloat(text, value, pointSettings())) {
        // Well formed, so out of the range of a double.
        m_tooLarge = true;
        return 0;
    }
    return value;
}

double ExpressionParser::Function()
{
    int found = -1;
    for (int i = 0; i < FuncCount; ++i) {
        const QLatin1String name(FuncNames[i]);
        // Compared with the formula text itself, so a name must be written without blanks inside.
        if (QStringView(m_formula).mid(m_pos - 1).startsWith(name)) {
            found = i;
            break;
        }
    }
    if (found < 0) {
        m_code = (!m_atEnd && isLetter(m_ch)) ? ExprIllegalFunction : ExprIncorrectSyntax;
        return 0;
    }
    // Goes to the last letter of the name so that ReadChar can skip blanks after it: in "SQRT 16"
    // from 4 straight to 6.
    SetPos(m_pos + int(qstrlen(FuncNames[found])) - 1);
    ReadChar();
    double x = 0;
    if (found != fPI) {
        // The argument is one factor without a sign or power: SIN 2^2 is (SIN 2)^2, and a negative
        // argument needs brackets, as in SIN(-1).
        x = Factor(true);
        if (!Clean())
            return 0;
    }
    double value = Apply(found, x);
    if (Clean() && m_ch == QLatin1Char('!')) {
        value = Fact(value);
        ReadChar();
    }
    return value;
}

double ExpressionParser::Fact(double x)
{
    if (x < 0 || !isWhole(x)) {
        m_defined = false;
        return 0;
    }
    // Keeps the result under Limit, 32! being about 2.6e35, and the cast to int below in range.
    // For 0 and 1 the loop does not run and the result is 1.
    if (x >= 33) {
        m_tooLarge = true;
        return 0;
    }
    double value = 1;
    for (int i = 2; i <= int(x); ++i)
        value *= i;
    return value;
}

double ExpressionParser::Sinh(double x)
{
    if (std::fabs(x) > ExpLimit) {
        m_tooLarge = true;
        return 0;
    }
    return (std::exp(x) - std::exp(-x)) / 2;
}

double ExpressionParser::Cosh(double x)
{
    if (std::fabs(x) > ExpLimit) {
        m_tooLarge = true;
        return 0;
    }
    return (std::exp(x) + std::exp(-x)) / 2;
}

double ExpressionParser::Apply(int function, double x)
{
    // A quotient whose denominator is 0 divides by zero, else it is checked for overflow.
    const auto quotient = [this](double a, double b) {
        if (b == 0) {
            m_divisionByZero = true;
            // Written 0.0 because the lambda's return type is deduced and all its returns must
            // agree on double.
            return 0.0;
        }
        CheckOverflow(QLatin1Char('/'), a, b);
        return m_tooLarge ? 0.0 : a / b;
    };
    // The trigonometric quotients only refuse a zero denominator.
    const auto plainQuotient = [this](double a, double b) {
        if (b == 0) {
            m_divisionByZero = true;
            return 0.0;
        }
        return a / b;
    };
    switch (function) {
    case fPI:
        return Pi;
    case fABS:
        return std::fabs(x);
    case fSQRT:
        if (x < 0) {
            m_complex = true;
            return 0;
        }
        return std::sqrt(x);
    case fSQR:
        // The square of a large negative number overflows just as that of a positive one.
        if (std::fabs(x) >= 1e19) {
            m_tooLarge = true;
            return 0;
        }
        return x * x;
    case fLNG:
    case fLOG:
        if (x < 0) {
            m_complex = true;
            return 0;
        }
        // The logarithm of zero has no finite value and counts as too large, that of a negative
        // number as complex.
        if (x == 0) {
            m_tooLarge = true;
            return 0;
        }
        return function == fLNG ? std::log(x) : std::log(x) / std::log(10.0);
    case fEXP:
        // Only the upper side fails: EXP(85) is too large, while EXP(-100) is simply 0.
        if (std::fabs(x) < ExpLimit)
            return std::exp(x);
        if (x >= ExpLimit)
            m_tooLarge = true;
        return 0;
    case fFACT:
        return Fact(x);
    case fSINH:
        return Sinh(x);
    case fCOSH:
        return Cosh(x);
    case fTANH: {
        const double s = Sinh(x);
        return quotient(s, Cosh(x));
    }
    case fSECH:
        return quotient(1, Cosh(x));
    case fCSCH:
        return quotient(1, Sinh(x));
    case fCOTH: {
        const double c = Cosh(x);
        return quotient(c, Sinh(x));
    }
    // Angles are in radians. PI/2 is rounded, so its cosine is not exactly 0 and TAN(PI/2) is
    // about 1.6e16, whereas COT(0) divides by zero.
    case fSIN:
        return std::sin(x);
    case fCOS:
        return std::cos(x);
    case fTAN:
        return plainQuotient(std::sin(x), std::cos(x));
    case fSEC:
        return plainQuotient(1, std::cos(x));
    case fCSC:
        return plainQuotient(1, std::sin(x));
    case fCOT:
        return plainQuotient(std::cos(x), std::sin(x));
    case fASIN:
        if (std::fabs(x) > 1) {
            m_complex = true;
            return 0;
        }
        // At 1 and -1 the root below would be 0, so half of Pi with the sign of x is returned
        // directly.
        if (std::fabs(x) == 1)
            return x * Pi / 2;
        return std::atan(x / std::sqrt(1 - x * x));
    case fACOS:
        if (std::fabs(x) > 1) {
            m_complex = true;
            return 0;
        }
        // Zero is answered apart because the formula below divides by x.
        if (x == 0)
            return Pi / 2;
        if (x == 1)
            return 0;
        if (x == -1)
            return Pi;
        // The arctangent of a negative quotient is negative, so Pi is added to reach the range 0
        // to Pi: for -0.5 it is -1.047, giving 2.094.
        return std::atan(std::sqrt(1 - x * x) / x) + (x < 0 ? Pi : 0);
    case fATAN:
        return std::atan(x);
    default:
        m_code = ExprIllegalFunction;
        return 0;
    }
}

void ExpressionParser::CheckOverflow(QChar op, double a, double b)
{
    // Judges the result from the operands, rearranged so that the test does not need the result
    // itself.
    const double absA = std::fabs(a);
    switch (op.unicode()) {
    case '*':
        // With |a| at most 1 the product cannot exceed |b|. Otherwise, for 1e20 * 1e18, the room
        // left is 1e37/1e20 = 1e17, so it is too large.
        if (absA > 1)
            m_tooLarge = std::fabs(b) > Limit / absA;
        break;
    case '+':
        // Only operands of the same sign can pass the limit: 9e36 + 2e36 fails because 9e36 is
        // above 1e37 - 2e36 = 8e36.
        m_tooLarge = b > 0 ? a > Limit - b : a < -Limit - b;
        break;
    case '-':
        // The mirror of the sum: taking away a positive b can only break the lower limit, a
        // negative b only the upper one.
        m_tooLarge = b >= 0 ? a < -Limit + b : a > Limit + b;
        break;
    case '/':
        // Treated as a product with 1/b: for 1e30 / 1e-10, 1/b is 1e10, above the 1e7 still
        // allowed.
        if (b == 0)
            m_tooLarge = true;
        else if (absA > 1)
            m_tooLarge = std::fabs(1 / b) > Limit / absA;
        break;
    default:
        m_tooLarge = true;
        break;
    }
}
