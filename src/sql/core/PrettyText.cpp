/*
 * Cuts a completion list's display text into runs of equal colour, weight and column in one
 * left-to-right pass. Parse carries the current look forward, so a command affects the text after
 * it until another changes it. ColumnText parses the text afresh and joins the runs of one column.
 */
#include "sql/core/PrettyText.h"

QVector<PrettyText::Run> PrettyText::Parse(const QString& display)
{
    QVector<Run> runs;
    Run current;
    // Closes the run before a command changes the look. Empty text gives no run, so a column
    // without text has none; colour, weight and column carry over.
    auto flush = [&] {
        if (!current.text.isEmpty())
            runs << current;
        current.text.clear();
    };
    int i = 0;
    const int n = int(display.size());
    while (i < n) {
        const QChar c = display[i];
        if (c == QLatin1Char('\\') && i + 1 < n && display[i + 1].isLetter()) {
            int nameEnd = i + 1;
            while (nameEnd < n && display[nameEnd].isLetter())
                ++nameEnd;
            // Without both braces the backslash is ordinary text: "\temp" stays as typed.
            if (nameEnd < n && display[nameEnd] == QLatin1Char('{')) {
                const int close = int(display.indexOf(QLatin1Char('}'), nameEnd + 1));
                if (close > 0) {
                    const QString name = display.mid(i + 1, nameEnd - i - 1);
                    const QString arg = display.mid(nameEnd + 1, close - nameEnd - 1);
                    flush();
                    if (name == QLatin1String("color")) {
                        plat::TColor color = plat::clDefault;
                        // An unreadable colour leaves the one in force.
                        if (plat::TryStringToColor(arg.trimmed(), color))
                            current.color = color;
                    } else if (name == QLatin1String("style")) {
                        if (arg.contains(QLatin1String("+B")))
                            current.bold = true;
                        if (arg.contains(QLatin1String("-B")))
                            current.bold = false;
                    } else if (name == QLatin1String("column")) {
                        ++current.column;
                    }
                    i = close + 1;
                    continue;
                }
            }
        }
        current.text += c == QLatin1Char('\t') ? QChar(QLatin1Char(' ')) : c;
        ++i;
    }
    flush();
    return runs;
}

QString PrettyText::ColumnText(const QString& display, int column)
{
    QString text;
    for (const Run& r : Parse(display))
        if (r.column == column)
            text += r.text;
    return text;
}
