// The query editor's runs without a window: the split of a text into pieces, the variables
// put in, the script blocks, the record-limit rewrite per origin kind, the arrangement of
// the result windows, the query variables of the project, the recent-run list, and the run
// of a text piece by piece on SQLite and the test servers, its rows read back.

#include "query/core/QueryRunPlan.h"
#include "common/TestFiles.h"
#include "common/TestSupport.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/Error.h"
#include "platform/ui/ScriptedUi.h"
#include "project/core/TImportManager.h"
#include "query/QueryTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace queryrunplantest {

using querytest::rowsOf;
using querytest::Server;
using testsupport::q;

namespace {

plat::SqlSyntax syntaxOf(const char* driver)
{
    return plat::sqlSyntaxOf(QString::fromLatin1(driver));
}

// Collects the pieces as typed, with variable markers still in them; textsOf gives what is sent
// after the values are put in.
QStringList typedOf(const queryrun::RunPlan& plan)
{
    QStringList out;
    for (const queryrun::Piece& p : plan.pieces)
        out << p.typed;
    return out;
}

QStringList textsOf(const queryrun::RunPlan& plan)
{
    QStringList out;
    for (const queryrun::Piece& p : plan.pieces)
        out << p.text;
    return out;
}

} // namespace

// ---- Several statements or one ----

TEST(QueryRunPlan, MultiStatementUnlessARoutineWithoutATerminatorOfItsOwn)
{
    // Without a syntax the answer rests on the text alone. A ";" normally separates statements,
    // but in a routine's body it doesn't, so CREATE, ALTER and CREATE OR ALTER of a trigger,
    // procedure or function count as one. SET TERM, DELIMITER or a GO line of its own overrules
    // that, because the script then says where the routine ends. GO inside a literal or as the
    // start of GOODS is no separator.
    const struct {
        const char* text;
        bool multi;
    } cases[] = {
        { "SELECT 1 FROM A", false },
        { "SELECT 1 FROM A; SELECT 2 FROM B", true },
        { "UPDATE T SET X=1; SELECT * FROM T", true },
        { "CREATE TRIGGER TR FOR T BEFORE INSERT AS BEGIN NEW.A = 1; NEW.B = 2; END", false },
        { "CREATE OR ALTER PROCEDURE P AS BEGIN X = 1; END", false },
        { "ALTER FUNCTION F() RETURNS INT AS BEGIN RETURN 1; END", false },
        // Any case and any blanks name the routine (a lower-case trigger body was cut).
        { "create  or\nalter trigger tr for t as begin new.a = 1; end", false },
        { "alter procedure p as begin x = 1; end", false },
        // A word that only begins like one of them is no routine.
        { "CREATE TRIGGERS_LOG (A INT); SELECT 1", true },
        // A script with its own terminator keeps the routine whole and is split.
        { "SET TERM ^ ;\nCREATE TRIGGER TR FOR T AS BEGIN NEW.A = 1; END^\nSET TERM ; ^", true },
        { "DELIMITER //\nCREATE PROCEDURE P() BEGIN SELECT 1; END //\nDELIMITER ;", true },
        { "SELECT 1\nGO\nSELECT 2", true },
        { "CREATE PROCEDURE P AS BEGIN SELECT 1; END\nGO\nEXEC P", true },
        { "SELECT 'GO'\nFROM GOODS", false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(queryrun::IsMultiStatement(q(c.text)), c.multi) << c.text;
    // SQLite's splitter keeps a trigger body whole: a trigger and what follows it are split.
    const QString trigger = q("CREATE TRIGGER TR AFTER INSERT ON T BEGIN UPDATE T SET A = 1; "
                              "END; INSERT INTO T VALUES (1)");
    EXPECT_TRUE(queryrun::IsMultiStatement(trigger, syntaxOf("SQLite")));
    // Firebird needs SET TERM for this; without it the text is one routine, trailing INSERT and
    // all.
    EXPECT_FALSE(queryrun::IsMultiStatement(trigger, syntaxOf("FB")));
    EXPECT_FALSE(queryrun::IsMultiStatement(q("SELECT 1"), syntaxOf("SQLite")));
}

TEST(QueryRunPlan, PiecesComeFromTheScriptSplitterAndShortOnesAreLeftOut)
{
    // Each case gives the pieces kept, how many were left out as too short, and which of them
    // return rows. Empty pieces between separators are dropped without being counted: ";;; X ;"
    // adds one to skipped, for the X. In "a; bb;ccc ; dddd" even four characters are too few,
    // while COMMIT with six runs.
    const struct {
        const char* driver;
        const char* text;
        QStringList typed;
        int skipped;
        std::vector<bool> selects;
    } cases[] = {
        { "SQLite", "SELECT 1 FROM A; SELECT 2 FROM B",
            { q("SELECT 1 FROM A"), q("SELECT 2 FROM B") }, 0, { true, true } },
        // Runs of ";" count as one; the short piece "X" and the empty ones go.
        { "PG", "INSERT INTO T VALUES (1);;; X ; SELECT * FROM T;",
            { q("INSERT INTO T VALUES (1)"), q("SELECT * FROM T") }, 1, { false, true } },
        // ";" inside a literal, a quoted name and a comment stays text.
        { "PG", "INSERT INTO T VALUES ('a;b'); SELECT \"x;y\" FROM T -- c;d\n; COMMIT",
            { q("INSERT INTO T VALUES ('a;b')"), q("SELECT \"x;y\" FROM T -- c;d"), q("COMMIT") },
            0, { false, true, false } },
        // A dollar body keeps its ";".
        { "PG", "DO $$ BEGIN PERFORM 1; PERFORM 2; END $$; SELECT 1",
            { q("DO $$ BEGIN PERFORM 1; PERFORM 2; END $$"), q("SELECT 1") }, 0, { false, true } },
        // Firebird's SET TERM is read and never sent.
        { "FB",
            "SET TERM ^ ;\nCREATE TRIGGER TR FOR T BEFORE INSERT AS BEGIN NEW.A = 1; END^\n"
            "SET TERM ; ^\nINSERT INTO T VALUES (2);",
            { q("CREATE TRIGGER TR FOR T BEFORE INSERT AS BEGIN NEW.A = 1; END"),
                q("INSERT INTO T VALUES (2)") },
            0, { false, false } },
        { "MySQL",
            "DELIMITER //\nCREATE PROCEDURE P() BEGIN SELECT 1; END //\nDELIMITER ;\nCALL P();",
            { q("CREATE PROCEDURE P() BEGIN SELECT 1; END"), q("CALL P()") }, 0, { false, false } },
        // Only pieces that return rows get a window: an INSERT ... SELECT does not.
        { "SQLite", "INSERT INTO T SELECT * FROM U; WITH c AS (SELECT 1 AS A) SELECT A FROM c",
            { q("INSERT INTO T SELECT * FROM U"), q("WITH c AS (SELECT 1 AS A) SELECT A FROM c") },
            0, { false, true } },
        // Nothing long enough: nothing runs.
        { "SQLite", "a; bb;ccc ; dddd", {}, 4, {} },
        // One statement: the whole text, its ";" and all, as one piece.
        { "FB", "CREATE PROCEDURE P AS BEGIN X = 1; END",
            { q("CREATE PROCEDURE P AS BEGIN X = 1; END") }, 0, { false } },
        { "SQLite", "  ", {}, 0, {} },
        // MS SQL batches: a "GO" line ends a statement; around a routine only those lines do.
        { "MSSQL", "SELECT 1 FROM A\nGO\nSELECT 2 FROM B; SELECT 3 FROM C\ngo\n",
            { q("SELECT 1 FROM A"), q("SELECT 2 FROM B"), q("SELECT 3 FROM C") }, 0,
            { true, true, true } },
        { "MSSQL", "CREATE PROCEDURE P AS BEGIN SELECT 1; SELECT 2; END\nGO\nEXEC P;\nGO",
            { q("CREATE PROCEDURE P AS BEGIN SELECT 1; SELECT 2; END"), q("EXEC P") }, 0,
            { false, false } },
    };
    for (const auto& c : cases) {
        const queryrun::RunPlan plan = queryrun::PlanRun(q(c.text), syntaxOf(c.driver), {});
        EXPECT_EQ(typedOf(plan), c.typed) << c.text;
        EXPECT_EQ(plan.skipped, c.skipped) << c.text;
        std::vector<bool> selects;
        for (const queryrun::Piece& p : plan.pieces)
            selects.push_back(p.select);
        EXPECT_EQ(selects, c.selects) << c.text;
        // The index counts the pieces kept, not those typed: after the dropped "X" the SELECT is
        // still number 1. Results and windows can therefore use it as a position.
        for (size_t i = 0; i < plan.pieces.size(); ++i)
            EXPECT_EQ(plan.pieces[i].index, int(i)) << c.text;
    }
    const queryrun::RunPlan two
        = queryrun::PlanRun(q("SELECT 1 FROM A;\n\nSELECT 2 FROM B"), syntaxOf("SQLite"), {});
    // Windows are tiled only when at least two pieces return rows; the UPDATE with one SELECT
    // below doesn't ask for it.
    EXPECT_TRUE(two.TileAfterRun());
    ASSERT_EQ(two.pieces.size(), 2u);
    EXPECT_EQ(two.pieces[1].line, 3);
    EXPECT_FALSE(queryrun::PlanRun(q("UPDATE T SET X=1; SELECT * FROM T"), syntaxOf("SQLite"), {})
                     .TileAfterRun());
}

// ---- Variables ----

TEST(QueryRunPlan, VariablesArePutInOncePerMarkerOfTheTypedText)
{
    // Project variables are searched by their whole name, brackets included if it has them. Query
    // variables are named bare, and the text marks them as <NAME>.
    TImportManager project;
    project.AddVarSost(q("[CODE]=12;code of the branch"));
    project.AddVarSost(q("[ZONE]=Nord"));
    project.AddVarSost(q("SAME=SAME"));
    // Entries are split at the first "=". The one without a name is dropped and the one without a
    // value is kept, so five entries give four variables.
    const queryrun::Variables v = queryrun::VariablesOf(
        { q("K=<K>"), q("T=ORDERS"), q("LOOP=<T> and [ZONE]"), q("=no key"), q("EMPTY=") },
        &project);
    ASSERT_EQ(v.query.size(), 4);
    // The text is gone through once and values are never read again. LOOP puts in "<T> and [ZONE]"
    // and both markers stay as they are, which is also why K, whose value is its own marker, can't
    // loop for ever. A marker nobody defined is left standing.
    const struct {
        const char* text;
        const char* out;
    } cases[] = {
        // A value holding its own marker is put in once, and the run goes on.
        { "SELECT '<K>' FROM <T>", "SELECT '<K>' FROM ORDERS" },
        // The project variable puts in its value up to the first ";".
        { "SELECT * FROM <T> WHERE BRANCH = [CODE]", "SELECT * FROM ORDERS WHERE BRANCH = 12" },
        // A value put in is never searched again, for any variable.
        { "SELECT '<LOOP>'", "SELECT '<T> and [ZONE]'" },
        { "<T><T>[ZONE][CODE]", "ORDERSORDERSNord12" },
        // Case counts; a name standing inside a longer name is not that name.
        { "select <t>, SAMEX, [ZONE]", "select <t>, SAMEX, Nord" },
        { "x = '<EMPTY>'", "x = ''" },
        { "<UNKNOWN>", "<UNKNOWN>" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(queryrun::ReplaceVariables(q(c.text), v).toStdString(), std::string(c.out))
            << c.text;
    // With no project at all there are simply no project variables.
    EXPECT_TRUE(queryrun::VariablesOf({}, nullptr).project.empty());
}

// The text is split with its markers still in place and the values go in afterwards, so a ";"
// brought in by a value can't cut a statement in two. A value that would change the number of
// statements makes the plan refuse everything rather than run part of it.
TEST(QueryRunPlan, AValueHoldingASemicolonDoesNotCutTheStatement)
{
    queryrun::Variables v;
    // Inside the quotes this gives 'x'); DROP TABLE T; --', so the literal ends early and a second
    // statement begins.
    v.query.append({ q("NOTE"), q("x'); DROP TABLE T; --") });
    v.project.emplace(q("[CODE]"), q("12;code of the branch"));
    const queryrun::RunPlan plan = queryrun::PlanRun(
        q("INSERT INTO T VALUES ('<NOTE>', [CODE]); SELECT * FROM T WHERE C = [CODE]"),
        syntaxOf("PG"), v);
    // The plan still says the typed text held several statements, though none of them will run.
    EXPECT_TRUE(plan.multi);
    EXPECT_EQ(textsOf(queryrun::PlanRun(
                  q("INSERT INTO T VALUES ('a;b', [CODE]); SELECT * FROM T WHERE C = [CODE]"),
                  syntaxOf("PG"), v)),
        (QStringList { q("INSERT INTO T VALUES ('a;b', 12)"), q("SELECT * FROM T WHERE C = 12") }));
    // The value closes the literal and adds a statement: nothing runs, and the refusal names
    // the variable.
    EXPECT_TRUE(plan.pieces.empty());
    EXPECT_TRUE(plan.refused.contains(q("<NOTE>"))) << plan.refused.toStdString();
    // The short test looks at the text that runs: a variable may stand for a statement.
    queryrun::Variables whole;
    // As typed, <Q> is three characters and would be left out as too short; the 15 characters it
    // stands for are not.
    whole.query.append({ q("Q"), q("SELECT 1 FROM T") });
    EXPECT_EQ(textsOf(queryrun::PlanRun(q("<Q>; <Q>"), syntaxOf("SQLite"), whole)),
        (QStringList { q("SELECT 1 FROM T"), q("SELECT 1 FROM T") }));
    // A single statement gets its variables too.
    EXPECT_EQ(textsOf(queryrun::PlanRun(q("SELECT [CODE]"), syntaxOf("SQLite"), v)),
        QStringList { q("SELECT 12") });
}

// ---- Script blocks ----

TEST(QueryRunPlan, ScriptBlocksRunInOrderAndTheLeftOutOnesAreLogged)
{
    using A = queryrun::ScriptBlock::Action;
    // Five blocks, one for each case: two to run, one holding exeq_commit, an empty one, and a
    // last one never closed. The "outside" line stands between two blocks and belongs to neither.
    const QString text = q("<SCRIPT>\nINSERT INTO T VALUES (1);\n</SCRIPT>\n\n<SCRIPT>\n"
                           "UPDATE T SET A = 2\n</SCRIPT>\n<SCRIPT>\nexeq_commit\n</SCRIPT>\n"
                           "outside\n<SCRIPT></SCRIPT>\n<SCRIPT>\nDELETE FROM T\n");
    const std::vector<queryrun::ScriptBlock> blocks = queryrun::ScriptBlocks(text);
    ASSERT_EQ(blocks.size(), 5u);
    const struct {
        A action;
        int line;
        const char* text;
    } expected[] = {
        { A::Run, 2, "INSERT INTO T VALUES (1);" },
        { A::Run, 6, "UPDATE T SET A = 2" },
        { A::SkippedCommit, 9, "exeq_commit" },
        { A::Empty, 1, "" },
        { A::Unclosed, 14, "DELETE FROM T\n" },
    };
    for (size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(blocks[i].index, int(i));
        EXPECT_EQ(blocks[i].action, expected[i].action) << i;
        EXPECT_EQ(blocks[i].line, expected[i].line) << i;
        EXPECT_EQ(blocks[i].text, q(expected[i].text)) << i;
    }
    QStringList ran;
    QStringList log;
    // Returns how many blocks ran. The callback sees those alone, and the log names the blocks
    // left out for a reason; the empty block appears in neither.
    EXPECT_EQ(queryrun::RunScriptBlocks(
                  text, [&](const queryrun::ScriptBlock& b) { ran << b.text; },
                  [&](const QString& line) { log << line; }),
        2);
    EXPECT_EQ(ran, (QStringList { q("INSERT INTO T VALUES (1);"), q("UPDATE T SET A = 2") }));
    // The log numbers blocks from 1, so the block with index 2 is "script 3". It quotes the
    // block's text so the user can find it.
    EXPECT_EQ(log,
        (QStringList { q("Blocco script 3 (riga 9, \"exeq_commit\") non eseguito: contiene "
                         "exeq_commit"),
            q("Blocco script 5 (riga 14, \"DELETE FROM T\") non eseguito: manca </SCRIPT>") }));

    // Lines before the first tag belong to the first block; a failing block ends the run.
    const QString lead = q("SELECT 1\n</SCRIPT>\n<SCRIPT>\nSELECT 2\n</SCRIPT>");
    EXPECT_TRUE(queryrun::HasScriptBlocks(lead));
    ran.clear();
    // The executor's exception passes straight through to the caller, and "SELECT 2" is never
    // reached.
    EXPECT_THROW(queryrun::RunScriptBlocks(lead,
                     [&](const queryrun::ScriptBlock& b) {
                         ran << b.text;
                         throw std::runtime_error("bad");
                     }),
        std::runtime_error);
    EXPECT_EQ(ran, QStringList { q("SELECT 1") });
    // The tag counts in upper case only, so a lower-case one in a literal doesn't turn a query
    // into a script.
    EXPECT_FALSE(queryrun::HasScriptBlocks(q("SELECT '<script>'")));
}

// ---- Record limits ----

TEST(QueryRunPlan, LimitClausePerOriginKind)
{
    // DISTINCT, WHERE and ORDER BY are all present because each dialect puts its limit at a
    // different place among them.
    const QString sql = q("SELECT DISTINCT A FROM T WHERE B = 1 ORDER BY A");
    // The caption of the importer's driver picks the dialect, unless the query runs in local SQL.
    // LIMIT goes at the end, FIRST before DISTINCT, TOP after it. For Oracle the limit joins the
    // WHERE, and the user's condition is bracketed first so that an OR in it could not escape the
    // added AND. FieldsOnly uses a condition that never holds, so the columns come back without
    // rows.
    const struct {
        const char* caption;
        bool local;
        int tag;
        const char* out;
    } cases[] = {
        { "PostgreSQL Native", false, queryrun::First20,
            "SELECT DISTINCT A FROM T WHERE B = 1 ORDER BY A LIMIT 20" },
        { "MYSQL Native", false, queryrun::First100,
            "SELECT DISTINCT A FROM T WHERE B = 1 ORDER BY A LIMIT 100" },
        { "SQLLite Native", false, queryrun::First20,
            "SELECT DISTINCT A FROM T WHERE B = 1 ORDER BY A LIMIT 20" },
        { "Firebird Native", false, queryrun::First20,
            "SELECT FIRST 20 DISTINCT A FROM T WHERE B = 1 ORDER BY A" },
        { "MS SQLSERVER Native", false, queryrun::First100,
            "SELECT DISTINCT TOP 100 A FROM T WHERE B = 1 ORDER BY A" },
        { "Oracle Native", false, queryrun::First20,
            "SELECT DISTINCT A FROM T WHERE (B = 1) AND (ROWNUM <=20) ORDER BY A" },
        // Local SQL runs on SQLite, whatever the origin speaks.
        { "Firebird Native", true, queryrun::First20,
            "SELECT DISTINCT A FROM T WHERE B = 1 ORDER BY A LIMIT 20" },
        { "CSV,TXT", true, queryrun::First100,
            "SELECT DISTINCT A FROM T WHERE B = 1 ORDER BY A LIMIT 100" },
        // A kind that cannot limit leaves the text.
        { "CSV,TXT", false, queryrun::First20, "SELECT DISTINCT A FROM T WHERE B = 1 ORDER BY A" },
        { "PostgreSQL Native", false, queryrun::AllRecords,
            "SELECT DISTINCT A FROM T WHERE B = 1 ORDER BY A" },
        { "Oracle Native", false, queryrun::FieldsOnly,
            "SELECT DISTINCT A FROM T WHERE (1 = -1) AND (B = 1) ORDER BY A" },
    };
    for (const auto& c : cases) {
        // A new importer for each case, so no driver setting carries over.
        TImporter imp;
        imp.TipoDriver = q(c.caption);
        EXPECT_EQ(
            queryrun::LimitedText(sql, c.tag, &imp, c.local).toStdString(), std::string(c.out))
            << c.caption << " " << c.tag;
    }
    // A CSV origin can't limit by itself but can through local SQL, so the flag decides as much as
    // the kind does.
    const struct {
        const char* caption;
        bool local;
        bool can;
    } enabling[] = {
        { "Oracle Native", false, true },
        { "MYSQL Native", false, true },
        { "CSV,TXT", false, false },
        { "CSV,TXT", true, true },
        { "ODBC", false, false },
    };
    for (const auto& c : enabling) {
        TImporter imp;
        imp.TipoDriver = q(c.caption);
        EXPECT_EQ(queryrun::CanLimit(&imp, c.local), c.can) << c.caption;
    }
    // No importer means no limit is offered; the pointer may be null.
    EXPECT_FALSE(queryrun::CanLimit(nullptr, false));
    // Leading blanks and letter case don't matter, but the text must start as a SELECT.
    EXPECT_TRUE(queryrun::LimitMenuOpens(q("  select a from t")));
    EXPECT_FALSE(queryrun::LimitMenuOpens(q("UPDATE T SET A = 1")));
}

// ---- Result windows ----

TEST(QueryRunPlan, ResultWindowsArrangedInsideTheClientArea)
{
    // Tile sets full-height columns side by side, 900 / 3 = 300 wide. Cascate stacks full-width
    // rows, 600 / 2 = 300 high. TileCascate uses a grid: four windows make two by two, each 450 x
    // 300.
    const QSize client(900, 600);
    EXPECT_EQ(queryrun::ArrangeChildren(queryrun::Tile, 3, client),
        (std::vector<QRect> {
            QRect(0, 0, 300, 600), QRect(300, 0, 300, 600), QRect(600, 0, 300, 600) }));
    EXPECT_EQ(queryrun::ArrangeChildren(queryrun::Cascate, 2, client),
        (std::vector<QRect> { QRect(0, 0, 900, 300), QRect(0, 300, 900, 300) }));
    EXPECT_EQ(queryrun::ArrangeChildren(queryrun::TileCascate, 4, client),
        (std::vector<QRect> { QRect(0, 0, 450, 300), QRect(450, 0, 450, 300),
            QRect(0, 300, 450, 300), QRect(450, 300, 450, 300) }));
    // Five windows: 2 columns and rows enough, the fifth inside the area.
    const std::vector<QRect> five = queryrun::ArrangeChildren(queryrun::TileCascate, 5, client);
    ASSERT_EQ(five.size(), 5u);
    for (const QRect& r : five)
        EXPECT_TRUE(QRect(QPoint(0, 0), client).contains(r)) << r.x() << "," << r.y();
    // Five windows in two columns need three rows of 600 / 3 = 200. The fifth starts the third
    // row, at y = 400, and the place beside it stays empty.
    EXPECT_EQ(five[4], QRect(0, 400, 450, 200));
    // One window needs no arranging, and CloseAll places nothing, so both give an empty list.
    EXPECT_TRUE(queryrun::ArrangeChildren(queryrun::Tile, 1, client).empty());
    EXPECT_TRUE(queryrun::ArrangeChildren(queryrun::CloseAll, 3, client).empty());
}

// ---- Query variables of the project ----

TEST(QueryRunPlan, QueryVariablesKeptInTheProjectAndMergedFromTheReplacementDialog)
{
    TImportManager project;
    EXPECT_TRUE(queryrun::LoadVariables(project).isEmpty());
    // Set to saved first, so that the change to modified can only come from SaveVariables.
    project.SetStato(spSaved);
    queryrun::SaveVariables(project, { q("DAL=2024-01-01"), q("T=ORDERS") });
    EXPECT_EQ(project.GetStato(), spModified);
    EXPECT_EQ(
        queryrun::LoadVariables(project), (QStringList { q("DAL=2024-01-01"), q("T=ORDERS") }));

    // DAL already has a value, which a merge must not overwrite.
    QStringList grid = { q("DAL=2024-01-01") };
    // Angle brackets are taken off the names, and only the first "=" splits: "B>=1=2" becomes B
    // with the value "1=2". DAL is known and "=v" has no name, so two entries are added. Merging A
    // again adds none and keeps tab_a.
    EXPECT_EQ(
        queryrun::MergeUpdateVar(grid, { q("<DAL>=x"), q("<A>=tab_a"), q("B>=1=2"), q("=v") }), 2);
    EXPECT_EQ(grid, (QStringList { q("DAL=2024-01-01"), q("A=tab_a"), q("B=1=2") }));
    EXPECT_EQ(queryrun::MergeUpdateVar(grid, { q("<A>=other") }), 0);
}

// ---- Recent runs ----

TEST(QueryRunPlan, RecentRunsKeepTheTypedTextForTheUserAlone)
{
    // Points the user folder at a place of the test's own, so the real list of recent runs is
    // neither read nor changed.
    testsupport::ScopedFolders folders;
    const QString file = queryrun::RecentRunsFile();
    EXPECT_EQ(file, folders.user() + q("/qlist.ini"));
    EXPECT_TRUE(queryrun::RecentRuns(file).isEmpty());
    // Mixes CRLF, bare LF and ";" both inside and outside a literal, as each of them needs care in
    // a one-line entry.
    const QString multi = q("SELECT * FROM <T>\r\nWHERE A = ';';\nSELECT 2");
    queryrun::AddRecentRun(q("SELECT 1"), file);
    queryrun::AddRecentRun(multi, file);
    // Running the same text again moves it to the front instead of listing it twice. The blank
    // text that follows is not recorded.
    queryrun::AddRecentRun(q("SELECT 1"), file);
    queryrun::AddRecentRun(q("   "), file);
    // The newest run comes first, and CRLF comes back as a plain LF.
    EXPECT_EQ(queryrun::RecentRuns(file),
        (QStringList { q("SELECT 1"), q("SELECT * FROM <T>\nWHERE A = ';';\nSELECT 2") }));
    // The typed queries may hold private data, so the owner alone may read or write the file.
    const QFileDevice::Permissions mode = QFile::permissions(file);
    EXPECT_TRUE(mode.testFlag(QFileDevice::ReadOwner) && mode.testFlag(QFileDevice::WriteOwner));
    EXPECT_FALSE(mode
        & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
            | QFileDevice::WriteOther));
    // The recent-files list's own format: key 1 the least recent, fields ended by ";".
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString body = QString::fromUtf8(f.readAll());
    // A line break is stored as \x03 and a ";" as \x02, because an entry takes one line and ";"
    // ends its fields. Without that the text would break off at its first ";".
    EXPECT_TRUE(
        body.contains(q("1=SELECT * FROM <T>\x03WHERE A = '\x02'\x02\x03SELECT 2; ; ; ; ;")))
        << body.toStdString();
    EXPECT_TRUE(body.contains(q("2=SELECT 1; ; ; ; ;")));
    f.close();
    // The two earlier entries and the first of these fall out of the list. What stays runs from 44
    // down to 5, which is 40 runs.
    for (int i = 0; i < 45; ++i)
        queryrun::AddRecentRun(q("SELECT %1").arg(i), file);
    const QStringList all = queryrun::RecentRuns(file);
    ASSERT_EQ(all.size(), queryrun::kRecentRuns);
    EXPECT_EQ(all.first(), q("SELECT 44"));
    EXPECT_EQ(all.last(), q("SELECT 5"));
}

// ---- Runs on the databases ----

const auto& kServers = querytest::kAllServers;

// Gives each test an open connection and an empty two-column table of its own. The folder is
// declared before the connection, so it is destroyed after it and a database file inside stays in
// place until the connection is gone.
class QueryRunOnServer : public ::testing::TestWithParam<Server> {
protected:
    void SetUp() override
    {
        const Server& s = GetParam();
        if (!querytest::openServer(s, conn, dir.path())) {
            SKIP_OR_FAIL_WITHOUT(std::optional<int>(), s.server);
        }
        syntax = plat::sqlSyntaxOf(conn.DriverName());
        // The name is written without quotes in these tests, so it is folded at once to the case
        // the server would give it. The random number keeps runs on a shared server apart.
        table = plat::foldIdentifierCase(syntax,
            q("R81_runs_") + QString::number(QRandomGenerator::global()->bounded(100000, 999999)));
        conn.ExecSQL(q("CREATE TABLE %1 (ID INTEGER, NOTE VARCHAR(40))").arg(table));
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp stopped early, before there was a connection or a table
        // name.
        if (conn.Connected() && !table.isEmpty())
            conn.ExecSQL(q("DROP TABLE %1").arg(table));
    }
    // Puts the table name in for $T before the text reaches the code under test. Markers such as
    // <T> are left alone for the run plan to fill.
    QString t(const char* text) const { return q(text).replace(q("$T"), table); }

    QTemporaryDir dir;
    plat::Connection conn;
    plat::SqlSyntax syntax;
    QString table;
};

// The whole path with real rows: plan, variables, execution in order, and the rows of each SELECT
// kept after later pieces have run.
TEST_P(QueryRunOnServer, PiecesRunInOrderAndEachSelectKeepsItsRows)
{
    queryrun::Variables v;
    v.query.append({ q("T"), table });
    v.project.emplace(q("[CODE]"), q("12;code of the branch"));
    // The first note holds a ";" in a literal, the second a marker in one, which is replaced there
    // too. [CODE] gives 12, cut at its first ";". The doubled ";;" after the UPDATE adds no piece,
    // so there are five.
    const QString text = t("INSERT INTO <T> VALUES (1, 'a;b');\n"
                           "INSERT INTO <T> VALUES ([CODE], '<T>');\n"
                           "SELECT ID, NOTE FROM <T> ORDER BY ID;\n"
                           "UPDATE <T> SET NOTE = 'x' WHERE ID = 1;;\n"
                           "SELECT COUNT(*) FROM <T> WHERE NOTE = 'x';");
    queryrun::RunSequence run(
        queryrun::PlanRun(text, syntax, v), queryrun::ConnectionExecutor(conn));
    ASSERT_EQ(run.Plan().pieces.size(), 5u);
    EXPECT_TRUE(run.Plan().TileAfterRun());
    int seen = 0;
    run.RunAll([&](const queryrun::PieceResult& r) {
        EXPECT_TRUE(r.ok) << r.text.toStdString() << ": " << r.error.toStdString();
        ++seen;
    });
    EXPECT_EQ(seen, 5);
    EXPECT_FALSE(run.Failed());
    EXPECT_FALSE(run.Stopped());
    const auto& results = run.Results();
    ASSERT_EQ(results.size(), 5u);
    // An INSERT leaves no row set, so the pointer has to be tested before it is used.
    EXPECT_FALSE(results[0].rows);
    // A result carries the text that was sent, with the variables already filled in.
    EXPECT_EQ(results[2].text, q("SELECT ID, NOTE FROM %1 ORDER BY ID").arg(table));
    ASSERT_TRUE(results[2].rows);
    // Row 1 still reads "a;b" though the UPDATE that follows changed it to "x": the rows are a
    // copy taken when the SELECT ran, not a live view.
    EXPECT_EQ(rowsOf(*results[2].rows), (QStringList { q("1|a;b"), q("12|") + table }));
    ASSERT_TRUE(results[4].rows);
    EXPECT_EQ(rowsOf(*results[4].rows), QStringList { q("1") });
    // Read back: the rows the pieces wrote are in the table.
    EXPECT_EQ(conn.ExecSQLScalar(t("SELECT NOTE FROM $T WHERE ID = 1")).toString(), q("x"));
}

// A value is put in as text, and may come from outside (a project variable given on the
// command line): after it is in, each piece still splits into the statements typed, or
// nothing runs. PostgreSQL takes several statements in one call, so there a value that adds
// one would run it.
TEST_P(QueryRunOnServer, AValueNeverAddsAStatement)
{
    // The table the values try to create. Whether it exists after the run shows if an added
    // statement got through.
    const QString made = plat::foldIdentifierCase(syntax, table + q("_made"));
    const QString add = q("0; CREATE TABLE %1 (y integer)").arg(made);
    // Closes the literal it is put into, adds a statement and comments out the quote left over.
    const QString inLiteral = q("x'; CREATE TABLE %1 (y integer); --").arg(made);
    // The expected marker is the one the refusal must name, and zero pieces means nothing may run.
    // A project value is cut at its first ";", so "0; CREATE TABLE ..." becomes a harmless 0 and
    // runs. The value with GO lines has no ";" to be cut at, so it goes in whole and is refused.
    // In the last case the ";" stays inside its literal, which leaves one statement.
    const struct {
        const char* what;
        QString text;
        bool project; // the value is a project variable's ("-p:")
        QString value;
        const char* named;
        int pieces; // when it runs: 0 refused
    } cases[] = {
        { "one statement", t("SELECT ID FROM $T WHERE ID = <V>"), false, add, "<V>", 0 },
        // A project variable puts in its stored value up to the first ";".
        { "one statement, a project variable", t("SELECT ID FROM $T WHERE ID = [V]"), true, add, "",
            1 },
        { "a project variable whose value ends a routine's script",
            t("SELECT ID FROM $T WHERE ID = [V]"), true,
            q("0\nGO\nCREATE TABLE %1 (y integer)").arg(made), "[V]", 0 },
        { "the second of two statements",
            t("INSERT INTO $T VALUES (1, 'a'); DELETE FROM $T WHERE ID = <V>"), false, add, "<V>",
            0 },
        { "a value that leaves its literal", t("SELECT ID FROM $T WHERE NOTE = '<V>'"), false,
            inLiteral, "<V>", 0 },
        { "a value with ; inside its literal", t("SELECT ID FROM $T WHERE NOTE = '<V>'"), false,
            q("a; CREATE TABLE %1 (y integer)").arg(made), "", 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        queryrun::Variables v;
        if (c.project)
            v.project.emplace(q("[V]"), c.value);
        else
            v.query.append({ q("V"), c.value });
        queryrun::RunSequence run(
            queryrun::PlanRun(c.text, syntax, v), queryrun::ConnectionExecutor(conn));
        ASSERT_EQ(int(run.Plan().pieces.size()), c.pieces);
        if (c.pieces == 0)
            EXPECT_TRUE(run.Plan().refused.contains(q(c.named)))
                << run.Plan().refused.toStdString();
        else
            EXPECT_TRUE(run.Plan().refused.isEmpty());
        // A refused plan has no pieces, so running it does nothing and doesn't count as a failure.
        run.RunAll();
        EXPECT_FALSE(run.Failed())
            << (run.Results().empty() ? std::string() : run.Results().back().error.toStdString());
        // Read back: the table the value names was never made.
        bool exists = true;
        // Opening a query on the table is a test that works on every server here: an error means
        // it isn't there. The probe lives inside the block, so it is gone before the DROP below.
        try {
            plat::Query probe(&conn);
            probe.Open(q("SELECT COUNT(*) FROM %1").arg(made));
        } catch (const plat::Error&) {
            exists = false;
        }
        // Removed before the check, so that one failing case doesn't make the next ones fail or
        // leave a table on the server.
        if (exists)
            conn.ExecSQL(q("DROP TABLE %1").arg(made));
        EXPECT_FALSE(exists);
    }
}

TEST_P(QueryRunOnServer, AFailureEndsTheRunAndStopComesBetweenPieces)
{
    // The second piece names a table that doesn't exist; the third would work if it were reached.
    const QString text = t("INSERT INTO $T VALUES (1, 'one'); INSERT INTO R81_NO_SUCH_TABLE "
                           "VALUES (2); INSERT INTO $T VALUES (3, 'three')");
    queryrun::RunSequence failing(
        queryrun::PlanRun(text, syntax, {}), queryrun::ConnectionExecutor(conn));
    failing.RunAll();
    EXPECT_TRUE(failing.Failed());
    // The failed piece gets a result with its error, the third gets none. AtEnd is true all the
    // same, as nothing more will run.
    ASSERT_EQ(failing.Results().size(), 2u);
    EXPECT_TRUE(failing.Results()[0].ok);
    EXPECT_FALSE(failing.Results()[1].ok);
    EXPECT_FALSE(failing.Results()[1].error.isEmpty());
    EXPECT_TRUE(failing.AtEnd());
    // What ran before the failure stays in the table: the run doesn't undo earlier pieces.
    EXPECT_EQ(conn.ExecSQLScalar(t("SELECT COUNT(*) FROM $T")).toInt(), 1);

    queryrun::RunSequence stopped(
        queryrun::PlanRun(
            t("INSERT INTO $T VALUES (4, 'four'); INSERT INTO $T VALUES (5, 'five')"), syntax, {}),
        queryrun::ConnectionExecutor(conn));
    // Stop is called from the callback after the first piece. That piece is complete and keeps its
    // result, and the second never starts.
    stopped.RunAll([&](const queryrun::PieceResult&) { stopped.Stop(); });
    EXPECT_TRUE(stopped.Stopped());
    EXPECT_EQ(stopped.Results().size(), 1u);
    // Row 1 from the failed run and row 4 from the stopped one.
    EXPECT_EQ(conn.ExecSQLScalar(t("SELECT COUNT(*) FROM $T")).toInt(), 2);
}

// A cancellation reaches the sequence as an exception, like an error, but has to be told apart
// from one. The plan and the executor are made by hand, so no database is needed.
TEST(QueryRunPlan, ACancelledPieceEndsTheRunAsStoppedNotFailed)
{
    queryrun::RunPlan plan;
    for (int i = 0; i < 3; ++i) {
        queryrun::Piece piece;
        piece.index = i;
        piece.text = QStringLiteral("piece %1").arg(i);
        plan.pieces.push_back(piece);
    }
    // The executor reports success by setting ok itself; a cancel is thrown out of it.
    queryrun::RunSequence run(plan, [](const queryrun::Piece& piece, queryrun::PieceResult& r) {
        if (piece.index == 1)
            throw plat::CancelledError(QStringLiteral("cancelled"));
        r.ok = true;
    });
    run.RunAll();
    EXPECT_TRUE(run.AtEnd());
    EXPECT_TRUE(run.Stopped());
    EXPECT_FALSE(run.Failed());
    // The cancelled piece has its result too, marked as cancelled, and the third piece has none.
    // Completed counts the first alone.
    ASSERT_EQ(run.Results().size(), 2u);
    EXPECT_TRUE(run.Results()[1].cancelled);
    EXPECT_EQ(run.Completed(), 1);
}

TEST_P(QueryRunOnServer, LimitedTextReturnsTheFirstRowsOrTheFieldsOnly)
{
    const Server& s = GetParam();
    conn.ExecSQL(q("INSERT INTO %1 VALUES (0, 'n')").arg(table));
    // Each pass copies all rows with their IDs shifted by 1, 2, 4, 8 and 16, so one row becomes 32
    // with IDs 0 to 31 and no duplicates. That is more than the 20 of the limit.
    for (int i = 0; i < 5; ++i)
        conn.ExecSQL(q("INSERT INTO %1 SELECT ID + %2, NOTE FROM %1").arg(table).arg(1 << i));
    ASSERT_EQ(conn.ExecSQLScalar(t("SELECT COUNT(*) FROM $T")).toInt(), 32);
    // The driver caption decides the dialect of the limit, so it has to match the server in use. A
    // null server name is SQLite, and what is neither PG nor FB takes the MySQL form.
    const char* caption = s.server == nullptr ? "SQLLite Native"
        : q(s.server) == q("PG")              ? "PostgreSQL Native"
        : q(s.server) == q("FB")              ? "Firebird Native"
                                              : "MYSQL Native";
    TImporter imp;
    imp.TipoDriver = q(caption);
    const QString sql = t("SELECT ID, NOTE FROM $T ORDER BY ID");
    // FieldsOnly must still give a row set with both columns, only without rows, and AllRecords
    // must leave all 32.
    const struct {
        int tag;
        int rows;
    } cases[]
        = { { queryrun::First20, 20 }, { queryrun::FieldsOnly, 0 }, { queryrun::AllRecords, 32 } };
    for (const auto& c : cases) {
        const QString limited = queryrun::LimitedText(sql, c.tag, &imp, false);
        // The rewritten text goes through the planner like typed text, and must come out as one
        // piece the server accepts.
        queryrun::RunSequence run(
            queryrun::PlanRun(limited, syntax, {}), queryrun::ConnectionExecutor(conn));
        run.RunAll();
        ASSERT_EQ(run.Results().size(), 1u) << limited.toStdString();
        const queryrun::PieceResult& r = run.Results()[0];
        ASSERT_TRUE(r.ok) << limited.toStdString() << ": " << r.error.toStdString();
        ASSERT_TRUE(r.rows);
        EXPECT_EQ(r.rows->RecordCount(), c.rows) << limited.toStdString();
        EXPECT_EQ(r.rows->FieldCount(), 2) << limited.toStdString();
    }
}

// Each server has its own way to keep a routine's inner ";" from ending it. The routine changes
// the note to "trig", so reading that back proves it was created whole and ran. The triggers need
// no clean-up of their own, since dropping the table drops them.
TEST_P(QueryRunOnServer, ScriptOfItsOwnTerminatorRunsTheRoutineWhole)
{
    const Server& s = GetParam();
    QString text;
    // Named after the random table, so triggers of different runs don't meet either.
    QString trigger = plat::foldIdentifierCase(syntax, table + q("_tr"));
    if (!s.server) {
        // SQLite needs no terminator of its own: its splitter follows the body to END. $T is
        // filled in by t() first and %1 by arg() after it.
        text = t("CREATE TRIGGER %1 AFTER INSERT ON $T BEGIN UPDATE $T SET NOTE = 'trig' "
                 "WHERE ID = NEW.ID; END;\nINSERT INTO $T VALUES (7, 'typed');")
                   .arg(trigger);
    } else if (q(s.server) == q("FB")) {
        text = t("SET TERM ^ ;\nCREATE TRIGGER %1 FOR $T BEFORE INSERT AS BEGIN NEW.NOTE = "
                 "'trig'; END^\nSET TERM ; ^\nINSERT INTO $T VALUES (7, 'typed');")
                   .arg(trigger);
    } else if (q(s.server) == q("MARIADB")) {
        text = t("DELIMITER //\nCREATE TRIGGER %1 BEFORE INSERT ON $T FOR EACH ROW BEGIN SET "
                 "NEW.NOTE = 'trig'; END //\nDELIMITER ;\nINSERT INTO $T VALUES (7, 'typed');")
                   .arg(trigger);
    } else {
        trigger.clear();
        // PostgreSQL keeps a routine's body in dollar quotes; a DO block runs one here.
        text = t("DO $$ BEGIN INSERT INTO $T VALUES (7, 'a'); UPDATE $T SET NOTE = 'trig' "
                 "WHERE ID = 7; END $$;\nSELECT NOTE FROM $T;");
    }
    const queryrun::RunPlan plan = queryrun::PlanRun(text, syntax, {});
    EXPECT_TRUE(plan.multi);
    // The routine and the statement after it. A body cut at its inner ";" would give more, and a
    // SET TERM or DELIMITER line counted as a piece would too.
    ASSERT_EQ(plan.pieces.size(), 2u) << text.toStdString();
    queryrun::RunSequence run(plan, queryrun::ConnectionExecutor(conn));
    run.RunAll();
    for (const queryrun::PieceResult& r : run.Results())
        EXPECT_TRUE(r.ok) << r.text.toStdString() << ": " << r.error.toStdString();
    EXPECT_EQ(conn.ExecSQLScalar(t("SELECT NOTE FROM $T WHERE ID = 7")).toString(), q("trig"));
}

INSTANTIATE_TEST_SUITE_P(Servers, QueryRunOnServer, ::testing::ValuesIn(kServers),
    [](const ::testing::TestParamInfo<Server>& i) { return std::string(i.param.name); });

// The run through the query model, as the editor makes it: its SQLite connection, the rows
// of each SELECT copied out of the model's table.
TEST(QueryRunPlan, ModelExecutorRunsThePiecesThroughTheQueryModel)
{
    // Answers the message box the failing piece brings up; without it the test would need a user.
    plat::ScopedScriptedUi ui;
    QTemporaryDir dir;
    plat::Connection conn;
    conn.setDriverName(q("SQLite"));
    conn.setParamValue(q("Database"), dir.filePath(q("m.db")));
    conn.Open();
    conn.ExecSQL(q("CREATE TABLE R81_M (A INTEGER)"));
    TImporter imp;
    TQueryManagerQV m;
    m.Importer = &imp;
    // The model is its own root, as there is no outer query above it.
    m.RootManager = &m;
    m.OrigineConnection = &conn;
    queryrun::RunSequence run(
        queryrun::PlanRun(q("INSERT INTO R81_M VALUES (1); INSERT INTO R81_M VALUES (2);"
                            "SELECT A FROM R81_M ORDER BY A; SELECT MAX(A) FROM R81_M;"
                            "SELECT A FROM R81_NONE"),
            plat::sqlSyntaxOf(conn.DriverName()), {}),
        queryrun::ModelExecutor(m));
    run.RunAll();
    ASSERT_EQ(run.Results().size(), 5u);
    ASSERT_TRUE(run.Results()[2].rows);
    // Still both rows, though MAX(A) has run through the same model since.
    EXPECT_EQ(rowsOf(*run.Results()[2].rows), (QStringList { q("1"), q("2") }));
    ASSERT_TRUE(run.Results()[3].rows);
    EXPECT_EQ(rowsOf(*run.Results()[3].rows), QStringList { q("2") });
    // The failing piece's message was shown by the model.
    EXPECT_TRUE(run.Failed());
    // Tells the caller the user has already seen this message, while the text stays in the result
    // for a log.
    EXPECT_TRUE(run.Results()[4].errorShown);
    EXPECT_FALSE(run.Results()[4].error.isEmpty());
}

} // namespace queryrunplantest

namespace queryrunplantest {

// A file origin runs in local SQL: the limit takes SQLite's "LIMIT n", and two SELECTs over
// the file keep their own rows.
TEST(QueryRunPlan, LocalSqlOverAFileLimitsAndRunsEachPiece)
{
    plat::ScopedScriptedUi ui;
    QTemporaryDir dir;
    // A header line and 30 rows, more than the limit of 20, with IDs that match the names: 26 goes
    // with n26.
    QByteArray csvText = "ID;NOME\r\n";
    for (int i = 1; i <= 30; ++i)
        csvText += QByteArray::number(i) + ";n" + QByteArray::number(i) + "\r\n";
    testsupport::writeFile(dir.filePath(q("r81_righe.csv")), csvText);
    TImporter csv;
    csv.TipoFile = q("CSV");
    csv.PathDatabase = dir.path();
    csv.CSVSeparator = q(";");
    csv.CSVWithFieldNames = true;
    TQueryManagerQV m;
    m.RootManager = &m;
    m.Importer = &csv;
    // The table is added by its file name; the queries below call it r81_righe, without the
    // extension.
    m.AddTable(q("CSV"), q("CSV"), q("r81_righe.csv"), 0, false, {}, {}, false);
    m.UseLocalSQL = true;
    // The same importer gives both answers: the limit is there only because the query runs
    // locally.
    ASSERT_TRUE(queryrun::CanLimit(&csv, true));
    ASSERT_FALSE(queryrun::CanLimit(&csv, false));

    const QString limited = queryrun::LimitedText(
        q("SELECT ID FROM r81_righe ORDER BY ID"), queryrun::First20, &csv, true);
    // Planned with the model's own syntax, not the origin's, so that splitting follows the SQL
    // that will run.
    queryrun::RunSequence one(
        queryrun::PlanRun(limited, m.SqlSyntax(), {}), queryrun::ModelExecutor(m));
    one.RunAll();
    ASSERT_EQ(one.Results().size(), 1u);
    ASSERT_TRUE(one.Results()[0].ok) << one.Results()[0].error.toStdString();
    EXPECT_EQ(one.Results()[0].rows->RecordCount(), 20);

    queryrun::Variables v;
    // Leaves the IDs above 25, so five rows, from n26 to n30.
    v.query.append({ q("MIN"), q("25") });
    queryrun::RunSequence two(queryrun::PlanRun(q("SELECT NOME FROM r81_righe WHERE ID > <MIN> "
                                                  "ORDER BY ID; SELECT COUNT(*) FROM r81_righe"),
                                  m.SqlSyntax(), v),
        queryrun::ModelExecutor(m));
    EXPECT_TRUE(two.Plan().TileAfterRun());
    two.RunAll();
    ASSERT_EQ(two.Results().size(), 2u);
    ASSERT_TRUE(two.Results()[0].rows && two.Results()[1].rows);
    EXPECT_EQ(rowsOf(*two.Results()[0].rows),
        (QStringList { q("n26"), q("n27"), q("n28"), q("n29"), q("n30") }));
    // All 30 rows: neither the earlier limit of 20 nor the WHERE of the first piece has changed
    // what the source holds.
    EXPECT_EQ(rowsOf(*two.Results()[1].rows), QStringList { q("30") });
    m.ClearAll(false);
}

} // namespace queryrunplantest
