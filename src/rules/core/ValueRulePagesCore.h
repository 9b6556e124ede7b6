#pragma once
// The value rules' pages of the advanced rule window without their windows: the extraction
// methods of the mixed-text rule and which of its options each one uses, the counter's and
// the increment's entries, and the value box of the fixed-value dialog by the destination
// field's category. What a page stores goes through the kind's parameter codec.

#include "project/core/ValueRuleParams.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace plat {
struct FormatSettings;
}

namespace valuepages {

// ---- Mixed text (kind 7) ----

// The seventeen extraction methods, in the order the rule stores them.
QStringList mixedTextMethods();

// Which of the page's options the method uses.
struct MixedTextView {
    bool seriesNumber = false; // "Cerca la serie N."
    bool firstSeriesOnly = false; // "Solo se prima serie trovata"
    bool length = false; // the series length n
    bool contains = false; // "solo se contiene" / "solo se non contiene"
    bool lengthComparison = false; // " ", ">", "<"
    bool ignored = false; // "Ignora i caratteri"
    bool separator = false; // the separator of the counting methods
    bool operator==(const MixedTextView&) const = default;
};
MixedTextView mixedTextView(int method, int seriesNumber, const QString& length);

// The series length as stored: an empty box stands for 0 (any length).
QString mixedTextLength(const QString& typed);

// ---- Case conversion (kind 12) ----

// The stored mode of the page's choice ("Converti in Maiuscolo", "Converti in Minuscolo",
// "Prime lettere Maiuscolo"), as the run and the rule list read it: 1 upper case, 0 lower
// case, 2 capitalised words; and back.
int conversionMode(int choice);
int conversionChoice(int mode);

// ---- Substring between markers (kind 16) ----

// The alternatives of a marker from its seven boxes: none when the first box is empty (the
// start, or the end, of the field); otherwise the first box and every further box that is
// not empty, in box order, so that an empty box between two alternatives loses none.
QStringList markerAlternatives(const QStringList& boxes);

// ---- Counter and increment (kinds 8 and 9) ----

// The counter's parameters: continuing from the last number present stores "1" as the
// start, since the start is not used then.
ruleparams::AutoIncrementParams autoIncrement(
    const QString& start, bool continueFromLast, bool onlyIfEmpty);
// The origin text of a counter rule holds the project variable that keeps its last number
// (" " for none), and back.
QString counterOrigin(const QString& variable);
QString counterVariable(const QString& origin);

// A step as it may be typed: digits with an optional minus in front (a decrement).
bool isStepText(const QString& text);

// ---- Fixed value (kind 10) ----

// The value box of the fixed-value dialog for a destination field's category.
enum class FixedPanel { Text, Number, Date };
FixedPanel fixedPanel(int category);

// What the fixed-value dialog holds.
struct FixedEntries {
    FixedPanel panel = FixedPanel::Text;
    QString text = QStringLiteral("0");
    QString number = QStringLiteral("0");
    QDate date;
    bool onlyIfEmpty = false;
    int option = 0; // date fields: 0 the date, 1 today, 2 first, 3 last day of the year
};
// The rule's parameters: the value of the box in use (a date with the project's storage
// date settings, as the run reads it); outside date fields the option is 0.
ruleparams::FixedValueParams fixedValue(const FixedEntries& e, const plat::FormatSettings& storage);
// The value the summary shows.
QString fixedShownValue(const FixedEntries& e, const plat::FormatSettings& storage);

} // namespace valuepages
