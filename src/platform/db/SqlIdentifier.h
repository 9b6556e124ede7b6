#pragma once
// Identifier quoting and the lexical rules of SQL text, per driver. Everything that builds SQL
// from a name (a table, a field) quotes it here; everything that scans SQL text (the script
// splitter, the parameter binder) skips literals and comments here, so that a ";" or a ":x"
// inside a string, a quoted name, a comment or a PostgreSQL dollar-quoted body stays text.

#include "platform/db/DriverInfo.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

namespace plat {

struct SqlSyntax {
    // How the database folds unquoted identifiers: a name that is already in that case and
    // is a plain word needs no quotes.
    enum class IdentifierCase : unsigned char { AsIs, Upper, Lower };

    QChar quoteOpen = u'"';
    QChar quoteClose = u'"';
    IdentifierCase foldCase = IdentifierCase::AsIs;
    bool backslashEscapes = false; // MySQL/MariaDB string literals: '\'' is a quote inside
    bool dollarQuotes = false; // PostgreSQL $tag$ ... $tag$ bodies
    bool hashComments = false; // MySQL/MariaDB "# ..." line comments
    bool delimiterCommand = false; // MySQL/MariaDB client "DELIMITER x" lines in scripts
    // SQLite: a ";" ends a statement only where SQLite itself finds the text complete, so
    // that the statements of a CREATE TRIGGER ... BEGIN ... END body stay inside it.
    bool sqliteCompletion = false;
    // The words of the dialect that cannot stand unquoted as a name (upper case, sorted);
    // null for the default rules, which know no dialect.
    const QStringList* reservedWords = nullptr;
};

// The rules of a driver kind: "x" with "" doubling for PostgreSQL, Firebird, InterBase,
// SQLite, ODBC and everything else by default; `x` with `` doubling for MySQL/MariaDB;
// [x] with ]] doubling for MS SQL Server and Access.
SqlSyntax sqlSyntaxOf(DriverKind kind);
// The rules of a driver identifier ("PG", "FBImporterOrg", ...); the default rules for an
// identifier no driver answers to.
SqlSyntax sqlSyntaxOf(const QString& driverName);

// Whether name (any case) is a reserved word of the syntax's dialect.
bool isReservedWord(const SqlSyntax& syntax, const QString& name);

// The name between the driver's quotes, the closing quote doubled inside.
QString quoteIdentifier(const QString& driverName, const QString& name);
QString quoteIdentifier(const SqlSyntax& syntax, const QString& name);
// The name bare when the database reads it unquoted as the same name (a plain word in the
// database's folding case), else quoted.
QString quoteIdentifierIfNeeded(const SqlSyntax& syntax, const QString& name);
// The name in the database's folding case: how the catalog holds a name written unquoted
// (upper for Firebird, lower for PostgreSQL, unchanged where the database keeps case).
QString foldIdentifierCase(const SqlSyntax& syntax, const QString& name);
// A table name, possibly qualified, with every part quoted as the catalog holds it: a quoted
// part as written, an unquoted one in the folding case. Statements built from the result
// name the same table as the unquoted name would, without depending on the folding.
QString catalogTableName(const SqlSyntax& syntax, const QString& name);
// A table name, possibly qualified ("schema.table"), with every part that is not quoted yet
// put between the driver's quotes as written (no case folding): the name the catalogue
// lists keeps its case and its qualifier.
QString quoteQualifiedName(const SqlSyntax& syntax, const QString& name);
// The name without its quotes (doubled quotes undone) when it is quoted; otherwise as is.
QString unquoteIdentifier(const SqlSyntax& syntax, const QString& name);
bool isQuotedIdentifier(const SqlSyntax& syntax, const QString& name);
// Splits "schema.table" or "\"my schema\".\"t.1\"" at the dots outside quotes; the parts keep
// their quotes.
QStringList splitQualifiedName(const SqlSyntax& syntax, const QString& name);

// Lexing. When a string literal, a quoted identifier, a comment or a dollar-quoted body
// starts at pos, the position just behind its end (the end of the text when it is not
// closed; for a line comment, the position of its line end); otherwise pos itself.
qsizetype skipSqlNonCode(const QString& sql, qsizetype pos, const SqlSyntax& syntax);
// The [begin, end) ranges of the string literals of sql, found with the same lexer, so that a
// quote inside a comment or a quoted name does not count.
std::vector<std::pair<qsizetype, qsizetype>> sqlLiteralRanges(
    const QString& sql, const SqlSyntax& syntax);
// The tokens of SQL text with their place and parenthesis depth: words (keywords, names,
// numbers), quoted names, literals (string literals and dollar-quoted bodies) and single
// punctuation characters; comments and blanks are left out. A ")" has the depth of its "(".
// Scanners that look for a keyword at the outermost level find it here, never inside a
// literal, a quoted name or a comment.
struct SqlToken {
    enum Kind : unsigned char { Word, Quoted, Literal, Punct };
    Kind kind;
    qsizetype begin; // [begin, end) in the text
    qsizetype end;
    int depth;
    QStringView text(const QString& sql) const { return QStringView(sql).mid(begin, end - begin); }
    // A word equal to keyword ignoring case.
    bool isWord(const QString& sql, QLatin1String keyword) const
    {
        return kind == Word && text(sql).compare(keyword, Qt::CaseInsensitive) == 0;
    }
    bool isPunct(const QString& sql, QChar c) const { return kind == Punct && sql.at(begin) == c; }
};
std::vector<SqlToken> sqlTokens(const QString& sql, const SqlSyntax& syntax);

// When a named parameter ":name" starts at pos (a colon before a letter or "_", not part of
// a "::" cast nor behind a word), the position just behind its name; otherwise pos itself.
// Call it on code only (behind skipSqlNonCode), so that ":x" in a literal stays text.
qsizetype sqlParameterEnd(const QString& sql, qsizetype pos);
// The text with each ":name" parameter outside literals and comments turned into "?", in
// order. take(name) gives the name to record for that "?" in names, or a null QString to
// leave that ":name" as text (a PSQL variable, a name the caller does not bind).
QString positionalSql(const QString& sql, const SqlSyntax& syntax,
    const std::function<QString(const QString&)>& take, QStringList& names);

} // namespace plat
