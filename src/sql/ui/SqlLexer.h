#pragma once
// The SQL editor's highlighter: paints the tokens that the dialect's SqlHighlightRules cut.
// The whole text is styled on each change (SQL texts are short); positions are converted
// from characters to the editor's UTF-8 bytes here.

#include "sql/core/SqlHighlightRules.h"

#include <Qsci/qscilexercustom.h>

class SqlLexer : public QsciLexerCustom {
    Q_OBJECT

public:
    // Style numbers, one per token kind.
    enum Style {
        Default = 0,
        Keyword,
        Function,
        Identifier,
        QuotedIdentifier,
        String,
        Number,
        Comment,
        Variable,
        Symbol,
        StyleCount
    };

    explicit SqlLexer(QObject* parent = nullptr);

    const char* language() const override { return "SQL"; }
    QString description(int style) const override;
    void styleText(int start, int end) override;

    void SetDialect(SqlHighlightRules::Dialect dialect);
    // The colours each style has before an editor fits them to its paper and style.
    void ResetColors();
    const SqlHighlightRules& Rules() const { return m_rules; }
    static int StyleOf(SqlHighlightRules::TokenKind kind);

private:
    SqlHighlightRules m_rules;
};
