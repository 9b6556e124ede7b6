/*
 * Supports a dialog that joins several fields with a format text. The list entries are plain
 * strings, reordered by moveUp and moveDown, which hand back the row to select next. An entry
 * leads to a real field through entryField, which picks the origin or destination importer by the
 * entry's prefix, and typeText then words that field's type. checkConfirm compares the number of
 * specifiers in the format with the number of fields.
 */
#include "rules/core/TSeparatorDlgCore.h"

#include "endpoints/core/TImporter.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/ui/Lang.h"
#include "project/core/TImportManager.h"

namespace separatordlg {

namespace {

// Prefix of a destination entry; the field name follows it up to the next closing bracket.
const QString kDest = QStringLiteral("dest.(");

// Gives null when the importer is missing, or when its data set is missing or not active, so
// callers must test the result before using it.
const plat::Field* fieldOf(TImporter* side, const QString& name)
{
    if (!side)
        return nullptr;
    bool memory = false;
    plat::DataSet* ds = side->GetDB(memory);
    return ds && ds->Active() ? ds->FindField(name) : nullptr;
}

} // namespace

// A doubled percent sign is stepped over as a pair, so "%s-%%-%d" counts 2 and "%%%s" counts 1.
// What follows a single "%" is not examined, so one at the very end of the text counts as well.
int formatFields(const QString& format)
{
    int n = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] != u'%')
            continue;
        if (i + 1 < format.size() && format[i + 1] == u'%') {
            ++i;
            continue;
        }
        ++n;
    }
    return n;
}

// An empty format is accepted with any number of fields; otherwise the counts must be equal, so
// "%s-%s" with three fields is refused.
QString checkConfirm(const QString& format, int fieldCount)
{
    if (format.isEmpty() || formatFields(format) == fieldCount)
        return {};
    return plat::Lang::tr(QStringLiteral("SEP_01"), QStringLiteral("Parametri e campi diversi"));
}

// The first row, no selection (-1) and a row past the end come back unchanged with the list
// untouched.
int moveUp(QStringList& items, int row)
{
    if (row <= 0 || row >= items.size())
        return row;
    items.swapItemsAt(row, row - 1);
    return row - 1;
}

// The empty test has to come first, or a missing selection would yield row 0 of a list without
// rows. With items but no selection, the first row becomes selected and nothing moves.
int moveDown(QStringList& items, int row)
{
    if (items.isEmpty())
        return -1;
    if (row < 0)
        return 0;
    if (row >= items.size() - 1)
        return row;
    items.swapItemsAt(row, row + 1);
    return row + 1;
}

QString typeText(const plat::Field& f)
{
    using plat::FieldType;
    const QString size = QString::number(f.Size());
    switch (f.DataType()) {
    case FieldType::ftString:
        return QStringLiteral("[String (") + size + QStringLiteral(")] ");
    case FieldType::ftMemo:
        return QStringLiteral("[Memo (") + size + QStringLiteral(")] ");
    case FieldType::ftWideString:
        return QStringLiteral("[WideString (") + size + QStringLiteral(")] ");
    case FieldType::ftSmallint:
        return QStringLiteral("[Smallint] ");
    case FieldType::ftInteger:
        return QStringLiteral("[Integer] ");
    case FieldType::ftWord:
        return QStringLiteral("[Word] ");
    case FieldType::ftBoolean:
        return QStringLiteral("[Boolean] ");
    case FieldType::ftFloat:
        return QStringLiteral("[Float] ");
    case FieldType::ftCurrency:
        return QStringLiteral("[Currency] ");
    case FieldType::ftBCD:
        return QStringLiteral("[BCD] ");
    case FieldType::ftDate:
        return QStringLiteral("[Date] ");
    case FieldType::ftDateTime:
        return QStringLiteral("[DateTime] ");
    case FieldType::ftVarBytes:
        return QStringLiteral("[VarBytes] ");
    case FieldType::ftAutoInc:
        return QStringLiteral("[AutoInc] ");
    case FieldType::ftLargeint:
        return QStringLiteral("[Largeint] ");
    case FieldType::ftFMTBcd:
        return QStringLiteral("[FMTBcd] ");
    case FieldType::ftLongWord:
        return QStringLiteral("[LongWord] ");
    case FieldType::ftShortint:
        return QStringLiteral("[Shortint] ");
    default:
        return u'[' + TImportManager::TypeToStr(f) + u']';
    }
}

bool isDestinationEntry(const QString& entry)
{
    return entry.contains(kDest);
}

// For "dest.(CODE)" the name starts at 6 and the bracket is at 10, so four characters are taken.
// Without a closing bracket the rest of the entry is the name. An entry lacking the prefix is
// looked up whole on the origin side.
const plat::Field* entryField(const TImportManager& pm, const QString& entry)
{
    if (isDestinationEntry(entry)) {
        const qsizetype at = entry.indexOf(kDest) + kDest.size();
        const qsizetype end = entry.indexOf(u')', at);
        return fieldOf(pm.GetImporterDest(), entry.mid(at, end < 0 ? -1 : end - at));
    }
    return fieldOf(pm.GetImporterOrg(), entry);
}

} // namespace separatordlg
