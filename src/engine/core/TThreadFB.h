#pragma once
// TThreadFB: pushes one destination record as a JSON object under a Firebase node, then runs
// the phase's after-post statements on the origin's database with "{FIRE_ID}" bound to the
// key Firebase gave the new child (see FirebaseThread).
//
// Log lines: "thread:[<index>] root:[<key>] " + each statement before it runs, or the one
// line "thread:[<index>] root:[<key>] " when the origin is not a database connection.
// Failures: "error thread:[E51-<index>] ..." for a refused or failed write (the error answer
// is never used as a key), a statement that fails (the rest are not run); "[E50-" when the
// private connection cannot be opened. Each ends with the record.

#include "engine/core/FirebaseThread.h"

namespace plat {
class DataSet;
} // namespace plat

class TThreadFB : public FirebaseThread {
public:
    // Index: the record as the log shows it (the run's progress position). The JSON body is
    // built here from Record's current record (a snapshot: the run moves on). A record that
    // cannot be read logs "error thread:[<index>] <reason>" and throws; nothing is counted
    // then, since only RunThreads::start counts.
    TThreadFB(int Index, TImportManager* Manager, TMemoReport* Log, const FirebaseNodePath& Node,
        TImporter* Origin, TFirebaseDB* Firebase, const plat::DataSet& Record,
        const QStringList& Statements, const QVariantMap& Params = {},
        const RunRecords* Records = nullptr);

    const QString& Json() const { return m_json; }

    // The current record as one JSON object without blanks or line breaks, a member per
    // field in field order: null as null; integer kinds (small, short, word, long word,
    // integer, 64-bit) as integers; floating kinds (single, double, currency) as numbers;
    // booleans as true or false; every other kind as its text. Throws plat::DataSetError
    // when the dataset is not open.
    static QString JsonOf(const plat::DataSet& Record);

protected:
    void Execute() override;

private:
    QString m_json;
};
