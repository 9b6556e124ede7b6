#pragma once
// The driver links of an endpoint: one per native driver, the ODBC one and the cloud
// connectors. They exist while the endpoint is active (TImporter::SetActive); DriverChange
// takes the driver identifier of the kind's link. TImporter has these members as its own.

#include <array>

class DriverLink;

struct ImporterLinks {
    DriverLink* LinkODBC = nullptr;
    DriverLink* LinkMSAccess = nullptr;
    DriverLink* LinkIB = nullptr;
    DriverLink* LinkFB = nullptr;
    DriverLink* LinkMSSQL = nullptr;
    DriverLink* LinkOracle = nullptr;
    DriverLink* LinkSQLite = nullptr;
    DriverLink* LinkMySQL = nullptr;
    DriverLink* LinkMongo = nullptr;
    DriverLink* LinkPostgres = nullptr;
    DriverLink* LinkInformix = nullptr;
    DriverLink* LinkDB2 = nullptr;
    // The CData links by CDataIndex; see CDataDriverName.
    static constexpr int CDataCount = 15;
    std::array<DriverLink*, CDataCount> LinkCData {};
    DriverLink* LinkASA = nullptr; // SQL Anywhere
    DriverLink* LinkTData = nullptr; // Teradata
    DriverLink* LinkDS = nullptr; // DataSnap
};
