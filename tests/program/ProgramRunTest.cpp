// The calpurna program itself, started as a process on a real project: the rows it writes
// are read back from the destination database, with and without a display.

#include "ProgramProcess.h"
#include "common/TestSupport.h"

#include "engine/core/SampleProject.h"
#include "platform/db/Connection.h"
#include "platform/db/SqlIdentifier.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace programtest;

namespace {

QString qs(const char* s)
{
    return QString::fromUtf8(s);
}

QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

std::string describe(const Result& r)
{
    return (qs("exit ") + QString::number(r.exitCode) + (r.finished ? qs("") : qs(" (hung)"))
        + (r.crashed ? qs(" (crashed)") : qs("")) + qs("\n--- out\n") + r.out + qs("\n--- err\n")
        + r.err)
        .toStdString();
}

// The sample project: 20 customers, 15 of them with a city, into an SQLite table.
constexpr int kRows = 20;
constexpr int kAccepted = 15;

// How a project is named on the command line.
struct Form {
    const char* name;
    // {P} stands for the project file, {L} for a run list naming it.
    std::vector<const char*> arguments;
};

const Form kForms[] = {
    { "ByName", { "{P}" } },
    { "RunAll", { "{P}", "-a" } },
    { "Report", { "-n:{P}" } },
    { "Variable", { "-p:[CLIENTE=1]{P}" } },
    { "RunList", { "{L}" } },
};

struct Case {
    Form form;
    Screen screen;
    const char* screenName;
};

std::vector<Case> cases()
{
    std::vector<Case> out;
    for (const Form& f : kForms) {
        out.push_back({ f, Screen::Offscreen, "Offscreen" });
        out.push_back({ f, Screen::None, "NoDisplay" });
    }
    out.push_back({ kForms[1], Screen::Unreachable, "UnreachableDisplay" });
    return out;
}

class ProgramSqlite : public ::testing::TestWithParam<Case> { };

TEST_P(ProgramSqlite, RunWritesTheRowsAndLeavesTheProjectAsItWas)
{
    testsupport::ScopedFolders folders;
    const QString folder = folders.root() + qs("/sample");
    const QString project = SampleProject::write(folder, kRows);
    const QString list = folders.root() + qs("/notte.ICF");
    writeFile(list, project.toUtf8() + "\n");
    const QByteArray before = fileHash(project);

    QStringList arguments;
    for (const char* a : GetParam().form.arguments)
        arguments << qs(a).replace(qs("{P}"), project).replace(qs("{L}"), list);
    const Result r = run(arguments, GetParam().screen);

    ASSERT_TRUE(r.finished) << describe(r);
    EXPECT_FALSE(r.crashed) << describe(r);
    EXPECT_EQ(r.exitCode, 0) << describe(r);
    EXPECT_EQ(SampleProject::destinationRows(folder), kAccepted) << describe(r);
    EXPECT_EQ(fileHash(project), before) << "the run changed the project file";
}

INSTANTIATE_TEST_SUITE_P(Forms, ProgramSqlite, ::testing::ValuesIn(cases()), [](const auto& info) {
    return std::string(info.param.form.name) + "_" + info.param.screenName;
});

// The report of "-n:" where nobody can open it: its lines, the summary among them, come out
// on the standard output.
TEST(ProgramReport, WithoutDisplayTheReportGoesToTheStandardOutput)
{
    testsupport::ScopedFolders folders;
    const QString folder = folders.root() + qs("/sample");
    const QString project = SampleProject::write(folder, kRows);
    const Result r = run({ qs("-n:") + project }, Screen::None);
    ASSERT_TRUE(r.finished) << describe(r);
    EXPECT_EQ(r.exitCode, 0) << describe(r);
    EXPECT_TRUE(r.out.contains(qs("Importare n.15"))) << describe(r);
}

// The values after the project of a run-list line are the run's parameters: "FILE=" puts
// the run's own origin in place of the one stored in the project.
TEST(ProgramRunList, FileParameterReplacesTheOrigin)
{
    testsupport::ScopedFolders folders;
    const QString folder = folders.root() + qs("/sample");
    const QString project = SampleProject::write(folder, kRows);
    const QByteArray before = fileHash(project);
    // Another folder with a delimited file of 8 customers, 6 of them with a city.
    const QString other = folders.root() + qs("/altri");
    SampleProject::write(other, 8);
    const QString list = folders.root() + qs("/notte.ICF");
    writeFile(list, (project + qs(";FILE=") + other + qs("\n")).toUtf8());
    const Result r = run({ list }, Screen::None);
    ASSERT_TRUE(r.finished) << describe(r);
    EXPECT_EQ(r.exitCode, 0) << describe(r);
    EXPECT_EQ(SampleProject::destinationRows(folder), 6) << describe(r);
    EXPECT_EQ(fileHash(project), before);
}

TEST(ProgramPostgres, RunWritesTheRowsIntoPostgreSQL)
{
    testsupport::ScopedFolders folders;
    const auto pg = testsupport::serverSettings(qs("PG"));
    SKIP_OR_FAIL_WITHOUT(pg, "PG");
    plat::Connection c;
    c.setDriverName(qs("PG"));
    c.setParamValue(qs("Server"), pg->host);
    c.setParamValue(qs("Port"), QString::number(pg->port));
    c.setParamValue(qs("Database"), pg->database);
    c.setParamValue(qs("User_Name"), pg->user);
    c.setParamValue(qs("Password"), pg->password);
    c.Open();
    const QString table = qs("PROG_")
        + QString::number(QRandomGenerator::global()->bounded(1u << 30), 36).toUpper();
    const QString quoted = plat::quoteIdentifier(c.DriverName(), table);
    auto exec = [&](const QString& sql) {
        c.ExecSQL(sql);
        if (c.InTransaction())
            c.Commit();
    };
    exec(qs("CREATE TABLE ") + quoted
        + qs(" (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), CITTA VARCHAR(40))"));
    struct Drop {
        std::function<void()> f;
        ~Drop() { f(); }
    } drop { [&] {
        try {
            exec(qs("DROP TABLE ") + quoted);
        } catch (const std::exception&) {
        }
    } };

    SampleProject::Destination dest;
    dest.Kind = qs("PostgreSQL Native");
    dest.Params.insert(qs("Server"), pg->host);
    dest.Params.insert(qs("Port"), QString::number(pg->port));
    dest.Params.insert(qs("Database"), pg->database);
    dest.Params.insert(qs("User_Name"), pg->user);
    dest.Params.insert(qs("Password"), pg->password);
    dest.PathDatabase = pg->database;
    dest.Table = table;
    const QString project = SampleProject::write(folders.root() + qs("/pg"), kRows, dest);

    for (const Screen screen : { Screen::Offscreen, Screen::None }) {
        const Result r = run({ project, qs("-a") }, screen);
        ASSERT_TRUE(r.finished) << describe(r);
        EXPECT_EQ(r.exitCode, 0) << describe(r);
        const auto rows = c.queryRows(qs("SELECT COUNT(*) FROM ") + quoted);
        if (c.InTransaction())
            c.Commit();
        ASSERT_FALSE(rows.isEmpty());
        // The phase empties its destination first: a second run leaves the same rows.
        EXPECT_EQ(rows.first().value(0).toInt(), kAccepted) << describe(r);
    }
}

// Command lines that do not run a project, and runs that fail: the exit status and the
// first line the program writes.
struct Line {
    const char* name;
    std::vector<const char*> arguments; // {D}: the test's folder, {P}: the sample project
    Screen screen;
    int exitCode;
    const char* firstLine; // contained in the first line; {D} replaced
};

const Line kLines[] = {
    { "Help", { "--help" }, Screen::None, 0, "Riga di comando" },
    { "ShortHelp", { "-h" }, Screen::Offscreen, 0, "Riga di comando" },
    { "MissingFile", { "{D}/nessuno.tsp" }, Screen::None, 1,
        "File del progetto non trovato: {D}/nessuno.tsp" },
    { "MissingFileRunAll", { "{D}/nessuno.tsp", "-a" }, Screen::Offscreen, 1,
        "File del progetto non trovato: {D}/nessuno.tsp" },
    { "MissingFileReport", { "-n:{D}/nessuno.tsp" }, Screen::None, 1,
        "File del progetto non trovato: {D}/nessuno.tsp" },
    // The chooser and the template window wait for the user: without a screen they say so.
    { "Folder", { "{D}/progetti" }, Screen::Offscreen, 1, "Nessuno schermo disponibile" },
    { "FolderWithoutDisplay", { "{D}/progetti" }, Screen::None, 1, "Nessuno schermo disponibile" },
    { "FolderUnreachableDisplay", { "{D}/progetti" }, Screen::Unreachable, 1,
        "Nessuno schermo disponibile" },
    { "Template", { "TEMPLATE" }, Screen::Offscreen, 1, "Nessuno schermo disponibile" },
    { "TemplateWithoutDisplay", { "TEMPLATE" }, Screen::None, 1, "Nessuno schermo disponibile" },
    { "GarbageFile", { "{D}/rotto.tsp" }, Screen::None, 1, "{D}/rotto.tsp" },
    { "NoArgumentsWithoutDisplay", {}, Screen::None, 1, "Nessuno schermo disponibile" },
    { "NoArgumentsOffscreen", {}, Screen::Offscreen, 1, "Nessuno schermo disponibile" },
    { "NoArgumentsUnreachableDisplay", {}, Screen::Unreachable, 1, "Nessuno schermo disponibile" },
    { "RunListWithAProgramThatDoesNotStart", { "{D}/lista.ICF" }, Screen::None, 1,
        "Programma non avviato: {D}/manca.EXE" },
};

class ProgramLine : public ::testing::TestWithParam<Line> { };

TEST_P(ProgramLine, ExitStatusAndFirstLine)
{
    testsupport::ScopedFolders folders;
    const QString d = folders.root();
    QDir().mkpath(d + qs("/progetti"));
    writeFile(d + qs("/rotto.tsp"), QByteArray("questo non è un progetto\n\x01\x02\x03", 30));
    const QString project = SampleProject::write(d + qs("/sample"), kRows);
    // The failing entry first: the project after it still runs.
    writeFile(d + qs("/lista.ICF"), (d + qs("/manca.EXE\n") + project + qs("\n")).toUtf8());

    QStringList arguments;
    for (const char* a : GetParam().arguments)
        arguments << qs(a).replace(qs("{D}"), d).replace(qs("{P}"), project);
    const Result r = run(arguments, GetParam().screen);
    ASSERT_TRUE(r.finished) << describe(r);
    EXPECT_FALSE(r.crashed) << describe(r);
    EXPECT_EQ(r.exitCode, GetParam().exitCode) << describe(r);
    const QString expected = qs(GetParam().firstLine).replace(qs("{D}"), d);
    EXPECT_TRUE(r.firstLine().contains(expected))
        << "first line: " << r.firstLine().toStdString() << "\n"
        << describe(r);
    if (QString::fromLatin1(GetParam().name).startsWith(qs("RunList"))) {
        EXPECT_EQ(SampleProject::destinationRows(d + qs("/sample")), kAccepted) << describe(r);
    }
}

INSTANTIATE_TEST_SUITE_P(CommandLines, ProgramLine, ::testing::ValuesIn(kLines),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
