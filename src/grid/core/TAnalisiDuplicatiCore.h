#pragma once
// The duplicate finder without its window. A search orders the examined dataset by up to
// fifteen key fields and walks it once: a record whose key values equal (exactly, case
// included, values compared as the dataset's values) those of a record met before is a
// duplicate of that first occurrence. Each duplicate gets a log line, a copy in the
// duplicates table and, when asked, a script block from the duplicate template. "Escludi
// vuoti" leaves out records with a null key field. Deleting the duplicates is a separate
// step (DeleteDuplicates) that the window runs only after the user has agreed to the
// number found.
//
// Templates: every "#NAME#" of a line becomes the text of the field NAME (empty for null,
// nothing for a field that is not there), its single quotes doubled so that a value put
// between quotes in an SQL script stays one literal. In the duplicate template "#DUP.NAME#"
// reads the duplicate and "#NAME#" its first occurrence; the per-record template reads the
// current record. A "#" without a closing one is copied as it is.

#include "platform/db/Bookmark.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace plat {
class DataSet;
class Field;
class MemTable;
} // namespace plat

class TAnalisiDuplicatiCore {
public:
    static constexpr int MaxKeyFields = 15;

    explicit TAnalisiDuplicatiCore(plat::DataSet& dataSet);
    ~TAnalisiDuplicatiCore();
    TAnalisiDuplicatiCore(const TAnalisiDuplicatiCore&) = delete;
    TAnalisiDuplicatiCore& operator=(const TAnalisiDuplicatiCore&) = delete;

    plat::DataSet& DataSet() const { return m_dataSet; }

    // Choices of a search.
    QStringList KeyFields; // in field order
    bool EscludiVuoti = true;
    bool CreaScript = false;
    QStringList DupTemplate;
    // Called after each record with the records examined and the total.
    std::function<void(int done, int total)> OnProgress;

    // The search; returns the number of duplicates. More than MaxKeyFields key fields throw
    // Error ("Numero massimo di campi selezione = 15"); none does nothing and returns 0.
    // A key the dataset cannot be ordered by throws its DataSetError, the dataset as it was.
    int FindDuplicates();
    // Deletes from the examined dataset the duplicates the last search found; returns how
    // many were deleted.
    int DeleteDuplicates();
    // A script block per record of the dataset, in its current order, from tmpl.
    void RecordScript(const QStringList& tmpl);

    // Results of the last search (the tables are null before one).
    const QStringList& Log() const { return m_log; }
    const QStringList& Script() const { return m_script; }
    int DuplicateCount() const { return int(m_duplicates.size()); }
    plat::MemTable* DuplicatesTable() const { return m_dupTable.get(); }
    plat::MemTable* FirstTable() const { return m_firstTable.get(); }

    // One template line expanded; value gives the text of a placeholder's name.
    static QString ExpandLine(
        const QString& line, const std::function<QString(const QString&)>& value);
    // The text a field puts into a script (null: empty), quotes doubled.
    static QString ScriptValue(const plat::Field* field);

private:
    void makeTables();

    plat::DataSet& m_dataSet;
    std::unique_ptr<plat::MemTable> m_firstTable;
    std::unique_ptr<plat::MemTable> m_dupTable;
    std::vector<plat::Bookmark> m_duplicates;
    QStringList m_log;
    QStringList m_script;
};
