#include "Colors.h"

#include "platform/rtl/Error.h"
#include "platform/rtl/NumberUtils.h"
#include "platform/rtl/StringUtils.h"

#include <atomic>

namespace plat {

namespace {

struct NamedColor {
    TColor value;
    const char* name;
};

// In the order the run-time library searches them; clLtGray and clDkGray are aliases and
// so are written as clSilver and clGray.
const NamedColor kColors[] = {
    { clBlack, "clBlack" },
    { clMaroon, "clMaroon" },
    { clGreen, "clGreen" },
    { clOlive, "clOlive" },
    { clNavy, "clNavy" },
    { clPurple, "clPurple" },
    { clTeal, "clTeal" },
    { clGray, "clGray" },
    { clSilver, "clSilver" },
    { clRed, "clRed" },
    { clLime, "clLime" },
    { clYellow, "clYellow" },
    { clBlue, "clBlue" },
    { clFuchsia, "clFuchsia" },
    { clAqua, "clAqua" },
    { clWhite, "clWhite" },
    { clMoneyGreen, "clMoneyGreen" },
    { clSkyBlue, "clSkyBlue" },
    { clCream, "clCream" },
    { clMedGray, "clMedGray" },
    { clActiveBorder, "clActiveBorder" },
    { clActiveCaption, "clActiveCaption" },
    { clAppWorkSpace, "clAppWorkSpace" },
    { clBackground, "clBackground" },
    { clBtnFace, "clBtnFace" },
    { clBtnHighlight, "clBtnHighlight" },
    { clBtnShadow, "clBtnShadow" },
    { clBtnText, "clBtnText" },
    { clCaptionText, "clCaptionText" },
    { clDefault, "clDefault" },
    { clGradientActiveCaption, "clGradientActiveCaption" },
    { clGradientInactiveCaption, "clGradientInactiveCaption" },
    { clGrayText, "clGrayText" },
    { clHighlight, "clHighlight" },
    { clHighlightText, "clHighlightText" },
    { clHotLight, "clHotLight" },
    { clInactiveBorder, "clInactiveBorder" },
    { clInactiveCaption, "clInactiveCaption" },
    { clInactiveCaptionText, "clInactiveCaptionText" },
    { clInfoBk, "clInfoBk" },
    { clInfoText, "clInfoText" },
    { clMenu, "clMenu" },
    { clMenuBar, "clMenuBar" },
    { clMenuHighlight, "clMenuHighlight" },
    { clMenuText, "clMenuText" },
    { clNone, "clNone" },
    { clScrollBar, "clScrollBar" },
    { cl3DDkShadow, "cl3DDkShadow" },
    { cl3DLight, "cl3DLight" },
    { clWindow, "clWindow" },
    { clWindowFrame, "clWindowFrame" },
    { clWindowText, "clWindowText" },
};

// Classic desktop defaults (0xRRGGBB) by system colour index.
const quint32 kSystemRgb[31] = {
    0xC8C8C8,
    0x000000,
    0x99B4D1,
    0xBFCDDB,
    0xF0F0F0,
    0xFFFFFF,
    0x646464,
    0x000000,
    0x000000,
    0x000000,
    0xB4B4B4,
    0xF4F7FC,
    0xABABAB,
    0x0078D7,
    0xFFFFFF,
    0xF0F0F0,
    0xA0A0A0,
    0x6D6D6D,
    0x000000,
    0x000000,
    0xFFFFFF,
    0x696969,
    0xE3E3E3,
    0x000000,
    0xFFFFE1,
    0x000000,
    0x0066CC,
    0xB9D1EA,
    0xD7E4F2,
    0x3399FF,
    0xF0F0F0,
};

quint32 defaultSystemColor(int index)
{
    return 0xFF000000u | (index >= 0 && index < 31 ? kSystemRgb[index] : 0u);
}

std::atomic<SystemColorResolver> g_resolver { &defaultSystemColor };

} // namespace

bool ColorToIdent(TColor color, QString& name)
{
    for (const NamedColor& c : kColors) {
        if (c.value == color) {
            name = QLatin1String(c.name);
            return true;
        }
    }
    return false;
}

bool IdentToColor(const QString& name, TColor& color)
{
    for (const NamedColor& c : kColors) {
        if (SameText(name, QLatin1String(c.name))) {
            color = c.value;
            return true;
        }
    }
    return false;
}

QString ColorToString(TColor color)
{
    QString name;
    if (ColorToIdent(color, name))
        return name;
    return QString(QLatin1Char('$'))
        + QStringLiteral("%1").arg(quint32(color), 8, 16, QLatin1Char('0')).toUpper();
}

bool TryStringToColor(const QString& text, TColor& color)
{
    if (IdentToColor(text, color))
        return true;
    int v = 0;
    if (!TryStrToInt(text, v))
        return false;
    color = v;
    return true;
}

TColor StringToColor(const QString& text)
{
    TColor color = 0;
    if (!TryStringToColor(text, color))
        throw ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return color;
}

void setSystemColorResolver(SystemColorResolver resolver)
{
    g_resolver.store(resolver ? resolver : &defaultSystemColor);
}

quint32 ColorToRgb(TColor color)
{
    if (color == clNone || color == clDefault)
        return 0;
    if ((quint32(color) & 0xFF000000u) == quint32(clSystemColor))
        return 0xFF000000u | g_resolver.load()(int(quint32(color) & 0xFFu));
    const quint32 c = quint32(color);
    const quint32 r = c & 0xFF;
    const quint32 g = (c >> 8) & 0xFF;
    const quint32 b = (c >> 16) & 0xFF;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

TColor RgbToColor(quint32 rgb)
{
    const quint32 r = (rgb >> 16) & 0xFF;
    const quint32 g = (rgb >> 8) & 0xFF;
    const quint32 b = rgb & 0xFF;
    return TColor(r | (g << 8) | (b << 16));
}

} // namespace plat
