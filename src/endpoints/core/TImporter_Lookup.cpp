// Lookups: the origin record's key value searched in a cached lookup table and a result
// field of the found record handed back. The engines call these once per origin record and
// lookup rule, so the table is loaded once (TTableLocateList) and searched on an index of
// its key fields; nothing here scans the table.

#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/TImporter.h"
#include "endpoints/core/TTableLocateList.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/StringUtils.h"
#include "platform/rtl/TextMarks.h"
#include "platform/rtl/Tokens.h"
#include "runlog/core/TMemoReport.h"

namespace {

// Turns origin values into search keys, positions a lookup table on the matching record and copies
// out one of its fields. Three of the entry points share one routine that reads and prepares the
// origin fields itself, and the fourth takes key values that are already made and searches on its
// own. In both cases the index is set to the key fields before the search, and a hit leaves the
// table on the found record. A null return means no match, and the caller's result then keeps its
// old content. Misses go to the project's run log, unless the caller asked for quiet where that is
// honoured.
constexpr QChar kFieldSep = plat::marks::EmptyMark;
constexpr QChar kTermSep = plat::marks::LineBreak;

// Which overload called locateFields. It travels as an int because this type is local to the file.
// Batch reports a miss in any case, while Cached and Given obey the quiet flag; Cached also logs
// the hits of a search on several origin fields.
enum class Form { Cached, Given, Batch };

// Gives 0 for a null origin. Locate with ready key values needs this, as it uses the origin for
// its messages only and does not check it.
QString recNo(plat::DataSet* origin)
{
    return QString::number(origin ? origin->RecNo() : 0);
}

// The index a case-insensitive exact search on the keys uses ("A:N;B:N").
QString keyIndex(const QStringList& keys)
{
    QStringList parts;
    for (const QString& k : keys)
        parts << k + QStringLiteral(":N");
    return parts.join(QLatin1Char(';'));
}

// The same table can serve rules with different keys, so the index is checked before a search and
// assigned only when it differs. Repeated lookups of one rule then leave it alone.
void useKeyIndex(plat::MemTable& table, const QStringList& keys)
{
    const QString index = keyIndex(keys);
    if (table.IndexFieldNames() != index)
        table.setIndexFieldNames(index);
}

QString asText(const QVariant& v)
{
    return v.toString();
}

} // namespace

// The run log of the project. A lookup that drops a record says so also in a run nobody
// watches: its log is all that tells why the record is missing.
TMemoReport* ImporterTableIO::lookupLog() const
{
    // Without a project there is no log, so callers test the pointer before they write.
    if (!ImportManager)
        return nullptr;
    return ImportManager->GetMemoInfo();
}

// The index must be read after the call that fetches the table, because it is the list's current
// position.
plat::MemTable* ImporterTableIO::GetTable(const QString& name, int& index)
{
    plat::MemTable* t = TableLocateList->GetTable(&self(), Connection, name);
    index = TableLocateList->CurrentIndex();
    return t;
}

// Cuts the value at a terminator and drops trailing spaces, even when no terminator occurs. Only
// the first six entries of the list are tried. With the list "/" then "-", "AB-CD/EF" becomes
// "AB-CD": "/" is tried first and ends the loop, although "-" stands earlier in the text.
QVariant ImporterHelpers::Terminate(const QString& value, const QString& terminators)
{
    const QStringList list = plat::tokens(terminators, kTermSep);
    QString out = value;
    // The first terminator of the list that occurs decides, not the earliest position.
    for (qsizetype k = 0; k < list.size() && k < 6; ++k) {
        const qsizetype at = out.indexOf(list.at(k));
        if (at >= 0) {
            out.truncate(at);
            break;
        }
    }
    return QVariant(plat::TrimRight(out));
}

// Builds the search key from one origin field. The order matters: substitution by the mapping
// item, trim, cut at a terminator, then the length limit. With trim on, terminator "/" and
// maxLength 3, " AB12/X " becomes "AB12/X", then "AB12", then "AB1".
QVariant ImporterTableIO::lookupKeyValue(const plat::Field& field, const QString& terminators,
    int maxLength, bool trim, bool single, TFDBatchMoveMappingItemQV* item) const
{
    QVariant value = field.AsVariant();
    if (item && ImportManager)
        value = ImportManager->CheckSubRegoleOrg(item, value, field.FieldName());
    // A field of non-zero type keeps its typed value, so trim, terminators and length limit do not
    // touch it.
    if (ProjectLink::GetTipoCampo(field) != 0)
        return value;
    // With a mapping item the text must come from value, which may have been substituted; reading
    // the field again would lose that.
    QString text = item ? value.toString() : field.AsString();
    if (trim)
        text = plat::Trim(text);
    if (!terminators.isEmpty())
        text = Terminate(text, terminators).toString();
    // The limit holds only for a search on one origin field. Nothing trims after it, so a cut just
    // behind a space leaves that space in the key.
    if (single && maxLength > 0 && text.size() > maxLength)
        text.truncate(maxLength);
    return text;
}

// Common search of the three overloads that read the origin. Returns the table standing on the
// found record, or null with result untouched. The number of origin fields, not of key fields,
// chooses between the two paths below.
plat::MemTable* ImporterTableIO::locateFields(int form, bool quiet, QString* tableNameOut,
    const QString& tableName, plat::MemTable* table, plat::DataSet* origin,
    const QString& keyFields, const QString& originFields, const QString& resultField,
    QVariant& result, const QString& terminators, int maxLength, bool trim,
    TFDBatchMoveMappingItemQV* item)
{
    if (!table || !origin)
        return nullptr;
    const Form f = Form(form);
    const bool mayTellNotFound = f == Form::Batch || !quiet;

    if (!originFields.contains(kFieldSep)) {
        // One origin field.
        useKeyIndex(*table, { keyFields });
        plat::Field* of = origin->FieldByName(originFields);
        // A null origin value ends the lookup without a message here; the path for several fields
        // logs it.
        if (of->IsNull())
            return nullptr;
        const QVariant key = lookupKeyValue(*of, terminators, maxLength, trim, true, item);
        if (table->Locate(keyFields, key, plat::loCaseInsensitive)) {
            result = table->FieldByName(resultField)->AsVariant();
            return table;
        }
        if (mayTellNotFound) {
            if (TMemoReport* log = lookupLog()) {
                // The message shows the field's text as it stands in the origin, before trim, cut
                // and limit. With a positive maxLength the prepared key is logged too, so both can
                // be compared.
                const QString shown = MostraSpazi(of->AsString());
                if (maxLength <= 0)
                    log->AddR(QStringLiteral("[E61] Reg.Org.No:") + recNo(origin)
                        + QStringLiteral(") Rules Lookup:") + keyFields
                        + QStringLiteral(" non trovato '") + shown + QStringLiteral("' ")
                        + tableName);
                else
                    log->AddR((f == Form::Cached ? QStringLiteral("[E61] Record Rec.Org.No:")
                                                 : QStringLiteral("[E61] Rec.Org.No:"))
                        + recNo(origin) + QStringLiteral(") Rules Lookup:") + asText(key)
                        + QStringLiteral(" not found '") + shown + QStringLiteral("' ")
                        + tableName);
            }
        }
        // On a miss the caller's table name is replaced by the key text, even in a quiet run. This
        // happens only on the path for one origin field.
        if (tableNameOut)
            *tableNameOut = asText(key);
        return nullptr;
    }

    // Several origin fields: a value for each key field, in order. There is no limit on
    // the number of keys.
    const QStringList fields = plat::tokens(originFields, kFieldSep);
    // Values are collected in the order of the origin fields, which must match the order of the
    // key fields, since the search pairs them by position.
    QVariantList values;
    QString valuesText;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        plat::Field* of = origin->FieldByName(fields.at(i));
        if (of->IsNull()) {
            // One null value gives up the whole lookup, and this is logged even when quiet is set.
            if (TMemoReport* log = lookupLog())
                log->AddR(QStringLiteral("[E60] Record [Prg.")
                    + (ImportManager ? ImportManager->CurrentPhaseName() : QString())
                    + QStringLiteral("].(Rec.Org.No:") + recNo(origin)
                    + (i == 0 ? QStringLiteral(") Regola Lookup: NULL Value")
                              : QStringLiteral(") Rules Lookup: NULL Value")));
            return nullptr;
        }
        const QVariant v = lookupKeyValue(*of, terminators, maxLength, trim, false, item);
        values << v;
        valuesText += (i == 0 ? QString() : QStringLiteral(",")) + asText(v);
    }
    const QStringList keys = plat::tokens(keyFields, kFieldSep);
    const QString keyList = keys.join(QLatin1Char(';'));
    useKeyIndex(*table, keys);

    bool found = false;
    // The shortcut needs a single key field and a current record to compare with. It ignores case,
    // as the search does, so the outcome is the same.
    if (keys.size() == 1 && table->Active() && !table->IsEmpty()) {
        // Consecutive records with the key of the current lookup record need no search.
        plat::Field* kf = table->FieldByName(keys.at(0));
        // The null test keeps a record without a key from passing as a match for an empty text.
        found = !kf->IsNull()
            && QString::compare(kf->AsString(), asText(values.at(0)), Qt::CaseInsensitive) == 0;
    }
    // With a single key field only the first value is searched, as a plain value; several keys
    // need the whole list.
    if (!found)
        found = table->Locate(
            keyList, keys.size() == 1 ? values.at(0) : QVariant(values), plat::loCaseInsensitive);
    if (found) {
        // A hit is logged whatever quiet says, with the first two values: 10 and "AB" give
        // "10-AB".
        if (f == Form::Cached)
            if (TMemoReport* log = lookupLog())
                log->AddR(asText(values.value(0)) + QLatin1Char('-') + asText(values.value(1)));
        result = table->FieldByName(resultField)->AsVariant();
        return table;
    }
    if (mayTellNotFound)
        if (TMemoReport* log = lookupLog())
            log->AddR((f == Form::Cached ? QStringLiteral("[E61] Record Rec.Org.No:")
                                         : QStringLiteral("[E61] Rec.Org.No:"))
                + recNo(origin)
                + (f == Form::Batch ? QStringLiteral(") Rules Lookup: ")
                                    : QStringLiteral(") Rules Lookup:"))
                + MostraSpazi(valuesText) + QStringLiteral(" not found '") + keyList
                + QStringLiteral("' > ") + tableName);
    return nullptr;
}

plat::MemTable* ImporterTableIO::Locate(bool quiet, QString& tableName, plat::DataSet* origin,
    const QString& keyFields, const QString& originFields, const QString& resultField,
    QVariant& result, const QString& terminators, int maxLength, bool trim, QStringList*)
{
    int index = 0;
    plat::MemTable* table = GetTable(tableName, index);
    // tableName is also the output that a miss overwrites with the key text, so the messages get a
    // copy of the name.
    const QString name = tableName;
    return locateFields(int(Form::Cached), quiet, &tableName, name, table, origin, keyFields,
        originFields, resultField, result, terminators, maxLength, trim, nullptr);
}

// The caller supplies the table, so the name serves only the messages.
plat::MemTable* ImporterTableIO::Locate(bool quiet, const QString& tableName, plat::MemTable* table,
    plat::DataSet* origin, const QString& keyFields, const QString& originFields,
    const QString& resultField, QVariant& result, const QString& terminators, int maxLength,
    bool trim, QStringList*)
{
    return locateFields(int(Form::Given), quiet, nullptr, tableName, table, origin, keyFields,
        originFields, resultField, result, terminators, maxLength, trim, nullptr);
}

// The mapping item lets the project substitute each origin value before it becomes a key. Misses
// are always logged, as there is no quiet flag.
plat::MemTable* ImporterTableIO::Locate(TFDBatchMoveMappingItemQV* item, const QString& tableName,
    plat::DataSet* origin, const QString& keyFields, const QString& originFields,
    const QString& resultField, QVariant& result, const QString& terminators, int maxLength,
    bool trim)
{
    int index = 0;
    plat::MemTable* table = GetTable(tableName, index);
    return locateFields(int(Form::Batch), false, nullptr, tableName, table, origin, keyFields,
        originFields, resultField, result, terminators, maxLength, trim, item);
}

// Searches with key values the caller has prepared. The terminators and trim arguments are
// ignored, and maxLength only selects the wording of the miss message; it does not shorten the
// key.
plat::MemTable* ImporterTableIO::Locate(plat::DataSet* origin, bool quiet, const QString& tableName,
    const QString& keyFields, const QVariantList& keyValues, int count, const QString& resultField,
    QVariant& result, const QString&, int maxLength, bool, QStringList*)
{
    int index = 0;
    plat::MemTable* table = GetTable(tableName, index);
    if (!table || keyValues.isEmpty())
        return nullptr;
    const QString phase = ImportManager ? ImportManager->CurrentPhaseName() : QString();

    if (count <= 1) {
        const QVariant key = keyValues.at(0);
        // Only a single key is tested for null; in a longer list nulls go into the search as they
        // are.
        if (key.isNull())
            return nullptr;
        useKeyIndex(*table, { keyFields });
        if (table->Locate(keyFields, key, plat::loCaseInsensitive)) {
            result = table->FieldByName(resultField)->AsVariant();
            return table;
        }
        if (!quiet)
            if (TMemoReport* log = lookupLog()) {
                if (maxLength <= 0)
                    log->AddR(QStringLiteral("[E61] Record [Prg.") + phase
                        + QStringLiteral("].(Reg.Org.No:") + recNo(origin)
                        + QStringLiteral(") Rules Lookup:") + keyFields
                        + QStringLiteral(" non trovato ") + tableName);
                else
                    log->AddR(QStringLiteral("[E61] Rec.Org.No:") + recNo(origin)
                        + QStringLiteral(") Rules Lookup:") + asText(key)
                        + QStringLiteral(" not found ") + tableName);
            }
        return nullptr;
    }

    // Values beyond count are dropped: 7, "A", "B" with count 2 searches for 7 and "A". A count
    // larger than the list takes what is there.
    const QVariantList values = keyValues.mid(0, count);
    QStringList texts;
    for (const QVariant& v : values)
        texts << asText(v);
    const QStringList keys = plat::tokens(keyFields, kFieldSep);
    const QString keyList = keys.join(QLatin1Char(';'));
    useKeyIndex(*table, keys);
    if (table->Locate(
            keyList, keys.size() == 1 ? values.at(0) : QVariant(values), plat::loCaseInsensitive)) {
        if (TMemoReport* log = lookupLog())
            log->AddR(texts.value(0) + QLatin1Char('-') + texts.value(1));
        result = table->FieldByName(resultField)->AsVariant();
        return table;
    }
    // Quiet silences only the miss; the hit above is logged regardless.
    if (!quiet)
        if (TMemoReport* log = lookupLog())
            log->AddR(QStringLiteral("[E61] Rec.Org.No:") + recNo(origin)
                + QStringLiteral(") Rules Lookup:") + MostraSpazi(texts.join(QLatin1Char(',')))
                + QStringLiteral(" not found '") + keyList + QStringLiteral("' > ") + tableName);
    return nullptr;
}
