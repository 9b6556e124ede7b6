/*
 * Turns a rule's joined origin into a list of fields with one separator, lets the user change it
 * and stores the answer. edit drives the work: it finds the rule in MapRegole, read splits the
 * origin with namesField telling fields from plain text, and putOptions fills the dialog's input.
 * Once the dialog is confirmed, write and optionsOf build the texts handed to UpdateRegola. An
 * unknown rule number or a cancelled dialog returns before that call.
 */
#include "project/core/JoinedRuleEdit.h"

#include "endpoints/core/TImporter.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/TextMarks.h"
#include "platform/rtl/Tokens.h"
#include "platform/ui/Ui.h"
#include "project/core/LoadRuleParams.h"
#include "project/core/TImportManager.h"

namespace joinedrule {

namespace {

constexpr QChar kJoin = plat::marks::JoinMark;
const QString kDest = QStringLiteral("dest.(");

bool hasField(TImporter* side, const QString& name)
{
    // No importer, or no data set below, gives false: read then takes the piece for plain text.
    if (!side || name.isEmpty())
        return false;
    bool memory = false;
    plat::DataSet* ds = side->GetDB(memory);
    return ds && ds->FindField(name);
}

} // namespace

Joined read(const QString& origine, const std::function<bool(const QString&)>& namesField)
{
    Joined j;
    if (!origine.contains(kJoin)) {
        j.items << origine;
        j.single = true;
        return j;
    }
    const QStringList pieces = ruleparams::JoinedOrigin::decode(origine).parts;
    // Fields stand at even places and separators at odd ones, so the count must be odd. A, -, B,
    // -, C gives three items and "-"; with A, -, B, +, C place 3 differs from place 1 and all five
    // pieces become items.
    bool alternating = pieces.size() >= 3 && pieces.size() % 2 == 1;
    for (qsizetype i = 1; alternating && i < pieces.size(); i += 2)
        alternating = pieces[i] == pieces[1];
    // Three fields A, B, C also pass the test of places; asking whether B is a field keeps it from
    // becoming the separator.
    if (alternating && !namesField(pieces[1])) {
        j.separator = pieces[1];
        for (qsizetype i = 0; i < pieces.size(); i += 2)
            j.items << pieces[i];
    } else {
        j.items = pieces;
    }
    return j;
}

// A and B with "-" become A, -, B, each ended by kJoin. A lone item gets its mark too, so read
// later treats it as joined, not single.
QString write(const QStringList& items, const QString& separator)
{
    QString out;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0 && !separator.isEmpty())
            out += separator + kJoin;
        out += items[i] + kJoin;
    }
    return out;
}

bool namesField(const TImportManager& pm, const QString& piece)
{
    // "dest.(X)" has 8 characters, 6 of them the prefix, so mid takes 8 - 6 - 1 = 1 character.
    // "dest.()" leaves an empty name, which hasField refuses.
    if (piece.startsWith(kDest) && piece.endsWith(u')'))
        return hasField(
            pm.GetImporterDest(), piece.mid(kDest.size(), piece.size() - kDest.size() - 1));
    return hasField(pm.GetImporterOrg(), piece);
}

bool edit(TImportManager& pm, int numero)
{
    auto it = pm.MapRegole.find(numero);
    if (it == pm.MapRegole.end())
        return false;
    // A copy: the old texts stay at hand even if the map entry changes while the dialog is open.
    const tRegola rule = it->second;
    const Joined j = read(rule.Origine, [&pm](const QString& p) { return namesField(pm, p); });
    ruleparams::CopyFieldsParams preset;
    // " " alone is the rule-add command's text: no option of the dialog is restored from it.
    if (rule.Parametri != QStringLiteral(" "))
        preset = ruleparams::CopyFieldsParams::decode(rule.Parametri);
    // A blank format is shown as empty; optionsOf turns an empty one back into a blank.
    if (preset.format.trimmed().isEmpty())
        preset.format.clear();
    QVariantMap in {
        { QStringLiteral("manager"), QVariant::fromValue<QObject*>(&pm) },
        { QStringLiteral("items"), j.items },
        { QStringLiteral("separator"), j.separator },
        { QStringLiteral("single"), j.single },
    };
    putOptions(in, preset);
    const plat::Ui::DialogResult answer
        = plat::Ui::instance().runDialog(QStringLiteral("TSeparator_DLG"), in);
    if (!answer.accepted)
        return false;
    const QVariantMap& out = answer.outputs;
    QString origine = rule.Origine;
    if (!j.single) {
        const QStringList items = out.value(QStringLiteral("items"), j.items).toStringList();
        // An emptied list leaves the rule's fields as they were.
        if (!items.isEmpty())
            origine = write(items, out.value(QStringLiteral("separator"), j.separator).toString());
    }
    return pm.UpdateRegola(
               numero, rule.Tipo, origine, rule.Destinazione, optionsOf(out).encode(), rule.Colore)
        > 0;
}

void putOptions(QVariantMap& in, const ruleparams::CopyFieldsParams& p)
{
    in.insert(QStringLiteral("format"), p.format);
    in.insert(QStringLiteral("trim"), p.trim);
    in.insert(QStringLiteral("onlyIfEmpty"), p.onlyIfEmpty);
    in.insert(QStringLiteral("swap"), p.swap);
    in.insert(QStringLiteral("ignoreOnUpdate"), p.ignoreOnUpdate);
    in.insert(QStringLiteral("append"), p.append);
    in.insert(QStringLiteral("prepend"), p.prepend);
}

ruleparams::CopyFieldsParams optionsOf(const QVariantMap& out)
{
    ruleparams::CopyFieldsParams p;
    p.format = out.value(QStringLiteral("format")).toString();
    // Left empty, the format would be encoded as "0", the mark for none.
    if (p.format.isEmpty())
        p.format = QStringLiteral(" ");
    p.trim = out.value(QStringLiteral("trim")).toBool();
    p.onlyIfEmpty = out.value(QStringLiteral("onlyIfEmpty")).toBool();
    p.swap = out.value(QStringLiteral("swap")).toBool();
    p.ignoreOnUpdate = out.value(QStringLiteral("ignoreOnUpdate")).toBool();
    p.append = out.value(QStringLiteral("append")).toBool();
    p.prepend = out.value(QStringLiteral("prepend")).toBool();
    return p;
}

} // namespace joinedrule
