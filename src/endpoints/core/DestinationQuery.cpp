#include "endpoints/core/DestinationQuery.h"

#include "platform/db/Connection.h"
#include "platform/db/DriverInfo.h"

namespace {

const QString kSavepoint = QStringLiteral("calpurna_dest_row");

} // namespace

void DestinationQuery::BeginWrites(plat::Connection* connection)
{
    if (connection && connection->Connected() && !connection->InTransaction())
        connection->StartTransaction();
}

template <typename Write> void DestinationQuery::guarded(Write&& write)
{
    // With cached updates a post only logs the change; ApplyUpdates writes it later.
    if (CachedUpdates() || !connection()) {
        write();
        return;
    }
    BeginWrites(connection());
    plat::Connection& c = *connection();
    if (!c.InTransaction() || c.driver().kind != plat::DriverKind::PostgreSQL) {
        write();
        return;
    }
    c.ExecSQL(QStringLiteral("SAVEPOINT ") + kSavepoint);
    try {
        write();
    } catch (...) {
        try {
            c.ExecSQL(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kSavepoint);
        } catch (...) {
            // The write's own error is the one the caller needs.
        }
        throw;
    }
    c.ExecSQL(QStringLiteral("RELEASE SAVEPOINT ") + kSavepoint);
}

void DestinationQuery::postingRow(plat::RowId newValues, plat::RowId oldValues)
{
    if (!CachedUpdates() && connection()) {
        BeginWrites(connection());
        // A held record gets its savepoint with its block; the records held before a write
        // go out first, outside the write's savepoint, so that its rollback cannot take
        // them back.
        if (holdsPost(newValues, oldValues)) {
            plat::Query::postingRow(newValues, oldValues);
            return;
        }
        FlushInserts();
    }
    guarded([&] { plat::Query::postingRow(newValues, oldValues); });
}

void DestinationQuery::deletingRow(plat::RowId row)
{
    if (!CachedUpdates() && connection())
        FlushInserts();
    guarded([&] { plat::Query::deletingRow(row); });
}
