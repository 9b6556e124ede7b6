// The kind table is the one place that tells kinds apart; these pin the facts that the
// model, the loaders and the engines rely on.

#include "project/core/RuleKinds.h"

#include <gtest/gtest.h>

namespace rulekindstest {

// The expected kind moves in step with the row, so kind k has to sit at begin() + k - 1; kind 18,
// for example, is the 18th row. A gap, a duplicate or a swapped pair fails at the first row that
// is off.
TEST(RuleKinds, EveryKindFrom1To73HasItsOwnRow)
{
    EXPECT_EQ(RuleKinds::end() - RuleKinds::begin(), 73);
    TTipoRegola expected = 1;
    for (const RuleKindInfo* row = RuleKinds::begin(); row != RuleKinds::end(); ++row, ++expected) {
        EXPECT_EQ(row->kind, expected);
        EXPECT_EQ(RuleKinds::find(expected), row);
        // A null and an empty QString compare equal, so a missing text fails here just like an
        // empty one.
        EXPECT_NE(QString::fromUtf8(row->meaning), QString());
        // A kind that acts never, and is not a grid or editor kind, is an unused number.
        if (row->when == rtNone && expected != 42 && expected != 64 && expected != 65) {
            EXPECT_TRUE(row->traits & rkUnused) << expected;
        }
    }
    // 0 and 74 lie just outside the table. Lookups with an unknown kind must give a neutral
    // answer, which lets callers pass a kind read from a line without checking its range first.
    EXPECT_EQ(RuleKinds::find(0), nullptr);
    EXPECT_EQ(RuleKinds::find(74), nullptr);
    EXPECT_FALSE(RuleKinds::has(0, rkMacro));
    EXPECT_EQ(RuleKinds::editor(99), RuleEditor::Nothing);
}

TEST(RuleKinds, TraitsHoldTheDocumentedKinds)
{
    // Traits overlap: kind 5 is in four of these lists and kind 18 in two. A new kind has to be
    // entered under each trait that applies to it.
    const struct {
        RuleTrait trait;
        QList<TTipoRegola> kinds;
    } cases[] = {
        { rkUnused, { 2, 58, 59, 60, 70 } },
        { rkMacro, { 5, 6, 48, 49, 50, 51, 55, 61, 67, 71 } },
        { rkOncePerPhase, { 5, 48 } },
        { rkLookupHead, { 17, 68 } },
        { rkLookupSubRule, { 18, 27, 28, 29, 31 } },
        { rkNoFieldUsage, { 5, 6, 46, 48, 49, 50, 51 } },
        { rkNotInJsonExport, { 3, 5, 6, 11, 21, 23, 26, 32, 33, 34 } },
        { rkForcesRecordLoop, { 6, 12, 14, 15, 18, 20, 31, 45 } },
        { rkAppliedOnRuleLoad, { 41, 46, 52, 53 } },
    };
    // Comparing whole lists checks order and length too, so one kind too many fails just like a
    // missing one.
    for (const auto& c : cases)
        EXPECT_EQ(RuleKinds::withTrait(c.trait), c.kinds) << int(c.trait);
}

// A kind may act at more than one time, so each time is asked for by itself.
TEST(RuleKinds, TimingEditorAndSeparatorFollowTheKind)
{
    EXPECT_TRUE(RuleKinds::actsAt(kindNumber(RuleKind::Formats), rtStart)
        && RuleKinds::actsAt(kindNumber(RuleKind::Formats), rtRecord));
    EXPECT_TRUE(RuleKinds::actsAt(kindNumber(RuleKind::KeyUpdate), rtStart)
        && RuleKinds::actsAt(kindNumber(RuleKind::KeyUpdate), rtRecord));
    EXPECT_TRUE(RuleKinds::actsAt(kindNumber(RuleKind::DeleteDuplicatesAtEnd), rtEnd));
    // A lookup field runs with its lookup and not once per record by itself, hence the pair of
    // opposite checks.
    EXPECT_TRUE(RuleKinds::actsAt(kindNumber(RuleKind::LookupField), rtLookup));
    EXPECT_FALSE(RuleKinds::actsAt(kindNumber(RuleKind::LookupField), rtRecord));
    EXPECT_TRUE(RuleKinds::actsAt(kindNumber(RuleKind::RepeatLast), rtBatchOnly));
    EXPECT_TRUE(RuleKinds::actsAt(kindNumber(RuleKind::ShownFields), rtLoad));
    EXPECT_EQ(RuleKinds::editor(kindNumber(RuleKind::CopyFields)), RuleEditor::FieldOrder);
    EXPECT_EQ(RuleKinds::editor(kindNumber(RuleKind::CopyPart)),
        RuleEditor::Advanced); // made by no dialog, yet editable
    EXPECT_EQ(RuleKinds::editor(kindNumber(RuleKind::LookupReplace)), RuleEditor::LookupReplace);
    EXPECT_EQ(RuleKinds::editor(kindNumber(RuleKind::AcceptDestination)), RuleEditor::AcceptRecord);
    EXPECT_EQ(RuleKinds::editor(kindNumber(RuleKind::EmptyDestination)), RuleEditor::Nothing);
    EXPECT_EQ(RuleKinds::editor(kindNumber(RuleKind::Unused2)), RuleEditor::Nothing);
    // The separator depends on the kind. Copy parameters such as "0", "1", "0" are divided by
    // U+0005, so splitting them at U+0004 would give one single token.
    EXPECT_EQ(RuleKinds::paramSeparator(kindNumber(RuleKind::CopyFields)), QChar(u'\x05'));
    EXPECT_EQ(RuleKinds::paramSeparator(kindNumber(RuleKind::InitialFilter)), QChar(u'\x03'));
    EXPECT_EQ(RuleKinds::paramSeparator(kindNumber(RuleKind::ColorAlert)), QChar(u'\x03'));
    EXPECT_EQ(RuleKinds::paramSeparator(kindNumber(RuleKind::KeyUpdate)), QChar(u'\x04'));
    EXPECT_EQ(QString::fromUtf8(RuleKinds::find(kindNumber(RuleKind::Replace))->appliedBy),
        QStringLiteral("WriteReplaceOrigine"));
}

} // namespace rulekindstest
