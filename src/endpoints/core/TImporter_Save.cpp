// The current dataset and how its rows reach their store again. A file table is written back
// to its file through a temporary file that replaces the old one only when complete, so a
// failed save never costs the old file; a database destination is written through the
// updatable query inside one transaction, committed by Save; names that reach SQL are the
// listed names, quoted by the driver's rules.

#include "endpoints/core/ChoiceList.h"
#include "endpoints/core/DataSourceLink.h"
#include "endpoints/core/DestinationQuery.h"
#include "endpoints/core/ImporterShared.h"
#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/RemoteTableClient.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/db/ControlsOff.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/rtl/Error.h"
#include "platform/sys/AtomicSave.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Paths.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "runlog/core/TMemoReport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>
#include <QTemporaryFile>

namespace {

// The fields of a unique key the database says a row repeats; empty when the message is of
// another failure. SQLite names them "TABLE.FIELD"; PostgreSQL as "Key (a, b)=(…)".
QStringList repeatedKeyFields(const QString& message)
{
    static const QRegularExpression sqlite(QStringLiteral("UNIQUE constraint failed: ([^\\n]+)"));
    static const QRegularExpression pg(QStringLiteral(
        "duplicate key value violates unique constraint[\\s\\S]*Key \\(([^)]+)\\)="));
    QStringList fields;
    if (const auto m = sqlite.match(message); m.hasMatch()) {
        for (QString f : m.captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            f = f.trimmed();
            fields << f.mid(f.lastIndexOf(QLatin1Char('.')) + 1);
        }
    } else if (const auto k = pg.match(message); k.hasMatch()) {
        for (QString f : k.captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts))
            fields << f.trimmed().remove(QLatin1Char('"'));
    }
    return fields;
}

// A row the database refused to store, told in one sentence: which row (the new one, or its
// number) and why (the key it repeats, with the row's values; otherwise the database's words).
QString refusedRowText(plat::DataSet& ds, bool inserting, int recNo, const QString& message)
{
    const QString row = inserting
        ? plat::txt("TImporter_NewRowNotSaved", "La nuova riga non è stata salvata")
        : plat::txt("TImporter_RowNotSaved", "La riga %1 non è stata salvata").arg(recNo);
    const QStringList fields = repeatedKeyFields(message);
    if (fields.isEmpty())
        return row + QStringLiteral(": ") + message.trimmed();
    QStringList values;
    for (const QString& name : fields) {
        const plat::Field* f = ds.FindField(name);
        values << (f ? f->FieldName() + QStringLiteral(" = ") + f->AsString() : name);
    }
    return plat::txt("TImporter_RowKeyRepeated", "%1: %2 è già presente in un'altra riga")
        .arg(row, values.join(QStringLiteral(", ")));
}

TMemoReport* runLog(const TImporter& t)
{
    TMemoReport* log = t.ImportManager ? t.ImportManager->GetMemoInfo() : nullptr;
    return log ? log : t.MemoInfo;
}

// Writes what a database endpoint holds for its table: the changes kept in the query's log
// go out inside the connection's transaction, all or none, and the transaction is committed.
void commitDatabase(plat::Connection& connection, plat::Query* query, const QString& table)
{
    if (query && query->Active() && query->UpdatesPending()) {
        if (!connection.InTransaction())
            connection.StartTransaction();
        if (query->ApplyUpdates(0) > 0) {
            const QString why
                = query->ApplyErrors().empty() ? QString() : query->ApplyErrors().front().message;
            throw plat::DatabaseError(plat::txt(
                "TImporter_ChangesNotWritten", "Le modifiche a %1 non sono state scritte: %2")
                                          .arg(table, why));
        }
    }
    if (connection.InTransaction())
        connection.Commit();
}

void rollbackDatabase(plat::Connection& connection) noexcept
{
    if (!connection.InTransaction())
        return;
    try {
        connection.Rollback();
    } catch (const std::exception&) {
        // The first error is the one to report.
    }
}

// The memory-table file beside a delimited file (same name, ".BIN"); empty when none.
QString companionBin(const QString& file)
{
    QString wanted = plat::ChangeFileExt(file, QStringLiteral(".BIN"));
    if (QFileInfo(wanted).isFile())
        return wanted;
    return plat::findFileCaseInsensitive(
        plat::ExtractFileDir(wanted), plat::ExtractFileName(wanted));
}

// The project writes the JSON array into a scratch file of the private temporary folder
// (with the destination's extension); the bytes then replace the destination atomically.
void writeJsonArray(TImporter& t, const QString& file)
{
    if (!t.ImportManager)
        throw plat::FileError(file,
            plat::txt("TImporter_JsonNeedsProject",
                "Una destinazione JSON si scrive solo con il suo progetto: %1")
                .arg(file));
    QTemporaryFile scratch(plat::joinPath(
        plat::Folders::tempDir(), QStringLiteral("json-XXXXXX") + plat::ExtractFileExt(file)));
    if (!scratch.open())
        throw plat::FileError(file,
            plat::txt("TImporter_NoTempFile", "Impossibile creare un file temporaneo per %1: %2")
                .arg(file, scratch.errorString()));
    const QString scratchName = scratch.fileName();
    scratch.close();
    t.ImportManager->WriteTableJSONArray(t.DataSet, scratchName);
    QFile written(scratchName);
    if (!written.open(QIODevice::ReadOnly))
        throw plat::FileError(file,
            plat::txt("TImporter_JsonNotRead", "Impossibile leggere il JSON scritto per %1: %2")
                .arg(file, written.errorString()));
    const QByteArray bytes = written.readAll();
    written.close();
    plat::saveFileAtomically(
        file,
        [&bytes](QIODevice& out) {
            if (out.write(bytes) != bytes.size())
                throw plat::Error(out.errorString());
        },
        QStringLiteral("JSON file"));
}

} // namespace

plat::DataSet* ImporterTableIO::GetDB(bool& isMemory)
{
    isMemory = true;
    if (FileKind() == endpoint::Kind::Remote)
        return RemoteTable ? RemoteTable->Table() : nullptr;
    if ((TabellaFile || SalvaFile) && !FileKindInfo().json)
        return DataSet;
    if (!QueryUpdate && DriverKind() != endpoint::Driver::Connection)
        return DataSet;
    if (TipoLista == tlDestinazione) {
        isMemory = false;
        return Query;
    }
    return DataSet;
}

void ImporterTableIO::OrderBy(const QString& fields)
{
    plat::DataSet* target = DataSet;
    if (!((TabellaFile || SalvaFile) && !FileKindInfo().json) && QueryUpdate
        && TipoLista == tlDestinazione)
        target = Query;
    if (target)
        target->setIndexFieldNames(fields);
}

QString ImporterTableIO::GetFullTableName() const
{
    const QString folder = plat::toPortablePath(PathDatabase);
    const QString name = plat::toPortablePath(TableName);
    return folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder + name
                                                                 : folder + QLatin1Char('/') + name;
}

void ImporterTableIO::Refresh()
{
    if (DriverKind() != endpoint::Driver::Connection)
        return;
    RefreshDestQuery(TableName);
    if (ListFieldDB && ReFitFieldHook)
        ReFitFieldHook(*ListFieldDB);
}

bool ImporterTableIO::RefreshDestQuery(const QString& table)
{
    OpenError.clear();
    DataSet->Close();
    DataSet->setIndexFieldNames(QString());
    importer::bind(DataSource, nullptr);
    const QString quoted = QuotedTableName(table, false);
    const auto notListed = [&] {
        OpenError = plat::Lang::tr(QStringLiteral("IDS_OPEN_NOTABLE"),
            QStringLiteral("Tabella non presente nel database: %1"))
                        .arg(table);
        if (TMemoReport* log = runLog(self()))
            log->AddR(OpenError);
        return false;
    };

    if (TipoLista == tlOrigine) {
        Query->Close();
        Query->setIndexFieldNames(QString());
        if (Query->connection() != Connection)
            Query->setConnection(Connection);
        Query->setCachedUpdates(false);
        Query->setSQL(QString());
        if (quoted.isEmpty())
            return notListed();
        Query->Open(QStringLiteral("SELECT * FROM ") + quoted);
        DataSet->CopyDataSet(*Query, importer::kAllRows);
        importer::bind(DataSource, DataSet);
        FixMemoDisplay(DataSet);
        Query->Close();
        return true;
    }

    delete Query;
    Query = nullptr;
    Query = new DestinationQuery(Connection);
    if (quoted.isEmpty())
        return notListed();
    Query->setUpdateTableName(quoted);
    Query->Open(QStringLiteral("SELECT * FROM ") + quoted);
    Query->setCachedUpdates(false);
    if (DriverKind() == endpoint::Driver::Connection) {
        DataSet->CopyDataSet(*Query, importer::kStructureOnly);
        importer::bind(DataSource, Query);
    } else {
        DataSet->CopyDataSet(*Query, importer::kAllRows);
        importer::bind(DataSource, DataSet);
    }
    FixMemoDisplay(DataSet);
    if (ImportManager)
        ImportManager->SetAvvioCaption(
            plat::Lang::tr(QStringLiteral("IDS_IM7"), QStringLiteral("Avvio Importazione")));
    return true;
}

void ImporterTableIO::RefreshLoadDB()
{
    if (DataSource && DataSource->dataSet())
        DataSource->dataSet()->Close();
    if (FileKindInfo().taxExport) {
        FileTableName();
        DBClient->LoadFromFile(FileTable);
        DataSet->CopyDataSet(*DBClient, importer::kAllRows);
        DBClient->Close();
        FixMemoDisplay(DataSet);
        FixMemoDisplay(DBClient);
    }
    QStringList names;
    if (DataSet->Active())
        for (const plat::Field* f : DataSet->Fields())
            if (f->Visible())
                names << f->FieldName();
    if (ListFieldDB && SetFieldItemsHook)
        SetFieldItemsHook(*ListFieldDB, names);
    if (ListFileDB) {
        ListFileDB->clear();
        for (const QString& n : names)
            ListFileDB->addItem(n);
    }
}

bool ImporterTableIO::Save()
{
    OpenError.clear();
    if (!SalvaFile) {
        if (!Connection || !Connection->Connected())
            return true;
        try {
            commitDatabase(*Connection, Query, TableName);
        } catch (const std::exception& e) {
            OpenError = QString::fromUtf8(e.what());
            rollbackDatabase(*Connection);
            if (TMemoReport* log = runLog(self()))
                log->AddR(QStringLiteral("Save ") + TableName + QStringLiteral(": ") + OpenError);
            throw;
        }
        return true;
    }

    try {
        // The table name gets its extension first, so that the file written is the file the
        // next open reads.
        if (!plat::ExtractFileName(plat::toPortablePath(TableName)).contains(QLatin1Char('.')))
            TableName += QLatin1Char('.') + TipoFile;
        FileTableName();
        const QString file = FileTable;
        bool crypt = false;
        if (FileKind() == endpoint::Kind::MemTable) {
            DataSet->SaveToFile(file);
            crypt = true;
        } else if (FileKindInfo().delimited) {
            ExportToCSV(file, DataSet);
            // A memory-table file beside it is what the next open of the destination reads:
            // it must hold the same rows.
            const QString bin = companionBin(file);
            if (!bin.isEmpty())
                DataSet->SaveToFile(bin, plat::MemTable::StorageFormat::sfBinary);
            crypt = true;
        } else if (FileKindInfo().json) {
            writeJsonArray(self(), file);
        } else if (FileKind() == endpoint::Kind::Firebase) {
            // Firebase rows are written by the run itself.
        } else {
            if (!DBClient->Active())
                DBClient->CopyDataSet(*DataSet, importer::kStructureOnly);
            CopyDataSet(DataSet, DBClient, true);
            DBClient->SaveToFile(file, plat::MemTable::StorageFormat::sfBinary);
        }
        if (crypt && OnSaveCriptFile && FileCriptato != QLatin1String(" "))
            OnSaveCriptFile(this, file, FileCriptato);
    } catch (const std::exception& e) {
        SalvaFile = false;
        OpenError = QString::fromUtf8(e.what());
        if (TMemoReport* log = runLog(self()))
            log->AddR(QStringLiteral("Save ") + FileTable + QStringLiteral(": ") + OpenError);
        throw;
    }
    return true;
}

QString ImporterTableIO::SaveChange(ProgressSink* bar, bool showMessage)
{
    Q_UNUSED(bar);
    plat::DataSet* ds = nullptr;
    if (DataSource) {
        ds = DataSource->dataSet();
    } else {
        // Without a window nothing is shown: the current dataset is the one to store.
        bool isMemory = false;
        ds = GetDB(isMemory);
    }
    if (!ds || !ds->Active())
        return QString();

    // The edits of a database table were written as they were posted, into the connection's
    // transaction: saving them is committing it, so that other connections see them and the
    // rows they touched are no longer locked. A save that fails takes them all back.
    plat::Connection* database
        = DriverKind() == endpoint::Driver::Connection && Connection && Connection->Connected()
        ? Connection
        : nullptr;
    QString result;
    // Every failure of the save is thrown to the caller, who tells it once: the connection's
    // own error box would tell the database's raw words before it.
    const plat::ErrorsToCaller quiet(database);
    try {
        plat::ControlsOff off(ds);
        if (ds->State() == plat::dsEdit || ds->State() == plat::dsInsert) {
            const bool inserting = ds->State() == plat::dsInsert;
            const int recNo = ds->RecNo();
            try {
                ds->Post();
            } catch (const plat::DatabaseError& e) {
                throw plat::DatabaseError(
                    refusedRowText(*ds, inserting, recNo, e.message()), e.statement());
            }
        }

        const auto fileOfTable = [this] {
            FileTableName();
            return FileTable;
        };
        // The rows of DataSet into the client dataset's file, by field position.
        const auto saveThroughClient = [&] {
            const QString file = fileOfTable();
            if (!DBClient->Active()) {
                if (QFileInfo(file).isFile())
                    DBClient->LoadFromFile(file);
                else
                    DBClient->CopyDataSet(*DataSet, importer::kStructureOnly);
            }
            FixMemoDisplay(DBClient);
            DBClient->EmptyDataSet();
            CopyClientDataSet(DataSet, DBClient, false);
            DBClient->SaveToFile(file, plat::MemTable::StorageFormat::sfBinary);
        };

        if (FileKindInfo().taxExport) {
            saveThroughClient();
        } else if (FileKind() == endpoint::Kind::MemTable) {
            const QString file = fileOfTable();
            DataSet->SaveToFile(file);
            if (OnSaveCriptFile && FileCriptato != QLatin1String(" "))
                OnSaveCriptFile(this, file, FileCriptato);
        } else if (FileKind() == endpoint::Kind::Remote) {
            if (KeyUpdate && KeyRest.isEmpty()) {
                QVariantMap inputs;
                inputs.insert(
                    QStringLiteral("importer"), QVariant::fromValue(static_cast<QObject*>(this)));
                inputs.insert(QStringLiteral("keys"), KeyRest);
                const plat::Ui::DialogResult r
                    = plat::Ui::instance().runDialog(QStringLiteral("TWebkeys"), inputs);
                if (r.accepted)
                    KeyRest = r.outputs.value(QStringLiteral("keys")).toString();
                else
                    KeyUpdate = false;
            }
            if (!RemoteTable)
                throw plat::Error(
                    plat::txt("TImporter_RemoteNotOpen", "La tabella remota %1 non è aperta")
                        .arg(TableName));
            if (KeyUpdate) {
                RemoteTable->Compress = CompressRest;
                RemoteTable->TipoLista = int(TipoLista);
                RemoteTable->bDES = bDES;
                RemoteTable->PostBar = nullptr;
            }
            result = RemoteTable->PostTable(TableName, KeyUpdate ? KeyRest : QString(), QString());
        } else if (FileKind() == endpoint::Kind::ClientDataSet
            || FileKind() == endpoint::Kind::ClientDataSetCds) {
            // A destination edits DBClient itself; an origin holds its rows in DataSet.
            if (ds == DBClient)
                DBClient->SaveToFile(fileOfTable(), plat::MemTable::StorageFormat::sfBinary);
            else
                saveThroughClient();
        } else if (FileKindInfo().delimited) {
            // The endpoint's own text options, and the file replaced, never appended to.
            ExportToCSV(fileOfTable(), ds);
        }
        if (database)
            commitDatabase(*database, Query, TableName);
    } catch (const std::exception&) {
        if (database && database->InTransaction()) {
            rollbackDatabase(*database);
            // The grid shows the table as it is again, not the edits that were taken back.
            try {
                if (Query && Query->Active()) {
                    Query->Close();
                    Query->Open();
                }
            } catch (const std::exception&) {
            }
        }
        throw;
    }
    if (showMessage)
        plat::Ui::instance().inform(
            plat::Lang::tr(QStringLiteral("F11"), QStringLiteral("Salvataggio completato")));
    return result;
}

int ImporterTableIO::EmpyDB()
{
    if (DriverKind() == endpoint::Driver::Connection && TipoLista == tlDestinazione) {
        int removed = 0;
        if (!TableName.isEmpty()) {
            const QString quoted = QuotedTableName(TableName, true);
            if (quoted.isEmpty())
                throw plat::DatabaseError(
                    plat::txt("TImporter_TableNotInDb", "La tabella %1 non è nel database")
                        .arg(TableName));
            plat::Query scratch(Query ? Query->connection() : Connection);
            DestinationQuery::BeginWrites(scratch.connection());
            scratch.setUpdateTableName(quoted);
            removed = scratch.ExecSQL(QStringLiteral("DELETE FROM ") + quoted);
            if (scratch.connection() && scratch.connection()->InTransaction()) {
                EmptiedInTransaction = QStringLiteral("DELETE FROM ") + quoted;
                EmptiedTransaction = scratch.connection()->transactionSerial();
            }
        }
        if (Query && Query->Active()) {
            Query->Close();
            Query->Open();
        }
        return removed;
    }

    const auto empty = [](plat::MemTable* table) {
        if (!table || !table->Active() || table->IsEmpty())
            return 0;
        const int n = table->RecordCount();
        plat::ControlsOff off(table);
        table->EmptyDataSet();
        return n;
    };

    if (FileKind() == endpoint::Kind::Remote) {
        empty(DataSet);
        empty(DBClient);
        if (!RemoteTable)
            throw plat::Error(
                plat::txt("TImporter_RemoteNotOpen", "La tabella remota %1 non è aperta")
                    .arg(TableName));
        const QString quoted = QuotedTableName(TableName, false);
        if (quoted.isEmpty())
            throw plat::Error(
                plat::txt("TImporter_RemoteNotListed", "La tabella remota %1 non è nell'elenco")
                    .arg(TableName));
        const int removed = RemoteTable->ExecSQL(QStringLiteral("DELETE FROM ") + quoted);
        RemoteTable->Compress = CompressRest;
        RemoteTable->TipoLista = int(TipoLista);
        RemoteTable->PostBar = ProgressBar;
        RemoteTable->MemoInfo = MemoInfo;
        RemoteTable->bDES = bDES;
        const QString reload = RemoteStatement.isEmpty() ? QStringLiteral("SELECT * FROM ") + quoted
                                                         : RemoteStatement;
        if (!RemoteTable->wGet(reload, true))
            plat::Ui::instance().warn(RemoteTable->LastError());
        return removed;
    }

    const int inData = empty(DataSet);
    const int inClient = empty(DBClient);
    return inClient > 0 ? inClient : inData;
}

void ImporterTableIO::SetKeyUpdate(const QString& keys, bool unused)
{
    Q_UNUSED(unused);
    KeyRest = keys;
    plat::DataSet* target = DataSet;
    if (FileKind() == endpoint::Kind::Remote)
        target = RemoteTable ? RemoteTable->Table() : nullptr;
    else if ((TabellaFile || SalvaFile) && !FileKindInfo().json)
        target = DataSet;
    else if (DriverKind() == endpoint::Driver::Connection)
        target = Query;
    // A table that is not open has no fields to mark; KeyRest keeps the list.
    if (!target || !target->Active())
        return;
    if (target == Query) {
        Query->setUpdateMode(plat::upWhereAll);
        const QString quoted = QuotedTableName(TableName, true);
        Query->setUpdateTableName(quoted.isEmpty() ? TableName : quoted);
    }
    for (const QString& key : keys.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        plat::Field* f = target->FieldByName(key);
        f->setProviderFlags(f->ProviderFlagsValue() | plat::pfInKey);
    }
}

void ImporterTableIO::UpdateKeyRest()
{
    QVariantMap inputs;
    inputs.insert(QStringLiteral("importer"), QVariant::fromValue(static_cast<QObject*>(this)));
    inputs.insert(QStringLiteral("keys"), KeyRest);
    const plat::Ui::DialogResult r
        = plat::Ui::instance().runDialog(QStringLiteral("TWebkeys"), inputs);
    if (r.accepted)
        KeyRest = r.outputs.value(QStringLiteral("keys")).toString();
    else
        KeyUpdate = false;
}

plat::Query* ImporterTableIO::GetFDQuery(bool emptyFirst, bool& native)
{
    native = NativeDriver;
    if (emptyFirst) {
        const QString quoted = QuotedTableName(TableName, true);
        if (quoted.isEmpty())
            throw plat::DatabaseError(
                plat::txt("TImporter_TableNotInDb", "La tabella %1 non è nel database")
                    .arg(TableName));
        Query->Close();
        // The refill that follows runs inside the same transaction, so the table is never
        // left empty by a refill that fails.
        DestinationQuery::BeginWrites(Query->connection());
        Query->ExecSQL(QStringLiteral("DELETE FROM ") + quoted);
        Query->setSQL(QStringLiteral("SELECT * FROM ") + quoted);
    }
    return Query;
}

plat::Query* ImporterTableIO::GetQueryUpdate()
{
    const QString quoted = QuotedTableName(TableName, true);
    if (quoted.isEmpty())
        throw plat::DatabaseError(
            plat::txt("TImporter_TableNotInDb", "La tabella %1 non è nel database").arg(TableName));
    Query->Close();
    Query->setUpdateTableName(quoted);
    Query->Open(QStringLiteral("SELECT * FROM ") + quoted);
    Query->First();
    QueryUpdate = true;
    return Query;
}
