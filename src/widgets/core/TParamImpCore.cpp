/*
 * Converts the delimited-text options between a keyed map and typed members, and validates them.
 * fromInputs starts from the design values and overwrites those whose key is present, toOutputs
 * writes the complete set back, and Check reports the first broken rule.
 */
#include "widgets/core/TParamImpCore.h"

#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"

using plat::txt;

namespace {

// The same constants serve reading and writing. They are map keys, so their spelling, odd as it is
// in the last one, has to match the other side exactly.
const char* const kFilter = "Edit3";
const char* const kTabKeyName = "VK_TAB";
const char* const kSeparator = "Edit1";
const char* const kDelimiter = "Edit2";
const char* const kNames = "1 riga nomi campi";
const char* const kLineFilter = "EFiltroCSV";
const char* const kContains = "oppure che contengono il testo";
const char* const kOptimize = "disabilita ottimizzazione";
const char* const kSize = "LS1";
const char* const kCorreggi = "Correggi il file con lo stesso num. di speratori";

QString key(const char* k)
{
    return QString::fromUtf8(k);
}

} // namespace

TParamImpCore TParamImpCore::fromInputs(const QVariantMap& in)
{
    TParamImpCore o;
    auto text = [&in](const char* k, QString& member) {
        const auto it = in.constFind(key(k));
        if (it != in.constEnd())
            member = it->toString();
    };
    auto flag = [&in](const char* k, bool& member) {
        const auto it = in.constFind(key(k));
        if (it != in.constEnd())
            member = it->toBool();
    };
    text(kFilter, o.TextFilter);
    // Read before the separator, because the next step depends on it.
    flag(kTabKeyName, o.Tab);
    // A TAB endpoint hands over no separator text: the box keeps its design text.
    if (!o.Tab)
        text(kSeparator, o.Separator);
    text(kDelimiter, o.Delimiter);
    flag(kNames, o.WithFieldNames);
    text(kLineFilter, o.LineFilter);
    flag(kContains, o.Contains);
    flag(kOptimize, o.DisableOptimize);
    if (const auto it = in.constFind(key(kSize)); it != in.constEnd())
        o.FieldSize = it->toInt();
    flag(kCorreggi, o.Correggi);
    return o;
}

QVariantMap TParamImpCore::toOutputs() const
{
    QVariantMap out;
    out.insert(key(kFilter), TextFilter);
    out.insert(key(kTabKeyName), Tab);
    // With Tab on, the map carries both the flag and a real TAB character, whatever Separator
    // still holds.
    out.insert(key(kSeparator), Tab ? QStringLiteral("\t") : Separator);
    out.insert(key(kDelimiter), Delimiter);
    out.insert(key(kNames), WithFieldNames);
    out.insert(key(kLineFilter), LineFilter);
    out.insert(key(kContains), Contains);
    out.insert(key(kOptimize), DisableOptimize);
    out.insert(key(kSize), FieldSize);
    out.insert(key(kCorreggi), Correggi);
    return out;
}

QString TParamImpCore::Check() const
{
    const QString separator = Tab ? QStringLiteral("\t") : Separator;
    // Exactly one character is required, so an empty separator fails here, which also means an
    // empty delimiter can never equal it further down.
    if (separator.size() != 1)
        return txt("TParamImp.Separator",
            "Il separatore dei campi deve essere un solo carattere, oppure VK_TAB");
    if (Delimiter.size() > 1)
        return txt("TParamImp.Delimiter",
            "Il delimitatore di testo deve essere un solo carattere, oppure vuoto");
    // An empty delimiter matches neither break and passes.
    for (const QString& mark : { separator, Delimiter })
        if (mark == QLatin1String("\r") || mark == QLatin1String("\n"))
            return txt("TParamImp.Break",
                "Separatore e delimitatore non possono essere un carattere di a capo");
    if (Delimiter == separator)
        return txt(
            "TParamImp.Same", "Separatore dei campi e delimitatore di testo devono differire");
    // Both limits are allowed: 50 and 4000 pass, 49 and 4001 do not. The size is checked even
    // while DisableOptimize is off.
    if (FieldSize < MinFieldSize || FieldSize > MaxFieldSize)
        return txt("TParamImp.Size", "La dimensione dei campi deve essere tra %1 e %2")
            .arg(MinFieldSize)
            .arg(MaxFieldSize);
    return {};
}
