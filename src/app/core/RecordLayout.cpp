/*
 * Keeps the layout as one flat list of lines that grows by a framed block per table and is joined
 * into text only when saved.
 */
#include "app/core/RecordLayout.h"

#include "platform/rtl/Error.h"
#include "platform/rtl/TextCodec.h"

#include <QSaveFile>

void RecordLayout::addTable(const QString& tableName, const QStringList& fieldLines)
{
    m_lines << rule() << QStringLiteral("Tabella:") + tableName << rule();
    m_lines << fieldLines;
    m_lines << rule();
}

void RecordLayout::save(const QString& fileName) const
{
    QString text;
    for (const QString& line : m_lines)
        text += line + QStringLiteral("\r\n");
    // A failure before commit() succeeds leaves an existing file of that name as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(plat::encodeText(text)) < 0
        || !file.commit())
        throw plat::FileError(fileName, fileName + QStringLiteral(": ") + file.errorString());
}
