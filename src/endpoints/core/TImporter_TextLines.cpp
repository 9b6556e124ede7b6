// The line helpers of the delimited text reader: the line test, the separator count, the
// normalisation and repair of a line, the header's names, the batch-move error handler and
// the scratch-file name.

#include "endpoints/core/ImporterShared.h"
#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/TImporter.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Paths.h"
#include "platform/ui/LangText.h"
#include "runlog/core/TMemoReport.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QTime>

// Accepts a line only if it holds the separator and passes the text filter. The first line kept
// (nKept == 0) of a file with field names passes without the filter, since the header would seldom
// contain the filter text and the names would be lost with it.
bool ImporterTableIO::CheckLine(const QString& line, int nKept) const
{
    const bool hasSeparator = line.contains(CSVSeparator);
    if (hasSeparator && CSVWithFieldNames && nKept == 0)
        return true;
    bool rejected = false;
    // When the filter is tied to the start of the line, a delimiter in front of it is allowed for:
    // with filter 10 and delimiter ", both 10;a and "10";a pass.
    if (importer::filterActive(CSVTextFilter)) {
        if (CSVFiltroInizio)
            rejected = !line.startsWith(CSVTextFilter)
                && !line.startsWith(CSVTextDelimitaror + CSVTextFilter);
        else
            rejected = !line.contains(CSVTextFilter);
    }
    return hasSeparator && !rejected;
}

// Counts the separators outside quotes by flipping a flag at each delimiter, so a;"b;c";d gives 2.
// A doubled quote flips the flag twice and leaves it as it was. Only the first character of
// CSVSeparator is compared.
int ImporterTableIO::ContaSeparatori(const QString& line) const
{
    const QChar quote = CSVTextDelimitaror.isEmpty() ? QChar(0) : CSVTextDelimitaror.at(0);
    const QChar sep = CSVSeparator.isEmpty() ? QChar(0) : CSVSeparator.at(0);
    bool inside = false;
    int count = 0;
    for (const QChar c : line) {
        if (c == quote)
            inside = !inside;
        else if (c == sep && !inside)
            ++count;
    }
    return count;
}

// Splits the line into bare values, then builds it again with each value trimmed, enclosed if a
// delimiter is active, and followed by a separator, the last one too. With ; and " the line a;
// "b;c" ;d becomes "a";"b;c";"d"; in the result.
QString ImporterTableIO::formatCSV(const QString& line) const
{
    const bool delimited = importer::delimiterActive(CSVTextDelimitaror);
    const QChar quote = delimited ? CSVTextDelimitaror.at(0) : QChar(0);
    const QChar sep = CSVSeparator.isEmpty() ? QChar(0) : CSVSeparator.at(0);
    QStringList fields;
    QString current;
    bool inside = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (delimited && c == quote) {
            // A doubled quote inside a quoted value is one quote of the value; it is kept
            // (and doubled again when the field is quoted below).
            if (inside && i + 1 < line.size() && line.at(i + 1) == quote) {
                current += quote;
                ++i;
                continue;
            }
            // The enclosing quotes are dropped here and put back when the line is rebuilt, so
            // values that came without them end up enclosed as well.
            inside = !inside;
            continue;
        }
        if (c == sep && !inside) {
            fields << current;
            current.clear();
            continue;
        }
        current += c;
    }
    // A separator at the very end opens no further field: a;b; yields two fields, not three.
    if (!current.isEmpty()) {
        if (current.endsWith(QLatin1Char('\r')))
            current.chop(1);
        fields << current;
    }
    QString out;
    for (QString f : fields) {
        qsizetype b = 0, e = f.size();
        while (b < e && (f.at(b) == QLatin1Char(' ') || f.at(b) == QLatin1Char('\t')))
            ++b;
        while (e > b && (f.at(e - 1) == QLatin1Char(' ') || f.at(e - 1) == QLatin1Char('\t')))
            --e;
        // A value made only of blanks or tabs leaves b equal to e and keeps its blanks; trimming
        // applies only where something remains.
        if (b < e)
            f = f.mid(b, e - b);
        if (delimited) {
            f.replace(quote, QString(quote) + quote);
            f = CSVTextDelimitaror + f + CSVTextDelimitaror;
        }
        out += f;
        out += CSVSeparator;
    }
    // An empty line still gives one separator, so the result is never an empty string while
    // CSVSeparator is set.
    if (fields.isEmpty())
        out = CSVSeparator;
    return out;
}

// Brings the line, in place, to the expected number of separators outside quotes. Returns how many
// non-empty fields were cut off; 0 also stands for a line that was padded or left alone, so the
// result does not tell whether the line changed.
int ImporterTableIO::CoreggiRigaSepCSV(QString& line, int expected) const
{
    const bool delimited = importer::delimiterActive(CSVTextDelimitaror);
    const QChar quote = delimited ? CSVTextDelimitaror.at(0) : QChar(0);
    const QChar sep = CSVSeparator.isEmpty() ? QChar(0) : CSVSeparator.at(0);
    bool inside = false;
    int count = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (delimited && c == quote) {
            inside = !inside;
            continue;
        }
        // One separator beyond the expected number is where the cut falls, and it stays in the
        // line. With expected 2, a;b;c;d;e becomes a;b;c; and 2 is returned for d and e, while
        // a;b;c; passes unchanged with 0.
        if (c == sep && !inside && ++count > expected) {
            // What follows is cut: count the fields it held, for the run log.
            int cut = 0;
            bool q = false;
            bool any = false;
            for (qsizetype k = i + 1; k < line.size(); ++k) {
                const QChar d = line.at(k);
                if (delimited && d == quote)
                    q = !q;
                else if (d == sep && !q) {
                    if (any)
                        ++cut;
                    any = false;
                    continue;
                }
                // Blanks, carriage returns and quotes do not make a field count as content, so a
                // tail of empty columns is cut without being reported.
                if (d != QLatin1Char(' ') && d != QLatin1Char('\r') && d != quote)
                    any = true;
            }
            if (any)
                ++cut;
            line.truncate(i + 1);
            return cut;
        }
    }
    // Each missing field is added as a separator and a blank: with expected 2, a line holding just
    // a becomes "a; ; " without the quotes.
    while (count < expected) {
        line += sep;
        line += QLatin1Char(' ');
        ++count;
    }
    return 0;
}

// Appends the column names to names, which is not cleared first, each passed through FixFieldName.
// Without a header row the names are made up, and the text they were read from is returned: for
// three fields and ; it is Field_0;Field_1;Field_2; in full. With a header row the result is
// empty.
QString ImporterTableIO::FitListaCampi(QStringList& names, const QString& line, int nFields) const
{
    QString text;
    QString generated;
    if (!CSVWithFieldNames) {
        for (int i = 0; i < nFields; ++i)
            generated += QStringLiteral("Field_") + QString::number(i) + CSVSeparator;
        text = generated;
    } else {
        text = line;
        if (!CSVSeparator.isEmpty()) {
            // A blank between every two separators in a row, in one pass (replacing a double
            // separator until none is left never ends when the separator is a blank).
            const QStringView view(line);
            const qsizetype n = CSVSeparator.size();
            text.clear();
            text.reserve(line.size() + line.size() / 2);
            bool afterSeparator = false;
            for (qsizetype i = 0; i < view.size();) {
                if (view.mid(i).startsWith(CSVSeparator)) {
                    // An empty column between two others must become a one-blank token, because
                    // flush drops empty ones; otherwise the names after it would move one column
                    // to the left.
                    if (afterSeparator)
                        text += QLatin1Char(' ');
                    text += CSVSeparator;
                    i += n;
                    afterSeparator = true;
                } else {
                    text += view.at(i);
                    ++i;
                    afterSeparator = false;
                }
            }
        }
    }
    QString token;
    auto flush = [&] {
        if (!token.isEmpty())
            names << FixFieldName(token);
        token.clear();
    };
    for (const QChar c : text) {
        // Any single character of the separator ends a name, so with a separator of several
        // characters the empty tokens between them are dropped by flush.
        if (CSVSeparator.contains(c))
            flush();
        else
            token += c;
    }
    flush();
    return generated;
}

// Writes the error text under [E74] and then the notice about the analysis to the run log. The row
// number is not logged, and the result is true whatever the message.
bool ImporterTableIO::FDBatchMove1Error(
    plat::BatchMove& Sender, qint64 rowNo, const QString& message)
{
    Q_UNUSED(Sender);
    Q_UNUSED(rowNo);
    importer::logLine(
        self(), QStringLiteral("[E74] ") + plat::txt("TImporter_E74Error", "Errore:") + message);
    importer::logLine(
        self(), plat::txt("TImporter_DisableAnalyze", "Analisi del file disattivata"));
    return true;
}

// Builds a path in the temporary folder from the time, a random number and the original file name,
// and tries again while that path exists. The file is not created here, so the name is known to be
// free only at the moment of the test.
QString ImporterTableIO::GetTempSaveFile(const QString& FileName) const
{
    const QString dir = plat::Folders::tempDir();
    for (;;) {
        // The random number is padded to 16 hexadecimal digits. The file name is filled in last,
        // so a %1 inside it is not taken for a placeholder by a later arg call.
        const QString name
            = QStringLiteral("~%1_%2_%3")
                  .arg(QTime::currentTime().toString(QStringLiteral("hh_mm_ss_zzz")))
                  .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'))
                  .arg(plat::ExtractFileName(plat::toPortablePath(FileName)));
        const QString path = plat::joinPath(dir, name);
        if (!QFileInfo::exists(path))
            return path;
    }
}
