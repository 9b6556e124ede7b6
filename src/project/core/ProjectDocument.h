#pragma once
// ProjectDocument: the content of an open project, apart from the windows that show it and
// the run that carries it out: the rules of the current phase with their counters, the
// project variables, the five project tables (the project record, its phases, its saved
// queries, the query list, the auxiliary tables), the password protection, the file name
// and the state. TImportManager is one; the parts of the program that read or change only
// the content need only this header.

#include "endpoints/core/ProjectLink.h"
#include "project/core/tRegola.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <vector>

namespace plat {
class DataSet;
class Field;
class MemTable;
enum class FieldType : unsigned char;
} // namespace plat

class ProjectDocument {
public:
    ProjectDocument() = default;
    ~ProjectDocument() = default;
    ProjectDocument(const ProjectDocument&) = delete;
    ProjectDocument& operator=(const ProjectDocument&) = delete;

    // ---- The rules of the current phase ----

    // Running number → rule, in creation order; the rule list shows them in the user's order.
    std::map<int, tRegola> MapRegole;
    // The running-number counter: every new rule increments it first and takes the value.
    // Only a load or a replacing rule file resets it.
    int ContaRegole = 0;
    // The project-wide link-number counter of lookup groups (stored as IndexRegole).
    int IndexRegole = 0;
    // The next running number (the counter is incremented).
    int GetIDRegola() { return ++ContaRegole; }
    // The running number an item text starts with: the part up to the first U+0004, read
    // as an integer ("12@ " gives 12).
    static int GetIndexRegola(const QString& itemText);
    // The next link number (the link counter is incremented). Once the counter stands at the
    // largest integer it stays there and the smallest link number no rule of the phase uses
    // is given instead, so a link number never wraps to a negative one.
    int GetIndexRegolaL();

    // The running number of the lookup whose group the rule belongs to, found by the rule's
    // link number (two groups may read the same table); the lookup itself gives its own
    // number. 0 when the rule or its lookup is not there.
    int GetParentLookup(int numero) const;
    // The link number of a lookup rule: its own, else the one in its parameters.
    static int LookupLink(const tRegola& rule);

    // The kind of the first rule that reads the field (0 when none), with its colour and
    // font; letter case ignored, every field of a joined origin compared.
    int CampoOrigineInRegole(const QString& field, plat::TColor& colore, QString& font) const;
    // As CampoOrigineInRegole for the destination text's first segment, case-sensitive.
    int CampoDestinazioneInRegole(const QString& field, plat::TColor& colore, QString& font) const;
    // Whether a rule that names an exported field writes into this one.
    bool CheckCampoJSONSave(const QString& field) const;
    static bool SoloNumeri(const QString& text);
    static bool CaratteriENumeri(const QString& text);
    static bool SoloCaratteri(const QString& text);

    // ---- Project variables ----

    // One pair per line that holds "=": the name before the first "=", the value after it,
    // untrimmed. A name already present keeps its value.
    void AddVarSost(const QStringList& lines);
    void AddVarSost(const QString& line);
    void ClearVarSost() { m_mapVarSost.clear(); }
    // The map as "name=value" lines into the dataset's "SOSTITUZIONI".
    void WriteVar(plat::DataSet& dataSet);

    // ---- Project tables ----
    //
    // A project lives in five tables: the project record (one row), its phases, its saved
    // queries, the query list and the auxiliary tables. A host may hand its own (with the
    // layouts of the Define* functions); CreateProjectTables makes the missing ones, owned by
    // the project. The file is the project record in the dataset stream with the other four
    // nested in its blobs (docs/formats.md, "Project file").

    plat::MemTable* tblProject = nullptr;
    plat::MemTable* tblSubProject = nullptr;
    plat::MemTable* tblQuery = nullptr;
    plat::MemTable* tblQueryList = nullptr;
    plat::MemTable* tblAusiliari = nullptr;
    // Makes every unset table and creates, empty, every one that is not open.
    void CreateProjectTables();
    static void DefineProjectFields(plat::MemTable& table);
    static void DefinePhaseFields(plat::MemTable& table);
    static void DefineQueryFields(plat::MemTable& table, bool queryList);
    static void DefineAuxFields(plat::MemTable& table);

    // Text lines into a blob or memo of the dataset's current row (UTF-8, CR LF after each
    // line), and back (BOM, UTF-8, else the legacy code page). In "ORIGINE" and
    // "DESTINAZIONE" of a password-protected project the first four lines that are neither
    // empty nor "0" are sealed under the password's key. The writer edits and posts the row.
    // The reader throws plat::Error when a sealed line does not open with the key.
    void SaveToStream(const QStringList& lines, plat::DataSet& dataSet, const QString& fieldName);
    void LoadFromStream(QStringList& lines, plat::DataSet& dataSet, const QString& fieldName);
    // A whole table (its dataset stream) into a blob of target's current row, and back; the
    // reader throws plat::FileError for a damaged image and leaves target as it was.
    void SaveToStream(plat::DataSet& source, plat::DataSet& target, const QString& fieldName);
    void LoadFromStream(plat::MemTable& target, plat::DataSet& source, const QString& fieldName);

    // The cached table of that name (letter case ignored), loaded from its row on first use;
    // null when no row carries the name. Owned by the manager until DeleteListaAux.
    plat::MemTable* GetAuxName(const QString& name);
    void DeleteListaAux();
    static bool AsSize(plat::FieldType type);
    static bool AsPrecision(plat::FieldType type);
    // The name of the field's data type ("ftString", ... "ftSingle"), as the field lists and
    // the separator window show it.
    static QString TypeToStr(const plat::Field& field);

    // ---- Password, file and phases ----

    // The project password: kept only as a salted hash in the file; its key (PBKDF2 with a
    // salt of the project) seals the first settings lines. Empty removes the protection.
    void SetProjectPassword(const QString& password);
    bool HasProjectPassword() const { return !m_passwordFile.isEmpty(); }
    // True when password is the open project's.
    bool CheckProjectPassword(const QString& password) const;
    // The project record's "Lock": saving is refused while it is true.
    bool IsProjectLocked() const;
    void ResetsPasswordFile() { m_passwordFile.clear(); }
    bool IsProjectAnalisi() const { return m_isProjectAnalisi; }
    // Marks the project as an analysis project (its phase opens an analysis rule).
    void SetProjectAnalisi(bool on = true) { m_isProjectAnalisi = on; }
    // The project file's path; empty for a project never saved.
    QString GetProjectFileName() const { return m_projectFileName; }
    void SetProjectFileName(const QString& path) { m_projectFileName = path; }
    // The folder the open and save dialogs start in.
    QString LastProjectFolder;
    // The record-layout template path a template start sets; empty otherwise.
    QString TracciatoTemplate;
    // The phase names in phase order.
    QStringList PhaseNames() const;
    // Moves the phase table to the row named name (letter case ignored).
    bool LocatePhase(const QString& name) const;

protected:
    TStateProject m_stato = spNone;
    std::map<QString, QString> m_mapVarSost;
    // The first rule of the kind in running-number order, active or not; null when none.
    const tRegola* FirstRuleOfKind(TTipoRegola kind) const;
    // Every line read; throws plat::ConvertError at the first line that cannot be.
    static std::vector<tRegola> ReadRuleLines(const QStringList& lines, int* badLine = nullptr);
    QString m_projectFileName;
    QString m_passwordFile;
    bool m_isProjectAnalisi = false;
    // Deletes a table where MemTable is complete, so this header needs only its name.
    struct TableDeleter {
        void operator()(plat::MemTable* table) const;
    };
    using OwnedTable = std::unique_ptr<plat::MemTable, TableDeleter>;
    std::vector<OwnedTable> m_ownTables;
    // The hash stored for m_passwordFile, and its key's derivation ("pbkdf2-sha256$n$salt").
    QString m_passwordHash;
    QString m_passwordKeySpec;
    mutable QString m_keyFor; // the password m_passwordKey was derived for
    mutable QByteArray m_passwordKey;
    QByteArray PasswordKey() const;
    // Writes the password's salted hash and key salt into the project record (both empty
    // for a project without password): whoever reads the record asks for the password.
    void WritePasswordFields();
    QString SealSettingsLine(const QString& line) const;
    QString OpenSettingsLine(const QString& line) const;
    // The phase loaded when no phase list is bound (a headless project); with a list, its
    // text names the current phase.
    QString m_currentPhase;
    // Auxiliary tables by upper-case name.
    std::map<QString, OwnedTable> m_auxCache;
};
