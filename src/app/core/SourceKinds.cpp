#include "app/core/SourceKinds.h"

const std::vector<SourceKind>& SourceKinds::rows()
{
    using L = SourceKind::Link;
    static const std::vector<SourceKind> kRows = {
        { 0, "Source File CSV or TXT", "File CSV or TXT with separator", "CSV", L::None },
        { 1, "Source File TXT Track", "File TXT with track", "TRC", L::None },
        { 2, "Source File VORANTE XE", "File *.ALDER,*.BRC,*.ELX,*.CDQ,*.DGX", "CDS", L::None },
        { 21, "CData connector-Excel-MsAccess-Google-..", "CData FireDAC Driver", "CDATA",
            L::Vendor },
        { 3, "Source ODBC", "ODBC Driver ", "ODBC", L::Documentation },
        { 4, "Firebird database SQL", "FB FireDAC Driver ", "FB", L::Documentation },
        { 5, "MS SQLServer database SQL", "MS SQLServer FireDAC Driver ", "MSSQL",
            L::Documentation },
        { 6, "SQLLite database SQL", "MS SQLLite FireDAC Driver ", "SQLLite", L::Documentation },
        { 7, "Interbase database SQL", "Interbase FireDAC Driver ", "IB", L::Documentation },
        { 8, "MYSQL database SQL", "MYSQL FireDAC Driver ", "MYSQL", L::Documentation },
        { 9, "Postgres database SQL", "Postgres FireDAC Driver ", "PG", L::Documentation },
        { 10, "MS Access database SQL", "MS Access FireDAC Driver ", "MDB", L::None },
        { 11, "XML file", "XML file", "XML", L::None },
        { 12, "Mem Table file", "FireDAC MemTable", "MEM", L::None },
        { 13, "ORACLE database SQL", "Oracle FireDAC Driver", "Ora", L::Documentation },
        { 16, "MS Azure SQL Cloud", "MSSQLServer FireDAC Driver", "MSSQL", L::Article },
        { 15, "Maria DB", "MYSQL FireDAC Driver", "MYSQL", L::None },
        { 19, "iInformix DB", "IBM Informix FireDAC Driver", "IF", L::Documentation },
        { 20, "DB2 Database", "IBM DB2 FireDAC Driver", "DB2", L::Documentation },
        { 22, "Sybase SQL", "Sybase SQL Anywhere FireDAC Driver", "SYB", L::Documentation },
        { 23, "Teradata database", "Teradata database FireDAC Driver", "TR", L::Documentation },
        { 24, "Datasnap Server", "Datasnap Server FireDAC Driver", "DS", L::Documentation },
        { 25, "MongoDB Database", "MongoDB Database FireDAC Driver", "Mongo", L::Documentation },
        { 18, "BRENVALE Rest connector", "BRENVALE ServerRest Driver", "REST", L::None },
        { 17, "JSON file or API rest", "JSON file or API rest driver", "JSON", L::None },
        { 14, "CDS Table file", "ClientDataSet", "CDC", L::None },
    };
    return kRows;
}
