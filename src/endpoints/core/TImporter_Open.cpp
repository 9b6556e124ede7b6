// Opening the run's tables: a table of whatever kind the endpoint is becomes its current
// source. Files are read into the endpoint's memory tables, databases and the remote server
// answer "SELECT * FROM" a listed name, and Firebase nodes are filled by the owner's handler.
// An open that finds nothing to open says so (a warning, a run-log line, a false result)
// instead of raising the after-change event over an empty table.

#include "endpoints/core/DataSourceLink.h"
#include "endpoints/core/DestinationQuery.h"
#include "endpoints/core/ImporterShared.h"
#include "endpoints/core/ProgressSink.h"
#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/RemoteTableClient.h"
#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/db/ControlsOff.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/TextMarks.h"
#include "platform/sys/Paths.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/LongTask.h"
#include "platform/ui/Ui.h"
#include "runlog/core/TMemoReport.h"
#include "web/core/TJsonToMemDataSet.h"
#include "web/core/TXmlToDataset.h"

#include <QFileInfo>

namespace {

// The depth field of the Firebase settings: 1 when missing or empty, else its leading digits
// (none: 0).
int firebaseDepth(const QString& text)
{
    if (text.isEmpty())
        return 1;
    int depth = 0;
    for (const QChar c : text) {
        if (!c.isDigit())
            break;
        depth = depth * 10 + c.digitValue();
    }
    return depth;
}

} // namespace

QString ImporterTableIO::ListedTableName(const QString& name, bool withSystem) const
{
    for (const SortedStringList* list : { ListTable, withSystem ? ListSysTable : nullptr }) {
        if (!list)
            continue;
        if (list->Strings().contains(name, Qt::CaseSensitive))
            return name;
    }
    for (const SortedStringList* list : { ListTable, withSystem ? ListSysTable : nullptr }) {
        if (!list)
            continue;
        const int at = list->IndexOf(name);
        if (at >= 0)
            return (*list)[at];
    }
    return QString();
}

QString ImporterTableIO::QuotedTableName(const QString& name, bool withSystem) const
{
    QString listed = ListedTableName(name, withSystem);
    if (listed.isEmpty())
        return listed;
    if (FileKind() == endpoint::Kind::Remote)
        return FixTableName(listed);
    const QString driver = Connection ? Connection->DriverName() : QString();
    const plat::SqlSyntax syntax = plat::sqlSyntaxOf(driver);
    // Only the ODBC listing qualifies names (quoting the parts that need it); every other
    // listing gives the bare name, which may itself hold a dot.
    if (MappingName != QLatin1String(endpoint::kOdbcMapping))
        return plat::quoteIdentifier(syntax, listed);
    return plat::quoteQualifiedName(syntax, listed);
}

QString ImporterTableIO::OpenStatement(const QString& quotedName, int limit)
{
    QString statement = QStringLiteral("SELECT * FROM ") + quotedName;
    if (limit < 0)
        return statement;
    if (limit == 0)
        // The project's no-row condition, without upper-casing the statement: a quoted name
        // keeps its case.
        return statement + QStringLiteral(" WHERE (1 = -1)");
    QString clause;
    const int position = AsLimit(clause, limit);
    if (clause.isEmpty())
        return statement;
    return ProjectLink::LimitRecord(statement, clause, position,
        plat::sqlSyntaxOf(Connection ? Connection->DriverName() : QString()));
}

void ImporterTableIO::ReopenCurTable(int limit)
{
    if (DBClient)
        DBClient->Close();
    if (DataSet)
        DataSet->Close();
    if (!TableName.isEmpty())
        OpenTableR(TableName, limit);
}

void ImporterTableIO::CloseRest()
{
    if (RemoteTable)
        RemoteTable->CloseRest();
}

void ImporterTableIO::SetRemoteProfile(const QString& profile)
{
    RuleProfileRest = profile;
    if (RemoteTable)
        RemoteTable->FitsRest(ConnessioneRest, RemoteProfile());
}

void ImporterTableIO::RebuildWebTable()
{
    RemoteTable.reset();
    std::shared_ptr<RemoteTableClient> web = RemoteTableClient::create();
    web->bDES = bDES;
    web->NetHTTPRequest = NetHTTPRequest;
    web->FitsRest(ConnessioneRest, RemoteProfile());
    web->ClearParams();
    web->Compress = CompressRest;
    web->TipoLista = int(TipoLista);
    web->PageSize = PaginazioneRest;
    web->PagingThreads = ThreadRest;
    RemoteTable = std::move(web);
}

namespace {

// What the kind procedures share: the endpoint, the steps the procedures name, and the
// failure report.
class TableOpener {
public:
    // check: the structure open of OpenTableCheck, which differs from the run's open where
    // the member functions say so.
    TableOpener(TImporter& imp, const QString& name, int limit, bool check = false)
        : t(imp)
        , name(name)
        , limit(limit)
        , check(check)
    {
    }

    // True when the table became the current source.
    bool run()
    {
        using K = endpoint::Kind;
        // Only a delimited load leaves lines out; a table of another kind has none.
        t.LinesLeftOut = 0;
        switch (t.FileKind()) {
        case K::Alder:
        case K::Birch:
        case K::Cedar:
        case K::Dogwood:
        case K::Elm:
            return openClientFile(false);
        case K::Track:
            return openLayout();
        case K::Firebase:
            return check ? openDatabase() : openFirebase();
        case K::JsonStructure:
            return openJsonStructure();
        case K::ClientDataSet:
        case K::ClientDataSetCds:
            return openClientFile(true);
        case K::MemTable:
            return openMemoryFile();
        case K::Xml:
            return openXml();
        case K::Csv:
        case K::DotTxt:
        case K::Txt:
            return openDelimited();
        case K::Json:
            return openJson();
        case K::Remote:
            return openRemote();
        case K::Other:
        case K::Database:
        case K::Firebird:
        case K::Access:
        case K::Interbase:
        case K::SQLite:
        case K::Paradox:
            break;
        }
        return openDatabase();
    }

private:
    TImporter& t;
    const QString& name;
    int limit;
    bool check;

    bool destinationSide() const { return t.GetTipoLista() != tlOrigine; }

    void closeFiles()
    {
        t.DataSet->Close();
        t.DBClient->Close();
    }

    // FileTable built from TableName (callers set it to the opened name); true when the file
    // exists. The name stays inside PathDatabase (FileTableName refuses it otherwise).
    bool locate()
    {
        const QString found = t.FileTableName();
        return !found.isEmpty();
    }

    bool fail(const QString& message)
    {
        t.OpenError = message;
        TMemoReport* log = t.ImportManager ? t.ImportManager->GetMemoInfo() : nullptr;
        if (!log)
            log = t.MemoInfo;
        if (log)
            log->AddR(message);
        // The log has it; a box only for somebody who can read it (a run by name or from a
        // run list never stops at one).
        if (!t.ImportManager || t.ImportManager->MayAsk())
            plat::Ui::instance().warn(message);
        return false;
    }

    bool missingFile()
    {
        return fail(plat::Lang::tr(
            QStringLiteral("IDS_OPEN_NOFILE"), QStringLiteral("File della tabella non trovato: %1"))
                        .arg(t.FileTable));
    }

    bool notListed()
    {
        // A connection that did not open lists nothing: its failure, logged when it
        // happened, is the reason.
        if (!t.ConnectError.isEmpty() && t.Connection && !t.Connection->Connected()) {
            t.OpenError = t.ConnectError;
            return false;
        }
        return fail(plat::Lang::tr(QStringLiteral("IDS_OPEN_NOTABLE"),
            QStringLiteral("Tabella non presente nel database: %1"))
                        .arg(name));
    }

    void detach()
    {
        t.DataSet->setIndexFieldNames(QString());
        importer::bind(t.DataSource, nullptr);
        importer::bind(t.DataSourceDup, nullptr);
        importer::bind(t.DataSourceScartati, nullptr);
    }

    void companionsFrom(plat::DataSet& source)
    {
        t.TableDup->CopyDataSet(source, importer::kStructureOnly);
        t.TableScartati->CopyDataSet(source, importer::kStructureOnly);
        importer::bind(t.DataSourceDup, t.TableDup);
        importer::bind(t.DataSourceScartati, t.TableScartati);
    }

    void startCaption()
    {
        if (t.ImportManager && !check)
            t.ImportManager->SetAvvioCaption(
                plat::Lang::tr(QStringLiteral("IDS_IM7"), QStringLiteral("Avvio Importazione")));
    }

    bool keyRefreshWanted() const
    {
        return t.ListFieldDB && t.ImportManager && !t.ImportManager->Importazione_hide();
    }

    void setKeyFields(const QStringList& keys)
    {
        if (TImporter::SetKeyFieldsHook)
            TImporter::SetKeyFieldsHook(*t.ListFieldDB, keys);
    }

    // The companion memory-table file: the same name with the extension ".BIN", matched
    // without regard to case; empty when there is none.
    QString companionBin() const
    {
        QString wanted = plat::ChangeFileExt(t.FileTable, QStringLiteral(".BIN"));
        if (QFileInfo(wanted).isFile())
            return wanted;
        return plat::findFileCaseInsensitive(
            plat::ExtractFileDir(wanted), plat::ExtractFileName(wanted));
    }

    // Tax-export kinds and client-dataset files.
    bool openClientFile(bool clientDataSet)
    {
        closeFiles();
        if (!locate())
            return missingFile();
        if (destinationSide()) {
            t.SalvaFile = true;
            t.TabellaFile = true;
            t.DBClient->setIndexFieldNames(QString());
            t.DataSet->setIndexFieldNames(QString());
            importer::bind(t.DataSource, nullptr);
            importer::bind(t.DataSourceDup, nullptr);
            importer::bind(t.DataSourceScartati, nullptr);
            t.DBClient->LoadFromFile(t.FileTable);
            t.DataSet->CopyDataSet(*t.DBClient, importer::kAllRows);
            if (clientDataSet) {
                importer::bind(t.DataSource, t.DBClient);
            } else {
                importer::bind(t.DataSource, t.DataSet);
                // DBClient keeps the file's structure, ready for Save.
                t.DBClient->EmptyDataSet();
            }
            t.TableDup->CopyDataSet(*t.DBClient, importer::kStructureOnly);
            t.TableScartati->CopyDataSet(*t.DBClient, importer::kStructureOnly);
            t.FixMemoDisplay(t.TableDup);
            t.FixMemoDisplay(t.TableScartati);
            t.FixMemoDisplay(t.DBClient);
            importer::bind(t.DataSourceDup, t.TableDup);
            importer::bind(t.DataSourceScartati, t.TableScartati);
            startCaption();
            return true;
        }
        detach();
        plat::MemTable scratch;
        scratch.LoadFromFile(t.FileTable);
        t.DataSet->CopyDataSet(scratch, importer::kAllRows);
        importer::bind(t.DataSource, t.DataSet);
        return true;
    }

    bool openLayout()
    {
        if (destinationSide()) {
            plat::Ui::instance().warn(plat::Lang::tr(
                QStringLiteral("F7"), QStringLiteral("Tracciato valido solo su ORIGINE")));
            return true;
        }
        if (!locate())
            return missingFile();
        t.OpenTableTracciato(t.FileTable, t.DataSet, true, true);
        return true;
    }

    bool openFirebase()
    {
        closeFiles();
        QStringList fields = t.ConfigFirebase.split(importer::kFirebaseSep);
        if (t.ConfigFirebase.endsWith(importer::kFirebaseSep))
            fields.removeLast();
        const auto field
            = [&fields](int i) { return i < fields.size() ? fields.at(i) : QString(); };
        QString apiKey = field(0);
        QString database = field(1);
        QString root = field(2);
        QString user = field(3);
        QString password = field(4);
        if (t.ImportManager)
            password = t.ImportManager->DeCriptaRiga(password);
        const int depth = firebaseDepth(field(5));
        if (fields.size() >= 3)
            t.TableName = root;
        if (t.OnOpenFBC)
            t.OnOpenFBC(&t, t.DataSet, user, password, apiKey, database, root, depth);
        detach();
        importer::bind(t.DataSource, t.DataSet);
        return true;
    }

    bool openJsonStructure()
    {
        t.SalvaFile = true;
        locate();
        const QString bin = companionBin();
        if (bin.isEmpty())
            return fail(
                plat::Lang::tr(QStringLiteral("F9"), QStringLiteral("File schema non trovato"))
                + QStringLiteral(": ") + plat::ChangeFileExt(t.FileTable, QStringLiteral(".BIN")));
        detach();
        t.DataSet->LoadFromFile(bin);
        importer::bind(t.DataSource, t.DataSet);
        companionsFrom(*t.DataSet);
        startCaption();
        return true;
    }

    bool openMemoryFile()
    {
        closeFiles();
        if (!locate())
            return missingFile();
        detach();
        t.DataSet->LoadFromFile(t.FileTable);
        importer::bind(t.DataSource, t.DataSet);
        if (destinationSide()) {
            t.SalvaFile = true;
            companionsFrom(*t.DataSet);
            startCaption();
        }
        return true;
    }

    bool openXml()
    {
        closeFiles();
        if (!locate())
            return missingFile();
        if (!t.XmlToDataset)
            t.XmlToDataset = new TXmlToDataset(&t);
        t.XmlToDataset->CheckFieldType = t.AnalizeText;
        t.XmlToDataset->CheckFiledDuplicati = t.TagDuplicati.trimmed();
        t.XmlToDataset->ProcessFileName(t.FileTable);
        t.DataSet->CopyDataSet(*t.XmlToDataset->GetDataSet(), importer::kAllRows);
        // The log says what the conversion's rule did not read.
        if (const QString leftOut = t.XmlToDataset->LeftOutReport(); !leftOut.isEmpty()) {
            TMemoReport* log = t.ImportManager ? t.ImportManager->GetMemoInfo() : nullptr;
            if (!log)
                log = t.MemoInfo;
            if (log)
                log->AddR(QFileInfo(t.FileTable).fileName() + QStringLiteral(": ") + leftOut);
        }
        t.XmlToDataset->CloseXml();
        detach();
        importer::bind(t.DataSource, t.DataSet);
        return true;
    }

    // A JSON origin becomes one flat table (nested objects flattened, arrays of objects
    // expanded into rows); a JSON destination is not read.
    bool openJson()
    {
        if (!locate())
            return missingFile();
        if (destinationSide())
            return true;
        closeFiles();
        detach();
        t.LoadJsonFile(t.FileTable, t.DataSet, &t);
        importer::bind(t.DataSource, t.DataSet);
        return true;
    }

    bool openDelimited()
    {
        closeFiles();
        if (!locate())
            return missingFile();
        if (t.GetTipoLista() == tlDestinazione) {
            const QString bin = companionBin();
            if (!bin.isEmpty()) {
                // The memory-table file beside a delimited destination holds its rows
                // already typed: it is read instead of parsing the text again.
                t.DataSet->setIndexFieldNames(QString());
                t.DataSet->LoadFromFile(bin);
                t.SalvaFile = true;
                t.TabellaFile = true;
                importer::bind(t.DataSource, t.DataSet);
                return true;
            }
        }
        // The structure open keeps the count of lines, and then compares it with the rows.
        if (!check)
            t.NumRiga = 0;
        if (t.GetTipoLista() == tlDestinazione) {
            t.SalvaFile = true;
            t.TabellaFile = true;
        }
        detach();
        t.CaricaCSVTXT(t.FileTable, t.DataSet);
        importer::bind(t.DataSource, t.DataSet);
        if (check)
            t.CheckRowCount(*t.DataSet);
        return true;
    }

    bool openRemote()
    {
        importer::bind(t.DataSource, nullptr);
        importer::bind(t.DataSourceDup, nullptr);
        importer::bind(t.DataSourceScartati, nullptr);
        // The structure open reuses the remote table with its paging as it is.
        if (!check || !t.RemoteTable)
            t.RebuildWebTable();
        RemoteTableClient& web = *t.RemoteTable;

        // The statement names a table the server listed, quoted in its dialect.
        const QString listed = t.ListedTableName(name, false);
        if (listed.isEmpty())
            return notListed();
        if (keyRefreshWanted()) {
            setKeyFields(web.GetKeyFieldNames(listed));
            web.ClearParams();
        }
        if (!check) {
            web.PageSize = 0;
            web.PagingThreads = t.ThreadRest;
        }
        const QString statement = t.OpenStatement(t.FixTableName(listed), limit);
        if (limit < 0 && !check)
            web.PageSize = t.PaginazioneRest;
        web.Compress = t.CompressRest;
        web.TipoLista = int(t.GetTipoLista());
        web.PostBar = t.ProgressBar;
        web.MemoInfo = t.MemoInfo;
        web.bDES = t.bDES;
        t.RemoteStatement = statement;
        if (!web.wGet(statement, true))
            return fail(plat::Lang::tr(QStringLiteral("IDS_OPEN_REST"),
                QStringLiteral("Lettura della tabella remota %1 fallita: %2"))
                            .arg(listed, web.LastError()));
        plat::MemTable* table = web.Table();
        importer::bind(t.DataSource, table);
        // The shown fields are those of the rows just fetched, so the rule is applied once
        // the data source shows them.
        if (t.ImportManager)
            t.ImportManager->CheckHideShowFields();
        if (table && (destinationSide() || table->Active())) {
            if (t.DataSourceScartati) {
                importer::bind(t.DataSourceScartati, nullptr);
                t.TableScartati->CopyDataSet(*table, importer::kStructureOnly);
                importer::bind(t.DataSourceScartati, t.TableScartati);
            }
            t.FixMemoDisplay(t.TableDup);
            t.FixMemoDisplay(t.TableScartati);
            t.FixMemoDisplay(table);
        }
        return true;
    }

    bool openDatabase()
    {
        t.DataSet->Close();
        t.DataSet->setIndexFieldNames(QString());
        importer::bind(t.DataSource, nullptr);

        if (destinationSide() && !check) {
            delete t.Query;
            t.Query = nullptr;
            t.Query = new DestinationQuery(t.Connection);
            const QString quoted = t.QuotedTableName(name, true);
            if (quoted.isEmpty())
                return notListed();
            t.Query->setUpdateTableName(quoted);
            // As on the origin: the first block shows at once, the rest fills with the window
            // live, and the open ends only when every row is in.
            importer::openFirstBlock(
                *t.Query, t.OpenStatement(quoted, limit), limit < 0 ? importer::kFirstBlock : 0);
            t.Query->setCachedUpdates(false);
            bool filled = false;
            if (t.DriverKind() == endpoint::Driver::Connection) {
                t.DataSet->CopyDataSet(*t.Query, importer::kStructureOnly);
                filled = importer::fillQueryInBlocks(
                    *t.Query, quoted, [this] { importer::bind(t.DataSource, t.Query); });
            } else {
                filled = importer::fillInBlocks(*t.Query, *t.DataSet, quoted,
                    [this] { importer::bind(t.DataSource, t.DataSet); });
            }
            if (!filled) {
                importer::bind(t.DataSource, nullptr);
                t.OpenError
                    = plat::txt("TImporter_FillCancelled", "Lettura della tabella %1 annullata")
                          .arg(quoted);
                return false;
            }
            t.TableDup->CopyDataSet(*t.Query, importer::kStructureOnly);
            t.TableScartati->CopyDataSet(*t.Query, importer::kStructureOnly);
            t.FixMemoDisplay(t.TableDup);
            t.FixMemoDisplay(t.TableScartati);
            t.FixMemoDisplay(t.DataSet);
            refreshDatabaseKeys(name);
            importer::bind(t.DataSourceScartati, t.TableScartati);
            importer::bind(t.DataSourceDup, t.TableDup);
            startCaption();
            return true;
        }

        t.Query->Close();
        t.Query->setIndexFieldNames(QString());
        if (t.Query->connection() != t.Connection)
            t.Query->setConnection(t.Connection);
        t.Query->setCachedUpdates(false);
        t.Query->setSQL(QString());
        const QString quoted = t.QuotedTableName(name, false);
        if (quoted.isEmpty())
            return notListed();
        // A whole table shows its first block at once and fills the rest while the window
        // stays live; the open (and so a run) ends only when every row is in.
        importer::openFirstBlock(*t.Query, t.OpenStatement(quoted, limit),
            limit < 0 && !check ? importer::kFirstBlock : 0);
        if (!importer::fillInBlocks(*t.Query, *t.DataSet, quoted,
                [this] { importer::bind(t.DataSource, t.DataSet); })) {
            importer::bind(t.DataSource, nullptr);
            t.OpenError = plat::txt("TImporter_FillCancelled", "Lettura della tabella %1 annullata")
                              .arg(quoted);
            return false;
        }
        if (t.DataSourceScartati) {
            importer::bind(t.DataSourceScartati, nullptr);
            t.TableScartati->CopyDataSet(*t.DataSet, importer::kStructureOnly);
            importer::bind(t.DataSourceScartati, t.TableScartati);
        }
        t.FixMemoDisplay(t.TableDup);
        t.FixMemoDisplay(t.TableScartati);
        t.FixMemoDisplay(t.DataSet);
        refreshDatabaseKeys(name);
        t.Query->Close();
        return true;
    }

    void refreshDatabaseKeys(const QString& table)
    {
        if (!keyRefreshWanted() || !t.Connection)
            return;
        const QString listed = t.ListedTableName(table, true);
        setKeyFields(t.Connection->GetKeyFieldNames(QString(), QString(), listed));
    }
};

} // namespace

void TImporter::OpenTableCheck(const QString& name)
{
    // No table-change notice first, one row at most from a server, the user's tables only,
    // the start caption and the progress bar left alone (see TableOpener).
    OpenError.clear();
    if (!DataSet || !DBClient || !TableDup || !TableScartati || !Query)
        throw plat::Error(
            plat::txt("TImporter_NotActive", "L'origine o la destinazione non è attiva"));
    bool opened = false;
    {
        plat::ControlsOff off({ DataSet, DBClient });
        DBClient->setFiltered(false);
        DataSet->setFiltered(false);
        opened = TableOpener(*this, name, 1, true).run();
        if (opened)
            raise(OnAfterTableChange);
    }
}

bool ImporterTableIO::OpenTableR(const QString& name, int limit)
{
    raise(OnTableChange);
    OpenError.clear();
    if (!DataSet || !DBClient || !TableDup || !TableScartati || !Query)
        throw plat::Error(
            plat::txt("TImporter_NotActive", "L'origine o la destinazione non è attiva"));
    bool opened = false;
    {
        plat::ControlsOff off({ DataSet, DBClient });
        DBClient->setFiltered(false);
        DataSet->setFiltered(false);
        opened = TableOpener(self(), name, limit).run();
        // A grid opens at the first row, whatever the copy into DataSet left current.
        if (opened && DataSet->Active() && DataSet->State() == plat::dsBrowse)
            DataSet->First();
        if (opened)
            raise(OnAfterTableChange);
    }
    if (opened && ProgressBar)
        ProgressBar->setPosition(0);
    return opened;
}

void ImporterHelpers::LoadJsonFile(
    const QString& path, plat::MemTable* dest, const TImporter* logTo)
{
    TJsonToMemDataSet converter;
    try {
        // Read as a stream: a large file is never held whole.
        converter.LoadFromFile(path, QString());
    } catch (const plat::FileError&) {
        throw;
    } catch (const plat::Error& e) {
        throw plat::FileError(path, e.message());
    }
    // An element that is not an object is a row of its own, its value in the column "value":
    // the log says where it stands.
    if (logTo) {
        for (const TJsonToMemDataSet::NotAnObject& e : converter.NotObjects())
            importer::logLine(*logTo,
                QStringLiteral("[E74] ") + plat::txt("TImporter_E74Error", "Errore:")
                    + plat::Lang::tr(QStringLiteral("IDS_JSONNOOBJ"),
                        QStringLiteral("%1: l'elemento %2 non è un oggetto ma %3; il suo valore "
                                       "è caricato nella colonna \"value\""))
                          .arg(path, e.position, e.json));
        if (converter.NotObjectCount > qint64(converter.NotObjects().size()))
            importer::logLine(*logTo,
                QStringLiteral("[E74] ") + plat::txt("TImporter_E74Error", "Errore:")
                    + plat::Lang::tr(QStringLiteral("IDS_JSONNOOBJN"),
                        QStringLiteral("%1: %2 elementi in tutto non sono oggetti (il primo: %3)"))
                          .arg(path, QString::number(converter.NotObjectCount),
                              converter.NotObjects().front().position));
    }
    dest->Close();
    plat::MemTable* rows = converter.GetTable();
    if (rows && rows->Active())
        dest->CopyDataSet(*rows, importer::kAllRows);
    if (dest->Active())
        dest->First();
}

void importer::openFirstBlock(plat::Query& q, const QString& statement, int firstBlock)
{
    q.setFirstBlock(firstBlock);
    try {
        q.Open(statement);
    } catch (...) {
        q.setFirstBlock(0);
        throw;
    }
    q.setFirstBlock(0);
}

bool importer::fillInBlocks(
    plat::Query& q, plat::MemTable& into, const QString& table, const std::function<void()>& shown)
{
    into.CopyDataSet(q, kAllRows);
    into.First();
    if (shown)
        shown();
    if (!q.MoreRows())
        return true;
    // Views bound before already show the first block; those that wait for the controls hear
    // of it now.
    into.ShowPending();
    std::unique_ptr<plat::LongTask> task = plat::LongTask::open(
        plat::txt("TImporter_Filling", "Lettura della tabella %1").arg(table));
    qint64 rows = into.RecordCount();
    bool going = !task || task->progress(rows, 0);
    try {
        while (going && q.MoreRows()) {
            q.FetchNextBlock(kFillBlock);
            into.CopyDataSet(q, plat::coRestart | plat::coAppend);
            rows += q.RecordCount();
            going = !task || task->progress(rows, 0);
        }
    } catch (...) {
        // A read that fails amid the rows leaves no part of the table open, as a failed open.
        q.Close();
        into.Close();
        throw;
    }
    if (!going) {
        q.Close();
        into.Close();
        return false;
    }
    into.First();
    return true;
}

bool importer::fillQueryInBlocks(
    plat::Query& q, const QString& table, const std::function<void()>& shown)
{
    q.First();
    if (shown)
        shown();
    if (!q.MoreRows())
        return true;
    q.DisableControls();
    struct Enable {
        plat::Query& q;
        ~Enable() { q.EnableControls(); }
    } enable { q };
    q.ShowPending();
    std::unique_ptr<plat::LongTask> task = plat::LongTask::open(
        plat::txt("TImporter_Filling", "Lettura della tabella %1").arg(table));
    bool going = !task || task->progress(q.RecordCount(), 0);
    try {
        while (going && q.MoreRows()) {
            q.FetchMoreRows(kFillBlock);
            going = !task || task->progress(q.RecordCount(), 0);
        }
    } catch (...) {
        q.Close();
        throw;
    }
    if (!going) {
        q.Close();
        return false;
    }
    q.First();
    return true;
}
