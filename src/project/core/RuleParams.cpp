/*
 * Reads and writes parameter texts as numbered tokens. TokenList splits once and answers by
 * position, with out-of-range numbers giving empty, false or 0; TokenWriter appends values in call
 * order, so an encoder must write in the order its decoder counts.
 */
#include "project/core/RuleParams.h"

#include "platform/rtl/Tokens.h"

namespace ruleparams {

TokenList::TokenList(QStringView text, QChar sep)
    : m_tokens(plat::tokens(text, sep))
{
}

QString TokenList::text(int n) const
{
    const QString s = raw(n);
    return s.size() == 1 && s[0] == plat::marks::EmptyMark ? QString() : s;
}

bool TokenList::flag(int n) const
{
    return plat::tokenFlag(raw(n));
}

int TokenList::number(int n) const
{
    return leadingInt(raw(n));
}

TokenList TokenList::from(int n) const
{
    if (n <= 1)
        return *this;
    return TokenList(m_tokens.mid(n - 1));
}

int leadingInt(QStringView s)
{
    qsizetype i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
        neg = s[i++] == u'-';
    qint64 v = 0;
    for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) {
        v = v * 10 + (s[i].unicode() - u'0');
        // Clamped at each digit, so a long run of digits cannot overflow: "99999999999" gives
        // 2147483647, and with a minus sign -2147483647.
        if (v > 2147483647)
            v = 2147483647;
    }
    return int(neg ? -v : v);
}

TokenWriter& TokenWriter::text(const QString& value)
{
    m_out += value.isEmpty() ? QString(plat::marks::EmptyMark) : value;
    m_out += m_sep;
    return *this;
}

TokenWriter& TokenWriter::flag(bool value)
{
    m_out += value ? u'1' : u'0';
    m_out += m_sep;
    return *this;
}

TokenWriter& TokenWriter::number(qint64 value)
{
    m_out += QString::number(value);
    m_out += m_sep;
    return *this;
}

TokenWriter& TokenWriter::extraSeparator()
{
    m_out += m_sep;
    return *this;
}

} // namespace ruleparams
