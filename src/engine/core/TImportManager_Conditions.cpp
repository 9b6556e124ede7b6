// The condition tests of the content rule: whether the current value of one field meets one
// condition, by the field's kind of data.

#include "engine/core/EngineShared.h"
#include "engine/core/RuleWriter.h"
#include "engine/core/RunDataSet.h"
#include "engine/core/TypeConversion.h"
#include "project/core/TImportManager.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/NumberUtils.h"
#include "platform/rtl/TextMarks.h"
#include "platform/ui/Lang.h"

#include <cmath>

using plat::Field;
using TC = TypeConversion;

namespace {

// A condition equal to this mark counts as not set. For a field that holds a value, the tests
// below answer false on it before they try to read a code.
const QString kNone = QString(plat::marks::EmptyMark);

// "~" and a digit: a condition code.
bool isCode(const QString& cond)
{
    // Only the first character after "~" is checked, so "~12" is a code, while "~" alone and "~x"
    // are not. A text such as "~3x" passes here and then throws in readCode.
    return cond.size() >= 2 && cond[0] == QLatin1Char('~') && engine::isDigit(cond[1]);
}

// Removes the "~" from the caller's text and reads the code; a rest that is no whole number
// throws ConvertError.
int readCode(QString& cond)
{
    // The caller's own text changes: "~12" becomes "12", which isCode no longer accepts. Each test
    // therefore reads the code at most once and keeps the number, and a caller that tests the same
    // condition again needs a fresh copy of it.
    cond.remove(0, 1);
    return plat::StrToInt(cond);
}

bool digitsOnly(const QString& t)
{
    // all_of holds for an empty range, so without the first check an empty text would count as a
    // number. A sign or a separator is no digit: "1.5" fails.
    return !t.isEmpty() && std::all_of(t.begin(), t.end(), engine::isDigit);
}

bool noDigit(const QString& t)
{
    return !t.isEmpty() && std::none_of(t.begin(), t.end(), engine::isDigit);
}

bool digitsAndOthers(const QString& t)
{
    // "A1" passes, "12" and "AB" do not. An empty text needs no check of its own, since any_of is
    // false for it.
    return std::any_of(t.begin(), t.end(), engine::isDigit)
        && !std::all_of(t.begin(), t.end(), engine::isDigit);
}

bool occurs(const QString& t, const QString& op)
{
    // Qt finds an empty text inside every text; the check makes an empty operand match nothing.
    // The two tests that follow guard against the same thing.
    return !op.isEmpty() && t.contains(op);
}

bool startsWith(const QString& t, const QString& op)
{
    return !op.isEmpty() && t.startsWith(op);
}

bool endsWith(const QString& t, const QString& op)
{
    return !op.isEmpty() && t.endsWith(op);
}

// A numeric date-time as a value that orders as time does (before 1899 the fraction of a
// numeric date-time counts forward from midnight of a negative day).
double timeOrder(double v)
{
    const double day = std::trunc(v);
    // Whole days and the part of a day are both turned into milliseconds, and the part is added
    // forward. For -1.25 that gives -86400000 + 21600000 = -64800000, and for -1.75 it gives
    // -21600000, the later time, though -1.75 is the smaller number.
    return day * 86400000.0 + std::fabs(v - day) * 86400000.0;
}

} // namespace

bool RuleWriter::VerificaContenuto(const Field& field, QString& cond, bool anywhere) const
{
    if (cond == kNone)
        return false;
    const QString t = field.AsString();
    // A condition that is no code is a text to look for, compared with letter case. The anywhere
    // flag matters only here: it accepts the text inside the value instead of requiring the whole
    // value to equal it.
    if (!isCode(cond))
        return anywhere ? occurs(t, cond) : t == cond;
    switch (readCode(cond)) {
    case 1:
        return digitsOnly(t);
    case 2:
        return noDigit(t);
    case 3:
        return field.IsNull() || t.isEmpty();
    case 4:
        return !field.IsNull() && !t.isEmpty();
    case 11:
        return digitsAndOthers(t);
    default:
        return false;
    }
}

// The same code can mean different things for the two sides, so the destination flag picks the
// table. For the destination, 7 is "starts with", 8 "ends with" and 9 "differs"; for the origin, 7
// is "does not contain" and those three move to 8, 9 and 10.
bool RuleWriter::VerificaStringa(
    const Field& field, const QString& operand, QString& cond, bool destination) const
{
    const bool null = field.IsNull();
    if (!destination && null) {
        // "è vuoto" holds for a null origin field; nothing else does.
        return isCode(cond) && readCode(cond) == 3;
    }
    if (cond == kNone || !isCode(cond))
        return false;
    const int code = readCode(cond);
    const QString t = field.AsString();
    const bool ne = !null && !t.isEmpty();
    if (destination) {
        switch (code) {
        case 0:
            return !null;
        case 1:
            return digitsOnly(t);
        case 2:
            return noDigit(t);
        case 3:
            // Unlike the origin's code 3, an empty text that is not null does not meet this one.
            return null;
        case 4:
            return ne;
        case 5:
            return ne && t == operand;
        case 6:
            return ne && occurs(t, operand);
        case 7:
            return ne && startsWith(t, operand);
        case 8:
            return ne && endsWith(t, operand);
        case 9:
            return ne && t != operand;
        default:
            return false;
        }
    }
    switch (code) {
    case 0:
        return ne;
    case 1:
        return digitsOnly(t);
    case 2:
        return noDigit(t);
    case 3:
        return t.isEmpty();
    case 4:
        return ne;
    case 5:
        return ne && t == operand;
    case 6:
        return ne && occurs(t, operand);
    case 7:
        // An empty operand occurs nowhere, so with it every non-empty text meets this condition.
        return ne && !occurs(t, operand);
    case 8:
        return ne && startsWith(t, operand);
    case 9:
        return ne && endsWith(t, operand);
    case 10:
        return ne && t != operand;
    case 11:
        return ne && digitsAndOthers(t);
    case 12:
    case 13: {
        // The length tests leave out texts made only of digits. With operand "3", "AB12" meets 12
        // because 4 > 3, but "1234" meets neither 12 nor 13. The operand has to be a whole number,
        // as StrToInt throws on anything else.
        if (!ne || digitsOnly(t))
            return false;
        const qint64 n = plat::StrToInt(operand);
        return code == 12 ? t.size() > n : t.size() < n;
    }
    default:
        return false;
    }
}

bool RuleWriter::VerificaNumeri(
    const Field& field, const QString& operand, QString& cond, bool destination) const
{
    // A null meets only code 3. The condition is compared whole, so it keeps its "~" on this path.
    if (field.IsNull())
        return cond == QLatin1String("~3");
    if (cond == kNone || !isCode(cond))
        return false;
    const int code = readCode(cond);
    // The operand is a value kept in the rule: read with the settings of stored values.
    const double wanted = plat::StrToFloat(operand, pm.DateSettingStorage);
    const QString t = field.AsString();
    bool valid = true;
    double value = 0;
    switch (pm.GetTipoCampo(field)) {
    case 0:
        // Text is parsed with the origin's number format. If it is no number, every comparison
        // fails, "differs" included: "abc" does not meet code 8.
        valid = TC::ReadNumber(t, pm.FormatSettingOrigine, value) != TC::NumberText::NotANumber;
        break;
    case 1:
    case 5:
        value = field.AsFloat();
        break;
    default:
        break;
    }
    const bool ok = valid && !t.isEmpty();
    // Codes 0 to 2 exist only for the origin; for the destination they fall through to the second
    // switch and answer false.
    if (!destination) {
        switch (code) {
        case 0:
            return ok;
        case 1:
            return digitsOnly(t);
        case 2:
            return noDigit(t);
        default:
            break;
        }
    }
    switch (code) {
    case 4:
        return ok;
    case 5:
        return ok && value == wanted;
    case 6:
        return ok && value >= wanted;
    case 7:
        return ok && value <= wanted;
    case 8:
        return ok && value != wanted;
    default:
        return false;
    }
}

bool RuleWriter::VerificaData(const Field& field, const QString& operand, QString& cond) const
{
    // Code 3 is decided here alone: a field that is not null never meets it, even when its text is
    // empty.
    if (field.IsNull())
        return isCode(cond) && readCode(cond) == 3;
    if (cond == kNone || !isCode(cond))
        return false;
    const int code = readCode(cond);
    const QString t = field.AsString();
    const bool ne = !t.isEmpty();
    switch (code) {
    case 0:
    case 4:
        return ne;
    case 1:
        return digitsOnly(t);
    case 2:
        return noDigit(t);
    case 5:
    case 6:
    case 7:
    case 8: {
        if (!ne)
            return false;
        double wanted = 0;
        // An operand that cannot be read as a date makes all four comparisons false, code 8
        // included. It is read with the settings of stored values, while a text field's value
        // below uses the origin's.
        if (!TC::TryStrToDateE(operand, wanted, pm.DateSettingStorage))
            return false;
        double value = 0;
        if (pm.GetTipoCampo(field) == 2)
            value = field.AsFloat();
        else if (!TC::ReadDateTime(t, value, pm.FormatSettingOrigine))
            return false;
        // Both sides go through timeOrder, so that dates with negative numbers compare in order of
        // time.
        const double a = timeOrder(value), b = timeOrder(wanted);
        switch (code) {
        case 5:
            return a == b;
        case 6:
            return a >= b;
        case 7:
            return a <= b;
        default:
            return a != b;
        }
    }
    default:
        return false;
    }
}

bool RuleWriter::VerificaBool(const Field& field, const QString& operand, QString& cond) const
{
    if (field.IsNull() || cond == kNone || !isCode(cond))
        return false;
    // Equality is the only test for a yes/no field; a null meets no code, not even 3.
    if (readCode(cond) != 5)
        return false;
    // Only the operand's first character counts: "1" asks for true, while "0" or an empty operand
    // asks for false.
    const bool wanted = !operand.isEmpty() && operand[0] == QLatin1Char('1');
    return !field.AsString().isEmpty() && field.AsBoolean() == wanted;
}

// ---- The forms that name the field ----

bool RuleWriter::VerificaContenutoCampoOrigine(const QString& field, QString& cond, bool& anywhere)
{
    // The named forms find the field in the run's current data set and pass the condition on by
    // reference, so the caller's text loses its "~" here too.
    return VerificaContenuto(
        *requiredRunDataSet(rec.orgDs, true)->FieldByName(field), cond, anywhere);
}

bool RuleWriter::VerificaStringaCampoOrigine(
    const QString& operand, const QString& field, QString& cond)
{
    return VerificaStringa(
        *requiredRunDataSet(rec.orgDs, true)->FieldByName(field), operand, cond, false);
}

bool RuleWriter::VerificaStringaCampoDest(
    const QString& operand, const QString& field, QString& cond, plat::DataSet* dataSet)
{
    // A data set given by the caller takes the place of the run's destination; null selects the
    // destination. The other destination forms choose in the same way.
    plat::DataSet* ds = requiredRunDataSet(dataSet ? dataSet : rec.destDs, false);
    return VerificaStringa(*ds->FieldByName(field), operand, cond, true);
}

bool RuleWriter::VerificaNumeriCampoOrigine(
    const QString& operand, const QString& field, QString& cond)
{
    return VerificaNumeri(
        *requiredRunDataSet(rec.orgDs, true)->FieldByName(field), operand, cond, false);
}

bool RuleWriter::VerificaNumeriCampoDest(
    const QString& operand, const QString& field, QString& cond, plat::DataSet* dataSet)
{
    plat::DataSet* ds = requiredRunDataSet(dataSet ? dataSet : rec.destDs, false);
    return VerificaNumeri(*ds->FieldByName(field), operand, cond, true);
}

bool RuleWriter::VerificaDataCampoOrigine(
    const QString& operand, const QString& field, QString& cond)
{
    return VerificaData(*requiredRunDataSet(rec.orgDs, true)->FieldByName(field), operand, cond);
}

bool RuleWriter::VerificaDataCampoDest(
    const QString& operand, const QString& field, QString& cond, plat::DataSet* dataSet)
{
    plat::DataSet* ds = requiredRunDataSet(dataSet ? dataSet : rec.destDs, false);
    // Dates, like yes/no values, use one set of codes for both sides, so no destination flag is
    // passed.
    return VerificaData(*ds->FieldByName(field), operand, cond);
}

bool RuleWriter::VerificaBoolCampoOrigine(
    const QString& operand, const QString& field, QString& cond)
{
    return VerificaBool(*requiredRunDataSet(rec.orgDs, true)->FieldByName(field), operand, cond);
}

bool RuleWriter::VerificaBoolCampoDest(
    const QString& operand, const QString& field, QString& cond, plat::DataSet* dataSet)
{
    plat::DataSet* ds = requiredRunDataSet(dataSet ? dataSet : rec.destDs, false);
    return VerificaBool(*ds->FieldByName(field), operand, cond);
}
