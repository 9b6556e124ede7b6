#include "RtlTestUtil.h"

#include "platform/rtl/Colors.h"
#include "platform/rtl/Error.h"

#include <gtest/gtest.h>

namespace {

using namespace plat;

TEST(ColorToString, NameOrEightHexDigits)
{
    const struct {
        TColor color;
        const char* text;
    } cases[] = {
        { clRed, "clRed" }, { clWindowText, "clWindowText" }, { clWindow, "clWindow" },
        { clBtnFace, "clBtnFace" }, { clNone, "clNone" },
        { clLtGray, "clSilver" }, // aliases are written by the first name of the value
        { 0x00BCE0FF, "$00BCE0FF" }, { 0x004080FF, "$004080FF" },
        { TColor(0xFF000019u), "$FF000019" }, // system index without a name
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColorToString(c.color), QString::fromUtf8(c.text)) << c.text;
}

TEST(StringToColor, NamesAnyCaseAndNumbers)
{
    const struct {
        const char* text;
        TColor color;
    } cases[] = {
        { "clRed", clRed },
        { "CLYELLOW", clYellow },
        { "clwindowtext", clWindowText },
        { "$00A4FFFF", 0x00A4FFFF },
        { "255", 255 },
        { "-16777211", clWindow },
        { "$FF000005", clWindow },
        { "clTeal", 0x808000 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringToColor(QString::fromUtf8(c.text)), c.color) << c.text;
    EXPECT_THROW(StringToColor(QStringLiteral("clTabelle")), ConvertError);
    EXPECT_THROW(StringToColor(QString()), ConvertError);
    TColor kept = clGreen;
    EXPECT_FALSE(TryStringToColor(QStringLiteral("red"), kept));
    EXPECT_EQ(kept, clGreen);
}

TEST(StringToColor, ReadsBackWhatColorToStringWrites)
{
    for (TColor c :
        { clBlack, clMaroon, clOlive, clNavy, clPurple, clGray, clSilver, clLime, clBlue, clFuchsia,
            clAqua, clWhite, clMoneyGreen, clSkyBlue, clCream, clMedGray, clDefault, clHighlight,
            clInfoBk, clMenuBar, TColor(0x00123456), TColor(0xFF00001A) }) {
        EXPECT_EQ(StringToColor(ColorToString(c)), c) << ColorToString(c).toStdString();
    }
}

TEST(ColorToRgb, RedInTheLowestByte)
{
    // 0xFFAD5B is red 91, green 173, blue 255.
    EXPECT_EQ(ColorToRgb(0xFFAD5B), 0xFF5BADFFu);
    EXPECT_EQ(ColorToRgb(255), 0xFFFF0000u);
    EXPECT_EQ(ColorToRgb(clYellow), 0xFFFFFF00u);
    EXPECT_EQ(RgbToColor(0xFFFFFF00u), clYellow);
    EXPECT_EQ(RgbToColor(ColorToRgb(0x00BCE0FF)), 0x00BCE0FF);
    EXPECT_EQ(ColorToRgb(clNone), 0u);
    EXPECT_EQ(ColorToRgb(clWindow), 0xFFFFFFFFu);
    EXPECT_EQ(ColorToRgb(clWindowText), 0xFF000000u);
}

TEST(ColorToRgb, SystemColoursGoThroughTheInstalledResolver)
{
    setSystemColorResolver([](int index) -> quint32 { return index == 5 ? 0x202020u : 0u; });
    EXPECT_EQ(ColorToRgb(clWindow), 0xFF202020u);
    setSystemColorResolver(nullptr);
    EXPECT_EQ(ColorToRgb(clWindow), 0xFFFFFFFFu);
}

} // namespace
