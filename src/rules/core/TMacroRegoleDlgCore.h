#pragma once
// The macro-rule dialog without its window: which page builds which kind, the items of the
// general list, each page's entries turned into its rule (through the kind's parameter codec)
// and back, the checks a rule must pass before it is stored, the storing itself and the
// sentence that tells the user what the rule will do.
//
// Storing follows three rules: an edit rewrites the rule the dialog was opened for (by its
// running number, whatever the rule list has selected); the project is marked modified only
// when a rule was stored; a second rule of a kind a phase holds once is refused with a reason.

#include "platform/rtl/Colors.h"
#include "project/core/tRegola.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class TImportManager;

namespace macroregole {

// The pages, by position.
enum Page {
    General = 0,
    DuplicateCheck,
    DeleteDuplicates,
    Formats,
    Filters,
    KeyUpdate,
    Json,
    Numbers,
    StartQuery,
    EndQuery,
    BeforePost,
    AfterPost,
    Script,
    Variable,
    PageCount
};

// The page of a kind the dialog loads; -1 for any other kind.
int pageOfKind(TTipoRegola kind);
// The kind a page other than the general one builds.
TTipoRegola kindOfPage(int page);

// One item of the general list.
struct GeneralItem {
    const char* id; // translation identifier
    const char* italian; // caption
    TTipoRegola kind;
};
const QList<GeneralItem>& generalItems();
QString generalCaption(int index);
// The general-list index of a kind; -1 when the list has none.
int generalIndexOfKind(TTipoRegola kind);

// What a build gives: the rule, or the reason it was refused.
struct Built {
    std::optional<tRegola> rule;
    // The rule is a plain macro rule (caption as origin), added through AddMacroRegola.
    bool macro = false;
    QString refusal;
};

// ---- The general page ----

struct GeneralEntries {
    int index = -1; // the selected item; -1 none
    QString counterField; // kind 3
    QString counterStart = QStringLiteral("1");
    QString csvFile; // kind 62
    bool csvBesideOrigin = false;
    QStringList repeatFields; // kind 71, in list order
    bool operator==(const GeneralEntries&) const = default;
};
Built buildGeneral(const GeneralEntries& e);
// The entries of a stored rule of kind 3, 62 or 71 (the other entries as given).
GeneralEntries loadGeneral(const tRegola& rule, GeneralEntries base = {});

// ---- Duplicates, formats, filters, numbers ----

struct DuplicateEntries {
    QString originField;
    QString destinationField;
    QString compareChars = QStringLiteral("0");
    bool trim = false;
    bool operator==(const DuplicateEntries&) const = default;
};
Built buildDuplicateCheck(const DuplicateEntries& e);
DuplicateEntries loadDuplicateCheck(const tRegola& rule);
Built buildDeleteDuplicates(const QString& field);

// The format and filter pages build their kinds straight from the codec's struct.
Built buildFormats(const QStringList& eight);
QStringList loadFormats(const tRegola& rule);
Built buildFilter(const QString& filter);
QString loadFilter(const tRegola& rule);
Built buildNumbers(const QString& separator);
QString loadNumbers(const tRegola& rule);

// ---- Key update ----

struct KeyUpdateEntries {
    QStringList originKeys;
    QStringList destinationKeys;
    QStringList links; // alternative links, "A;B -> X;Y"
    int mode = 0; // 0 update, 1 only empty fields, 2 ignore, 3 delete
    bool append = false;
    bool originLoop = false;
    bool substring = false;
    QString changedFields; // destination fields joined by ";"
    bool operator==(const KeyUpdateEntries&) const = default;
};
// "A;B -> X;Y"; empty when both lists are empty.
QString linkLine(const QStringList& origin, const QStringList& destination);
Built buildKeyUpdate(const KeyUpdateEntries& e);
KeyUpdateEntries loadKeyUpdate(const tRegola& rule);
// The "add when missing" option is offered only below "delete"; changed fields only for
// the two update modes.
bool appendOffered(int mode);
bool changedFieldsOffered(int mode);
// The changed-fields text of the ticked items, and the items that a text ticks.
QString joinChangedFields(const QStringList& ticked);
bool changedFieldTicked(const QString& changedFields, const QString& field);

// ---- JSON output and FTP upload ----

struct JsonEntries {
    bool indented = false;
    int format = 0; // 0 array, 1 dataset
    QString host = QStringLiteral("ftp.*****");
    QString user;
    QString folder = QStringLiteral("/web/*****/");
    // What the user typed; empty keeps the stored password (a password field is never filled
    // with a stored secret).
    QString password;
    QString storedPassword; // the sealed text of the rule being edited
    bool publish = false;
    bool operator==(const JsonEntries&) const = default;
};
// seal protects a typed password through the project's secrets hook (CriptaRiga).
Built buildJson(const JsonEntries& e, const std::function<QString(const QString&)>& seal);
// The entries of a stored rule: the password entry stays empty, the sealed text is kept.
JsonEntries loadJson(const tRegola& rule);

// ---- Queries, script and variable ----

struct QueryEntries {
    QString text; // the memo's text, lines separated by "\n"
    bool side = true; // the page's side box
    bool threads = true; // kinds 43 and 44
    QString variable; // kind 73: the variable's name
    bool operator==(const QueryEntries&) const = default;
};
// page: StartQuery, EndQuery, BeforePost, AfterPost, Script or Variable.
Built buildQuery(int page, const QueryEntries& e);
QueryEntries loadQuery(const tRegola& rule);
// The memo text of a stored statement, and the stored statement of a memo text.
QString memoText(const QString& stored);
QString storedText(const QString& memo);

// ---- Storing and the summary ----

// Stores the rule with the colour: with editNumber above 0 it rewrites that rule, otherwise
// it adds one (a macro rule through AddMacroRegola). The running number; 0 with the reason
// in refusal when nothing was stored. Only a stored rule marks the project modified.
int store(
    TImportManager& pm, int editNumber, const Built& built, plat::TColor colour, QString& refusal);

// What the rule will do, in words. Rules that delete, rename or move the origin file, or
// write a file, name the file and where it goes, as the run finds them.
struct OriginPaths {
    QString file; // the origin's table file; empty when the origin is not a file
    QString database; // the origin's database file (the CSV beside it); empty when none
    QString moved; // the folder the move-origin rule moves files to
};
QString summary(const tRegola& rule, const OriginPaths& paths);

} // namespace macroregole
