// String edit rules: replace (22), delete characters and series (24), cut (25), extract
// between two texts (30), add and pad (40), and their variants on a located lookup record
// (27, 28, 29, 31).

#include "engine/core/EngineShared.h"
#include "engine/core/RuleWriter.h"
#include "engine/core/SerieText.h"
#include "engine/core/WriterRecord.h"
#include "project/core/DecodedParams.h"
#include "project/core/TImportManager.h"

#include "project/core/TextRuleParams.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/StringUtils.h"
#include "runlog/core/TMemoReport.h"

#include <algorithm>
#include <optional>

namespace wr = writerrecord;

namespace {

// Every occurrence of search replaced. A replacement free of the search text is applied again
// until none is left (so "aaaa" with "aa" -> "a" becomes "a"); one that contains it would
// never end, so it is applied once per occurrence of the original text.
QString replaceAll(QString value, const QString& search, const QString& replacement)
{
    if (search.isEmpty() || !value.contains(search))
        return value;
    if (replacement.contains(search))
        return value.replace(search, replacement);
    // Each pass removes at least one occurrence or shortens nothing only when the text
    // grows; a bound keeps a pathological pair from running away all the same.
    const qsizetype bound = 16 * (value.size() + 16);
    for (qsizetype i = 0; i < bound && value.contains(search); ++i) {
        const qsizetype p = value.indexOf(search);
        value.replace(p, search.size(), replacement);
    }
    return value;
}

// Deletion modes 0 to 4 with text (case-sensitive); true when anything went.
bool deleteByMode(QString& value, const QString& text, int mode)
{
    if (text.isEmpty())
        return false;
    bool changed = false;
    switch (mode) {
    case 0:
        while (!value.isEmpty() && value.startsWith(text)) {
            value.remove(0, text.size());
            changed = true;
        }
        break;
    case 1:
        while (!value.isEmpty() && value.endsWith(text)) {
            value.chop(text.size());
            changed = true;
        }
        break;
    case 2:
        while (value.contains(text)) {
            value.remove(value.indexOf(text), text.size());
            changed = true;
        }
        break;
    case 3: {
        const qsizetype p = value.indexOf(text);
        if (p >= 0) {
            value.remove(0, p + 1);
            changed = true;
        }
        break;
    }
    case 4: {
        const qsizetype p = value.indexOf(text);
        if (p >= 0 && p + 1 < value.size()) {
            value.truncate(p + 1);
            changed = true;
        }
        break;
    }
    default:
        break;
    }
    return changed;
}

qsizetype lastDigit(const QString& s)
{
    for (qsizetype i = s.size() - 1; i >= 0; --i)
        if (s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9'))
            return i;
    return -1;
}

// Cut before the first occurrence of cut; true when it occurs.
bool cutAt(QString& value, const QString& cut)
{
    if (cut.isEmpty())
        return false;
    const qsizetype p = value.indexOf(cut);
    if (p < 0)
        return false;
    value.truncate(p);
    return true;
}

bool onlyDigits(const QString& s)
{
    return TImportManager::SoloNumeri(s);
}

// Kind 30's extraction from the source text v. Nothing when the target is to be left as it
// is.
std::optional<QString> extractBetween(const ruleparams::ExtractBetweenParams& p, const QString& v)
{
    const int condition = p.condition;
    if ((condition == 1 && !onlyDigits(v)) || (condition == 2 && !TImportManager::SoloCaratteri(v)))
        return std::nullopt;
    const QString& startText = p.startText;
    const QString& endText = p.endText;
    const bool exact = p.matchCase;
    const QString hay = exact ? v : plat::UpperCase(v);
    auto find = [&](const QString& what, qsizetype from) {
        return hay.indexOf(exact ? what : plat::UpperCase(what), from);
    };
    qsizetype s = -1; // 0-based first character of the extract
    if (startText.isEmpty())
        s = 0;
    else if (const qsizetype p = find(startText, 0); p >= 0)
        s = p + startText.size();
    qsizetype e = -1;
    if (s >= 0) {
        if (endText.isEmpty())
            e = v.size();
        else
            e = find(endText, s); // after the start text: one before it ends nothing
    }
    if (s >= 0 && e >= 0)
        return plat::TrimRight(v.mid(s, e - s));
    if (p.notFound == 1)
        return v;
    return std::nullopt;
}

// The record a string-edit rule changes: the destination's or the origin's, as its target
// says.
plat::DataSet* targetRecord(RuleWriter& w, const ruleparams::TextRuleTarget& target, bool& dest)
{
    dest = target.onDestination;
    return dest ? wr::destination(w) : wr::origin(w);
}

// The field a string-edit rule changes, null when the field holds nothing to edit.
plat::Field* editedField(RuleWriter& w, const QString& origine,
    const ruleparams::TextRuleTarget& target, bool& dest, plat::DataSet*& ds)
{
    ds = targetRecord(w, target, dest);
    plat::Field* f = ds->FieldByName(origine);
    return f->IsNull() || f->AsString().isEmpty() ? nullptr : f;
}

} // namespace

void RuleWriter::WriteReplaceOrigine(
    const QString& origine, const QString&, const QString& parametri)
{
    const auto p = ruleparams::decodedParams<ruleparams::ReplaceParams>(parametri);
    bool dest = false;
    plat::DataSet* ds = nullptr;
    plat::Field* f = editedField(*this, origine, p.target, dest, ds);
    if (!f)
        return;
    const QString value = f->AsString();
    const QString changed = replaceAll(value, p.search, p.replacement);
    if (changed != value)
        wr::writeText(*this, *ds, *f, changed, !dest);
}

void RuleWriter::WriteDeleteStringOrigine(
    const QString& origine, const QString&, const QString& parametri)
{
    const auto p = ruleparams::decodedParams<ruleparams::DeleteCharsParams>(parametri);
    bool dest = false;
    plat::DataSet* ds = nullptr;
    plat::Field* f = editedField(*this, origine, p.target, dest, ds);
    if (!f)
        return;
    QString value = f->AsString();
    bool changed = deleteByMode(value, p.search, p.position);
    const int option = p.other;
    switch (option) {
    case 1:
        value = Delete1SerieNumeri(value);
        changed = true;
        break;
    case 2:
    case 3: {
        // The last digit may be the first character too: "1ABC" loses "1" (option 2) or
        // keeps only it (option 3).
        const qsizetype d = lastDigit(value);
        if (d >= 0) {
            const QString next = option == 2 ? value.mid(d + 1) : value.left(d + 1);
            changed = changed || next != value;
            value = next;
        }
        break;
    }
    case 4:
    case 5:
    case 6: {
        const int n = p.count;
        const bool fromEnd = p.fromEnd;
        int serie = p.series;
        if (!p.hasSeries) {
            if (pm.MemoInfo)
                pm.MemoInfo->AddR(
                    QStringLiteral("[E108] unspecified series or incorrect serial number"), false);
            serie = 0;
        }
        const QString& after = p.after;
        const bool firstOnly = p.firstSeriesOnly;
        if (fromEnd)
            value = engine::reversed(value);
        if (!after.isEmpty()) {
            const qsizetype p = value.indexOf(after);
            if (p >= 0) {
                value.remove(0, p + 1);
                changed = true;
            }
        }
        bool deleted = false;
        value = DeleteSerieCharNum(value, n, serie, option - 4, deleted, firstOnly);
        changed = changed || deleted;
        if (fromEnd)
            value = engine::reversed(value);
        break;
    }
    default:
        break;
    }
    if (changed)
        wr::writeText(*this, *ds, *f, value, !dest);
}

void RuleWriter::WriteTerminaStringOrigine(
    const QString& origine, const QString&, const QString& parametri)
{
    const auto p = ruleparams::decodedParams<ruleparams::CutTextParams>(parametri);
    bool dest = false;
    plat::DataSet* ds = targetRecord(*this, p.target, dest);
    plat::Field* f = ds->FieldByName(origine);
    const QString value0 = f->IsNull() ? QString() : f->AsString();
    QString value = value0;
    if (p.afterLastNumber) {
        const qsizetype d = lastDigit(value);
        if (d > 0)
            value.truncate(d + 1);
    }
    if (p.afterFirstSpaceNumber) {
        for (qsizetype i = 1; i < value.size(); ++i)
            if (value[i] >= QLatin1Char('0') && value[i] <= QLatin1Char('9')
                && value[i - 1] == QLatin1Char(' ')) {
                value.truncate(i);
                break;
            }
    }
    cutAt(value, p.endChars);
    if (value != value0)
        wr::writeText(*this, *ds, *f, value, !dest);
}

void RuleWriter::WriteEstraiStringOrigine(
    const QString& origine, const QString&, const QString& parametri)
{
    const auto p = ruleparams::decodedParams<ruleparams::ExtractBetweenParams>(parametri);
    bool dest = false;
    plat::DataSet* ds = targetRecord(*this, p.target, dest);
    plat::Field* target = ds->FieldByName(origine);
    if (p.onlyIfEmpty && !target->IsNull() && !target->AsString().isEmpty())
        return;
    plat::Field* source = ds->FieldByName(p.field);
    const std::optional<QString> extract
        = extractBetween(p, source->IsNull() ? QString() : source->AsString());
    if (extract)
        wr::writeText(*this, *ds, *target, *extract, !dest);
}

void RuleWriter::WriteAppendStringOrigine(
    const QString& origine, const QString&, const QString& parametri)
{
    const auto p = ruleparams::decodedParams<ruleparams::PadTextParams>(parametri);
    bool dest = false;
    plat::DataSet* ds = nullptr;
    plat::Field* f = editedField(*this, origine, p.target, dest, ds);
    if (!f)
        return;
    QString v = p.front + f->AsString() + p.back;
    if (p.pad) {
        const QString& pad = p.fill;
        const int total = p.totalLength;
        const int size = f->Size();
        int target = total != 0 ? total : size;
        if (size > 0 && target > size)
            target = size;
        const bool left = p.side == 0;
        const bool memo = plat::isMemoType(f->DataType());
        if (!memo && !pad.isEmpty() && target > 0 && v.size() < target) {
            // The pad repeated and cut to the missing count, so a pad of several characters
            // does not overshoot the length.
            const qsizetype missing = target - v.size();
            QString fill = pad.repeated((missing + pad.size() - 1) / pad.size()).left(missing);
            v = left ? fill + v : v + fill;
        }
    }
    wr::writeText(*this, *ds, *f, v, !dest);
}

QString RuleWriter::EditLookupValue(int kind, const QString& parametri, const QString& value)
{
    QString v = value;
    switch (RuleKind(kind)) {
    case RuleKind::LookupReplace: {
        if (v.isEmpty())
            return v;
        const auto p = ruleparams::decodedParams<ruleparams::ReplaceParams>(parametri);
        return replaceAll(v, p.search, p.replacement);
    }
    case RuleKind::LookupDeleteChars:
        if (!v.isEmpty()) {
            const auto p = ruleparams::decodedParams<ruleparams::DeleteCharsParams>(parametri);
            deleteByMode(v, p.search, p.position);
        }
        return v;
    case RuleKind::LookupCutText:
        cutAt(v, ruleparams::decodedParams<ruleparams::CutTextParams>(parametri).endChars);
        return v;
    default:
        return v;
    }
}

namespace {

// A lookup string edit on the located lookup record, posted when it changed the value.
void editLookupRecord(const RuleWriter& w, int kind, const QString& field, const QString& parametri,
    plat::DataSet* lookup)
{
    if (!lookup)
        return;
    plat::Field* f = lookup->FieldByName(field);
    if (kind != RuleKind::LookupCutText && (f->IsNull() || f->AsString().isEmpty()))
        return;
    const QString value = f->IsNull() ? QString() : f->AsString();
    const QString edited = RuleWriter::EditLookupValue(kind, parametri, value);
    if (edited != value)
        wr::writeText(w, *lookup, *f, edited, true);
}

} // namespace

void RuleWriter::WriteReplaceOrigineLookup(
    const QString& origine, const QString&, const QString& parametri, plat::DataSet* lookup)
{
    editLookupRecord(*this, kindNumber(RuleKind::LookupReplace), origine, parametri, lookup);
}

void RuleWriter::WriteDeleteStringOrigineLookup(
    const QString& origine, const QString&, const QString& parametri, plat::DataSet* lookup)
{
    editLookupRecord(*this, kindNumber(RuleKind::LookupDeleteChars), origine, parametri, lookup);
}

void RuleWriter::WriteTerminaStringOrigineLookup(
    const QString& origine, const QString&, const QString& parametri, plat::DataSet* lookup)
{
    editLookupRecord(*this, kindNumber(RuleKind::LookupCutText), origine, parametri, lookup);
}

void RuleWriter::WriteEstraiStringOrigineLookup(
    const QString& origine, const QString&, const QString& parametri, plat::DataSet* lookup)
{
    // Kind 30 on the located lookup record (its text carries the lookup's link). The extract goes
    // into the edited values the lookup writes, like the other text sub-rules, so the cached lookup
    // table stays as it was loaded.
    if (!lookup)
        return;
    const auto p = ruleparams::decodedParams<ruleparams::ExtractBetweenParams>(parametri);
    auto current = [&](const QString& name) {
        const QString key = name.trimmed().toUpper();
        const auto edited = rec.lookupEdits.find(key);
        if (edited != rec.lookupEdits.end())
            return edited->second;
        const plat::Field* f = lookup->FieldByName(name.trimmed());
        return f->IsNull() ? QString() : f->AsString();
    };
    if (p.onlyIfEmpty && !current(origine).isEmpty())
        return;
    const std::optional<QString> extract = extractBetween(p, current(p.field));
    if (extract)
        rec.lookupEdits[origine.trimmed().toUpper()] = *extract;
}
