/*
 * Rewrites text files in place. Each file is read whole, decoded, cut into lines by splitLines and
 * put together again with uniform line ends before the output is opened, so nothing is written
 * until the full new text exists.
 */
#include "app/core/Utf8Conversion.h"

#include "platform/rtl/Error.h"
#include "platform/rtl/TextCodec.h"

#include <QFile>
#include <QSaveFile>

QStringList Utf8Conversion::splitLines(const QString& text)
{
    QStringList lines;
    QString current;
    bool open = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines << current;
            current.clear();
            open = false;
            // Skipping the LF makes CR LF a single end: "a\r\nb" gives two lines, not three with
            // an empty one between.
            if (c == QLatin1Char('\r') && i + 1 < text.size()
                && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            continue;
        }
        current += c;
        open = true;
    }
    // Here open is true only for a last line without an end: "a" and "a\n" both give one line, an
    // empty text none.
    if (open)
        lines << current;
    return lines;
}

void Utf8Conversion::convertFile(const QString& fileName)
{
    QFile in(fileName);
    if (!in.open(QIODevice::ReadOnly))
        throw plat::FileError(fileName, fileName + QStringLiteral(": ") + in.errorString());
    const QByteArray bytes = in.readAll();
    in.close();
    QString text;
    for (const QString& line : splitLines(plat::decodeText(bytes)))
        text += line + QStringLiteral("\r\n");
    // QSaveFile writes to a temporary file and replaces the original only in commit(), so a failed
    // write leaves the original alone.
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly) || out.write(plat::encodeText(text, true)) < 0
        || !out.commit())
        throw plat::FileError(fileName, fileName + QStringLiteral(": ") + out.errorString());
}

void Utf8Conversion::convertFiles(const QStringList& fileNames)
{
    for (const QString& name : fileNames)
        convertFile(name);
}
