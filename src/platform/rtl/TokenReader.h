#pragma once
// Reads the tokens of a stored token text one after another, for the readers that take
// fields in order and stop at the first missing one. Tokens follow the rules of Tokens.h:
// empty runs between separators are skipped.

#include <QChar>
#include <QString>

namespace plat {

class TokenReader {
public:
    TokenReader(QString text, QChar sep);

    // True when no further token is there.
    bool atEnd();
    // The next token; false (token unchanged) when there is none.
    bool next(QString& token);
    // The next token, or the empty text when there is none.
    QString next();
    // Tokens read so far.
    int count() const { return m_count; }

private:
    void skipSeparators();

    QString m_text;
    QChar m_sep;
    qsizetype m_pos = 0;
    int m_count = 0;
};

} // namespace plat
