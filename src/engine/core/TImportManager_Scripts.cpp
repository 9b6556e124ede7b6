// Destination scripts in place of the record loop: the scripts of the kind-72 rules once
// per origin record, or one statement per record of a script-file origin.
//
// Record values reach a script only as bound parameters: a ":NAME" of the script takes the
// value of the kind-73 rule of that name (its "<FIELD>" placeholders filled from the record),
// or else the record's field of that name.

#include "endpoints/core/ProgressSink.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/PhaseRun.h"
#include "engine/core/RuleWriter.h"
#include "platform/db/Abort.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/Error.h"
#include "platform/ui/Lang.h"
#include "platform/ui/Ui.h"
#include "project/core/TImportManager.h"
#include "runlog/core/TMemoReport.h"

#include <QCoreApplication>

namespace {

// Controls off for the loop, on again on every path; the progress bar back to 0 at the end.
class ScriptLoop {
public:
    ScriptLoop(plat::DataSet& ds, ProgressSink* bar)
        : m_ds(ds)
        , m_bar(bar)
    {
        m_ds.DisableControls();
        m_ds.First();
        if (m_bar) {
            m_bar->setRange(0, m_ds.RecordCount());
            m_bar->setPosition(0);
            m_bar->setVisible(true);
        }
    }
    ~ScriptLoop()
    {
        m_ds.EnableControls();
        if (m_bar)
            m_bar->setPosition(0);
    }
    void next()
    {
        m_ds.Next();
        if (m_bar)
            m_bar->setPosition(++m_done);
        QCoreApplication::processEvents();
    }

    ScriptLoop(const ScriptLoop&) = delete;
    ScriptLoop& operator=(const ScriptLoop&) = delete;

private:
    plat::DataSet& m_ds;
    ProgressSink* m_bar;
    int m_done = 0;
};

plat::Connection* databaseOf(TImporter* dest)
{
    if (!dest || dest->DriverKind() != endpoint::Driver::Connection)
        return nullptr;
    return dest->GetConnection();
}

} // namespace

void RuleWriter::ReportScriptError(const QString& statement, const QString& reason, int record)
{
    const QString line = QStringLiteral("[E72] Record [Org.%1].(%2) ").arg(rec.phase).arg(record)
        + statement.simplified() + QStringLiteral(": ") + reason;
    if (pm.MemoInfo)
        pm.MemoInfo->AddR(line, true);
    if (!unattendedRun(pm))
        plat::Ui::instance().error(reason,
            plat::Lang::tr(QStringLiteral("IDS_SCRIPT1"), QStringLiteral("Errore nello script")));
}

int RuleWriter::ExecuteScriptDest(plat::DataSet* dataSet)
{
    plat::Connection* db = databaseOf(pm.GetImporterDest());
    if (!dataSet || !dataSet->Active() || dataSet->FieldCount() == 0)
        return 0;
    int ran = 0;
    ScriptLoop loop(*dataSet, pm.ProgressBar);
    while (!dataSet->Eof() && !pm.StopImport && !pm.StopImport2) {
        const plat::Field* first = dataSet->Fields(0);
        const QString statement = first && !first->IsNull() ? first->AsString() : QString();
        if (db && !statement.trimmed().isEmpty()) {
            try {
                db->ExecSQL(statement);
                ++ran;
            } catch (const plat::Abort&) {
                throw;
            } catch (const plat::Error& e) {
                // One bad line of the file does not end the run.
                ReportScriptError(statement, e.message(), dataSet->RecNo());
            }
        }
        loop.next();
    }
    return ran;
}

int RuleWriter::ExecuteScriptDest(plat::DataSet* dataSet, const QStringList& scripts)
{
    plat::Connection* db = databaseOf(pm.GetImporterDest());
    if (!dataSet || !dataSet->Active())
        return 0;
    TImporter* dest = pm.GetImporterDest();
    if (!db) {
        // The scripts take the place of the record loop, so the run writes nothing: it says
        // so instead of ending as if they had run.
        pm.RunLog(QStringLiteral("[W] ")
                + plat::Lang::tr(QStringLiteral("IDS_SCR1"),
                    QStringLiteral("Script della destinazione non eseguiti: la destinazione "
                                   "non è un database (%1 script)"))
                      .arg(scripts.size()),
            true);
        return 0;
    }

    // The kind-73 values by parameter name (the first rule of a name counts).
    QList<QPair<QString, QString>> named;
    for (const auto& [number, rule] : pm.MapRegole)
        if (rule.Tipo == RuleKind::ScriptParam)
            named.append({ rule.Origine.trimmed(), rule.Parametri });

    int ran = 0;
    ScriptLoop loop(*dataSet, pm.ProgressBar);
    while (!dataSet->Eof() && !pm.StopImport && !pm.StopImport2) {
        QVariantMap params;
        for (const auto& [name, value] : named) {
            bool taken = false;
            for (auto it = params.cbegin(); it != params.cend() && !taken; ++it)
                taken = it.key().compare(name, Qt::CaseInsensitive) == 0;
            if (!taken && !name.isEmpty())
                params.insert(name, dest ? dest->MergeFields(dataSet, value) : value);
        }
        for (const plat::Field* f : dataSet->Fields()) {
            bool taken = false;
            for (auto it = params.cbegin(); it != params.cend() && !taken; ++it)
                taken = it.key().compare(f->FieldName(), Qt::CaseInsensitive) == 0;
            if (!taken)
                params.insert(f->FieldName(), f->IsNull() ? QVariant() : f->Value());
        }
        for (const QString& script : scripts) {
            if (!db || script.trimmed().isEmpty())
                continue;
            try {
                db->ExecSQL(script, params);
                ++ran;
            } catch (const plat::Abort&) {
                throw;
            } catch (const plat::Error& e) {
                ReportScriptError(script, e.message(), dataSet->RecNo());
                throw plat::Abort();
            }
        }
        loop.next();
    }
    return ran;
}
