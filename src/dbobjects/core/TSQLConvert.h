#pragma once
// TSQLConvert: the DDL generator. It turns a table structure (its fields and index
// definitions, the first index being the primary key) into DDL for one dialect: CREATE TABLE,
// CREATE INDEX, the sequences and triggers that fill an auto-increment column with their drop
// and set-value statements, a backup table with its triggers, and the foreign keys of a table
// as ADD and DROP blocks. It knows no dialect: column types come from the type map and every
// other statement from the templates of a mapping set (MappingSet); names are quoted by the
// rules of the driver the mapping name stands for. Tables and sequences are renamed by the
// code substitutions (Comune, ComuneE, Anno) and the substitution lines.
//
// The script flag of each call picks the block form (each block between "<SCRIPT>" and
// "</SCRIPT>" lines) or the GO form (each block followed by a line "GO"). Output accumulates
// in the public lists until Clear. Typical order: UpdateDriver, Clear, per table
// SQLCreateTable and SQLCreateIndexTable, read the lists, DeleteList. Main thread only.

#include "platform/db/SqlIdentifier.h"

#include "endpoints/core/MappingSet.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class TImporter;

namespace catalogue {
struct ForeignKey;
}
namespace plat {
class DataSet;
enum class FieldType : unsigned char;
} // namespace plat

namespace dbobjects {

// The structure the generator reads: the fields in order and the index definitions (field
// names ";"-separated, as a dataset's index definitions hold them).
struct DdlField {
    QString name;
    plat::FieldType type;
    int size = 0;
    int precision = 0;
};
struct DdlIndex {
    QString fields;
    bool unique = false;
};
struct DdlStructure {
    std::vector<DdlField> fields;
    std::vector<DdlIndex> indexes;
    // The fields of an open dataset (none when it is closed) and, when keyFields is not
    // empty, a primary key over them.
    static DdlStructure of(const plat::DataSet& dataSet, const QStringList& keyFields = {});
    // The field named name (case-insensitive), or nullptr.
    const DdlField* field(const QString& name) const;
};

// What the generator takes of a table window of a diagram: its key fields and its
// foreign-key statements (one per relation that starts at the window's table, in block form
// with script, else each followed by "GO"). The window's core implements it.
class TableWindowSource {
public:
    virtual ~TableWindowSource() = default;
    virtual QStringList KeyFieldNames() const = 0;
    virtual QStringList CreateConstrains(bool script) const = 0;
};

class TSQLConvert {
public:
    TSQLConvert();

    // ---- Settings ----
    QString Driver; // the mapping name loaded (written by UpdateDriver)
    QString Comune, ComuneE, Anno;
    QString ComuneSost, ComuneESost, AnnoSost;
    TImporter* Importer = nullptr; // its database answers the foreign keys
    // Auto-increment rules, one item a rule: table name, ";", field name.
    QStringList ListRulesAutoInc;
    // Substitution lines: old text, ";", new text.
    QString MemoSostituzioni;
    // Told one line per column type the map does not know.
    std::function<void(const QString&)> MemoInfo;
    // The quoting rules of the names written; UpdateDriver sets them from the mapping name.
    plat::SqlSyntax Syntax;
    // A conversion's names: the destination reaches each table, column, index, sequence,
    // trigger and key by the name the origin uses. A name the origin finds unquoted is
    // written unquoted (in upper case where the destination folds case, as written where it
    // keeps it); any other keeps its case and is quoted once by the destination's rule. Off,
    // names are upper-cased and always quoted.
    bool NamesByOrigin = false;
    // The origin's rules, read with NamesByOrigin (its catalogue's names may come quoted).
    plat::SqlSyntax OriginSyntax;

    // ---- Output, between CreateList and DeleteList ----
    QStringList TableScript, IndexScript, SequenceScript, SequenceDropScript, SequenceValueScript,
        TriggerScript, TriggerDropScript;
    QStringList CreatedTables; // upper-cased names written so far
    QStringList ConnectionTables; // filled by the owner
    int TableCount = 0, SequenceCount = 0, TriggerCount = 0, UniqueIndexCount = 0, IndexCount = 0;

    // ---- Mapping set ----
    // Loads the set of mappingName (from folder, else the user's and the program's mapping
    // folders): true when a type map was loaded; false leaves everything as it was.
    bool UpdateDriver(const QString& mappingName, const QString& folder = {});
    // Loads the set whose type map is the file at path (its templates beside it).
    bool UpdateDriverFile(const QString& path);
    const MappingSet& Set() const { return m_set; }
    // The mapping-file editor ("TMappingsave"), modal.
    static void Mapping(const QString& mappingName = {});
    // The driver whose quoting rules a mapping name's statements follow.
    static plat::SqlSyntax syntaxOfMapping(const QString& mappingName);

    void CreateList();
    void DeleteList();
    void Clear();
    bool HasLists() const { return m_lists; }
    // The scripts that build the tables, in their order: tables, sequences, triggers,
    // indexes.
    QStringList AllScripts() const;

    // ---- Tables, indexes, auto-increment ----
    // Throws plat::Error, before anything is appended, when a rule for the table names a
    // field it lacks.
    void SQLCreateTable(const DdlStructure& s, const QString& table, bool script,
        const TableWindowSource* window = nullptr);
    void SQLCreateIndexTable(const DdlStructure& s, const QString& table, bool script);
    void SQLCreateSequenzAutoIncTable(
        const DdlStructure& s, const QString& table, bool script, const QString& field);
    void SQLCreateTriggerAutoIncTable(
        const DdlStructure& s, const QString& table, bool script, const QString& field);
    // The create statement alone, names taken as passed, appended to target.
    void SQLCreateSequenzAutoIncTable(const DdlStructure& s, const QString& table, bool script,
        QStringList& target, const QString& field);
    void SQLCreateTriggerAutoIncTable(const DdlStructure& s, const QString& table, bool script,
        QStringList& target, const QString& field);
    void CreaIndexAutoInc(
        const DdlStructure& s, const QString& table, bool script, const QString& field);

    // ---- Naming ----
    QString GetTableName(const QString& table);
    // The table's name as the destination's statements write it, and as its catalogue then
    // holds it (neither adds it to CreatedTables).
    QString TableToken(const QString& table) const;
    QString CatalogueTableName(const QString& table) const;
    // A column's name as the destination's statements write it.
    QString ColumnToken(const QString& field) const;
    QString FixName(const QString& name) const;
    QString FixName(const QString& name, const QString& suffix) const;
    QString FixNameRadice(const QString& name, const QString& fieldList) const;
    static QString CheckFieldName(const QString& name);
    QString GetStringIndex(
        const DdlStructure& s, const QString& table, bool unique, const QString& fieldList);

    // ---- Keys ----
    static bool AsIndex(const DdlStructure& s);
    static bool IsIndex(const DdlStructure& s, const QString& field);
    static QString GetPriorIndex(const DdlStructure& s, int& count);

    // ---- Backup tables and constraints ----
    void SQLCreateTableBack(const DdlStructure& s, const QString& table, bool script,
        QStringList& out, const QStringList& exclusi, const QStringList& deleteTrigger,
        const QStringList& updateTrigger);
    void SQLCreateTriggerBackupDelete(const DdlStructure& s, const QString& table, bool script,
        QStringList& out, const QStringList& exclusi, const QStringList& trigger);
    static bool NotInExclusi(const QStringList& exclusi, const QString& field);
    // The table's foreign keys as it stands on Importer's database: ADD blocks to create, DROP
    // blocks to drop, always in block form. Nothing without Importer.
    void SQLCreateConstraingTable(const QString& table, QStringList& create, QStringList& drop);
    // The same for keys already read (the origin's catalogue names).
    void SQLCreateConstraingTable(const QString& table,
        const std::vector<catalogue::ForeignKey>& keys, QStringList& create, QStringList& drop);
    // The window's foreign-key statements appended to TableScript.
    void SQLCreateConstrains(const TableWindowSource& window, bool script);

    // A trigger line cut at blanks into parts of at most 1024 characters, the first cut at
    // the first blank from the 901st character on; the blank ends one part and begins the
    // next. A part without such a blank stays longer.
    static QStringList splitLongLine(const QString& line);

private:
    MappingSet m_set;
    bool m_lists = false;

    void needLists() const;
    QString quoted(const QString& name) const;
    QString quotedList(const QStringList& names) const;
    // NamesByOrigin: whether the origin reads name unquoted as the same name.
    bool originFindsUnquoted(const QString& name) const;
    // The bare name in the case it takes on the destination.
    QString destinationCase(const QString& name) const;
    // A name made of origin names (all of them found unquoted: caseFree) as written.
    QString nameToken(const QString& name, bool caseFree) const;
    QString tableBase(const QString& table) const;
    QString columnBase(const QString& field) const;
    QString columnList(const QStringList& fields) const;
    // The column line's type, reported to MemoInfo when unmapped.
    QString columnLine(const DdlStructure& s, const DdlField& f, bool first, bool report) const;
    QStringList substituted(QStringList lines, bool skipMarkers) const;
    QStringList substitutionPairs() const;
    void applyRules(const DdlStructure& s, const QString& table, bool script);
};

} // namespace dbobjects
