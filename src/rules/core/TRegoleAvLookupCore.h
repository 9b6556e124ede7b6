#pragma once
// The lookup page of the advanced rule dialog without its window: the tables a source
// offers, the fields of a lookup table (read without its rows), the compare length a choice
// of compare fields suggests, the checks before storing, and the page's entries turned into
// a lookup rule (17) or an accept-by-lookup rule (68) through the kinds' codecs, and back.

#include "platform/rtl/Colors.h"
#include "project/core/tRegola.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class TImportManager;

namespace regoleav {

// Where the lookup table lives: the origin endpoint, the destination endpoint or the
// project's auxiliary tables.
enum LookupSource { lsOrigin = 0, lsDestination = 1, lsAuxiliary = 2 };

// A list box of the page as the user left it: its items in list order, the rows selected
// and the current row (-1 none).
struct ListChoice {
    QStringList items;
    QList<int> selected;
    int current = -1;
    bool operator==(const ListChoice&) const = default;
};
// The fields a list names in a rule: with several rows selected those rows in list order,
// otherwise the current row (nothing when there is none).
QStringList chosenFields(const ListChoice& list);

// A field of a lookup table: its name, its category (as ProjectLink::GetTipoCampo gives it)
// and its size.
struct LookupField {
    QString name;
    int category = 0;
    int size = 0;
};

// The tables of the source whose name contains filter (letter case ignored), sorted.
QStringList lookupTables(const TImportManager& pm, int source, const QString& filter);

// The fields of a lookup table, in the table's order. A database table is read with no rows
// through "SELECT * FROM <name> WHERE 1 = 0", the listed name quoted part by part; a file
// of an endpoint's folder is read only when it lies inside that folder; a delimited file only
// on the origin side. Empty when nothing could be read; error then says why when the reading
// failed (a missing file or an unknown auxiliary table is no error).
QList<LookupField> lookupTableFields(
    TImportManager& pm, int source, const QString& table, QString* error = nullptr);

// The compare length the choice suggests: the size of the current compare field when at
// most one is selected, else the largest size of the selected text fields; nullopt when the
// current field is not a text field of the table.
std::optional<int> suggestedCompareLength(
    const QList<LookupField>& fields, const ListChoice& compare);

// Everything the lookup page holds.
struct LookupEntries {
    bool accept = false; // the sub-page "Accetta se presente": kind 68
    int acceptWhen = 0; // 0 when the lookup finds a record, 1 when it does not
    int source = lsOrigin;
    QString table;
    ListChoice compare; // the lookup table's compare fields
    QString resultField;
    bool searchWithDestination = false;
    ListChoice destination; // the destination fields searched with
    QString compareLength = QStringLiteral("0");
    bool discardWhenNotFound = false;
    bool trim = true;
    QString condition; // the run condition: an origin field, ";", a value; empty for none
    QStringList terminators; // the seven boxes
    int link = 0; // as stored (building takes the link number apart)
    bool operator==(const LookupEntries&) const = default;
};

// Why the rule cannot be stored ("Dati regola incompleti", "Numero campi ricerca diverso
// da numero campi valori"); empty when it can. origin is the main window's origin list.
QString checkLookup(const LookupEntries& e, const ListChoice& origin);

// The rule (kind 17 or 68): origin text the chosen origin fields, destination the current
// destination field, link the rule's link number.
tRegola buildLookup(const LookupEntries& e, const ListChoice& origin,
    const QString& destinationField, int link, plat::TColor colour);

// The entries of a stored rule of kind 17 or 68; compare and destination name only the
// stored fields (the window selects them among its items). The origin fields of the rule
// are given back in originFields.
LookupEntries loadLookup(const tRegola& rule, QStringList* originFields = nullptr);

// The run condition split into its origin field and its value.
void splitCondition(const QString& condition, QString& field, QString& value);
QString joinCondition(const QString& field, const QString& value);

} // namespace regoleav
