// The value rules' pages without their windows: which options a mixed-text method uses, the
// alternatives of a marker, the counter's entries, the step a user may type, and the value
// the fixed-value window stores for each kind of field.
#include "rules/core/ValueRulePagesCore.h"

#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

namespace valuerulepagescoretest {

namespace {

QString t(const char* s)
{
    return QString::fromUtf8(s);
}

using valuepages::MixedTextView;

struct ViewCase {
    int method;
    int series;
    const char* length;
    MixedTextView view;
};

TEST(ValueRulePagesCore, EachMixedTextMethodShowsTheOptionsItUses)
{
    // series number, first series only, length, contains, comparison, ignored, separator
    const ViewCase cases[] = {
        { 0, 1, "5", { false, false, false, false, false, false, false } },
        { 2, 1, "5", { false, false, false, false, false, true, false } },
        { 5, 1, "5", { false, false, true, false, false, false, false } },
        { 6, 1, "5", { false, false, true, true, true, false, false } },
        { 6, 1, "0", { false, false, true, true, false, false, false } },
        { 7, 1, "5", { true, true, true, true, true, true, false } },
        { 7, 2, "5", { true, false, true, true, true, true, false } },
        { 10, 1, "5", { true, true, true, false, false, false, false } },
        { 14, 1, "5", { true, true, true, false, false, true, false } },
        { 15, 1, "5", { false, false, false, false, false, false, true } },
        { 16, 1, "5", { false, false, false, false, false, false, true } },
    };
    for (const ViewCase& c : cases)
        EXPECT_EQ(valuepages::mixedTextView(c.method, c.series, t(c.length)), c.view)
            << c.method << " " << c.series << " " << c.length;
    EXPECT_EQ(valuepages::mixedTextMethods().size(), 17);
    EXPECT_EQ(valuepages::mixedTextMethods().at(16), t("Somma numeri separati da.."));
    EXPECT_EQ(valuepages::mixedTextLength(QString()), t("0"));
    EXPECT_EQ(valuepages::mixedTextLength(t("7")), t("7"));
}

TEST(ValueRulePagesCore, AMarkerKeepsEveryAlternativeAfterAnEmptyBox)
{
    const QString e;
    EXPECT_EQ(valuepages::markerAlternatives({ t("("), e, t("["), e, e, e, e }),
        (QStringList { t("("), t("[") }));
    // An empty first box is the start (or the end) of the field, whatever follows.
    EXPECT_EQ(valuepages::markerAlternatives({ e, t("["), e, e, e, e, e }), QStringList());
    EXPECT_EQ(
        valuepages::markerAlternatives({ t("x0"), e, e, e, e, e, e }), QStringList { t("x0") });
    // Encoded by the kind's codec, read back the same.
    const QStringList alt = valuepages::markerAlternatives({ t("("), e, t("["), e, t("{"), e, e });
    EXPECT_EQ(
        ruleparams::SubstringParams::decodeMarker(ruleparams::SubstringParams::encodeMarker(alt)),
        alt);
}

TEST(ValueRulePagesCore, CounterAndStep)
{
    EXPECT_EQ(valuepages::autoIncrement(t("100"), true, false).encode(),
        (ruleparams::AutoIncrementParams { t("1"), true, false }.encode()));
    EXPECT_EQ(valuepages::autoIncrement(t("100"), false, true).start, t("100"));
    EXPECT_EQ(valuepages::counterOrigin(QString()), t(" "));
    EXPECT_EQ(valuepages::counterOrigin(t("CONT")), t("CONT"));
    EXPECT_EQ(valuepages::counterVariable(t(" ")), QString());
    EXPECT_TRUE(valuepages::isStepText(t("-5")));
    EXPECT_TRUE(valuepages::isStepText(t("12")));
    EXPECT_TRUE(valuepages::isStepText(QString()));
    EXPECT_FALSE(valuepages::isStepText(t("5-")));
    EXPECT_FALSE(valuepages::isStepText(t("a")));
}

TEST(ValueRulePagesCore, TheFixedValueFollowsTheFieldCategory)
{
    using valuepages::FixedPanel;
    EXPECT_EQ(valuepages::fixedPanel(0), FixedPanel::Text);
    EXPECT_EQ(valuepages::fixedPanel(1), FixedPanel::Number);
    EXPECT_EQ(valuepages::fixedPanel(5), FixedPanel::Number);
    EXPECT_EQ(valuepages::fixedPanel(2), FixedPanel::Date);
    EXPECT_EQ(valuepages::fixedPanel(3), FixedPanel::Text);
    EXPECT_EQ(valuepages::fixedPanel(6), FixedPanel::Text);

    // The date with the storage settings (day first), whatever the platform's order.
    plat::FormatSettings storage;
    storage.shortDateFormat = t("dd/mm/yyyy");
    storage.dateSeparator = QLatin1Char('/');
    valuepages::FixedEntries e;
    e.panel = FixedPanel::Date;
    e.date = QDate(2024, 3, 5);
    e.option = 3;
    EXPECT_EQ(valuepages::fixedValue(e, storage).encode(),
        (ruleparams::FixedValueParams { t("05/03/2024"), false, 3 }.encode()));
    // Outside a date field the options are not offered: the value is written.
    e.panel = FixedPanel::Number;
    e.number = t("-7");
    EXPECT_EQ(valuepages::fixedValue(e, storage).encode(),
        (ruleparams::FixedValueParams { t("-7"), false, 0 }.encode()));
    e.panel = FixedPanel::Text;
    e.text = QString();
    e.onlyIfEmpty = true;
    // An empty value is written as the empty mark and read back empty.
    const auto back
        = ruleparams::FixedValueParams::decode(valuepages::fixedValue(e, storage).encode());
    EXPECT_EQ(back.value, QString());
    EXPECT_TRUE(back.onlyIfEmpty);
}

} // namespace

namespace {

TEST(ValueRulePagesCore, TheConversionChoiceIsStoredAsTheRunReadsIt)
{
    // "Converti in Maiuscolo", "Converti in Minuscolo", "Prime lettere Maiuscolo": the run
    // and the rule list read 1 as upper case, 0 as lower case, 2 as capitalised words.
    EXPECT_EQ(valuepages::conversionMode(0), 1);
    EXPECT_EQ(valuepages::conversionMode(1), 0);
    EXPECT_EQ(valuepages::conversionMode(2), 2);
    for (int choice = 0; choice < 3; ++choice)
        EXPECT_EQ(valuepages::conversionChoice(valuepages::conversionMode(choice)), choice);
}

} // namespace

} // namespace valuerulepagescoretest
