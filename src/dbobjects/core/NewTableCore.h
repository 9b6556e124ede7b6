#pragma once
// What the new-table dialog does with its field grid, without a window: the type list and
// its categories, the checks of a row, the rows made from a dataset's structure or from a
// pasted list, the CREATE TABLE script of a mapping set (with the sequence and trigger of
// the first auto-increment column where the set's templates give them), the empty file
// table of a file endpoint, and the *.tbl schema files that keep a grid.
//
// Type IDs are the ordinals of plat::FieldType, 0 to 50 ("ftSingle", 51, is not offered);
// -1 is a type word of a list that was given no type. Categories are those of
// ProjectLink::GetTipoCampo (0 text, 1 integer, 2 date and time, 3 boolean, 5 decimal,
// 6 blob, 7 other).

#include "dbobjects/core/DdlStatements.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class MappingSet;

namespace plat {
class DataSet;
class MemTable;
enum class FieldType : unsigned char;
} // namespace plat

namespace dbobjects {

// The 51 type names in ID order ("ftUnknown" ... "ftObject").
const QStringList& newTableTypeNames();
// The ID of a field type; 0 for a type outside the list.
int TypeIdOf(plat::FieldType type);
// The category of an ID; 7 for -1 and every ID outside the list.
int TypeCategory(int id);
// A row of this type must give a size: the types with a length of their own
// (ProjectDocument::AsSize) and every text type, memos included.
bool typeNeedsSize(int id);
bool typeNeedsPrecision(int id);

struct NewTableRow {
    bool key = false;
    QString nome;
    int idTipo = 24; // ftWideString
    std::optional<int> size;
    std::optional<int> precision;
    QString defaultValue;
    QString constraints;
    bool required = false;
    bool include = true;
};

// The message of the first check the row fails ("Select Field Type", "Select Field Name",
// "Select Field Size", "Select Field Precision"); empty when it may be posted.
QString newTableRowError(const NewTableRow& row, bool typeGiven = true);

// ---- The grid table ----
// Defines and opens the grid's memory table: include, Key, Nome, IDTIPO, Size, Precision,
// DEFAULT, Constraints, Required.
void createNewTableGrid(plat::MemTable& grid);
std::vector<NewTableRow> newTableRows(plat::DataSet& grid);
// Appends the rows (a row without a size or precision leaves the cell null).
void appendNewTableRows(plat::MemTable& grid, const std::vector<NewTableRow>& rows);
// The grid written to a *.tbl schema file (the binary dataset stream, written atomically)
// and read back; a file of another layout throws plat::FileError naming it.
void saveTableSchema(plat::MemTable& grid, const QString& fileName);
void loadTableSchema(plat::MemTable& grid, const QString& fileName);

// ---- Structure sources ----
// One row per field of an open dataset, in field order: name, type ID, size (none for a
// size of 0), precision of a decimal field, required, default; the key flag from the
// field's index flag or from keyFields (exact names).
std::vector<NewTableRow> rowsFromStructure(
    const plat::DataSet& source, const QStringList& keyFields = {});

// The layout of a pasted list: "[Nome campo] [Tipo]" or "[Nome campo] [size] [Tipo]".
struct FieldListFormat {
    bool withSize = false;
    bool tabSeparated = true;
    QString separators; // every character separates, when not tab-separated
    int defaultSize = 255;
};
// The pieces of one line: split at every separator character, runs counting as one.
QStringList splitListLine(const QString& line, const FieldListFormat& format);
// The type words of the list (in first-seen order, each once ignoring case) with the type
// suggested for each: text for "CHAR", date-time for "DATE", integer for "INTEGER", BCD for
// "NUMERIC"/"NUMER", -1 otherwise.
struct TypeWord {
    QString word;
    int idTipo = -1;
};
std::vector<TypeWord> listTypeWords(const QStringList& lines, const FieldListFormat& format);
int suggestedTypeId(const QString& word);
// The rows of a list: name FixNomeField of the first piece, type the mapped ID of its type
// word (-1 when the word is not mapped), size for text rows from the list or the default
// size. A size that is not a whole number throws plat::ConvertError naming the line.
std::vector<NewTableRow> rowsFromList(
    const QStringList& lines, const FieldListFormat& format, const std::vector<TypeWord>& mapping);

// ---- CREATE TABLE ----
struct NewTableScriptOptions {
    QString table;
    bool scriptTags = false; // "<SCRIPT>" ... "</SCRIPT>" blocks instead of "GO" lines
    Dialect dialect = Dialect::Other;
    plat::SqlSyntax syntax;
};
struct NewTableScript {
    QString text;
    // "Errore campo non mappato" lines, one per unmapped column, and notes on keys.
    QStringList messages;
};
// The script of the included rows with the set's type map and auto-increment templates.
// Names are quoted by the dialect's rules: the table as typed (folded to the server's case),
// the columns as CheckFieldName gives them. An auto-increment column takes its dialect's
// form: SQLite "INTEGER PRIMARY KEY AUTOINCREMENT" (when it is the only key), MariaDB's
// AUTO_INCREMENT column becomes a key when none names it, PostgreSQL's identity comes from
// the type map, Firebird's generator and trigger from the set's templates.
NewTableScript newTableScript(const std::vector<NewTableRow>& rows, const MappingSet& set,
    const NewTableScriptOptions& options);
// A script as the runner takes it: "<SCRIPT>" lines dropped, "</SCRIPT>" lines become "GO".
QString scriptForRun(const QString& text);

// ---- File tables ----
// The client-dataset kinds ("CDS", "CDC", "ALDER", "BRC", "CDQ", "DGX", "ELX").
bool isClientDataSetKind(const QString& kind);
// A name that names one file of the folder: not empty, no folder part, not "." or "..".
bool isPlainFileName(const QString& name);
// Re-creates target with the included rows as fields (FixNomeField of the name; text with
// its size or 255; integer, date, boolean, decimal and blob without size; other types
// left out), empty.
void buildFileTable(const std::vector<NewTableRow>& rows, plat::MemTable& target);
// How a delimited file table's header is written.
struct FileTableText {
    QChar separator = u';';
    QChar delimiter = u'"';
};
// Writes the empty table as a file table of kind (see docs/formats.md): CSV and TXT the
// header line with a binary companion (.BIN), JSON and CJSON an empty array with the
// companion, FBC the binary table under both names, any other kind the binary table. Every
// file is written atomically.
void writeFileTable(plat::MemTable& target, const QString& fileName, const QString& kind,
    const FileTableText& text);
// folder/name.kind in lower case; plat::Error when name is not a plain file name.
QString fileTablePath(const QString& folder, const QString& name, const QString& kind);

} // namespace dbobjects
