// The schema-script generator without its window: the project file and the phase outputs,
// the checks on driver identifiers and output paths, cutting scripts into statements, the
// generation on an SQLite origin and the run of the four steps in a destination.

#include "sql/core/TraslateCore.h"
#include "sql/core/TraslateProject.h"

#include "endpoints/core/MappingSet.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSetStream.h"
#include "platform/rtl/Error.h"
#include "platform/sys/Folders.h"

#include "common/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace traslatetest {

namespace {

using testsupport::q;

QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<none>");
}

TEST(TraslatePaths, DriverIdentifiersAndOutputPathsAreChecked)
{
    struct Case {
        const char* id;
        bool accepted;
    };
    // NOSUCH has as many letters as SQLite and is still refused, so a well-formed name is not
    // enough: it has to be a known one. The lower-case pg row shows that the spelling of a known
    // name may differ in case.
    const Case ids[] = {
        { "FB", true },
        { "SQLite", true },
        { "MSSQL", true },
        { "Ora", true },
        { "IB", true },
        { "MySQL", true },
        { "PG", true },
        { "MDB", true },
        { "pg", true },
        // type maps of the program's mapping folder
        { "CDS", true },
        { "ODBC", true },
        { "../../", false },
        { "..\\..\\", false },
        { "FB/..", false },
        { "", false },
        { "TOOLONG", false },
        { "NOSUCH", false },
        { "F B", false },
    };
    for (const Case& c : ids)
        EXPECT_EQ(traslate::checkDriverId(q(c.id)), c.accepted) << c.id;
    // The mapping name is not always the driver identifier: SQLite gives SQLLite with a double L,
    // and MySQL gives capitals. A refused identifier gives an empty name, so none of its text can
    // end up in a path.
    EXPECT_EQ(traslate::mappingNameOf(q("SQLite")), q("SQLLite"));
    EXPECT_EQ(traslate::mappingNameOf(q("MySQL")), q("MYSQL"));
    EXPECT_EQ(traslate::mappingNameOf(q("../../")), QString());

    struct NameCase {
        const char* name;
        bool plain;
    };
    // A plain name is a single path component. The backslash and the drive prefix are refused on
    // every platform, although Unix would take both as ordinary characters of a file name.
    const NameCase names[] = { { "SCRIPT.TXT", true }, { "a b.sql", true }, { "", false },
        { "..", false }, { ".", false }, { "../x.sql", false }, { "sub/x.sql", false },
        { "..\\x.sql", false }, { "C:x.sql", false } };
    for (const NameCase& c : names)
        EXPECT_EQ(traslate::isPlainFileName(q(c.name)), c.plain) << c.name;

    QTemporaryDir dir;
    const QString base = dir.path();
    struct FolderCase {
        QString folder;
        bool inside;
    };
    // The folder itself counts as inside. "/out/../.." goes down one level and up two, so it ends
    // at the parent of the base. The base with an "x" added shares the base's text but names a
    // sibling, which a bare prefix comparison would let through.
    const FolderCase folders[] = { { base, true }, { base + q("/out"), true },
        { base + q("/out/../.."), false }, { base + q("x"), false }, { q("/etc"), false } };
    for (const FolderCase& c : folders)
        EXPECT_EQ(traslate::isInsideFolder(c.folder, base), c.inside) << c.folder.toStdString();

    // A project file's phase keeps its outputs inside the folder it was opened from.
    TraslateProject p;
    // Keep this order: each phase is filled before the next addPhase, because adding one may move
    // the phases already held and leave an older reference dangling.
    TraslatePhase& a = p.addPhase(q("A"), q("../../"));
    a.PATH = q("/etc");
    a.NOME_FILE = q("../../passwd");
    TraslatePhase& b = p.addPhase(q("B"), q("PG"));
    b.PATH = q("out");
    b.SEQ_FILE = q("seq.sql");
    TraslatePhase& c = p.addPhase(q("C"), q("FB"));
    c.PATH = q("<TEMP>");
    const QString file = QDir(base).filePath(q("p.trs"));
    // Saving does not refuse the bad values of phase A; they are corrected on the way back in, by
    // load.
    p.save(file);
    TraslateProject back;
    QStringList warnings;
    back.load(file, &warnings);
    ASSERT_EQ(back.phases.size(), 3u);
    EXPECT_EQ(back.phases[0].Driver, QString());
    EXPECT_EQ(back.phases[0].NOME_FILE, QString());
    EXPECT_TRUE(traslate::isInsideFolder(back.phases[0].PATH, base));
    // The relative "out" comes back as an absolute path below the folder of the project file,
    // while the <TEMP> token of the third phase comes back as written.
    EXPECT_EQ(back.phases[1].PATH, QDir::cleanPath(base + q("/out")));
    EXPECT_EQ(back.phases[1].SEQ_FILE, q("seq.sql"));
    EXPECT_EQ(back.phases[2].PATH, q("<TEMP>"));
    // Three matches the three values refused in phase A: driver, folder and file name. A warning
    // for the folder of B or C would raise the count.
    EXPECT_EQ(warnings.size(), 3);
}

TEST(TraslateProject, PhasesRoundTripThroughTheDatasetStream)
{
    QTemporaryDir dir;
    TraslateProject p;
    // The values depend on i so that mixed-up phases or fields show in the comparison: FORMATO
    // runs 1, 0, 1, SEQUENZEON is set in the first phase alone and ConstrainsON in the third
    // alone.
    for (int i = 1; i <= 3; ++i) {
        TraslatePhase& ph = p.addPhase(q("Fase %1").arg(i), i == 2 ? q("PG") : q("FB"));
        ph.FORMATO = i % 2;
        ph.SEQUENZEON = i == 1;
        ph.ConstrainsON = i == 3;
        ph.CERCA = q("C%1").arg(i);
        ph.SOST = q("S%1").arg(i);
        ph.CERCA1 = q("c1");
        ph.SOST1 = q("<COMUNE>");
        ph.CERCA2 = q("c2");
        ph.SOST2 = q("<ANNO>");
        ph.PATH = dir.path();
        // Phase and output number both go into the name, from f1_0.sql on, so two outputs stored
        // in each other's place would break the equality below.
        for (int o = 0; o < TraslatePhase::OutputCount; ++o)
            ph.setOutputName(TraslatePhase::Output(o), q("f%1_%2.sql").arg(i).arg(o));
        ph.LEsclude = q("T1\nT2\n");
        ph.Ladd = q("T3;ID\n");
        ph.NamesTralate = q("A;B\n");
        ph.LTabelle = q("T3\nT1\n");
        ph.Script = q("CREATE TABLE X (A INTEGER)\nGO\n");
    }
    const QString file = dir.filePath(q("three.trs"));
    p.save(file);
    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_TRUE(plat::DataSetStream::looksLikeStream(raw.read(16)));
    TraslateProject back;
    back.load(file);
    ASSERT_EQ(back.phases.size(), 3u);
    // The index counts from zero: 2 is the last of the three phases.
    EXPECT_EQ(back.current, 2);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(back.phases[i], p.phases[i]) << i;

    // A file that is not a project leaves the project as it was.
    QFile bad(dir.filePath(q("bad.trs")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a dataset");
    // Closing flushes the bytes to disk before load opens the same path.
    bad.close();
    EXPECT_THROW(back.load(bad.fileName()), plat::FileError);
    EXPECT_EQ(back.phases.size(), 3u);
}

TEST(TraslateProject, OutputsHaveDistinctNamesAndEmptyNamesAreNotWritten)
{
    QStringList defaults;
    for (int o = 0; o < TraslatePhase::OutputCount; ++o)
        defaults << TraslatePhase::defaultOutputName(TraslatePhase::Output(o));
    // removeDuplicates returns how many entries it removed, so 0 means that the default names all
    // differ.
    EXPECT_EQ(defaults.removeDuplicates(), 0);

    QTemporaryDir dir;
    TraslatePhase p = TraslatePhase::withDefaults();
    p.PATH = dir.path();
    p.SEQ_FILE.clear();
    p.NOME_FILE.clear();
    // The texts stand in the order of the Output values, which is how a phase's file names and its
    // texts are matched.
    const traslate::PhaseTexts texts = { q("tables\n"), q("seq\n"), q("trg\n"), q("trgdrop\n"),
        q("seqdrop\n"), q("seqset\n"), q("drop\n") };
    ASSERT_TRUE(traslate::WritePhaseFiles(p, texts));
    QStringList files = QDir(dir.path()).entryList(QDir::Files);
    files.sort();
    // Seven texts less the two with a cleared name leave five files. The explicit sort above makes
    // the comparison independent of the order in which the folder lists them.
    EXPECT_EQ(files,
        QStringList({ q("SCRIPTDROP.TXT"), q("SEQUENCEDROP.TXT"), q("SEQUENCESET.TXT"),
            q("TRIGGER.TXT"), q("TRIGGERDROP.TXT") }));
    EXPECT_EQ(readText(dir.filePath(q("TRIGGER.TXT"))), q("trg\n"));
    // Two outputs of one name: the later one stays.
    p.TriggerDel_File = q("TRIGGER.TXT");
    ASSERT_TRUE(traslate::WritePhaseFiles(p, texts));
    // The trigger drops come after the triggers in the output order, so their text overwrites the
    // one checked before.
    EXPECT_EQ(readText(dir.filePath(q("TRIGGER.TXT"))), q("trgdrop\n"));
    traslate::PhaseTexts read;
    ASSERT_TRUE(traslate::ReadPhaseFiles(p, read));
    EXPECT_EQ(read[TraslatePhase::TableDrops], q("drop\n"));
    // An output without a file name reads as an empty text and does not make the whole read fail.
    EXPECT_EQ(read[TraslatePhase::TablesAndIndexes], QString());
    // A folder that does not exist writes nothing and reads nothing.
    p.PATH = dir.filePath(q("missing"));
    EXPECT_FALSE(traslate::WritePhaseFiles(p, texts));
    EXPECT_FALSE(traslate::ReadPhaseFiles(p, read));
    // A name with a folder part is refused even when set after loading.
    p.PATH = dir.path();
    // The folder exists again at this point, so the exception comes from the name. A missing
    // folder is answered with false, a bad name with a throw.
    p.SeqSet = q("../escape.sql");
    EXPECT_THROW(traslate::WritePhaseFiles(p, texts), plat::FileError);
}

// Of 42 files added the list keeps the last forty, p2 to p41. Reading then drops p41, which has
// been deleted, and leaves 39 with p40 in front.
TEST(TraslateRecent, KeepsFortyExistingProjectsMostRecentFirst)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(q("ctraslate.ini"));
    traslate::TraslateRecent recent(ini);
    QStringList made;
    for (int i = 0; i < 42; ++i) {
        const QString f = dir.filePath(q("p%1.trs").arg(i));
        // The file only has to exist, because reading the list back leaves out paths that are
        // gone. The temporary QFile closes it at the end of the statement.
        QFile(f).open(QIODevice::WriteOnly);
        made << f;
        recent.addFile(f);
    }
    recent.write();
    // Deleted after the write, so the path is still in the settings file and it is the reading
    // that has to filter it out.
    QFile::remove(made.at(41));
    traslate::TraslateRecent back(ini);
    back.read();
    ASSERT_EQ(back.files().size(), 39);
    EXPECT_EQ(back.files().first(), made.at(40));
    EXPECT_TRUE(readText(ini).contains(made.at(40) + q("; ; ; ; ;")));
}

TEST(TraslateScript, StatementsAreCutByTheScriptRunner)
{
    struct Case {
        const char* text;
        QStringList statements;
    };
    // A marker cuts when it is the whole line, whatever its case and the blanks around it. The
    // lines between two markers are joined again with line breaks, and a stretch without text
    // gives no statement, as in the last row.
    const Case cases[] = {
        { "CREATE TABLE A (X INTEGER)\nGO\nCREATE TABLE B (Y INTEGER)\nGO",
            { q("CREATE TABLE A (X INTEGER)"), q("CREATE TABLE B (Y INTEGER)") } },
        // A name holding "GO" does not cut.
        { "CREATE TABLE CATEGORY (GOAL INTEGER)\nGO",
            { q("CREATE TABLE CATEGORY (GOAL INTEGER)") } },
        { "CREATE TABLE X (\nCATEGORY VARCHAR(10),\nGO_ON INTEGER)\nGO",
            { q("CREATE TABLE X (\nCATEGORY VARCHAR(10),\nGO_ON INTEGER)") } },
        // Blocks: each one statement, with its ";" inside.
        { "<SCRIPT>\nCREATE TRIGGER T FOR A AS BEGIN X = 1; END\n</SCRIPT>\n<SCRIPT>\nCREATE "
          "INDEX I ON A (X)\n</SCRIPT>",
            { q("CREATE TRIGGER T FOR A AS BEGIN X = 1; END"), q("CREATE INDEX I ON A (X)") } },
        // What follows the last marker runs too.
        { "CREATE TABLE A (X INTEGER)\nGO\nCREATE TABLE B (Y INTEGER)",
            { q("CREATE TABLE A (X INTEGER)"), q("CREATE TABLE B (Y INTEGER)") } },
        { "<SCRIPT>\nCREATE TABLE A (X INTEGER)\n</SCRIPT>\nINSERT INTO A VALUES (1)",
            { q("CREATE TABLE A (X INTEGER)"), q("INSERT INTO A VALUES (1)") } },
        { "  go  \n\nGO\n", {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TraslateCore::statementsOf(q(c.text).split(u'\n'), q("FB")), c.statements)
            << c.text;
}

TEST(TraslateCreation, ParametersOfTheConnectionEditor)
{
    // Creation depends on the driver: Firebird gets the database, the login and an open mode that
    // creates the file, SQLite a single flag, IB nothing.
    EXPECT_EQ(TraslateCore::creationParams(q("FB"), true, q("/d/x"), q("SYSDBA"), q("pw")),
        QStringList({ q("Database=/d/x"), q("User_Name=SYSDBA"), q("Password=pw"),
            q("OpenMode=OpenOrCreate") }));
    EXPECT_EQ(TraslateCore::creationParams(q("SQLite"), true, {}, {}, {}),
        QStringList({ q("CreateDatabase=YES") }));
    // With creation switched off the flag disappears too, so an existing SQLite file is opened
    // without it.
    EXPECT_EQ(TraslateCore::creationParams(q("SQLite"), false, {}, {}, {}), QStringList());
    EXPECT_EQ(TraslateCore::creationParams(q("IB"), true, {}, {}, {}), QStringList());
    struct Case {
        const char* driver;
        const char* db;
        const char* result;
    };
    // The extension is added when the file name itself has no dot: /data/new.db stays as it is,
    // while the dot in the folder /d.x does not count. The PostgreSQL name is not a file and stays
    // bare.
    const Case cases[]
        = { { "FB", "/data/newdb", "/data/newdb.FDB" }, { "FB", "/data/new.db", "/data/new.db" },
              { "SQLite", "/d.x/newdb", "/d.x/newdb.sqlite" }, { "PG", "newdb", "newdb" } };
    for (const Case& c : cases) {
        // The editor's Name=value lines are split up: database, user and password go to their own
        // fields, and what remains, here the port, is kept in others.
        const TraslateCore::EditedParams p = TraslateCore::editedParams(q(c.driver),
            { q("Database=") + q(c.db), q("User_Name=u"), q("Password=p"), q("Port=1") });
        EXPECT_EQ(p.database, q(c.result));
        EXPECT_EQ(p.user, q("u"));
        EXPECT_EQ(p.password, q("p"));
        EXPECT_EQ(p.others, QStringList({ q("Port=1") }));
    }
}

TEST(TraslateFirebirdAdmin, TheLoginIsASettingAndThePasswordIsSealed)
{
    // Set up before the first setting is written, because the search for the password at the end
    // walks the files below this root.
    testsupport::ScopedFolders folders;
    EXPECT_EQ(traslate::FirebirdAdmin::user(), q("SYSDBA"));
    traslate::FirebirdAdmin::setUser(q("ADMIN"));
    EXPECT_EQ(traslate::FirebirdAdmin::user(), q("ADMIN"));
    EXPECT_FALSE(traslate::FirebirdAdmin::hasStoredPassword());
    // Nothing typed and nothing stored gives an empty password, not an error.
    EXPECT_EQ(traslate::FirebirdAdmin::passwordForRun({}, false), QString());
    // Typed: this run only.
    EXPECT_EQ(traslate::FirebirdAdmin::passwordForRun(q("once"), false), q("once"));
    EXPECT_FALSE(traslate::FirebirdAdmin::hasStoredPassword());
    // Typed and kept: the stored setting from now on, sealed.
    EXPECT_EQ(traslate::FirebirdAdmin::passwordForRun(q("kept-secret"), true), q("kept-secret"));
    EXPECT_TRUE(traslate::FirebirdAdmin::hasStoredPassword());
    EXPECT_EQ(traslate::FirebirdAdmin::passwordForRun({}, false), q("kept-secret"));
    // The whole tree is searched, so the check does not depend on which file holds the setting.
    QDirIterator it(folders.root(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        EXPECT_FALSE(readText(it.next()).contains(q("kept-secret"))) << it.filePath().toStdString();
}

// An SQLite origin: two tables, a key, an index, a name holding "GO".
class TraslateSqlite : public ::testing::Test {
protected:
    // The tables are created before start(), which fills the check list from the open origin;
    // tables added afterwards would not be in the list the tests begin with.
    void SetUp() override
    {
        org.setDriverName(q("SQLite"));
        org.setParamValue(q("Database"), dir.filePath(q("org.db")));
        org.Open();
        org.ExecSQL(q("CREATE TABLE T86_CATEGORY (ID INTEGER NOT NULL PRIMARY KEY, NOME "
                      "VARCHAR(40), PREZZO NUMERIC(15,2))"));
        org.ExecSQL(q("CREATE INDEX T86_IX_NOME ON T86_CATEGORY (NOME)"));
        org.ExecSQL(q("CREATE TABLE T86_ORD (ID INTEGER NOT NULL PRIMARY KEY, NOTA VARCHAR(20))"));
        core.origin = &org;
        core.start();
    }
    // The order of the members matters on destruction, which runs backwards: the core goes first
    // while the origin it points to still exists, then the connection closes its file, then the
    // folder is removed.
    QTemporaryDir dir;
    plat::Connection org;
    TraslateCore core;
};

TEST_F(TraslateSqlite, TheSearchIgnoresCaseAndEveryListedTableIsTicked)
{
    EXPECT_EQ(core.tickedTables(), QStringList({ q("T86_CATEGORY"), q("T86_ORD") }));
    // The tick is taken off to show that filter builds the list anew: the table is listed and
    // ticked again once a search matches it.
    core.checkList[0].ticked = false;
    core.filter(q("ord"));
    ASSERT_EQ(core.checkList.size(), 1u);
    EXPECT_TRUE(core.checkList[0].ticked);
    core.filter(q("CATEG"));
    EXPECT_EQ(core.tickedTables(), QStringList({ q("T86_CATEGORY") }));
    core.filter({});
    EXPECT_EQ(core.checkList.size(), 2u);
    // The ordered list decides the order of generation and, on loading, the ticks.
    core.tickOrdered({ q("T86_ORD") });
    EXPECT_EQ(core.tickedTables(), QStringList({ q("T86_ORD") }));
    core.tickAll(true);
    // The tables of the ordered list come first and the other ticked ones follow. Without tickAll
    // just before, T86_ORD would be the only ticked table.
    EXPECT_EQ(
        core.generationOrder({ q("T86_ORD") }), QStringList({ q("T86_ORD"), q("T86_CATEGORY") }));
}

TEST_F(TraslateSqlite, GenerationLogsFiveLinesAndConstraintsStartEmpty)
{
    ASSERT_TRUE(core.setDriver(q("PG")));
    QStringList log;
    core.onLog = [&](const QString& l) { log << l; };
    TraslatePhase phase;
    phase.NOMEFASE = q("F1");
    phase.FORMATO = 1;
    // A rule is written as table;field. This one accounts for the one sequence and the one trigger
    // in the log.
    phase.Ladd = q("T86_CATEGORY;ID\n");
    phase.Script = q("-- manual");
    core.generate(phase, { q("T86_CATEGORY"), q("T86_ORD") });
    // The counts follow from the origin: two tables, one rule, no unique index besides the keys,
    // and T86_IX_NOME as the one plain index.
    EXPECT_EQ(log,
        QStringList({ q("Create n.2 tabelle in phase:F1"), q("Create n.1 sequenze in phase:F1"),
            q("Creati n.1 trigger in phase:F1"), q("Creati n.0 indici unici in phase:F1"),
            q("Creati n.1 indici in phase:F1") }));
    EXPECT_EQ(core.out.table.last(), q("-- manual"));
    // The origin's plain names go unquoted: PostgreSQL finds them by the origin's name.
    EXPECT_TRUE(core.out.index.join(u'\n').contains(q("(NOME)")));
    EXPECT_EQ(core.out.tableDrop,
        QStringList({ q("DROP TABLE T86_CATEGORY"), q("GO"), q("DROP TABLE T86_ORD"), q("GO") }));
    // The pairs: each created table, as the destination's catalogue holds it, with the
    // origin table it comes from.
    ASSERT_EQ(core.createdPairs.size(), 2u);
    // PostgreSQL folds unquoted names to lower case, so the table created as T86_ORD is found in
    // its catalogue as t86_ord.
    EXPECT_EQ(core.createdPairs[1], std::make_pair(q("T86_ORD"), q("t86_ord")));

    // An exclusion wins over a rule; the key option makes rules of one-field integer keys.
    phase.LEsclude = q("T86_CATEGORY\n");
    // The rule for this table is still in Ladd here, so the empty result is the work of the
    // exclusion.
    EXPECT_EQ(core.autoIncRules(phase, {}, { q("T86_CATEGORY") }), QStringList());
    phase.LEsclude.clear();
    phase.Ladd.clear();
    phase.SEQUENZEON = true;
    // With the exclusion and the written rules cleared, both rules come from the option and the
    // primary keys of the origin.
    EXPECT_EQ(core.autoIncRules(phase, {}, { q("T86_CATEGORY"), q("T86_ORD") }),
        QStringList({ q("T86_CATEGORY;ID"), q("T86_ORD;ID") }));

    // The constraint editors start empty at each generation.
    core.out.constraints << q("old");
    phase.ConstrainsON = true;
    core.generate(phase, { q("T86_ORD") });
    EXPECT_FALSE(core.out.constraints.contains(q("old")));
}

TEST_F(TraslateSqlite, AFailingStatementMakesAFailedRunAndStopsTheLaterSteps)
{
    ASSERT_TRUE(core.setDriver(q("SQLite")));
    TraslatePhase phase;
    phase.FORMATO = 1;
    phase.Ladd = q("T86_CATEGORY;ID\n");
    core.generate(phase, core.tickedTables());
    // Prepending works backwards: the marker goes in first and the broken statement before it, so
    // the script starts with a statement of its own that fails and the generated ones follow
    // intact.
    core.out.table.prepend(q("GO"));
    core.out.table.prepend(q("CREATE TABLE broken ("));
    plat::Connection dest;
    dest.setDriverName(q("SQLite"));
    dest.setParamValue(q("Database"), dir.filePath(q("dest.db")));
    dest.Open();
    int asked = 0;
    // The callback receives the errors of a step and its answer decides whether the run goes on.
    // False ends it after step 1, which still counts as run.
    TraslateRunReport r = core.runInDestination(dest, [&](const std::vector<TraslateRunError>& e) {
        ++asked;
        EXPECT_EQ(e.size(), 1u);
        return false;
    });
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(r.completed);
    EXPECT_EQ(r.stepsRun, 1);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0].step, 1);
    // Step 1 committed what did run; no index was made.
    const QStringList tables = dest.GetTableNames({}, {}, {});
    EXPECT_TRUE(tables.contains(q("T86_CATEGORY")));
    // SQLite names its internal indexes with the sqlite_ prefix, so the filter leaves those made
    // by a CREATE INDEX. None is there because indexes belong to a later step.
    EXPECT_TRUE(dest.queryRows(q("SELECT name FROM sqlite_master WHERE type = 'index' AND name "
                                 "NOT LIKE 'sqlite_%'"))
                    .isEmpty());

    // Going on after the errors runs every step.
    QFile::remove(dir.filePath(q("dest2.db")));
    plat::Connection dest2;
    dest2.setDriverName(q("SQLite"));
    dest2.setParamValue(q("Database"), dir.filePath(q("dest2.db")));
    dest2.Open();
    r = core.runInDestination(dest2, [](const std::vector<TraslateRunError>&) { return true; });
    // A run continued over errors still counts as completed; wentOnAfterErrors is what tells it
    // from a run without them.
    EXPECT_TRUE(r.completed);
    EXPECT_TRUE(r.wentOnAfterErrors);
    EXPECT_EQ(r.stepsRun, 4);
    // The insert leaves ID out, so a value above 0 shows that the destination numbers the key by
    // itself. A null would read as 0.
    dest2.ExecSQL(q("INSERT INTO T86_CATEGORY (NOME) VALUES ('a')"));
    EXPECT_GT(dest2.ExecSQLScalar(q("SELECT ID FROM T86_CATEGORY")).toInt(), 0);
}

} // namespace

} // namespace traslatetest
