#pragma once
// A field-copy rule (kind 1) read and resolved once per run: its options, its destination
// field and its source field or joined names. The record loop applies it to every record
// without reading the rule's texts or looking fields up by name again.

#include "engine/core/FormatSlot.h"
namespace plat {
class DataSet;
class Field;
} // namespace plat

#include <QString>
#include <vector>

struct SingleFieldRule {
    // The rule's origin text: the message of a failed write.
    QString origine;
    QString destName;
    // The format token ("0" read as empty; one blank joins the values as they are).
    QString format;
    bool trim = false;
    bool onlyIfEmpty = false;
    bool swap = false;
    bool after = false;
    bool before = false;

    // Several names joined into one text.
    bool joined = false;
    std::vector<FormatSlot> parts;

    // A single origin: the source is a field of the destination record.
    bool sourceIsDest = false;
    // The single source field; null when the origin names no field (nothing is written).
    plat::Field* source = nullptr;
    // With swap: the origin field that receives the value (null when the origin has none).
    plat::Field* swapTarget = nullptr;
    // The destination field; null when the destination has no such field.
    plat::Field* target = nullptr;

    plat::DataSet* org = nullptr;
    plat::DataSet* dest = nullptr;

    // Whether the copy is made from the source's bytes (RuleWriter::CopyTextBytes), found at
    // its first write and again only when a field changes: the fields, their types and kinds
    // and the target's size it was found for, the way (0 not from the bytes, 1 a text as a text, 2
    // a number's or a date's text) and the target's limit of characters.
    struct BytesCopy {
        const plat::Field* target = nullptr;
        const plat::Field* source = nullptr;
        int targetType = -1;
        int sourceType = -1;
        int targetSize = 0;
        int way = 0;
        int limit = 0;
    };
    mutable BytesCopy bytesCopy;
};
