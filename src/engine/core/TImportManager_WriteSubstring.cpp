// The substring rule (kind 16): the part of an origin text between a start and an end
// delimiter, each given as up to seven alternatives.

#include "engine/core/RuleWriter.h"
#include "engine/core/SerieText.h"
#include "engine/core/WriterRecord.h"
#include "project/core/DecodedParams.h"
#include "project/core/TImportManager.h"

#include "project/core/ValueRuleParams.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/StringUtils.h"

namespace wr = writerrecord;

namespace {

constexpr int MaxAlternatives = 7;

// The alternatives of a delimiter, at most seven; none for the start or end of the text.
QStringList alternatives(QStringList list)
{
    while (list.size() > MaxAlternatives)
        list.removeLast();
    return list;
}

} // namespace

QString RuleWriter::WriteRegolaSottoStringa(
    const QString& origine, const QString& destinazione, const QString& parametri, bool preview)
{
    const plat::Field* source = wr::origin(*this)->FieldByName(origine);
    if (source->IsNull() || source->AsString().isEmpty())
        return QString();
    const QString text = source->AsString();
    const auto p = ruleparams::decodedParams<ruleparams::SubstringParams>(parametri);
    const QStringList starts = alternatives(p.start);
    const QStringList ends = alternatives(p.end);
    const bool caseSensitive = p.caseSensitive;
    const int notFound = p.notFound;
    const int condition = p.condition;
    const int further = p.extraAction;
    const bool trim = p.trim;

    if ((condition == 1 && !pm.SoloNumeri(text)) || (condition == 2 && !pm.SoloCaratteri(text)))
        return QString();

    auto write = [&](const QString& value) {
        if (!preview)
            wr::assignText(*this, *wr::destination(*this)->FieldByName(destinazione), value);
        return value;
    };

    int s = 0;
    if (starts.isEmpty()) {
        s = 1;
    } else {
        for (const QString& alt : starts) {
            int len = 0;
            const int at = GetPos(text, alt, caseSensitive, len, 0);
            if (at > 0) {
                s = at + len;
                break;
            }
        }
    }
    int e = 0;
    if (s >= 1) {
        if (ends.isEmpty()) {
            e = int(text.size()) + 1;
        } else {
            for (const QString& alt : ends) {
                int len = 0;
                // From the first character after the start delimiter on, that one included,
                // so that an end delimiter right after the start gives an empty extract.
                const int at = GetPos(text, alt, caseSensitive, len, s - 1);
                if (at >= 1) {
                    e = at;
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
