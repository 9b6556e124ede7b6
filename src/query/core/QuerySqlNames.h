#pragma once
// The identifier rule of every SQL text the system writes from names it did not parse: the
// query generator, the rule dialogs and the SQL editor's completion all call these, so a field
// reads the same wherever it is written.
//
// A name is quoted, with the dialect's quote characters and its closing quote doubled inside,
// when it holds a blank or one of # ? * % + - $ & ^ ! " £ / ( ) = @ . ; when it is made of
// digits only (or is empty); when it holds a lower-case ASCII letter; on a dialect that folds
// unquoted names to lower case (PostgreSQL) also when it holds an upper-case ASCII letter;
// when it holds the dialect's own quote character; and when it is SIZE, TO, FROM, TIME,
// DATETIME, DATE or a reserved word of the dialect (any case). Otherwise it stands bare.

#include <QString>

namespace plat {
struct SqlSyntax;
}

namespace QuerySql {

// name, quoted when the rule above asks for it; name unchanged when skip is set (an
// expression, which must not be quoted).
QString CheckValidFieldName(const plat::SqlSyntax& syntax, const QString& name, bool skip = false);
// A table name, possibly qualified ("sales.orders"), every part by the rule above; a part
// that is quoted already stays as written.
QString TableName(const plat::SqlSyntax& syntax, const QString& name);

// A name, possibly qualified, with the quotes of every part taken off ("", '', ``, [] in
// any dialect, doubled closing quotes undone), the parts joined by ".": "'dbo.ORDERS'",
// "dbo.\"ORDERS\"" and dbo.ORDERS all give dbo.ORDERS. Rules written by different hands
// name one field in different forms; this is the form they are compared in.
QString BareName(const QString& name);
// Whether key (table "." field, in any quoting) names the field of the table.
bool IsFieldKey(const QString& key, const QString& table, const QString& field);
// Whether two names are one name once unquoted.
bool SameName(const QString& a, const QString& b);

} // namespace QuerySql
