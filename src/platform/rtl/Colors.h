#pragma once
// Colours in the run-time library's encoding (TColor): a 32-bit integer with red in the
// lowest byte, then green, then blue (0x00BBGGRR). Values with the top byte 0xFF are system
// colours (the low byte is the system colour index); clNone and clDefault are markers.
// Text form: the constant's name where there is one ("clRed", "clWindowText"), otherwise
// "$" and eight upper-case hexadecimal digits ("$00BCE0FF").
//
// RGB values here are QRgb-shaped (0xAARRGGBB) without needing QtGui.

#include <QString>

namespace plat {

using TColor = qint32;

constexpr TColor clSystemColor = TColor(0xFF000000u);

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clLtGray = 0xC0C0C0;
constexpr TColor clDkGray = 0x808080;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

constexpr TColor clScrollBar = clSystemColor | 0;
constexpr TColor clBackground = clSystemColor | 1;
constexpr TColor clActiveCaption = clSystemColor | 2;
constexpr TColor clInactiveCaption = clSystemColor | 3;
constexpr TColor clMenu = clSystemColor | 4;
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowFrame = clSystemColor | 6;
constexpr TColor clMenuText = clSystemColor | 7;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clCaptionText = clSystemColor | 9;
constexpr TColor clActiveBorder = clSystemColor | 10;
constexpr TColor clInactiveBorder = clSystemColor | 11;
constexpr TColor clAppWorkSpace = clSystemColor | 12;
constexpr TColor clHighlight = clSystemColor | 13;
constexpr TColor clHighlightText = clSystemColor | 14;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clBtnShadow = clSystemColor | 16;
constexpr TColor clGrayText = clSystemColor | 17;
constexpr TColor clBtnText = clSystemColor | 18;
constexpr TColor clInactiveCaptionText = clSystemColor | 19;
constexpr TColor clBtnHighlight = clSystemColor | 20;
constexpr TColor cl3DDkShadow = clSystemColor | 21;
constexpr TColor cl3DLight = clSystemColor | 22;
constexpr TColor clInfoText = clSystemColor | 23;
constexpr TColor clInfoBk = clSystemColor | 24;
constexpr TColor clHotLight = clSystemColor | 26;
constexpr TColor clGradientActiveCaption = clSystemColor | 27;
constexpr TColor clGradientInactiveCaption = clSystemColor | 28;
constexpr TColor clMenuHighlight = clSystemColor | 29;
constexpr TColor clMenuBar = clSystemColor | 30;

// The constant's name ("clRed"); false when the value has none.
bool ColorToIdent(TColor color, QString& name);
// The value of a constant's name, letter case ignored; false for an unknown name.
bool IdentToColor(const QString& name, TColor& color);

QString ColorToString(TColor color);
// A constant's name, or a number as StrToInt reads it ("$00FF00FF", "255", "-16777211").
bool TryStringToColor(const QString& text, TColor& color);
// As TryStringToColor; throws ConvertError for any other text.
TColor StringToColor(const QString& text);

// System colour index (0..30) to 0xFFRRGGBB. The default gives the classic desktop colours;
// a windowed program installs one that reads its palette. Install once, at start.
using SystemColorResolver = quint32 (*)(int index);
void setSystemColorResolver(SystemColorResolver resolver);

// 0xFFRRGGBB of a colour; system colours through the resolver; clNone and clDefault give 0
// (fully transparent), so a caller can tell "no colour" from black.
quint32 ColorToRgb(TColor color);
// The colour of an 0xAARRGGBB value (alpha ignored).
TColor RgbToColor(quint32 rgb);

} // namespace plat
