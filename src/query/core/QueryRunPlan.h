#pragma once
// What the query editor does when it runs its SQL text, without a window: whether the text is
// several statements, its split into pieces (through plat::Script, the one splitter of the
// system), the query and project variables put in, the "<SCRIPT>" blocks, the record-limit
// rewrite of the "Esegui" menu, the arrangement of the result windows, the query variables
// kept in the project ("QVariabili"), the recent-run list ("qlist.ini") and the run itself,
// piece by piece.
//
// Variables are text macros: "<KEY>" stands for the value of the query variable KEY, and a
// project variable's name for its value (the stored value up to its first ";"). The window
// that shows a piece's result shows the text after substitution, which is the text that ran.
// Two rules keep an outside value (a project variable may come from the command line) from
// changing more than the place it is put in:
//   - The text is split into statements as typed; the values go into each piece afterwards.
//     A value holding ";" (or "SET TERM") never cuts a statement in two or adds one.
//   - Substitution is one pass over the typed text: every marker is found there, and a value
//     once put in is never searched again. A value holding its own marker (or another
//     variable's) is put in as it is, and nothing expands without end. Where two markers
//     start at the same place, the query variables (in row order) come before the project's
//     (in name order).
// Values are not quoted: a value that is meant as a string goes between quotes in the text.
//
// Nothing here runs an event loop: a run goes one piece per RunSequence::Step, and the window
// keeps painting between steps and may stop the run there.

#include <QList>
#include <QPair>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class ProjectLink;
class TImporter;
class TImportManager;
class TQueryManagerQV;

namespace plat {
class Connection;
class MemTable;
class ResultSpill;
struct SqlSyntax;
} // namespace plat

namespace queryrun {

// Where a run writes what it did not do (a script block left out); may be empty.
using LogSink = std::function<void(const QString& line)>;

// ---- Variables ----

struct Variables {
    // The query variables in row order: key (written without "<" and ">") and value.
    QList<QPair<QString, QString>> query;
    // The project variables: name and stored value (only the part before its first ";"
    // is put in).
    std::map<QString, QString> project;
};

// The query variables of the "Variabili" page's lines ("key=value", cut at the first "=";
// lines without a key are left out) and the project's variables (none without a project).
Variables VariablesOf(const QStringList& variableLines, const ProjectLink* project);
// The text with every "<KEY>" and every project variable's name (as a whole name, see
// ProjectLink::IndexOfVarName) replaced by its value, in one pass (see above). Case counts.
QString ReplaceVariables(const QString& text, const Variables& variables);

// ---- Statements ----

// True when the text holds ";" and is not a routine's source: none of "CREATE PROCEDURE",
// "CREATE OR ALTER PROCEDURE", "ALTER PROCEDURE", "CREATE FUNCTION", "CREATE OR ALTER
// FUNCTION", "ALTER FUNCTION", "CREATE TRIGGER", "CREATE OR ALTER TRIGGER", "ALTER TRIGGER"
// (any case, any blanks between the words) stands in it. A script that sets its own
// terminator (a "SET TERM" or "DELIMITER" line) is several statements even around a routine:
// the splitter reads the terminator and keeps the routine's body whole. So is a text with a
// line holding only "GO" (MS SQL's batches; around a routine only those lines split it).
bool IsMultiStatement(const QString& text);
// The same for a dialect: SQLite's splitter keeps a trigger's BEGIN ... END whole (it ends a
// statement only where SQLite finds it complete), so there any text holding ";" is split,
// and a statement after a trigger is not lost.
bool IsMultiStatement(const QString& text, const plat::SqlSyntax& syntax);

// Pieces of this length or shorter (trimmed, after substitution) are not run.
constexpr int kShortestPiece = 4;

struct Piece {
    int index = 0; // 0-based among the pieces that run
    int line = 1; // 1-based line of the typed text where the piece starts
    QString typed; // as typed
    QString text; // after substitution: what runs, and what its result window shows
    bool select = false; // returns rows (plat::isRowQueryText): it gets a result window
};

struct RunPlan {
    bool multi = false; // IsMultiStatement: the result windows are closed first
    std::vector<Piece> pieces; // what runs, in order
    int skipped = 0; // pieces of kShortestPiece characters or fewer, left out
    // Why nothing runs: a value put in would change the statements of a piece (the splitter
    // reads more or fewer in it than were typed); names the variable. No piece then.
    QString refused;
    int SelectCount() const;
    // More than one result window: they are tiled after the run. A single one stays hidden
    // (its rows are also in the editor's grid).
    bool TileAfterRun() const { return multi && SelectCount() > 1; }
};

// The pieces of the text for a dialect: several statements (IsMultiStatement for the
// dialect) are split by plat::Script as typed (";" inside literals, quoted names, comments
// and dollar bodies stays text; "SET TERM", "DELIMITER" and "GO" lines are read), each gets
// its variables, and the short ones are left out; otherwise the whole text, with its variables, is
// one piece. An empty text has no piece. A piece that the splitter reads as more (or fewer)
// statements once its values are in refuses the whole plan (refused, no piece): a server that
// takes several statements in one call (PostgreSQL) would otherwise run what a value added.
RunPlan PlanRun(const QString& text, const plat::SqlSyntax& syntax, const Variables& variables);

// ---- Running ----

struct PieceResult {
    int index = 0;
    QString text; // the piece's text as it ran
    bool select = false;
    bool ok = false;
    QString error; // why it failed
    bool errorShown = false; // the executor showed the error to the user already
    bool cancelled = false; // the user cancelled it while it ran (plat::CancelledError)
    int rowsAffected = -1; // a command's count, -1 when the driver cannot tell
    // A row-returning piece's rows that the piece's result window keeps: structure and all
    // records, on the storage the result was read into (not a copy); null for a command or a
    // failure.
    std::shared_ptr<plat::MemTable> rows;
    // A result too large for memory: its file (rows is null then).
    std::shared_ptr<plat::ResultSpill> spilled;
};

// Runs one piece: fills ok, rows, rowsAffected; throws (plat::Error or std::exception) on a
// failure, or sets ok false and error.
using Executor = std::function<void(const Piece& piece, PieceResult& result)>;

// The piece on the connection: a row-returning piece is opened (its rows kept), any other piece
// is executed (each committing by itself when the connection has no transaction open).
Executor ConnectionExecutor(plat::Connection& connection);
// The piece through the query model's ExecuteSQL (its schema check, its parameter form, the
// connection, local SQL or the remote table as the model is set): a row-returning piece's
// rows are the model's MemTable's, shared. A run the model refused or that was cancelled
// counts as a failure whose message the model has shown.
Executor ModelExecutor(TQueryManagerQV& model);

// The pieces of a plan run in order, one per Step. A failure ends the run: the pieces
// before it stay executed, those after it do not run. Stop() ends it before the next piece;
// a piece the user cancelled while it ran (plat::CancelledError) ends it as stopped, not as
// failed.
class RunSequence {
public:
    RunSequence(RunPlan plan, Executor executor);

    const RunPlan& Plan() const { return m_plan; }
    // No further piece runs: all ran, one failed, or Stop() was called.
    bool AtEnd() const;
    // Runs the next piece and returns its result (AtEnd(): nothing runs, and the last
    // result, or an empty one, comes back). The reference holds until the next Step.
    const PieceResult& Step();
    void Stop() { m_stopped = true; }
    bool Stopped() const
    {
        return m_stopped && (m_next < m_plan.pieces.size() || m_cancelled) && !m_failed;
    }
    // The pieces that ran to their end (a cancelled one does not count).
    int Completed() const { return int(m_results.size()) - (m_cancelled ? 1 : 0); }
    bool Failed() const { return m_failed; }
    // The results of the pieces that ran, in order.
    const std::vector<PieceResult>& Results() const { return m_results; }
    // Steps to the end; onPiece, when given, gets each result as it arrives (the window may
    // paint there, and Stop() there ends the run before the next piece).
    void RunAll(const std::function<void(const PieceResult&)>& onPiece = {});

private:
    RunPlan m_plan;
    Executor m_executor;
    std::vector<PieceResult> m_results;
    size_t m_next = 0;
    bool m_stopped = false;
    bool m_failed = false;
    bool m_cancelled = false;
};

// ---- Script blocks ----

// Whether "Esegui" runs the text as script blocks instead of as one text.
bool HasScriptBlocks(const QString& text);

struct ScriptBlock {
    enum class Action { Run, SkippedCommit, Empty, Unclosed };
    int index = 0; // 0-based among the blocks
    int line = 1; // 1-based line of the block's first collected line
    QString text; // its lines, joined by "\n"
    Action action = Action::Run;
};

// The blocks of the text, line by line: a line holding "<SCRIPT>" opens a block, one holding
// "</SCRIPT>" closes it (both tags on one line: closed); the lines inside a block, the one
// with "<SCRIPT>" excepted, are its text, and the lines before the first "<SCRIPT>" belong to
// the first block. Lines outside blocks are ignored. A closed block holding "exeq_commit" is
// not run (SkippedCommit); an empty one runs nothing (Empty); a block still open at the end
// of the text is not run (Unclosed).
std::vector<ScriptBlock> ScriptBlocks(const QString& text);
// Runs every Run block in order with runBlock (an ordinary run text: it may hold several
// statements); a block that is left out (SkippedCommit, Unclosed) is named in the log. An
// exception of runBlock ends the run and passes on. Returns the number of blocks run.
int RunScriptBlocks(const QString& text, const std::function<void(const ScriptBlock&)>& runBlock,
    const LogSink& log = {});

// ---- Record limits (the right-click menu of "Esegui") ----

enum LimitTag { AllRecords = 0, First20 = 1, First100 = 2, FieldsOnly = 3 };

// The menu opens only for a text that holds "SELECT" (trimmed, any case).
bool LimitMenuOpens(const QString& text);
// Whether "Mostra i primi 20/100 record" are enabled: the origin's kind can limit a query
// (TImporter::AsLimit), or the text runs as local SQL.
bool CanLimit(TImporter* importer, bool localSql);
// The text for a choice: First20/First100 with the origin's limit clause put in place
// (ProjectLink::LimitRecord: "FIRST n"/"TOP n" in the SELECT, "ROWNUM <=n" as a condition,
// "LIMIT n" at the end), FieldsOnly with a condition that selects no row
// (ProjectLink::ChangeQueryToOpenOnlyField), AllRecords unchanged. Local SQL runs on SQLite
// and takes "LIMIT n" whatever the origin. A kind that cannot limit leaves the text as it is.
// The text runs as one statement, as it is (no split, no variables).
QString LimitedText(const QString& text, int tag, TImporter* importer, bool localSql);

// ---- Result windows ----

enum WindowTag { CloseAll = 0, Tile = 1, Cascate = 2, TileCascate = 3 };

// The places of count result windows in a client area of that size, in number order, for a
// "Finestre" command: Tile side by side, Cascate stacked, TileCascate a grid of count / 2
// columns with rows enough for every window (no window starts below the area). Empty for
// CloseAll, another tag, or fewer than two windows (the arrangements leave those alone).
std::vector<QRect> ArrangeChildren(int tag, int count, const QSize& client);

// ---- Query variables kept in the project ----

// The lines of "QVariabili" ("key=value"); empty when the project has none.
QStringList LoadVariables(TImportManager& project);
// "Salva tutto": the lines replace "QVariabili"; the project is marked modified (state 4).
void SaveVariables(TImportManager& project, const QStringList& lines);
// The model's OnUpdateVar: each "key=value" line of given whose key (its first ">" and its
// first "<" taken out) no line of variableLines has is added as "key=value". Returns the
// number of lines added (when above 0 the editor runs "Salva tutto").
int MergeUpdateVar(QStringList& variableLines, const QStringList& given);

// ---- Recent runs ("qlist.ini") ----

constexpr int kRecentRuns = 40;

// "qlist.ini" in the per-user folder.
QString RecentRunsFile();
// Puts the text (as typed, before substitution) at the head of the list (a text listed
// already moves there), keeps kRecentRuns entries, and writes the file readable and
// writable by its owner only. The file is the recent-files list's: section "MRUList", keys
// "1" (least recent) to "40", each entry's fields followed by ";", a ";" inside the text as
// U+0002 and each line break as U+0003. Throws plat::FileError when it cannot be written.
void AddRecentRun(const QString& text, const QString& file = RecentRunsFile());
// The texts of the list, most recent first (line breaks as "\n").
QStringList RecentRuns(const QString& file = RecentRunsFile());

} // namespace queryrun
