#pragma once
// What the query model's tests share: rows of a dataset as text, a record-layout file, a
// canvas of a given size and a rule-line list that show the model's state as its views would
// (they stand in for windows, never for a database), and connections to the test servers.

#include "common/TestSupport.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/db/MemTable.h"
#include "query/core/RuleLineList.h"
#include "query/core/SchemaCanvas.h"
#include "query/core/TQueryManagerQV.h"

#include <QStringList>
#include <utility>
#include <vector>

namespace querytest {

// Every row in cursor order as "a|b|c", a null shown as empty.
inline QStringList rowsOf(plat::DataSet& t)
{
    QStringList rows;
    if (!t.Active())
        return rows;
    for (t.First(); !t.Eof(); t.Next()) {
        QStringList cells;
        for (plat::Field* f : t.Fields())
            cells << (f->IsNull() ? QString() : f->AsString());
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

inline void writeLayout(const QString& path, const std::vector<std::pair<const char*, int>>& fields)
{
    plat::MemTable l;
    l.FieldDefs().Add(QStringLiteral("NOME"), plat::FieldType::ftString, 255);
    l.FieldDefs().Add(QStringLiteral("IDTIPO"), plat::FieldType::ftInteger);
    l.FieldDefs().Add(QStringLiteral("SIZE"), plat::FieldType::ftInteger);
    l.FieldDefs().Add(QStringLiteral("Precision"), plat::FieldType::ftInteger);
    l.CreateDataSet();
    for (const auto& [name, size] : fields)
        l.AppendRecord({ QString::fromUtf8(name), 0, size, 0 });
    l.SaveToFile(path, plat::MemTable::StorageFormat::sfBinary);
}

class SizedCanvas : public SchemaCanvas {
public:
    SizedCanvas(int w, int h)
        : m_w(w)
        , m_h(h)
    {
    }
    int width() const override { return m_w; }
    int height() const override { return m_h; }
    void AddWindow(TTableFieldsDlgCore&) override { ++windows; }
    void FitZoom(TTableFieldsDlgCore&) override { }
    void CreateRules() override { ++redraws; }
    void HideRules() override { }
    void DeleteLines() override { }
    int windows = 0;
    int redraws = 0;

private:
    int m_w;
    int m_h;
};

// The lines a rule-line list would show: one per rule, in map order.
class LinesList : public RuleLineList {
public:
    void UpdateRules(TQueryManagerQV& m) override
    {
        lines.clear();
        for (const auto& [key, r] : m.Rules)
            lines << key;
        ++rebuilds;
    }
    void Clear() override { lines.clear(); }
    int ItemIndex() const override { return selected; }
    QStringList lines;
    int selected = -1;
    int rebuilds = 0;
};

// The rule map as "key=kind:table.field:expr:op" lines, in key order.
inline QStringList mapOf(const QueryRuleMap& rules)
{
    QStringList out;
    for (const auto& [key, r] : rules)
        out << QStringLiteral("%1=%2:%3.%4:%5:%6")
                   .arg(key)
                   .arg(int(r.Kind))
                   .arg(r.Table, r.Field, r.Expr, r.Op);
    return out;
}

struct Server {
    const char* name;
    const char* server; // test server kind; nullptr for SQLite
    const char* driver;
};

inline std::ostream& operator<<(std::ostream& os, const Server& s)
{
    return os << s.name;
}

// The four databases the query tests run on: SQLite embedded and the three test servers.
inline constexpr Server kAllServers[] = {
    { "SQLite", nullptr, "SQLite" },
    { "PostgreSQL", "PG", "PG" },
    { "MariaDB", "MARIADB", "MySQL" },
    { "Firebird", "FB", "FB" },
};

// Opens conn on the server (or on an SQLite file in folder); false when the server is absent.
inline bool openServer(const Server& s, plat::Connection& conn, const QString& folder)
{
    conn.setDriverName(QString::fromLatin1(s.driver));
    if (s.server) {
        const auto settings = testsupport::serverSettings(QString::fromLatin1(s.server));
        if (!settings)
            return false;
        conn.setParamValue(QStringLiteral("Server"), settings->host);
        conn.setParamValue(QStringLiteral("Port"), QString::number(settings->port));
        conn.setParamValue(QStringLiteral("Database"), settings->database);
        conn.setParamValue(QStringLiteral("User_Name"), settings->user);
        conn.setParamValue(QStringLiteral("Password"), settings->password);
    } else {
        conn.setParamValue(QStringLiteral("Database"), folder + QStringLiteral("/q.db"));
    }
    conn.Open();
    return true;
}

} // namespace querytest
