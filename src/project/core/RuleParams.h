#pragma once
// The parameter text of a rule, token by token, for the per-kind parameter codecs
// (TextRuleParams.h, ValueRuleParams.h, RunRuleParams.h, LookupRuleParams.h, ...). Each
// kind has a struct with named members, a static decode(text) that reads every stored form
// of the kind, and encode() that writes the text the kind's editor writes.
//
// Reading follows the stored format: tokens are the non-empty runs between separators
// (empty ones are skipped), numbered from 1; U+0001 reads as the empty text; a flag is true
// when its token begins with "1"; a number is the integer at the start of its token (0 when
// there is none). Writing never leaves a token empty where a later one follows: an empty
// text is written as U+0001, so no empty value shifts the values after it.

#include "platform/rtl/TextMarks.h"

#include <QString>
#include <QStringList>
#include <QStringView>

namespace ruleparams {

class TokenList {
public:
    TokenList() = default;
    explicit TokenList(QStringView text, QChar sep = plat::marks::TokenEnd);
    explicit TokenList(QStringList tokens)
        : m_tokens(std::move(tokens))
    {
    }

    int count() const { return int(m_tokens.size()); }
    bool has(int n) const { return n >= 1 && n <= count(); }
    // Token n as stored; empty when missing.
    QString raw(int n) const { return has(n) ? m_tokens[n - 1] : QString(); }
    // Token n with the empty mark read as the empty text.
    QString text(int n) const;
    // Token n as a text when present, else fallback.
    QString text(int n, const QString& fallback) const { return has(n) ? text(n) : fallback; }
    bool flag(int n) const;
    bool flag(int n, bool fallback) const { return has(n) ? flag(n) : fallback; }
    int number(int n) const;
    int number(int n, int fallback) const { return has(n) ? number(n) : fallback; }
    // The tokens from n on (the first n - 1 dropped).
    TokenList from(int n) const;
    const QStringList& list() const { return m_tokens; }

private:
    QStringList m_tokens;
};

// The integer at the start of s (an optional sign, then digits); 0 when there is none.
int leadingInt(QStringView s);

class TokenWriter {
public:
    explicit TokenWriter(QChar sep = plat::marks::TokenEnd)
        : m_sep(sep)
    {
    }

    // A text; the empty text is written as the empty mark.
    TokenWriter& text(const QString& value);
    TokenWriter& flag(bool value);
    TokenWriter& number(qint64 value);
    // A further separator (an empty piece that readers skip), where an editor writes one.
    TokenWriter& extraSeparator();
    // Every token followed by the separator.
    QString str() const { return m_out; }

private:
    QChar m_sep;
    QString m_out;
};

} // namespace ruleparams
