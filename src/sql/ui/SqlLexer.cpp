/*
 * Colours SQL text in a QScintilla editor by cutting a range of it into tokens with the dialect's
 * rules and giving each token one of the lexer's style numbers. The editor calls styleText with a
 * byte range; that method widens it to lines where tokenising can start afresh, cuts it with
 * m_rules and maps each token kind through StyleOf. The styles already stored in the editor show
 * where multi-line tokens run, so no separate state is kept for them. SetDialect swaps the rules
 * and restyles the text.
 */
#include "sql/ui/SqlLexer.h"

#include <Qsci/qsciscintilla.h>

#include <QColor>
#include <QFont>

SqlLexer::SqlLexer(QObject* parent)
    : QsciLexerCustom(parent)
{
    // The fonts lie outside ResetColors, so a later call restores the colours and leaves keywords
    // bold and comments italic.
    ResetColors();
    QFont bold = defaultFont();
    bold.setBold(true);
    setFont(bold, Keyword);
    QFont italic = defaultFont();
    italic.setItalic(true);
    setFont(italic, Comment);
}

void SqlLexer::ResetColors()
{
    setDefaultColor(QColor(Qt::black));
    setColor(QColor(Qt::black), Default);
    setColor(QColor(0x00, 0x00, 0x80), Keyword);
    setColor(QColor(0x80, 0x00, 0x80), Function);
    setColor(QColor(Qt::blue), Identifier);
    setColor(QColor(0x00, 0x60, 0x60), QuotedIdentifier);
    setColor(QColor(Qt::black), String);
    setColor(QColor(0x80, 0x00, 0x00), Number);
    setColor(QColor(0x00, 0x80, 0x00), Comment);
    setColor(QColor(0x80, 0x40, 0x00), Variable);
    setColor(QColor(Qt::red), Symbol);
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
        return {};
    }
}

void SqlLexer::SetDialect(SqlHighlightRules::Dialect dialect)
{
    // The rules change first, since the restyling right after reads them; with no editor attached
    // they are just kept for later.
    m_rules = SqlHighlightRules(dialect);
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

void SqlLexer::styleText(int start, int end)
{
    QsciScintilla* ed = editor();
    if (!ed)
        return;
    // Styling starts at the beginning of a line that no string, comment or quoted name runs
    // into from the line before (the break ending that line has another style), so the text
    // from there cuts into the same tokens as the whole text would; it goes on to the end of
    // a line a little past what the editor asked for.
    auto spansLines = [ed](long pos) {
        const int style = int(ed->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, pos));
        return style == Comment || style == String || style == QuotedIdentifier;
    };
    long line = ed->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, long(start));
    while (line > 0) {
        const long lineStart = ed->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
        // lineStart - 1 is the last byte of the line break before, and line > 0 makes sure it
        // exists. If it is styled as a comment, the comment runs on into this line and the search
        // goes one line further up.
        if (!spansLines(lineStart - 1))
            break;
        --line;
    }
    const long from = ed->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
    const long length = ed->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    // With start 0, end 100 and 10000 bytes of text this gives 4196, which is then moved to the
    // end of its line and past the break.
    long to = std::min(length, long(std::max(end, int(from))) + 4096);
    to = ed->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION,
        ed->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, to));
    if (to < length) // the line break goes with its line
        to = ed->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE,
            ed->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, to) + 1);
    QByteArray bytes = ed->bytes(int(from), int(to));
    bytes.truncate(int(to - from)); // the range ends with a NUL
    const QString text = QString::fromUtf8(bytes);
    startStyling(int(from));
    for (const SqlHighlightRules::Token& t : m_rules.tokens(text)) {
        // setStyling goes on from where the last call stopped, so the tokens have to follow one
        // another without gaps. Sizes are in bytes: a five-character name with one accented letter
        // like "è" counts 6.
        setStyling(int(text.mid(t.start, t.length).toUtf8().size()), StyleOf(t.kind));
    }
}
