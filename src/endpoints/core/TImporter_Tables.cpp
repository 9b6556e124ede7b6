// The endpoint's name lists: which tables, views and system tables each kind offers, how a
// stored table name is checked against them, and how the file of a file table is found.

#include "endpoints/core/ChoiceList.h"
#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/RemoteTableClient.h"
#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/TextMarks.h"
#include "platform/sys/Paths.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"

#include <QDir>
#include <QFileInfo>
#include <QVariant>

#include <optional>

namespace {

// Kinds whose database is a folder and whose tables are its files.
bool isFolderKind(const QString& tipoFile)
{
    // A kind code in any case names the kind here ("cdc" as "CDC").
    return endpoint::kindInfo(tipoFile.toUpper()).listsFolder;
}

// The two extensions (with dot, upper case) whose files are tables of a folder kind. A
// "TXT with track" folder holds its tables as .TXT files (the .TRC files are their layouts);
// client datasets come in both extensions.
std::pair<QString, QString> acceptedExtensions(const QString& tipoFile)
{
    const QString code = tipoFile.toUpper();
    const endpoint::Kind kind = endpoint::kindOf(code);
    if (kind == endpoint::Kind::Track)
        return { QStringLiteral(".TXT"), QStringLiteral(".TXT") };
    const QString own = QLatin1Char('.') + code;
    if (kind == endpoint::Kind::ClientDataSet)
        return { own, QStringLiteral(".CDS") };
    if (kind == endpoint::Kind::ClientDataSetCds)
        return { own, QStringLiteral(".CDC") };
    return { own, own };
}

void replaceItems(ChoiceList* list, const QStringList& items)
{
    if (!list)
        return;
    list->clear();
    for (const QString& item : items)
        list->addItem(item);
}

// Asks the user for a table in place of `missing` with the re-selection dialog. The chosen
// entry of ListTable, the first when the dialog selected none; nullopt when the user
// cancelled or there was nothing to choose.
std::optional<QString> reselectTable(
    TImporter& importer, const QString& missing, const QString& caption)
{
    const QStringList names = importer.ListTable->Strings();
    QVariantMap inputs;
    inputs.insert(
        QStringLiteral("importer"), QVariant::fromValue(static_cast<QObject*>(&importer)));
    inputs.insert(QStringLiteral("ListBox1"), names);
    inputs.insert(QStringLiteral("Ltable"), missing);
    if (!caption.isEmpty())
        inputs.insert(QStringLiteral("Caption"), caption);
    const plat::Ui::DialogResult result
        = plat::Ui::instance().runDialog(QStringLiteral("TReselecTable"), inputs);
    if (!result.accepted || names.isEmpty())
        return std::nullopt;
    int index = result.outputs.value(QStringLiteral("ItemIndex"), -1).toInt();
    if (index < 0 || index >= names.size())
        index = 0;
    return names.at(index);
}

} // namespace

bool ImporterCore::GetTableNames()
{
    ListTable->Clear();
    ListSysTable->Clear();
    ListView->Clear();

    if (isFolderKind(TipoFile)) {
        if (ListFileDB)
            ListFileDB->clear();
        const QString folder = plat::toPortablePath(PathDatabase);
        const QFileInfo folderInfo(folder);
        if (folder.isEmpty() || !folderInfo.isDir())
            throw plat::FileError(folder,
                plat::txt("TImporter_NoTablesFolder", "la cartella delle tabelle non esiste: %1")
                    .arg(folder));
        if (!folderInfo.isReadable() || !folderInfo.isExecutable())
            throw plat::FileError(folder,
                plat::txt("TImporter_TablesFolderUnreadable",
                    "la cartella delle tabelle non si può leggere: %1")
                    .arg(folder));
        const auto [first, second] = acceptedExtensions(TipoFile);
        const QStringList files = QDir(folder).entryList(
            QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
        for (const QString& file : files) {
            const QString ext = plat::ExtractFileExt(file).toUpper();
            if (ext.isEmpty() || (ext != first && ext != second && !InFiltroTxt(ext)))
                continue;
            if (ListFileDB)
                ListFileDB->addItem(file);
            ListTable->Add(file.toUpper());
        }
        return true;
    }

    if (FileKind() == endpoint::Kind::Json) {
        if (ListFileDB)
            ListFileDB->clear();
        return true;
    }

    if (FileKind() == endpoint::Kind::Remote) {
        if (OnGetProfileRest)
            OnGetProfileRest(this);
        QStringList names;
        try {
            if (RestTableNames) {
                names = RestTableNames();
            } else if (RemoteTableClient::factory()) {
                std::unique_ptr<RemoteTableClient> web = RemoteTableClient::create();
                web->NetHTTPRequest = NetHTTPRequest;
                web->bDES = bDES;
                web->FitsRest(ConnessioneRest, RemoteProfile());
                web->Compress = CompressRest;
                web->TipoLista = int(TipoLista);
                names = web->GetTableNames();
            }
        } catch (const std::exception& e) {
            // A failed request is a failed listing, never an empty success: the handler (or,
            // without one, the user) hears of it and the caller gets false.
            if (OnRestError) {
                const QString keptTable = TableName;
                const QString keptQuery = QueryName;
                OnRestError(this, TipoLista == tlOrigine ? 0 : 1);
                TableName = FixTableNameVarSost(keptTable);
                QueryName = keptQuery;
            } else {
                plat::Ui::instance().warn(
                    plat::Lang::tr(QStringLiteral("F1"), QStringLiteral("Connessione fallita"))
                    + QLatin1Char('\n') + QString::fromUtf8(e.what()));
            }
            replaceItems(ListFileDB, ListTable->Strings());
            return false;
        }
        if (names.isEmpty()) {
            plat::Ui::instance().warn(
                plat::Lang::tr(QStringLiteral("F1"), QStringLiteral("Connessione fallita")));
            return false;
        }
        ListTable->AddStrings(names);
        replaceItems(ListFileDB, ListTable->Strings());
        return true;
    }

    if (FileKind() == endpoint::Kind::Firebase) {
        if (!TableName.isEmpty())
            ListTable->Add(TableName);
        replaceItems(ListFileDB, ListTable->Strings());
        return true;
    }

    if (Connection && Connection->Connected()) {
        const QString none;
        if (MappingName == QLatin1String(endpoint::kOdbcMapping)) {
            ListTable->AddStrings(Connection->GetTableNames(none, none, none, plat::osMy,
                plat::tkSynonym | plat::tkTable | plat::tkView, true));
        } else {
            // One read of the catalog for the three lists.
            const std::vector<QStringList> lists = Connection->GetTableNameLists(none, none, none,
                { { plat::osMy, plat::tkTable | plat::tkView }, { plat::osMy, plat::tkView },
                    { plat::osSystem, plat::tkTable | plat::tkView } },
                false);
            ListTable->AddStrings(lists[0]);
            ListView->AddStrings(lists[1]);
            ListSysTable->AddStrings(lists[2]);
        }
    }
    replaceItems(ListFileDB, ListTable->Strings());
    return true;
}

bool ImporterCore::CheckTableValid(const QString& sQueryName, const QString& sTableName)
{
    if (!sQueryName.isEmpty())
        return true;
    if (sTableName.contains(QLatin1String("*.")) && ListTable->Count() > 0) {
        TableName = FixTableNameVarSost((*ListTable)[0]);
        return true;
    }
    if (ListTable->Contains(sTableName.toUpper()))
        return true;
    // A run nobody watches is never asked: the table keeps its name and its open fails
    // naming it.
    if (ImportManager && !ImportManager->MayAsk())
        return false;
    const std::optional<QString> chosen = reselectTable(self(), sTableName, QString());
    if (!chosen)
        return false;
    TableName = FixTableNameVarSost(*chosen);
    return true;
}

bool ImporterCore::CheckTableValidLookup(QString& table, bool& changed, bool mayAsk)
{
    if (!QueryName.isEmpty() && !QueryName.startsWith(plat::marks::SettingsNoQuery))
        return true;
    if (ListTable->Contains(table.toUpper()))
        return true;
    const auto remembered = MapLookupRename.find(table);
    if (remembered != MapLookupRename.end()) {
        // An empty replacement: the table was found missing before and none was chosen.
        if (remembered->second.isEmpty())
            return false;
        table = remembered->second;
        changed = true;
        return false;
    }
    const std::optional<QString> chosen = mayAsk
        ? reselectTable(self(), table,
            plat::Lang::tr(QStringLiteral("F2"), QStringLiteral("Tabella lookup non trovata")))
        : std::nullopt;
    // A cancel (or a run that may not ask) is remembered too, so that the question is not
    // put again for every record.
    MapLookupRename[table] = chosen.value_or(QString());
    if (chosen) {
        table = *chosen;
        changed = true;
    }
    return false;
}

bool ImporterCore::InFiltroTxt(const QString& ext) const
{
    if (ext.isEmpty())
        return false;
    const QString target = QLatin1Char('*') + ext;
    for (QString token : TextFilter.split(QLatin1Char(';'))) {
        token = token.toUpper();
        if (!token.startsWith(QLatin1Char('*')))
            token.prepend(QLatin1Char('*'));
        if (token == target)
            return true;
    }
    return false;
}

QString ImporterCore::FileTableName()
{
    const QString folder = plat::toPortablePath(PathDatabase);
    QString name = plat::toPortablePath(TableName);
    // Only the table's own name decides whether it carries an extension: a dot in a
    // folder name ("my.data") says nothing about the file.
    if (!plat::ExtractFileName(name).contains(QLatin1Char('.')))
        name += QLatin1Char('.') + TipoFile;
    FileTable = folder.isEmpty() || folder.endsWith(QLatin1Char('/'))
        ? folder + name
        : folder + QLatin1Char('/') + name;

    // The name comes from a project file: it must not reach outside the endpoint's folder.
    if (!plat::isInsideFolder(folder, FileTable))
        throw plat::FileError(FileTable,
            plat::txt("TImporter_NameOutsideFolder",
                "il nome di tabella \"%1\" porta fuori dalla cartella %2")
                .arg(TableName, folder));

    if (QFileInfo(FileTable).isFile())
        return FileTable;
    // Listed names are upper-cased; the file keeps the case it has on disk.
    const QString onDisk = plat::findFileCaseInsensitive(folder, name);
    if (onDisk.isEmpty() || !QFileInfo(onDisk).isFile())
        return QString();
    if (!plat::isInsideFolder(folder, onDisk))
        throw plat::FileError(onDisk,
            plat::txt("TImporter_NameOutsideFolder",
                "il nome di tabella \"%1\" porta fuori dalla cartella %2")
                .arg(TableName, folder));
    FileTable = QDir::cleanPath(onDisk);
    return FileTable;
}
