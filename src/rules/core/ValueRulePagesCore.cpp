/*
 * Holds the decisions behind the value rules' pages: which options a mixed-text method uses, how
 * page choices map to stored modes, and how typed entries become codec parameters. The functions
 * are independent of each other, except that fixedValue stores exactly what fixedShownValue
 * returns. They keep no page state, so the caller passes in the current entries each time and
 * applies the result to its controls.
 */
#include "rules/core/ValueRulePagesCore.h"

#include "platform/rtl/DateTimeUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"

#include <QRegularExpression>

namespace valuepages {

// The position in this list is the method number that mixedTextView tests, so inserting or
// reordering a line would shift the options of every later method.
QStringList mixedTextMethods()
{
    return {
        plat::txt("RAV_Misto0", "Estrai solo i numeri partendo da inizio"),
        plat::txt("RAV_Misto1", "Estrai solo i caratteri partendo da inizio"),
        plat::txt("RAV_Misto2", "Estrai la 1 sequenza di numeri"),
        plat::txt("RAV_Misto3", "Estrai la 2 sequenza di numeri"),
        plat::txt("RAV_Misto4", "Estrai la 3 sequenza di numeri"),
        plat::txt("RAV_Misto5", "Estrai la prima serie di numeri composta da n.. numeri"),
        plat::txt("RAV_Misto6", "Estrai la prima serie composta da n.. caratteri"),
        plat::txt("RAV_Misto7", "Estrai la N.. serie composta da n.. caratteri e numeri"),
        plat::txt(
            "RAV_Misto8", "Estrai la N.. serie composta da n.. caratteri o numeri (indifferente)"),
        plat::txt("RAV_Misto9", "Estrai la N.. serie composta da n.. caratteri"),
        plat::txt("RAV_Misto10", "Estrai la N.. serie composta da n.. numeri"),
        plat::txt("RAV_Misto11",
            "Estrai solo i caratteri partendo da inizio ed elimina gli ultimi N.caratteri"),
        plat::txt("RAV_Misto12", "Estrai il nome di un file da un percorso"),
        plat::txt("RAV_Misto13", "Estrai il path da un nome di file con path"),
        plat::txt(
            "RAV_Misto14", "Estrai la prima serie di caratteri dopo la n.. sequenza di numeri"),
        plat::txt("RAV_Misto15", "Conta elementi separati da.."),
        plat::txt("RAV_Misto16", "Somma numeri separati da.."),
    };
}

// Method 7 with series 1 and length "3" uses everything except the separator; with length "0" it
// loses only the comparison. Methods 15 and 16 use the separator alone, while 0, 1, 3 and 4 use no
// option.
MixedTextView mixedTextView(int method, int seriesNumber, const QString& length)
{
    MixedTextView v;
    v.seriesNumber = method == 7 || method == 8 || method == 9 || method == 10 || method == 14;
    // Offered only while the series asked for is the first, so the view has to be computed again
    // when the series number changes.
    v.firstSeriesOnly = v.seriesNumber && seriesNumber == 1;
    v.length = method > 4 && method <= 14;
    v.contains = method == 6 || method == 7 || method == 8;
    // The comparison says how the length compares, so it goes with a length other than 0.
    v.lengthComparison = v.contains && length.trimmed() != QLatin1String("0");
    v.ignored
        = method == 2 || method == 7 || method == 8 || method == 9 || method == 11 || method == 14;
    v.separator = method > 14;
    return v;
}

// Only a blank entry is replaced. Other text is returned as typed, with any surrounding spaces,
// which is why mixedTextView trims before comparing.
QString mixedTextLength(const QString& typed)
{
    return typed.trimmed().isEmpty() ? QStringLiteral("0") : typed;
}

// The page lists upper case first while the stored mode for it is 1, so 0 and 1 change places. Any
// other choice gives 2.
int conversionMode(int choice)
{
    switch (choice) {
    case 0:
        return 1;
    case 1:
        return 0;
    default:
        return 2;
    }
}

// Undoes conversionMode for 0, 1 and 2. An unknown stored mode shows as choice 2, and would become
// mode 2 if converted back.
int conversionChoice(int mode)
{
    switch (mode) {
    case 0:
        return 1;
    case 1:
        return 0;
    default:
        return 2;
    }
}

// The first box decides: "a", empty, "b" gives "a" and "b", whereas empty, "b" gives nothing. The
// list is tested for emptiness before first() is called, which requires at least one element.
QStringList markerAlternatives(const QStringList& boxes)
{
    if (boxes.isEmpty() || boxes.first().isEmpty())
        return {};
    QStringList out;
    for (const QString& b : boxes)
        if (!b.isEmpty())
            out << b;
    return out;
}

ruleparams::AutoIncrementParams autoIncrement(
    const QString& start, bool continueFromLast, bool onlyIfEmpty)
{
    ruleparams::AutoIncrementParams p;
    p.start = continueFromLast ? QStringLiteral("1") : start;
    p.continueFromLast = continueFromLast;
    p.onlyIfEmpty = onlyIfEmpty;
    return p;
}

// A blank name is stored as a single space, and counterVariable turns any blank origin back into
// an empty name. Other names pass both ways untrimmed.
QString counterOrigin(const QString& variable)
{
    return variable.trimmed().isEmpty() ? QStringLiteral(" ") : variable;
}

QString counterVariable(const QString& origin)
{
    return origin.trimmed().isEmpty() ? QString() : origin;
}

// Suited to checking while typing: the empty text and a lone "-" pass, so a match does not promise
// a number. "-5" passes; "+5" and "5-" do not.
bool isStepText(const QString& text)
{
    static const QRegularExpression step(QStringLiteral("^-?[0-9]*$"));
    return step.match(text).hasMatch();
}

// Integer and decimal share the number box; every category without a case, boolean included, gets
// the text box.
FixedPanel fixedPanel(int category)
{
    switch (category) {
    case 1:
    case 5:
        return FixedPanel::Number;
    case 2:
        return FixedPanel::Date;
    default:
        return FixedPanel::Text;
    }
}

// An invalid date, such as the default QDate, gives an empty string. Number and text are returned
// as typed, without any check.
QString fixedShownValue(const FixedEntries& e, const plat::FormatSettings& storage)
{
    switch (e.panel) {
    case FixedPanel::Number:
        return e.number;
    case FixedPanel::Date:
        return e.date.isValid() ? plat::DateToStr(e.date, storage) : QString();
    case FixedPanel::Text:
    default:
        return e.text;
    }
}

ruleparams::FixedValueParams fixedValue(const FixedEntries& e, const plat::FormatSettings& storage)
{
    ruleparams::FixedValueParams p;
    p.value = fixedShownValue(e, storage);
    p.onlyIfEmpty = e.onlyIfEmpty;
    // The option is reset outside the date panel so that a choice left over from a date field is
    // not stored with a text or number. On the date panel the box's date is stored whichever
    // option is chosen.
    p.option = e.panel == FixedPanel::Date ? e.option : 0;
    return p;
}

} // namespace valuepages
