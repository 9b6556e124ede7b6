#pragma once
// How many sessions the batch run writes a PostgreSQL or MariaDB table through. Several,
// from Sessions (the program's setting; 0: from the client's cores), capped by the connections the
// server has free; one, as always, when anything would make the rows differ from one
// session's or the other sessions could not write what the first one sees:
//   - the table: a primary key or a unique index, a foreign key to itself, a column the server
//     numbers, a trigger, a temporary table, a view, a PostgreSQL rule;
//   - the connection already inside a transaction when the move starts;
//   - work of the phase on the first session not committed before the others start (the
//     destination emptied, start queries with their SETs);
//   - a key update, a rule that reads the destination's rows (a lookup on the destination's
//     table, the renumbering, the discard of existing records, the closing duplicate check),
//     or one whose result depends on the order the table stores its rows in (the JSON file,
//     the text file of the result).
// The run's log says which, or how many sessions write.

#include <QString>
#include <cstddef>
#include <memory>

class TImportManager;

namespace plat {
class BatchMoveSessionLogins;
class BatchMoveWriter;
class Connection;
} // namespace plat

namespace batchsessions {

// What the move knows at its start.
struct Start {
    QString phase;
    // The destination's table, as the query updates it.
    QString table;
    bool update = false;
    // The connection was inside a transaction (other than the emptying's) when the move began.
    bool inTransaction = false;
    // The destination was emptied in the transaction the move takes over.
    bool emptiedInTransaction = false;
    // The sessions logged in ahead (loginsAhead), or null: counted as free connections, and
    // the writer of several sessions takes them.
    std::shared_ptr<plat::BatchMoveSessionLogins> logins;
};

// The sessions the program's settings ask for ([Batch] Sessions of lotrax.ini); 0: from the
// client's cores.
inline int Sessions = 0;

// The bytes of the blocks one session sends in one transaction (at least).
inline size_t ChunkBytes = size_t(2) << 20;

// The sessions asked for: Sessions, or the client's cores (at most 8) when 0.
int wanted();

// Whether the phase may write through several sessions; why not (the log line's reason)
// when not. Reads the table's catalog and the server's free connections on c.
int choose(const TImportManager& pm, plat::Connection& c, const Start& start, QString* why);

// The logins of the sessions of a PostgreSQL table that the phase's rules and connection do not
// keep to one, started now on c's parameters (while the run reads its origin), or null.
// Whether several sessions write is still choose's: what it leaves unused closes with them.
std::shared_ptr<plat::BatchMoveSessionLogins> loginsAhead(
    const TImportManager& pm, plat::Connection& c, const QString& table);

// The table writer of the move: one session's, or several sessions' (whose commits the run's
// log follows). Logs the choice when the destination is PostgreSQL or MariaDB and several
// sessions were asked for.
std::unique_ptr<plat::BatchMoveWriter> tableWriter(
    TImportManager& pm, plat::Connection& c, const Start& start);

// The line of a run that keeps one session (key updates, rules that read the destination's
// rows), logged as tableWriter logs it.
void tellOneSession(TImportManager& pm, plat::Connection& c, const Start& start);

} // namespace batchsessions
