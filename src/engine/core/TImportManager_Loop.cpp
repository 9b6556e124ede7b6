// The record loop: for each origin record the discard and accept tests, a new destination
// record, the writers of RecordWriterTable in rule-list order, then post or cancel, and
// progress. The window gets its events at most every 100 ms, which is how a stop click
// reaches the loop.

#include "engine/core/RecordWriterTable.h"
#include "engine/core/RunContext.h"
#include "project/core/TImportManager.h"

#include "endpoints/core/DataSourceLink.h"
#include "endpoints/core/ProgressSink.h"
#include "endpoints/core/StatusSink.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/ui/Lang.h"
#include "widgets/log/TMemoReport.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

QString txt(const char* id, const char* italian)
{
    return plat::Lang::tr(QString::fromLatin1(id), QString::fromUtf8(italian));
}

constexpr qint64 kEventsEveryMs = 100;

} // namespace

void TImportManager::RunRecordLoop(RunContext& run)
{
    const bool silent = Importazione_hide();
    plat::DataSet* loop = run.loopDs;
    plat::DataSet* dest = run.destDs;
    const QString di = txt("IDS_IM32", " di ");
    const QString recNoPrefix = QStringLiteral("].(Rec.Org.No:");

    // The rules of each pass resolved once: the tests in map order, the writers in list order.
    std::vector<const tRegola*> tests;
    for (const auto& [number, rule] : MapRegole) {
        Q_UNUSED(number);
        if (rule.Attiva && (rule.Tipo == 11 || rule.Tipo == 13))
            tests.push_back(&rule);
    }
    struct Step {
        int number;
        const tRegola* rule;
        const recordwriters::Entry* entry;
    };
    std::vector<Step> steps;
    for (int number : run.order) {
        auto it = MapRegole.find(number);
        if (it == MapRegole.end() || !it->second.Attiva)
            continue;
        if (const recordwriters::Entry* e = recordwriters::find(it->second.Tipo))
            steps.push_back({ number, &it->second, e });
    }

    QElapsedTimer sinceEvents;
    sinceEvents.start();
    // After the first record, then every kEventsEveryMs: a stop click queued before the run
    // is seen after one record.
    bool first = true;
    auto progress = [&](bool force) {
        if (!force && !first && sinceEvents.elapsed() < kEventsEveryMs)
            return;
        first = false;
        if (!silent) {
            if (ProgressBar)
                ProgressBar->setPosition(run.position);
            if (LabelInfo)
                LabelInfo->setText(QLatin1Char('[') + run.phase + QStringLiteral("] ")
                    + txt("IDS_IM21", "Elaborazione") + QLatin1Char(' ')
                    + QString::number(run.position) + di + QString::number(run.maximum));
        }
        QCoreApplication::processEvents();
        sinceEvents.restart();
    };

    while (!loop->Eof() && !StopImport && !StopImport2) {
        MessageText.clear();
        recordwriters::RecordState state;
        bool discarded = false;

        for (const tRegola* rule : tests) {
            if (rule->Tipo == 11) {
                if (!CheckScarta(dest, rule->Origine, rule->Destinazione, rule->Parametri))
                    continue;
                discarded = true;
                TImporter* d = run.dest;
                plat::DataSet* dup = d->DataSourceDup ? d->DataSourceDup->dataSet() : nullptr;
                if (dup) {
                    dup->Append();
                    for (const plat::Field* f : dest->Fields())
                        if (plat::Field* g = dup->FindField(f->FieldName()))
                            g->setValue(f->AsVariant());
                    dup->Post();
                    if (!silent)
                        RunLog(QStringLiteral("[E43] Record [Prg.") + run.phase + recNoPrefix
                            + QString::number(run.orgDs->RecNo()) + QStringLiteral(") ")
                            + txt("IDS_IM18", "scartato - duplicato"));
                }
            } else if (!CheckAccetta(rule->Origine, rule->Destinazione, rule->Parametri, false)) {
                discarded = true;
                if (!silent)
                    RunLog(QStringLiteral("[E44]Record [Prg.") + run.phase + recNoPrefix
                        + QString::number(run.orgDs->RecNo()) + QStringLiteral(") ")
                        + txt("IDS_IM19", "scartato") + QStringLiteral(" - ") + rule->Origine
                        + QLatin1Char(' ') + MessageText);
            }
            if (discarded)
                break;
        }

        if (!discarded) {
            dest->Append();
            state.write = true;
            for (const Step& s : steps)
                if (s.entry->call && (s.entry->always || state.write))
                    s.entry->call(*this, run, s.number, *s.rule, state);
        }

        ++run.counts.processed;
        if (state.write) {
            if (dest->State() == plat::dsInsert) {
                dest->Post();
                ++run.counts.inserted;
            } else if (dest->State() == plat::dsEdit) {
                dest->Post();
                ++run.counts.updated;
            }
        } else {
            if (dest->State() == plat::dsInsert || dest->State() == plat::dsEdit)
                dest->Cancel();
            ++run.counts.discarded;
            if (!silent && !ReportToFile)
                RunLog(QLatin1Char('[') + run.phase + QStringLiteral("] ")
                    + txt("F15", "Record scartato") + QLatin1Char(' ')
                    + QString::number(run.position) + di + QString::number(run.maximum));
        }

        loop->Next();
        ++run.position;
        progress(false);
    }
    progress(true);
}
