#pragma once
// The mapping item of the batch run: a batch-move item that also carries the rule it comes
// from (its number, place and kind) and the options of a field-copy rule, so that the
// write-value event can hand each value to the writer of the rule's kind. The batch run
// resolves the item once against its datasets before the first row (the destination field,
// and for a field copy the rule as the record loop applies it).

#include "engine/core/SingleFieldRule.h"
#include "platform/db/BatchMove.h"
#include "project/core/tRegola.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace plat {
class BatchMove;
class Field;
}

class TFDBatchMoveMappingItemQV : public plat::BatchMoveMappingItem {
public:
    // The new item is appended to the move's items.
    explicit TFDBatchMoveMappingItemQV(plat::BatchMove& owner);
    ~TFDBatchMoveMappingItemQV() override;

    // Stores the number in RuleNumber; the item keeps its place among the items.
    void SetIndex(int value) { RuleNumber = value; }

    int RuleNumber = 0;
    int RulePosition = 0;
    bool MultiField = false;
    // Origin field names of a joined field copy; null otherwise.
    std::unique_ptr<QStringList> SourceFields;
    QString Parameters;
    QString JoinText;
    QString FormatText;
    bool TrimValue = false;
    // The kind of an item that carries no rule: a key field that finds the destination record.
    static constexpr TTipoRegola KeyItemKind = 0;
    TTipoRegola RuleKind = KeyItemKind;
    bool AppendValue = false;
    bool PrependValue = false;
    bool OnlyIfEmpty = false;
    bool UpdateProject = false;
    bool IgnoreInUpdate = false;

    // Resolved by the batch run before the first row.
    // The destination field in the writer's dataset.
    plat::Field* Target = nullptr;
    // A field copy as the record loop applies it.
    std::unique_ptr<SingleFieldRule> Single;
    // The incoming value is the value to store (a field copy whose conversion is an
    // assignment of the same type): the writer is not called.
    bool Direct = false;
    // A Direct copy of a number or a date into a text field (into a table in bulk): the
    // origin's cell carries the text the conversion gives, which the field would cut, without
    // a word, to its size.
    bool AsText = false;
    // A Direct copy of a text into a text field (into a table in bulk) whose conversion is
    // the trim (TextTrim) and the cut: the origin's cell carries the trimmed text, or null for
    // blanks alone, or the whole text when it is too long, which the writer cuts as the copy
    // does.
    bool TextCopy = false;
    bool TextTrim = false;
    // A Direct copy of a text into a number or date field (in a phase of plain copies into a
    // table in bulk): the origin's cell carries the value the conversion gives, or the text
    // when it gives none, which the writer hands back to the batch run (a refusal).
    bool TypedText = false;
    // Kind 71 lists the destination field: an empty origin value repeats the value written
    // for the previous record.
    bool RepeatPrevious = false;
};
