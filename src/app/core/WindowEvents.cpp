/*
 * Answers two questions for the main window from its arguments alone, keeping no state between
 * calls.
 */
#include "app/core/WindowEvents.h"

bool WindowEvents::keyFieldsAreKeys(const QStringList& keyList, const QString& keyFields)
{
    const QStringList names = keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (names.isEmpty())
        return false;
    for (const QString& name : names)
        if (!keyList.contains(name, Qt::CaseSensitive))
            return false;
    return true;
}

int WindowEvents::downloadPercent(qint64 contentLength, qint64 readCount)
{
    if (contentLength <= 0)
        return -1;
    const float share = float(readCount) / float(contentLength) * 100.0f;
    // 1 byte of 3 gives 33; more bytes than announced, such as 150 of 100, are held at 100.
    return qBound(0, int(share), 100);
}
