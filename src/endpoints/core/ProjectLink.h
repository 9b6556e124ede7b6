#pragma once
// What an endpoint uses of its project (TImportManager). The project library sits above the
// endpoints, so an endpoint reaches its project through this interface, which TImportManager
// implements; TImportManager::SetImporter binds it to both endpoints. An endpoint whose
// ImportManager is null works without a project: each use is then skipped.
//
// The pure text and type helpers of the project are static here, so that endpoints and the
// project share one implementation (TImportManager::LimitRecord is this LimitRecord).

#include "platform/db/SqlIdentifier.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <map>

namespace plat {
class DataSet;
class Field;
class MemTable;
struct FormatSettings;
enum class FieldType : unsigned char;
} // namespace plat

class TFDBatchMoveMappingItemQV;
class TImporter;
class TMemoReport;

// The project state.
enum TStateProject {
    spNone = 0, // no project
    spNew = 1, // new, never saved
    spOpened = 2, // opened, unchanged
    spSaved = 3, // saved
    spModified = 4, // modified
};

class ProjectLink {
public:
    virtual ~ProjectLink();

    virtual TStateProject GetStato() const = 0;
    // Stores the state and raises the project's OnStateChange.
    virtual void SetStato(TStateProject value) = 0;

    // One stored line protected, and back: DeCriptaRiga(CriptaRiga(x)) == x for every
    // line; an empty line stays empty. Neither throws.
    virtual QString CriptaRiga(const QString& line) = 0;
    virtual QString DeCriptaRiga(const QString& line) = 0;

    // The project variables, name → stored value, in ascending name order. The value used
    // for a substitution is the stored value up to its first ";".
    virtual const std::map<QString, QString>& GetMapVarSost() const = 0;
    // text with each variable's name replaced by its value wherever it stands as a whole
    // name (IndexOfVarName), in name order.
    virtual QString FixVarSost(const QString& text) const = 0;

    // True while the project runs an import without a user: no questions, no message
    // boxes, and the endpoints leave their field lists alone.
    virtual bool Importazione_hide() const = 0;
    // True when somebody can be asked: not a hidden run, and (in the project) not a run by
    // name, a run-list entry or the service. Questions of a run that may not ask are never
    // put, not even to a port that would answer them.
    virtual bool MayAsk() const { return !Importazione_hide(); }
    // The run log; may be null.
    virtual TMemoReport* GetMemoInfo() const = 0;
    virtual TImporter* GetImporterOrg() const = 0;
    virtual TImporter* GetImporterDest() const = 0;

    // ---- Services whose project side arrives with later parts of the project ----
    // Until the project overrides them they answer as a project without that part would.

    // The record-layout template the project holds; empty when none.
    virtual QString GetTracciatoTemplate() const { return {}; }
    // Asks the user to repair a database path (side 0 origin, 1 destination) and stores
    // the new path into the active phase; true when a valid new path was confirmed.
    virtual bool EditPath(int side, const QString& message, const QString& path);
    // Positions the saved queries on the phase's analysis and, with show, opens it; true
    // when the phase has an analysis rule.
    virtual bool CheckAnalisi(bool show);
    // Opens an update of the rule list and empties it without marking the project
    // modified; the caller that loads the phase's rules next closes the update.
    virtual void BeginClearRules() { }
    // The name of the running phase (the current phase record's NAME), for log lines.
    virtual QString CurrentPhaseName() const { return {}; }
    // The separators and date forms the current phase's rules give its origin's texts (the
    // formats and decimal-separator rules), put into out; false when no rule gives any, and
    // the origin's texts are read by the program's settings.
    virtual bool OriginFormats(plat::FormatSettings& out) const
    {
        Q_UNUSED(out);
        return false;
    }
    // The value of an origin field after the value-changing sub-rules linked to the rule of
    // a batch mapping item (replace, delete, terminate, extract text, ...); unchanged when
    // the item's rule is not on that field. Until the batch engine is there: unchanged.
    virtual QVariant CheckSubRegoleOrg(
        TFDBatchMoveMappingItemQV* item, const QVariant& value, const QString& originField);
    // The caption of the project's start button (Avvio), set when a destination is opened.
    virtual void SetAvvioCaption(const QString& caption) { Q_UNUSED(caption); }
    // The project's hidden-field rule applied to both endpoints (after a remote open).
    virtual void CheckHideShowFields() { }
    // The phase's REST-profile rule holds profile on imp's side (the first such rule
    // rewritten, its other side kept, or a new one); false without a project.
    virtual bool KeepRestProfileRule(TImporter* imp, const QString& profile)
    {
        Q_UNUSED(imp);
        Q_UNUSED(profile);
        return false;
    }
    // Writes every field of dataSet as a JSON array (ExportTableToJSONArray with formatting
    // and no field selection) to fileName, without opening it for the user; throws on
    // failure. The endpoint gives a scratch file and moves it over the destination itself.
    // Until the project provides it, a JSON destination cannot be saved.
    virtual void WriteTableJSONArray(plat::DataSet* dataSet, const QString& fileName);

    // The project's variable-assignment rules (kind 73) in rule order: the rule's origin
    // text and its first parameter token (multi-line text kept as one line, U+0003 between
    // lines). A later rule of the same name overrides an earlier one where both are used.
    virtual QList<QPair<QString, QString>> ScriptVariables() const { return {}; }

    // The project's saved queries (the query table, one record per query, field "NAME");
    // null when the project has none.
    virtual plat::MemTable* GetSavedQueries() const { return nullptr; }

    // The value the project holds for a query parameter (its parameter values and its
    // query-parameter rules); confirm is set when the rule asks for a confirmation before the
    // run. False when the project has no value for the name.
    virtual bool GetParamQuery(const QString& name, QVariant& value, bool& confirm) const
    {
        Q_UNUSED(name);
        Q_UNUSED(value);
        Q_UNUSED(confirm);
        return false;
    }

    // True when path, with the project variables substituted, names an existing folder or
    // file.
    bool CheckValidDatabase(const QString& path) const;

    // The value a project variable substitutes: its stored value up to the first ";".
    static QString VarValue(const QString& stored);
    // Where name first stands in text at or after from as a whole name, -1 when nowhere
    // (case-sensitive). A name that begins (ends) with a letter, a digit or "_" is not found
    // right behind (before) another of those, so that "A" is not found inside "AB" nor "ID"
    // inside "ID_CLIENTE"; a name written between marks of its own ("%ANNO%") is found
    // anywhere. An empty name is found nowhere.
    static qsizetype IndexOfVarName(const QString& text, const QString& name, qsizetype from = 0);
    // text with every whole-name occurrence of name replaced by value, searching on behind
    // each inserted value.
    static QString ReplaceVarName(const QString& text, const QString& name, const QString& value);

    // With toOneLine every CR LF becomes U+0003; without it every U+0003 becomes CR LF. A
    // lone CR or LF is not changed.
    static QString FixQueryText(const QString& text, bool toOneLine);
    // The SELECT text with a condition that selects no row, so that only its fields arrive:
    // "WHERE (1 = -1) AND (old condition)" in each SELECT of its outermost level (each
    // SELECT of a UNION); a SELECT without WHERE gets "WHERE (1 = -1)" before its GROUP BY,
    // HAVING, ORDER BY, LIMIT or the UNION that follows it, else at its end. Keywords are
    // found ignoring case, outside literals, quoted names, comments and subqueries; the text
    // keeps its case. A text that is no SELECT gets " WHERE (1 = -1)" behind it.
    static QString ChangeQueryToOpenOnlyField(
        const QString& sql, const plat::SqlSyntax& syntax = plat::SqlSyntax());
    // The statement with a row-limit clause (TImporter::AsLimit) put where position says,
    // at the statement's outermost level: 1 at the head of its SELECT ("FIRST n" before a
    // DISTINCT, "TOP n" behind it), 2 as a condition combined with its WHERE
    // ("WHERE (old) AND (clause)"), 3 behind its code (before an OFFSET or FOR UPDATE);
    // other positions leave it unchanged. A statement that the clause cannot limit as a
    // whole (a UNION under positions 1 and 2, or a limit of its own) becomes the derived
    // table of a SELECT that limits it. Keywords are found as ChangeQueryToOpenOnlyField
    // finds them; the statement keeps its case.
    static QString LimitRecord(const QString& sql, const QString& clause, int position,
        const plat::SqlSyntax& syntax = plat::SqlSyntax());
    // The category of a field type: 0 text, 1 integer, 2 date and time, 3 boolean,
    // 5 decimal, 6 binary and large objects, 7 any other type.
    static int GetTipoCampo(plat::FieldType type);
    static int GetTipoCampo(const plat::Field& field);
};
