#pragma once
// Readable failure output for Qt texts, and the settings the tests pin.

#include "platform/rtl/FormatSettings.h"

#include <QString>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace rtltest {

// "." decimal, "," thousands, month/day/year: the other convention from Italian.
inline plat::FormatSettings english()
{
    plat::FormatSettings fs = plat::FormatSettings::invariant();
    fs.thousandSeparator = QLatin1Char(',');
    fs.shortDateFormat = QStringLiteral("mm/dd/yyyy");
    fs.currencyString = QStringLiteral("$");
    fs.currencyFormat = 0;
    fs.negCurrFormat = 0;
    return fs;
}

// Pins the process-wide settings for one test and puts the previous ones back.
class ScopedSettings {
public:
    explicit ScopedSettings(const plat::FormatSettings& fs)
        : m_saved(plat::formatSettings())
    {
        plat::formatSettings() = fs;
    }
    ~ScopedSettings() { plat::formatSettings() = m_saved; }
    ScopedSettings(const ScopedSettings&) = delete;
    ScopedSettings& operator=(const ScopedSettings&) = delete;

private:
    plat::FormatSettings m_saved;
};

} // namespace rtltest
