#pragma once
// The lookup-table cache of an endpoint: every table a lookup rule asks for is loaded once
// into a memory table and kept for the rest of the run, so that each origin record costs
// one indexed search, never a read of the table.

#include <QString>
#include <memory>
#include <vector>

class TImporter;

namespace plat {
class Connection;
class MemTable;
} // namespace plat

// One cached lookup table.
class TTableLocate {
public:
    TTableLocate(TImporter* importer, plat::Connection* connection, QString tableName);
    virtual ~TTableLocate();

    // Loads the table by the endpoint's kind (see TTableLocateList::GetTable). Errors pass
    // to the caller with nothing kept.
    void Load();

    const QString TableName; // the cache key, compared exactly
    plat::Connection* const Connection; // not owned
    TImporter* const Importer; // not owned
    // The loaded rows; null when no loader applies to the name.
    std::unique_ptr<plat::MemTable> Table;
};

class TTableLocateList {
public:
    TTableLocateList();
    ~TTableLocateList();

    // The cached table of that name, loaded on first use and made current: from the
    // connection when it is open ("SELECT * FROM " + the name; the remote-table server for
    // kind "QVREST"), else from the file PathDatabase + the name by its extension
    // (.CDS/.CDC and the tax exports, .CJSON/.FBC/.BIN dataset files, .CSV/.TXT through the
    // endpoint's delimited-text reader; a missing file throws FileError naming it). A load
    // error leaves the list as it was and passes on; the next request tries again. Null when
    // no loader applies.
    plat::MemTable* GetTable(
        TImporter* importer, plat::Connection* connection, const QString& name);
    // Deletes every entry.
    void ClearTables();

    int Count() const { return int(m_entries.size()); }
    int CurrentIndex() const { return m_current; }
    TTableLocate* Current() const;

private:
    std::vector<std::unique_ptr<TTableLocate>> m_entries;
    int m_current = -1;
};
