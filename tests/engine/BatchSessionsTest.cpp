// The batch path writing one PostgreSQL or MariaDB table through several sessions: it stores
// the rows one session stores, a refused block leaves the whole blocks before it (those one
// session leaves) with a log naming the last origin record committed, and every condition
// that keeps one session does, with the line that says why.

#include "BothPaths.h"

#include "endpoints/core/ProgressSink.h"
#include "engine/core/BatchRun.h"
#include "engine/core/BatchSessions.h"
#include "platform/db/BatchMoveSessions.h"
#include "project/core/LookupRuleParams.h"

#include <QCoreApplication>
#include <QThread>

using namespace runtest;

namespace batchsessionstest {

namespace {

// No key, no index: nothing keeps the table to one session. C makes row 2450 of a
// 3000-record origin refused by the database, whichever session sends it.
const char* kColumns = "ID INTEGER, NOME VARCHAR(40), QTA INTEGER, NOTA VARCHAR(40)";
const char* kChecked = "ID INTEGER CHECK (ID <> 2450), NOME VARCHAR(40), QTA INTEGER, "
                       "NOTA VARCHAR(40)";
const char* kCompared = "ID, NOME, QTA, NOTA";

QByteArray originCsv(int rows)
{
    QByteArray csv = "ID;NOME;QTA;NOTA\r\n";
    for (int i = 1; i <= rows; ++i) {
        const QByteArray n = QByteArray::number(i);
        csv += n + ';';
        if (i % 7 == 0)
            csv += "\"Cliente; \"\"" + n + "\"\"\"";
        else if (i % 11 != 0)
            csv += "\"Cliente n\xC2\xBA " + n + '"';
        csv += ';' + QByteArray::number(i % 50) + ';';
        csv += i % 3 == 0 ? QByteArray() : "Forl\xC3\xAC " + n;
        csv += "\r\n";
    }
    return csv;
}

class Sessions : public BatchFixture, public ::testing::WithParamInterface<DbKind> {
protected:
    Sessions()
    {
        // Chunks of a few blocks, so that every session has several.
        batchsessions::ChunkBytes = 8 << 10;
        batchsessions::Sessions = 4;
    }
    ~Sessions() override
    {
        batchsessions::ChunkBytes = m_savedChunk;
        batchsessions::Sessions = 0;
    }

    void copies()
    {
        for (const char* f : { "ID", "NOME", "QTA", "NOTA" })
            copy(f, f);
    }
    // A run into dest that opens the origin itself, through sessions sessions; setting runs
    // on the destination's connection before it.
    void runInto(const ScratchTable& dest, int sessions, const QString& setting = {})
    {
        batchsessions::Sessions = sessions;
        org.kind("CSV,TXT");
        org.imp.PathDatabase = dir.path();
        org.imp.TableName = qs("ORIGINE.CSV");
        openDest(dest);
        if (!setting.isEmpty())
            this->dest.imp.Connection->ExecSQL(setting);
        log.ClearR();
        pm.Importa(false, false, nullptr);
        ASSERT_TRUE(tookBatch()) << text().toStdString();
    }
    bool several() const { return !linesStarting(qs("[P1] Scrittura in ")).isEmpty(); }
    // The last "committed up to" line: its count and origin record.
    std::pair<qint64, qint64> lastCommitted() const
    {
        const QStringList l = linesStarting(qs("[P1] Confermati "));
        if (l.isEmpty())
            return { -1, -1 };
        const QStringList words = l.back().split(u' ');
        return { words.value(2).toLongLong(), words.value(words.size() - 2).toLongLong() };
    }

private:
    size_t m_savedChunk = batchsessions::ChunkBytes;
};

TEST_P(Sessions, StoreWhatOneSessionStores)
{
    if (!server(GetParam()))
        SKIP_OR_FAIL_WITHOUT(settings, GetParam().server);
    auto viaSessions = table(kColumns);
    auto viaOne = table(kColumns);
    writeFile("origine.csv", originCsv(5000));
    copies();

    runInto(*viaSessions, 4);
    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << text().toStdString();
    EXPECT_TRUE(several()) << text().toStdString();
    EXPECT_EQ(lastCommitted(), std::make_pair(qint64(5000), qint64(5000))) << text().toStdString();
    EXPECT_GT(linesStarting(qs("[P1] Confermati ")).size(), 2) << text().toStdString();
    const TImportManager::RunCounts counts = pm.LastRunCounts;
    EXPECT_EQ(counts.inserted, 5000);

    runInto(*viaOne, 1);
    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString();
    EXPECT_FALSE(several());
    EXPECT_TRUE(linesStarting(qs("[P1] Confermati ")).isEmpty());
    EXPECT_EQ(rowsOf(*viaSessions, kCompared), rowsOf(*viaOne, kCompared));
    EXPECT_EQ(pm.LastRunCounts.inserted, counts.inserted);
    EXPECT_EQ(pm.LastRunCounts.processed, counts.processed);
    EXPECT_FALSE(dest.imp.Connection->InTransaction());
}

// A chunk a session is done with is filled again by the move: blocks of long values follow
// blocks of short, empty and null ones, so that a chunk filled again holds fewer texts, and
// shorter ones, than it held before. Each stores only its own rows.
TEST_P(Sessions, AChunkFilledAgainStoresOnlyItsOwnRows)
{
    if (!server(GetParam()))
        SKIP_OR_FAIL_WITHOUT(settings, GetParam().server);
    auto viaSessions = table(kColumns);
    auto viaOne = table(kColumns);
    QByteArray csv = "ID;NOME;QTA;NOTA\r\n";
    for (int i = 1; i <= 6000; ++i) {
        const QByteArray n = QByteArray::number(i);
        // Blocks of 200 records: long values, then short ones, then none at all.
        switch ((i - 1) / 200 % 3) {
        case 0:
            csv += n + ";\"" + QByteArray(30, 'a' + char(i % 26)) + n + "\";" + n + ';'
                + QByteArray(32, 'z') + n + "\r\n";
            break;
        case 1:
            csv += n + ";b" + n + ";;c\r\n";
            break;
        default:
            csv += n + ";;;\r\n";
            break;
        }
    }
    writeFile("origine.csv", csv);
    copies();

    runInto(*viaSessions, 3);
    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << text().toStdString();
    EXPECT_TRUE(several()) << text().toStdString();
    EXPECT_GT(linesStarting(qs("[P1] Confermati ")).size(), 6) << text().toStdString();
    EXPECT_EQ(lastCommitted(), std::make_pair(qint64(6000), qint64(6000))) << text().toStdString();
    runInto(*viaOne, 1);
    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString();
    const QStringList stored = rowsOf(*viaSessions, kCompared);
    EXPECT_EQ(stored.size(), 6000);
    EXPECT_EQ(stored, rowsOf(*viaOne, kCompared));
}

// A time zone set on the run's connection holds for every session: the date-times of the
// origin, which carry no zone, are the same instants as one session stores.
TEST_P(Sessions, EverySessionTakesTheFirstSessionsSettings)
{
    if (!server(GetParam()))
        SKIP_OR_FAIL_WITHOUT(settings, GetParam().server);
    const bool pg = qstrcmp(GetParam().server, "PG") == 0;
    const char* columns
        = pg ? "ID INTEGER, S TIMESTAMP WITH TIME ZONE" : "ID INTEGER, S TIMESTAMP NULL";
    auto viaSessions = table(columns);
    auto viaOne = table(columns);
    QByteArray csv = "ID;S\r\n";
    for (int i = 1; i <= 3000; ++i)
        csv += QByteArray::number(i) + ";2024-03-04 " + QByteArray::number(10 + i % 12)
            + ":20:30\r\n";
    writeFile("origine.csv", csv);
    copy("ID", "ID");
    copy("S", "S");
    const QString zone = pg ? qs("SET TIME ZONE 'Asia/Tokyo'") : qs("SET time_zone = '+09:00'");
    runInto(*viaSessions, 4, zone);
    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << text().toStdString();
    EXPECT_TRUE(several()) << text().toStdString();
    runInto(*viaOne, 1, zone);
    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString();
    // Read back as seconds since the epoch: the instants, whatever zone reads them.
    const char* instant = pg ? "ID, EXTRACT(EPOCH FROM S)" : "ID, UNIX_TIMESTAMP(S)";
    const QStringList stored = rowsOf(*viaSessions, instant);
    EXPECT_EQ(stored.size(), 3000);
    EXPECT_EQ(
        stored.join(qs(" ")).toStdString(), rowsOf(*viaOne, instant).join(qs(" ")).toStdString());
    // 10:20:30 in Tokyo is 01:20:30 UTC.
    EXPECT_TRUE(stored.value(11).endsWith(qs("|1709515230"))
        || stored.value(11).endsWith(qs("|1709515230.000000")))
        << stored.value(11).toStdString();
}

// The stop button pressed at the tenth progress step (the 2000th record).
struct StopAtProgress : ProgressSink {
    explicit StopAtProgress(TImportManager& pm)
        : pm(pm)
    {
    }
    void setRange(int, int) override { }
    void setPosition(int position) override
    {
        if (position == 10)
            pm.ClickFerma();
    }
    void setVisible(bool) override { }
    TImportManager& pm;
};

// A stop: every record read is committed, in order; the summary's counts are what is stored
// and the log names the last record committed.
TEST_P(Sessions, AStopCommitsWhatWasReadAndCountsIt)
{
    if (!server(GetParam()))
        SKIP_OR_FAIL_WITHOUT(settings, GetParam().server);
    auto t = table(kColumns);
    writeFile("origine.csv", originCsv(5000));
    copies();
    StopAtProgress stopper(pm);
    pm.ProgressBarMove = &stopper;
    runInto(*t, 4);
    pm.ProgressBarMove = nullptr;
    EXPECT_TRUE(several()) << text().toStdString();
    EXPECT_EQ(pm.RunError, qs("[P1] Importazione interrotta dopo il record 2000 di 5000"));
    const QStringList ids = t->column("ID", "ID");
    ASSERT_EQ(ids.size(), 2000);
    EXPECT_EQ(ids.back(), qs("2000"));
    EXPECT_TRUE(
        lines().contains(qs("[P1] Importazione interrotta: record scritti e confermati 2000")))
        << text().toStdString();
    EXPECT_TRUE(lines().contains(
        qs("P1 Elaborati:2000 Importare n.2000 Updating:0 deleting:0 discarded:0")))
        << text().toStdString();
    EXPECT_EQ(lastCommitted(), std::make_pair(qint64(2000), qint64(2000)));
}

// A block the database refuses: the whole blocks before it stay (those one session leaves),
// the failure and its lines are one session's, and the log names the last record committed.
// In chunks of a few blocks, and in one chunk of the whole origin, the move's last, whose
// blocks are shared out among the sessions.
TEST_P(Sessions, ARefusedBlockLeavesTheBlocksBeforeIt)
{
    if (!server(GetParam()))
        SKIP_OR_FAIL_WITHOUT(settings, GetParam().server);
    writeFile("origine.csv", originCsv(3000));
    copies();
    auto named = [](QStringList lines, const ScratchTable& t) {
        for (QString& l : lines)
            l.replace(t.name, qs("<table>"), Qt::CaseInsensitive);
        return lines;
    };

    // Every table made before the destination is first opened: it reads the names once.
    const size_t chunks[] = { size_t(8) << 10, size_t(4) << 20 };
    std::vector<std::unique_ptr<ScratchTable>> tables;
    for (size_t k = 0; k < 2 * std::size(chunks); ++k)
        tables.push_back(table(kChecked));
    for (size_t k = 0; k < std::size(chunks); ++k) {
        SCOPED_TRACE(chunks[k]);
        batchsessions::ChunkBytes = chunks[k];
        ScratchTable* viaSessions = tables[2 * k].get();
        ScratchTable* viaOne = tables[2 * k + 1].get();
        runInto(*viaSessions, 4);
        EXPECT_TRUE(pm.RunFailed);
        EXPECT_TRUE(several()) << text().toStdString();
        const QStringList error = named({ pm.RunError }, *viaSessions);
        const QStringList failed
            = named(linesStarting(qs("[P1] Blocco dal record ")), *viaSessions);
        const QStringList committed = linesStarting(qs("[P1] Record già scritti e confermati: "));
        const auto last = lastCommitted();

        runInto(*viaOne, 1);
        EXPECT_TRUE(pm.RunFailed);

        EXPECT_EQ(viaSessions->column("ID", "ID").size(), 2400);
        EXPECT_EQ(rowsOf(*viaSessions, kCompared), rowsOf(*viaOne, kCompared));
        ASSERT_EQ(failed.size(), 1);
        EXPECT_TRUE(failed.front().startsWith(qs("[P1] Blocco dal record 2401 non scritto: ")))
            << failed.front().toStdString();
        EXPECT_EQ(failed, named(linesStarting(qs("[P1] Blocco dal record ")), *viaOne));
        EXPECT_EQ(committed, linesStarting(qs("[P1] Record già scritti e confermati: ")));
        EXPECT_EQ(committed, QStringList { qs("[P1] Record già scritti e confermati: 2400") });
        EXPECT_EQ(last, std::make_pair(qint64(2400), qint64(2400)));
        EXPECT_EQ(error, named({ pm.RunError }, *viaOne));
        EXPECT_TRUE(error.front().endsWith(qs(" RecNo.2450"))) << error.front().toStdString();
        EXPECT_FALSE(dest.imp.Connection->InTransaction());
    }
}

// The sessions log in while the origin is read (PostgreSQL): those the choice leaves unused
// close, those it takes write and close at the end, and none stays open after the run.
TEST_P(Sessions, LoginsAheadLeaveNoSessionOpen)
{
    if (!server(GetParam()))
        SKIP_OR_FAIL_WITHOUT(settings, GetParam().server);
    if (qstrcmp(GetParam().server, "PG") != 0)
        GTEST_SKIP() << "PostgreSQL's sessions log in ahead";
    auto keyed = table("ID INTEGER PRIMARY KEY, NOME VARCHAR(40), QTA INTEGER, NOTA VARCHAR(40)");
    auto plain = table(kColumns);
    writeFile("origine.csv", originCsv(500));
    copies();
    // The run's sessions are told apart from other programs' by their application name.
    const QString app = qs("calpurna_ahead_%1").arg(QCoreApplication::applicationPid());
    openDest(*keyed);
    dest.imp.Connection->Close();
    dest.imp.Connection->setParamValue(qs("ApplicationName"), app);
    dest.imp.Connection->Open();
    plat::Connection& probe = keyed->c;
    auto othersOpen = [&] {
        const qlonglong n
            = probe
                  .ExecSQLScalar(qs("SELECT count(*) FROM pg_stat_activity "
                                    "WHERE application_name = ? AND pid <> ?"),
                      { app, dest.imp.Connection->ExecSQLScalar(qs("SELECT pg_backend_pid()")) })
                  .toLongLong();
        if (probe.InTransaction())
            probe.Commit();
        if (dest.imp.Connection->InTransaction())
            dest.imp.Connection->Commit();
        return n;
    };
    for (ScratchTable* t : { keyed.get(), plain.get() }) {
        SCOPED_TRACE(t == keyed.get() ? "one session" : "several sessions");
        runInto(*t, 4);
        ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << text().toStdString();
        EXPECT_EQ(several(), t == plain.get()) << text().toStdString();
        EXPECT_EQ(t->column("ID", "ID").size(), 500);
        // A server ends a session's process a moment after its client closed it.
        qlonglong open = othersOpen();
        for (int i = 0; i < 200 && open > 0; ++i) {
            QThread::msleep(25);
            open = othersOpen();
        }
        EXPECT_EQ(open, 0);
    }
}

// The connections that the logins ahead hold are the run's own: the sessions chosen are those
// chosen without them, under a database's connection limit too (four asked for, room for two
// beside the run's connection).
TEST_P(Sessions, LoginsAheadCountAsTheRunsOwnConnections)
{
    if (!server(GetParam()))
        SKIP_OR_FAIL_WITHOUT(settings, GetParam().server);
    if (qstrcmp(GetParam().server, "PG") != 0)
        GTEST_SKIP() << "PostgreSQL's sessions log in ahead";
    auto t = table("ID INTEGER");
    plat::Connection& admin = t->c;
    if (admin.InTransaction())
        admin.Commit();
    const QString database = admin.paramValue(qs("Database")) + qs("_limit");
    const QString quoted = plat::quoteIdentifier(admin.DriverName(), database);
    admin.ExecSQL(qs("DROP DATABASE IF EXISTS ") + quoted + qs(" WITH (FORCE)"));
    admin.ExecSQL(qs("CREATE DATABASE ") + quoted + qs(" CONNECTION LIMIT 3"));
    struct Drop {
        plat::Connection& admin;
        QString quoted;
        ~Drop()
        {
            try {
                admin.ExecSQL(qs("DROP DATABASE IF EXISTS ") + quoted + qs(" WITH (FORCE)"));
            } catch (const std::exception&) {
            }
        }
    } drop { admin, quoted };
    plat::Connection c;
    c.setDriverName(admin.DriverName());
    c.setParams(admin.Params());
    c.setParamValue(qs("Database"), database);
    c.Open();
    c.ExecSQL(qs("CREATE TABLE conn_limit (ID INTEGER)"));
    if (c.InTransaction())
        c.Commit();
    batchsessions::Sessions = 4;
    batchsessions::Start start { qs("P1"), qs("conn_limit"), false, false, false, {} };
    QString why;
    ASSERT_EQ(batchsessions::choose(pm, c, start, &why), 2) << why.toStdString();
    start.logins = batchsessions::loginsAhead(pm, c, start.table);
    ASSERT_TRUE(start.logins);
    // Two log in; the database refuses the others.
    EXPECT_EQ(start.logins->connected(), 2);
    EXPECT_EQ(batchsessions::choose(pm, c, start, &why), 2) << why.toStdString();
    start.logins.reset();
    c.Close();
}

INSTANTIATE_TEST_SUITE_P(Databases, Sessions, ::testing::Values(kPostgres, kMariaDb),
    [](const ::testing::TestParamInfo<DbKind>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- what keeps one session

struct OneSession {
    const char* name;
    const char* server; // nullptr: both
    // The table's columns, and statements run after it is made ({T}: its quoted name).
    const char* columns;
    std::vector<const char*> after;
    // A rule of the phase besides the copies (0: none), with its parameters.
    TTipoRegola rule;
    QString params;
    // What the move knows at its start.
    bool update;
    bool inTransaction;
    bool emptied;
    const char* why; // the Italian reason
    // The destination in place of the table ({I}: a name of the case's own).
    const char* target = nullptr;
};

std::ostream& operator<<(std::ostream& os, const OneSession& c)
{
    return os << c.name;
}

const OneSession kOneSession[] = {
    { "PrimaryKey", nullptr, "ID INTEGER PRIMARY KEY, NOME VARCHAR(40)", {}, 0, {}, false, false,
        false, "la tabella ha una chiave primaria o un indice unico" },
    { "UniqueIndex", nullptr, "ID INTEGER, NOME VARCHAR(40)",
        { "CREATE UNIQUE INDEX {I} ON {T} (NOME)" }, 0, {}, false, false, false,
        "la tabella ha una chiave primaria o un indice unico" },
    { "SelfReference", nullptr,
        "ID INTEGER PRIMARY KEY, NOME VARCHAR(40), PADRE INTEGER, FOREIGN KEY (PADRE) "
        "REFERENCES {T} (ID)",
        {}, 0, {}, false, false, false, "la tabella ha una chiave esterna verso se stessa" },
    { "ServerNumberedPg", "PG", "ID INTEGER, NOME VARCHAR(40), N SERIAL", {}, 0, {}, false, false,
        false, "la tabella ha una colonna numerata dal server" },
    { "ServerNumberedMariaDb", "MARIADB",
        "ID INTEGER, NOME VARCHAR(40), N INTEGER AUTO_INCREMENT, KEY (N)", {}, 0, {}, false, false,
        false, "la tabella ha una colonna numerata dal server" },
    { "TriggerPg", "PG", "ID INTEGER, NOME VARCHAR(40)",
        { "CREATE FUNCTION {I}() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NEW; END$$",
            "CREATE TRIGGER {I} BEFORE INSERT ON {T} FOR EACH ROW EXECUTE FUNCTION {I}()" },
        0, {}, false, false, false, "la tabella ha un trigger" },
    { "TriggerMariaDb", "MARIADB", "ID INTEGER, NOME VARCHAR(40)",
        { "CREATE TRIGGER {I} BEFORE INSERT ON {T} FOR EACH ROW SET NEW.NOME = NEW.NOME" }, 0, {},
        false, false, false, "la tabella ha un trigger" },
    { "Rule", "PG", "ID INTEGER, NOME VARCHAR(40)",
        { "CREATE RULE {I} AS ON INSERT TO {T} WHERE NEW.ID < 0 DO INSTEAD NOTHING" }, 0, {}, false,
        false, false, "la tabella ha una regola" },
    { "Temporary", nullptr, "ID INTEGER, NOME VARCHAR(40)",
        { "CREATE TEMPORARY TABLE {I} (ID INTEGER, NOME VARCHAR(40))" }, 0, {}, false, false, false,
        "la tabella è temporanea", "{I}" },
    { "View", nullptr, "ID INTEGER, NOME VARCHAR(40)", { "CREATE VIEW {I} AS SELECT * FROM {T}" },
        0, {}, false, false, false, "la destinazione è una vista", "{I}" },
    { "InTransaction", nullptr, "ID INTEGER, NOME VARCHAR(40)", {}, 0, {}, false, true, false,
        "la connessione è già dentro una transazione" },
    { "EmptiedInTransaction", nullptr, "ID INTEGER, NOME VARCHAR(40)", {}, 0, {}, false, false,
        true, "la fase svuota la destinazione prima di scriverla" },
    { "Emptying", nullptr, "ID INTEGER, NOME VARCHAR(40)", {},
        kindNumber(RuleKind::EmptyDestination), {}, false, false, false,
        "la fase svuota la destinazione prima di scriverla" },
    { "StartQueries", nullptr, "ID INTEGER, NOME VARCHAR(40)", {}, kindNumber(RuleKind::StartQuery),
        {}, false, false, false, "la fase esegue query iniziali sulla destinazione" },
    { "KeyUpdate", nullptr, "ID INTEGER, NOME VARCHAR(40)", {}, 0, {}, true, false, false,
        "la fase aggiorna per chiave" },
    { "LookupOnTheDestination", nullptr, "ID INTEGER, NOME VARCHAR(40)", {},
        kindNumber(RuleKind::Lookup), {}, false, false, false,
        "una regola legge le righe della destinazione" },
    { "Renumbering", nullptr, "ID INTEGER, NOME VARCHAR(40)", {}, kindNumber(RuleKind::Renumber),
        {}, false, false, false, "una regola legge le righe della destinazione" },
    { "DiscardExisting", nullptr, "ID INTEGER, NOME VARCHAR(40)", {},
        kindNumber(RuleKind::DiscardExisting), {}, false, false, false,
        "una regola legge le righe della destinazione" },
    { "ClosingDuplicateCheck", nullptr, "ID INTEGER, NOME VARCHAR(40)", {},
        kindNumber(RuleKind::DeleteDuplicatesAtEnd), {}, false, false, false,
        "una regola legge le righe della destinazione" },
    { "JsonFileInStorageOrder", nullptr, "ID INTEGER, NOME VARCHAR(40)", {},
        kindNumber(RuleKind::JsonFile), {}, false, false, false,
        "una regola dipende dall'ordine delle righe nella tabella" },
    { "TextFileInStorageOrder", nullptr, "ID INTEGER, NOME VARCHAR(40)", {},
        kindNumber(RuleKind::SaveAsText), {}, false, false, false,
        "una regola dipende dall'ordine delle righe nella tabella" },
};

class KeepsOneSession : public BatchFixture,
                        public ::testing::WithParamInterface<std::tuple<DbKind, OneSession>> {
protected:
    ~KeepsOneSession() override { batchsessions::Sessions = 0; }
};

TEST_P(KeepsOneSession, AndSaysWhy)
{
    const auto& [db, c] = GetParam();
    if (c.server && qstrcmp(c.server, db.server) != 0)
        GTEST_SKIP() << "a condition of the other database";
    if (!server(db))
        SKIP_OR_FAIL_WITHOUT(settings, db.server);
    // The self reference needs the key it refers to; the reason names the key then.
    auto t = table("X INTEGER");
    const QString quoted = t->quoted();
    const QString extra = t->name + qs("_X");
    auto fill = [&](const char* text) {
        return qs(text)
            .replace(qs("{T}"), quoted)
            .replace(qs("{I}"), plat::quoteIdentifier(t->c.DriverName(), extra));
    };
    t->exec(qs("DROP TABLE ") + quoted);
    t->exec(qs("CREATE TABLE ") + quoted + qs(" (") + fill(c.columns) + qs(")"));
    struct Drop {
        ScratchTable& t;
        QString function;
        ~Drop()
        {
            try {
                t.exec(qs("DROP VIEW IF EXISTS ") + function);
                if (t.c.driver().kind == plat::DriverKind::PostgreSQL)
                    t.exec(qs("DROP FUNCTION IF EXISTS ") + function + qs("() CASCADE"));
            } catch (const std::exception&) {
            }
        }
    } drop { *t, plat::quoteIdentifier(t->c.DriverName(), extra) };
    for (const char* sql : c.after)
        t->exec(fill(sql));
    copy("ID", "ID");
    copy("NOME", "NOME");
    if (c.rule == kindNumber(RuleKind::Lookup)) {
        // A lookup on the destination's own table, by its ID.
        ruleparams::LookupParams p;
        p.source = 1;
        p.table = t->name;
        p.compareFields = QStringList { qs("ID") };
        p.resultField = qs("NOME");
        rule(c.rule, "ID", "NOME", p.encode());
    } else if (c.rule) {
        rule(c.rule, "ID", "ID", c.params);
    }
    batchsessions::Sessions = 4;

    const QString target = c.target ? fill(c.target) : quoted;
    const batchsessions::Start start { qs("P1"), target, c.update, c.inTransaction, c.emptied, {} };
    QString why;
    EXPECT_EQ(batchsessions::choose(pm, t->c, start, &why), 1);
    EXPECT_EQ(why, qs(c.why));
}

INSTANTIATE_TEST_SUITE_P(Conditions, KeepsOneSession,
    ::testing::Combine(::testing::Values(kPostgres, kMariaDb), ::testing::ValuesIn(kOneSession)),
    [](const ::testing::TestParamInfo<std::tuple<DbKind, OneSession>>& i) {
        return std::string(std::get<0>(i.param).name) + "_" + std::get<1>(i.param).name;
    });

// Without any of them, the sessions asked for write, as many as the server has room for.
TEST_P(Sessions, ATableWithoutAnyOfThemTakesTheSessionsAsked)
{
    if (!server(GetParam()))
        SKIP_OR_FAIL_WITHOUT(settings, GetParam().server);
    auto t = table("ID INTEGER, NOME VARCHAR(40)");
    copy("ID", "ID");
    batchsessions::Sessions = 3;
    const batchsessions::Start start { qs("P1"), t->quoted(), false, false, false, {} };
    QString why;
    EXPECT_EQ(batchsessions::choose(pm, t->c, start, &why), 3) << why.toStdString();
    // Asked for one: one, with nothing to say.
    batchsessions::Sessions = 1;
    EXPECT_EQ(batchsessions::choose(pm, t->c, start, &why), 1);
    EXPECT_TRUE(why.isEmpty());
}

// A run into a table with a key keeps one session and its log says why.
TEST_P(Sessions, ATableWithAKeyKeepsOneSessionAndTheLogSaysWhy)
{
    if (!server(GetParam()))
        SKIP_OR_FAIL_WITHOUT(settings, GetParam().server);
    auto t = table("ID INTEGER PRIMARY KEY, NOME VARCHAR(40), QTA INTEGER, NOTA VARCHAR(40)");
    writeFile("origine.csv", originCsv(500));
    copies();
    runInto(*t, 4);
    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString();
    EXPECT_FALSE(several());
    EXPECT_EQ(linesStarting(qs("[P1] Una sola sessione: ")),
        QStringList { qs("[P1] Una sola sessione: la tabella ha una chiave primaria o un indice "
                         "unico") })
        << text().toStdString();
    EXPECT_EQ(t->column("ID", "ID").size(), 500);
}

} // namespace

} // namespace batchsessionstest
