#pragma once
// One import phase per table that the schema-script generator created in the destination:
// the phase is named after the origin table it came from and opens that table on the origin
// and the created one on the destination. A created table goes with the origin table of the
// same name (letter case, quotes and a schema or catalogue prefix aside), never with the
// table that happens to stand at the same position in the origin's sorted list.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class ProgressSink;
class TImportManager;

class TablePhases {
public:
    struct Pair {
        QString origin; // the origin table, as the origin lists it
        QString created; // the destination table, as the generator named it
    };
    // The pairs in the order of created; a created table without an origin table of its name
    // goes to unmatched (when given).
    static QList<Pair> pair(const QStringList& originTables, const QStringList& created,
        QStringList* unmatched = nullptr);
    // The bare name of a table: without a "schema." prefix and without quotes, upper case.
    static QString bareName(const QString& table);

    struct Outcome {
        int made = 0; // phases made
        QStringList skipped; // created tables left without a phase, each with why
    };
    // Makes the phases over the project's endpoints (the origin's table list as it is now),
    // moves progress by one per created table, calls onPhase after each new phase is made
    // (before its tables open), and at the end, also when a step throws (the exception then
    // passes on, the phases made stay), stores the current phase and updates the start
    // button's caption.
    static Outcome make(TImportManager& pm, const QStringList& created, ProgressSink* progress,
        const std::function<void()>& onPhase = {});
};
