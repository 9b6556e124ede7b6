/*
 * Gives the rule dialogs a common editor setup and a common way to get the query model out of a
 * request's inputs.
 */
#include "query/ui/QueryRuleEditor.h"

#include "query/core/TQueryManagerQV.h"

#include "platform/db/Connection.h"
#include "sql/ui/TSynMemoSQL.h"

void setUpRuleEditor(TSynMemoSQL& memo, TQueryManagerQV* m)
{
    memo.setEdgeMode(QsciScintilla::EdgeLine);
    memo.setEdgeColumn(200);
    memo.setIndentationsUseTabs(true);
    memo.setTabIndents(false);
    if (!m)
        return;
    memo.Core().QueryManagerQV = m;
    memo.SetImporter(m->Importer);
    // Local SQL, or a model with no origin connection, is treated as SQLite. The null test comes
    // first, so DriverName is not reached without a connection.
    memo.SetDialect(m->UseLocalSQL || !m->OrigineConnection ? QStringLiteral("SQLite")
                                                            : m->OrigineConnection->DriverName());
}

TQueryManagerQV* queryManagerOf(const QVariantMap& inputs)
{
    // An object of another class also gives null, so callers test the result once for both cases.
    return qobject_cast<TQueryManagerQV*>(
        inputs.value(QStringLiteral("manager")).value<QObject*>());
}
