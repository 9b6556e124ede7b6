// Typed writes of values into destination fields, the field-as-number read, the number and
// date text helpers under the run's origin settings, and the run-log line of a value that
// does not fit its field.

#include "endpoints/core/TImporter.h"
#include "engine/core/RuleWriter.h"
#include "engine/core/RunDataSet.h"
#include "engine/core/TypeConversion.h"
#include "platform/ui/LangText.h"
#include "project/core/TImportManager.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/rtl/DateTimeUtils.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/NumberUtils.h"
#include "platform/rtl/StringUtils.h"
#include "platform/ui/Lang.h"
#include "runlog/core/TMemoReport.h"

#include <cmath>

using plat::Field;
using TC = TypeConversion;

namespace {

// The category a value writer treats the field by: ftSingle is listed with the integers but
// holds fractions, so its values are written as decimals.
int writeCategory(const Field& f)
{
    const int c = ProjectLink::GetTipoCampo(f);
    // Without this change of category a value such as 2.5 for a Float kind field would go to
    // writeIntegerText and be refused as no whole number.
    return c == 1 && f.Kind() == plat::ValueKind::Float ? 5 : c;
}

// Reports through RefuseValue rather than LogValueLine, so the record is also marked as having a
// refused value. The callers write nothing after it, and the field keeps what it held.
void logInvalidNumber(const RuleWriter& w, const Field& f, const QString& text)
{
    w.RefuseValue(
        QStringLiteral("[E51]"), text, f.FieldName(), plat::txt("IDS_IM23N", "Numero non valido"));
}

void logInvalidDate(const RuleWriter& w, const Field& f, const QString& text)
{
    w.RefuseValue(
        QStringLiteral("[E50]"), text, f.FieldName(), plat::txt("IDS_IM23", "Data non valida"));
}

// A whole number text (read as the origin's settings write numbers) into an integer field; a
// blank text writes nothing, a fraction is no whole number.
void writeIntegerText(const RuleWriter& w, Field& f, const QString& text)
{
    qint64 v = 0;
    const TC::NumberText read = TC::ReadWholeNumber(text, w.pm.FormatSettingOrigine, v);
    // A blank returns before any assignment, so the field's present value survives and no line is
    // logged.
    if (read == TC::NumberText::Empty)
        return;
    if (read == TC::NumberText::NotANumber) {
        logInvalidNumber(w, f, text);
        return;
    }
    try {
        f.setAsLargeInt(v);
    } catch (const plat::ConvertError&) {
        // Outside the field's range: reported like any other number that does not fit.
        logInvalidNumber(w, f, text);
    }
}

// A number text (read as the origin's settings write numbers) into a decimal field; a blank
// text writes 0.
void writeDecimalText(const RuleWriter& w, Field& f, const QString& text)
{
    double v = 0;
    // Only text that is no number is refused. A blank passes this test and stores v as it stands,
    // at 0.
    if (TC::ReadNumber(text, w.pm.FormatSettingOrigine, v) == TC::NumberText::NotANumber) {
        logInvalidNumber(w, f, text);
        return;
    }
    f.setAsFloat(v);
}

// Blank text leaves the field as it is. The settings in fs apply only up to 19 characters, the
// length of "2024-01-31 10:20:30". A longer text, such as "2024-01-31T10:20:30.500" with 23, is
// tried under the origin settings and then as an ISO date, whatever fs says.
void writeDateText(
    const RuleWriter& w, Field& f, const QString& text, const plat::FormatSettings& fs)
{
    if (plat::Trim(text).isEmpty())
        return;
    double when = 0;
    const bool ok = text.size() > 19
        ? TC::TryStrToDateTFormat(text, when, w.pm.FormatSettingOrigine)
            || TC::ReadIsoDateTime(text, when)
        : TC::ReadDateTime(text, when, fs);
    if (!ok) {
        logInvalidDate(w, f, text);
        return;
    }
    f.setAsFloat(when);
}

// The year comes from the machine's clock at the moment of the write, so a run that crosses New
// Year can store two different years.
double dayOfThisYear(int month, int day)
{
    return plat::DateToDouble(QDate(QDate::currentDate().year(), month, day));
}

} // namespace

// Takes the record number from the origin data set's current position, or 0 when the run has no
// origin data set. Code that is not positioned on the record it reports must pass the number
// itself.
void RuleWriter::LogValueLine(const QString& code, const QString& text, const QString& reason) const
{
    LogValueLine(code, text, reason, rec.orgDs ? rec.orgDs->RecNo() : 0);
}

void RuleWriter::LogValueLine(
    const QString& code, const QString& text, const QString& reason, qint64 recNo) const
{
    // Written whether or not anybody watches the run: the log of an unattended run is all
    // that tells which value of which record went wrong.
    if (rec.quiet) {
        // Counted before the log is looked at, so the count is right even when there is no log
        // object.
        ++rec.quietLines;
        return;
    }
    if (!pm.MemoInfo)
        return;
    // With phase "Load" and record 12 the line starts "[E54]Record [Org.Load].(12) ", followed by
    // the text and the reason.
    pm.MemoInfo->AddR(code + QStringLiteral("Record [Org.") + rec.phase + QStringLiteral("].(")
            + QString::number(recNo) + QStringLiteral(") ") + text + QLatin1Char(' ') + reason,
        false);
}

void RuleWriter::RefuseValue(
    const QString& code, const QString& text, const QString& field, const QString& reason) const
{
    RefuseValue(code, text, field, reason, rec.orgDs ? rec.orgDs->RecNo() : 0);
}

void RuleWriter::RefuseValue(const QString& code, const QString& text, const QString& field,
    const QString& reason, qint64 recNo) const
{
    // Set ahead of both early returns: a refusal must be known to the run even when its line is
    // only counted or there is no log to write it to.
    rec.valueRefused = true;
    if (rec.quiet) {
        ++rec.quietLines;
        return;
    }
    if (!pm.MemoInfo)
        return;
    pm.MemoInfo->AddR(code + QStringLiteral("Record [Org.") + rec.phase + QStringLiteral("].(")
            + QString::number(recNo) + QStringLiteral(") ") + text + QLatin1Char(' ') + reason
            + QStringLiteral(": ") + field,
        false);
}

void RuleWriter::CutValue(const QString& field, const QString& text) const
{
    CutValue(field, text, rec.orgDs ? rec.orgDs->RecNo() : 0);
}

// Counts records, not cuts: two fields cut in record 7 give two log lines but raise cutRecords
// once. Only the last record number is remembered, so the count relies on the cuts of one record
// coming together.
void RuleWriter::CutValue(const QString& field, const QString& text, qint64 recNo) const
{
    // A thread that makes values ahead counts the line; the value is made again, and cut
    // again, where the line is written.
    if (!rec.quiet && rec.lastCutRecord != recNo) {
        rec.lastCutRecord = recNo;
        ++rec.cutRecords;
    }
    LogValueLine(QStringLiteral("[E54]"), field + QStringLiteral(": ") + text,
        plat::txt("IDS_TXTCUT", "Testo troncato alla dimensione del campo"), recNo);
}

// dateMode matters for date fields alone. Modes 1, 2 and 3 ignore the text and store the present
// moment, 1 January or 31 December of this year. Any other mode reads the text under
// DateSettingStorage, whereas WriteValDest reads dates under the origin settings.
void RuleWriter::SetText(Field& field, const QString& text, int dateMode)
{
    switch (writeCategory(field)) {
    case 0:
        field.setAsString(text);
        return;
    case 1:
        writeIntegerText(*this, field, text);
        return;
    case 2:
        switch (dateMode) {
        case 1:
            field.setAsFloat(plat::DateTimeToDouble(QDateTime::currentDateTime()));
            return;
        case 2:
            field.setAsFloat(dayOfThisYear(1, 1));
            return;
        case 3:
            field.setAsFloat(dayOfThisYear(12, 31));
            return;
        default:
            writeDateText(*this, field, text, pm.DateSettingStorage);
            return;
        }
    case 3:
        field.setAsBoolean(TC::BoolText(text, false));
        return;
    case 5:
        writeDecimalText(*this, field, text);
        return;
    default:
        return;
    }
}

// Truncates toward zero for whole number and boolean fields: 3.9 becomes 3, -3.9 becomes -3, and
// 1.9 counts as true because its whole part is 1. Date fields are left untouched.
void RuleWriter::SetValore(Field& field, double value)
{
    const double whole = std::trunc(value);
    switch (writeCategory(field)) {
    case 0:
        field.setAsString(plat::FloatToStr(value, plat::formatSettings()));
        return;
    case 1:
        field.setAsFloat(whole);
        return;
    case 2:
        return;
    case 3:
        field.setAsBoolean(whole == 1.0);
        return;
    case 5:
        field.setAsFloat(value);
        return;
    default:
        // Converting a double beyond the 64-bit range, about 9.223e18, is undefined in C++, so the
        // limit stays just below it. Larger values, infinities and NaN fail the test and are
        // stored as floating point.
        if (std::fabs(whole) < 9.2e18)
            field.setAsLargeInt(qint64(whole));
        else
            field.setAsFloat(whole);
        return;
    }
}

// Integer fields have no case of their own here and take the default branch. A date field is left
// untouched, as in the form for doubles.
void RuleWriter::SetValore(Field& field, int value)
{
    switch (writeCategory(field)) {
    case 0:
        field.setAsString(plat::IntToStr(value));
        return;
    case 2:
        return;
    case 3:
        field.setAsBoolean(value == 1);
        return;
    case 5:
        field.setAsFloat(value);
        return;
    default:
        field.setAsLargeInt(value);
        return;
    }
}

void RuleWriter::WriteValDest(const QString& fieldName, const QString& text)
{
    WriteValDest(*requiredRunDataSet(rec.destDs, false)->FieldByName(fieldName), text);
}

// Number and date texts are read under the origin settings, and text that does not fit is logged
// and not written. A category without its own case receives the text unchanged.
void RuleWriter::WriteValDest(Field& field, const QString& text)
{
    switch (writeCategory(field)) {
    case 1:
        writeIntegerText(*this, field, text);
        return;
    case 2:
        writeDateText(*this, field, text, pm.FormatSettingOrigine);
        return;
    case 3:
        field.setAsBoolean(TC::BoolText(text, true));
        return;
    case 5:
        writeDecimalText(*this, field, text);
        return;
    default:
        field.setAsString(text);
        return;
    }
}

void RuleWriter::WriteFieldDest(const QString& fieldName, QString& originRef)
{
    // Drops the leading mark from the caller's own string, so originRef comes back as the bare
    // field name. Passing the same string again would cut off the first letter of the name.
    originRef.remove(0, 1);
    const Field* origin = requiredRunDataSet(rec.orgDs, true)->FieldByName(originRef);
    WriteFieldDest(*requiredRunDataSet(rec.destDs, false)->FieldByName(fieldName), *origin);
}

// Chooses the conversion by the pair of categories. Texts go through the same readers as
// WriteValDest, so they are checked and logged alike. Pairs with no conversion, such as a date
// into a number field, write nothing and log nothing.
void RuleWriter::WriteFieldDest(Field& dest, const Field& origin)
{
    const int oc = writeCategory(origin);
    const bool number = oc == 1 || oc == 5;
    switch (writeCategory(dest)) {
    case 0:
        dest.setAsString(
            oc == 2 ? TC::DateTimeText(origin, pm.FormatSettingOrigine) : origin.AsString());
        return;
    case 1:
        if (oc == 0)
            writeIntegerText(*this, dest, origin.AsString());
        else if (number) {
            // A number with a fraction would be stored as another number: refused, as the
            // copy rule refuses it.
            const double v = origin.AsFloat();
            // 2.0 is stored, while 2.5 is logged with [E51] and the field keeps its value. A null
            // origin skips the test.
            if (!origin.IsNull() && std::trunc(v) != v)
                logInvalidNumber(*this, dest, origin.AsString());
            else
                dest.setAsFloat(v);
        }
        return;
    case 2:
        // Text has to be parsed, but a date goes across as a variant, so no date format takes part
        // and no precision is lost to text.
        if (oc == 0)
            writeDateText(*this, dest, origin.AsString(), pm.FormatSettingOrigine);
        else if (oc == 2)
            dest.setAsVariant(origin.AsVariant());
        return;
    case 3:
        if (oc == 0)
            dest.setAsBoolean(TC::BoolText(origin.AsString(), true));
        else
            dest.setAsBoolean(number && !origin.IsNull() && origin.AsLargeInt() == 1);
        return;
    case 5:
        if (oc == 0)
            writeDecimalText(*this, dest, origin.AsString());
        else if (number)
            dest.setAsFloat(origin.AsFloat());
        return;
    default:
        return;
    }
}

// Text that is no number gives 0 and no log line, so a caller cannot tell "abc" from "0". Dates
// give 0 as well.
double TImportManager::GetValore(const Field& field) const
{
    switch (writeCategory(field)) {
    case 0: {
        double v = 0;
        return TC::ReadNumber(field.AsString(), FormatSettingOrigine, v) == TC::NumberText::Number
            ? v
            : 0.0;
    }
    case 1:
    case 5:
        return field.AsFloat();
    case 3:
        return field.AsBoolean() ? 1.0 : 0.0;
    default:
        return 0.0;
    }
}

// An endpoint that is absent leaves its data set pointer unset, which is why the log methods test
// orgDs before asking for a record number.
RunRecords RuleWriter::EndpointRecords(const TImportManager& pm)
{
    RunRecords rec;
    bool memory = false;
    if (TImporter* org = pm.GetImporterOrg())
        rec.orgDs = org->GetDB(memory);
    if (TImporter* dest = pm.GetImporterDest())
        rec.destDs = dest->GetDB(memory);
    // The phase ends up in every log line, so the run's own phase name stands in when no current
    // one is set.
    rec.phase = pm.CurrentPhaseName();
    if (rec.phase.isEmpty())
        rec.phase = pm.RunPhaseName;
    return rec;
}
