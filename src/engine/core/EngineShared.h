#pragma once
// Small steps that several of the engine's source files use, written once so that the files
// agree on them.

#include "platform/rtl/Error.h"

#include <QChar>
#include <QString>

#include <algorithm>

namespace engine {

// An ASCII digit, 0 to 9 (QChar::isDigit takes the digits of every script).
inline bool isDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// The text with its characters in reverse order.
inline QString reversed(QString s)
{
    std::reverse(s.begin(), s.end());
    return s;
}

// A rule names a field its table does not have.
[[noreturn]] inline void fieldNotFound(const QString& name)
{
    throw plat::DataSetError(QStringLiteral("Field '%1' not found").arg(name), name);
}

} // namespace engine
