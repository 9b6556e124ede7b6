// Every rule kind walked through each place that chooses its behaviour by the kind: the
// record loop's writer table, the batch path, the renderer and the rule editors. Each place
// must do for each kind what the table of kind paths says, and the paths must agree with one
// another where a kind's effect depends on both.

#include "project/core/RuleKindPaths.h"
#include "engine/core/BatchRun.h"
#include "engine/core/RecordWriterTable.h"
#include "project/core/RuleKinds.h"
#include "project/core/TImportManager.h"
#include "widgets/core/TDrawRules.h"

#include <gtest/gtest.h>

namespace RuleKindPathsTestFile {

const char* name(LoopPath p)
{
    switch (p) {
    case LoopPath::Writer:
        return "Writer";
    case LoopPath::Elsewhere:
        return "Elsewhere";
    case LoopPath::Unavailable:
        return "Unavailable";
    }
    return "?";
}

const char* name(BatchPath p)
{
    switch (p) {
    case BatchPath::RecordLoop:
        return "RecordLoop";
    case BatchPath::ValueItem:
        return "ValueItem";
    case BatchPath::RecordStep:
        return "RecordStep";
    case BatchPath::Carried:
        return "Carried";
    }
    return "?";
}

// What the record loop's writer table does with the kind.
LoopPath loopDoes(TTipoRegola kind)
{
    if (const recordwriters::Entry* e = recordwriters::find(kind))
        return e->call ? LoopPath::Writer : LoopPath::Unavailable;
    return recordwriters::available(kind) ? LoopPath::Elsewhere : LoopPath::Unavailable;
}

// What the batch run's own switches do with the kind: a value item is one that setRules maps
// to an item and whose value the value event computes; a record step is one whose writer the
// steps have. The batch path's choice of the path itself reads the table.
BatchPath batchDoes(TTipoRegola kind)
{
    using batchkinds::Mapping;
    const Mapping m = batchkinds::mapping(kind);
    const bool item = m == Mapping::CopyItem || m == Mapping::ValueItem || m == Mapping::FixedItem;
    if (item && batchkinds::writesValue(kind))
        return BatchPath::ValueItem;
    if (batchkinds::runsStep(kind))
        return BatchPath::RecordStep;
    return batchkinds::carried(kind) ? BatchPath::Carried : BatchPath::RecordLoop;
}

RuleWords wordsOf(TTipoRegola kind)
{
    const tRegola rule(kind, QStringLiteral("NOME"), QStringLiteral("OUT"), QString(), 0,
        QStringLiteral("Tahoma"), true);
    return rules::TDrawRules().draw(rule, {}).drawn ? RuleWords::Drawn : RuleWords::None;
}

EditorPath editorOf(TTipoRegola kind)
{
    return TImportManager::HasRuleEditor(kind) ? EditorPath::Opens : EditorPath::None;
}

TEST(RuleKindPaths, EveryKindDoesOnEachPathWhatItsRowSays)
{
    EXPECT_EQ(rulekindpaths::find(RuleKinds::First - 1), nullptr);
    EXPECT_EQ(rulekindpaths::find(RuleKinds::Last + 1), nullptr);
    for (TTipoRegola kind = RuleKinds::First; kind <= RuleKinds::Last; ++kind) {
        SCOPED_TRACE(testing::Message() << "kind " << kind);
        const RuleKindPath* row = rulekindpaths::find(kind);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->kind, kind);
        EXPECT_STREQ(name(loopDoes(kind)), name(row->loop));
        EXPECT_STREQ(name(batchDoes(kind)), name(row->batch));
        // Each of the batch run's switches handles a kind only where the table sends it.
        const batchkinds::Mapping mapped = batchkinds::mapping(kind);
        EXPECT_EQ(batchkinds::writesValue(kind), row->batch == BatchPath::ValueItem);
        EXPECT_EQ(batchkinds::runsStep(kind), row->batch == BatchPath::RecordStep);
        if (mapped != batchkinds::Mapping::None) {
            EXPECT_NE(row->batch, BatchPath::RecordLoop);
        }
        if (mapped == batchkinds::Mapping::StringEdit) {
            EXPECT_EQ(row->batch, BatchPath::RecordStep);
        }
        // A kind the batch path carries that acts on each record is one setRules takes up;
        // the key update alone acts through the move's find event instead.
        if (row->batch == BatchPath::Carried && RuleKinds::actsAt(kind, rtRecord)
            && kind != RuleKind::KeyUpdate) {
            EXPECT_NE(mapped, batchkinds::Mapping::None);
        }
        EXPECT_EQ(wordsOf(kind) == RuleWords::Drawn, row->words == RuleWords::Drawn);
        EXPECT_EQ(editorOf(kind) == EditorPath::Opens, row->editor == EditorPath::Opens);
    }
}

TEST(RuleKindPaths, ThePathsAgreeOnEachKind)
{
    for (TTipoRegola kind = RuleKinds::First; kind <= RuleKinds::Last; ++kind) {
        SCOPED_TRACE(testing::Message() << "kind " << kind);
        const RuleKindPath* row = rulekindpaths::find(kind);
        ASSERT_NE(row, nullptr);
        // The batch path writes a value item or edits the record with the record loop's
        // own writer, so that both paths store the same values.
        if (row->batch == BatchPath::ValueItem || row->batch == BatchPath::RecordStep) {
            EXPECT_EQ(row->loop, LoopPath::Writer);
        }
        // A kind the record loop cannot perform is one the batch path performs.
        if (row->loop == LoopPath::Unavailable) {
            EXPECT_TRUE(RuleKinds::actsAt(kind, rtBatchOnly));
            EXPECT_NE(row->batch, BatchPath::RecordLoop);
        }
        // A kind has an editor, built or not yet, exactly when the kind table gives it one.
        EXPECT_EQ(row->editor != EditorPath::None, RuleKinds::editor(kind) != RuleEditor::Nothing);
        // A kind no part of the program uses has no words and no editor.
        if (RuleKinds::has(kind, rkUnused)) {
            EXPECT_EQ(row->words, RuleWords::None);
            EXPECT_EQ(row->editor, EditorPath::None);
        }
    }
}

} // namespace RuleKindPathsTestFile
