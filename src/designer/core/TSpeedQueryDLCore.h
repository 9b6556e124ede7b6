#pragma once
// What the quick SQL window of the destination does, without the window. A statement runs
// either on the destination itself (TImporter::RunUserStatement: its database, or local SQL
// over its table for the file kinds; committed when it works) or over a private copy of the
// destination's table in memory, which local SQL knows as "REGISTROALDER".
//
// The copy is made afresh from the destination before every statement run over it, so the
// changes of an earlier run are gone; the statement runs as a command (a SELECT changes
// nothing and shows the copy as it is). A statement over the copy never reaches the
// destination: its engine holds only the copy and can attach no database file.

#include <QString>

#include <memory>

namespace plat {
class DataSet;
class LocalSql;
class MemTable;
} // namespace plat
class TImporter;

class TSpeedQueryDLCore {
public:
    explicit TSpeedQueryDLCore(TImporter* destination = nullptr);
    ~TSpeedQueryDLCore();
    TSpeedQueryDLCore(const TSpeedQueryDLCore&) = delete;
    TSpeedQueryDLCore& operator=(const TSpeedQueryDLCore&) = delete;

    TImporter* ImporterDest = nullptr;

    // The destination's open table, as its grid shows it (a database destination's query on
    // the table, a file destination's table in memory); null when it has none.
    plat::DataSet* DestinationTable() const;

    // Runs sql on the destination. Throws plat::Error (DatabaseError when the destination is
    // not connected or has no open table).
    void RunOnDestination(const QString& sql);
    // A fresh copy of the destination's table, then sql over it as a command. Returns the
    // rows it changed. Throws DatabaseError when the destination has no open table or the
    // statement fails (the copy then stays as the statement left it).
    int RunOnCopy(const QString& sql);

    // The copy (closed until the first run over it).
    plat::MemTable& FDMemTable1() const { return *m_copy; }

private:
    std::unique_ptr<plat::MemTable> m_copy;
    std::unique_ptr<plat::LocalSql> m_sql;
};
