/*
 * Converts between a list of project entries and a line-based text: Read decodes and splits the
 * file, Encode builds the bytes, and Write hands these to an atomic save.
 */
#include "tools/core/GroupFile.h"

#include "platform/rtl/Error.h"
#include "platform/rtl/TextCodec.h"
#include "platform/sys/AtomicSave.h"
#include "platform/ui/LangText.h"

#include <QFile>
#include <QIODevice>
#include <QRegularExpression>

namespace {

const QString kVersion = QStringLiteral("V:1.0.0.0");

} // namespace

QList<GroupEntry> GroupFile::Read(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw plat::FileError(
            fileName, plat::txt("TGroupTSP_NoRead", "File gruppo non leggibile: %1").arg(fileName));
    const QString text = plat::decodeText(f.readAll());
    // CR LF stands first in the pattern, so a Windows line end counts as one break and not two.
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    QList<GroupEntry> entries;
    // Starts at 1 to pass over the version line; an empty file yields an empty list.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.isEmpty())
            continue;
        // The tick is one character, which may take two UTF-16 units.
        const qsizetype tick
            = line.size() > 1 && line[0].isHighSurrogate() && line[1].isLowSurrogate() ? 2 : 1;
        // "1C:\a.tsp" gives the path "C:\a.tsp", ticked; with "0" or another character in front
        // the same path comes back unticked.
        entries.append({ line.mid(tick), line.startsWith(QLatin1Char('1')) });
    }
    return entries;
}

QByteArray GroupFile::Encode(const QList<GroupEntry>& entries)
{
    QString text = kVersion + QStringLiteral("\r\n");
    for (const GroupEntry& e : entries)
        text += (e.ticked ? QStringLiteral("1") : QStringLiteral("0")) + e.path
            + QStringLiteral("\r\n");
    return plat::encodeText(text);
}

void GroupFile::Write(const QString& fileName, const QList<GroupEntry>& entries)
{
    // Encoded before the save begins, so the callback has nothing left to do but write.
    const QByteArray bytes = Encode(entries);
    plat::saveFileAtomically(
        fileName, [&bytes](QIODevice& out) { out.write(bytes); }, QStringLiteral("group file"));
}
