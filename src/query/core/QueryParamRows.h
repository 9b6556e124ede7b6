#pragma once
// The rows of the parameter form and of the output-parameter viewer, without windows: which
// editor a parameter gets (its row type), the type code a query-parameter rule keeps for
// it, the text an editor starts with, and the value a row binds.
//
// Row types: 0 String, 1 Integer, 2 Float, 3 Date, 4 Time, 5 DateTime, 6 Bool, 7 Variant.
// A parameter's field type chooses one (rowTypeOf); the form's type menu may choose another.
// Times and time stamps get rows that keep their time; Single is a decimal.
//
// Values. The editors of text and number rows hold text in the locale's form (the decimal
// separator of plat::FormatSettings); date, time and boolean editors hold QDate, QTime,
// QDateTime or bool. A row binds its value converted to its type; an empty text binds NULL
// (never an earlier run's value); a text that does not read as the row's type is an error
// naming the parameter, and nothing is bound.

#include <QString>
#include <QVariant>
#include <vector>

namespace plat {
struct FormatSettings;
enum class FieldType : unsigned char;
} // namespace plat

namespace paramrows {

enum class RowType : int {
    String = 0,
    Integer = 1,
    Float = 2,
    Date = 3,
    Time = 4,
    DateTime = 5,
    Bool = 6,
    Variant = 7,
};

// The row type of a parameter's field type.
RowType rowTypeOf(plat::FieldType type);
// The type code of the query-parameter rule (the rule dialog's list "UnicodeString",
// "Date", "DateTime", "Time", "Boolean", "Integer", "Numeric"): String and Variant 0, Date
// 1, DateTime 2, Time 3, Bool 4, Integer 5, Float 6.
int ruleTypeCode(RowType type);
// The row type of a rule's type code (0 and unknown codes: String).
RowType rowTypeOfRuleCode(int code);
// The caption's suffix: "[String]", "[Integer]", "[Float]", "[Date]", "[Time]",
// "[DateTime]", "[Bool]".
QString captionSuffix(RowType type);
// The names of the type menu, in row-type order.
QStringList typeNames();

// One parameter as the form shows it.
struct Row {
    QString name;
    RowType type = RowType::String;
    int index = 0; // the parameter's position in its statement or procedure
    QVariant value; // the editor's value: text for text and number rows, else typed
};

// The editor value a row starts with for a parameter's current value (null: empty text, or
// for a date, time or boolean row an invalid value the editor replaces by today or false).
QVariant editorValue(RowType type, const QVariant& current, const plat::FormatSettings& fs);
// Whether the row holds a value: a text editor holds a non-blank text; a date, time,
// date-and-time or boolean editor always does.
bool hasValue(const Row& row);
// The value the row binds. false with *error set when the text does not read as the type.
bool boundValue(const Row& row, const plat::FormatSettings& fs, QVariant& out, QString* error);
// The value as the rule keeps it (locale-free).
QString ruleValueText(const Row& row, const plat::FormatSettings& fs);
// The value as a read-only row or a remote server shows it: the text, the locale's short
// date and time forms, "1"/"0" for booleans.
QString displayText(RowType type, const QVariant& value, const plat::FormatSettings& fs);

} // namespace paramrows
