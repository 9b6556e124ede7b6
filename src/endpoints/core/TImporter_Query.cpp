// Saved queries of the project as the endpoint's source: the query runs on the endpoint's
// database, on the remote-table server or through local SQL over the query model's table
// sources, and its rows are copied into DataSet, which then serves like any opened table.
// The model is reached only through its interface (QueryModelLink).

#include "endpoints/core/DataSourceLink.h"
#include "endpoints/core/ProgressSink.h"
#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/QueryModelLink.h"
#include "endpoints/core/RemoteTableClient.h"
#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/TImporter.h"
#include "endpoints/core/TableViewer.h"
#include "runlog/core/TMemoReport.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSetStream.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/NativeText.h"
#include "platform/db/Query.h"
#include "platform/db/QueryParams.h"
#include "platform/db/SharedRows.h"
#include "platform/db/SqlQueryText.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/TextCodec.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"

#include <QSysInfo>
#include <algorithm>
#include <memory>
#include <optional>
#include <sqlite3.h>

namespace {

// The lines of a text field, or of a blob holding text as the project stores it.
QStringList textLines(const plat::Field* field)
{
    if (!field || field->IsNull())
        return {};
    QString t = plat::isTextType(field->DataType()) ? field->AsString()
                                                    : plat::decodeText(field->AsBytes());
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = t.split(u'\n');
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A saved query opened as an origin is a project's text run unattended: it runs only when it
// reads. The text must be a query.
void requireRowQuery(const QString& name, const QString& sql)
{
    if (!plat::isRowQueryText(sql))
        throw plat::Error(plat::Lang::tr(QStringLiteral("IDS_QRY_NOTQUERY"),
            QStringLiteral("La query salvata \"%1\" non è una query che restituisce "
                           "righe: come origine non viene eseguita"))
                              .arg(name));
}

// On a database, where the server can say so, it runs in a read-only
// transaction (PostgreSQL, MariaDB and MySQL refuse any write inside it) or is judged by
// SQLite itself; Firebird's queries cannot hold a write beyond what the text check sees.
class ReadOnlyRun {
public:
    ReadOnlyRun(plat::Connection* c, const QString& name, const QString& sql)
    {
        requireRowQuery(name, sql);
        if (!c)
            return;
        if (!c->Connected())
            c->Open();
        const plat::DriverKind kind = c->driver().kind;
        if (kind == plat::DriverKind::SQLite) {
            auto* db = plat::native::handleOf<sqlite3>(*c, "sqlite3*");
            sqlite3_stmt* stmt = nullptr;
            const QByteArray text = sql.toUtf8();
            if (db
                && sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, nullptr)
                    == SQLITE_OK
                && stmt) {
                const bool reads = sqlite3_stmt_readonly(stmt) != 0;
                sqlite3_finalize(stmt);
                if (!reads)
                    refuse(name);
            }
            return;
        }
        if (c->InTransaction())
            return;
        if (kind == plat::DriverKind::PostgreSQL) {
            c->StartTransaction();
            m_connection = c;
            c->ExecSQL(QStringLiteral("SET TRANSACTION READ ONLY"));
        } else if (kind == plat::DriverKind::MySQL) {
            c->ExecSQL(QStringLiteral("SET TRANSACTION READ ONLY"));
            c->StartTransaction();
            m_connection = c;
        }
    }
    ~ReadOnlyRun()
    {
        if (!m_connection)
            return;
        try {
            m_connection->Rollback();
        } catch (const std::exception&) {
        }
    }
    ReadOnlyRun(const ReadOnlyRun&) = delete;
    ReadOnlyRun& operator=(const ReadOnlyRun&) = delete;

    [[noreturn]] static void refuse(const QString& name)
    {
        throw plat::Error(plat::Lang::tr(QStringLiteral("IDS_QRY_WRITES"),
            QStringLiteral("La query salvata \"%1\" modifica dati: come origine non viene "
                           "eseguita"))
                              .arg(name));
    }

private:
    plat::Connection* m_connection = nullptr;
};

} // namespace

QString ImporterHelpers::sFixSQLText(const QString& text)
{
    QString out = text;
    out.replace(u'&', QStringLiteral("%26"));
    return out;
}

void TImporter::OpenQuery(plat::DataSet* queries, const QString& name, bool refresh)
{
    raise(OnTableChange);
    QueryName = name;
    const plat::Field* rules = queries ? queries->FindField(QStringLiteral("REGOLE")) : nullptr;
    const QStringList list = ImportManager && rules ? textLines(rules) : QStringList();
    if (list.isEmpty())
        return;
    const bool database = list.value(0) == QLatin1String("0");
    // A local-SQL query reads its origins through the query model: an endpoint without one
    // fails here, before the current source is let go, instead of leaving itself without
    // rows and the run without a word.
    if (!database && !QueryManager)
        throw plat::Error(plat::Lang::tr(QStringLiteral("IDS_QRY_LOCALSQL"),
            QStringLiteral("La query salvata \"%1\" usa l'SQL locale sulle sue origini: "
                           "questa origine non ha il modello delle query che la esegue"))
                              .arg(name));
    if (ImportManager)
        ImportManager->SetStato(spModified);
    if (DataSet) {
        DataSet->Close();
        DataSet->setIndexFieldNames(QString());
    }
    if (DataSource)
        DataSource->setDataSet(nullptr);
    TableName = FixTableNameVarSost(name);
    MapParamQuery.clear();

    if (!database) {
        openLocalQuery(queries, name, list, refresh);
        raise(OnAfterTableChange);
        if (ProgressBar)
            ProgressBar->setPosition(0);
        return;
    }

    CaricaParams(queries);
    const plat::Field* text = queries->FindField(QStringLiteral("QUERY"));
    const QString sql = FixMacro(&list, text ? text->AsString() : QString());
    const bool remote = FileKind() == endpoint::Kind::Remote;
    if (Query && DataSet) {
        // Declared before the release guard, so that the query is closed before its
        // read-only transaction ends.
        std::optional<ReadOnlyRun> readOnly;
        readOnly.emplace(remote ? nullptr : Query->connection(), name, sql);
        // A failure on the way leaves the query closed and unprepared, as a success does.
        struct Release {
            plat::Query* query;
            bool armed = true;
            ~Release()
            {
                if (!armed)
                    return;
                try {
                    query->Close();
                    query->Unprepare();
                } catch (const std::exception&) {
                }
            }
        } release { Query };
        Query->Close();
        Query->setSQL(sql);
        // The remote server runs the statement itself: the query only names its parameters.
        std::unique_ptr<RemoteTableClient> web;
        if (remote) {
            web = RemoteTableClient::create();
            web->Compress = CompressRest;
            web->TipoLista = int(TipoLista);
            web->PageSize = PaginazioneRest;
            web->PagingThreads = ThreadRest;
            web->NetHTTPRequest = NetHTTPRequest;
            web->FitsRest(ConnessioneRest, RemoteProfile());
            web->ClearParams();
            web->bDES = bDES;
            if (m_remoteAnalysis.on && !m_remoteAnalysis.localSql.isEmpty()) {
                web->AddParams(QStringLiteral("ComputerName"), AnalysisComputerName);
                web->AddParams(QStringLiteral("GroupBy"), m_remoteAnalysis.groupBy);
                for (const auto& [param, value] : m_remoteAnalysis.params)
                    web->AddParams(param, value);
                web->RemoteLocalSQL = m_remoteAnalysis.localSql;
            }
        } else {
            Query->Prepare();
        }
        // Parameters the project does not supply are asked for where somebody can answer:
        // the parameter window ("TFitsParamQV", answers by name) is the place for it, and a
        // window that is not there yet answers nothing. A parameter still without a value
        // fails the open, naming it, rather than running the query with NULL in its place.
        QStringList unsupplied;
        if (Query->Params().Count() > 0 && !CheckParamQuery(Query, web.get(), &unsupplied)) {
            if (!ImportManager || ImportManager->MayAsk()) {
                QVariantMap inputs;
                inputs.insert(
                    QStringLiteral("importer"), QVariant::fromValue(static_cast<QObject*>(this)));
                inputs.insert(QStringLiteral("params"), Query->Params().names());
                const plat::Ui::DialogResult r
                    = plat::Ui::instance().runDialog(QStringLiteral("TFitsParamQV"), inputs);
                if (r.accepted)
                    for (auto it = r.outputs.cbegin(); it != r.outputs.cend(); ++it) {
                        if (web)
                            web->AddParams(it.key(), it.value().toString());
                        else if (plat::QueryParam* p = Query->Params().FindParam(it.key()))
                            p->setValue(it.value());
                        unsupplied.removeIf([&](const QString& n) {
                            return n.compare(it.key(), Qt::CaseInsensitive) == 0;
                        });
                    }
            }
            if (!unsupplied.isEmpty())
                throw plat::Error(plat::Lang::tr(QStringLiteral("IDS_QRY_NOPARAM"),
                    QStringLiteral("La query salvata \"%1\" ha parametri senza valore: %2")
                        .arg(name, unsupplied.join(QStringLiteral(", ")))));
        }
        if (web) {
            web->PostBar = ProgressBar;
            web->MemoInfo = MemoInfo;
            // A failed fetch is told, not raised: DataSet stays closed.
            // The analysis's structure open asks for the fields alone.
            const QString sent = m_remoteAnalysis.on && m_remoteAnalysis.localSql.isEmpty()
                ? ProjectLink::ChangeQueryToOpenOnlyField(sql)
                : sql;
            if (web->wGet(sent, true) && web->Table() && web->Table()->Active()) {
                DataSet->CopyDataSet(
                    *web->Table(), plat::coStructure | plat::coRestart | plat::coAppend);
                DataSet->First();
            } else if (!web->LastError().isEmpty()) {
                plat::Ui::instance().warn(web->LastError());
            }
        } else {
            Query->Open();
            // The table takes the rows where the query read them (the query closes below).
            plat::ShareRows(*DataSet, *Query, true);
        }
        FixMemoDisplay(DataSet);
        if (DataSource)
            DataSource->setDataSet(DataSet);
        // Closed and unprepared: a prepared statement would keep the tables it reads in use
        // (Firebird refuses to change or drop them meanwhile).
        release.armed = false;
        Query->Close();
        Query->Unprepare();
        if (refresh && ListFieldDB && ImportManager && !ImportManager->Importazione_hide()
            && ReFitFieldHook)
            ReFitFieldHook(*ListFieldDB);
    }
    raise(OnAfterTableChange);
    if (ProgressBar)
        ProgressBar->setPosition(0);
}

QueryModelLink& TImporter::bindLocalSqlModel()
{
    QueryModelLink& model = *QueryManager;
    // The query's own tables are read on this endpoint's connection when it is connected.
    if (Connection && !Connection->Connected() && MasterDriver == QLatin1String("CON"))
        Connection->Open();
    model.SetImporter(this);
    model.SetUseLocalSQL(true);
    model.SetOrigineConnection(Connection);
    model.SetTracciato(FileTracciato);
    return model;
}

void TImporter::openLocalQuery(
    plat::DataSet* queries, const QString& name, const QStringList& list, bool refresh)
{
    QueryModelLink& model = bindLocalSqlModel();
    CaricaParams(queries);
    const plat::Field* text = queries->FindField(QStringLiteral("QUERY"));
    const QString sql = FixMacro(&list, text ? text->AsString() : QString());
    requireRowQuery(name, sql);

    // However the run ends, the model lets go of the sources and of this endpoint's
    // table-name handler.
    struct Release {
        const TImporter& endpoint;
        QueryModelLink& model;
        bool armed = true;
        void now()
        {
            armed = false;
            model.ClearAll(true);
            endpoint.LinkFixNameTable(false);
        }
        ~Release()
        {
            if (!armed)
                return;
            try {
                now();
            } catch (const std::exception&) {
            }
        }
    } release { *this, model };
    LinkFixNameTable(true);
    model.LoadSchema(list);
    if (!model.ExecuteSQL(sql))
        throw plat::Error(plat::Lang::tr(QStringLiteral("IDS_QRY_NOTRUN"),
            QStringLiteral("La query salvata \"%1\" non è stata eseguita: %2"))
                              .arg(name, model.GetRunError()));
    plat::DataSet* rows = model.GetQuery();
    if (DataSet && rows && rows->Active()) {
        DataSet->CopyDataSet(*rows, plat::coStructure | plat::coRestart | plat::coAppend);
        DataSet->First();
        FixMemoDisplay(DataSet);
    }
    if (DataSource)
        DataSource->setDataSet(DataSet);
    release.now();
    if (refresh && ListFieldDB && ImportManager && !ImportManager->Importazione_hide()
        && ReFitFieldHook)
        ReFitFieldHook(*ListFieldDB);
}

bool TImporter::PreviewQuery(plat::DataSet* queries, const QString& name, TableViewer& viewer)
{
    const plat::Field* rules = queries ? queries->FindField(QStringLiteral("REGOLE")) : nullptr;
    const QStringList list = ImportManager && rules ? textLines(rules) : QStringList();
    if (list.isEmpty() || !viewer.table)
        return false;
    const plat::Field* text = queries->FindField(QStringLiteral("QUERY"));
    const QString sql = text ? text->AsString() : QString();
    plat::MemTable& table = *viewer.table;
    if (list.value(0) == QLatin1String("0")) {
        if (!Connection)
            return false;
        // Declared before the query, so that the query is closed before its read-only
        // transaction ends.
        ReadOnlyRun readOnly(Connection, name, sql);
        plat::Query q(Connection);
        q.Open(sql);
        // The viewer's table takes the rows where the query read them, not a copy.
        plat::ShareRows(table, q, true);
        q.Close();
    } else {
        if (!QueryManager)
            return false;
        requireRowQuery(name, sql);
        QueryModelLink& model = bindLocalSqlModel();
        struct Release {
            QueryModelLink& model;
            ~Release()
            {
                try {
                    model.ClearAll(true);
                } catch (const std::exception&) {
                }
            }
        } release { model };
        model.LoadSchema(list);
        if (!model.ExecuteSQL(sql))
            throw plat::Error(plat::Lang::tr(QStringLiteral("IDS_QRY_NOTRUN"),
                QStringLiteral("La query salvata \"%1\" non è stata eseguita: %2"))
                                  .arg(name, model.GetRunError()));
        plat::DataSet* rows = model.GetQuery();
        if (!rows || !rows->Active())
            return false;
        table.CopyDataSet(*rows, plat::coStructure | plat::coRestart | plat::coAppend);
    }
    table.First();
    FixMemoDisplay(&table);
    if (viewer.source)
        viewer.source->setDataSet(&table);
    return true;
}

void TImporter::OpenQueryAnalisi(plat::DataSet* queries, const QString& name,
    const QString& groupBy, const QString& localSql, const QList<QPair<QString, QString>>& params)
{
    if (!localSql.isEmpty()) {
        AnalysisComputerName = QSysInfo::machineHostName().left(255);
        if (AnalysisComputerName.isEmpty())
            AnalysisComputerName = QStringLiteral("localhost");
    }
    m_remoteAnalysis = RemoteAnalysis { true, groupBy, localSql, params };
    struct Reset {
        RemoteAnalysis& r;
        ~Reset() { r = RemoteAnalysis(); }
    } reset { m_remoteAnalysis };
    OpenQuery(queries, name, false);
}

std::unique_ptr<plat::MemTable> TImporter::RemoteAnalysisValues(const QString& field)
{
    auto values = std::make_unique<plat::MemTable>();
    std::unique_ptr<RemoteTableClient> web = RemoteTableClient::create();
    web->NetHTTPRequest = NetHTTPRequest;
    web->bDES = bDES;
    web->FitsRest(ConnessioneRest, RemoteProfile());
    web->ClearParams();
    web->AddParams(QStringLiteral("ComputerName"), AnalysisComputerName);
    web->AddParams(QStringLiteral("GroupBy"), field);
    web->Compress = false;
    web->TipoLista = int(tlOrigine);
    web->PageSize = 0;
    if (web->wGet(QStringLiteral("GetFileNames"), true) && web->Table() && web->Table()->Active())
        values->CopyDataSet(*web->Table(), plat::coStructure | plat::coRestart | plat::coAppend);
    else
        plat::Ui::instance().warn(web->LastError());
    return values;
}

void TImporter::ForceOpenTableR(const QString& name, bool refresh, int limit)
{
    TableName = FixTableNameVarSost(name);
    if (TableName.isEmpty())
        return;
    plat::MemTable* queries = ImportManager ? ImportManager->GetSavedQueries() : nullptr;
    if (queries && queries->Active()
        && queries->Locate(QStringLiteral("NAME"), TableName, plat::loCaseInsensitive)) {
        OpenQuery(queries, TableName, refresh);
        return;
    }
    OpenTableR(TableName, limit);
}

void TImporter::UpdateQueryAttiva()
{
    if (QueryName.isEmpty() || !ImportManager)
        return;
    plat::MemTable* queries = ImportManager->GetSavedQueries();
    if (queries && queries->Active()
        && queries->Locate(QStringLiteral("NAME"), QueryName, plat::loCaseInsensitive))
        OpenQuery(queries, QueryName, true);
}

bool TImporter::IsQueryAttiva()
{
    if (QueryName.isEmpty() || !ImportManager || !ParamQueryRulesHook)
        return false;
    return ParamQueryRulesHook(*this);
}

void TImporter::EditQuery(plat::DataSet* queries, const QString& name, bool reopen)
{
    if (!queries || !queries->Active())
        return;
    reopen = reopen && name == TableName;
    if (ImportManager)
        ImportManager->SetStato(spModified);
    if (DriverKind() == endpoint::Driver::Connection && Connection && !Connection->Connected())
        Connection->Open();
    bool localSql = false;
    if (plat::Field* f = queries->FindField(QStringLiteral("USELocalSQL")))
        localSql = !f->IsNull() && f->AsBoolean();
    QVariantMap inputs;
    inputs.insert(QStringLiteral("mode"), QStringLiteral("EDIT"));
    inputs.insert(QStringLiteral("importer"), QVariant::fromValue(static_cast<QObject*>(this)));
    inputs.insert(QStringLiteral("row"), QVariant::fromValue<void*>(queries));
    inputs.insert(QStringLiteral("name"), name);
    inputs.insert(QStringLiteral("MasterDriver"), MasterDriver);
    inputs.insert(QStringLiteral("TipoFile"), TipoFile);
    inputs.insert(QStringLiteral("UseLocalSQL"), localSql);
    inputs.insert(QStringLiteral("Tracciato"), FileTracciato);
    const plat::Ui::DialogResult r
        = plat::Ui::instance().runDialog(QStringLiteral("TQueryEdiitor_dlg"), inputs);
    if (!r.accepted)
        return;
    queries->Edit();
    queries->FieldByName(QStringLiteral("QUERY"))
        ->setAsString(r.outputs.value(QStringLiteral("Memo1")).toString());
    queries->Post();
    if (!reopen)
        return;
    ForceOpenTableR(TableName, false);
    if (ImportManager && !ImportManager->Importazione_hide() && ListFieldDB && ReFitFieldHook)
        ReFitFieldHook(*ListFieldDB);
}

void TImporter::CaricaParams(plat::DataSet* queries)
{
    if (!queries)
        return;
    // External origins are read by the query model, which joins them through local SQL:
    // once it holds one, this endpoint and the model both work in local SQL.
    if (const plat::Field* n = queries->FindField(QStringLiteral("NumEsterne"));
        n && n->AsInteger() > 0 && QueryManager && ImportManager) {
        plat::MemTable origins;
        const plat::Field* stored = queries->FindField(QStringLiteral("Esterne"));
        if (stored && !stored->IsNull())
            plat::DataSetStream::fromBytes(origins, stored->AsBytes());
        if (origins.Active() && QueryManager->LoadOriginiEsterne(*ImportManager, origins) > 0
            && !bUseLocalSQL) {
            bUseLocalSQL = true;
            QueryManager->SetUseLocalSQL(true);
        }
    }
    const plat::Field* editor = queries->FindField(QStringLiteral("EDITOR"));
    const QStringList lines = editor ? textLines(editor) : QStringList();
    if (lines.isEmpty())
        return;
    bool ok = false;
    const int first = lines.at(0).trimmed().toInt(&ok);
    if (!ok)
        throw plat::ConvertError(
            plat::txt("TImporter_NotInteger", "'%1' non è un valore intero valido")
                .arg(lines.at(0)));
    // A run without a user keeps the variables as the query names them, and says so: the
    // log is all that tells which tables and texts the query ran with.
    const bool ask = !(ImportManager && ImportManager->Importazione_hide());
    for (int i = std::max(first, 0); i < lines.size(); ++i) {
        const QStringList f = lines.at(i).split(QChar(0x0004), Qt::SkipEmptyParts);
        bool isInt = false;
        if (f.size() < 2 || f.at(0).trimmed().toInt(&isInt) != 9 || !isInt)
            continue;
        const QString subject = f.at(1);
        if (!ask) {
            if (TMemoReport* log = ImportManager->GetMemoInfo())
                log->AddR(plat::txt("TImporter_ParamKept",
                    "Query %1: parametro '%2' non richiesto (esecuzione senza utente), usato il "
                    "valore salvato")
                              .arg(QueryName, subject));
            continue;
        }
        if (f.size() > 2 && f.at(2).trimmed() == QLatin1String("1")) {
            // The tables to choose from are the origin's; an origin opened just for this
            // query has not listed them yet.
            if (!ListTable || ListTable->Strings().isEmpty())
                GetTableNames();
            const plat::Ui::DialogResult r = plat::Ui::instance().runDialog(
                QStringLiteral("TTableParamDLG"),
                { { QStringLiteral("importer"), QVariant::fromValue(static_cast<QObject*>(this)) },
                    { QStringLiteral("table"), subject },
                    { QStringLiteral("tables"),
                        ListTable ? ListTable->Strings() : QStringList() } });
            const QString chosen = r.outputs.value(QStringLiteral("table")).toString();
            if (r.accepted && !chosen.isEmpty() && chosen != subject)
                MapParamQuery.try_emplace(chosen, tRuleParam { subject, chosen, 1 });
        } else {
            const plat::Ui::DialogResult r = plat::Ui::instance().runDialog(
                QStringLiteral("TParamReplaceDLG"), { { QStringLiteral("Edit1"), subject } });
            const QString typed = r.outputs.value(QStringLiteral("Edit2")).toString();
            if (r.accepted && typed != subject)
                MapParamQuery.try_emplace(subject, tRuleParam { subject, typed, 2 });
        }
    }
}

bool TImporter::CheckParamQuery(
    plat::Query* query, RemoteTableClient* remote, QStringList* unsupplied)
{
    if (!query)
        return true;
    int supplied = 0;
    bool confirm = false;
    for (int i = 0; i < query->Params().Count(); ++i) {
        plat::QueryParam& p = query->Params().Items(i);
        QVariant value;
        bool mustConfirm = false;
        if (!ImportManager || !ImportManager->GetParamQuery(p.Name(), value, mustConfirm)) {
            if (unsupplied)
                unsupplied->append(p.Name());
            continue;
        }
        confirm = confirm || mustConfirm;
        if (FileKind() == endpoint::Kind::Remote && remote)
            remote->AddParams(p.Name(), value.toString());
        else
            p.setValue(value);
        ++supplied;
    }
    return supplied == query->Params().Count() && !confirm;
}

void TImporter::SetFiltroIniziale(const QString& filter)
{
    plat::DataSet* ds = DataSource ? DataSource->dataSet() : nullptr;
    if (!ds)
        return;
    ds->DisableControls();
    struct On {
        plat::DataSet* d;
        ~On() { d->EnableControls(); }
    } on { ds };
    if (!ds->Filtered() || ds->Filter() != filter) {
        ds->setFiltered(false);
        ds->setFilter(filter);
        ds->setFiltered(true);
    }
}
