#pragma once
// The record a rule writer edits: the run's origin or destination record by the side token
// ("1" the destination), put into edit mode only when a value changes, and the origin
// record posted at once so that the rules that follow read the edited text.

#include "engine/core/RuleWriter.h"
#include "engine/core/RunDataSet.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/ui/LangText.h"

namespace writerrecord {

inline plat::DataSet* origin(const RuleWriter& w)
{
    return requiredRunDataSet(w.rec.orgDs, true);
}
inline plat::DataSet* destination(const RuleWriter& w)
{
    return requiredRunDataSet(w.rec.destDs, false);
}
// The dataset the side token names; destinationSide tells which one it is.
inline plat::DataSet* bySide(const RuleWriter& w, const QString& sideToken, bool& destinationSide)
{
    destinationSide = sideToken == QLatin1String("1");
    return destinationSide ? destination(w) : origin(w);
}

inline void ensureEdit(plat::DataSet& ds)
{
    if (ds.State() != plat::dsEdit && ds.State() != plat::dsInsert)
        ds.Edit();
}

// Assigns text to field; a text longer than a sized text field keeps the field's size and
// the log says it was cut.
inline void assignText(const RuleWriter& w, plat::Field& field, const QString& text)
{
    if (plat::isSizedTextType(field.DataType()) && field.Size() > 0 && text.size() > field.Size())
        w.CutValue(field.FieldName(), text);
    field.setAsString(text);
}

// Assigns text to field, posting when the record is not the destination's (which the record
// loop posts).
inline void writeText(
    const RuleWriter& w, plat::DataSet& ds, plat::Field& field, const QString& text, bool post)
{
    ensureEdit(ds);
    assignText(w, field, text);
    if (post)
        ds.Post();
}

} // namespace writerrecord
