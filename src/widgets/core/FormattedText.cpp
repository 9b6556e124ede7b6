#include "widgets/core/TDrawRules.h"

namespace rules {

FormattedText& FormattedText::text(const QString& s)
{
    if (!s.isEmpty())
        m_runs.push_back({ TextRun::Text, s });
    return *this;
}

FormattedText& FormattedText::tag(const QString& s)
{
    m_runs.push_back({ TextRun::Tag, s });
    return *this;
}

FormattedText& FormattedText::listOnly(const QString& s)
{
    if (!s.isEmpty())
        m_runs.push_back({ TextRun::ListOnly, s });
    return *this;
}

FormattedText& FormattedText::printOnly(const QString& s)
{
    if (!s.isEmpty())
        m_runs.push_back({ TextRun::PrintOnly, s });
    return *this;
}

FormattedText& FormattedText::append(const FormattedText& other)
{
    m_runs += other.m_runs;
    return *this;
}

QString FormattedText::plain() const
{
    QString out;
    for (const TextRun& r : m_runs)
        if (r.kind == TextRun::Text || r.kind == TextRun::ListOnly)
            out += r.text;
    return out;
}

namespace {

// "<font color = red>" -> "font"; "</B>" -> "b".
QString tagName(const QString& tag, bool* closing)
{
    int i = 1;
    *closing = tag.size() > 1 && tag[1] == u'/';
    if (*closing)
        ++i;
    int j = i;
    while (j < tag.size() && tag[j].isLetterOrNumber())
        ++j;
    return tag.mid(i, j - i);
}

// A plain text inside markup: "&" and "<" escaped, and the control characters that stored
// texts carry (separators, marks) left out, since markup cannot hold them.
QString escaped(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        if (c == u'&')
            out += QStringLiteral("&amp;");
        else if (c == u'<')
            out += QStringLiteral("&lt;");
        else if (c.unicode() >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r')
            out += c;
    }
    return out;
}

} // namespace

QString FormattedText::markup() const
{
    QString out;
    QStringList open; // names of the open tags, innermost last
    for (const TextRun& r : m_runs) {
        switch (r.kind) {
        case TextRun::Text:
        case TextRun::PrintOnly:
            out += escaped(r.text);
            break;
        case TextRun::ListOnly:
            break;
        case TextRun::Tag: {
            bool closing = false;
            const QString name = tagName(r.text, &closing);
            if (!closing) {
                open.push_back(name);
                out += r.text;
                break;
            }
            int at = int(open.size()) - 1;
            while (at >= 0 && open[at].compare(name, Qt::CaseInsensitive) != 0)
                --at;
            if (at < 0)
                break; // nothing to close
            // Tags opened inside the one closed here are closed first, so the nesting holds.
            while (open.size() > at + 1)
                out += QStringLiteral("</") + open.takeLast() + u'>';
            open.removeLast();
            out += r.text;
            break;
        }
        }
    }
    while (!open.isEmpty())
        out += QStringLiteral("</") + open.takeLast() + u'>';
    return out;
}

} // namespace rules
