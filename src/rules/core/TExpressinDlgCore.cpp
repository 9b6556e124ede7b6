/*
 * Checks an expression against an open data set, tries it out, and separately reduces RTF to plain
 * text. check compiles the text and, on failure, works out a line and column that Check::message
 * puts into words; test compiles it again and evaluates it. dataSetFor finds the data set of the
 * chosen side, and its null result is accepted by both. rtfText depends on none of the others.
 */
#include "rules/core/TExpressinDlgCore.h"

#include "endpoints/core/TImporter.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetExpression.h"
#include "platform/rtl/Error.h"
#include "platform/ui/Lang.h"
#include "project/core/TImportManager.h"

#include <QRegularExpression>

#include <cctype>

namespace expressiondlg {

namespace {

// The first place where the text stops being the start of an expression: the shortest
// start of the text that the parser refuses for a reason other than its unfinished end, less
// the token the parser names. -1 when every start passes.
qsizetype syntaxPlace(const QString& text, plat::DataSet& dataSet)
{
    // The position comes from the wording of the parser's message; an error without this part
    // tells nothing and the next start is tried.
    static const QRegularExpression near(QStringLiteral("near \"([^\"]*)\""));
    for (qsizetype n = 1; n <= text.size(); ++n) {
        // Each start costs a full compilation, so only those ending at a word or symbol boundary
        // are tried. "PREZZO + 1" has ten starts, of which five are compiled.
        if (n < text.size() && !text[n].isSpace() && !text[n - 1].isSpace()
            && text[n].isLetterOrNumber() == text[n - 1].isLetterOrNumber())
            continue; // inside a word or a run of symbols
        try {
            // Constructed just to see whether it throws.
            plat::DataSetExpression prefix(text.left(n), dataSet);
        } catch (const plat::DataSetError& e) {
            const QRegularExpressionMatch m = near.match(e.message());
            // An error that names a field says nothing about syntax and may come from a name cut
            // short: '_' counts as a symbol, so "COD_ART" is also tried as "COD".
            if (!e.field().isEmpty() || !m.hasMatch())
                continue;
            // A token the text does not hold is one the engine added around an unfinished
            // text: a longer start tells more.
            const qsizetype at = text.left(n).lastIndexOf(m.captured(1));
            if (at >= 0)
                return at;
        }
    }
    return -1;
}

// Where the reason points into the text: the field it names, else the place the parser
// stopped at. -1 when unknown.
qsizetype place(const QString& text, const plat::DataSetError* error, plat::DataSet& dataSet)
{
    // error is null when the failure was not a DataSetError. A field name that the text does not
    // contain falls through to the syntax search.
    if (error && !error->field().isEmpty()) {
        const qsizetype at = text.indexOf(error->field(), 0, Qt::CaseInsensitive);
        if (at >= 0)
            return at;
    }
    return syntaxPlace(text, dataSet);
}

} // namespace

QString caption(const QString& field)
{
    return QStringLiteral("Expression on Dest.") + field;
}

QString Check::message() const
{
    const QString head
        = plat::Lang::tr(QStringLiteral("EXP_Invalid"), QStringLiteral("Espressione non valida"));
    if (line <= 0)
        return head + QStringLiteral(": ") + reason;
    // arg works on the bracketed part alone; the reason is joined afterwards, so a "%1" inside it
    // stays as it is.
    return head
        + (QStringLiteral(" ")
            + plat::Lang::tr(QStringLiteral("EXP_Where"), QStringLiteral("(riga %1, colonna %2)")))
              .arg(line)
              .arg(column)
        + QStringLiteral(": ") + reason;
}

Check check(const QString& text, plat::DataSet* dataSet)
{
    Check c;
    if (text.trimmed().isEmpty()) {
        c.ok = false;
        c.reason
            = plat::Lang::tr(QStringLiteral("EXP_Empty"), QStringLiteral("l'espressione è vuota"));
        return c;
    }
    // With no open data set there is nothing to compile against, and only the test for empty text
    // has been made.
    if (!dataSet || !dataSet->Active())
        return c;
    try {
        plat::DataSetExpression compiled(text, *dataSet);
    } catch (const plat::Error& e) {
        c.ok = false;
        c.reason = e.message();
        const qsizetype at = place(text, dynamic_cast<const plat::DataSetError*>(&e), *dataSet);
        if (at >= 0) {
            const QString before = text.left(at);
            c.line = int(before.count(QLatin1Char('\n'))) + 1;
            c.column = int(at - (before.lastIndexOf(QLatin1Char('\n')) + 1)) + 1;
        }
    }
    return c;
}

// Errors come back as the result text, not as exceptions. An invalid value leaves "field=" with
// nothing after it.
QString test(const QString& text, plat::DataSet* dataSet, const QString& field)
{
    if (!dataSet || !dataSet->Active() || dataSet->RecordCount() <= 0)
        return QString();
    try {
        plat::DataSetExpression compiled(text, *dataSet);
        const QVariant value = compiled.evaluate();
        return field + u'=' + (value.isValid() ? value.toString() : QString());
    } catch (const plat::Error& e) {
        return e.message();
    }
}

plat::DataSet* dataSetFor(TImportManager& pm, bool useDestination)
{
    TImporter* side = useDestination ? pm.GetImporterDest() : pm.GetImporterOrg();
    if (!side)
        return nullptr;
    bool isMemory = false;
    plat::DataSet* ds = side->GetDB(isMemory);
    return ds && ds->Active() ? ds : nullptr;
}

// Reads the bytes once, tracking group depth. While skipFrom is 0 or more, text is parsed but not
// output, so braces and escapes inside a skipped group are still consumed properly.
QString rtfText(const QByteArray& rtf)
{
    QString out;
    int depth = 0;
    int skipFrom = -1; // the depth of a group whose text is not shown
    const qsizetype n = rtf.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = rtf[i];
        if (c == '{') {
            ++depth;
            continue;
        }
        if (c == '}') {
            // Compared before depth goes down, so the brace that ends skipping is that of the
            // skipped group itself and not of one nested in it.
            if (skipFrom == depth)
                skipFrom = -1;
            --depth;
            continue;
        }
        if (c == '\\') {
            if (i + 1 < n && (rtf[i + 1] == '\\' || rtf[i + 1] == '{' || rtf[i + 1] == '}')) {
                if (skipFrom < 0)
                    out += QLatin1Char(rtf[i + 1]);
                ++i;
                continue;
            }
            // \'e8 is one character given in hex: 232, read as Latin-1 "è". Adding 3 here and 1 in
            // the loop passes all four bytes, even when the digits are not valid.
            if (i + 3 < n && rtf[i + 1] == '\'') {
                bool ok = false;
                const int code = rtf.mid(i + 2, 2).toInt(&ok, 16);
                if (ok && skipFrom < 0)
                    out += QChar::fromLatin1(char(code));
                i += 3;
                continue;
            }
            // A control word is letters, an optional number and one space that belongs to it: from
            // "\fs20 Testo" only "Testo" remains.
            qsizetype j = i + 1;
            while (j < n && std::isalpha(static_cast<unsigned char>(rtf[j])))
                ++j;
            const QByteArray word = rtf.mid(i + 1, j - i - 1);
            while (j < n && (rtf[j] == '-' || std::isdigit(static_cast<unsigned char>(rtf[j]))))
                ++j;
            if (j < n && rtf[j] == ' ')
                ++j;
            // "\*" has no letters, hence the test on an empty word. An outer skipFrom is kept, or
            // a nested group would end the skipping too early.
            if (word == "fonttbl" || word == "colortbl" || word == "stylesheet" || word == "pict"
                || word == "info" || (word.isEmpty() && j < n && rtf[j] == '*'))
                skipFrom = skipFrom < 0 ? depth : skipFrom;
            else if ((word == "par" || word == "line") && skipFrom < 0)
                out += QLatin1Char('\n');
            else if (word == "tab" && skipFrom < 0)
                out += QLatin1Char('\t');
            i = j - 1;
            continue;
        }
        // Line breaks in the RTF source are not text; \par and \line produce the visible ones.
        if (c == '\r' || c == '\n')
            continue;
        if (skipFrom < 0)
            out += QLatin1Char(c);
    }
    return out.trimmed();
}

} // namespace expressiondlg
