#pragma once
// Locale settings that the run-time functions read: separators, date and time formats and
// the two-digit-year window. One process-wide instance (formatSettings()) is what every
// function uses when no explicit settings are passed; tests pin it with a known value.

#include <QChar>
#include <QString>
#include <QStringList>

namespace plat {

struct FormatSettings {
    QChar decimalSeparator = QLatin1Char('.');
    QChar thousandSeparator = QLatin1Char(',');
    QChar dateSeparator = QLatin1Char('/');
    QChar timeSeparator = QLatin1Char(':');
    QChar listSeparator = QLatin1Char(',');
    // Patterns in the run-time library's notation ("dd/mm/yyyy", "hh:nn:ss"), where "/" and
    // ":" stand for dateSeparator and timeSeparator.
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString longDateFormat = QStringLiteral("dddd d mmmm yyyy");
    QString shortTimeFormat = QStringLiteral("hh:nn");
    QString longTimeFormat = QStringLiteral("hh:nn:ss");
    QString timeAMString = QStringLiteral("AM");
    QString timePMString = QStringLiteral("PM");
    QString currencyString = QStringLiteral("\u20ac");
    int currencyDecimals = 2;
    // Where the currency string goes, as the run-time library numbers the layouts.
    // currencyFormat: 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $". negCurrFormat (0..15): 0 "($1)",
    // 1 "-$1", 2 "$-1", 3 "$1-", 4 "(1$)", 5 "-1$", 6 "1-$", 7 "1$-", 8 "-1 $", 9 "-$ 1",
    // 10 "1 $-", 11 "$ 1-", 12 "$ -1", 13 "1- $", 14 "($ 1)", 15 "(1 $)".
    int currencyFormat = 3;
    int negCurrFormat = 8;
    // Two-digit years fall in the century window ending this many years after today;
    // 0 means "the current century" (years 00..99 map to 2000..2099).
    int twoDigitYearCenturyWindow = 50;
    QStringList shortMonthNames; // 12 entries; filled by the constructor functions
    QStringList longMonthNames;
    QStringList shortDayNames; // 7 entries, Sunday first
    QStringList longDayNames;

    // Settings of the system locale (the program's default at start).
    static FormatSettings fromSystemLocale();
    // Fixed settings for tests and files that must not depend on the machine:
    // Italian conventions ("," decimal, "." thousands, dd/mm/yyyy, hh:nn:ss).
    static FormatSettings italian();
    // Invariant settings ("." decimal, no thousands, yyyy-mm-dd is NOT implied: dd/mm/yyyy).
    static FormatSettings invariant();
};

// The process-wide settings. Set once at start (from the locale or the user's settings);
// changing them while an import runs is not supported.
FormatSettings& formatSettings();

} // namespace plat
