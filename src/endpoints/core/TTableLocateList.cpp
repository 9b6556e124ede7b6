/*
 * Loads lookup tables into memory on request and keeps them by name. GetTable searches the list
 * and, on a miss, builds an entry whose Load picks the source: an open connection first, then a
 * file chosen by extension, then the remote server. The entry joins the list only after Load
 * returns, so a load that throws leaves no trace. Importer supplies the folder, the remote
 * settings and the delimited-text reader, and has to be alive while a table loads.
 */
#include "endpoints/core/TTableLocateList.h"

#include "endpoints/core/RemoteTableClient.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/db/SharedRows.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/Error.h"
#include "platform/sys/Paths.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"

#include <QFileInfo>

// The client comes from a factory registered elsewhere, so this code needs no concrete client
// class. With none registered the call throws and never returns null on that account.
std::unique_ptr<RemoteTableClient> RemoteTableClient::create()
{
    if (!factory())
        throw plat::Error(plat::txt(
            "TTableLocateList_NoRemote", "Il client delle tabelle remote non è disponibile"));
    return factory()();
}

namespace {

// Compares exactly, so the caller passes the extension in upper case, like the lists.
bool hasExtension(const QString& upperExt, std::initializer_list<const char*> list)
{
    for (const char* e : list)
        if (upperExt == QLatin1String(e))
            return true;
    return false;
}

// The file of a table of the endpoint's folder, found whatever the case of its name on disk
// and never outside the folder.
QString tableFile(TImporter& imp, const QString& name)
{
    const QString folder = plat::toPortablePath(imp.PathDatabase);
    const QString path = plat::joinPath(folder, plat::toPortablePath(name));
    const QString onDisk = plat::findFileCaseInsensitive(folder, plat::toPortablePath(name));
    // A file that is not found keeps the composed path, so a later error can name it. The folder
    // check runs on the final path, before anything is read: a name such as "../x.csv" throws
    // here.
    QString file = onDisk.isEmpty() ? path : onDisk;
    if (!plat::isInsideFolder(folder, file))
        throw plat::FileError(file,
            plat::txt("TTableLocateList_Outside",
                "la tabella di lookup \"%1\" porta fuori dalla cartella %2")
                .arg(name, folder));
    return file;
}

// Passes the endpoint's remote settings to a fresh client, runs the query and copies the result
// into the entry.
void loadRemote(TTableLocate& entry, const QString& sql)
{
    TImporter& imp = *entry.Importer;
    std::unique_ptr<RemoteTableClient> web = RemoteTableClient::create();
    web->NetHTTPRequest = imp.NetHTTPRequest;
    web->FitsRest(imp.ConnessioneRest, imp.RemoteProfile());
    web->ClearParams();
    web->Compress = imp.CompressRest;
    web->PageSize = imp.PaginazioneRest;
    web->PagingThreads = imp.ThreadRest;
    web->PostBar = imp.ProgressBar;
    web->MemoInfo = imp.MemoInfo;
    web->TipoLista = int(imp.GetTipoLista());
    web->bDES = imp.bDES;
    // Made before the request, so that a refused request leaves an empty table and not a null one,
    // which would mean that no loader applies.
    entry.Table = std::make_unique<plat::MemTable>();
    if (!web->wGet(sql, true)) {
        // The entry keeps its empty table for the rest of the run, so the server is asked
        // once; every lookup on it then finds nothing.
        plat::Ui::instance().warn(web->LastError());
        return;
    }
    // The rows are copied because the client is destroyed when this function ends.
    if (plat::MemTable* rows = web->Table())
        entry.Table->CopyDataSet(*rows);
}

} // namespace

TTableLocate::TTableLocate(TImporter* importer, plat::Connection* connection, QString tableName)
    : TableName(std::move(tableName))
    , Connection(connection)
    , Importer(importer)
{
}

// Defined here because the header only forward-declares MemTable, and unique_ptr needs the
// complete type to delete it.
TTableLocate::~TTableLocate() = default;

void TTableLocate::Load()
{
    TImporter& imp = *Importer;
    // The kind matters in both halves: with an open connection it selects the server over a local
    // query, and without one it is the last resort after the file extensions.
    const bool remote = imp.FileKind() == endpoint::Kind::Remote;
    if (Connection && Connection->Connected()) {
        // The name comes from a rule: quoted part by part, it can only name a table.
        const plat::SqlSyntax syntax = plat::sqlSyntaxOf(Connection->DriverName());
        const QString sql = QStringLiteral("SELECT * FROM ")
            + (remote ? TImporter::RemoteTableName(TableName)
                      : plat::catalogTableName(syntax, TableName));
        if (remote) {
            loadRemote(*this, sql);
            return;
        }
        plat::Query q(Connection);
        q.Open(sql);
        Table = std::make_unique<plat::MemTable>();
        plat::ShareRows(*Table, q);
        q.Close();
        return;
    }

    // Only the part after the last dot counts, in upper case: "Clienti.csv" gives "CSV". A remote
    // endpoint without an open connection therefore still reads such a name from a file.
    const QString ext = QFileInfo(TableName).suffix().toUpper();
    if (hasExtension(
            ext, { "CDS", "CDC", "ALDER", "BRC", "CDQ", "DGX", "ELX", "CJSON", "FBC", "BIN" })) {
        Table = std::make_unique<plat::MemTable>();
        Table->LoadFromFile(tableFile(imp, TableName));
    } else if (hasExtension(ext, { "CSV", "TXT" })) {
        const QString file = tableFile(imp, TableName);
        // A missing list is an error, not a table without rows: every lookup on it would
        // find nothing and say nothing.
        if (!QFileInfo(file).isFile())
            throw plat::FileError(file,
                plat::Lang::tr(QStringLiteral("F2"), QStringLiteral("Tabella lookup non trovata"))
                    + QStringLiteral(": ") + file);
        Table = std::make_unique<plat::MemTable>();
        // Filled by the endpoint's own reader, so a lookup list follows the same text handling as
        // its other delimited files.
        imp.CaricaCSVTXT(file, Table.get());
    } else if (remote) {
        loadRemote(*this, QStringLiteral("SELECT * FROM ") + TImporter::RemoteTableName(TableName));
    }
}

TTableLocateList::TTableLocateList() = default;

TTableLocateList::~TTableLocateList()
{
    ClearTables();
}

// Null before the first GetTable and after ClearTables, when m_current is -1.
TTableLocate* TTableLocateList::Current() const
{
    return m_current >= 0 && m_current < Count() ? m_entries[size_t(m_current)].get() : nullptr;
}

// The name alone is the key: a later call with another importer or connection gets the table first
// loaded under that name. The list owns the result, which stays valid until ClearTables; growth of
// the vector moves the entry pointers, not the tables.
plat::MemTable* TTableLocateList::GetTable(
    TImporter* importer, plat::Connection* connection, const QString& name)
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i]->TableName == name) {
            m_current = int(i);
            // May be null: an entry for which no loader applied is kept too, and is not tried
            // again.
            return m_entries[i]->Table.get();
        }
    }
    auto entry = std::make_unique<TTableLocate>(importer, connection, name);
    // Load must come before push_back; if it throws, the entry is dropped and m_current still
    // points to the previous table.
    entry->Load();
    m_entries.push_back(std::move(entry));
    m_current = Count() - 1;
    return m_entries.back()->Table.get();
}

void TTableLocateList::ClearTables()
{
    // Last first, as the entries were made.
    while (!m_entries.empty())
        m_entries.pop_back();
    // Table pointers handed out earlier are dangling from here on, and the next GetTable loads
    // afresh.
    m_current = -1;
}
