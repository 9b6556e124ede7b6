// Key updates: pairing each walked record with its counterpart through key fields, and the
// secondary links tried when the key fields find none.

#include "engine/core/RuleWriter.h"
#include "engine/core/RunDataSet.h"
#include "project/core/RunRuleParams.h"
#include "project/core/TImportManager.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/TextMarks.h"
#include "platform/rtl/Tokens.h"

namespace {

constexpr QChar kKeyLinkSep = plat::marks::EmptyMark;

// The values of the named fields of the current record, in order, up to the first absent one
// (null or empty text). complete tells whether every name gave a value.
QVariantList keyValues(plat::DataSet& ds, const QStringList& names, bool& complete)
{
    QVariantList values;
    complete = !names.isEmpty();
    for (const QString& name : names) {
        const plat::Field* f = ds.FieldByName(name);
        if (f->IsNull() || f->AsString().isEmpty()) {
            complete = false;
            break;
        }
        values << f->AsVariant();
    }
    return values;
}

// The searched dataset ordered on its key fields as a case-insensitive search compares
// them, so that each search is a binary search (the dataset is ordered once per run: the
// order stays from one record to the next).
void useKeyIndex(plat::DataSet& ds, const QString& fieldList)
{
    QStringList parts;
    for (const QString& f : plat::tokens(fieldList, QLatin1Char(';')))
        parts << f + QStringLiteral(":N");
    const QString index = parts.join(QLatin1Char(';'));
    if (ds.IndexFieldNames().compare(index, Qt::CaseInsensitive) != 0)
        ds.setIndexFieldNames(index);
}

// One locate by a ";"-list of fields: a single value, or an array when the counts agree.
bool locateKeys(
    plat::DataSet& ds, const QString& fieldList, int fieldCount, const QVariantList& values)
{
    if (values.size() == 1 || fieldCount == values.size())
        useKeyIndex(ds, fieldList);
    if (values.size() == 1)
        return ds.Locate(fieldList, values.at(0), plat::loCaseInsensitive);
    if (fieldCount != values.size())
        return false;
    return ds.Locate(fieldList, QVariant(values), plat::loCaseInsensitive);
}

bool actsOn(int mode)
{
    return mode == 0 || mode == 1 || mode == 3;
}

} // namespace

bool RuleWriter::CheckRegolaUpdate(plat::DataSet* target, const QString& origine, const QString&,
    const QString& parametri, bool& found, bool& append, bool& onlyEmpty)
{
    const auto p = ruleparams::KeyUpdateParams::decode(parametri);
    const QStringList& orgNames = p.originKeys;
    const QStringList& destNames = p.destinationKeys;
    const int mode = p.mode;
    const bool appendWanted = p.append;
    const bool originLoop = p.originLoop;
    const bool substring = p.substringSearch;
    found = false;
    append = false;

    plat::DataSet* org = requiredRunDataSet(rec.orgDs, true);
    plat::DataSet* dest = requiredRunDataSet(rec.destDs, false);
    if (!target)
        target = dest;

    if (originLoop) {
        bool complete = false;
        const QVariantList values = keyValues(*org, orgNames, complete);
        // A Firebase destination holds its nodes in the run's table too: it is searched
        // like any other destination, so that a delete or an update only touches a node that
        // exists.
        if (complete)
            found = locateKeys(
                *target, destNames.join(QLatin1Char(';')), int(destNames.size()), values);
        if (found) {
            onlyEmpty = mode == 1;
            return actsOn(mode);
        }
        append = appendWanted;
        return false;
    }

    bool complete = false;
    const QVariantList values = keyValues(*target, destNames, complete);
    if (complete) {
        if (values.size() == 1 && substring) {
            // An index on the key field does not help a "contains" search; the scan stays
            // on the first match.
            const QString needle = values.at(0).toString();
            org->DisableControls();
            const plat::Field* kf = org->FieldByName(orgNames.value(0));
            for (org->First(); !org->Eof(); org->Next())
                if (kf->AsString().contains(needle, Qt::CaseSensitive)) {
                    found = true;
                    break;
                }
            org->EnableControls();
        } else {
            found = locateKeys(*org, orgNames.join(QLatin1Char(';')), int(orgNames.size()), values);
        }
    }
    if (found) {
        onlyEmpty = mode == 1;
        return actsOn(mode);
    }
    if (!origine.isEmpty()) {
        ControlloRegoleSecondarie(
            found, org, target, dest, origine, mode, onlyEmpty, false, appendWanted, append);
        if (found) {
            onlyEmpty = mode == 1;
            return actsOn(mode);
        }
        return false;
    }
    append = appendWanted;
    return false;
}

bool RuleWriter::ControlloRegoleSecondarie(bool& found, plat::DataSet* org, plat::DataSet* target,
    plat::DataSet* dest, const QString& regole, int mode, bool onlyEmpty, bool originLoop,
    bool appendWanted, bool& append)
{
    QStringList rules = plat::tokens(regole, kKeyLinkSep);
    if (rules.isEmpty())
        rules << QString();
    // The append flag belongs to this record: a link that misses must not leave it set
    // when a later link finds the counterpart.
    append = false;
    bool result = false;
    for (const QString& rule : rules) {
        result = ControlloRegolaSecondaria(
            found, rule, org, target, dest, mode, onlyEmpty, originLoop, appendWanted, append);
        if (result || found)
            break;
    }
    if (found)
        append = false;
    return result;
}

bool RuleWriter::ControlloRegolaSecondaria(bool& found, const QString& regola, plat::DataSet* org,
    plat::DataSet* target, plat::DataSet*, int mode, bool, bool, bool appendWanted, bool& append)
{
    const QStringList sides = plat::tokensAny(regola, QStringLiteral(" ->"));
    const QString left = sides.value(0);
    const QStringList rightNames = plat::tokens(sides.value(1), QLatin1Char(';'));
    const int leftCount = int(left.count(QLatin1Char(';'))) + 1;

    bool complete = false;
    const QVariantList values
        = rightNames.isEmpty() ? QVariantList() : keyValues(*target, rightNames, complete);
    if (complete) {
        if (values.size() == 1)
            found = org->Locate(left, values.at(0), plat::loCaseInsensitive);
        else if (leftCount == values.size())
            found = org->Locate(left, QVariant(values), plat::loCaseInsensitive);
    }
    if (found)
        return actsOn(mode);
    if (appendWanted)
        append = true;
    return false;
}
