// Runs nobody watches, through the calpurna program itself: a run list whose origin holds a
// value its column refuses (the log line, the summary, "process.txt" and the exit status, on
// both paths, into SQLite and PostgreSQL), the log of a project's runs read back for lines
// said more than once, and a destination login the server refuses.

#include "ProgramProcess.h"
#include "common/TestSupport.h"

#include "engine/core/SampleProject.h"
#include "platform/db/Connection.h"
#include "platform/db/SqlIdentifier.h"
#include "project/core/RuleKind.h"
#include "project/core/RunRuleParams.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <functional>
#include <optional>

#include <gtest/gtest.h>

using namespace programtest;

namespace programunattendedlogtest {

namespace {

QString readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The lines of the standard output that contain text.
int linesWith(const Result& r, const QString& text)
{
    int n = 0;
    for (const QString& line : r.out.split(QLatin1Char('\n')))
        n += line.contains(text) ? 1 : 0;
    return n;
}

// A PostgreSQL table of the sample's columns, dropped at the end.
struct PgTable {
    plat::Connection c;
    QString name;
    QString quoted;
    explicit PgTable(const testsupport::ServerSettings& pg)
    {
        c.setDriverName(u8("PG"));
        c.setParamValue(u8("Server"), pg.host);
        c.setParamValue(u8("Port"), QString::number(pg.port));
        c.setParamValue(u8("Database"), pg.database);
        c.setParamValue(u8("User_Name"), pg.user);
        c.setParamValue(u8("Password"), pg.password);
        c.Open();
        name = u8("UNATT_")
            + QString::number(QRandomGenerator::global()->bounded(1u << 30), 36).toUpper();
        quoted = plat::quoteIdentifier(c.DriverName(), name);
        exec(u8("CREATE TABLE ") + quoted
            + u8(" (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), CITTA VARCHAR(40))"));
    }
    ~PgTable()
    {
        try {
            exec(u8("DROP TABLE ") + quoted);
        } catch (const std::exception&) {
        }
    }
    void exec(const QString& sql)
    {
        c.ExecSQL(sql);
        if (c.InTransaction())
            c.Commit();
    }
    int rows()
    {
        const auto out = c.queryRows(u8("SELECT COUNT(*) FROM ") + quoted);
        if (c.InTransaction())
            c.Commit();
        return out.isEmpty() ? -1 : out.first().value(0).toInt();
    }
};

SampleProject::Destination pgDestination(
    const testsupport::ServerSettings& pg, const QString& table, const QString& password)
{
    SampleProject::Destination dest;
    dest.Kind = u8("PostgreSQL Native");
    dest.Params.insert(u8("Server"), pg.host);
    dest.Params.insert(u8("Port"), QString::number(pg.port));
    dest.Params.insert(u8("Database"), pg.database);
    dest.Params.insert(u8("User_Name"), pg.user);
    dest.Params.insert(u8("Password"), password);
    dest.PathDatabase = pg.database;
    dest.Table = table;
    return dest;
}

// Three customers, the second with a key that is no number.
const QByteArray kOneBadKey = "ID;NOME;CITTA\r\n"
                              "1;Anna;Roma\r\n"
                              "abc;Bruno;Pisa\r\n"
                              "3;Carla;Bari\r\n";
const QByteArray kClean = "ID;NOME;CITTA\r\n"
                          "1;Anna;Roma\r\n"
                          "2;Bruno;Pisa\r\n"
                          "3;Carla;Bari\r\n";

struct RefusedCase {
    const char* name;
    bool postgres;
    bool recordLoop; // a start statement (kind 38) keeps the phase off the batch path
    bool refused;
};

const RefusedCase kRefused[] = {
    { "SqliteBatch", false, false, true },
    { "SqliteRecordLoop", false, true, true },
    { "PostgresBatch", true, false, true },
    { "PostgresRecordLoop", true, true, true },
    { "SqliteClean", false, true, false },
    { "PostgresClean", true, false, false },
};

class ProgramRunListRefused : public ::testing::TestWithParam<RefusedCase> { };

// The entry runs unattended (as every run-list entry does): the refused value has its line,
// the record loop and the batch path their summary, and both the process report and the exit
// status say the run ended with errors; a clean origin gives " success " and 0.
TEST_P(ProgramRunListRefused, TheValueIsLoggedAndTheRunEndsWithErrors)
{
    const RefusedCase& c = GetParam();
    testsupport::ScopedFolders folders;
    const QString folder = folders.root() + u8("/sample");
    std::optional<testsupport::ServerSettings> pg;
    std::unique_ptr<PgTable> table;
    SampleProject::Destination dest;
    if (c.postgres) {
        pg = testsupport::serverSettings(u8("PG"));
        SKIP_OR_FAIL_WITHOUT(pg, "PG");
        table = std::make_unique<PgTable>(*pg);
        dest = pgDestination(*pg, table->name, pg->password);
    } else {
        SampleProject::write(folder, 3); // the database with its empty table
        const QString db = QDir(folder).absoluteFilePath(u8("sample.sqlite"));
        dest.Params.insert(u8("Database"), db);
        dest.PathDatabase = db;
    }
    if (c.recordLoop)
        dest.MoreRules = { { kindNumber(RuleKind::StartQuery), u8(" "), u8(" "),
            ruleparams::QueryRuleParams {}.encode() } };
    const QString project = SampleProject::write(folder, 3, dest);
    replaceFile(QDir(folder).absoluteFilePath(u8("clienti.csv")), c.refused ? kOneBadKey : kClean);
    const QString list = folders.root() + u8("/notte.ICF");
    replaceFile(list, (project + u8("\n")).toUtf8());
    const QString report = QDir(folder).absoluteFilePath(u8("process.txt"));
    const int expectedRows = c.refused ? 2 : 3;
    auto rows = [&] { return table ? table->rows() : SampleProject::destinationRows(folder); };

    // As the scheduler or a script starts it; then with "-n:", whose report, with nobody to
    // open it, comes on the standard output.
    for (const bool withReport : { false, true }) {
        SCOPED_TRACE(withReport ? "-n:" : "plain");
        QFile::remove(report);
        const Result r = run({ (withReport ? u8("-n:") : QString()) + list }, Screen::None);
        ASSERT_TRUE(r.finished) << shown(r);
        EXPECT_FALSE(r.crashed) << shown(r);
        EXPECT_EQ(r.exitCode, c.refused ? 3 : 0) << shown(r);
        EXPECT_EQ(rows(), expectedRows) << shown(r);
        const QString processed = readFile(report);
        EXPECT_EQ(processed.contains(project + u8(" success ")), !c.refused)
            << processed.toStdString();
        EXPECT_EQ(processed.contains(project + u8(" errors ")), c.refused)
            << processed.toStdString();
        if (c.refused) {
            EXPECT_TRUE(processed.contains(u8("1 record scartati per valori non validi")))
                << processed.toStdString();
        }
        if (!withReport)
            continue;
        // The field as the destination spells it (PostgreSQL: "id").
        EXPECT_EQ(linesWith(r, u8("[E51]Record [Org.Clienti].(2) abc Numero non valido: ")),
            c.refused ? 1 : 0)
            << shown(r);
        const QString summary = c.refused
            ? u8("Clienti Elaborati:3 Importare n.2 Updating:0 deleting:0 discarded:1")
            : u8("Clienti Elaborati:3 Importare n.3 Updating:0 deleting:0 discarded:0");
        EXPECT_EQ(linesWith(r, summary), 1) << shown(r);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramRunListRefused, ::testing::ValuesIn(kRefused),
    [](const auto& info) { return std::string(info.param.name); });

// The log of a project run by name, read back: the open, the run, each line of the origin its
// reader left out named once, the destination (which exists) never said to be missing, the
// run's start said once; on the project's first run and on the next.
TEST(ProgramRunLog, EachThingIsSaidOnce)
{
    testsupport::ScopedFolders folders;
    const QString folder = folders.root() + u8("/sample");
    const QString project = SampleProject::write(folder, 4);
    replaceFile(QDir(folder).absoluteFilePath(u8("clienti.csv")),
        "ID;NOME;CITTA\r\n"
        "1;Anna;Roma\r\n"
        "questa riga non ha separatori\r\n"
        "3;Carla;Bari\r\n");
    for (const char* which : { "first run", "second run" }) {
        SCOPED_TRACE(which);
        const Result r = run({ u8("-n:") + project }, Screen::None);
        ASSERT_TRUE(r.finished) << shown(r);
        EXPECT_EQ(r.exitCode, 0) << shown(r);
        EXPECT_EQ(linesWith(r, u8("Apertura progetto[")), 1) << shown(r);
        EXPECT_EQ(linesWith(r, u8("line 3: the line holds no separator")), 1) << shown(r);
        EXPECT_EQ(linesWith(r, u8("Tabella non presente nel database")), 0) << shown(r);
        EXPECT_EQ(linesWith(r, u8("Avvio Importazione fase:Clienti")), 1) << shown(r);
        EXPECT_EQ(linesWith(r, u8("Clienti Elaborati:2 Importare n.2")), 1) << shown(r);
        EXPECT_EQ(SampleProject::destinationRows(folder), 2) << shown(r);
    }
}

// A run without anybody at the screen, on the offscreen platform the test runner uses: the
// log holds the run's own lines, none of the platform's about what it cannot do for a window.
TEST(ProgramRunLog, AnUnattendedRunPrintsNoLineOfTheWindowSystem)
{
    testsupport::ScopedFolders folders;
    const QString folder = folders.root() + u8("/sample");
    const QString project = SampleProject::write(folder, 4);
    const Result r = run({ u8("-n:") + project, u8("-a") }, Screen::Offscreen);
    ASSERT_TRUE(r.finished) << shown(r);
    EXPECT_EQ(r.exitCode, 0) << shown(r);
    EXPECT_EQ(linesWith(r, u8("This plugin does not support")), 0) << shown(r);
    EXPECT_EQ(linesWith(r, u8("QPA")), 0) << shown(r);
    EXPECT_EQ(linesWith(r, u8("Avvio Importazione fase:Clienti")), 1) << shown(r);
}

// A password the server refuses: the run fails with the server's own reason (the password
// itself masked), not with a table that is "not there".
TEST(ProgramPostgresLogin, AWrongPasswordGivesTheServersMessage)
{
    testsupport::ScopedFolders folders;
    const auto pg = testsupport::serverSettings(u8("PG"));
    SKIP_OR_FAIL_WITHOUT(pg, "PG");
    PgTable table(*pg);
    const QString wrong = u8("nonquesta7Q");
    const QString project = SampleProject::write(
        folders.root() + u8("/pg"), 4, pgDestination(*pg, table.name, wrong));
    const Result r = run({ u8("-n:") + project }, Screen::None);
    ASSERT_TRUE(r.finished) << shown(r);
    EXPECT_EQ(r.exitCode, 1) << shown(r);
    const QString all = r.out + r.err;
    EXPECT_TRUE(all.contains(u8("password authentication failed"), Qt::CaseInsensitive))
        << shown(r);
    // Said once when the connect failed, then by the run's failure.
    EXPECT_EQ(r.out.count(u8("\nConnessione al server DESTINAZIONE fallita: ")), 1) << shown(r);
    EXPECT_TRUE(r.out.contains(
        u8("[Clienti] Importazione non riuscita: Connessione al server DESTINAZIONE fallita: ")))
        << shown(r);
    EXPECT_FALSE(all.contains(u8("Tabella non presente nel database"))) << shown(r);
    EXPECT_FALSE(all.contains(wrong)) << shown(r);
    EXPECT_EQ(table.rows(), 0);
}

} // namespace

} // namespace programunattendedlogtest
