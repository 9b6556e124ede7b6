// Statements that rules and the run send to an endpoint: on its database connection when it
// has one, otherwise as local SQL over the table it holds in memory, together with the
// other tables of its folder that a statement names.
//
// Values reach the statements only as bound parameters: a project variable written in a
// statement becomes a parameter of its value (inside a string literal, the escaped value),
// never SQL text. Table names reach them only quoted as names.

#include "endpoints/core/DestinationQuery.h"
#include "endpoints/core/ImporterShared.h"
#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/LocalSql.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/db/SharedRows.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/StringUtils.h"
#include "platform/sys/Paths.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "runlog/core/TMemoReport.h"

#include <functional>
#include <memory>
#include <vector>

namespace {

// The name local SQL registers a table under: cleaned from the upper-cased table name.
QString localName(const QString& table)
{
    return TImporter::FixName(plat::AnsiUpperCase(table.isEmpty() ? QStringLiteral("TAB") : table));
}

plat::SqlSyntax sqliteSyntax()
{
    return plat::sqlSyntaxOf(plat::DriverKind::SQLite);
}

// The lexical rules of the statements of an endpoint.
plat::SqlSyntax statementSyntax(const TImporter& imp)
{
    if (imp.DriverKind() == endpoint::Driver::Connection)
        return plat::sqlSyntaxOf(imp.Connection ? imp.Connection->DriverName() : imp.DriverID);
    return sqliteSyntax();
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Calls visit(pos) for each occurrence of search in the code of sql (outside literals,
// quoted names and comments), left to right; visit returns where to search on.
template <typename Visit>
void eachInCode(const QString& sql, const QString& search, const plat::SqlSyntax& syntax,
    Qt::CaseSensitivity cs, Visit visit)
{
    if (search.isEmpty())
        return;
    qsizetype pos = 0;
    while (pos < sql.size()) {
        const qsizetype skipped = plat::skipSqlNonCode(sql, pos, syntax);
        if (skipped > pos) {
            pos = skipped;
            continue;
        }
        if (QStringView(sql).mid(pos).startsWith(search, cs)) {
            pos = visit(pos);
            continue;
        }
        ++pos;
    }
}

// Every occurrence of from in the code of sql replaced by to; inserted text is not searched.
QString replaceInCode(
    const QString& sql, const QString& from, const QString& to, const plat::SqlSyntax& syntax)
{
    QString out;
    qsizetype copied = 0;
    eachInCode(sql, from, syntax, Qt::CaseSensitive, [&](qsizetype pos) {
        out += QStringView(sql).mid(copied, pos - copied);
        out += to;
        copied = pos + from.size();
        return copied;
    });
    out += QStringView(sql).mid(copied);
    return out;
}

// Whether name stands in the code of sql as a whole word (ignoring case).
bool namesTable(const QString& sql, const QString& name, const plat::SqlSyntax& syntax)
{
    bool found = false;
    eachInCode(sql, name, syntax, Qt::CaseInsensitive, [&](qsizetype pos) {
        const qsizetype end = pos + name.size();
        if ((pos == 0 || !isWordChar(sql.at(pos - 1)))
            && (end >= sql.size() || !isWordChar(sql.at(end))))
            found = true;
        return found ? sql.size() : pos + 1;
    });
    return found;
}

// Whether a statement gives rows (a query) rather than changing them: its first word, past
// blanks and comments.
// The first word of a statement, upper-cased, after the blanks and comments before it.
QString firstWord(const QString& sql)
{
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        if (sql.at(i).isSpace()) {
            ++i;
        } else if (sql.mid(i, 2) == QLatin1String("--")) {
            const qsizetype e = sql.indexOf(QLatin1Char('\n'), i);
            i = e < 0 ? n : e + 1;
        } else if (sql.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype e = sql.indexOf(QLatin1String("*/"), i + 2);
            i = e < 0 ? n : e + 2;
        } else {
            break;
        }
    }
    qsizetype e = i;
    while (e < n && sql.at(e).isLetter())
        ++e;
    return sql.mid(i, e - i).toUpper();
}

bool givesRows(const QString& sql)
{
    const QString word = firstWord(sql);
    return word == QLatin1String("SELECT") || word == QLatin1String("WITH")
        || word == QLatin1String("VALUES") || word == QLatin1String("SHOW")
        || word == QLatin1String("EXPLAIN");
}

// A statement that makes, drops or alters a table or a view, so that the list of tables
// may no longer be true.
bool changesSchema(const QString& sql)
{
    const QString word = firstWord(sql);
    return word == QLatin1String("CREATE") || word == QLatin1String("DROP")
        || word == QLatin1String("ALTER") || word == QLatin1String("RENAME");
}

} // namespace

QString TImporter::SqlName() const
{
    if (FileKind() == endpoint::Kind::Remote || DriverKind() == endpoint::Driver::Connection)
        return TableName;
    return localName(TableName);
}

QString TImporter::SqlTableName(const QString& table) const
{
    if (FileKind() == endpoint::Kind::Remote)
        return FixTableName(table);
    if (DriverKind() != endpoint::Driver::Connection)
        return plat::quoteIdentifier(sqliteSyntax(), table);
    QString listed = QuotedTableName(table, true);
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

bool TImporter::HasLocalEngine() const
{
    return DriverKind() != endpoint::Driver::Connection && DriverKind() != endpoint::Driver::Remote;
}

QString TImporter::BindVariables(const QString& sql, QVariantMap& params) const
{
    if (!ImportManager || sql.isEmpty())
        return sql;
    const plat::SqlSyntax syntax = statementSyntax(*this);
    QString out = sql;
    int n = 0;
    for (const auto& [name, stored] : ImportManager->GetMapVarSost()) {
        const QString value = ProjectLink::VarValue(stored);
        if (name.isEmpty() || name == value)
            continue;
        // Every whole-name occurrence of each variable, as the project's substitution puts
        // them; each outside a literal is a parameter of its own.
        qsizetype hit = ProjectLink::IndexOfVarName(out, name);
        if (hit < 0)
            continue;
        const auto literals = plat::sqlLiteralRanges(out, syntax);
        QString next;
        qsizetype from = 0;
        for (; hit >= 0; hit = ProjectLink::IndexOfVarName(out, name, from)) {
            bool inLiteral = false;
            for (const auto& [begin, end] : literals)
                inLiteral = inLiteral || (hit > begin && hit < end);
            QString with;
            if (inLiteral) {
                with = value;
                if (syntax.backslashEscapes)
                    with.replace(u'\\', QStringLiteral("\\\\"));
                with.replace(u'\'', QStringLiteral("''"));
            } else {
                QString param;
                do
                    param = QStringLiteral("calpurna_var%1").arg(++n);
                while (params.contains(param));
                params.insert(param, value);
                with = u':' + param;
            }
            next += QStringView(out).mid(from, hit - from);
            next += with;
            from = hit + name.size();
        }
        next += QStringView(out).mid(from);
        out = next;
    }
    return out;
}

QString TImporter::LocalStatement(const QString& sql) const
{
    // A statement may name the table by its registered name or by its name in upper case.
    const QString registered = SqlName();
    const QString upper = plat::AnsiUpperCase(TableName);
    if (upper.isEmpty() || registered == upper)
        return sql;
    return replaceInCode(
        sql, upper, plat::quoteIdentifierIfNeeded(sqliteSyntax(), registered), sqliteSyntax());
}

void TImporter::InitLocalSQL()
{
    if (!HasLocalEngine())
        return;
    RelaseLocalSQL();
    try {
        LocalSQL = new plat::LocalSql;
        bool isMemory = true;
        plat::DataSet* ds = GetDB(isMemory);
        if (!ds)
            throw plat::DataSetError(plat::txt("TImporter_NoTableOpen", "Nessuna tabella aperta"));
        ds->First();
        LocalSQL->registerDataSet(SqlName(), *ds);
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(
            plat::txt("TImporter_FileNameError", "FileName error:") + e.message());
        throw;
    }
}

void TImporter::RelaseLocalSQL()
{
    if (!HasLocalEngine() || !LocalSQL)
        return;
    delete LocalSQL;
    LocalSQL = nullptr;
    for (auto it = LocalTables.rbegin(); it != LocalTables.rend(); ++it)
        delete *it;
    LocalTables.clear();
}

int TImporter::ExecuteQuery(const QString& sql, const QVariantMap& params, bool reloadDataSet)
{
    if (DriverKind() == endpoint::Driver::Connection) {
        if (!Connection || !Connection->Connected())
            throw plat::DatabaseError(
                plat::txt("TImporter_NotConnected", "Il database di %1 non è connesso").arg(Name()),
                sql);
        if (TipoLista == tlDestinazione)
            DestinationQuery::BeginWrites(Connection);
        const int rows = Connection->ExecSQL(sql, params);
        if (reloadDataSet && DataSet && !TableName.isEmpty() && sql.contains(TableName)) {
            plat::Query q(Connection);
            q.Open(QStringLiteral("SELECT * FROM ") + SqlTableName(TableName));
            DataSet->Close();
            DataSet->CopyDataSet(q, plat::coStructure | plat::coRestart | plat::coAppend);
            DataSet->First();
            FixMemoDisplay(DataSet);
            q.Close();
            if (Query && Query->Active()) {
                Query->Close();
                Query->Open();
            }
        }
        return rows;
    }

    bool isMemory = true;
    plat::DataSet* ds = GetDB(isMemory);
    if (!ds || !ds->Active())
        throw plat::DatabaseError(
            plat::txt("TImporter_TableNotOpen", "La tabella %1 di %2 non è aperta")
                .arg(TableName, Name()),
            sql);
    try {
        plat::LocalSql local;
        local.registerDataSet(SqlName(), *ds);
        const QString statement = LocalStatement(sql);
        // The other tables of the folder that the statement names, read for this statement
        // only: what it changes in them is not kept.
        std::vector<std::unique_ptr<plat::MemTable>> sources;
        const QString registered = SqlName();
        for (const QString& listed : ListTable ? ListTable->Strings() : QStringList()) {
            const QString name = localName(listed);
            if (name.compare(registered, Qt::CaseInsensitive) == 0 || local.isRegistered(name)
                || !namesTable(statement, name, sqliteSyntax()))
                continue;
            const QString path = plat::findFileCaseInsensitive(PathDatabase, listed);
            if (path.isEmpty() || !plat::isInsideFolder(PathDatabase, path))
                continue;
            auto table = std::make_unique<plat::MemTable>();
            if (FileKind() == endpoint::Kind::Csv) {
                // The reader reports the file it read in these members; the endpoint's own
                // table keeps its figures.
                const int rows = NumRiga, separators = NumSeparatori;
                CaricaCSVTXT(path, table.get());
                NumRiga = rows;
                NumSeparatori = separators;
            } else {
                table->LoadFromFile(path);
            }
            local.registerDataSet(name, *table, true);
            sources.push_back(std::move(table));
        }
        return local.execSQL(statement, params);
    } catch (const plat::Error& e) {
        LogStatementError(e.message());
        throw;
    }
}

void TImporter::LogStatementError(const QString& message) const
{
    TMemoReport* log = ImportManager ? ImportManager->GetMemoInfo() : nullptr;
    if (!log)
        log = MemoInfo;
    if (log)
        log->AddR(QStringLiteral("SQL ") + TableName + QStringLiteral(": ") + message, true);
}

int TImporter::ExecuteLocalSQL(const QString& sql, const QVariantMap& params)
{
    QVariantMap bound = params;
    const QString statement = BindVariables(sql, bound);
    if (DriverKind() == endpoint::Driver::Connection) {
        try {
            return ExecuteQuery(statement, bound, true);
        } catch (const plat::Error& e) {
            LogStatementError(e.message());
            throw;
        }
    }
    if (!LocalSQL)
        return ExecuteQuery(statement, bound);
    try {
        return LocalSQL->execSQL(LocalStatement(statement), bound);
    } catch (const plat::Error& e) {
        LogStatementError(e.message());
        throw;
    }
}

namespace {

// Runs a statement a user typed and ends the transaction it opened: committed when it
// succeeds, rolled back when it fails, so that none of it is left holding the database for
// every other program. A transaction that was open before is not the window's to end.
// Returns what exec returns: the rows changed, or -1 for rows shown.
int runCommitted(plat::Connection* c, const std::function<int()>& exec)
{
    // A failure goes to the caller, which shows it: the connection's own error handler would
    // show the same text a second time.
    const plat::ErrorsToCaller quiet(c);
    const bool ownTransaction = c && c->Connected() && !c->InTransaction();
    const auto end = [&](bool commit) {
        if (ownTransaction && c->Connected() && c->InTransaction()) {
            if (commit)
                c->Commit();
            else
                c->Rollback();
        }
    };
    try {
        const int rows = exec();
        end(true);
        return rows;
    } catch (...) {
        try {
            end(false);
        } catch (const plat::Error&) {
            // The statement's own error is the one the user needs.
        }
        throw;
    }
}

} // namespace

void TImporter::LocalQuery()
{
    QVariantMap inputs;
    inputs.insert(QStringLiteral("importer"), QVariant::fromValue(static_cast<QObject*>(this)));
    inputs.insert(QStringLiteral("tables"), ListTable ? ListTable->Strings() : QStringList());
    inputs.insert(QStringLiteral("Memo1"), QStringLiteral("UPDATE ") + TableName);
    const plat::Ui::DialogResult r
        = plat::Ui::instance().runDialog(QStringLiteral("TQueryLocale"), inputs);
    if (!r.accepted)
        return;
    const QString sql = r.outputs.value(QStringLiteral("Memo1")).toString();
    if (sql.trimmed().isEmpty())
        return;
    plat::Connection* c = DriverKind() == endpoint::Driver::Connection ? Connection : nullptr;
    const int changed = runCommitted(c, [&] {
        if (givesRows(sql)) {
            ShowQueryRows(sql);
            return -1;
        }
        return ExecuteQuery(sql, {}, true);
    });
    // A statement that shows no rows says what it did, or the window seems to do nothing.
    if (changed >= 0 && !changesSchema(sql))
        plat::Ui::instance().inform(
            plat::txt("TImporter_RowsChanged", "Istruzione eseguita: righe modificate %1")
                .arg(changed));
    // A table made or dropped here is at once in the table chooser and in the table tree,
    // with no "Refresh lista" first. The statement has worked and is kept by then: a list
    // that cannot be read again is told as that, not as a failed statement.
    if (changesSchema(sql)) {
        try {
            RefreshTableList();
        } catch (const plat::Error& e) {
            const QString message = plat::txt("TImporter_SchemaListFailed",
                "Istruzione eseguita, ma la lista delle tabelle non si è potuta rileggere: %1")
                                        .arg(e.message());
            if (TMemoReport* log = ImportManager ? ImportManager->GetMemoInfo() : MemoInfo)
                log->AddR(QStringLiteral("[W] ") + message, true);
            plat::Ui::instance().warn(message);
        }
    }
}

void TImporter::RunUserStatement(const QString& sql, bool showRows)
{
    plat::Connection* c = DriverKind() == endpoint::Driver::Connection ? Connection : nullptr;
    runCommitted(c, [&] {
        if (showRows && givesRows(sql)) {
            ShowQueryRows(sql);
            return -1;
        }
        return ExecuteQuery(sql, {}, true);
    });
}

void TImporter::RefreshTableList()
{
    GetTableNames();
    // A lookup endpoint has no side of the tree.
    if (!TreeViewImp || TipoLista == tlLookup)
        return;
    const auto& refresh = TipoLista == tlOrigine ? RefreshOrigineHook : RefreshDestinazioneHook;
    if (refresh)
        refresh(*TreeViewImp);
}

void TImporter::ShowQueryRows(const QString& sql)
{
    plat::MemTable rows;
    if (DriverKind() == endpoint::Driver::Connection) {
        if (!Connection || !Connection->Connected())
            throw plat::DatabaseError(
                plat::txt("TImporter_NotConnected", "Il database di %1 non è connesso").arg(Name()),
                sql);
        plat::Query q(Connection);
        q.Open(sql);
        plat::ShareRows(rows, q);
        q.Close();
    } else {
        bool isMemory = true;
        plat::DataSet* ds = GetDB(isMemory);
        if (!ds || !ds->Active())
            throw plat::DatabaseError(
                plat::txt("TImporter_TableNotOpen", "La tabella %1 di %2 non è aperta")
                    .arg(TableName, Name()),
                sql);
        try {
            plat::LocalSql local;
            local.registerDataSet(SqlName(), *ds, true);
            local.open(rows, LocalStatement(sql));
        } catch (const plat::Error& e) {
            LogStatementError(e.message());
            throw;
        }
    }
    rows.First();
    plat::Ui::instance().runDialog(QStringLiteral("TExploreTable_Dlg"),
        { { QStringLiteral("dataSet"),
              QVariant::fromValue(static_cast<void*>(static_cast<plat::DataSet*>(&rows))) },
            { QStringLiteral("caption"), sql.simplified() } });
}
