#pragma once
// The texts of the import run: a text looked up by its translation identifier with the
// Italian text as the default, and the elapsed time of the summary's "Time:" line.

#include "platform/ui/Lang.h"

#include <QString>

namespace runtext {

inline QString txt(const char* id, const char* italian)
{
    return plat::Lang::tr(QString::fromLatin1(id), QString::fromUtf8(italian));
}

// "h:n:s.z": hours, minutes, seconds and milliseconds without leading zeros.
inline QString elapsedText(qint64 ms)
{
    return QStringLiteral("%1:%2:%3.%4")
        .arg(ms / 3600000)
        .arg((ms / 60000) % 60)
        .arg((ms / 1000) % 60)
        .arg(ms % 1000);
}

} // namespace runtext
