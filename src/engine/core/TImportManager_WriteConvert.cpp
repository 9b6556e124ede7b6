// Conversion (12), case (56), short copy (15), number format (45), table name (47) and
// masking (26). Case changes touch only the letters a-z and A-Z.

#include "engine/core/RuleWriter.h"
#include "engine/core/WriterRecord.h"
#include "platform/ui/LangText.h"
#include "project/core/DecodedParams.h"
#include "project/core/TImportManager.h"

#include "project/core/TextRuleParams.h"

#include "endpoints/core/TImporter.h"
#include "engine/core/EngineShared.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/NumberUtils.h"
#include "platform/rtl/StringUtils.h"

namespace wr = writerrecord;

namespace {

bool isTextField(const plat::Field& f)
{
    return ProjectLink::GetTipoCampo(f) == 0;
}

QChar upperAscii(QChar c)
{
    return c >= QLatin1Char('a') && c <= QLatin1Char('z') ? QChar(c.unicode() - 32) : c;
}
QChar lowerAscii(QChar c)
{
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z') ? QChar(c.unicode() + 32) : c;
}

// First character and every one right after a blank in upper case, the rest in lower case.
QString capitalised(const QString& s)
{
    QString out = s;
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i] = i == 0 || out[i - 1] == QLatin1Char(' ') ? upperAscii(out[i]) : lowerAscii(out[i]);
    return out;
}

// The number part of a formatted text: digits, the sign, the decimal separator and an
// exponent; literal text of the format (a currency sign, a unit) goes.
QString numberPart(const QString& text, QChar decimal)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (engine::isDigit(c) || c == decimal
            || ((c == QLatin1Char('-') || c == QLatin1Char('+'))
                && (out.isEmpty() || out.back() == QLatin1Char('E'))))
            out += c;
        else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && !out.isEmpty()
            && engine::isDigit(out.back()) && i + 1 < text.size()
            && (engine::isDigit(text[i + 1]) || text[i + 1] == QLatin1Char('-')
                || text[i + 1] == QLatin1Char('+')))
            out += QLatin1Char('E');
    }
    return out;
}

} // namespace

void RuleWriter::WriteRegolaConverti(
    const QString&, const QString& destinazione, const QString& parametri)
{
    plat::Field* f = wr::destination(*this)->FieldByName(destinazione);
    // A NULL has no letters to change: it stays NULL instead of becoming an empty text.
    if (!isTextField(*f) || f->IsNull())
        return;
    const int mode = ruleparams::ConversionParams::decode(parametri).mode;
    if (mode == 0)
        wr::assignText(*this, *f, plat::LowerCase(f->AsString()));
    else if (mode == 1)
        wr::assignText(*this, *f, plat::UpperCase(f->AsString()));
    else if (mode == 2)
        // "Prime lettere Maiuscolo", which the rule window offers and the rule list names.
        wr::assignText(*this, *f, capitalised(f->AsString()));
}

void RuleWriter::WriteRegolaConvertMinMan(
    const QString& origine, const QString&, const QString& parametri)
{
    const auto p = ruleparams::decodedParams<ruleparams::LetterCaseParams>(parametri);
    const bool dest = p.target.onDestination;
    plat::DataSet* ds = dest ? wr::destination(*this) : wr::origin(*this);
    plat::Field* f = ds->FieldByName(origine);
    if (!isTextField(*f))
        return;
    const QString v = f->AsString();
    QString out;
    switch (p.action) {
    case 0:
        out = plat::UpperCase(v);
        break;
    case 1:
        out = plat::LowerCase(v);
        break;
    case 2:
        out = capitalised(v);
        break;
    default:
        return;
    }
    if (out == v)
        return;
    // The origin edit is posted at once like every other origin edit, instead of staying
    // pending until something else posts the record.
    wr::writeText(*this, *ds, *f, out, !dest);
}

void RuleWriter::WriteRegolaBreve(
    const QString& origine, const QString& destinazione, const QString& parametri)
{
    const auto p = ruleparams::CopyPartParams::decode(parametri);
    const int mode = p.mode;
    plat::DataSet* dest = wr::destination(*this);
    const plat::Field* source = p.fromDestination && !p.destinationField.isEmpty()
        ? dest->FieldByName(p.destinationField)
        : wr::origin(*this)->FieldByName(origine);
    const QString text = source->IsNull() ? QString() : source->AsString();
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    QString result;
    switch (mode) {
    case 0:
        result = blank < 0 ? text : text.left(blank + 1);
        break;
    case 1:
        result = blank < 0 ? text : text.mid(text.lastIndexOf(QLatin1Char(' ')) + 1);
        if (result.isEmpty())
            result = text;
        break;
    case 2:
        result = text;
        break;
    default:
        return;
    }
    wr::assignText(*this, *dest->FieldByName(destinazione), result);
}

double RuleWriter::FArrotonda(double value, const QString& format)
{
    const plat::FormatSettings& fs = plat::formatSettings();
    const double general = plat::StrToFloat(plat::FloatToStr(value, fs), fs);
    QString text = plat::FormatFloat(format, general, fs);
    if (!fs.thousandSeparator.isNull())
        text.remove(fs.thousandSeparator);
    const QString number = numberPart(text, fs.decimalSeparator);
    double out = 0;
    if (!plat::TryStrToFloat(number, out, fs))
        throw plat::ConvertError(
            QStringLiteral("'") + text + QStringLiteral("' is not a valid floating point value"));
    return out;
}

void RuleWriter::WriteRegolaFormat(const QString& origine, const QString&, const QString& parametri)
{
    const auto p = ruleparams::decodedParams<ruleparams::FormatValueParams>(parametri);
    const bool dest = p.target.onDestination;
    plat::DataSet* ds = dest ? wr::destination(*this) : wr::origin(*this);
    plat::Field* f = ds->FindField(origine);
    if (!f || f->IsNull())
        return;
    const double value = f->AsFloat();
    if (value == 0)
        return;
    const QString& format = p.format;
    double rounded = 0;
    try {
        rounded = FArrotonda(value, format);
    } catch (const plat::ConvertError&) {
        // The value stays as it was, and the log says why.
        LogValueLine(QStringLiteral("[E52]"), plat::FloatToStr(value) + QLatin1Char(' ') + format,
            plat::txt("IDS_FMTNA", "Formato numerico non applicabile"));
        return;
    }
    wr::ensureEdit(*ds);
    f->setAsFloat(rounded);
    if (!dest)
        ds->Post();
}

void RuleWriter::WriteRegolaTableName(const QString&, const QString& destinazione, const QString&)
{
    plat::DataSet* dest = wr::destination(*this);
    TImporter* org = pm.GetImporterOrg();
    const QString name = org ? org->GetTableName() : QString();
    wr::ensureEdit(*dest);
    // Assigned only: the record loop posts the destination record once every rule has run,
    // and never a record it discards.
    wr::assignText(*this, *dest->FieldByName(destinazione), name);
}

void RuleWriter::WriteRegolaDemo(const QString& origine, const QString&, const QString&)
{
    plat::DataSet* org = wr::origin(*this);
    plat::Field* f = org->FieldByName(origine);
    if (f->IsNull() || f->AsString().isEmpty())
        return;
    QString v = f->AsString();
    for (qsizetype i = 2; i < v.size(); i += 3)
        v[i] = QLatin1Char('*');
    if (v == f->AsString())
        return;
    wr::writeText(*this, *org, *f, v, true);
}
