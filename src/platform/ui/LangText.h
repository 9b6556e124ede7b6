#pragma once
// The short form the windows use for their texts: the text of `id` in the current language,
// the Italian text standing in where the language's table has none (see Lang.h).

#include "platform/ui/Lang.h"

#include <QString>

namespace plat {

inline QString txt(const char* id, const char* italian)
{
    return Lang::tr(QString::fromLatin1(id), QString::fromUtf8(italian));
}

} // namespace plat
