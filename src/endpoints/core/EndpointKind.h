#pragma once
// The kind of an endpoint as code asks about it. An endpoint stores its kind as text: the kind
// code (TImporter::TipoFile, for file kinds the extension without the dot) and the driver class
// (TImporter::MasterDriver). Those texts are what settings blocks and project files hold, and
// they stay text there; this table is the one place that says which text is which kind and
// what each kind is (a folder of table files, a delimited text, a tax export, ...), so that
// the rest of the code asks the kind instead of comparing the text.
//
// Texts are compared exactly, as they are stored. A text no row names (a kind code written
// by hand, an ODBC driver's own extension) is Kind::Other: it has none of the properties and
// stays in the endpoint as it was read.

#include <QString>

namespace endpoint {

enum class Kind : unsigned char {
    Other, // a text of no row
    Database, // "": a database reached through its connection alone
    Alder, // "ALDER", the five tax exports
    Birch, // "BRC"
    Cedar, // "CDQ"
    Dogwood, // "DGX"
    Elm, // "ELX"
    Csv, // "CSV", delimited text
    Txt, // "TXT", delimited text named by its extension
    DotTxt, // ".TXT", the same with the dot
    Track, // "TRC", fixed-layout text read by a record layout
    MemTable, // "BIN"
    ClientDataSet, // "CDC"
    ClientDataSetCds, // "CDS", the same format under its other extension
    Json, // "JSON"
    JsonStructure, // "CJSON", a JSON file holding a table's structure
    Xml, // "XML"
    Firebase, // "FBC", a Firebase node
    Remote, // "QVREST", the remote table server
    Firebird, // "FDB", a database file
    Access, // "mdb"
    Interbase, // "IB"
    SQLite, // "*": any file is an SQLite database
    Paradox, // "DB", the files of an ODBC Paradox driver
};

// How the endpoint's rows are held, from MasterDriver.
enum class Driver : unsigned char {
    Other, // a text of no row, "" included
    Connection, // "CON": a database connection
    Memory, // "MEM": a memory table loaded from a file
    ClientDataSet, // "CDS": a client dataset file
    ClientDataSetCdc, // "CDC": the client dataset kind of the origin list
    Remote, // "QVREST": the remote table
};

struct KindInfo {
    Kind kind;
    const char* text; // the stored kind code
    Driver driver; // the driver class the kind code implies (MasterDriverOf)
    bool taxExport; // one of the five export-DB kinds
    bool folder; // the database is a folder whose files are its tables (AsFolder)
    bool listsFolder; // the table list is the folder's files of the kind's extension
    bool selectsFile; // the database is one file chosen from a folder (AsSelectFolder)
    bool fileKind; // a folder or file of tables that needs no reconnection (IsFileKind)
    bool delimited; // delimited text
    bool json; // a JSON file
};

// The row of a stored kind code; the row of Kind::Other for a text of no row.
const KindInfo& kindInfo(const QString& text);
const KindInfo& kindInfo(Kind kind);
inline Kind kindOf(const QString& text)
{
    return kindInfo(text).kind;
}
// The stored text of a kind; empty for Other (whose text is whatever was stored).
QString kindText(Kind kind);

// The driver class of a stored MasterDriver; Other for a text of no row.
Driver driverOf(const QString& text);
// The stored text of a driver class; empty for Other.
QString driverText(Driver driver);

// The mapping families code asks about by name (MappingName).
inline constexpr const char* kOdbcMapping = "ODBC";
inline constexpr const char* kCDataMapping = "CDATA";

} // namespace endpoint
