/*
 * Adapts one owned TWebMemTable to the interface the endpoints call. Settings held in the client's
 * own fields are copied onto the table before a command, the command runs there, and its rows,
 * reply or LastError are read back. Queries, parameter lists and posts share that table, so a
 * command that refills it replaces what an earlier one left, also for a caller still holding the
 * pointer. A failed wGet returns false and leaves the text to LastError(), while the writes and
 * most catalogue calls throw plat::Error.
 */
#include "engine/core/WebRemoteTableClient.h"

#include "endpoints/core/ProgressSink.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/FieldType.h"
#include "platform/rtl/Error.h"
#include "web/core/TWebMemTable.h"

WebRemoteTableClient::WebRemoteTableClient()
    : m_table(std::make_unique<TWebMemTable>())
{
}

WebRemoteTableClient::~WebRemoteTableClient() = default;

void WebRemoteTableClient::install()
{
    // Each call builds a new client with a table of its own, so clients share no rows or
    // parameters.
    RemoteTableClient::factory() = [] { return std::make_unique<WebRemoteTableClient>(); };
    // The remote kind's row-limit clause is the server's own.
    TImporter::RemoteAsLimit = [](const TImporter& imp, QString& clause, int& kind, int rows) {
        // A temporary table is enough here: the clause and its kind come back through the
        // reference parameters, and the importer is only read.
        TWebMemTable t;
        t.NetHTTPRequest = imp.NetHTTPRequest;
        t.bDES = imp.bDES;
        t.FitsRest(imp.ConnessioneRest, imp.RemoteProfile());
        t.AsLimit(clause, kind, rows);
    };
}

void WebRemoteTableClient::uninstall()
{
    RemoteTableClient::factory() = nullptr;
    TImporter::RemoteAsLimit = nullptr;
}

void WebRemoteTableClient::FitsRest(const QString& connection, const QString& profile)
{
    m_table->FitsRest(connection, profile);
}

void WebRemoteTableClient::ClearParams()
{
    m_table->ClearParams();
}

void WebRemoteTableClient::AddParams(const QString& name, const QString& value)
{
    m_table->AddParams(name, value);
}

void WebRemoteTableClient::configure()
{
    // Copied anew at each command, because the caller may change the fields between two commands
    // on the same client.
    TWebMemTable& t = *m_table;
    t.Compress = Compress;
    t.PageSize = PageSize;
    // Zero or a negative count becomes 1, so the table is given at least one thread; 4 stays 4.
    t.ThreadCount = PagingThreads > 0 ? PagingThreads : 1;
    t.TipoLista = TipoLista;
    t.NetHTTPRequest = NetHTTPRequest;
    t.bDES = bDES;
    t.MemoInfo = MemoInfo;
    t.RemoteLocalSQL = RemoteLocalSQL;
    bindBar();
}

void WebRemoteTableClient::bindBar()
{
    // The callback keeps the plain pointer, not this client, so the sink must outlive any command
    // that reports to it. Without a sink an empty function is stored, which also drops the
    // callback of an earlier command.
    ProgressSink* bar = PostBar;
    m_table->PostBar = bar ? std::function<void(int, int)>([bar](int position, int maximum) {
        bar->setRange(0, maximum);
        bar->setVisible(true);
        bar->setPosition(position);
    })
                           : std::function<void(int, int)>();
}

bool WebRemoteTableClient::wGet(const QString& sql, bool flag)
{
    configure();
    m_table->SQL = QStringList { sql };
    if (!m_table->wGet(flag))
        return false;
    // The endpoint reads the table as soon as this returns: every page must be in.
    const bool whole = m_table->WaitPaging();
    if (PostBar)
        PostBar->setVisible(false);
    // False when the wait fails, even though the request itself succeeded; the rows must then not
    // be taken as complete.
    return whole;
}

QString WebRemoteTableClient::LastError() const
{
    return m_table->LastError;
}

plat::MemTable* WebRemoteTableClient::Table()
{
    // The client keeps ownership: the pointer ends with it.
    return m_table.get();
}

QStringList WebRemoteTableClient::GetTableNames()
{
    configure();
    return m_table->GetTableNames();
}

namespace {

// Only ok decides between answer and failure. An empty list with ok true is a valid answer, as for
// a table without indexes.
QStringList listed(bool ok, const QStringList& list, const QString& error)
{
    if (!ok)
        throw plat::Error(error);
    return list;
}

} // namespace

QStringList WebRemoteTableClient::GetKeyFieldNames(const QString& table)
{
    configure();
    QStringList list;
    const bool ok = m_table->GetKeyFieldNames(table, list);
    return listed(ok, list, m_table->LastError);
}

QStringList WebRemoteTableClient::GetStoredProc()
{
    configure();
    QStringList list;
    const bool ok = m_table->GetStoredProc(list);
    return listed(ok, list, m_table->LastError);
}

QStringList WebRemoteTableClient::GetIndexes(const QString& table)
{
    configure();
    QStringList list;
    const bool ok = m_table->GetIndexes(table, list);
    return listed(ok, list, m_table->LastError);
}

QStringList WebRemoteTableClient::GetFieldsNames(const QString& table)
{
    configure();
    QStringList list;
    const bool ok = m_table->GetFieldsNames(table, list);
    return listed(ok, list, m_table->LastError);
}

plat::MemTable* WebRemoteTableClient::GetParamStoredProc(const QString& procedure)
{
    configure();
    TWebMemTable& t = *m_table;
    // The table may still hold the columns of an earlier query, so they are cleared before the new
    // layout is defined and created.
    t.Close();
    t.FieldDefs().Clear();
    t.FieldDefs().Add(QStringLiteral("ParamsName"), plat::FieldType::ftWideString, 255);
    t.FieldDefs().Add(QStringLiteral("NameType"), plat::FieldType::ftWideString, 50);
    t.FieldDefs().Add(QStringLiteral("Value1"), plat::FieldType::ftWideString, 255);
    t.FieldDefs().Add(QStringLiteral("Value2"), plat::FieldType::ftWideString, 255);
    t.CreateDataSet();
    if (!t.GetParamStoredProc(procedure))
        throw plat::Error(t.LastError);
    // The caller reads from the first row, wherever the filling left the cursor.
    t.First();
    return &t;
}

QString WebRemoteTableClient::PostTable(
    const QString& table, const QString& keys, const QString& fields)
{
    // The rows are this client's table as it stands: only the transfer settings change.
    TWebMemTable& t = *m_table;
    // configure() is not used here, so paging, TipoLista and RemoteLocalSQL keep the values of the
    // last command that called it.
    t.Compress = Compress;
    t.bDES = bDES;
    t.NetHTTPRequest = NetHTTPRequest;
    t.MemoInfo = MemoInfo;
    bindBar();
    const bool ok = t.PostTable(table, keys, fields);
    // Hidden before the outcome is tested, so a failed post takes the bar down too.
    if (PostBar)
        PostBar->setVisible(false);
    if (!ok)
        throw plat::Error(t.LastError);
    return t.PostReply;
}

int WebRemoteTableClient::ExecSQL(const QString& sql)
{
    m_table->NetHTTPRequest = NetHTTPRequest;
    m_table->bDES = bDES;
    m_table->MemoInfo = MemoInfo;
    if (!m_table->ExecSQL(sql))
        throw plat::Error(m_table->LastError);
    return int(m_table->RowsAffected);
}

void WebRemoteTableClient::ExecProc(const QString& procedure, const std::vector<ProcParam>& params)
{
    configure();
    // The procedure's parameters travel as the rows of the table, one record each.
    TWebMemTable& t = *m_table;
    t.Close();
    t.FieldDefs().Clear();
    for (const char* name : { "ParamsName", "NameType", "Value1", "Value2" })
        t.FieldDefs().Add(QString::fromLatin1(name), plat::FieldType::ftWideString, 255);
    t.CreateDataSet();
    // Values go in by position, so their order must follow the column names above. Without
    // parameters the table is sent with no rows.
    for (const ProcParam& p : params)
        t.AppendRecord({ p.name, p.typeName, p.value1, p.value2 });
    if (!t.ExecProc(procedure))
        throw plat::Error(t.LastError);
}

QStringList WebRemoteTableClient::GetProfiliRest()
{
    configure();
    // The call returns a list and no success flag, so the error text is the only sign of failure.
    // Cleared first, it cannot be one left by an earlier command.
    m_table->LastError.clear();
    QStringList list = m_table->GetProfiliRest();
    if (list.isEmpty() && !m_table->LastError.isEmpty())
        throw plat::Error(m_table->LastError);
    return list;
}

void WebRemoteTableClient::CloseRest()
{
    configure();
    m_table->CloseRest();
}

void WebRemoteTableClient::SetProfile(const QString& profile)
{
    configure();
    if (!m_table->SetProfile(profile))
        throw plat::Error(m_table->LastError);
}
