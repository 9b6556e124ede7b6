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
};
