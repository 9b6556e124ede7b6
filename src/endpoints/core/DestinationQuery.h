#pragma once
// The query a database destination is written through. The run's writes go into one
// transaction of the connection, begun by the first write and committed by TImporter::Save,
// so that a run that fails or is never saved leaves the table as it was, while merely opening
// or browsing the table holds no transaction. On PostgreSQL a refused statement would end
// that transaction for every later row, so each write there runs under a savepoint and a
// refused row costs only itself, as it does on the other databases. Records the run lets
// the query hold (DeferInserts) go out in blocks, each under one savepoint.

#include "platform/db/Query.h"

class DestinationQuery : public plat::Query {
public:
    explicit DestinationQuery(plat::Connection* connection)
        : plat::Query(connection)
    {
    }

    // Begins the run's transaction on an open connection that has none; the other writes to
    // the destination (emptying it, the bulk refill) call it before they start.
    static void BeginWrites(plat::Connection* connection);

protected:
    void postingRow(plat::RowId newValues, plat::RowId oldValues) override;
    void deletingRow(plat::RowId row) override;

private:
    template <typename Write> void guarded(Write&& write);
};
