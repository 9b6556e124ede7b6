#include "FormatSettings.h"

#include <QLocale>

namespace plat {

namespace {

void fillNames(FormatSettings& fs, const QLocale& locale)
{
    fs.shortMonthNames.clear();
    fs.longMonthNames.clear();
    for (int m = 1; m <= 12; ++m) {
        fs.shortMonthNames << locale.monthName(m, QLocale::ShortFormat);
        fs.longMonthNames << locale.monthName(m, QLocale::LongFormat);
    }
    fs.shortDayNames.clear();
    fs.longDayNames.clear();
    // Sunday first, as the run-time library numbers week days.
    for (int i = 0; i < 7; ++i) {
        const int qtDay = i == 0 ? 7 : i;
        fs.shortDayNames << locale.dayName(qtDay, QLocale::ShortFormat);
        fs.longDayNames << locale.dayName(qtDay, QLocale::LongFormat);
    }
}

// Turns a Qt date pattern ("dd.MM.yyyy") into the run-time library's ("dd/mm/yyyy"),
// reporting the separator it used.
QString fromQtDatePattern(const QString& qt, QChar* separator)
{
    QString out;
    for (QChar c : qt) {
        if (c == QLatin1Char('M'))
            out += QLatin1Char('m');
        else if (c == QLatin1Char('d') || c == QLatin1Char('y'))
            out += c;
        else if (!c.isLetter()) {
            if (separator && separator->isNull() && c != QLatin1Char(' '))
                *separator = c;
            out += c == QLatin1Char(' ') ? c : QLatin1Char('/');
        }
    }
    return out;
}

} // namespace

FormatSettings FormatSettings::fromSystemLocale()
{
    const QLocale locale = QLocale::system();
    FormatSettings fs;
    fs.decimalSeparator = locale.decimalPoint().at(0);
    const QString group = locale.groupSeparator();
    fs.thousandSeparator = group.isEmpty() ? QChar() : group.at(0);
    QChar sep;
    fs.shortDateFormat = fromQtDatePattern(locale.dateFormat(QLocale::ShortFormat), &sep);
    if (!sep.isNull())
        fs.dateSeparator = sep;
    // Keep four-digit years: two-digit years lose data in every round trip.
    if (!fs.shortDateFormat.contains(QLatin1String("yyyy")))
        fs.shortDateFormat.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    fs.currencyString = locale.currencySymbol();
    // Where the symbol stands, read off the locale's own text of one unit; negative
    // amounts put the minus sign in front, as most locales do.
    const QString one = locale.toCurrencyString(1.0);
    if (!fs.currencyString.isEmpty() && one.startsWith(fs.currencyString)) {
        const bool spaced
            = one.size() > fs.currencyString.size() && one.at(fs.currencyString.size()).isSpace();
        fs.currencyFormat = spaced ? 2 : 0;
        fs.negCurrFormat = spaced ? 9 : 1;
    } else if (!fs.currencyString.isEmpty() && one.endsWith(fs.currencyString)) {
        const qsizetype at = one.size() - fs.currencyString.size() - 1;
        const bool spaced = at >= 0 && one.at(at).isSpace();
        fs.currencyFormat = spaced ? 3 : 1;
        fs.negCurrFormat = spaced ? 8 : 5;
    }
    fillNames(fs, locale);
    return fs;
}

FormatSettings FormatSettings::italian()
{
    FormatSettings fs;
    fs.decimalSeparator = QLatin1Char(',');
    fs.thousandSeparator = QLatin1Char('.');
    fs.dateSeparator = QLatin1Char('/');
    fs.timeSeparator = QLatin1Char(':');
    fs.listSeparator = QLatin1Char(';');
    fs.shortDateFormat = QStringLiteral("dd/mm/yyyy");
    fs.longDateFormat = QStringLiteral("dddd d mmmm yyyy");
    fs.shortTimeFormat = QStringLiteral("hh:nn");
    fs.longTimeFormat = QStringLiteral("hh:nn:ss");
    fillNames(fs, QLocale(QLocale::Italian, QLocale::Italy));
    return fs;
}

FormatSettings FormatSettings::invariant()
{
    FormatSettings fs;
    fs.thousandSeparator = QChar();
    fillNames(fs, QLocale::c());
    return fs;
}

FormatSettings& formatSettings()
{
    static FormatSettings settings = FormatSettings::fromSystemLocale();
    return settings;
}

} // namespace plat
