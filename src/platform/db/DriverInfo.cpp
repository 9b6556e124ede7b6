#include "DriverInfo.h"

namespace plat {

namespace {

std::vector<DriverInfo> buildTable()
{
    using K = DriverKind;
    const auto L = [](std::initializer_list<const char*> names) {
        QStringList out;
        for (const char* n : names)
            out << QString::fromLatin1(n);
        return out;
    };
    std::vector<DriverInfo> t = {
        {QStringLiteral("SQLite"), L({"SQLLite"}), K::SQLite, QStringLiteral("SQLite"),
         QStringLiteral("QSQLITE"), {}, {}},
        {QStringLiteral("PG"), L({"PostgreSQL"}), K::PostgreSQL, QStringLiteral("PostgreSQL"),
         QStringLiteral("QPSQL"), QStringLiteral("the PostgreSQL client library (libpq)"), {}},
        {QStringLiteral("MySQL"), L({"MYSQL", "MariaDB"}), K::MySQL,
         QStringLiteral("MySQL/MariaDB"), QStringLiteral("QMYSQL"),
         QStringLiteral("the MariaDB client library"), {}},
        {QStringLiteral("FB"), {}, K::Firebird, QStringLiteral("Firebird"),
         QStringLiteral("QIBASE"), QStringLiteral("the Firebird client library (fbclient)"), {}},
        {QStringLiteral("IB"), {}, K::InterBase, QStringLiteral("InterBase"),
         QStringLiteral("QIBASE"), QStringLiteral("the Firebird client library (fbclient)"), {}},
        {QStringLiteral("ODBC"), {}, K::ODBC, QStringLiteral("ODBC"), QStringLiteral("QODBC"),
         QStringLiteral("unixODBC"), {}},
        {QStringLiteral("MSSQL"), {}, K::MSSQL, QStringLiteral("MS SQL Server"),
         QStringLiteral("QODBC"),
         QStringLiteral("an ODBC driver for SQL Server (FreeTDS or Microsoft ODBC Driver)"),
         L({"ODBC Driver 18 for SQL Server", "ODBC Driver 17 for SQL Server", "FreeTDS",
            "TDS"})},
        {QStringLiteral("MSAcc"), L({"MSACC", "MSAccess"}), K::MSAccess,
         QStringLiteral("MS Access"), QStringLiteral("QODBC"),
         QStringLiteral("an ODBC driver for Access files (MDB Tools)"),
         L({"MDBTools", "MDB Tools", "Microsoft Access Driver"})},
        {QStringLiteral("Ora"), {}, K::Oracle, QStringLiteral("Oracle"), {},
         QStringLiteral("the Oracle client (OCI)"), {}},
        {QStringLiteral("DB2"), {}, K::DB2, QStringLiteral("IBM DB2"), {},
         QStringLiteral("the IBM DB2 CLI client"), {}},
        {QStringLiteral("Infx"), L({"IF"}), K::Informix, QStringLiteral("Informix"), {},
         QStringLiteral("the Informix client SDK"), {}},
        {QStringLiteral("ASA"), L({"SYB"}), K::SQLAnywhere, QStringLiteral("SQL Anywhere"), {},
         QStringLiteral("the SQL Anywhere client"), {}},
        {QStringLiteral("TData"), L({"TR"}), K::Teradata, QStringLiteral("Teradata"), {},
         QStringLiteral("the Teradata client (CLIv2)"), {}},
        {QStringLiteral("DS"), {}, K::DataSnap, QStringLiteral("DataSnap"), {},
         QStringLiteral("the DataSnap client"), {}},
        {QStringLiteral("Mongo"), {}, K::MongoDB, QStringLiteral("MongoDB"), {},
         QStringLiteral("the MongoDB client driver"), {}},
    };
    // The cloud connectors of one vendor; each is its own driver identifier.
    const char* const cdata[] = {
        "Excel", "ExcelOnline", "Gmail", "GoogleSheets", "GoogleCalendar", "MailChimp", "CSV",
        "Access", "LinkedIn", "XML", "JSON", "Salesforce", "AmazonS3", "AmazonDynamoDB",
        "AzureTables"};
    for (const char* c : cdata) {
        const QString name = QString::fromLatin1(c);
        t.push_back({QStringLiteral("CData") + name, {}, K::CData,
                     QStringLiteral("CData ") + name + QStringLiteral(" connector"), {},
                     QStringLiteral("the CData ") + name + QStringLiteral(" connector"), {}});
    }
    return t;
}

} // namespace

const std::vector<DriverInfo>& driverTable()
{
    static const std::vector<DriverInfo> table = buildTable();
    return table;
}

const DriverInfo* findDriver(const QString& driverName)
{
    if (driverName.isEmpty())
        return nullptr;
    const auto& table = driverTable();
    for (const DriverInfo& d : table) {
        if (d.id.compare(driverName, Qt::CaseInsensitive) == 0)
            return &d;
        for (const QString& a : d.aliases)
            if (a.compare(driverName, Qt::CaseInsensitive) == 0)
                return &d;
    }
    const DriverInfo* best = nullptr;
    qsizetype bestLength = 0;
    const auto consider = [&](const DriverInfo& d, const QString& code) {
        if (code.size() > bestLength && driverName.startsWith(code, Qt::CaseSensitive)) {
            best = &d;
            bestLength = code.size();
        }
    };
    for (const DriverInfo& d : table) {
        consider(d, d.id);
        for (const QString& a : d.aliases)
            consider(d, a);
    }
    return best;
}

} // namespace plat
