/*
 * Opens one table from a database, a file, a remote server or memory, and keeps the result in one
 * of four owning members that GetDataSet looks through in a fixed order. Each opening fills a
 * local object and moves it into its member only once the read has succeeded, so an exception
 * leaves that member as it was. File openings resolve their path through sourceFile and finish in
 * setNames, which derives the SQL name from MasterDriver; a driver class passed in must therefore
 * be stored first. Reload and OpenDistinct build their SQL from Name, never from SQLName or
 * AliasName.
 */
#include "query/core/TGeneric.h"

#include "endpoints/core/RemoteTableClient.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/TextCodec.h"
#include "platform/sys/Paths.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "web/core/TXmlToDataset.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The file of a source: folder and name joined, found whatever the case of the name on disk.
// The name comes from a saved query: it never leads outside its folder.
QString sourceFile(const QString& folder, const QString& file)
{
    const QString dir = plat::toPortablePath(folder);
    const QString name = plat::toPortablePath(file);
    const QString path = dir.isEmpty() ? name : plat::joinPath(dir, name);
    // The check runs on the joined path before the disk is searched; without a folder the name is
    // used as it stands.
    if (!dir.isEmpty() && !plat::isInsideFolder(dir, path))
        throw plat::FileError(path,
            plat::txt("TGeneric_OutsideFolder", "Il file %1 è fuori della cartella %2")
                .arg(file, dir));
    // An exact match wins, so the case-insensitive search runs only when the spelled name is not
    // on disk.
    if (QFileInfo(path).isFile() || dir.isEmpty())
        return path;
    const QString onDisk = plat::findFileCaseInsensitive(dir, name);
    // A file not found still yields the joined path, which the callers need to name it in their
    // error or to ask for another one.
    return onDisk.isEmpty() ? path : onDisk;
}

[[noreturn]] void missingFile(const QString& path)
{
    throw plat::FileError(
        path, plat::txt("TGeneric_FileNotFound", "File non trovato: %1").arg(path));
}

QString existingFile(const QString& folder, const QString& file)
{
    const QString path = sourceFile(folder, file);
    if (!QFileInfo(path).isFile())
        missingFile(path);
    return path;
}

// Without a connection the driver name is empty, and sqlSyntaxOf picks the quoting for that.
QString quotedTable(const plat::Connection* connection, const QString& table)
{
    return plat::quoteQualifiedName(
        plat::sqlSyntaxOf(connection ? connection->DriverName() : QString()), table);
}

} // namespace

TGeneric::TGeneric() = default;
TGeneric::~TGeneric() = default;

plat::DataSet* TGeneric::GetDataSet() const
{
    if (ClientDataSet)
        return ClientDataSet.get();
    if (MemTable)
        return MemTable.get();
    if (WebTable)
        return WebTable->Table();
    return Query.get();
}

QString TGeneric::GetTableName(bool useAlias) const
{
    return useAlias && !AliasName.isEmpty() ? AliasName : SQLName;
}

// Only the first occurrence of each character goes: "[Sheet1$]" gives the alias "Sheet1", but
// "a$b$" gives "ab$". SQLName keeps the name in full.
void TGeneric::SetAlias(const QString& name)
{
    SQLName = name;
    AliasName = name;
    for (const QChar c : { u'[', u']', u'$', u'#', u'%', u'&' }) {
        const qsizetype at = AliasName.indexOf(c);
        if (at >= 0)
            AliasName.remove(at, 1);
    }
}

// For a file kind "my file.2024.csv" is cut at index 7 to "my file" and becomes "my_file". The
// loop stops before the last character, so "a b " becomes "a_b "; an empty name passes through
// untouched.
QString TGeneric::FixTableName(const QString& name) const
{
    if (MasterDriver == QLatin1String("CON") || MasterDriver == QLatin1String("QVREST"))
        return name;
    const qsizetype dot = name.indexOf(u'.');
    QString out = dot >= 0 ? name.left(dot) : name;
    for (qsizetype i = 0; i + 1 < out.size(); ++i)
        if (out.at(i) == u' ' || out.at(i) == u'\'')
            out[i] = u'_';
    return out;
}

// The argument is both input and output: Name must take the original text before the last line
// overwrites it with the SQL name.
void TGeneric::setNames(const QString& folder, QString& file)
{
    Name = file;
    DataBaseName = folder;
    SQLName = FixTableName(Name);
    file = SQLName;
}

void TGeneric::OpenConnection(const QString& dataBaseName, plat::Connection* connection,
    bool wholeTable, const QString& kind, const QString& table)
{
    // The false condition makes the server return the columns without rows. The names below are
    // set before Open, so they already describe the new table if Open throws, while Query still
    // holds its former value.
    auto q = std::make_unique<plat::Query>(connection);
    q->setSQL(QStringLiteral("SELECT * FROM ") + quotedTable(connection, table)
        + (wholeTable ? QString() : QStringLiteral(" WHERE 1 = 0")));
    TipoFile = kind;
    Name = table;
    SQLName = table;
    DataBaseName = dataBaseName;
    q->Open();
    Query = std::move(q);
}

void TGeneric::OpenCSV(const QString& folder, QString& file, TImporter& importer, const QString&)
{
    // A missing file is said by name: a source without rows would only make an empty table.
    const QString path = existingFile(folder, file);
    auto t = std::make_unique<plat::MemTable>();
    TipoFile = QStringLiteral("CSV");
    importer.CaricaCSVTXT(path, t.get());
    MemTable = std::move(t);
    setNames(folder, file);
}

// CheckFieldType has to be set before the file is processed. The converter lives only within this
// method, so its result is copied into a table the source owns; a null result leaves that table
// empty.
void TGeneric::OpenXML(const QString& folder, QString& file, bool xmlOption, const QString& kind)
{
    const QString path = existingFile(folder, file);
    TXmlToDataset converter;
    converter.CheckFieldType = xmlOption;
    converter.ProcessFileName(path);
    auto t = std::make_unique<plat::MemTable>();
    if (plat::MemTable* result = converter.GetDataSet())
        t->CopyDataSet(*result);
    TipoFile = kind;
    MemTable = std::move(t);
    setNames(folder, file);
}

// The columns of the table and the widths that cut the lines come from the same layout, so the
// pieces of a line match the fields. The layout is read first: a bad one fails before the user is
// asked for a data file.
void TGeneric::OpenTrack(
    const QString& folder, QString& file, const QString& layoutPath, const QString&)
{
    plat::MemTable layout;
    layout.LoadFromFile(plat::toPortablePath(layoutPath));
    auto t = std::make_unique<plat::MemTable>();
    TImporter::CreateLayoutTable(layout, *t);
    const std::vector<int> widths = TImporter::LayoutWidths(layout);

    QString path = sourceFile(folder, file);
    if (!QFileInfo(path).isFile()) {
        plat::Ui::FileRequest request;
        request.title
            = plat::txt("TGeneric_Redirect", "Reindirizzamneto al file %1 non trovato").arg(file);
        request.filter = QStringLiteral("*.TXT|*.txt");
        request.defaultExt = QStringLiteral("TXT");
        request.folder = plat::toPortablePath(folder);
        const QString chosen = plat::Ui::instance().chooseFile(request);
        // A cancelled choice leaves the missing path in place, so the check below throws with the
        // name first looked for.
        if (!chosen.isEmpty())
            path = chosen;
        if (!QFileInfo(path).isFile())
            missingFile(path);
    }
    QFile text(path);
    if (!text.open(QIODevice::ReadOnly))
        throw plat::FileError(
            path, QStringLiteral("Cannot open file %1: %2").arg(path, text.errorString()));
    const QString content = plat::decodeText(text.readAll());
    TImporter::AppendLayoutLines(content, widths, *t, nullptr);
    t->First();
    MemTable = std::move(t);
    TipoFile = QStringLiteral("TXT");
    // The names come from the file asked for at first, even when the user chose another one to
    // read.
    setNames(folder, file);
}

// The client is fully set up from the importer before its first fetch. RestName and ProfiloRest
// are kept because TGenericTask later builds a client of its own from them.
void TGeneric::OpenRest(const QString& restName, const QString& dataBaseName, bool wholeTable,
    TImporter& importer, const QString& driverClass, const QString& kind, QString& table)
{
    RestName = restName;
    std::unique_ptr<RemoteTableClient> web = RemoteTableClient::create();
    web->NetHTTPRequest = importer.NetHTTPRequest;
    web->Compress = importer.CompressRest;
    web->TipoLista = int(tlOrigine);
    web->bDES = importer.bDES;
    ProfiloRest = importer.RemoteProfile();
    web->FitsRest(RestName, ProfiloRest);
    TipoFile = kind;
    MasterDriver = driverClass;
    RestSQL = QStringLiteral("SELECT * FROM ") + TImporter::RemoteTableName(table)
        + (wholeTable ? QString() : QStringLiteral(" WHERE 1 = 0"));
    // The client may give no text for its failure; the fallback message then names the table.
    if (!web->wGet(RestSQL, true))
        throw plat::Error(web->LastError().isEmpty()
                ? plat::txt("TGeneric_RemoteFailed", "La tabella remota %1 non è stata letta")
                      .arg(table)
                : web->LastError());
    WebTable = std::move(web);
    setNames(dataBaseName, table);
}

void TGeneric::OpenMemTableFile(
    const QString& folder, QString& file, const QString& driverClass, const QString& kind)
{
    const QString path = existingFile(folder, file);
    auto t = std::make_unique<plat::MemTable>();
    t->LoadFromFile(path);
    TipoFile = kind;
    MasterDriver = driverClass;
    MemTable = std::move(t);
    setNames(folder, file);
}

// Loads just as OpenMemTableFile does; the difference is the receiving member, which GetDataSet
// looks at first.
void TGeneric::OpenClientDataSet(
    const QString& folder, QString& file, const QString& driverClass, const QString& kind)
{
    const QString path = existingFile(folder, file);
    auto t = std::make_unique<plat::MemTable>();
    t->LoadFromFile(path);
    TipoFile = kind;
    MasterDriver = driverClass;
    ClientDataSet = std::move(t);
    setNames(folder, file);
}

void TGeneric::OpenMemTable(const QString& name, plat::DataSet& table)
{
    auto t = std::make_unique<plat::MemTable>();
    t->CopyDataSet(table);
    MemTable = std::move(t);
    TipoFile = QStringLiteral(".BIN");
    MasterDriver = QStringLiteral("MEM");
    Name = name;
    DataBaseName.clear();
    // setNames writes into its argument, so it gets a copy and the caller's name stays unchanged.
    // With the driver "MEM" a name such as "my.table" gets the SQL name "my".
    QString fixed = name;
    setNames(QString(), fixed);
}

// The remote case is told by the driver class, the database case by the presence of Query;
// everything else falls through to true. Both statements carry no condition, so a source opened
// for its structure only, or narrowed by OpenDistinct, gets all its rows.
bool TGeneric::Reload(QString* error)
{
    try {
        if (MasterDriver == QLatin1String("QVREST")) {
            if (!WebTable)
                return true;
            RestSQL = QStringLiteral("SELECT * FROM ") + TImporter::RemoteTableName(Name);
            if (!WebTable->wGet(RestSQL, true))
                throw plat::Error(WebTable->LastError());
        } else if (Query) {
            Query->Close();
            Query->setSQL(
                QStringLiteral("SELECT * FROM ") + quotedTable(Query->connection(), Name));
            Query->Open();
        }
        return true;
    } catch (const std::exception& e) {
        const QString message = QString::fromUtf8(e.what());
        // With error given, the message is only handed back and the user interface is not touched,
        // which a caller on a worker thread relies on.
        if (error)
            *error = message;
        else
            plat::Ui::instance().error(message);
        return false;
    }
}

void TGeneric::OpenDistinct(const QString& field)
{
    if (!Query)
        return;
    Query->DisableControls();
    // The destructor turns the controls on again on every way out, also when Open throws. It holds
    // a plain pointer, so Query must not be replaced before this method returns.
    struct Enable {
        plat::Query* q;
        ~Enable() { q->EnableControls(); }
    } enable { Query.get() };
    Query->Close();
    const plat::SqlSyntax syntax
        = plat::sqlSyntaxOf(Query->connection() ? Query->connection()->DriverName() : QString());
    const QString table = plat::quoteQualifiedName(syntax, Name);
    Query->setSQL(field.isEmpty()
            ? QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE 1 = 0")
            : QStringLiteral("SELECT DISTINCT ") + plat::quoteIdentifier(syntax, field)
                + QStringLiteral(" FROM ") + table);
    Query->Open();
}
