/*
 * Turns one rule into a single text line and back, and splits or joins texts that hold many such
 * lines. Write passes the text fields through fieldText so that all eight places are filled; Read
 * depends on that, because it finds each value by its position among the tokens. Read does not
 * look for line breaks, so a longer text has to go through SplitLines first.
 */
#include "project/core/RuleLine.h"

#include "platform/rtl/Colors.h"
#include "platform/rtl/Tokens.h"

namespace {

// A text field as the line holds it: never empty, never spanning two lines, never holding
// the field separator.
QString fieldText(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral(" ");
    QString out = text;
    // The pair goes first; replaced singly, CR and LF would leave two marks for one break.
    out.replace(QStringLiteral("\r\n"), QString(RuleLine::LineBreak));
    out.replace(QLatin1Char('\r'), RuleLine::LineBreak);
    out.replace(QLatin1Char('\n'), RuleLine::LineBreak);
    out.replace(RuleLine::FieldEnd, QLatin1Char(' '));
    return out;
}

// The leading decimal digits as an integer; 0 when there are none.
qint32 leadingInt(const QString& text)
{
    qint64 value = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        value = value * 10 + (c.unicode() - u'0');
        // A number beyond the 32-bit range counts as 0, which Read rejects as a kind and takes as
        // a link number of 0. A sign is no digit, so "-3" also gives 0.
        if (value > 0x7FFFFFFF)
            return 0;
    }
    return qint32(value);
}

} // namespace

QString RuleLine::Write(const tRegola& rule, bool active)
{
    const QString fields[] = {
        fieldText(rule.Origine),
        fieldText(rule.Destinazione),
        QString::number(rule.Tipo),
        plat::ColorToString(rule.Colore),
        fieldText(rule.Parametri),
        fieldText(rule.Font),
        QString::number(rule.Collegamento),
        active ? QStringLiteral("1") : QStringLiteral("0"),
    };
    QString line;
    for (const QString& f : fields) {
        line += f;
        line += FieldEnd;
    }
    return line;
}

bool RuleLine::Read(const QString& line, tRegola& rule)
{
    const QStringList t = plat::tokens(line, FieldEnd);
    if (t.size() < 6)
        return false;
    const qint32 kind = leadingInt(t[2]);
    if (kind == 0)
        return false;
    const plat::TColor colour = plat::StringToColor(t[3]);
    tRegola r(kind, t[0], t[1], t[4], colour, t[5], true);
    if (t.size() > 6)
        r.Collegamento = leadingInt(t[6]);
    if (t.size() > 7)
        r.Attiva = plat::tokenFlag(t[7]);
    // Assigned last, so an early return or a throwing colour text leaves the caller's rule as it
    // was.
    rule = std::move(r);
    return true;
}

QStringList RuleLine::SplitLines(const QString& text)
{
    QString normal = text;
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList out;
    for (const QString& l : normal.split(QLatin1Char('\n')))
        if (!l.isEmpty())
            out.append(l);
    return out;
}

QString RuleLine::JoinLines(const QStringList& lines)
{
    QString out;
    for (const QString& l : lines) {
        out += l;
        out += QStringLiteral("\r\n");
    }
    return out;
}
