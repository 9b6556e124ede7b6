#pragma once
// The one place where a dataset filter or expression text becomes SQL. The texts are those
// of the data-access library's filters and expressions; SQLite evaluates them on the
// dataset's virtual table (DataSetVirtualTable) after this rewrite:
//
// - Field names, bare (NAME), in brackets ([Ragione Sociale]) or in double quotes, are
//   checked against the dataset (case-insensitively) and become quoted identifiers; an
//   unknown name throws DataSetError "Field 'X' not found" naming it.
// - String literals compared with a date, time or date-time field ("DATA > '31/12/2020'",
//   "DATA IN ('1/3/2024', '2/3/2024')", "DATA BETWEEN 'a' AND 'b'") are read in the
//   process FormatSettings (short date format, optionally a time; ISO texts too) and become
//   the ISO text of the field's column; an unreadable one throws DataSetError. An unquoted
//   date ("DATA>01/03/2024", numbers joined by the date separator) compared with a date
//   field is read the same way.
// - TRUE and FALSE become 1 and 0; a string literal compared with a boolean field ('TRUE',
//   'true', 'F', '1', any prefix of True or False) becomes 1 or 0.
// - "=" or "<>" with a string literal ending in "*" is the library's partial compare: the
//   value starts (or does not start) with the text before the "*" (case-sensitive).
// - "+" next to a string literal or a text field joins texts ("||").
// - The library's function names map onto SQLite's or ours (Upper, Lower, Trim, TrimLeft,
//   TrimRight, Substring, Len, Year, Month, Day, Hour, Minute, Second, GetDate, IIf, ...);
//   any other name before "(" throws DataSetError "Unknown function".
//
// A literal takes the field of its comparison: the nearest field before it (else after it)
// between the same AND/OR, at the same function nesting; a literal inside a function call
// on the field (Year(DATA) = '2020') or after LIKE is left as it is.
//
// Comparisons follow SQLite: "=" and LIKE are case-sensitive (LIKE is installed as a
// case-sensitive, Unicode-aware function by the engine), and a comparison with null is not
// true ("NOTE <> 'x'" leaves out null notes; "NOTE IS NULL" finds them).
//
// The output is rebuilt token by token, so it cannot hold anything but one expression:
// characters outside the syntax (";", parameters, comments) and unbalanced parentheses
// throw DataSetError, and SQL keywords other than the expression's own are taken for field
// names (and so rejected unless a field has that name).

#include "platform/rtl/FormatSettings.h"

#include <QString>

namespace plat {

class DataSet;

class FilterRewriter {
public:
    // The SQLite expression for text over dataSet (open). Throws DataSetError naming what is
    // wrong: an unknown field or function, a bad literal, a character outside the syntax.
    static QString rewrite(const QString& text, const DataSet& dataSet,
        const FormatSettings& settings = formatSettings());
};

} // namespace plat
