/*
 * Decides whether the rows of a phase are written to the destination table over one database
 * connection or several, and builds the writer to match. The decision goes from the cheap tests
 * (session count, kind of server, state of the phase) to the active rules, then to the table's
 * catalog and the server's free connections. The first obstacle gives one session and a reason,
 * which the callers put in the run's log. Logins can be opened earlier, on the rule tests alone,
 * and are handed over in the start data to the writer made later.
 */
#include "engine/core/BatchSessions.h"

#include "platform/db/BatchMoveSQLWriter.h"
#include "platform/db/BatchMoveSessions.h"
#include "platform/db/Connection.h"
#include "platform/db/DriverInfo.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/Cores.h"
#include "platform/ui/LangText.h"
#include "project/core/LookupRuleParams.h"
#include "project/core/RuleKind.h"
#include "project/core/TImportManager.h"
#include "runlog/core/TMemoReport.h"

#include <algorithm>

namespace batchsessions {

namespace {

using plat::txt;

bool severalSessionKind(const plat::Connection& c)
{
    const plat::DriverKind kind = c.driver().kind;
    return kind == plat::DriverKind::PostgreSQL || kind == plat::DriverKind::MySQL;
}

// The line is dropped when the project has no memo.
void log(const TImportManager& pm, const QString& line)
{
    if (pm.MemoInfo)
        pm.MemoInfo->AddR(line, true);
}

// The bare name of a table, without its schema and quotes, for comparing names.
QString bareName(const plat::Connection& c, const QString& name)
{
    // A schema-qualified, quoted name gives its last part without quotes. QStringList::value
    // returns an empty string when the split yields no parts, so an empty name does not index out
    // of range.
    const plat::SqlSyntax syntax = plat::sqlSyntaxOf(c.driver().kind);
    const QStringList parts = plat::splitQualifiedName(syntax, name.trimmed());
    return plat::unquoteIdentifier(syntax, parts.value(parts.size() - 1));
}

QString causeText(plat::SingleSessionCause cause)
{
    using C = plat::SingleSessionCause;
    switch (cause) {
    case C::UniqueKey:
        return txt("IDS_BMS1", "la tabella ha una chiave primaria o un indice unico");
    case C::SelfReference:
        return txt("IDS_BMS2", "la tabella ha una chiave esterna verso se stessa");
    case C::ServerNumbered:
        return txt("IDS_BMS3", "la tabella ha una colonna numerata dal server");
    case C::Trigger:
        return txt("IDS_BMS4", "la tabella ha un trigger");
    case C::Temporary:
        return txt("IDS_BMS5", "la tabella è temporanea");
    case C::View:
        return txt("IDS_BMS6", "la destinazione è una vista");
    case C::Rule:
        return txt("IDS_BMS7", "la tabella ha una regola");
    case C::Unreadable:
        return txt("IDS_BMS15", "il catalogo della tabella non si legge");
    case C::None:
        break;
    }
    return {};
}

// The reason in the phase's rules, or empty.
QString ruleCause(const TImportManager& pm, const plat::Connection& c, const Start& start)
{
    const QString table = bareName(c, start.table);
    // Schemas are left out of the comparison, so a table of the same name in another schema also
    // counts as the destination. That can only cost speed, by keeping one session.
    auto onTable = [&](const ruleparams::LookupParams& p) {
        return p.source == 1 && bareName(c, p.table).compare(table, Qt::CaseInsensitive) == 0;
    };
    QString emptying, queries, reads, order;
    for (const auto& [number, rule] : pm.MapRegole) {
        Q_UNUSED(number);
        if (!rule.Attiva)
            continue;
        switch (static_cast<::RuleKind>(rule.Tipo)) {
        case ::RuleKind::EmptyDestination:
        case ::RuleKind::EmptyDestinationMulti:
            emptying = txt("IDS_BMS9", "la fase svuota la destinazione prima di scriverla");
            break;
        case ::RuleKind::StartQuery:
            queries = txt("IDS_BMS10", "la fase esegue query iniziali sulla destinazione");
            break;
        case ::RuleKind::Lookup:
            if (onTable(ruleparams::LookupParams::decode(rule.Parametri)))
                reads = txt("IDS_BMS12", "una regola legge le righe della destinazione");
            break;
        case ::RuleKind::LookupAccept:
            if (onTable(ruleparams::LookupAcceptParams::decode(rule.Parametri).lookup))
                reads = txt("IDS_BMS12", "una regola legge le righe della destinazione");
            break;
        // These kinds count whatever their parameters say; the two lookup kinds above count only
        // when their source is 1 and their table is the destination.
        case ::RuleKind::Renumber:
        case ::RuleKind::DiscardExisting:
        case ::RuleKind::DeleteDuplicatesAtEnd:
            reads = txt("IDS_BMS12", "una regola legge le righe della destinazione");
            break;
        // Rows inserted over several connections have no fixed order among them.
        case ::RuleKind::JsonFile:
        case ::RuleKind::SaveAsText:
            order = txt("IDS_BMS13", "una regola dipende dall'ordine delle righe nella tabella");
            break;
        default:
            break;
        }
    }
    if (start.emptiedInTransaction)
        return txt("IDS_BMS9", "la fase svuota la destinazione prima di scriverla");
    // The order of this list is the order of precedence.
    for (const QString* why : { &emptying, &queries, &reads, &order })
        if (!why->isEmpty())
            return *why;
    return {};
}

QString oneSessionLine(const Start& start, const QString& why)
{
    return txt("IDS_BM5", "[%1] Una sola sessione: %2").arg(start.phase, why);
}

} // namespace

// A positive setting is taken as it is, even above 8. Otherwise the cores decide: 4 cores give 4
// sessions, 16 give 8.
int wanted()
{
    if (Sessions > 0)
        return Sessions;
    return std::min(8, plat::usableCores());
}

// Returns the number of sessions, at least 1. With one session, why receives the reason, or an
// empty text when several were never in question; with more, why is left untouched.
int choose(const TImportManager& pm, plat::Connection& c, const Start& start, QString* why)
{
    auto one = [&](const QString& reason) {
        if (why)
            *why = reason;
        return 1;
    };
    const int sessions = wanted();
    // The empty reason keeps the callers from logging anything.
    if (sessions < 2 || !severalSessionKind(c))
        return one({});
    if (start.update)
        return one(txt("IDS_BMS11", "la fase aggiorna per chiave"));
    // Other connections cannot see what this transaction has not committed, nor be rolled back
    // with it.
    if (start.inTransaction)
        return one(txt("IDS_BMS8", "la connessione è già dentro una transazione"));
    if (const QString rules = ruleCause(pm, c, start); !rules.isEmpty())
        return one(rules);
    if (const plat::SingleSessionCause cause = plat::singleSessionCause(c, start.table);
        cause != plat::SingleSessionCause::None)
        return one(causeText(cause));
    // (The logins ahead are the run's own: the connections they hold are free for it.)
    const int free = plat::freeConnections(c, start.logins ? start.logins->connected() : 0);
    // A negative count sets no limit. With 8 wanted, 3 free gives 3 sessions, and 1 free falls
    // back to a single session with its reason.
    const int capped = free < 0 ? sessions : std::min(sessions, free);
    if (capped < 2)
        return one(txt("IDS_BMS14", "il server ha %1 connessioni libere").arg(std::max(0, free)));
    return capped;
}

std::unique_ptr<plat::BatchMoveWriter> tableWriter(
    TImportManager& pm, plat::Connection& c, const Start& start)
{
    QString why;
    const int sessions = choose(pm, c, start, &why);
    if (sessions < 2) {
        if (!why.isEmpty())
            log(pm, oneSessionLine(start, why));
        return std::make_unique<plat::BatchMoveSQLWriter>(c, start.table);
    }
    log(pm, txt("IDS_BM4", "[%1] Scrittura in %2 sessioni").arg(start.phase).arg(sessions));
    auto writer = std::make_unique<plat::BatchMoveSessionsWriter>(c, start.table, sessions);
    writer->ChunkBytes = ChunkBytes;
    writer->takeLogins(start.logins);
    // The phase is copied because start may be gone when the writer reports a commit; pm is held
    // by reference and must outlive the writer.
    const QString phase = start.phase;
    writer->OnCommitted = [&pm, phase](qint64 lastRow, qint64 rows) {
        log(pm,
            txt("IDS_BM6", "[%1] Confermati %2 record, fino al record %3 dell'origine")
                .arg(phase)
                .arg(rows)
                .arg(lastRow));
    };
    return writer;
}

// Returns null when logins would be of no use. The table's catalog and the free connections are
// not looked at here, so choose can still settle on one session afterwards.
std::shared_ptr<plat::BatchMoveSessionLogins> loginsAhead(
    const TImportManager& pm, plat::Connection& c, const QString& table)
{
    // MariaDB's sessions open one at a time: only PostgreSQL's gain from opening early.
    const int sessions = wanted();
    if (sessions < 2 || !c.Connected() || c.driver().kind != plat::DriverKind::PostgreSQL
        || c.InTransaction() || table.trimmed().isEmpty())
        return nullptr;
    // Only the table is filled in, which is what the rule tests compare against.
    Start start;
    start.table = table;
    if (!ruleCause(pm, c, start).isEmpty())
        return nullptr;
    return std::make_shared<plat::BatchMoveSessionLogins>(c, sessions);
}

// For a caller that needs the reason logged but no writer. It runs the whole choice again, and
// logs nothing when several sessions are possible.
void tellOneSession(TImportManager& pm, plat::Connection& c, const Start& start)
{
    QString why;
    if (choose(pm, c, start, &why) < 2 && !why.isEmpty())
        log(pm, oneSessionLine(start, why));
}

} // namespace batchsessions
