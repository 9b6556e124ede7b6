#pragma once
// The conversions every value of an import goes through on its way from an origin field to a
// destination field: cleaning and reading number texts, completing and reading date texts,
// writing dates as text, reading true/false texts, and the decision table that carries one
// field's value into a field of another type.
//
// Everything here is a pure function of the value, the two field types and the format
// settings passed in: nothing reads or changes process-wide state, so a run can change its
// origin settings (date-format rules) without touching anyone else's.

#include "platform/rtl/FormatSettings.h"

#include <QString>
#include <QVariant>
#include <string>

namespace plat {
class Field;
enum class FieldType : unsigned char;
} // namespace plat

class TypeConversion {
public:
    // ---- Numbers ----

    // A number text reads as a number only when the whole of it does: blanks around it, an
    // optional sign, digits with the decimal separator of fs and, between groups of three
    // digits of the whole part, its thousands separator ("1,5" is never 15), an optional
    // exponent, and a currency sign (the currency string of fs or a Unicode currency symbol)
    // before or after, with or without a blank. Nothing else.

    // The number of such a text as plain digits, a leading minus, the decimal separator of
    // fs and an exponent (under "," and "." "-1.234,50 $" becomes "-1234,50"; "1.234,50 EUR"
    // is no number); "0" for a blank text; any other text is returned as it is, so that it
    // reads as no number.
    static QString FixFloatString(const QString& text, const plat::FormatSettings& fs);

    enum class NumberText {
        Number, // value holds the number
        Empty, // blank text: value is 0
        NotANumber // the text does not read as a number as a whole; value is left as it was
    };
    // A number text of an origin or a rule, read as above with fs.
    static NumberText ReadNumber(
        const QString& text, const plat::FormatSettings& fs, double& value);
    // The same, for a number with no fraction that fits 64 bits, read exactly (a long
    // whole number keeps every digit); a fraction or a number out of range is NotANumber.
    static NumberText ReadWholeNumber(
        const QString& text, const plat::FormatSettings& fs, qint64& value);

    // Every character a digit, ",", "." or the decimal separator of fs, after an optional
    // leading sign; true for the empty text, false for a sign alone.
    static bool CheckNumber(const QString& text, const plat::FormatSettings& fs);

    // ---- Dates (numeric date-times: days since 30 December 1899) ----

    // Inserts the date separator of fs at each change of letter of the date pattern (the
    // short one for texts of up to 6 characters, else the long one), so "01022024" under
    // "dd/mm/yyyy" becomes "01/02/2024"; characters beyond the pattern's letters (a time of
    // day) follow unchanged. A text that already holds the separator is returned as it is.
    static QString FixDateString(const QString& text, const plat::FormatSettings& fs);
    // A date text under fs. With a blank date separator the text is read by fixed positions
    // under a long date pattern "yyyymmdd" or "ddmmyyyy" (any other pattern gives false, as
    // does a piece that is not made of digits); otherwise the text is completed by
    // FixDateString and read in the element order of the short date pattern. The value is
    // changed only on success.
    static bool TryStrToDateE(const QString& text, double& value, const plat::FormatSettings& fs);
    // The first 19 characters of the text as a date and time under fs.
    static bool TryStrToDateTFormat(
        const QString& text, double& value, const plat::FormatSettings& fs);
    // A date text as TryStrToDateE reads it, or else a date followed by a time of day, which
    // is then kept, or else a date (and time) by ISO 8601 as ReadIsoDateTime reads it.
    static bool ReadDateTime(const QString& text, double& value, const plat::FormatSettings& fs);
    // "yyyy-mm-dd", optionally followed by "T" or one blank and "hh:mm", "hh:mm:ss" or
    // "hh:mm:ss.zzz" (one to three digits), blanks around; a date that does not exist, a
    // zone or anything else gives false. The value is changed only on success.
    static bool ReadIsoDateTime(const QString& text, double& value);
    // A time of day as the value of a date-time (the fraction of its day): by the time
    // format of fs, else by ISO 8601 ("hh:mm", "hh:mm:ss" or "hh:mm:ss" and one to three
    // digits of a fraction, after an optional "T", then an optional "Z" or offset "+hh:mm",
    // "+hhmm" or "+hh", which is left as it is), else a whole date and time as ReadDateTime
    // reads it, whose time of day it is. The value is changed only on success.
    static bool ReadTimeOfDay(const QString& text, double& value, const plat::FormatSettings& fs);
    // A date-time as text under fs: the short date, followed by a blank and the long time
    // when the value has a time of day; a time field gives its time alone.
    static QString DateTimeText(const plat::Field& field, const plat::FormatSettings& fs);

    // ---- Booleans ----

    // "TRUE" or "YES" in any letter case (also "SI" with acceptSi), or exactly "1".
    static bool BoolText(const QString& text, bool acceptSi);

    // ---- One field's value into a field of another type ----

    struct Options {
        bool trim = false; // cut leading and trailing blanks of texts
        bool before = false; // put the value before the target's present text
        bool after = false; // put it after (wins over before)
        QString pattern; // a Format pattern; "", "0" and " " mean none
    };

    enum class Outcome {
        Assign, // assign value through setter
        Nothing, // the pair has no conversion: nothing to assign, nothing to report
        InvalidDate, // a date was expected and the source text is none
        InvalidNumber // a number was expected and the source text is none
    };
    enum class Setter { AsText, AsVariant, AsFloat, AsBoolean, AsDate };

    struct Result {
        Outcome outcome = Outcome::Nothing;
        Setter setter = Setter::AsVariant;
        // The value: a text, a number (double), a boolean, a numeric date-time, or the
        // source's own variant.
        QVariant value;
        // The source text, for the run-log line of an invalid date or number, or of a text cut
        // to the target's size.
        QString sourceText;
        // The text was cut to the target's size.
        bool cut = false;
    };

    // The value of source as it goes into target under the options: origin reads dates and
    // numbers of the origin texts, program applies the pattern and writes numbers as text.
    static Result Convert(const plat::Field& target, const plat::Field& source,
        const Options& options, const plat::FormatSettings& origin,
        const plat::FormatSettings& program);

    // The conversion of a text (a text source's value) into a number or date field as
    // Convert makes it: the part of Convert that a copy of a text field into such a field
    // is, so that it can be made from the text alone.
    static Result ConvertText(
        const plat::Field& target, const QString& text, const plat::FormatSettings& origin);
    // A copy of a text into an integer, decimal, date or date-time field: its conversion is
    // ConvertText of the source's text (whatever its options but a pattern, a join or an
    // only-if-empty), so that it can be made from the text alone.
    static bool CopiesTextAsValue(const plat::Field& target, const plat::Field& source);

    // A copy with no option of a number or a date into a text field: its text is the whole
    // conversion (no refusal, no cut of its own), so that it can be made from the source alone.
    static bool CopiesAsText(const plat::Field& target, const plat::Field& source);
    // That copy's text, as Convert gives it.
    static QString CopyText(const plat::Field& source, const plat::FormatSettings& origin,
        const plat::FormatSettings& program);
    // The same text appended to utf8 as UTF-8.
    static void AppendCopyText(std::string& utf8, const plat::Field& source,
        const plat::FormatSettings& origin, const plat::FormatSettings& program);

    // A copy of a text into a text field (a wider one, or one of another text type) with no
    // option but the trim: its conversion is the trim (a text of blanks alone that the copy
    // trims stores nothing) and, for a text longer than the target's size, the cut Cut makes,
    // so that it can be made from the source alone.
    static bool CopiesTextAsText(const plat::Field& target, const plat::Field& source);
    // The size above which that copy cuts a text into target; 0 for none.
    static int TextCopyLimit(const plat::Field& target);
    // That copy's text appended to utf8 as UTF-8; false (nothing appended) when it stores
    // nothing. A text longer than limit (above 0) is appended whole, untrimmed, for its cut.
    static bool AppendTextCopy(std::string& utf8, const plat::Field& source, bool trim, int limit);
    // Of a UTF-8 text of size bytes: the part that copy keeps when it trims (begin to end), or
    // false when it stores nothing; a text longer than limit (above 0) is kept whole.
    static bool TrimmedTextBounds(
        const char* text, qsizetype size, int limit, qsizetype& begin, qsizetype& end);

    // Writes a converted value into field through the setter the conversion chose.
    static void Assign(plat::Field& field, const Result& result);
    // The value as the variant form hands it back (dates as QDateTime).
    static QVariant AsVariant(const Result& result);

    // A pattern is given: not empty, not "0", not one blank.
    static bool PatternPresent(const QString& pattern);
    // Trim of the run-time library (every character up to U+0020 at both ends) when trim is
    // set, the text itself otherwise.
    static QString Trimmed(const QString& text, bool trim);
    // The first size characters; then trimmed (trim) or with trailing blanks removed.
    static QString Cut(const QString& text, int size, bool trim);
};
