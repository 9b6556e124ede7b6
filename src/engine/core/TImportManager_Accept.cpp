// The discard and accept tests of the record loop: the duplicate test (kind 11), the accept
// tests on an origin or destination field (kinds 13 and 14), the condition evaluator they
// share, the simple condition of the origin pre-pass and the counter lookup.

#include "engine/core/RuleWriter.h"
#include "engine/core/RunDataSet.h"
#include "engine/core/TypeConversion.h"
#include "platform/ui/LangText.h"
#include "project/core/TImportManager.h"

#include "project/core/RunRuleParams.h"
#include "project/core/ValueRuleParams.h"

#include "endpoints/core/DataSourceLink.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/NumberUtils.h"
#include "platform/ui/Lang.h"
#include "runlog/core/TMemoReport.h"

namespace {

// Cuts every character with a code of 32 or less from both ends, so tabs, line ends and control
// characters go as well as blanks. A no-break space (160) stays, which QString::trimmed would
// remove.
QString trimmed(const QString& s)
{
    int a = 0;
    int b = int(s.size());
    while (a < b && s.at(a).unicode() <= 32)
        ++a;
    while (b > a && s.at(b - 1).unicode() <= 32)
        --b;
    return s.mid(a, b - a);
}

QString trimmedRight(const QString& s)
{
    int b = int(s.size());
    while (b > 0 && s.at(b - 1).unicode() <= 32)
        --b;
    return s.left(b);
}

// Only the ASCII digits 0 to 9 count, so a sign or a decimal separator makes it false: "125"
// passes, "12,5" does not. An empty text is false here and in noDigits.
bool allDigits(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// True for a text that is not empty and holds no ASCII digit; punctuation and blanks are accepted.
// "a-b" passes, while "a1" fails both this test and allDigits.
bool noDigits(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            return false;
    return true;
}

QString tableName(TImporter* imp)
{
    return imp ? imp->GetActiveTableName() : QString();
}

} // namespace

// Returns true when the destination already holds the origin's value. The search runs through
// Locate, so a hit also positions the destination dataset on the record found. Without a dest
// argument the run's own destination is searched.
bool RuleWriter::CheckScarta(
    plat::DataSet* dest, const QString& orgField, const QString& destField, const QString& params)
{
    plat::DataSet* org = requiredRunDataSet(rec.orgDs, true);
    plat::DataSet* d = requiredRunDataSet(dest ? dest : rec.destDs, false);
    const plat::Field* of = org->FieldByName(orgField);
    const plat::Field* df = d->FieldByName(destField);
    const auto p = ruleparams::DiscardExistingParams::decode(params);

    bool found = false;
    QString search;
    // With options the search goes by trimmed text and a blank value is never looked up; without
    // them the field's own value is used and only null is left out.
    if (p.hasOptions) {
        search = trimmed(of->AsString());
        const int n = p.compareChars;
        // The key is shortened only between two fields of type code 0 and when the limit is below
        // its length. It is trimmed again because the cut can end on a blank: "ABCD EFG" with 5
        // characters gives "ABCD ", then "ABCD".
        if (pm.GetTipoCampo(*of) == 0 && pm.GetTipoCampo(*df) == 0 && n > 0 && n < search.size())
            search = trimmedRight(search.left(n));
        if (!search.isEmpty())
            found = d->Locate(destField, search, plat::loCaseInsensitive);
    } else if (!of->IsNull()) {
        search = of->AsString();
        found = d->Locate(destField, of->AsVariant(), plat::loCaseInsensitive);
    }
    if (!found && pm.MemoInfo)
        pm.MemoInfo->AddR(QStringLiteral("[E193] ") + QString::number(org->RecNo())
            + QLatin1Char('[') + search + QStringLiteral("] RecNo org not found CheckScarta - ")
            + tableName(pm.GetImporterOrg()) + QLatin1Char('/') + tableName(pm.GetImporterDest()));
    return found;
}

// Applies the condition to the origin or the destination field and returns true to accept the
// record. CheckAccettaRules runs first because it leaves in pm.MessageText the reason that the
// report line below prints.
bool RuleWriter::CheckAccetta(
    const QString& field, const QString& other, const QString& params, bool destSide)
{
    plat::DataSet* org = requiredRunDataSet(rec.orgDs, true);
    plat::DataSet* dest = requiredRunDataSet(rec.destDs, false);
    plat::DataSet* tested = destSide ? dest : org;
    plat::DataSet* otherDs = destSide ? org : dest;
    const bool verdict = CheckAccettaRules(tested, otherDs, field, other, params, destSide);
    if (verdict)
        return true;
    // A rejected origin record goes to the discarded-records grid when there is one.
    TImporter* imp = pm.GetImporterOrg();
    plat::DataSet* grid
        = imp && imp->DataSourceScartati ? imp->DataSourceScartati->dataSet() : nullptr;
    // Fields are matched by name, and those the grid lacks are skipped. This path returns before
    // the report, so a rejected origin record is either kept in the grid or reported, not both.
    if (!destSide && grid) {
        grid->Append();
        for (const plat::Field* f : org->Fields())
            if (plat::Field* g = grid->FindField(f->FieldName()))
                g->setValue(f->AsVariant());
        grid->Post();
        return false;
    }
    if (pm.MemoInfo)
        pm.MemoInfo->AddR(QStringLiteral("[E44] Record [")
            + plat::Lang::tr(QStringLiteral("IDS_C03"), QStringLiteral(" scartata:"))
            + QStringLiteral("]") + pm.MessageText);
    return false;
}

// The tested field comes first in CheckAccetta, hence the swapped names.
bool RuleWriter::CheckAccettaDest(
    const QString& orgField, const QString& destField, const QString& params)
{
    return CheckAccetta(destField, orgField, params, true);
}

// Returns true when the condition holds, which means accept. The message is set before the result
// is known and words the opposite of the condition, since it is printed on rejection: condition 3
// of page 2 accepts values above the number and its message says " <= ". An undecodable condition,
// or an unknown page or condition number, rejects.
bool RuleWriter::CheckAccettaRules(plat::DataSet* tested, plat::DataSet* other,
    const QString& field, const QString& otherField, const QString& params, bool destSide)
{
    Q_UNUSED(other);
    Q_UNUSED(otherField);
    Q_UNUSED(destSide);
    const auto p = ruleparams::AcceptParams::decode(params);
    if (!p.hasCondition)
        return false;
    const int page = p.page;
    const int cond = p.condition;
    const QString& stored = p.value;
    const bool hasValue = !stored.isEmpty();
    const plat::Field* f = tested->FieldByName(field);
    const QString s = f->IsNull() ? QString() : f->AsString();
    // Null and empty text are both empty here, while IsNull alone tells them apart; some
    // conditions below use one and some the other.
    const bool empty = f->IsNull() || s.isEmpty();

    switch (page) {
    case 0: {
        const QString value = pm.FixVarSost(stored);
        switch (cond) {
        case 0:
            pm.MessageText = (u' ' + plat::txt("Accept_NotEmpty", "non vuoto"));
            return empty;
        case 1:
            pm.MessageText = (u' ' + plat::txt("Accept_Empty", "vuoto"));
            return !empty;
        case 2:
            pm.MessageText = QStringLiteral(" != ") + stored;
            return s == value;
        case 3:
            pm.MessageText = (u' ' + plat::txt("Accept_NotContains", "non contiene ")) + stored;
            // The guard matters because every text contains the empty text: without it an empty
            // value would accept all records. Condition 4 needs it for the same reason, and
            // condition 6, the negation, accepts all when the value is empty.
            return !value.isEmpty() && s.contains(value);
        case 4:
            pm.MessageText = (u' ' + plat::txt("Accept_NotBegins", "non inizia ")) + stored;
            return !value.isEmpty() && s.startsWith(value);
        case 5:
            pm.MessageText = (u' ' + plat::txt("Accept_NotDifferent", "non è diverso ")) + stored;
            return s != value;
        case 6:
            pm.MessageText = (u' ' + plat::txt("Accept_Contains", "contiene ")) + stored;
            return value.isEmpty() || !s.contains(value);
        case 7:
            pm.MessageText = (u' ' + plat::txt("Accept_NotOnlyDigits", "non contiene solo numeri"));
            return allDigits(s);
        case 8:
            pm.MessageText
                = (u' ' + plat::txt("Accept_NotOnlyChars", "non contiene solo caratteri"));
            return noDigits(s);
        default:
            return false;
        }
    }
    case 1: {
        double date = 0;
        // The stored date and a text field are both read with the origin's format settings, also
        // when the destination is tested. If either cannot be read, conditions 0 to 2 reject.
        const bool valid
            = hasValue && TypeConversion::TryStrToDateE(stored, date, pm.FormatSettingOrigine);
        double fv = 0;
        bool fvalid = !f->IsNull();
        if (fvalid) {
            if (pm.GetTipoCampo(*f) == 2)
                fv = f->AsFloat();
            else
                fvalid = TypeConversion::TryStrToDateE(s, fv, pm.FormatSettingOrigine);
        }
        switch (cond) {
        case 0:
            return valid && fvalid && fv > date;
        case 1:
            return valid && fvalid && fv < date;
        case 2:
            return valid && fvalid && fv == date;
        case 3:
            return f->IsNull();
        case 4:
            return !empty;
        default:
            return false;
        }
    }
    case 2: {
        QString value = pm.FixVarSost(stored);
        // A value with a # is looked up whole among the counters, so it must be exactly #name#;
        // GetVar gives an empty text for anything else.
        if (value.contains(QLatin1Char('#')))
            value = pm.GetVar(value);
        double number = 0;
        bool valid = false;
        if (hasValue)
            valid = plat::TryStrToFloat(
                TypeConversion::FixFloatString(value, pm.FormatSettingOrigine), number,
                pm.FormatSettingOrigine);
        const double fv = f->IsNull() ? 0.0 : f->AsFloat();
        // Keeps a null field from being compared as the 0 put in fv: "less than 5" rejects null
        // but accepts a real 0.
        const bool have = !f->IsNull();
        switch (cond) {
        case 0:
            pm.MessageText = field + QStringLiteral(" Is not null");
            return f->IsNull();
        case 1:
            pm.MessageText = field + QStringLiteral(" Is null");
            return !empty;
        case 2:
            pm.MessageText = field + QStringLiteral(" != ") + value;
            return valid && have && fv == number;
        case 3:
            pm.MessageText = field + QStringLiteral(" <= ") + value;
            return valid && have && fv > number;
        case 4:
            pm.MessageText = field + QStringLiteral(" >= ") + value;
            return valid && have && fv < number;
        case 5:
            pm.MessageText = field + QStringLiteral(" == ") + value;
            return valid && have && fv != number;
        default:
            return false;
        }
    }
    case 3: {
        // Null fails conditions 0 and 1 but passes 4 and 5, so "not true" (4) is wider than
        // "false" (1).
        const bool isNull = f->IsNull();
        const bool v = !isNull && f->AsBoolean();
        switch (cond) {
        case 0:
            return !isNull && v;
        case 1:
            return !isNull && !v;
        case 2:
            return isNull;
        case 3:
            return !empty;
        case 4:
            return isNull || !v;
        case 5:
            return isNull || v;
        default:
            return false;
        }
    }
    default:
        return false;
    }
}

// Compares with the value as given, with no variable replaced and no message set. Contains and
// begins ignore case, unlike the accept tests, while equality (2 and 5) respects it.
bool RuleWriter::GetCondScatto(
    plat::DataSet* dataSet, const QString& field, int cond, const QString& value)
{
    const plat::Field* f = dataSet->FieldByName(field);
    const QString s = f->IsNull() ? QString() : f->AsString();
    // Looks at the characters only and does not parse: "1.2,3" passes and "-5" does not, because
    // of its sign.
    auto isNumber = [&]() {
        for (QChar c : s)
            if (!c.isDigit() && c != QLatin1Char(',') && c != QLatin1Char('.')
                && c != pm.FormatSettingOrigine.decimalSeparator)
                return false;
        return true;
    };
    switch (cond) {
    case 0:
        return f->IsNull() || s.isEmpty();
    case 1:
        return !f->IsNull();
    case 2:
        return s == value;
    case 3:
        return s.toUpper().contains(value.toUpper());
    case 4:
        return s.toUpper().startsWith(value.toUpper());
    case 5:
        return s != value;
    case 6:
        return !s.toUpper().contains(value.toUpper());
    case 7:
        return isNumber();
    case 8:
        return !isNumber();
    default:
        return false;
    }
}

// Each line is split at its first semicolon and the first matching name wins, case included. With
// the line "N;12;x", "#N#" gives "12;x".
QString TImportManager::GetVar(const QString& name) const
{
    for (const QString& line : ListaContatori) {
        const int at = line.indexOf(QLatin1Char(';'));
        if (at < 0)
            continue;
        if (QLatin1Char('#') + line.left(at) + QLatin1Char('#') == name)
            return line.mid(at + 1);
    }
    // An unknown name and a counter with an empty value look the same to the caller.
    return QString();
}
