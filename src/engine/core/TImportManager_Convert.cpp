// The conversion of one source field's value into a target field of a field-copy rule.

#include "engine/core/RuleWriter.h"
#include "engine/core/TypeConversion.h"
#include "platform/ui/LangText.h"
#include "project/core/TImportManager.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/RecordStore.h"

#include <string>

using plat::Field;
using TC = TypeConversion;

namespace {

void report(const RuleWriter& w, const TC::Result& r, const Field& target)
{
    if (r.outcome == TC::Outcome::InvalidDate)
        w.RefuseValue(QStringLiteral("[E50]"), r.sourceText, target.FieldName(),
            plat::txt("IDS_IM23", "Data non valida"));
    else if (r.outcome == TC::Outcome::InvalidNumber)
        w.RefuseValue(QStringLiteral("[E51]"), r.sourceText, target.FieldName(),
            plat::txt("IDS_IM23N", "Numero non valido"));
    else if (r.cut)
        w.CutValue(target.FieldName(), r.sourceText);
}

} // namespace

void RuleWriter::CheckTypeCampi(QVariant& result, bool trim, bool before, bool after,
    const Field& target, const Field& source, const QString& pattern)
{
    const TC::Result r = TC::Convert(target, source, TC::Options { trim, before, after, pattern },
        pm.FormatSettingOrigine, plat::formatSettings());
    report(*this, r, target);
    if (r.outcome == TC::Outcome::Assign)
        result = TC::AsVariant(r);
}

void RuleWriter::CheckTypeCampi(
    bool trim, bool before, bool after, Field& target, const Field& source, const QString& pattern)
{
    const TC::Result r = TC::Convert(target, source, TC::Options { trim, before, after, pattern },
        pm.FormatSettingOrigine, plat::formatSettings());
    report(*this, r, target);
    if (r.outcome != TC::Outcome::Assign)
        return;
    // Only a value that is really assigned opens the target record for editing.
    plat::DataSet* ds = target.DataSet();
    if (ds && ds->State() != plat::dsEdit && ds->State() != plat::dsInsert)
        ds->Edit();
    TC::Assign(target, r);
}

bool RuleWriter::CopyTextBytes(bool trim, Field& target, const Field& source)
{
    const bool text = TC::CopiesTextAsText(target, source);
    if (!text && !TC::CopiesAsText(target, source))
        return false;
    return CopyTextBytes(trim, target, source, text, TC::TextCopyLimit(target));
}

bool RuleWriter::CopyTextBytes(bool trim, Field& target, const Field& source, bool text, int limit)
{
    thread_local std::string bytes;
    bytes.clear();
    bool stored = true;
    const char* data = nullptr;
    qsizetype size = 0;
    plat::TextRef ref;
    bool direct = false;
    // A text copied whole whose bytes are UTF-8 (or ASCII) as they stand is written from the
    // origin's cell itself, when the target's store is another one (a write there cannot move
    // the origin's bytes).
    if (text && !trim && source.currentText(ref) && ref.isUtf8() && source.DataSet()
        && target.DataSet() && source.DataSet()->store() != target.DataSet()->store()) {
        data = ref.bytes();
        size = ref.length;
        direct = true;
    } else {
        if (text)
            stored = TC::AppendTextCopy(bytes, source, trim, limit);
        else
            TC::AppendCopyText(bytes, source, pm.FormatSettingOrigine, plat::formatSettings());
        data = bytes.data();
        size = qsizetype(bytes.size());
    }
    // Longer than the field in UTF-16 units: the cut and its line are the general copy's.
    if (limit > 0 && size > limit && QString::fromUtf8(data, size).size() > limit)
        return false;
    plat::DataSet* ds = target.DataSet();
    if (ds && ds->State() != plat::dsEdit && ds->State() != plat::dsInsert) {
        ds->Edit();
        // Opening the record may have run code that wrote the origin: its bytes are read
        // again.
        if (direct) {
            if (!source.currentText(ref))
                return false;
            data = ref.bytes();
            size = ref.length;
        }
    }
    if (stored)
        target.setAsUtf8(data, size);
    else
        target.Clear();
    return true;
}
