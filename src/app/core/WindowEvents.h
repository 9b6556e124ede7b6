#pragma once
// The decisions the main window's event handlers take, as functions a test calls without a
// window: whether the key fields of a key-update rule are key fields of the destination, how
// far a download has come, and which bar shows it.

#include <QString>
#include <QStringList>

class WindowEvents {
public:
    // Whether every field of keyFields (one name, or names separated by ";"; empty pieces
    // skipped) is in keyList, compared exactly. A text without any name is no key.
    static bool keyFieldsAreKeys(const QStringList& keyList, const QString& keyFields);

    // The percentage (0..100, truncated) of a download that read readCount bytes of
    // contentLength; -1 when the length is not known (0 or less): the bar stays as it is.
    static int downloadPercent(qint64 contentLength, qint64 readCount);
    // Whether the download bar of the grid pages (origin and destination, pages 1 and 2)
    // shows the progress while page is shown; the rules page's bar otherwise.
    static bool downloadOnGridPage(int page) { return page == 1 || page == 2; }
};
