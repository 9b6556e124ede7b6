#include "platform/report/ReportExport.h"

#include "platform/report/Report.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/TextCodec.h"
#include "platform/sys/AtomicSave.h"

#include <QIODevice>
#include <QRegularExpression>

namespace plat {

namespace {

QString csvField(const QString& text)
{
    if (!text.contains(QLatin1Char(';')) && !text.contains(QLatin1Char('"'))
        && !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString q = text;
    q.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString objectText(const ReportObject& o)
{
    return o.html ? reportPlainText(o.text) : o.text;
}

bool hasColour(TColor c)
{
    return c != clNone && c != clDefault && (c & clSystemColor) == 0;
}

QString cssColour(TColor c)
{
    return QStringLiteral("#%1%2%3")
        .arg(c & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((c >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((c >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
}

QString htmlEscape(const QString& s)
{
    QString e = s.toHtmlEscaped();
    e.replace(QStringLiteral("\n"), QStringLiteral("<br>"));
    return e;
}

// RTF: every character outside ASCII as \uN?, the control characters escaped.
QString rtfEscape(const QString& s)
{
    QString out;
    for (const QChar c : s) {
        const ushort u = c.unicode();
        if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}'))
            out += QLatin1Char('\\') + c;
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\line ");
        else if (u < 0x20)
            continue;
        else if (u < 0x80)
            out += c;
        else
            out += QStringLiteral("\\u%1?").arg(qint16(u));
    }
    return out;
}

class RtfColours {
public:
    int index(TColor c)
    {
        if (!hasColour(c))
            return 0;
        const qsizetype i = m_colours.indexOf(c & 0xFFFFFF);
        if (i >= 0)
            return int(i) + 1;
        m_colours << (c & 0xFFFFFF);
        return int(m_colours.size());
    }
    QString table() const
    {
        QString t = QStringLiteral("{\\colortbl;");
        for (TColor c : m_colours)
            t += QStringLiteral("\\red%1\\green%2\\blue%3;")
                     .arg(c & 0xFF)
                     .arg((c >> 8) & 0xFF)
                     .arg((c >> 16) & 0xFF);
        return t + QLatin1Char('}');
    }

private:
    QList<TColor> m_colours;
};

// The memo markup in RTF: bold, italic, underline and font colours, each closing tag
// closing its group.
QString rtfMarkup(const QString& markup, RtfColours& colours)
{
    static const QRegularExpression token(
        QStringLiteral("<(/?)(b|i|u|font|br)([^>]*)>|([^<]+)|(<)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression colourAttr(
        QStringLiteral("color\\s*=\\s*\"?\\s*#?([0-9a-zA-Z]+)"),
        QRegularExpression::CaseInsensitiveOption);
    QString out;
    int open = 0;
    auto it = token.globalMatch(markup);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (!m.captured(4).isEmpty() || !m.captured(5).isEmpty()) {
            out += rtfEscape(reportPlainText(m.captured(0)));
            continue;
        }
        const bool closing = !m.captured(1).isEmpty();
        const QString tag = m.captured(2).toLower();
        if (tag == QLatin1String("br")) {
            out += QStringLiteral("\\line ");
            continue;
        }
        if (closing) {
            if (open > 0) {
                out += QLatin1Char('}');
                --open;
            }
            continue;
        }
        ++open;
        if (tag == QLatin1String("b"))
            out += QStringLiteral("{\\b ");
        else if (tag == QLatin1String("i"))
            out += QStringLiteral("{\\i ");
        else if (tag == QLatin1String("u"))
            out += QStringLiteral("{\\ul ");
        else {
            const QRegularExpressionMatch c = colourAttr.match(m.captured(3));
            TColor colour = clNone;
            if (c.hasMatch()) {
                const QString v = c.captured(1);
                bool ok = false;
                const uint rgb = v.toUInt(&ok, 16);
                if (ok && v.size() == 6)
                    colour = TColor(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
                else if (v.compare(QLatin1String("red"), Qt::CaseInsensitive) == 0)
                    colour = clRed;
            }
            const int idx = colours.index(colour);
            out += idx ? QStringLiteral("{\\cf%1 ").arg(idx) : QStringLiteral("{");
        }
    }
    while (open-- > 0)
        out += QLatin1Char('}');
    return out;
}

} // namespace

QString reportCsv(const PreparedReport& report)
{
    QString out;
    for (const ReportRow& row : report.rows) {
        QStringList cells;
        for (const ReportObject& o : row.objects)
            if (o.picture.isEmpty())
                cells << csvField(objectText(o));
        if (!cells.isEmpty())
            out += cells.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    }
    return out;
}

QString reportHtml(const PreparedReport& report)
{
    const double pageWidth
        = (report.page.landscape ? qMax(report.page.widthMm, report.page.heightMm)
                                 : qMin(report.page.widthMm, report.page.heightMm))
        - 2 * report.page.marginMm;
    QString out
        = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>")
        + htmlEscape(report.name)
        + QStringLiteral("</title>\n<style>\nbody { font-family: Arial, sans-serif; }\n"
                         "table { border-collapse: collapse; table-layout: fixed; width: %1mm; }\n"
                         "td { padding: 1px 2px; vertical-align: top; overflow: hidden; }\n"
                         "</style>\n</head>\n<body>\n")
              .arg(pageWidth, 0, 'f', 1);
    for (const ReportRow& row : report.rows) {
        out += QStringLiteral("<table><tr");
        if (hasColour(row.fill))
            out += QStringLiteral(" style=\"background:%1\"").arg(cssColour(row.fill));
        out += QLatin1Char('>');
        double at = 0;
        for (const ReportObject& o : row.objects) {
            if (o.leftMm > at + 0.05)
                out += QStringLiteral("<td style=\"width:%1mm\"></td>")
                           .arg(o.leftMm - at, 0, 'f', 1);
            at = o.leftMm + o.widthMm;
            QString style = QStringLiteral("width:%1mm;color:%2;font-size:%3px")
                                .arg(o.widthMm, 0, 'f', 1)
                                .arg(cssColour(hasColour(o.ink) ? o.ink : clBlack))
                                .arg(o.fontPx);
            if (hasColour(o.fill))
                style += QStringLiteral(";background:%1").arg(cssColour(o.fill));
            if (o.bold)
                style += QStringLiteral(";font-weight:bold");
            if (o.italic)
                style += QStringLiteral(";font-style:italic");
            if (o.align & Qt::AlignRight)
                style += QStringLiteral(";text-align:right");
            else if (o.align & Qt::AlignHCenter)
                style += QStringLiteral(";text-align:center");
            out += QStringLiteral("<td style=\"%1\">").arg(style);
            if (!o.picture.isEmpty())
                out += QStringLiteral("<img style=\"width:100%\" src=\"data:image/png;base64,")
                    + QString::fromLatin1(o.picture.toBase64()) + QStringLiteral("\">");
            else
                out += o.html ? o.text : htmlEscape(o.text);
            out += QStringLiteral("</td>");
        }
        out += QStringLiteral("</tr></table>\n");
    }
    return out + QStringLiteral("</body>\n</html>\n");
}

QString reportRtf(const PreparedReport& report)
{
    RtfColours colours;
    QString body;
    // Twips: 1 mm = 56.7 twips.
    auto twips = [](double mm) { return qRound(mm * 56.6929); };
    for (const ReportRow& row : report.rows) {
        if (row.objects.isEmpty())
            continue;
        QString defs = QStringLiteral("\\trowd\\trgaph60");
        QString cells;
        for (const ReportObject& o : row.objects) {
            const TColor fill = hasColour(o.fill) ? o.fill : row.fill;
            const int shade = colours.index(fill);
            if (shade)
                defs += QStringLiteral("\\clcbpat%1").arg(shade);
            defs += QStringLiteral("\\cellx%1").arg(twips(o.leftMm + o.widthMm));
            QString para = QStringLiteral("\\pard\\intbl");
            if (o.align & Qt::AlignRight)
                para += QStringLiteral("\\qr");
            else if (o.align & Qt::AlignHCenter)
                para += QStringLiteral("\\qc");
            para += QStringLiteral("\\fs%1").arg(qMax(8, o.fontPx * 3 / 2));
            const int ink = colours.index(o.ink);
            if (ink)
                para += QStringLiteral("\\cf%1").arg(ink);
            if (o.bold)
                para += QStringLiteral("\\b");
            if (o.italic)
                para += QStringLiteral("\\i");
            para += QLatin1Char(' ');
            const QString text = o.picture.isEmpty()
                ? (o.html ? rtfMarkup(o.text, colours) : rtfEscape(o.text))
                : QStringLiteral("{\\pict\\pngblip ") + QString::fromLatin1(o.picture.toHex())
                    + QLatin1Char('}');
            cells += para + text + QStringLiteral("\\b0\\i0\\cell");
        }
        body += defs + QLatin1Char('\n') + cells + QStringLiteral("\\row\n");
    }
    QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}\n");
    out += colours.table() + QLatin1Char('\n');
    if (report.page.landscape)
        out += QStringLiteral("\\landscape");
    out += QStringLiteral("\\paperw%1\\paperh%2\\margl%3\\margr%3\\margt%3\\margb%3\n")
               .arg(twips(report.page.landscape ? qMax(report.page.widthMm, report.page.heightMm)
                                                : qMin(report.page.widthMm, report.page.heightMm)))
               .arg(twips(report.page.landscape ? qMin(report.page.widthMm, report.page.heightMm)
                                                : qMax(report.page.widthMm, report.page.heightMm)))
               .arg(twips(report.page.marginMm));
    return out + body + QStringLiteral("}\n");
}

void saveReport(const PreparedReport& report, ReportExportKind kind, const QString& fileName)
{
    QString text;
    switch (kind) {
    case ReportExportKind::Csv:
        text = reportCsv(report);
        break;
    case ReportExportKind::Rtf:
        text = reportRtf(report);
        break;
    case ReportExportKind::Html:
        text = reportHtml(report);
        break;
    case ReportExportKind::Pdf:
        throw Error(QStringLiteral("PDF is written by the report's pages"));
    }
    const QByteArray bytes = encodeText(text);
    saveFileAtomically(
        fileName, [&bytes](QIODevice& out) { out.write(bytes); }, QStringLiteral("report"));
}

QString reportFileFilter(ReportExportKind kind)
{
    switch (kind) {
    case ReportExportKind::Csv:
        return QStringLiteral("CSV (*.csv)");
    case ReportExportKind::Rtf:
        return QStringLiteral("RTF (*.rtf)");
    case ReportExportKind::Pdf:
        return QStringLiteral("PDF (*.pdf)");
    case ReportExportKind::Html:
        return QStringLiteral("HTML (*.html)");
    }
    return {};
}

} // namespace plat
