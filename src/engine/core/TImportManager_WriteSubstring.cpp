// The substring rule (kind 16): the part of an origin text between a start and an end
// delimiter, each given as up to seven alternatives.

#include "engine/core/SerieText.h"
#include "engine/core/WriterParams.h"
#include "engine/core/WriterRecord.h"
#include "project/core/TImportManager.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/StringUtils.h"
#include "platform/rtl/TextMarks.h"

namespace wp = writerparams;
namespace wr = writerrecord;

namespace {

constexpr int MaxAlternatives = 7;

// The alternatives of a delimiter token (each followed by U+0003), at most seven.
QStringList alternatives(const QString& token)
{
    QStringList list = token.split(plat::marks::LineBreak);
    while (list.size() > MaxAlternatives)
        list.removeLast();
    return list;
}

bool noDelimiter(const QString& token)
{
    return token.isEmpty() || token == QString(wp::Empty);
}

} // namespace

QString TImportManager::WriteRegolaSottoStringa(
    const QString& origine, const QString& destinazione, const QString& parametri, bool preview)
{
    const plat::Field* source = wr::origin(*this)->FieldByName(origine);
    if (source->IsNull() || source->AsString().isEmpty())
        return QString();
    const QString text = source->AsString();
    const QStringList t = wp::tokens(parametri);
    const QString startToken = wp::at(t, 1);
    const QString endToken = wp::at(t, 2);
    const bool caseSensitive = wp::flag(t, 3);
    const int notFound = wp::number(t, 4);
    const int condition = wp::number(t, 5);
    const int further = wp::has(t, 6) ? wp::number(t, 6) : 0;
    const bool trim = wp::has(t, 6) && wp::flag(t, 7);

    if ((condition == 1 && !SoloNumeri(text)) || (condition == 2 && !SoloCaratteri(text)))
        return QString();

    auto write = [&](const QString& value) {
        if (!preview)
            wr::assignText(*this, *wr::destination(*this)->FieldByName(destinazione), value);
        return value;
    };

    int s = 0;
    if (noDelimiter(startToken)) {
        s = 1;
    } else {
        for (const QString& alt : alternatives(startToken)) {
            if (alt.isEmpty())
                continue;
            int len = 0;
            const int p = GetPos(text, alt, caseSensitive, len, 0);
            if (p > 0) {
                s = p + len;
                break;
            }
        }
    }
    int e = 0;
    if (s >= 1) {
        if (noDelimiter(endToken)) {
            e = int(text.size()) + 1;
        } else {
            for (const QString& alt : alternatives(endToken)) {
                if (alt.isEmpty())
                    continue;
                int len = 0;
                // From the first character after the start delimiter on, that one included,
                // so that an end delimiter right after the start gives an empty extract.
                const int p = GetPos(text, alt, caseSensitive, len, s - 1);
                if (p >= 1) {
                    e = p;
                    break;
                }
            }
        }
    }
    if (s >= 1 && e >= 1) {
        QString extract = e > s ? text.mid(s - 1, e - s) : QString();
        switch (further) {
        case 1:
            extract = GetNumer(extract, QString());
            break;
        case 2:
            extract = GetString(extract);
            break;
        case 3:
            extract = GetStringNumber(extract);
            break;
        default:
            break;
        }
        return write(trim ? plat::Trim(extract) : plat::TrimRight(extract));
    }
    if (notFound == 1)
        return write(trim ? plat::Trim(text) : text);
    if (notFound == 2 && s >= 1) {
        const QString rest = text.mid(s - 1);
        return write(trim ? plat::Trim(rest) : rest);
    }
    return QString();
}
