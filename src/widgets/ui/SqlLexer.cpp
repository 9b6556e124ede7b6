/*
 * Colours SQL text in a QScintilla editor: the rules object splits the text into tokens, StyleOf
 * turns a token's kind into a style number, and the constructor gives the styles their colours and
 * fonts. Each pass covers the whole text with the rules of the dialect set last.
 */
#include "widgets/ui/SqlLexer.h"

#include <Qsci/qsciscintilla.h>

#include <QColor>
#include <QFont>

SqlLexer::SqlLexer(QObject* parent)
    : QsciLexerCustom(parent)
{
    setDefaultColor(QColor(Qt::black));
    setColor(QColor(0x00, 0x00, 0x80), Keyword);
    setColor(QColor(0x80, 0x00, 0x80), Function);
    setColor(QColor(Qt::blue), Identifier);
    setColor(QColor(0x00, 0x60, 0x60), QuotedIdentifier);
    setColor(QColor(Qt::black), String);
    setColor(QColor(0x80, 0x00, 0x00), Number);
    setColor(QColor(0x00, 0x80, 0x00), Comment);
    setColor(QColor(0x80, 0x40, 0x00), Variable);
    setColor(QColor(Qt::red), Symbol);
    QFont bold = defaultFont();
    bold.setBold(true);
    setFont(bold, Keyword);
    QFont italic = defaultFont();
    italic.setItalic(true);
    setFont(italic, Comment);
}

QString SqlLexer::description(int style) const
{
    switch (style) {
    case Default:
        return QStringLiteral("Default");
    case Keyword:
        return QStringLiteral("Reserved word");
    case Function:
        return QStringLiteral("Function");
    case Identifier:
        return QStringLiteral("Identifier");
    case QuotedIdentifier:
        return QStringLiteral("Delimited identifier");
    case String:
        return QStringLiteral("String");
    case Number:
        return QStringLiteral("Number");
    case Comment:
        return QStringLiteral("Comment");
    case Variable:
        return QStringLiteral("Variable");
    case Symbol:
        return QStringLiteral("Symbol");
    default:
        // QScintilla takes an empty description to mean that the style number is not in use.
        return {};
    }
}

void SqlLexer::SetDialect(SqlHighlightRules::Dialect dialect)
{
    m_rules = SqlHighlightRules(dialect);
    // Before the lexer is attached to an editor only the rules change; the first styling pass then
    // uses them.
    if (QsciScintilla* ed = editor())
        styleText(0, ed->length());
}

int SqlLexer::StyleOf(SqlHighlightRules::TokenKind kind)
{
    using K = SqlHighlightRules::TokenKind;
    switch (kind) {
    case K::Whitespace:
        return Default;
    case K::Keyword:
        return Keyword;
    case K::Function:
        return Function;
    case K::Identifier:
        return Identifier;
    case K::QuotedIdentifier:
        return QuotedIdentifier;
    case K::String:
        return String;
    case K::Number:
        return Number;
    case K::Comment:
        return Comment;
    case K::Variable:
        return Variable;
    case K::Symbol:
        return Symbol;
    }
    return Default;
}

// Ignores the range asked for and starts again at 0, since an edit can change tokens outside that
// range.
void SqlLexer::styleText(int, int)
{
    QsciScintilla* ed = editor();
    if (!ed)
        return;
    const QString text = ed->text();
    startStyling(0);
    for (const SqlHighlightRules::Token& t : m_rules.tokens(text)) {
        // Token lengths count UTF-16 units but setStyling counts bytes: an accented letter such as
        // è is 1 in the text and 2 here.
        const int bytes = int(text.mid(t.start, t.length).toUtf8().size());
        // Styling continues where the last call ended, so the tokens must follow one another
        // without gaps, blanks included.
        setStyling(bytes, StyleOf(t.kind));
    }
}
