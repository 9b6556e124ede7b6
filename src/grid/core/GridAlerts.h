#pragma once
// The colour alerts of the data grid: the condition an alert entry (a kind-46 rule of the
// grid's rule map) holds and the colours it paints, tested against one cell's value.
//
// Condition text: tokens separated by U+0004, a run of separators counting as one and empty
// pieces skipped; a value token of U+0009 (or U+0001) alone is an empty value.
// - text, number and date columns: first operator, first value, join (0 AND, else OR),
//   second operator (missing: 0), second value (missing: empty);
// - Boolean columns: first operator, join, second operator.
// Operator 0 always holds; an index outside the column's list never does. Number values are
// read in the process format settings (not a number: 0), date values as short dates (not a
// date: the zero date); a date column compares the cell's full date and time.
//
// Colour text: the font colour and the background colour, each as the colour's name or
// "$" and eight hexadecimal digits, each followed by ";".

#include "platform/rtl/Colors.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

bool CheckAlertString(const QString& value, const QString& condition);
bool CheckAlertNumber(const double& value, const QString& condition);
bool CheckAlertDate(const QDateTime& value, const QString& condition);
bool CheckAlertBoolean(const bool& value, const QString& condition, bool isNull);

namespace gridalerts {

// The operator captions of a column class (0 text, 1/5 number, 2/8 date, 3 Boolean) as the
// alert dialog lists them: an empty item first, then the class's operators; empty for the
// classes without conditions.
QStringList operatorCaptions(int fieldClass);

// The colours of an alert entry's destination text. A piece that is no colour leaves that
// colour unset (the cell keeps the colour it had).
struct Colours {
    bool hasFont = false;
    plat::TColor font = plat::clWindowText;
    bool hasBack = false;
    plat::TColor back = plat::clWindow;
};
Colours readColours(const QString& text);
QString writeColours(plat::TColor font, plat::TColor back);

// The value of a condition token: U+0009 or U+0001 alone is empty.
QString tokenValue(const QString& token);

} // namespace gridalerts
