#pragma once
// The text of one WHERE condition on one field, as the WHERE dialog composes it from its
// choices: the field's class (after an optional CAST), the operator's position in the list
// the dialog offers for that class, where the compared value comes from (a typed value,
// another table's field, a named parameter) and whether text is compared without regard to
// case. The dialog shows the text in its editor, where the user may still change it by hand;
// what is stored is the editor's text.
//
// Names go through the dialect's identifier rule (CheckValidFieldName, QuoteTableName);
// nothing typed as a value can change the statement: a text becomes a quoted literal
// (FixValueSQL), a number is read in the locale's form and written in SQL's ("1.234,5" under
// Italian settings becomes 1234.5), a date and a boolean become the dialect's literals.
// The text depends only on the inputs and on the model's dialect (local SQL or the origin's
// driver).

#include "platform/rtl/FormatSettings.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

class TQueryManagerQV;

namespace plat {
enum class DriverKind : unsigned char;
}

namespace WhereCondition {

// The field classes of GetTipoCampo.
enum FieldClass : int {
    ClassText = 0,
    ClassInteger = 1,
    ClassDateTime = 2,
    ClassBoolean = 3,
    ClassDecimal = 5,
    ClassBinary = 6,
    ClassOther = 7,
};

// The conversion of the "Conver from TYPE" menu: -1 none, then DATE, Numeric, TIME,
// TIMESTAMP, CHAR.
enum CastType : int {
    CastNone = -1,
    CastDate = 0,
    CastNumeric = 1,
    CastTime = 2,
    CastTimestamp = 3,
    CastChar = 4,
};

enum class Source { Value, TableField, Parameter };
enum class ValuePage { String, Date, Number, Bool };

// The class the condition is built for: a conversion replaces the field's own (Numeric gives
// decimal, CHAR text, DATE, TIME and TIMESTAMP date and time).
int ClassWithCast(int fieldClass, int castType);
// The operators offered for a class (already converted), in the order the builder numbers
// them: text 8, boolean 3, every other class 6.
QStringList Operators(int fieldClass);
// The value page of a class: numbers, dates, booleans, and text for every other class.
ValuePage PageOf(int fieldClass);
// The field, wrapped in the conversion when there is one: CAST(<plain> AS Numeric).
QString MakeOperand(const QString& plain, int castType);
// The same with the type words of the driver kind where the plain ones fail there: DECIMAL
// and DATETIME on MySQL and MariaDB, a VARCHAR for CHAR on PostgreSQL and Firebird.
QString MakeOperand(const QString& plain, int castType, std::optional<plat::DriverKind> kind);

// A number typed in the locale's form (blanks around, a sign, digits, the thousands
// separator between groups of three digits of the whole part, the decimal separator, an
// exponent) written in SQL's form (a point before the decimals, no grouping). False, and out
// empty, when the whole text does not read as a number.
bool SqlNumber(const QString& typed, const plat::FormatSettings& fs, QString& out);

struct Inputs {
    QString field; // the field's name as the table window shows it
    QString qualifier; // the name the query knows the field's table by
    bool qualifierIsAlias = false; // an alias stands bare; a table name is quoted as one
    int fieldClass = ClassText; // the field's own class, before the conversion
    int castType = CastNone;
    int op = -1; // the operator's position; -1 none
    Source source = Source::Value;
    bool caseInsensitive = false;
    QString param; // the parameter's name, without the colon
    QString text;
    QString number; // as typed
    QDate date;
    bool boolTrue = false; // "Vero" chosen
    QString otherTable; // another table of the query and one of its fields
    QString otherField;
};

struct Result {
    QString text; // the condition; empty when the choice makes none
    bool keep = false; // a parameter without a name: the editor keeps what it shows
    bool badNumber = false; // the typed number does not read as one: no text
};

Result Build(const Inputs& in, const TQueryManagerQV& dialect,
    const plat::FormatSettings& fs = plat::formatSettings());

} // namespace WhereCondition
