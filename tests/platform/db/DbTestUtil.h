#pragma once
// Small builders shared by the dataset tests.

#include "common/TestSupport.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/FormatSettings.h"

#include <QStringList>

namespace dbtest {

// Points a connection at a test server: host, port, database, user and the given password
// (the server's own unless a test wants a wrong one).
inline void applyServer(
    plat::Connection& c, const testsupport::ServerSettings& s, const QString& password)
{
    c.setParamValue(QStringLiteral("Server"), s.host);
    c.setParamValue(QStringLiteral("Port"), QString::number(s.port));
    c.setParamValue(QStringLiteral("Database"), s.database);
    c.setParamValue(QStringLiteral("User_Name"), s.user);
    c.setParamValue(QStringLiteral("Password"), password);
}
inline void applyServer(plat::Connection& c, const testsupport::ServerSettings& s)
{
    applyServer(c, s, s.password);
}

// Pins the process-wide settings for one test and restores them afterwards.
class ScopedSettings {
public:
    explicit ScopedSettings(const plat::FormatSettings& fs)
        : m_saved(plat::formatSettings())
    {
        plat::formatSettings() = fs;
    }
    ~ScopedSettings() { plat::formatSettings() = m_saved; }

private:
    plat::FormatSettings m_saved;
};

// A table of ID (integer) and NAME (string 20), open and filled with the names in order,
// ids 1, 2, 3, ...
// A SELECT of ten rows whose fifth fails (an overflow, a division by zero, a subquery of two
// rows), in the dialect of the driver: some drivers meet the error at the execution, others
// amid the fetch.
inline QString selectFailingAtRowFive(const QString& driver)
{
    if (driver == QLatin1String("SQLite"))
        return QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n "
                              "WHERE x < 10) SELECT CASE WHEN x = 5 THEN "
                              "abs(-9223372036854775807 - 1) ELSE x END AS v FROM n");
    if (driver == QLatin1String("FB"))
        return QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 FROM RDB$DATABASE UNION ALL "
                              "SELECT x + 1 FROM n WHERE x < 10) SELECT 10 / (5 - x) AS v FROM n");
    if (driver == QLatin1String("PG"))
        return QStringLiteral("SELECT 10 / (5 - x) AS v FROM generate_series(1, 10) AS g(x)");
    return QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n "
                          "WHERE x < 10) SELECT (SELECT 1 FROM (SELECT 1 AS a UNION ALL "
                          "SELECT 2) t WHERE x = 5) AS v FROM n");
}

inline void makeNames(plat::MemTable& t, const QStringList& names)
{
    t.FieldDefs().Clear();
    t.FieldDefs().Add("ID", plat::FieldType::ftInteger);
    t.FieldDefs().Add("NAME", plat::FieldType::ftString, 20);
    t.CreateDataSet();
    int id = 1;
    for (const QString& n : names)
        t.AppendRecord({ id++, n.isNull() ? QVariant() : QVariant(n) });
}

// The NAME values in cursor order, "<null>" for nulls; the cursor ends after the last.
inline QStringList column(plat::DataSet& t, const QString& field = "NAME")
{
    QStringList out;
    plat::Field* f = t.FieldByName(field);
    for (t.First(); !t.Eof(); t.Next())
        out << (f->IsNull() ? QStringLiteral("<null>") : f->AsString());
    return out;
}

// A value read back from a database as text, "<null>" for a null.
inline QString cellText(const QVariant& v)
{
    return v.isNull() ? QStringLiteral("<null>") : v.toString();
}

} // namespace dbtest
