#pragma once
// The SQL functions the filter and expression engine relies on, installed on a connection:
//
// - like(pattern, text [, escape]): the LIKE operator, case-sensitive (as "=" is) and
//   matching "_" against one character, not one byte; "%" any run of characters.
// - upper(x), lower(x): Unicode case mapping (SQLite's own maps only ASCII letters).
// - year, month, day, hour, minute, second (x): the part of an ISO date, time or date-time
//   text as an integer; null for null or a text of another form.
// - getdate(): the local date and time now, as the ISO date-time text.

struct sqlite3;

namespace plat {

class SqliteFunctions {
public:
    // Throws DatabaseError when SQLite refuses a function.
    static void install(sqlite3* db);
};

} // namespace plat
