/*
 * Runs a SELECT DISTINCT on one field and returns the result as a table of its own. The first
 * overload picks the engine: the source's live connection, or else the rows the source already
 * holds, which it passes to the second overload for local SQL.
 */
#include "query/core/FieldDistinctValues.h"

#include "query/core/TGeneric.h"

#include "platform/db/Connection.h"
#include "platform/db/LocalSql.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/db/SharedRows.h"
#include "platform/db/SqlIdentifier.h"

std::unique_ptr<plat::MemTable> FieldDistinctValues(
    const TGeneric& source, const QString& field, bool localSql)
{
    plat::Connection* connection = source.Query ? source.Query->connection() : nullptr;
    if (!localSql && connection && connection->Connected()) {
        const plat::SqlSyntax syntax = plat::sqlSyntaxOf(connection->DriverName());
        plat::Query q(connection);
        // ORDER BY 1 sorts by the first selected column, so the field name needs quoting just
        // once.
        q.setSQL(QStringLiteral("SELECT DISTINCT ") + plat::quoteIdentifier(syntax, field)
            + QStringLiteral(" FROM ") + plat::quoteQualifiedName(syntax, source.Name)
            + QStringLiteral(" ORDER BY 1"));
        q.Open();
        auto values = std::make_unique<plat::MemTable>();
        // The rows are taken while q is still open; values is what outlives this block.
        plat::ShareRows(*values, q);
        q.Close();
        return values;
    }
    plat::DataSet* rows = source.GetDataSet();
    if (!rows || !rows->Active())
        return std::make_unique<plat::MemTable>();
    return FieldDistinctValues(*rows, field);
}

std::unique_ptr<plat::MemTable> FieldDistinctValues(plat::DataSet& rows, const QString& field)
{
    plat::LocalSql local;
    const QString name = QStringLiteral("TEST");
    local.registerDataSet(name, rows, true);
    std::unique_ptr<plat::MemTable> values = local.open(QStringLiteral("SELECT DISTINCT ")
        + plat::quoteIdentifier(plat::sqlSyntaxOf(QStringLiteral("SQLite")), field)
        + QStringLiteral(" FROM ") + name + QStringLiteral(" ORDER BY 1"));
    // The name is registered just for this one query, and local ends with the function.
    local.unregisterDataSet(name);
    values->First();
    return values;
}
