// The field-copy rule (kind 1): a value from a field of the origin record, from another field
// of the destination record, or several names joined, into a destination field.

#include "engine/core/EngineShared.h"
#include "engine/core/RuleWriter.h"
#include "engine/core/SingleFieldRule.h"
#include "engine/core/TypeConversion.h"
#include "platform/ui/LangText.h"
#include "project/core/LoadRuleParams.h"
#include "project/core/TImportManager.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/StringUtils.h"
#include "platform/rtl/TextMarks.h"
#include "platform/rtl/Tokens.h"

using plat::Field;

namespace {

Field& need(Field* f, const QString& name)
{
    if (!f)
        engine::fieldNotFound(name);
    return *f;
}

// The text of a field as a joined origin adds it: dates under the origin settings.
QString fieldText(const Field& f, bool trim, const plat::FormatSettings& origin)
{
    if (ProjectLink::GetTipoCampo(f) == 2)
        return TypeConversion::DateTimeText(f, origin);
    return TypeConversion::Trimmed(f.AsString(), trim);
}

void openForEdit(plat::DataSet* ds)
{
    if (ds && ds->State() != plat::dsEdit && ds->State() != plat::dsInsert)
        ds->Edit();
}

} // namespace

SingleFieldRule RuleWriter::PrepareRegolaSingle(const QString& origine, const QString& destinazione,
    const QString& parametri, plat::DataSet* org, plat::DataSet* dest) const
{
    SingleFieldRule r;
    r.origine = origine;
    r.org = org;
    r.dest = dest;

    const auto options = ruleparams::CopyFieldsParams::decode(parametri);
    r.format = options.format;
    r.trim = options.trim;
    r.onlyIfEmpty = options.onlyIfEmpty;
    r.swap = options.swap;
    r.after = options.append;
    r.before = options.prepend;

    const qsizetype mark = destinazione.indexOf(plat::marks::JoinMark);
    r.destName = mark < 0 ? destinazione : destinazione.left(mark);
    if (mark >= 0 && mark + 1 < destinazione.size() && destinazione[mark + 1] == QLatin1Char('1'))
        r.after = true;
    r.target = dest ? dest->FindField(r.destName) : nullptr;

    // A single field written with its closing mark is still a single field.
    QString o = origine;
    const qsizetype first = o.indexOf(plat::marks::JoinMark);
    if (first >= 0 && first == o.size() - 1)
        o.chop(1);

    if (o.contains(plat::marks::JoinMark)) {
        r.joined = true;
        r.parts = ResolveFormatSlots(plat::tokens(o, plat::marks::JoinMark), org, dest);
        return r;
    }
    QString name = o;
    if (GetOrgDestFieldName(name)) {
        r.sourceIsDest = true;
        r.source = dest ? dest->FindField(name) : nullptr;
        if (r.swap)
            r.swapTarget = org ? org->FindField(name) : nullptr;
    } else {
        r.source = org ? org->FindField(name) : nullptr;
        r.swapTarget = r.source;
    }
    return r;
}

namespace {

// Steps shared by both forms before anything is written: false when the rule writes
// nothing for this record. Errors here reach the caller as they are.
bool shouldWrite(const SingleFieldRule& r)
{
    if (!r.joined && !r.source)
        return false;
    if (!r.onlyIfEmpty)
        return true;
    if (r.swap) {
        if (r.joined)
            engine::fieldNotFound(r.origine);
        const Field& of = need(r.swapTarget, r.source->FieldName());
        return of.IsNull() || of.AsString().isEmpty();
    }
    return need(r.target, r.destName).IsNull();
}

// The text of a joined origin for the destination field: formatted, or (format of one
// blank) the names' texts as they are, null fields adding nothing; cut to a text
// destination's size and combined with its present text.
QString joinedText(RuleWriter& w, const SingleFieldRule& r)
{
    const Field& target = need(r.target, r.destName);
    QString text;
    if (r.format != QLatin1String(" ")) {
        text = w.FormatSlots(RuleWriter::FormatOf(r.format), r.parts, r.trim, false);
    } else {
        for (const FormatSlot& slot : r.parts) {
            if (slot.kind == FormatSlot::Literal) {
                text += slot.text;
                continue;
            }
            const Field& f = need(slot.field, slot.text);
            if (!f.IsNull())
                text += fieldText(f, r.trim, w.pm.FormatSettingOrigine);
        }
    }
    const int size = target.Size();
    if (ProjectLink::GetTipoCampo(target) == 0 && size > 0 && size < text.size()) {
        w.CutValue(target.FieldName(), text);
        text = plat::TrimRight(text.left(size));
    }
    if (r.after && !target.IsNull())
        return target.AsString() + QLatin1Char(' ') + text;
    if (r.before && !target.IsNull())
        return text + QLatin1Char(' ') + target.AsString();
    return text;
}

} // namespace

void RuleWriter::WriteRegolaSingle(const SingleFieldRule& r)
{
    if (!shouldWrite(r))
        return;
    try {
        if (r.joined) {
            // A joined origin names no single origin field to write back into.
            if (r.swap)
                throw plat::Error(r.origine);
            const QString text = joinedText(*this, r);
            need(r.target, r.destName).setAsString(text);
            return;
        }
        if (!r.swap) {
            if (r.source->IsNull())
                return;
            Field& target = need(r.target, r.destName);
            SingleFieldRule::BytesCopy& how = r.bytesCopy;
            const Field& source = *r.source;
            // The type and the kind of each field, one number each.
            const int targetType = int(target.DataType()) << 8 | int(target.Kind());
            const int sourceType = int(source.DataType()) << 8 | int(source.Kind());
            if (how.target != &target || how.source != &source || how.targetType != targetType
                || how.sourceType != sourceType || how.targetSize != target.Size()) {
                how = SingleFieldRule::BytesCopy { &target, &source, targetType, sourceType,
                    target.Size(), 0, 0 };
                if (!r.before && !r.after && !TypeConversion::PatternPresent(r.format)) {
                    if (TypeConversion::CopiesTextAsText(target, source))
                        how.way = 1;
                    else if (TypeConversion::CopiesAsText(target, source))
                        how.way = 2;
                    how.limit = TypeConversion::TextCopyLimit(target);
                }
            }
            if (how.way != 0 && CopyTextBytes(r.trim, target, source, how.way == 1, how.limit))
                return;
            CheckTypeCampi(r.trim, r.before, r.after, target, *r.source, r.format);
            return;
        }
        Field& back = need(r.swapTarget, r.source->FieldName());
        const Field& from = need(r.target, r.destName);
        openForEdit(r.org);
        try {
            CheckTypeCampi(r.trim, r.before, r.after, back, from, r.format);
            r.org->Post();
        } catch (const plat::Error&) {
            // The origin record is not left half edited.
            r.org->Cancel();
            throw;
        }
    } catch (const plat::Error& e) {
        throw plat::Error(r.origine + QStringLiteral(": ") + e.message());
    }
}

QVariant RuleWriter::WriteRegolaSingleValue(const SingleFieldRule& r)
{
    QVariant result(0);
    if (!shouldWrite(r))
        return result;
    try {
        if (r.joined) {
            if (r.swap)
                throw plat::Error(r.origine);
            return joinedText(*this, r);
        }
        if (!r.swap) {
            if (r.source->IsNull())
                return result;
            CheckTypeCampi(
                result, r.trim, r.before, r.after, need(r.target, r.destName), *r.source, r.format);
            return result;
        }
        // The roles exchanged, as the record form would write the origin field; the value
        // form writes nothing, so the origin record is left alone.
        CheckTypeCampi(result, r.trim, r.before, r.after, need(r.swapTarget, r.source->FieldName()),
            need(r.target, r.destName), r.format);
        return result;
    } catch (const plat::Error& e) {
        throw plat::Error(r.origine + QStringLiteral(": ") + e.message());
    }
}

void RuleWriter::WriteRegolaSingle(
    const QString& origine, const QString& destinazione, const QString& parametri)
{
    WriteRegolaSingle(PrepareRegolaSingle(origine, destinazione, parametri, rec.orgDs, rec.destDs));
}

QVariant RuleWriter::WriteRegolaSingle(
    int /*index*/, const QString& origine, const QString& parametri, const QString& destinazione)
{
    return WriteRegolaSingleValue(
        PrepareRegolaSingle(origine, destinazione, parametri, rec.orgDs, rec.destDs));
}
