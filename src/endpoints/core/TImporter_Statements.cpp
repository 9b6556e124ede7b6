// Statements that rules run on an endpoint: on its database connection when it has one,
// otherwise as local SQL over the table it holds in memory. Values reach them as bound
// parameters; table names only as SqlTableName quotes them.

#include "endpoints/core/DestinationQuery.h"
#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/LocalSql.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/Error.h"
#include "runlog/core/TMemoReport.h"

namespace {

const QString kDatabaseClass = QStringLiteral("CON");

// The name local SQL registers the endpoint's current table under.
QString localName(const QString& table)
{
    return TImporter::FixName(table.isEmpty() ? QStringLiteral("TAB") : table);
}

} // namespace

QString TImporter::SqlName() const
{
    if (TipoFile == QLatin1String("QVREST") || MasterDriver == kDatabaseClass)
        return TableName;
    return localName(TableName);
}

QString TImporter::SqlTableName(const QString& table) const
{
    if (TipoFile == QLatin1String("QVREST"))
        return FixTableName(table);
    if (MasterDriver != kDatabaseClass)
        return plat::quoteIdentifier(plat::sqlSyntaxOf(plat::DriverKind::SQLite), table);
    const QString listed = QuotedTableName(table, true);
    if (!listed.isEmpty())
        return listed;
    // A name the listing does not know is still only ever a name: each part quoted.
    const plat::SqlSyntax syntax
        = plat::sqlSyntaxOf(Connection ? Connection->DriverName() : QString());
    QStringList parts = plat::splitQualifiedName(syntax, table);
    for (QString& part : parts)
        if (!plat::isQuotedIdentifier(syntax, part))
            part = plat::quoteIdentifier(syntax, part);
    return parts.join(QLatin1Char('.'));
}

int TImporter::ExecuteQuery(const QString& sql, const QVariantMap& params)
{
    if (MasterDriver == kDatabaseClass) {
        if (!Connection || !Connection->Connected())
            throw plat::DatabaseError(
                QStringLiteral("The database of %1 is not connected").arg(Name()), sql);
        if (TipoLista == tlDestinazione)
            DestinationQuery::BeginWrites(Connection);
        return Connection->ExecSQL(sql, params);
    }
    bool isMemory = true;
    plat::DataSet* ds = GetDB(isMemory);
    if (!ds || !ds->Active())
        throw plat::DatabaseError(
            QStringLiteral("The table %1 of %2 is not open").arg(TableName, Name()), sql);
    plat::LocalSql local;
    local.registerDataSet(SqlName(), *ds);
    return local.execSQL(sql, params);
}

int TImporter::ExecuteLocalSQL(const QString& sql, const QVariantMap& params)
{
    try {
        return ExecuteQuery(sql, params);
    } catch (const plat::Error& e) {
        TMemoReport* log = ImportManager ? ImportManager->GetMemoInfo() : nullptr;
        if (!log)
            log = MemoInfo;
        if (log)
            log->AddR(
                QStringLiteral("SQL ") + TableName + QStringLiteral(": ") + e.message(), true);
        throw;
    }
}
