/*
 * Holds the fixed table of source kinds and translates the captions that are phrases. rows() gives
 * the table in list order, while title() recognises a row by its Index and not by its position. A
 * new row whose caption needs translating therefore takes two edits: the row itself and a case in
 * title(), with the same fallback text in both.
 */
#include "app/core/SourceKinds.h"

#include "platform/ui/LangText.h"

// Built at the first call and shared from then on, so the returned reference stays valid while the
// program runs.
const std::vector<SourceKind>& SourceKinds::rows()
{
    using L = SourceKind::Link;
    // Position and Index differ: the fourth row has Index 21 and the fifth Index 3, so an Index
    // must be searched for, not used as a subscript. Index values are unique, from 0 to 25, but
    // Kind is not: 5 and 16 share "MSSQL", 8 and 15 share "MYSQL".
    static const std::vector<SourceKind> kRows = {
        { 0, "Source File CSV or TXT", "File CSV or TXT with separator", "CSV", L::None },
        { 1, "Source File TXT Track", "File TXT with track", "TRC", L::None },
        { 2, "File dataset esportati", "File *.ALDER,*.BRC,*.ELX,*.CDQ,*.DGX", "CDS", L::None },
        { 21, "Connettore di terze parti", "Excel, MS Access, Google, ..", "CDATA", L::Vendor },
        { 3, "Source ODBC", "ODBC Driver ", "ODBC", L::Documentation },
        { 4, "Firebird database SQL", "Firebird", "FB", L::Documentation },
        { 5, "MS SQLServer database SQL", "MS SQL Server", "MSSQL", L::Documentation },
        { 6, "SQLite database SQL", "SQLite", "SQLLite", L::Documentation },
        { 7, "Interbase database SQL", "InterBase", "IB", L::Documentation },
        { 8, "MySQL database SQL", "MySQL", "MYSQL", L::Documentation },
        { 9, "Postgres database SQL", "PostgreSQL", "PG", L::Documentation },
        { 10, "MS Access database SQL", "MS Access", "MDB", L::None },
        { 11, "XML file", "XML file", "XML", L::None },
        { 12, "Mem Table file", "File *.bin", "MEM", L::None },
        { 13, "ORACLE database SQL", "Oracle", "Ora", L::Documentation },
        { 16, "MS Azure SQL Cloud", "MS SQL Server", "MSSQL", L::Article },
        { 15, "MariaDB", "MariaDB", "MYSQL", L::None },
        { 19, "Informix DB", "IBM Informix", "IF", L::Documentation },
        { 20, "DB2 Database", "IBM DB2", "DB2", L::Documentation },
        { 22, "Sybase SQL", "SQL Anywhere", "SYB", L::Documentation },
        { 23, "Teradata database", "Teradata", "TR", L::Documentation },
        { 24, "Datasnap Server", "DataSnap", "DS", L::Documentation },
        { 25, "MongoDB Database", "MongoDB", "Mongo", L::Documentation },
        { 18, "Server REST", "Calpurna REST", "REST", L::None },
        { 17, "JSON file or API rest", "JSON file or API rest driver", "JSON", L::None },
        { 14, "CDS Table file", "File *.cds", "CDC", L::None },
    };
    return kRows;
}

QString SourceKind::title() const
{
    // The rows whose caption is a phrase are shown in the user's language; the others name a
    // database or a format, the same in every language.
    switch (Index) {
    case 2:
        return plat::txt("SRC_KindExported", "File dataset esportati");
    case 21:
        return plat::txt("SRC_KindConnector", "Connettore di terze parti");
    case 18:
        return plat::txt("SRC_KindRest", "Server REST");
    case 0:
        return plat::txt("SRC_KindCsv", "Source File CSV or TXT");
    case 1:
        return plat::txt("SRC_KindTrack", "Source File TXT Track");
    case 3:
        return plat::txt("SRC_KindOdbc", "Source ODBC");
    case 11:
        return plat::txt("SRC_KindXml", "XML file");
    case 12:
        return plat::txt("SRC_KindMem", "Mem Table file");
    case 14:
        return plat::txt("SRC_KindCds", "CDS Table file");
    case 17:
        return plat::txt("SRC_KindJson", "JSON file or API rest");
    default:
        // Index 4, for example, comes here and keeps "Firebird database SQL".
        return Title;
    }
}
