// The delimited text writers: a dataset written as one delimited text file, in UTF-8 with
// CR LF line ends. The file is always made anew and replaces the old one only when it is
// complete, so a failed write leaves the old file, and a second write never appends to the
// first. Every value reads back as the value it was: one that holds the separator, the
// delimiter or a line end is enclosed, and without a delimiter such a value is left out of
// the file (its field empty) with a line in the run log naming its record.

#include "endpoints/core/DataSourceLink.h"
#include "endpoints/core/ImporterShared.h"
#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/TImporter.h"
#include "endpoints/core/UiPulse.h"
#include "platform/db/Abort.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/DateTimeUtils.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/NumberUtils.h"
#include "platform/sys/AtomicSave.h"
#include "platform/sys/Paths.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "runlog/core/TMemoReport.h"

#include <QIODevice>

namespace {

enum class Enclose { Always, WhenNeeded, Never };

Enclose encloseOf(plat::FieldType type)
{
    using plat::FieldType;
    switch (type) {
    case FieldType::ftBoolean:
    case FieldType::ftSmallint:
    case FieldType::ftInteger:
    case FieldType::ftWord:
    case FieldType::ftAutoInc:
    case FieldType::ftLargeint:
    case FieldType::ftLongWord:
    case FieldType::ftShortint:
    case FieldType::ftByte:
        return Enclose::Never;
    case FieldType::ftFloat:
    case FieldType::ftCurrency:
    case FieldType::ftBCD:
    case FieldType::ftFMTBcd:
    case FieldType::ftExtended:
    case FieldType::ftSingle:
    case FieldType::ftDate:
    case FieldType::ftTime:
    case FieldType::ftDateTime:
    case FieldType::ftTimeStamp:
    case FieldType::ftOraTimeStamp:
    case FieldType::ftTimeStampOffset:
        return Enclose::WhenNeeded;
    default:
        if (plat::isBlobType(type))
            return Enclose::Never;
        return Enclose::Always;
    }
}

QString valueText(const plat::Field& f)
{
    using plat::ValueKind;
    if (f.IsNull())
        return QString();
    const plat::FormatSettings& fs = plat::formatSettings();
    switch (f.Kind()) {
    case ValueKind::Boolean:
        return f.AsBoolean() ? QStringLiteral("T") : QStringLiteral("F");
    case ValueKind::Integer:
        return QString::number(f.AsLargeInt());
    case ValueKind::Float:
    case ValueKind::Currency:
        return plat::FloatToStr(f.AsFloat(), fs);
    case ValueKind::Date:
        return plat::FormatDateTime(fs.shortDateFormat, f.AsDate(), QTime(0, 0), fs);
    case ValueKind::Time:
        return plat::FormatDateTime(fs.longTimeFormat, QDate(1899, 12, 30), f.AsTime(), fs);
    case ValueKind::DateTime:
        return plat::FormatDateTime(
            fs.shortDateFormat + QLatin1Char(' ') + fs.longTimeFormat, f.AsDateTime(), fs);
    default:
        return f.AsString();
    }
}

} // namespace

void ImporterHelpers::WriteCSVFile(const QString& FileName, plat::DataSet& dataSet,
    bool withFieldNames, QChar separator, QChar delimiter, const RefusedValue& refused)
{
    if (!dataSet.Active())
        dataSet.Open();
    dataSet.CheckBrowseMode();
    const std::vector<plat::Field*>& fields = dataSet.Fields();
    const QString sep = separator.isNull() ? QString() : QString(separator);
    const QString delim = delimiter.isNull() ? QString() : QString(delimiter);
    const QString doubled = delim + delim;
    std::vector<Enclose> enclose;
    enclose.reserve(fields.size());
    for (const plat::Field* f : fields)
        enclose.push_back(encloseOf(f->DataType()));

    // A value that would not read back as one value where it stands: it holds the separator
    // or a line end (or the delimiter, or a tab, when there is a delimiter to enclose it in).
    auto breaks = [&](const QString& text) {
        return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))
            || (!sep.isEmpty() && text.contains(sep))
            || (!delim.isEmpty() && (text.contains(delim) || text.contains(QLatin1Char('\t'))));
    };
    auto quoted = [&](const QString& text, Enclose how) {
        if (delim.isEmpty() || (how != Enclose::Always && !breaks(text)))
            return text;
        QString t = text;
        t.replace(delim, doubled);
        return delim + t + delim;
    };

    const qsizetype bookmarkPos = dataSet.currentPos();
    dataSet.DisableControls();
    try {
        plat::saveFileAtomically(
            plat::toPortablePath(FileName),
            [&](QIODevice& out) {
                QString line;
                if (withFieldNames) {
                    for (size_t i = 0; i < fields.size(); ++i) {
                        if (i)
                            line += sep;
                        line += quoted(fields[i]->FieldName(), Enclose::Always);
                    }
                    line += QLatin1String("\r\n");
                    out.write(line.toUtf8());
                }
                QByteArray chunk;
                UiPulse pulse(nullptr);
                qint64 record = 0;
                for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
                    ++record;
                    line.clear();
                    for (size_t i = 0; i < fields.size(); ++i) {
                        if (i)
                            line += sep;
                        const QString value = valueText(*fields[i]);
                        // Without a delimiter such a value would shift the columns after it:
                        // it is left out of the file, and said.
                        if (delim.isEmpty() && breaks(value)) {
                            if (refused)
                                refused(record, fields[i]->FieldName(), value);
                            continue;
                        }
                        line += quoted(value, enclose[i]);
                    }
                    line += QLatin1String("\r\n");
                    chunk += line.toUtf8();
                    if (chunk.size() > (1 << 20)) {
                        out.write(chunk);
                        chunk.clear();
                    }
                    pulse.tick(0);
                }
                out.write(chunk);
            },
            QStringLiteral("delimited text file"));
    } catch (...) {
        dataSet.EnableControls();
        throw;
    }
    if (bookmarkPos >= 0 && bookmarkPos < dataSet.RecordCount())
        dataSet.setRecNo(int(bookmarkPos) + 1);
    dataSet.EnableControls();
}

void ImporterTableIO::ExportToCSV(const QString& FileName, plat::DataSet* dataSet)
{
    QString fileName = FileName;
    if (fileName.isEmpty()) {
        plat::Ui::FileRequest request;
        request.mode = plat::Ui::FileMode::Save;
        request.filter = QStringLiteral("CSV files (*.csv)|*.CSV");
        request.defaultExt = QStringLiteral("CSV");
        fileName = plat::Ui::instance().chooseFile(request);
        if (fileName.isEmpty())
            return;
    }
    const QChar sep = CSVSeparator.isEmpty() ? QChar() : CSVSeparator.at(0);
    const QChar delim
        = importer::delimiterActive(CSVTextDelimitaror) ? CSVTextDelimitaror.at(0) : QChar();
    try {
        plat::DataSet* ds = dataSet ? dataSet : (DataSource ? DataSource->dataSet() : nullptr);
        if (!ds)
            throw plat::DataSetError(
                plat::txt("TImporter_NoExportData", "Nessun dataset da esportare in %1")
                    .arg(fileName));
        WriteCSVFile(fileName, *ds, CSVWithFieldNames, sep, delim, refusedValueLog(fileName));
    } catch (const plat::Abort&) {
        throw;
    } catch (const plat::Error& e) {
        if (ImportManager)
            if (TMemoReport* memo = ImportManager->GetMemoInfo())
                memo->AddR(e.message(), false);
        // Silent, with its cause for the failure line of a run that saves the file.
        throw plat::Abort(e.message());
    }
}

void ImporterTableIO::ExportCSV(const QString& FileName, plat::DataSet* dataSet,
    bool withFieldNames, QChar separator, QChar delimiter)
{
    if (!dataSet)
        throw plat::DataSetError(
            plat::txt("TImporter_NoExportData", "Nessun dataset da esportare in %1").arg(FileName));
    if (FileName.isEmpty())
        throw plat::FileError(
            FileName, plat::txt("TImporter_NoExportFile", "Nessun nome di file in cui esportare"));
    WriteCSVFile(
        FileName, *dataSet, withFieldNames, separator, delimiter, refusedValueLog(FileName));
}

TImporter::RefusedValue ImporterTableIO::refusedValueLog(const QString& fileName) const
{
    return [this, fileName](qint64 record, const QString& field, const QString& value) {
        QString shown = value;
        shown.replace(QLatin1Char('\r'), QStringLiteral("\\r"))
            .replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        importer::logLine(self(),
            QStringLiteral("[E74] ") + plat::txt("TImporter_E74Error", "Errore:")
                + plat::Lang::tr(QStringLiteral("IDS_CSVRAW"),
                    QStringLiteral("%1 record %2: %3 contiene il separatore o una fine riga e il "
                                   "file non ha delimitatore di testo: il valore non \u00e8 "
                                   "scritto: %4"))
                      .arg(fileName, QString::number(record), field,
                          QStringLiteral("\u00AB") + shown + QStringLiteral("\u00BB")),
            false);
    };
}
