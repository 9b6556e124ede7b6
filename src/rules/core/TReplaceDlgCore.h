#pragma once
// The text-transformation dialog ("Sostitusci") without its window: which pages a field
// offers, the kind each page makes, the page's entries turned into the rule through the
// kinds' codecs and back, and the words of the dialog's description line.
//
// A rule made from the lookup field list carries the lookup prefix (the table and the lookup
// group's link number); it is read back from what is stored, whatever the kind, so a rule of
// any page made from the lookup list edits as it was made.

#include "platform/rtl/Colors.h"
#include "project/core/TextRuleParams.h"
#include "project/core/tRegola.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace replacedlg {

// The pages in their order.
enum Page {
    pgReplace = 0, // "Sostitusci"
    pgDelete, // "Elimina"
    pgCut, // "Termina"
    pgExtract, // "Estrai da"
    pgPad, // "Aggiungi"
    pgFormat, // "Arrotondamento"
    pgCase, // "Converti"
    pgCount
};

// The list the dialog works on: the field it transforms, the other fields of that list, and
// for the lookup list the lookup table and link number.
struct Invoker {
    int tipoLista = 0; // 0 origin, 1 destination, 2 lookup
    QString field;
    QStringList fields; // the list's fields, in their order
    QString lookupTable;
    int link = 0;
    bool lookup() const { return tipoLista == 2; }
};

// Everything the pages hold, one codec value per page (their targets are set on building).
struct Entries {
    int page = pgDelete;
    ruleparams::ReplaceParams replace;
    ruleparams::DeleteCharsParams del;
    ruleparams::CutTextParams cut;
    ruleparams::ExtractBetweenParams extract;
    ruleparams::PadTextParams pad;
    ruleparams::FormatValueParams format;
    ruleparams::LetterCaseParams letterCase;
    bool operator==(const Entries&) const = default;
};

// The pages offered for a new rule on a field of category (0 text, 1 integer, 2 date, 3
// boolean, 5 decimal, 6 blob, 7 other).
QList<int> offeredPages(int category, bool disableOptimize);

// The kind the page makes from that list.
TTipoRegola kindOf(int page, bool fromLookup);
// The page of a kind; -1 for a kind the dialog does not make.
int pageOf(TTipoRegola kind);

// The rule of the active page: origin text the field, destination " ", link number the
// lookup list's for the lookup list.
tRegola build(const Entries& e, const Invoker& invoker, plat::TColor colour);
// The page and entries of a stored rule; invoker takes the rule's side and lookup prefix.
Entries load(const tRegola& rule, Invoker& invoker);

// The description line of the page: its base text ("#O#" or "#D#" for the field) and the
// texts of #L#, #L1#, #L2#. The pages without a sentence of their own keep base.
QString description(const Entries& e, bool onDestination, const QString& base);
void descriptionItems(const Entries& e, QString& l, QString& l1, QString& l2);

// The "Altre eliminazioni" controls shown for its index: the count, series, after and
// from-end boxes; and the first-series box.
bool deleteSeriesShown(int other);
bool deleteFirstOnlyShown(int other);

} // namespace replacedlg
