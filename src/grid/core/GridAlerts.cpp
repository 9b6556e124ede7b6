/*
 * Tests a cell's value against an alert's condition text, and converts the alert's colour pair to
 * and from text. The Check functions split the condition into tokens, evaluate the first and
 * second test, and join the two results. Text, number and date conditions share the layout read by
 * readCondition, while Booleans carry no values and are read on their own. Dates are compared as
 * doubles through the number operators. An operator is stored as its position in the list from
 * operatorCaptions, so those lists and the switches here must change together.
 */
#include "grid/core/GridAlerts.h"

#include "platform/rtl/DateTimeUtils.h"
#include "platform/rtl/NumberUtils.h"
#include "platform/rtl/Tokens.h"
#include "platform/ui/Lang.h"

namespace {

constexpr QChar kAlertsSep = QChar(0x0004);

struct Condition {
    int op1 = 0;
    QString value1;
    int join = 0;
    int op2 = 0;
    QString value2;
};

// Text, number and date conditions; false when the text is empty.
bool readCondition(const QString& text, Condition& c)
{
    if (text.isEmpty())
        return false;
    const QStringList t = plat::tokens(text, kAlertsSep);
    if (t.isEmpty())
        return false;
    // value() gives an empty string past the end and toInt gives 0 for it, so short conditions
    // need no length check. With the tokens 1 and "x" alone, join and op2 are both 0: equal to "x"
    // AND always true.
    c.op1 = t.value(0).toInt();
    c.value1 = gridalerts::tokenValue(t.value(1));
    c.join = t.value(2).toInt();
    c.op2 = t.value(3).toInt();
    c.value2 = gridalerts::tokenValue(t.value(4));
    return true;
}

// Comparisons are case-sensitive: "Abc" does not start with "a".
bool textHolds(int op, const QString& t, const QString& v)
{
    switch (op) {
    case 0:
        return true;
    case 1:
        return t == v;
    case 2:
        return t != v;
    case 3: // an empty value occurs nowhere
        return !v.isEmpty() && t.startsWith(v);
    case 4:
        return !v.isEmpty() && t.endsWith(v);
    case 5:
        return !v.isEmpty() && t.contains(v);
    // The exact opposite of case 5, so an empty value makes it hold for every text.
    case 6:
        return v.isEmpty() || !t.contains(v);
    case 7:
        return t.isEmpty();
    case 8:
        return !t.isEmpty();
    default:
        return false;
    }
}

bool numberHolds(int op, double n, double v)
{
    switch (op) {
    case 0:
        return true;
    case 1:
        return n == v;
    case 2:
        return n > v;
    case 3:
        return n >= v;
    case 4:
        return n < v;
    case 5:
        return n <= v;
    case 6:
        return n != v;
    // A double has no null state, so empty means zero here; an invalid date also arrives as 0.
    case 7:
        return n == 0;
    case 8:
        return n != 0;
    default:
        return false;
    }
}

// A null cell fails both the true and the false test, whatever b holds; operators 0 and 3 are the
// ones that accept it.
bool booleanHolds(int op, bool b, bool isNull)
{
    switch (op) {
    case 0:
        return true;
    case 1:
        return !isNull && b;
    case 2:
        return !isNull && !b;
    case 3:
        return isNull;
    case 4:
        return !isNull;
    default:
        return false;
    }
}

bool combine(int join, bool first, bool second)
{
    return join == 0 ? first && second : first || second;
}

double numberOf(const QString& text)
{
    double v = 0;
    // With an unreadable or empty value, "greater than" becomes a test for n > 0.
    return plat::TryStrToFloat(text.trimmed(), v) ? v : 0.0;
}

double dateOf(const QString& text)
{
    QDate d;
    // The result has no time part while the cell keeps its own, so a cell at noon is not equal to
    // its own day.
    return plat::TryStrToDate(text.trimmed(), d) ? plat::DateToDouble(d) : 0.0;
}

QString t(const char* id, const char* italian)
{
    return plat::Lang::tr(QString::fromLatin1(id), QString::fromUtf8(italian));
}

} // namespace

bool CheckAlertString(const QString& value, const QString& condition)
{
    Condition c;
    if (!readCondition(condition, c))
        return false;
    return combine(c.join, textHolds(c.op1, value, c.value1), textHolds(c.op2, value, c.value2));
}

bool CheckAlertNumber(const double& value, const QString& condition)
{
    Condition c;
    if (!readCondition(condition, c))
        return false;
    return combine(c.join, numberHolds(c.op1, value, numberOf(c.value1)),
        numberHolds(c.op2, value, numberOf(c.value2)));
}

bool CheckAlertDate(const QDateTime& value, const QString& condition)
{
    Condition c;
    if (!readCondition(condition, c))
        return false;
    // Gives an invalid cell date the number that dateOf gives an unreadable one, which operator 7
    // then reports as empty.
    const double n = value.isValid() ? plat::DateTimeToDouble(value) : 0.0;
    return combine(
        c.join, numberHolds(c.op1, n, dateOf(c.value1)), numberHolds(c.op2, n, dateOf(c.value2)));
}

bool CheckAlertBoolean(const bool& value, const QString& condition, bool isNull)
{
    if (condition.isEmpty())
        return false;
    const QStringList tk = plat::tokens(condition, kAlertsSep);
    if (tk.isEmpty())
        return false;
    // The join is the second token here, not the third: 1, 1, 3 means true OR not assigned.
    return combine(tk.value(1).toInt(), booleanHolds(tk.value(0).toInt(), value, isNull),
        booleanHolds(tk.value(2).toInt(), value, isNull));
}

namespace gridalerts {

QString tokenValue(const QString& token)
{
    // The tokenizer drops empty pieces, so an empty value needs a placeholder to keep the tokens
    // after it in position.
    if (token == QStringView(u"\u0009") || token == QStringView(u"\u0001"))
        return QString();
    return token;
}

QStringList operatorCaptions(int fieldClass)
{
    switch (fieldClass) {
    case 0:
        // The empty caption in front keeps index and operator equal: "Inizia con:" is item 3, as
        // in textHolds.
        return { QString(), t("A2", "Uguale a:"), t("A7", "Diverso da:"), t("B5", "Inizia con:"),
            t("B6", "Termina con:"), t("B7", "Contiene:"), t("B8", "Non contiene:"),
            t("A8", "Vuoto:"), t("A9", "Non vuoto:") };
    case 1:
    case 5:
    case 2:
        return { QString(), t("A2", "Uguale a:"), t("A3", "Maggiore di:"),
            t("A4", "Maggiore o uguale a:"), t("A5", "Minore di:"), t("A6", "Minore o uguale a:"),
            t("A7", "Diverso da:"), t("A8", "Vuoto:"), t("A9", "Non vuoto:") };
    case 3:
        return { QString(), t("B1", "Uguale a Vero:"), t("B2", "Uguale a Falso:"),
            t("B3", "Non assegnato (vuoto):"), t("B4", "Assegnato (non vuoto):") };
    default:
        return {};
    }
}

Colours readColours(const QString& text)
{
    Colours c;
    const QStringList parts = plat::tokens(text, QLatin1Char(';'));
    plat::TColor colour = 0;
    // Pieces count by position after empty ones are dropped, so a single colour is read as the
    // font. The colour is copied only on success, which leaves the default and the unset flag
    // otherwise.
    if (!parts.isEmpty() && plat::TryStringToColor(parts.at(0).trimmed(), colour)) {
        c.hasFont = true;
        c.font = colour;
    }
    if (parts.size() > 1 && plat::TryStringToColor(parts.at(1).trimmed(), colour)) {
        c.hasBack = true;
        c.back = colour;
    }
    return c;
}

QString writeColours(plat::TColor font, plat::TColor back)
{
    return plat::ColorToString(font) + QLatin1Char(';') + plat::ColorToString(back)
        + QLatin1Char(';');
}

} // namespace gridalerts
