#pragma once
// What the open and save tests share: a data source that records what it shows, a remote
// table double installed in the remote-table factory, and writers of the table files of each
// file kind.

#include "endpoints/core/DataSourceLink.h"
#include "endpoints/core/RemoteTableClient.h"
#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/db/MemTable.h"

#include <QFile>
#include <QStringList>
#include <memory>

namespace opensave {

class RecordingSource : public DataSourceLink {
public:
    void setDataSet(plat::DataSet* ds) override { m_ds = ds; }
    plat::DataSet* dataSet() const override { return m_ds; }

private:
    plat::DataSet* m_ds = nullptr;
};

// What the remote double saw and answers; shared by every client the factory makes.
struct RemoteScript {
    bool fail = false;
    QString error = QStringLiteral("HTTP 503 Service Unavailable");
    QStringList statements;
    QString connection;
    int pageSize = -2;
    QStringList keys;
    QString posted; // "table|keys" of the last PostTable
    int posts = 0; // PostTable calls
    std::shared_ptr<plat::MemTable> rows = std::make_shared<plat::MemTable>();
};

class FakeRemote : public RemoteTableClient {
public:
    explicit FakeRemote(std::shared_ptr<RemoteScript> script)
        : m_script(std::move(script))
    {
    }
    void FitsRest(const QString& connection, const QString&) override
    {
        m_script->connection = connection;
    }
    void ClearParams() override { }
    void AddParams(const QString&, const QString&) override { }
    bool wGet(const QString& sql, bool) override
    {
        m_script->statements << sql;
        m_script->pageSize = PageSize;
        if (m_script->fail) {
            m_table.Close();
            return false;
        }
        m_table.CopyDataSet(*m_script->rows);
        return true;
    }
    QString LastError() const override { return m_script->fail ? m_script->error : QString(); }
    plat::MemTable* Table() override { return &m_table; }
    QStringList GetKeyFieldNames(const QString&) override { return m_script->keys; }
    QString PostTable(const QString& table, const QString& keys, const QString&) override
    {
        m_script->posted = table + QLatin1Char('|') + keys;
        ++m_script->posts;
        return QStringLiteral("posted %1").arg(m_table.RecordCount());
    }
    int ExecSQL(const QString& sql) override
    {
        m_script->statements << sql;
        return 3;
    }

private:
    std::shared_ptr<RemoteScript> m_script;
    plat::MemTable m_table;
};

// Installs the double for one scope and removes it again.
class ScopedRemote {
public:
    ScopedRemote()
        : script(std::make_shared<RemoteScript>())
    {
        auto s = script;
        RemoteTableClient::factory() = [s] { return std::make_unique<FakeRemote>(s); };
    }
    ~ScopedRemote() { RemoteTableClient::factory() = nullptr; }
    std::shared_ptr<RemoteScript> script;
};

// The customers table every kind holds: ID integer, NOME text.
inline void fillCustomers(plat::MemTable& t, const QStringList& names)
{
    t.Close();
    t.FieldDefs().Clear();
    t.FieldDefs().Add(QStringLiteral("ID"), plat::FieldType::ftInteger);
    t.FieldDefs().Add(QStringLiteral("NOME"), plat::FieldType::ftWideString, 40);
    t.CreateDataSet();
    int id = 1;
    for (const QString& n : names)
        t.AppendRecord({ id++, n });
    t.First();
}

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

inline QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The values of one field over every row, in row order.
inline QStringList column(plat::DataSet* ds, const QString& field)
{
    QStringList out;
    if (!ds || !ds->Active())
        return out;
    for (ds->First(); !ds->Eof(); ds->Next())
        out << ds->FieldByName(field)->AsString();
    return out;
}

} // namespace opensave
