#include "TokenReader.h"

namespace plat {

TokenReader::TokenReader(QString text, QChar sep)
    : m_text(std::move(text))
    , m_sep(sep)
{
}

void TokenReader::skipSeparators()
{
    while (m_pos < m_text.size() && m_text[m_pos] == m_sep)
        ++m_pos;
}

bool TokenReader::atEnd()
{
    skipSeparators();
    return m_pos >= m_text.size();
}

bool TokenReader::next(QString& token)
{
    if (atEnd())
        return false;
    const qsizetype start = m_pos;
    while (m_pos < m_text.size() && m_text[m_pos] != m_sep)
        ++m_pos;
    token = m_text.mid(start, m_pos - start);
    ++m_count;
    return true;
}

QString TokenReader::next()
{
    QString token;
    next(token);
    return token;
}

} // namespace plat
