// The mixed-text rule (kind 7): a field's text, optionally reversed and cut after a marker,
// passed through one of seventeen extractions, cleaned and written; and the item counting
// of its options 15 and 16.

#include "engine/core/EngineShared.h"
#include "engine/core/RuleWriter.h"
#include "engine/core/SerieText.h"
#include "engine/core/WriterRecord.h"
#include "project/core/DecodedParams.h"
#include "project/core/TImportManager.h"

#include "project/core/ValueRuleParams.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/NumberUtils.h"
#include "platform/rtl/Tokens.h"

#include <algorithm>

namespace wr = writerrecord;

namespace {

// Without separators the whole text counts as one item, and an empty text gives no items at all.
QStringList items(const QString& text, const QString& separators)
{
    if (separators.isEmpty())
        return text.isEmpty() ? QStringList() : QStringList { text };
    return plat::tokensAny(text, separators);
}

// The position of the last path separator: "\", ":" or "/".
qsizetype lastPathSeparator(const QString& s)
{
    // Gives -1 when none of the three occurs; options 12 and 13 add 1 to it and rely on that.
    return std::max({ s.lastIndexOf(QLatin1Char('\\')), s.lastIndexOf(QLatin1Char(':')),
        s.lastIndexOf(QLatin1Char('/')) });
}

// The number an item begins with: blanks, a sign, digits with "." and an exponent.
double leadingNumber(const QString& item)
{
    qsizetype i = 0;
    const qsizetype n = item.size();
    while (i < n && item[i] == QLatin1Char(' '))
        ++i;
    const qsizetype start = i;
    if (i < n && (item[i] == QLatin1Char('+') || item[i] == QLatin1Char('-')))
        ++i;
    // Moves i past a run of digits and returns its length. The limit of 128 is needed because
    // isDigit also accepts digits of other scripts.
    auto digits = [&] {
        const qsizetype from = i;
        while (i < n && item[i].isDigit() && item[i].unicode() < 128)
            ++i;
        return i - from;
    };
    qsizetype count = digits();
    if (i < n && item[i] == QLatin1Char('.')) {
        ++i;
        count += digits();
    }
    // No digit before or after the point, as in "abc", "-" or ".", counts as 0.
    if (count == 0)
        return 0;
    // The number ends here unless a complete exponent follows: "12EUR" has an E without digits
    // after it, so end stays behind the 2 and the result is 12.
    qsizetype end = i;
    if (i < n && (item[i] == QLatin1Char('e') || item[i] == QLatin1Char('E'))) {
        ++i;
        if (i < n && (item[i] == QLatin1Char('+') || item[i] == QLatin1Char('-')))
            ++i;
        if (digits() > 0)
            end = i;
    }
    bool ok = false;
    // The scan stops at a comma, so "1,5" yields 1. A number too large for a double fails the
    // conversion and yields 0.
    const double v = item.mid(start, end - start).toDouble(&ok);
    return ok ? v : 0;
}

} // namespace

int RuleWriter::Conta(const QString& text, const QString& separators)
{
    return int(items(text, separators).size());
}

// Items that do not begin with a number add 0, so "3;x;4.5" split at ";" sums to 7.5.
long double RuleWriter::ContaSomma(const QString& text, const QString& separators)
{
    long double sum = 0;
    for (const QString& item : items(text, separators))
        sum += leadingNumber(item);
    return sum;
}

// Returns the extracted text whether or not it is written; with preview set the destination field
// is not even looked up. An empty result leaves that field as it was.
QString RuleWriter::WriteRegolaTestoMisto(
    const QString& origine, const QString& destinazione, const QString& parametri, bool preview)
{
    // The codec reads the two layouts; the members of the other layout keep their defaults.
    const auto p = ruleparams::decodedParams<ruleparams::MixedTextParams>(parametri);
    const int option = p.method;
    const bool counting = p.seriesLayout();
    const QString& separators = p.separator;
    const QString& cleaning = p.clean;
    const int n = counting ? 0 : p.length;
    const bool fromEnd = p.fromEnd;
    const QString& marker = p.after;
    const bool useDest = p.useDestination;
    const QString& destField = p.sourceField;
    const int serie = p.series;
    const QString& decimal = p.decimalSeparator;
    const bool firstOnly = p.firstSeriesOnly;
    const QString& ignored = p.ignored;
    const QString& must = p.contains;
    const QString& mustNot = p.notContains;
    const int lengthMode = p.lengthComparison;

    plat::DataSet* dest = wr::destination(*this);
    const plat::Field* source
        = useDest ? dest->FieldByName(destField) : wr::origin(*this)->FieldByName(origine);
    QString s = source->IsNull() ? QString() : source->AsString();
    // Reversing comes before the marker search, so the cut counts from the end: "AB-12" becomes
    // "21-BA", marker "-" leaves "BA", and the second reversal below returns "AB".
    if (fromEnd)
        s = engine::reversed(s);
    if (!marker.isEmpty()) {
        const qsizetype p = s.indexOf(marker);
        // A missing marker ends the rule with an empty result and no write, rather than going on
        // with the uncut text.
        if (p < 0)
            return QString();
        // The whole marker goes, not only its first character.
        s = s.mid(p + marker.size());
    }
    QString r;
    switch (option) {
    case 0:
        r = GetNumer(s, decimal);
        break;
    case 1:
        r = GetString(s);
        break;
    case 2:
        r = Get1Serie(s, decimal);
        break;
    case 3:
        r = Get2Serie(s, decimal);
        break;
    case 4:
        r = Get3Serie(s, decimal);
        break;
    case 5:
        r = GetSerieNum(s, n, decimal, lengthMode);
        break;
    case 6:
        r = GetSerieChar(s, n, must, mustNot, lengthMode);
        break;
    case 7:
        r = GetSerieCharNum(s, n, serie, 2, decimal, firstOnly, ignored, lengthMode, must, mustNot);
        break;
    case 8:
        r = GetSerieCharNum(s, n, serie, 3, decimal, firstOnly, ignored, lengthMode, must, mustNot);
        break;
    case 9:
        // Options 9 and 10 pass empty texts for the last two arguments, so the contains and
        // notContains settings have no effect on them.
        r = GetSerieCharNum(s, n, serie, 0, decimal, firstOnly, ignored, lengthMode, {}, {});
        break;
    case 10:
        r = GetSerieCharNum(s, n, serie, 1, decimal, firstOnly, ignored, lengthMode, {}, {});
        break;
    case 11:
        r = GetString(s, n, fromEnd, lengthMode);
        break;
    case 12:
        // "C:\dir\a.txt" has its last separator at 6, so the text from 7 on, "a.txt", remains.
        // Without a separator the start is 0 and the whole text stays.
        r = s.mid(lastPathSeparator(s) + 1);
        break;
    case 13:
        // The separator itself is kept, as in "C:\dir\". Without one the result is empty and
        // nothing is written.
        r = s.left(lastPathSeparator(s) + 1);
        break;
    case 14:
        r = Get1Serie1Car(serie, s, ignored);
        break;
    case 15:
        // A count of 0 becomes the text "0", which is not empty, so it is written unless the
        // cleaning removes it.
        r = QString::number(Conta(s, separators));
        break;
    case 16:
        r = plat::FloatToStr(double(ContaSomma(s, separators)));
        break;
    default:
        r = s;
        break;
    }
    if (fromEnd)
        r = engine::reversed(r);
    // Searching again after each removal also catches matches that a removal creates: cleaning
    // "ab" turns "aabb" into "ab" and then into nothing. Each pass shortens r, so the loop ends.
    if (!cleaning.isEmpty())
        while (r.contains(cleaning))
            r.remove(r.indexOf(cleaning), cleaning.size());
    if (!preview && !r.isEmpty())
        SetText(*dest->FieldByName(destinazione), r, 0);
    return r;
}
