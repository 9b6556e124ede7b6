#pragma once
// One table source of the query model: the data of one table of a table window, whatever the
// origin's kind. It opens its table on a database connection, from a delimited-text file, a
// fixed-layout text file with its record layout, an XML file, the remote-table server, a
// memory-table file, a client-dataset file, or as a copy of a table in memory; it reloads the
// whole table (the local-SQL switch runs Reload on a worker) and serves the distinct values
// of a field. At most one dataset is made; the source owns it.
//
// Names. Name is the table or file name it was opened with; SQLName the name SQL refers to it
// by (FixTableName of Name for file kinds); AliasName, once SetAlias ran, the name local SQL
// registers it under. Every opening but OpenConnection sets SQLName by FixTableName judged
// with the driver class set so far, and gives the caller's table-name argument the same name,
// so the model labels the window with it.
//
// SQL the source builds (OpenConnection, Reload, OpenDistinct) names its table and field by
// the connection driver's quoting rules, a qualified name part by part as written, so that a
// table of another schema or database keeps its qualifier and its case; the remote table's
// statements quote by the standard rules (the server's dialect is not known here).
//
// Failures: a missing delimited-text, XML, memory-table or client-dataset file throws
// plat::FileError naming it; a missing fixed-layout data file is asked for through the user
// port ("file not found", once) and, when no file is given, throws likewise. A missing table,
// a bad layout or a remote error throw the error of the part that raised it. On a failed
// opening the source holds no dataset.

#include <QString>
#include <memory>

class RemoteTableClient;
class TImporter;

namespace plat {
class Connection;
class DataSet;
class MemTable;
class Query;
} // namespace plat

class TGeneric {
public:
    TGeneric();
    virtual ~TGeneric();
    TGeneric(const TGeneric&) = delete;
    TGeneric& operator=(const TGeneric&) = delete;

    QString Name;
    QString DataBaseName; // the origin's database name, or the folder of a file source
    QString SQLName;
    QString AliasName;
    QString TipoFile; // kind code; ".BIN" for an in-memory copy
    QString MasterDriver; // driver class: "CON", "MEM", "CDS", "QVREST", ...
    QString RestName; // the remote-table connection text (remote sources only)
    QString ProfiloRest; // the server's REST profile (remote sources only)
    bool IsSupport = false;
    QString NomeOrigine; // the external origin's name; empty for the model's own origin

    // The datasets; at most one is made.
    std::unique_ptr<plat::MemTable> ClientDataSet; // client-dataset file
    std::unique_ptr<plat::MemTable> MemTable; // text, XML, memory-table file, in-memory copy
    std::unique_ptr<plat::Query> Query; // database connection
    std::unique_ptr<RemoteTableClient> WebTable; // remote table
    // The remote table's statement, as Reload and the first fetch send it.
    QString RestSQL;

    // The first present of ClientDataSet, MemTable, the remote table's rows, Query; null
    // when none was made.
    plat::DataSet* GetDataSet() const;
    // AliasName when useAlias and it is set, else SQLName.
    QString GetTableName(bool useAlias) const;
    // SQLName and AliasName become name; then the first "[", "]", "$", "#", "%" and "&" (one
    // of each, in this order) leave AliasName.
    void SetAlias(const QString& name);
    // The name usable in SQL: unchanged for the driver classes "CON" and "QVREST"; otherwise
    // cut before its first "." with every blank and "'" but the last character as "_".
    QString FixTableName(const QString& name) const;

    // "SELECT * FROM" the table on the connection, with " WHERE 1 = 0" unless wholeTable;
    // Name = SQLName = table.
    void OpenConnection(const QString& dataBaseName, plat::Connection* connection, bool wholeTable,
        const QString& kind, const QString& table);
    // Delimited or plain text through the importer's reader and options; TipoFile "CSV".
    void OpenCSV(const QString& folder, QString& file, TImporter& importer, const QString& kind);
    // XML through the XML-to-dataset converter; xmlOption decides its column types.
    void OpenXML(const QString& folder, QString& file, bool xmlOption, const QString& kind);
    // Fixed-layout text cut by the record layout layoutPath; TipoFile "TXT".
    void OpenTrack(
        const QString& folder, QString& file, const QString& layoutPath, const QString& kind);
    // The remote table through the remote-table client, set up from the importer: the first
    // page of "SELECT * FROM" the table (" WHERE 1 = 0" unless wholeTable).
    void OpenRest(const QString& restName, const QString& dataBaseName, bool wholeTable,
        TImporter& importer, const QString& driverClass, const QString& kind, QString& table);
    void OpenMemTableFile(
        const QString& folder, QString& file, const QString& driverClass, const QString& kind);
    void OpenClientDataSet(
        const QString& folder, QString& file, const QString& driverClass, const QString& kind);
    // A copy (structure and rows) of table; TipoFile ".BIN", MasterDriver "MEM".
    void OpenMemTable(const QString& name, plat::DataSet& table);

    // The whole table read again: the remote table and a connection's query by "SELECT *
    // FROM" Name; other sources are left as they are. False on an error, whose text goes to
    // *error when given (a worker hands it to the main thread), else to the user port.
    bool Reload(QString* error = nullptr);
    // The query reopened on the distinct values of field, or on the structure only when field
    // is empty; nothing for a source without a query. Errors pass to the caller.
    void OpenDistinct(const QString& field);

private:
    // Name, DataBaseName and SQLName after a file or remote opening; file takes SQLName.
    void setNames(const QString& folder, QString& file);
};
