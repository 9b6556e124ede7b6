#pragma once
// The SQL editor's highlighting rules, per database dialect: which words are reserved,
// how comments, strings and quoted names are written. The editor's lexer paints the tokens
// this class cuts; the bracket highlighting asks it whether a bracket is a symbol (a bracket
// inside a string, a comment or a quoted name is text, not a symbol).

#include <QString>
#include <QStringView>
#include <QVector>

class SqlHighlightRules {
public:
    enum class Dialect { Standard, Firebird, PostgreSQL, MySQL, SQLite, MSSQL, Oracle, Access };
    enum class TokenKind {
        Whitespace,
        Keyword,
        Function,
        Identifier,
        QuotedIdentifier,
        String,
        Number,
        Comment,
        Variable,
        Symbol,
    };
    struct Token {
        int start = 0; // index into the text, in characters
        int length = 0;
        TokenKind kind = TokenKind::Whitespace;
        bool operator==(const Token&) const = default;
    };

    explicit SqlHighlightRules(Dialect dialect = Dialect::Standard);

    // The dialect of an endpoint's driver identifier ("FB", "PG", "MySQL", "SQLite", "MSSQL",
    // "Ora", "MSACC", ...); an unknown or empty identifier gives Standard.
    static Dialect dialectOf(const QString& driverId);

    Dialect dialect() const { return m_dialect; }
    // Every character of text belongs to exactly one token, in text order. A string or
    // comment left open runs to the end of the text.
    QVector<Token> tokens(QStringView text) const;
    // The kind of the token holding the character at pos; Whitespace outside the text.
    TokenKind kindAt(QStringView text, int pos) const;
    bool isKeyword(const QString& word) const;
    bool isFunction(const QString& word) const;

private:
    Dialect m_dialect;
};
