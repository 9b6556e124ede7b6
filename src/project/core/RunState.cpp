/*
 * Gives the origin and storage settings each their own copy of one day-first date format, the rest
 * coming from the system locale.
 */
#include "project/core/RunState.h"

namespace {

plat::FormatSettings runDateSettings()
{
    plat::FormatSettings fs = plat::FormatSettings::fromSystemLocale();
    fs.shortDateFormat = QStringLiteral("DD/MM/YYYY");
    fs.longDateFormat = QStringLiteral("DD/MM/YYYY");
    fs.dateSeparator = QLatin1Char('/');
    return fs;
}

} // namespace

RunState::RunState()
    : FormatSettingOrigine(runDateSettings())
    , DateSettingStorage(runDateSettings())
{
}
