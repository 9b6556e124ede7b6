// CopyDataSet: structure and rows from any dataset, fields matched by name or position,
// values converted to the target's types.

#include "MemTable.h"

#include "Field.h"
#include "RecordStore.h"

#include "platform/rtl/Error.h"

namespace plat {

namespace {

struct FieldPair {
    Field* source;
    Field* target;
    bool raw; // same type and room: cells are copied as they are
};

// Undoes DisableControls and a temporary read-only lift however the copy ends.
class CopyGuard {
public:
    explicit CopyGuard(DataSet& ds)
        : m_ds(ds)
    {
        m_ds.DisableControls();
    }
    ~CopyGuard()
    {
        // This runs before EnableControls, so the controls wake up to fields that are read-only
        // again.
        for (Field* f : m_readOnly)
            f->setReadOnly(true);
        m_ds.EnableControls();
    }
    void liftReadOnly(Field* f)
    {
        // Only a field found read-only is noted, so the destructor leaves the flag of the others
        // alone.
        if (f->ReadOnly()) {
            f->setReadOnly(false);
            m_readOnly.push_back(f);
        }
    }

private:
    DataSet& m_ds;
    std::vector<Field*> m_readOnly;
};

void copyRawCell(const FieldPair& p, RowId from, RowId to)
{
    const RecordStore& src = *p.source->DataSet()->store();
    RecordStore& dst = *p.target->DataSet()->store();
    const int sc = p.source->column(), tc = p.target->column();
    // The setter follows the source's storage kind alone, so the target column must be stored in
    // the same kind; copyRows sends only pairs of equal data type here.
    switch (src.storageKind(sc)) {
    case StorageKind::Int64:
        dst.setInt64(tc, to, src.int64At(sc, from));
        break;
    case StorageKind::Double:
        dst.setDouble(tc, to, src.doubleAt(sc, from));
        break;
    case StorageKind::Text:
        dst.setText(tc, to, src.textAt(sc, from));
        break;
    case StorageKind::Bytes:
        dst.setBytes(tc, to, src.bytesAt(sc, from));
        break;
    case StorageKind::Variant:
        dst.setVariant(tc, to, src.variantAt(sc, from));
        break;
    }
}

} // namespace

void MemTable::CopyDataSet(DataSet& source, CopyOptions options)
{
    if (&source == this)
        throw DataSetError(QStringLiteral("A table cannot be copied into itself"));
    if (!source.Active())
        throw DataSetError(QStringLiteral("Cannot copy from a closed dataset"));
    source.CheckBrowseMode();
    // With coStructure the table is rebuilt from the source's field definitions; otherwise it must
    // already be open and keeps its own fields and rows. Without coAppend no row is copied.
    if (options & coStructure) {
        plat::FieldDefs defs;
        for (const Field* f : source.Fields()) {
            FieldDef d;
            d.name = f->FieldName();
            d.dataType = f->DataType();
            d.size = f->Size();
            d.precision = f->Precision();
            d.required = f->Required();
            defs.Add(d);
        }
        Close();
        FieldDefs() = defs;
        CreateDataSet();
        setWideIntegers(source.WideIntegers());
    } else {
        checkActive();
        CheckBrowseMode();
    }
    if (options & coAppend)
        copyRows(source, options);
}

void MemTable::copyRows(DataSet& source, CopyOptions options)
{
    CopyGuard guard(*this);
    std::vector<FieldPair> pairs;
    auto addPair = [&](Field* s, Field* t) {
        // A sized text is copied raw only when the source's limit is known and fits: size 20 into
        // 30 is raw, while 40 into 30, or a source of size 0, goes through setAsVariant.
        const bool sized = isSizedTextType(t->DataType()) && t->Size() > 0;
        const bool raw = s->DataType() == t->DataType()
            && (!sized || (s->Size() > 0 && s->Size() <= t->Size()));
        pairs.push_back({ s, t, raw });
        guard.liftReadOnly(t);
    };
    if (options & coByPosition) {
        // Fields beyond the shorter of the two lists are left out.
        const int n = std::min(source.FieldCount(), FieldCount());
        for (int i = 0; i < n; ++i)
            addPair(source.Fields(i), Fields(i));
    } else {
        // A target field without a namesake in the source gets no pair, so the copy writes nothing
        // to it.
        for (Field* t : Fields())
            if (Field* s = source.FindField(t->FieldName()))
                addPair(s, t);
    }

    const int count = source.RecordCount();
    // The copy begins at the source's current record unless coRestart is set; a negative position
    // counts as 0.
    int start = 0;
    if (!(options & coRestart))
        start = std::max(0, source.currentPos());
    // Row ids first: a source sharing this table's storage grows while rows are appended.
    std::vector<RowId> rows;
    rows.reserve(size_t(std::max(0, count - start)));
    for (int p = start; p < count; ++p)
        rows.push_back(source.rowIdAt(p));
    store()->reserve(rows.size());

    for (size_t i = 0; i < rows.size(); ++i) {
        const RowId from = rows[i];
        Append();
        const RowId to = activeRow();
        try {
            for (const FieldPair& p : pairs) {
                // A null is not written: the cell keeps what Append gave it.
                if (p.source->isNullAt(from))
                    continue;
                if (p.raw)
                    copyRawCell(p, from, to);
                else
                    p.target->setAsVariant(p.source->valueAt(from));
            }
            Post();
        } catch (const ConvertError& e) {
            // Only the row in progress is dropped; the rows posted before it stay in the table.
            Cancel();
            // The number counts from 1 in the source, not in the copied part: with start 4 and i 2
            // the message names record 7.
            throw ConvertError(
                QStringLiteral("%1 (source record %2)").arg(e.message()).arg(start + int(i) + 1));
        } catch (...) {
            Cancel();
            throw;
        }
    }
}

} // namespace plat
