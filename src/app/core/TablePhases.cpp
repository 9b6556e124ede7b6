/*
 * Creates one project phase for each created table that has an origin table of the same name.
 * bareName() strips prefixes and quotes, pair() matches on the result, and make() opens each pair
 * in a new phase. Tables without a partner, or whose phase is refused, end up in the outcome's
 * skipped list with a reason.
 */
#include "app/core/TablePhases.h"

#include "endpoints/core/ProgressSink.h"
#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/TImporter.h"
#include "platform/ui/LangText.h"
#include "project/core/TImportManager.h"

#include <QCoreApplication>

QString TablePhases::bareName(const QString& table)
{
    QString name = table.trimmed();
    // The last dot outside quotes separates a schema or catalogue prefix.
    bool quoted = false;
    qsizetype cut = -1;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')
            || c == QLatin1Char(']'))
            quoted = c == QLatin1Char('[') ? true : (c == QLatin1Char(']') ? false : !quoted);
        else if (c == QLatin1Char('.') && !quoted)
            cut = i;
    }
    if (cut >= 0)
        name = name.mid(cut + 1);
    for (const QChar q : { QLatin1Char('"'), QLatin1Char('`'), QLatin1Char('['), QLatin1Char(']') })
        name.remove(q);
    return name.toUpper();
}

QList<TablePhases::Pair> TablePhases::pair(
    const QStringList& originTables, const QStringList& created, QStringList* unmatched)
{
    QList<Pair> pairs;
    for (const QString& table : created) {
        const QString bare = bareName(table);
        QString origin;
        // The first match wins: if two schemas hold a table of the same bare name, the one listed
        // earlier is taken.
        for (const QString& o : originTables)
            if (bareName(o) == bare) {
                origin = o;
                break;
            }
        if (origin.isEmpty()) {
            if (unmatched)
                unmatched->append(table);
            continue;
        }
        pairs.append({ origin, table });
    }
    return pairs;
}

TablePhases::Outcome TablePhases::make(TImportManager& pm, const QStringList& created,
    ProgressSink* progress, const std::function<void()>& onPhase)
{
    Outcome outcome;
    TImporter* org = pm.GetImporterOrg();
    TImporter* dest = pm.GetImporterDest();
    // Without an origin importer the list is empty and nothing pairs, so the loop below never
    // reaches org while it is null.
    const QStringList originTables
        = org && org->GetListTable() ? org->GetListTable()->Strings() : QStringList();
    QStringList unmatched;
    const QList<Pair> pairs = pair(originTables, created, &unmatched);
    for (const QString& t : unmatched)
        outcome.skipped << t
                + plat::txt("TablePhases_NoTable", ": nessuna tabella origine con questo nome");
    if (progress) {
        progress->setRange(0, int(created.size()));
        progress->setPosition(0);
    }
    // Unmatched tables count as done from the start: with 5 created and 2 unmatched, the three
    // pairs move the position to 3, 4 and 5, the end of the range.
    int step = int(unmatched.size());
    // Runs on success and on failure alike, so the phase current at that moment is saved even when
    // opening a table throws.
    const auto finish = [&pm] {
        pm.SaveCurImport(pm.CurrentPhaseName());
        pm.UpdateCaptionAvvio();
    };
    try {
        for (const Pair& p : pairs) {
            // A phase of that name already there is refused (and said so): the tables are not
            // opened over the phase that stays current.
            if (!pm.NewImport(p.origin)) {
                outcome.skipped << plat::txt("TablePhases_Exists", "%1: fase %2 già presente")
                                       .arg(p.created, p.origin);
            } else {
                ++outcome.made;
                if (onPhase)
                    onPhase();
                // Opened only after NewImport() succeeded, when the new phase is current.
                org->OpenTable(p.origin, nullptr, -1, true);
                dest->OpenTable(p.created, nullptr, -1, true);
            }
            if (progress)
                progress->setPosition(++step);
            // Lets the window handle pending events between phases, since the loop runs on the
            // caller's thread.
            QCoreApplication::processEvents();
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return outcome;
}
