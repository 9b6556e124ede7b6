// Type names, destination references and the formatting of one or several names into the
// text of a destination field.

#include "engine/core/EngineShared.h"
#include "engine/core/FormatSlot.h"
#include "engine/core/RuleWriter.h"
#include "engine/core/TypeConversion.h"
#include "project/core/LoadRuleParams.h"
#include "project/core/TImportManager.h"

#include "platform/db/Abort.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/NumberUtils.h"
#include "platform/rtl/TextMarks.h"
#include "platform/rtl/Tokens.h"
#include "runlog/core/TMemoReport.h"

using plat::Field;

namespace {

// The text a value contributes when no format is given.
QString valueText(const QVariant& v, const plat::FormatSettings& program)
{
    // Chooses by the stored type because QVariant's own text differs: it would give "true" where
    // "True" is wanted, and would ignore the program's number settings for a double.
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
        return plat::FloatToStr(v.toDouble(), program);
    case QMetaType::LongLong:
        return QString::number(v.toLongLong());
    default:
        return v.toString();
    }
}

} // namespace

// Cuts text down to the name inside the marker: "dest.(CODE)" becomes "CODE" and gives true, while
// "CODE" stays as it is and gives false. Anything before the marker is dropped too, and the match
// is case-sensitive.
bool RuleWriter::GetOrgDestFieldName(QString& text)
{
    static const QString marker = QStringLiteral("dest.(");
    const qsizetype at = text.indexOf(marker);
    if (at < 0)
        return false;
    text.remove(0, at + marker.size());
    const qsizetype close = text.indexOf(QLatin1Char(')'));
    // Without a closing bracket the whole rest counts as the name, so "dest.(CODE" also gives
    // "CODE".
    if (close >= 0)
        text.truncate(close);
    return true;
}

// Only a single space counts as blank; two spaces remain a format.
QString RuleWriter::FormatOf(const QString& formatText)
{
    // A blank format joins the values as they are: no format either.
    const QString format = ruleparams::CopyFieldsParams::decode(formatText).format;
    return format == QLatin1String(" ") ? QString() : format;
}

// Tries the destination marker first, then an origin field, then plain text. The slots hold
// pointers into org and dest, so both tables must stay open until FormatSlots has run.
std::vector<FormatSlot> RuleWriter::ResolveFormatSlots(
    const QStringList& names, plat::DataSet* org, plat::DataSet* dest)
{
    std::vector<FormatSlot> parts;
    parts.reserve(size_t(names.size()));
    for (const QString& name : names) {
        FormatSlot slot;
        QString ref = name;
        if (RuleWriter::GetOrgDestFieldName(ref)) {
            slot.kind = FormatSlot::DestField;
            // An unknown destination field keeps its kind with a null pointer, so that FormatSlots
            // reports it by name instead of printing it as text.
            slot.field = dest ? dest->FindField(ref) : nullptr;
            slot.text = ref;
        } else if (Field* f = org ? org->FindField(name) : nullptr) {
            slot.kind = FormatSlot::OrgField;
            slot.field = f;
            slot.text = name;
        } else {
            // The kind is left at FormatSlot's default, which has to be Literal for an unknown
            // origin name to appear as plain text.
            slot.text = name;
        }
        parts.push_back(std::move(slot));
    }
    return parts;
}

// Turns the slots into values in their given order, which is the order the format's placeholders
// consume them.
QString RuleWriter::FormatSlots(const QString& format, const std::vector<FormatSlot>& parts,
    bool trim, bool integersAsFloat, const TSubRuleHook& subRules)
{
    const plat::FormatSettings& program = plat::formatSettings();
    QVariantList values;
    values.reserve(qsizetype(parts.size()));
    for (const FormatSlot& slot : parts) {
        if (slot.kind == FormatSlot::Literal) {
            values.append(slot.text);
            continue;
        }
        // This call must not return, because the next line dereferences the pointer.
        if (!slot.field)
            engine::fieldNotFound(slot.text);
        const Field& f = *slot.field;
        const bool fromDest = slot.kind == FormatSlot::DestField;
        switch (pm.GetTipoCampo(f)) {
        case 0:
            // A null text contributes nothing, whichever record it is read from.
            if (f.IsNull())
                values.append(QString());
            else if (!fromDest && subRules)
                values.append(TypeConversion::Trimmed(
                    subRules(f.AsVariant(), f.FieldName()).toString(), trim));
            else
                values.append(TypeConversion::Trimmed(f.AsString(), trim));
            break;
        case 1:
            // Applies to destination integers only: an origin integer 7 stays whole even when
            // integersAsFloat is set.
            if (fromDest && integersAsFloat)
                values.append(f.AsFloat());
            else if (f.Kind() == plat::ValueKind::Float)
                values.append(f.AsFloat());
            else
                values.append(qlonglong(f.AsLargeInt()));
            break;
        case 2:
            // Dates enter as finished text in the origin's settings, so the format has to treat
            // them as strings.
            values.append(TypeConversion::DateTimeText(f, pm.FormatSettingOrigine));
            break;
        case 3:
            values.append(f.AsBoolean());
            break;
        case 5:
            values.append(f.AsFloat());
            break;
        default:
            values.append(f.AsString());
            break;
        }
    }
    // Values are joined without a separator: "A", 7 and true give "A7True".
    if (format.isEmpty()) {
        QString out;
        for (const QVariant& v : values)
            out += valueText(v, program);
        return out;
    }
    // A format without values yields an empty text, so its fixed text is not output either.
    if (values.isEmpty())
        return QString();
    try {
        return plat::Format(format, values, program);
    } catch (const plat::Error& e) {
        if (pm.MemoInfo)
            pm.MemoInfo->AddR(
                QStringLiteral("[E52] ") + format + QLatin1Char(' ') + e.message(), false);
        // The message is already logged, so the error is replaced by an Abort that carries none of
        // its details.
        throw plat::Abort();
    }
}

QString RuleWriter::getFormattazione(const QString& formatText, const QStringList& names,
    plat::DataSet* org, plat::DataSet* dest, bool trim, const TSubRuleHook& subRules)
{
    return FormatSlots(
        FormatOf(formatText), ResolveFormatSlots(names, org, dest), trim, false, subRules);
}

// Passes true for integersAsFloat and gives no sub-rule hook, the two differences from
// getFormattazione besides the single name.
QString RuleWriter::getFormattazioneS(const QString& formatText, const QString& name,
    plat::DataSet* org, plat::DataSet* dest, bool trim)
{
    return FormatSlots(
        FormatOf(formatText), ResolveFormatSlots(QStringList { name }, org, dest), trim, true);
}
