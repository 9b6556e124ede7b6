#pragma once
// The grid's filter (the text the automatic filter dialog writes: [FIELD], Upper(...), =, <>,
// <, <=, >, >=, LIKE, IS [NOT] NULL, AND, OR, NOT, brackets, quoted and number literals) as a
// condition a server runs over a table browsed a block at a time, where the server keeps
// exactly the rows the filter keeps in memory:
// - texts only on SQLite, whose connection then takes the filter engine's own Upper and LIKE
//   (PagedTable::useFilterFunctions): elsewhere the server's case mapping is not Qt's
//   full Unicode one (PostgreSQL, MariaDB: upper of "ß", of ligatures, of the locale's
//   letters) or its comparison pads blanks (Firebird);
// - numbers on every server;
// - days (DATE, and date-time columns against midnight) and Booleans on PostgreSQL, MariaDB
//   and Firebird, which compare them as the memory table does; SQLite stores them in any
//   form the table was written with;
// - the null tests on every server and every kind of field.
// Anything else (another form, a fixed-length text, a value the memory filter would not
// read) gives nullopt: the table is then read whole and filtered in memory. The values go to
// the server as parameters.

#include <QString>
#include <QVariantMap>
#include <optional>

namespace plat {
class PagedTable;
} // namespace plat

namespace gridfilter {

struct ServerWhere {
    QString condition;
    QVariantMap params;
};

std::optional<ServerWhere> ServerCondition(const QString& filterText, plat::PagedTable& table);

} // namespace gridfilter
