/*
 * Runs a typed SQL statement either on an import destination or over an in-memory copy of its open
 * table. DestinationTable finds the open table, and RunOnCopy copies it, registers the copy with
 * the local SQL engine and executes there. Both runs throw a DatabaseError that carries the
 * statement when there is nothing to run on.
 */
#include "designer/core/TSpeedQueryDLCore.h"

#include "endpoints/core/TImporter.h"
#include "platform/db/LocalSql.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"

#include <sqlite3.h>

namespace {

const QString kCopyName = QStringLiteral("REGISTROALDER");

} // namespace

TSpeedQueryDLCore::TSpeedQueryDLCore(TImporter* destination)
    : ImporterDest(destination)
    , m_copy(std::make_unique<plat::MemTable>())
    , m_sql(std::make_unique<plat::LocalSql>())
{
    // The copy's engine reaches no file: ATTACH of the destination's own database is refused.
    sqlite3_limit(m_sql->handle(), SQLITE_LIMIT_ATTACHED, 0);
}

TSpeedQueryDLCore::~TSpeedQueryDLCore()
{
    m_sql->unregisterDataSet(kCopyName);
}

plat::DataSet* TSpeedQueryDLCore::DestinationTable() const
{
    if (!ImporterDest)
        return nullptr;
    // The table the destination's grid shows: a database destination's live query, else its
    // table in memory.
    bool isMemory = true;
    plat::DataSet* ds = ImporterDest->GetDB(isMemory);
    if (!ds || !ds->Active())
        ds = ImporterDest->GetDataSet();
    return ds && ds->Active() ? ds : nullptr;
}

void TSpeedQueryDLCore::RunOnDestination(const QString& sql)
{
    if (!ImporterDest)
        throw plat::DatabaseError(
            plat::txt("TSpeedQueryDL_NoDestination", "Nessuna destinazione aperta"), sql);
    ImporterDest->RunUserStatement(sql, false);
}

int TSpeedQueryDLCore::RunOnCopy(const QString& sql)
{
    plat::DataSet* source = DestinationTable();
    if (!source)
        throw plat::DatabaseError(
            plat::txt("TSpeedQueryDL_NoTable", "La destinazione non ha una tabella aperta"), sql);
    // The name is released before the copy is closed and refilled, so the engine holds no
    // registration over a table that is being rebuilt. The new registration comes last, once the
    // rows are in place and the cursor is on the first one.
    m_sql->unregisterDataSet(kCopyName);
    m_copy->Close();
    m_copy->CopyDataSet(*source, plat::coStructure | plat::coRestart | plat::coAppend);
    m_copy->First();
    m_sql->registerDataSet(kCopyName, *m_copy);
    return m_sql->execSQL(sql);
}
