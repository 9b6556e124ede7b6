/*
 * Splits SQL text into tokens by the lexical rules of one dialect, which the constructor fixes for
 * the object's life. tokens scans the text once from left to right, picks a rule from the
 * character at hand and the next one, and asks isKeyword and isFunction about each whole word.
 * kindAt runs the same scan and looks up one position in its result, so both give the same answer.
 * The word lists are shared by all objects and built on first use; nothing about the text is kept
 * between calls.
 */
#include "sql/core/SqlHighlightRules.h"

#include <QSet>

namespace {

using Dialect = SqlHighlightRules::Dialect;
using Kind = SqlHighlightRules::TokenKind;

// The words must be in upper case, because the lookups convert the searched word to upper case
// first. Adjacent literals are joined as they stand, so a list line that is followed by another
// needs its closing blank: without it "DISTINCT " and "DROP" would merge into one word.
QSet<QString> wordSet(const char* words)
{
    QSet<QString> set;
    for (const QString& w : QString::fromLatin1(words).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        set.insert(w);
    return set;
}

const QSet<QString>& commonKeywords()
{
    static const QSet<QString> set = wordSet(
        "ADD ALL ALTER AND ANY AS ASC BEGIN BETWEEN BY CASCADE CASE CHECK COLUMN COMMIT CONSTRAINT "
        "CREATE CROSS CURRENT_DATE CURRENT_TIME CURRENT_TIMESTAMP DEFAULT DELETE DESC DISTINCT "
        "DROP ELSE END ESCAPE EXCEPT EXISTS FALSE FOREIGN FROM FULL GRANT GROUP HAVING IN INDEX "
        "INNER INSERT INTERSECT INTO IS JOIN KEY LEFT LIKE NOT NULL ON OR ORDER OUTER PRIMARY "
        "PROCEDURE REFERENCES REVOKE RIGHT ROLLBACK SELECT SET TABLE THEN TO TRIGGER TRUE UNION "
        "UNIQUE UPDATE USING VALUES VIEW WHEN WHERE WITH "
        "INTEGER INT SMALLINT BIGINT NUMERIC DECIMAL FLOAT REAL DOUBLE PRECISION CHAR VARCHAR "
        "DATE TIME TIMESTAMP BOOLEAN BLOB");
    return set;
}

// Holds the words a dialect adds to the common ones. The first call builds every set, whichever
// dialect it asks for; the returned reference stays valid because the sets are static. Standard
// adds nothing and gets the empty set.
const QSet<QString>& dialectKeywords(Dialect d)
{
    static const QSet<QString> none;
    static const QSet<QString> firebird = wordSet(
        "ACTIVE AFTER BEFORE BLOCK COMPUTED DOMAIN EXCEPTION EXECUTE EXTERNAL FIRST GENERATOR "
        "GEN_ID INACTIVE POSITION RECREATE RETURNING_VALUES RETURNS ROWS SEQUENCE SKIP SUSPEND "
        "VARIABLE");
    static const QSet<QString> postgres = wordSet(
        "BYTEA FUNCTION ILIKE LANGUAGE LIMIT OFFSET RETURNING RETURNS SEQUENCE SERIAL BIGSERIAL "
        "TEXT UUID JSONB JSON REPLACE SCHEMA");
    static const QSet<QString> mysql
        = wordSet("AUTO_INCREMENT DATABASE DATETIME ENGINE LIMIT OFFSET REPLACE SHOW TEXT LONGTEXT "
                  "MEDIUMTEXT TINYINT UNSIGNED ZEROFILL");
    static const QSet<QString> sqlite
        = wordSet("AUTOINCREMENT GLOB LIMIT OFFSET PRAGMA REPLACE ROWID TEXT VACUUM WITHOUT");
    static const QSet<QString> mssql = wordSet(
        "CLUSTERED DATETIME DECLARE EXEC GO IDENTITY NONCLUSTERED NVARCHAR OUTPUT PRINT TOP "
        "TRAN TRANSACTION");
    static const QSet<QString> oracle = wordSet(
        "CONNECT DUAL MINUS NUMBER NVARCHAR2 PRIOR ROWNUM SEQUENCE START SYNONYM VARCHAR2");
    static const QSet<QString> access = wordSet("AUTOINCREMENT COUNTER MEMO TOP YESNO");
    switch (d) {
    case Dialect::Firebird:
        return firebird;
    case Dialect::PostgreSQL:
        return postgres;
    case Dialect::MySQL:
        return mysql;
    case Dialect::SQLite:
        return sqlite;
    case Dialect::MSSQL:
        return mssql;
    case Dialect::Oracle:
        return oracle;
    case Dialect::Access:
        return access;
    case Dialect::Standard:
        break;
    }
    return none;
}

// Shared by all dialects. REPLACE is also a keyword for PostgreSQL, MySQL and SQLite, and tokens
// tests keywords first, so it is a Function in the other dialects alone.
const QSet<QString>& functionWords()
{
    static const QSet<QString> set = wordSet(
        "ABS AVG CAST COALESCE CONCAT COUNT EXTRACT LOWER LENGTH MAX MIN NULLIF ROUND SUBSTRING "
        "SUM TRIM UPPER SUBSTR REPLACE IIF IFNULL NVL");
    return set;
}

bool isWordStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

// Digits, "$" and "#" may continue a word but not begin one, so "RDB$NAME" stays one word while
// "1A" starts as a number.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$')
        || c == QLatin1Char('#');
}

// The index just after a quoted run that started at start with quote q, where a doubled q
// stands for itself (and, with backslash, a backslash escapes the next character).
int quotedEnd(QStringView t, int start, QChar q, bool backslash)
{
    int i = start + 1;
    while (i < t.size()) {
        // Skipping the pair keeps an escaped quote from closing the run. A backslash that is the
        // last character has nothing to escape and is passed as plain text.
        if (backslash && t[i] == QLatin1Char('\\') && i + 1 < t.size()) {
            i += 2;
            continue;
        }
        if (t[i] == q) {
            // For 'it''s' starting at 0, the quote at 3 is followed by another, so the scan goes
            // on at 5; the quote at 6 closes the run and 7 is returned.
            if (i + 1 < t.size() && t[i + 1] == q) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    // No closing quote was found: the run takes the rest of the text.
    return int(t.size());
}

} // namespace

SqlHighlightRules::SqlHighlightRules(Dialect dialect)
    : m_dialect(dialect)
{
}

// Compares in upper case, so "MySQL" and "mysql" are the same. InterBase's "IB" shares the
// Firebird rules and "MARIADB" those of MySQL.
SqlHighlightRules::Dialect SqlHighlightRules::dialectOf(const QString& driverId)
{
    const QString d = driverId.toUpper();
    if (d == QLatin1String("FB") || d == QLatin1String("IB"))
        return Dialect::Firebird;
    if (d == QLatin1String("PG"))
        return Dialect::PostgreSQL;
    if (d == QLatin1String("MYSQL") || d == QLatin1String("MARIADB"))
        return Dialect::MySQL;
    if (d == QLatin1String("SQLITE"))
        return Dialect::SQLite;
    if (d == QLatin1String("MSSQL"))
        return Dialect::MSSQL;
    if (d == QLatin1String("ORA"))
        return Dialect::Oracle;
    if (d == QLatin1String("MSACC"))
        return Dialect::Access;
    return Dialect::Standard;
}

bool SqlHighlightRules::isKeyword(const QString& word) const
{
    const QString w = word.toUpper();
    return commonKeywords().contains(w) || dialectKeywords(m_dialect).contains(w);
}

bool SqlHighlightRules::isFunction(const QString& word) const
{
    return functionWords().contains(word.toUpper());
}

// The order of the tests matters: comments, quotes and numbers are tried before the
// single-character Symbol at the end, which would otherwise take their first character. Every
// branch consumes at least one character, so the loop ends and the tokens leave no gap.
QVector<SqlHighlightRules::Token> SqlHighlightRules::tokens(QStringView t) const
{
    QVector<Token> out;
    const int n = int(t.size());
    const bool mysql = m_dialect == Dialect::MySQL;
    const bool bracketNames = m_dialect == Dialect::MSSQL || m_dialect == Dialect::Access;
    int i = 0;
    // Appends the token from i up to, but not including, end and moves i there. The branches must
    // not move i themselves, since it is still the token's start.
    auto push = [&](int end, Kind kind) {
        out.append(Token { i, end - i, kind });
        i = end;
    };
    while (i < n) {
        const QChar c = t[i];
        // At the last character this is a null character, which matches none of the tests below,
        // so they need no bounds check.
        const QChar next = i + 1 < n ? t[i + 1] : QChar();
        if (c.isSpace()) {
            int e = i + 1;
            while (e < n && t[e].isSpace())
                ++e;
            push(e, Kind::Whitespace);
        } else if ((c == QLatin1Char('-') && next == QLatin1Char('-'))
            || (mysql && c == QLatin1Char('#'))) {
            int e = i;
            // The line break is left out of the comment and becomes part of the whitespace token
            // that follows.
            while (e < n && t[e] != QLatin1Char('\n') && t[e] != QLatin1Char('\r'))
                ++e;
            push(e, Kind::Comment);
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const int close = int(t.indexOf(u"*/", i + 2));
            push(close < 0 ? n : close + 2, Kind::Comment);
        } else if (c == QLatin1Char('\'')) {
            push(quotedEnd(t, i, c, mysql), Kind::String);
        } else if (c == QLatin1Char('"')) {
            // MySQL reads a double-quoted text as a string; elsewhere it names an object.
            push(quotedEnd(t, i, c, mysql), mysql ? Kind::String : Kind::QuotedIdentifier);
        } else if (mysql && c == QLatin1Char('`')) {
            // A backslash is an ordinary character between backticks, even though it escapes in
            // MySQL strings.
            push(quotedEnd(t, i, c, false), Kind::QuotedIdentifier);
        } else if (bracketNames && c == QLatin1Char('[')) {
            const int close = int(t.indexOf(QLatin1Char(']'), i + 1));
            push(close < 0 ? n : close + 1, Kind::QuotedIdentifier);
        } else if (m_dialect == Dialect::PostgreSQL && c == QLatin1Char('$')
            && (next == QLatin1Char('$') || isWordStart(next))) {
            // A dollar-quoted body: $tag$ ... $tag$.
            int e = i + 1;
            // "$" counts as a word character, so it has to be excluded here or the scan would run
            // past the end of the tag.
            while (e < n && isWordChar(t[e]) && t[e] != QLatin1Char('$'))
                ++e;
            if (e < n && t[e] == QLatin1Char('$')) {
                // The tag keeps both dollars, "$fn$" or just "$$", so that a "$$" inside a "$fn$"
                // body does not close it. The search begins after the opening tag, which would
                // otherwise match itself.
                const QStringView tag = t.mid(i, e - i + 1);
                const int close = int(t.indexOf(tag, e + 1));
                push(close < 0 ? n : close + int(tag.size()), Kind::String);
            } else {
                // No second dollar follows the name, so the dollar stands alone and the name is
                // scanned as a word next.
                push(i + 1, Kind::Symbol);
            }
        } else if (c.isDigit() || (c == QLatin1Char('.') && next.isDigit())) {
            int e = i + 1;
            while (e < n && (t[e].isDigit() || t[e] == QLatin1Char('.')))
                ++e;
            // The exponent joins the number only if a digit follows it: "2e-3" is one token, while
            // "2e" gives the number "2" and then the word "e".
            if (e < n && (t[e] == QLatin1Char('e') || t[e] == QLatin1Char('E'))) {
                int f = e + 1;
                if (f < n && (t[f] == QLatin1Char('+') || t[f] == QLatin1Char('-')))
                    ++f;
                if (f < n && t[f].isDigit()) {
                    e = f;
                    while (e < n && t[e].isDigit())
                        ++e;
                }
            }
            push(e, Kind::Number);
        } else if ((c == QLatin1Char(':') || c == QLatin1Char('@')) && isWordStart(next)) {
            int e = i + 1;
            while (e < n && isWordChar(t[e]))
                ++e;
            push(e, Kind::Variable);
        } else if (isWordStart(c)) {
            int e = i + 1;
            while (e < n && isWordChar(t[e]))
                ++e;
            // The word is looked up whole, so "SELECTED" is an Identifier although it begins with
            // a keyword.
            const QString word = t.mid(i, e - i).toString();
            push(e,
                isKeyword(word)        ? Kind::Keyword
                    : isFunction(word) ? Kind::Function
                                       : Kind::Identifier);
        } else {
            push(i + 1, Kind::Symbol);
        }
    }
    return out;
}

// Scans the text from its beginning on each call, because whether a character lies inside a string
// or comment depends on what precedes it. Callers asking about many positions do better to call
// tokens once.
SqlHighlightRules::TokenKind SqlHighlightRules::kindAt(QStringView text, int pos) const
{
    if (pos < 0 || pos >= text.size())
        return Kind::Whitespace;
    // The tokens are contiguous and in order, so the first one that ends after pos holds it.
    for (const Token& tok : tokens(text))
        if (pos < tok.start + tok.length)
            return tok.kind;
    return Kind::Whitespace;
}
