#pragma once
// The table viewer's search line and the find window, without their windows.
//
// The search line filters the viewer's table on the active column by the column's category
// (TDBGridImportCore::GetTipoCampo): text (equal, or containing the text with "Partial
// key"), integer and decimal (an operator and a number), date and time (an operator and a
// day), boolean ("True" ticked or not). What the user types is always a value, never part of
// the filter's syntax: texts are quoted with their quotes doubled and their LIKE wildcards
// escaped, numbers must read as numbers, days are written in ISO form, field names are
// quoted; an operator is one of the list. "Intervallo" takes two numbers separated by ";"
// (from and to, both included) and, on a date column, the whole chosen day.
//
// The find window finds a value in one field: the simple search stands on the first record
// whose value begins with the text (case kept), the advanced search on the first whose value
// holds the text anywhere (case ignored), and "Trova succ" on the next such record after the
// current one.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace plat {
class DataSet;
enum class DriverKind : unsigned char;
}

namespace explore {

// Which controls the search line shows for a field category.
enum class SearchPanel { None, Text, Number, Date, Boolean };
SearchPanel PanelFor(int category);

// The operators of the number and date boxes, as listed.
const QStringList& Operators();

struct Search {
    int category = -1;
    bool partialKey = false; // text: contains instead of equals
    QString text; // text and number
    QString op = QStringLiteral("="); // number and date
    QDate date; // date
    bool trueTicked = false; // boolean
};

// The field name as filter texts name it.
QString QuoteName(const QString& field);
// A string literal of the filter syntax.
QString QuoteText(const QString& text);

// The filter text for field, or nothing when the search keeps every row: an empty text or
// number box, a category without a search, a number box whose text is no number (a typed
// "-" or "1e" on the way to a number), an operator not in the list.
std::optional<QString> FilterText(const QString& field, const Search& search);

// The search as a condition a server evaluates over quotedField (the field as its statements
// name it) to keep exactly the rows FilterText keeps in memory, its values bound to its
// ":name" parameters; nothing when that server would keep other rows (letter case, accents,
// padding) or the search keeps every row. Texts (SQLite, PostgreSQL, MariaDB) and numbers (every
// server).
struct ServerFilter {
    QString condition;
    QVariantMap params;
};
std::optional<ServerFilter> ServerCondition(
    plat::DriverKind kind, const QString& quotedField, const Search& search);

// Applies search to dataSet's field (filter off when FilterText gives nothing). A filter the
// dataset refuses leaves it unfiltered and is thrown on.
void ApplySearch(plat::DataSet& dataSet, const QString& field, const Search& search);

// ---- Find window ----

struct Found {
    bool found = false;
    QString value; // the field's value as text when found
    // "Trovato " and the value, or "Non trovato ".
    QString Message() const;
};

// Simple search: the first record whose field begins with text (case kept). Empty text:
// nothing is searched (found false, the cursor stays).
Found FindSimple(plat::DataSet& dataSet, const QString& field, const QString& text);
// Advanced search from the first record: the field's value, upper-cased, holds text
// upper-cased. Not found: the cursor ends on the last record.
Found FindAdvanced(plat::DataSet& dataSet, const QString& field, const QString& text);
// The next match after the current record; not found leaves the cursor where it was.
Found FindNext(plat::DataSet& dataSet, const QString& field, const QString& text);

} // namespace explore
