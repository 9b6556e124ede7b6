// Running the query model's text: on the origin's connection, on the remote-table server or
// as local SQL over the table sources, with the parameter form for its parameters; the
// local-SQL switch and its background reloads; the values window of a field.

#include "query/core/TQueryManagerQV.h"

#include "endpoints/core/DataSourceLink.h"
#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/RemoteTableClient.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Abort.h"
#include "platform/db/Connection.h"
#include "platform/db/ControlsOff.h"
#include "platform/db/LocalSql.h"
#include "platform/db/MemTable.h"
#include "platform/db/PagedTable.h"
#include "platform/db/Query.h"
#include "platform/db/RecordStore.h"
#include "platform/db/ResultSpill.h"
#include "platform/db/SharedRows.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/db/SqlQueryText.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "query/core/TGeneric.h"
#include "query/core/TGenericTask.h"
#include "query/core/TTableFieldsDlgCore.h"

#include <QElapsedTimer>
#include <QPointer>

#include <algorithm>
#include <limits>

bool TQueryManagerQV::IsSelectText(const QString& sql)
{
    return plat::isRowQueryText(sql);
}

void TQueryManagerQV::CreateLocalFD()
{
    if (LocalSQL)
        return;
    LocalSQL = std::make_unique<plat::LocalSql>();
    Query = std::make_unique<plat::Query>();
}

void TQueryManagerQV::DeleteLocalFD()
{
    if (!LocalSQL)
        return;
    Query.reset();
    LocalSQL.reset();
}

plat::DataSet* TQueryManagerQV::GetQuery() const
{
    return MemTable.get();
}

bool TQueryManagerQV::ExecuteSQL(const QString& sql)
{
    RunError.clear();
    m_waitsForForm = false;
    int reason = 0;
    if (!CheckValidSchema(reason)) {
        RunError = SchemaReasonText(reason);
        plat::Ui::instance().warn(RunError);
        return false;
    }
    try {
        const bool ok = runSql(sql);
        if (!ok && RunError.isEmpty())
            RunError = plat::txt("TQueryManagerQV_NotRun", "la query non è stata eseguita");
        if (ok)
            ShowResult();
        FSchemaChange = false;
        return ok;
    } catch (const plat::CancelledError& e) {
        // Asked for: the caller says that the run stopped, nobody needs a message.
        RunError = e.message();
        throw;
    } catch (const std::exception& e) {
        plat::Ui::instance().error(QString::fromUtf8(e.what()));
        throw;
    }
}

void TQueryManagerQV::CancelStatement()
{
    // Only a statement lent to a worker can be running while this thread asks; a cancel
    // asked otherwise would end the next statement instead.
    if (OrigineConnection && OrigineConnection->lentToWorker())
        OrigineConnection->cancelStatement();
    // Between two blocks of a result nothing runs on the server: the fill stops there.
    if (m_filling)
        m_fillCancel = true;
    if (m_localRunning)
        m_localCancel = true;
}

void TQueryManagerQV::runLocal(const QString& sql, bool select)
{
    QVariantMap params;
    for (int i = 0; i < Query->Params().Count(); ++i)
        params.insert(Query->Params().Items(i).Name(), Query->Params().Items(i).Value());
    // A local statement runs on this thread (it reads the open datasets): the engine's
    // progress calls let the window paint and take the Stop meanwhile.
    struct Running {
        TQueryManagerQV& m;
        explicit Running(TQueryManagerQV& model)
            : m(model)
        {
            m.m_localRunning = true;
            m.m_localCancel = false;
            if (m.StatementsOnWorker)
                m.LocalSQL->setProgress([&model] {
                    if (model.KeepPainting)
                        model.KeepPainting();
                    return !model.m_localCancel;
                });
        }
        ~Running()
        {
            m.LocalSQL->setProgress({});
            m.m_localRunning = false;
        }
    } running(*this);
    if (select) {
        plat::ControlsOff off(MemTable.get());
        LocalSQL->open(*MemTable, sql, params);
    } else {
        LocalSQL->execSQL(sql, params);
    }
}

bool TQueryManagerQV::runSql(const QString& sql)
{
    if (!MemTable)
        MemTable = std::make_unique<plat::MemTable>();
    if (sql.trimmed().isEmpty())
        return true;
    if (Query)
        Query->Close();
    QString empty;
    const bool remote = !UseLocalSQL && Importer && Importer->FileKind() == endpoint::Kind::Remote;
    if (UseLocalSQL) {
        if (!WaitReloads()) {
            RunError = plat::txt(
                "TQueryManagerQV_ReloadFailed", "una tabella della query non è stata ricaricata");
            return false;
        }
        DeleteLocalFD();
        CreateLocalFD();
        for (const auto& source : QueryList) {
            plat::DataSet* ds = source->GetDataSet();
            const QString name = source->GetTableName(true);
            if (!ds || !ds->Active()) {
                empty += name + u' ';
                continue;
            }
            if (ds->RecordCount() == 0)
                empty += name + u' ';
            if (!LocalSQL->isRegistered(name))
                LocalSQL->registerDataSet(name, *ds);
        }
    } else if (remote) {
        if (!Query)
            Query = std::make_unique<plat::Query>();
        Query->setConnection(nullptr);
    } else {
        if (!Query)
            Query = std::make_unique<plat::Query>();
        Query->setConnection(OrigineConnection);
    }
    Query->Unprepare();
    Query->Params().Clear();
    Query->setSQL(sql);
    const bool select = IsSelectText(sql);

    if (remote) {
        WebTable = RemoteTableClient::create();
        WebTable->NetHTTPRequest = Importer->NetHTTPRequest;
        WebTable->bDES = Importer->bDES;
        WebTable->FitsRest(Importer->ConnessioneRest, Importer->RemoteProfile());
        WebTable->Compress = true;
        WebTable->ClearParams();
        if (Query->Params().Count() > 0)
            return runParamForm(select);
        try {
            RunStatement();
        } catch (const plat::Error& e) {
            RunError = e.message();
            plat::Ui::instance().error(RunError);
            return false;
        }
        return true;
    }
    if (select && !empty.isEmpty()) {
        RunError = QStringLiteral("Error: ") + empty
            + plat::txt("TQueryManagerQV_EmptyTables", " table in the schema is empty");
        plat::Ui::instance().error(RunError);
        return false;
    }
    if (Query->Params().Count() > 0)
        return runParamForm(select);
    RunStatement();
    return true;
}

void TQueryManagerQV::RunStatement()
{
    if (!Query)
        return;
    const QString sql = Query->SQL();
    if (!MemTable)
        MemTable = std::make_unique<plat::MemTable>();
    dropSpilled();
    const bool select = IsSelectText(sql);
    if (WebTable && !UseLocalSQL && Importer && Importer->FileKind() == endpoint::Kind::Remote) {
        if (!WebTable->wGet(sql, true))
            throw plat::Error(WebTable->LastError().isEmpty()
                    ? plat::txt(
                        "TQueryManagerQV_RemoteFailed", "Il server remoto non ha eseguito la query")
                    : WebTable->LastError());
        if (select && WebTable->Table() && WebTable->Table()->Active()) {
            plat::ControlsOff off(MemTable.get());
            MemTable->CopyDataSet(*WebTable->Table());
            MemTable->First();
        }
        return;
    }
    if (UseLocalSQL && LocalSQL) {
        runLocal(sql, select);
        return;
    }
    if (!Query->connection())
        throw plat::Error(plat::txt("TQueryManagerQV_NoConnection",
            "La query non ha una connessione su cui essere eseguita"));
    plat::Connection& connection = *Query->connection();
    if (StatementsOnWorker && connection.Connected()) {
        runOnWorker(connection, sql, select);
        return;
    }
    if (select) {
        Query->Close();
        Query->Open();
        {
            // The rows stay where the query read them: MemTable takes its storage.
            plat::ControlsOff off(MemTable.get());
            plat::ShareRows(*MemTable, *Query, true);
        }
        Query->Close();
        Query->Unprepare();
    } else {
        Query->ExecSQL();
        Query->Unprepare();
    }
}

int TQueryManagerQV::resultBound() const
{
    return ResultRows > 0 ? ResultRows : plat::ResultSpill::settingResultRows();
}

void TQueryManagerQV::dropSpilled()
{
    if (!Spilled)
        return;
    // The grid lets go of the file's table first; the order it showed stays the grid's, for
    // the next result.
    if (ShowPaged)
        ShowPaged(nullptr);
    const QString sort = Spilled->table().sort();
    Spilled.reset();
    if (MemTable && !MemTable->Active())
        MemTable->setIndexFieldNames(sort);
}

void TQueryManagerQV::runOnWorker(plat::Connection& connection, const QString& sql, bool select)
{
    // The worker has a query of its own, which nothing else sees (no observer, no grid, no
    // event of the model's Query): its text and its parameters' values are copied first, and
    // MemTable, which the grid shows, is filled here from what the worker read.
    plat::Query work(&connection);
    work.setSQL(sql);
    for (int i = 0; i < Query->Params().Count(); ++i) {
        const plat::QueryParam& p = Query->Params().Items(i);
        if (plat::QueryParam* mine = work.Params().FindParam(p.Name()))
            *mine = p;
    }
    Query->Close();
    // A cancel asked before this statement (or after its end) is not this statement's.
    connection.clearCancel();
    m_fillCancel = false;
    struct Clear {
        plat::Connection& c;
        bool& filling;
        ~Clear()
        {
            c.clearCancel();
            filling = false;
        }
    } clear { connection, m_filling };
    // The statement and its first rows on the worker (however long the server takes to
    // give them, the window paints and takes the Stop); the rest follows a block at a time.
    if (select && FirstRows > 0)
        work.setFirstBlock(std::min(FirstRows, resultBound()));
    connection.runOnWorker([&work, select] {
        if (select)
            work.Open();
        else
            work.ExecSQL();
    });
    if (!select) {
        work.Close();
        Query->Unprepare();
        return;
    }
    {
        plat::ControlsOff off(MemTable.get());
        if (work.MoreRows()) {
            // The worker's query reads the next block over these rows: they are copied.
            MemTable->CopyDataSet(work);
            MemTable->First();
        } else {
            plat::ShareRows(*MemTable, work, true);
        }
    }
    if (work.MoreRows())
        fillOnWorker(connection, work);
    work.Close();
    Query->Unprepare();
}

void TQueryManagerQV::stopOnWorker(plat::Connection& connection, plat::Query& work)
{
    // The rest of the result is not wanted. Some drivers read a result to its end when it is
    // let go (PostgreSQL's rows in flight): the server is asked to stop sending it, and the
    // result is let go on the worker, the window painting meanwhile.
    connection.clearCancel();
    connection.runOnWorker([&connection, &work] {
        const plat::Connection::StatementRun running(connection);
        connection.cancelStatement();
        work.Close();
    });
}

void TQueryManagerQV::fillOnWorker(plat::Connection& connection, plat::Query& work)
{
    // The first rows show now; the grid keeps them in view (its row count stays) until the
    // whole result is there, and hears of the rest once, at its end. Each block is read on
    // the worker into the worker's query, whose rows nobody else sees, and appended here:
    // the rows are in memory once, and a block more while it is appended.
    if (DataSource)
        DataSource->setDataSet(MemTable.get());
    m_filling = true;
    plat::ControlsOff off(MemTable.get());
    // An order or a filter the grid kept from an earlier result is applied once, to the whole
    // result, not again at every block.
    const QString index = MemTable->IndexFieldNames();
    const bool filtered = MemTable->Filtered();
    MemTable->setIndexFieldNames(QString());
    MemTable->setFiltered(false);
    // The append is the only part that keeps the window waiting: the block grows while its
    // append is short and shrinks again when it is not, so that few blocks do the work.
    const int least = std::max(FillRows, 1);
    const int most = std::max(least, 16 * least);
    int block = least;
    // Past the bound the rows go to a file as the worker reads them: what is in memory is the
    // rows shown so far (at most the bound) and the block being read.
    int bound = resultBound();
    std::shared_ptr<plat::ResultSpill> spill;
    std::shared_ptr<plat::SpillView> view;
    QElapsedTimer appending;
    try {
        while (work.MoreRows()) {
            if (KeepPainting)
                KeepPainting();
            if (m_fillCancel) {
                stopOnWorker(connection, work);
                throw plat::CancelledError(
                    plat::txt("Connection_Cancelled", "Istruzione annullata dall'utente"));
            }
            if (!spill && qint64(MemTable->RecordCount()) + block > bound) {
                try {
                    spill = plat::ResultSpill::create(work.FieldDefs(), bound);
                } catch (const plat::FileError&) {
                    // No room for the file: the rows stay in memory, as they did before it.
                    bound = std::numeric_limits<int>::max();
                    continue;
                } catch (const plat::DatabaseError&) {
                    bound = std::numeric_limits<int>::max();
                    continue;
                }
                const std::vector<plat::RowId> shown = MemTable->store()->order();
                plat::MemTable& rows = *MemTable;
                connection.runOnWorker([&spill, &rows, &shown] { spill->append(rows, shown); });
                block = std::max(1, std::min(most, bound));
            }
            if (spill) {
                connection.runOnWorker([&work, &spill, block] {
                    work.FetchNextBlock(block);
                    spill->append(work, work.store()->order());
                });
                continue;
            }
            connection.runOnWorker([&work, block] { work.FetchNextBlock(block); });
            appending.start();
            MemTable->CopyDataSet(work, plat::coRestart | plat::coAppend);
            const qint64 ms = appending.elapsed();
            if (ms < 15)
                block = std::min(most, block * 2);
            else if (ms > 50)
                block = std::max(least, block / 2);
        }
        if (spill) {
            connection.runOnWorker([&spill] { spill->finish(); });
            view = spill->open();
        }
    } catch (...) {
        // Part of a result is not the result: the grid is left empty rather than showing it.
        work.Close();
        MemTable->Close();
        MemTable->setIndexFieldNames(index);
        MemTable->setFiltered(filtered);
        throw;
    }
    if (view) {
        // The grid shows the file from here: the rows in memory go.
        if (!index.isEmpty()) {
            try {
                view->table().setSort(index);
            } catch (const plat::Error&) {
                // The user stopped the sort, or a field of it is gone: the rows as read.
                view->table().setSort(QString());
            }
        }
        MemTable->Close();
        MemTable->setIndexFieldNames(index);
        MemTable->setFiltered(filtered);
        Spilled = std::move(view);
        return;
    }
    try {
        MemTable->setIndexFieldNames(index);
        MemTable->setFiltered(filtered);
    } catch (const plat::Abort&) {
        // The user stopped the sort or the filter: the result stays as it was read.
    }
    MemTable->First();
}

QStringList TQueryManagerQV::fillParamsFromRules()
{
    QStringList missing;
    if (!Query)
        return missing;
    ProjectLink* pm = Importer ? Importer->ImportManager : nullptr;
    for (int i = 0; i < Query->Params().Count(); ++i) {
        plat::QueryParam& p = Query->Params().Items(i);
        QVariant value;
        bool ask = false;
        if (pm && pm->GetParamQuery(p.Name(), value, ask))
            p.setValue(value);
        else
            missing << p.Name();
    }
    return missing;
}

bool TQueryManagerQV::runParamForm(bool select)
{
    const QStringList missing = fillParamsFromRules();
    // A run nobody watches is never shown the form, which nobody would answer: the project's
    // values run the statement, and a parameter without one stops the run naming it.
    if (const ProjectLink* pm = Importer ? Importer->ImportManager : nullptr; pm && !pm->MayAsk()) {
        if (!missing.isEmpty()) {
            RunError = plat::txt("TQueryManagerQV_NoParam", "parametri senza valore: %1")
                           .arg(missing.join(QStringLiteral(", ")));
            return false;
        }
        RunStatement();
        return true;
    }
    if (DockPanel) {
        FSchemaChange = false;
        FormDock.erase(std::remove_if(FormDock.begin(), FormDock.end(),
                           [](const QPointer<QObject>& form) { return form.isNull(); }),
            FormDock.end());
        if (!FormDock.empty())
            return runDockedForm(select);
    }
    QVariantMap inputs;
    inputs.insert(QStringLiteral("manager"), QVariant::fromValue(static_cast<QObject*>(this)));
    inputs.insert(QStringLiteral("select"), select);
    // With a panel the form docks there and waits (output "docked"): its "Esegui" runs the
    // statement. Where it cannot dock, it answers as the modal form does.
    if (DockPanel)
        inputs.insert(QStringLiteral("dock"), QVariant::fromValue(DockPanel));
    const plat::Ui::DialogResult r
        = plat::Ui::instance().runDialog(QStringLiteral("TFitsParamQV"), inputs);
    if (r.outputs.value(QStringLiteral("docked")).toBool()) {
        m_waitsForForm = true;
        return true;
    }
    // The form may have run the statement itself ("Esegui", output "ran"); "Conferma"
    // hands the values back by name (output "values") and the statement runs here.
    const bool ran = r.outputs.value(QStringLiteral("ran")).toBool();
    if (!r.accepted)
        return ran;
    const QVariantMap values = r.outputs.value(QStringLiteral("values")).toMap();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (plat::QueryParam* p = Query->Params().FindParam(it.key()))
            p->setValue(it.value());
    if (WebTable) {
        WebTable->ClearParams();
        for (int i = 0; i < Query->Params().Count(); ++i) {
            const plat::QueryParam& p = Query->Params().Items(i);
            if (!p.IsNull())
                WebTable->AddParams(p.Name(), p.AsString());
        }
    }
    if (WebTable) {
        try {
            RunStatement();
        } catch (const plat::Error& e) {
            RunError = e.message();
            plat::Ui::instance().error(RunError);
            return false;
        }
    } else {
        RunStatement();
    }
    return true;
}

bool TQueryManagerQV::runDockedForm(bool select)
{
    // A form already docked stays as it is; its rows follow the statement's parameters when
    // the text now names others.
    QObject* form = FormDock.back();
    QMetaObject::invokeMethod(form, "FollowStatement");
    if (select) {
        m_waitsForForm = true;
        return true;
    }
    // A command runs at once with the values the docked form holds.
    bool bound = false;
    QMetaObject::invokeMethod(form, "AssignValues", Q_RETURN_ARG(bool, bound));
    // A value refused is said in the form.
    if (!bound)
        return false;
    RunStatement();
    return true;
}

void TQueryManagerQV::ShowResult()
{
    if (Spilled && ShowPaged)
        ShowPaged(&Spilled->table());
    else if (DataSource && MemTable)
        DataSource->setDataSet(MemTable.get());
    FSchemaChange = false;
}

void TQueryManagerQV::ChangeQueryText(bool prepare)
{
    TextChanged = true;
    if (FormDock.empty())
        return;
    const QString text = MemoSQL ? MemoSQL() : QString();
    if (!text.isEmpty()) {
        if (Query)
            Query->Close();
        else
            Query = std::make_unique<plat::Query>(UseLocalSQL ? nullptr : OrigineConnection);
        Query->Params().Clear();
        Query->setSQL(text);
        if (IsSelectText(text) && prepare && Query->Params().Count() > 0)
            for (const QPointer<QObject>& form : FormDock)
                if (form)
                    QMetaObject::invokeMethod(form, "RefreshParams");
    }
    FSchemaChange = false;
}

void TQueryManagerQV::ShowValori(plat::DataSet& dataSet, const QString& field)
{
    plat::LocalSql local;
    local.registerDataSet(QStringLiteral("TEST"), dataSet, true);
    const QString quoted
        = plat::quoteIdentifier(plat::sqlSyntaxOf(QStringLiteral("SQLite")), field);
    plat::MemTable values;
    local.open(values, QStringLiteral("SELECT DISTINCT ") + quoted + QStringLiteral(" FROM TEST"));
    local.unregisterDataSet(QStringLiteral("TEST"));
    QVariantMap inputs;
    inputs.insert(QStringLiteral("table"), QVariant::fromValue<void*>(&values));
    inputs.insert(QStringLiteral("field"), field);
    plat::Ui::instance().runDialog(QStringLiteral("TShowFieldValue_dlg"), inputs);
}

// ---- Local-SQL switch ----

void TQueryManagerQV::ConvertForLocalSQL()
{
    UseLocalSQL = true;
    for (size_t i = 0; i < FormTable.size() && i < QueryList.size(); ++i) {
        TGeneric* source = QueryList[i].get();
        auto reload = std::make_unique<GenericReload>();
        reload->task = std::make_unique<TGenericTask>(source, source->AliasName);
        TGenericTask* task = reload->task.get();
        // The model waits for every reload before it goes (ClearAll), so the posted call
        // always finds it.
        reload->done = std::async(std::launch::async, [task, this] {
            task->Invoke();
            // The rows are handed over on the main thread as soon as it is free.
            QMetaObject::invokeMethod(
                this, [this] { WaitReloads(); }, Qt::QueuedConnection);
        });
        m_reloads.push_back(std::move(reload));
    }
}

bool TQueryManagerQV::ReloadsRunning() const
{
    for (const auto& r : m_reloads)
        if (r->done.valid()
            && r->done.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return true;
    return false;
}

bool TQueryManagerQV::WaitReloads()
{
    bool ok = true;
    // Taken first: an error message shown below may let a queued call in.
    std::vector<std::unique_ptr<GenericReload>> reloads = std::move(m_reloads);
    m_reloads.clear();
    if (reloads.empty())
        return true;
    QStringList errors;
    for (auto& r : reloads) {
        if (r->done.valid())
            r->done.wait();
        QString error;
        if (!m_destroying && !r->task->Apply(&error)) {
            ok = false;
            errors << error;
        }
    }
    for (const QString& e : errors)
        plat::Ui::instance().error(e);
    return ok;
}
