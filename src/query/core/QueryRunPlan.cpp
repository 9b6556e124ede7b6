/*
 * Takes a typed SQL text from its variables to its results. PlanRun splits the text, puts the
 * variable values into each statement and yields a plan, or a refusal when a value changes how the
 * text splits. RunSequence then runs the pieces in order through an Executor, built over a bare
 * connection or over the query model, and stops at the first failure or cancellation. Around this
 * stand helpers for script blocks, row limits, window layout, variables kept in the project and
 * the list of recent runs.
 */
#include "query/core/QueryRunPlan.h"

#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/db/ResultSpill.h"
#include "platform/db/SharedRows.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/db/SqlQueryText.h"
#include "platform/db/SqlScript.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/TextMarks.h"
#include "platform/sys/Folders.h"
#include "platform/sys/IniFile.h"
#include "platform/ui/LangText.h"
#include "project/core/QueryVariables.h"
#include "project/core/TImportManager.h"
#include "query/core/TQueryManagerQV.h"

#include <QFile>
#include <QRegularExpression>

namespace queryrun {

namespace {

// ---- Substitution ----

struct Marker {
    QString text; // what stands in the typed text
    QString value;
    bool wholeName = false; // a project variable: found as a whole name only
};

// Returns the position at or after from, or a negative number when the marker does not occur
// again. Query markers carry their angle brackets and need no check of what stands beside them.
qsizetype findMarker(const QString& text, const Marker& m, qsizetype from)
{
    if (m.wholeName)
        return ProjectLink::IndexOfVarName(text, m.text, from);
    return text.indexOf(m.text, from, Qt::CaseSensitive);
}

// ---- Statements ----

const QRegularExpression& routineWords()
{
    // Finds a statement that defines a routine, whose body may hold ";" without ending the
    // statement. The expression is static, so it is compiled once.
    static const QRegularExpression re(
        QStringLiteral(
            "\\b(CREATE\\s+(OR\\s+ALTER\\s+)?|ALTER\\s+)(PROCEDURE|FUNCTION|TRIGGER)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression& terminatorCommand()
{
    // Matches a command that names another terminator, such as "SET TERM ^" or "DELIMITER //", at
    // the start of a line. The closing \S asks for the terminator itself, so the bare words do not
    // count.
    static const QRegularExpression re(QStringLiteral("^\\s*(SET\\s+TERM\\s+\\S|DELIMITER\\s+\\S)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    return re;
}

const QRegularExpression& goLine()
{
    // GO counts only when alone on its line. The optional \r is needed because in multiline mode $
    // stands before the \n, which leaves the \r of a Windows line ending in the line.
    static const QRegularExpression re(QStringLiteral("^[ \\t]*GO[ \\t]*\\r?$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    return re;
}

Piece pieceOf(int line, const QString& typed, const Variables& variables)
{
    Piece p;
    p.line = line;
    p.typed = typed;
    // The typed form is kept beside the replaced one so that the two can be compared later.
    // Whether the piece returns rows is judged after replacement, since a value may supply the
    // deciding word.
    p.text = ReplaceVariables(typed, variables);
    p.select = plat::isRowQueryText(p.text);
    return p;
}

// ---- Script blocks ----

const QString kScriptOpen = QStringLiteral("<SCRIPT>");
const QString kScriptClose = QStringLiteral("</SCRIPT>");
const QString kCommitMark = QStringLiteral("exeq_commit");

QString firstLineOf(const QString& text)
{
    const QString t = text.trimmed();
    const qsizetype eol = t.indexOf(u'\n');
    return eol < 0 ? t : t.left(eol).trimmed();
}

// ---- Recent runs ----

const QString kRecentSection = QStringLiteral("MRUList");
// The recent-files list's marks: a ";" inside a field, and the empty field.
constexpr QChar kRecentSemicolon = QChar(u'\x02');
// An entry whose first field is this single space decodes to an empty text, which RecentRuns
// leaves out.
const QString kRecentEmpty = QStringLiteral(" ");

QString encodeRecent(const QString& text)
{
    QString out = text;
    out.replace(QLatin1String("\r\n"), QString(plat::marks::LineBreak));
    out.replace(u'\n', plat::marks::LineBreak);
    out.replace(u'\r', plat::marks::LineBreak);
    out.replace(u';', kRecentSemicolon);
    return out;
}

QString decodeRecent(const QString& value)
{
    // The entry's first field: the value up to its first ";" (the others are empty here).
    const qsizetype end = value.indexOf(u';');
    QString out = end < 0 ? value : value.left(end);
    if (out == kRecentEmpty)
        return {};
    out.replace(kRecentSemicolon, u';');
    // Every break comes back as a plain \n, whichever form the text had when it was stored.
    out.replace(plat::marks::LineBreak, u'\n');
    return out;
}

} // namespace

// ---- Variables ----

Variables VariablesOf(const QStringList& variableLines, const ProjectLink* project)
{
    Variables v;
    for (const QString& line : variableLines) {
        // Only the first "=" divides the line: "A=B=C" gives the key A and the value "B=C". A line
        // without one is a key with an empty value, and a line that begins with "=" is skipped.
        const qsizetype eq = line.indexOf(u'=');
        const QString key = eq < 0 ? line : line.left(eq);
        if (key.isEmpty())
            continue;
        v.query.append({ key, eq < 0 ? QString() : line.mid(eq + 1) });
    }
    if (project)
        v.project = project->GetMapVarSost();
    return v;
}

QString ReplaceVariables(const QString& text, const Variables& variables)
{
    std::vector<Marker> markers;
    for (const auto& [key, value] : variables.query)
        if (!key.isEmpty())
            markers.push_back({ u'<' + key + u'>', value, false });
    for (const auto& [name, stored] : variables.project) {
        const QString value = ProjectLink::VarValue(stored);
        // A project variable whose value equals its name would be replaced by itself, so it gets
        // no marker.
        if (!name.isEmpty() && name != value)
            markers.push_back({ name, value, true });
    }
    if (markers.empty() || text.isEmpty())
        return text;

    // One pass over the typed text: the next marker to stand anywhere ahead is replaced, and
    // the search goes on behind it in the typed text, never inside a value put in.
    std::vector<qsizetype> next(markers.size(), -2); // -2: not searched yet
    QString out;
    qsizetype pos = 0;
    for (;;) {
        qsizetype best = -1;
        size_t which = 0;
        for (size_t i = 0; i < markers.size(); ++i) {
            if (next[i] == -1)
                continue;
            // Searches again only when the cached place lies behind pos; a place still ahead stays
            // valid because the typed text does not change.
            if (next[i] < pos)
                next[i] = findMarker(text, markers[i], pos);
            // The strict comparison gives a tie to the earlier marker, so the first of two equal
            // keys wins.
            if (next[i] >= 0 && (best < 0 || next[i] < best)) {
                best = next[i];
                which = i;
            }
        }
        if (best < 0)
            break;
        out += QStringView(text).mid(pos, best - pos);
        out += markers[which].value;
        pos = best + markers[which].text.size();
    }
    out += QStringView(text).mid(pos);
    return out;
}

// ---- Statements ----

bool IsMultiStatement(const QString& text)
{
    // The order of the tests matters. A GO line settles it at once; without one, a text needs a
    // ";" to be split, and around a routine that is not enough: "CREATE PROCEDURE P AS BEGIN ...;
    // END" stays one statement unless a terminator command is present.
    if (text.contains(goLine()))
        return true;
    if (!text.contains(u';'))
        return false;
    if (!text.contains(routineWords()))
        return true;
    return text.contains(terminatorCommand());
}

bool IsMultiStatement(const QString& text, const plat::SqlSyntax& syntax)
{
    // With this syntax a ";" alone decides: GO lines are not considered and routine words do not
    // hold the splitting back.
    if (syntax.sqliteCompletion)
        return text.contains(u';');
    return IsMultiStatement(text);
}

int RunPlan::SelectCount() const
{
    int n = 0;
    for (const Piece& p : pieces)
        n += p.select ? 1 : 0;
    return n;
}

namespace {

// How many statements the splitter reads in a text, its terminator commands included.
size_t statementCount(const QString& text, const plat::SqlSyntax& syntax, const QString& separator)
{
    // Terminator commands are counted along with the statements because a value could bring in
    // such a command without adding a statement.
    QStringList commands;
    return plat::Script::split(text, syntax, separator, &commands).size() + size_t(commands.size());
}

// The variable whose value, put into the piece alone, changes how the piece splits; the first
// one the piece names when only their values together do.
QString variableThatSplits(
    const Piece& p, const plat::SqlSyntax& syntax, const QString& separator, const Variables& all)
{
    const size_t typed = statementCount(p.typed, syntax, separator);
    QString named;
    // Puts in one variable and tells whether the count changes. The first variable that alters the
    // text at all is remembered in named, as the answer for the case where no single one changes
    // the count.
    const auto tryOne = [&](const Variables& one, const QString& name) {
        const QString text = ReplaceVariables(p.typed, one);
        if (text == p.typed)
            return false;
        if (named.isEmpty())
            named = name;
        return statementCount(text, syntax, separator) != typed;
    };
    for (const auto& v : all.query) {
        Variables one;
        one.query.append(v);
        if (tryOne(one, u'<' + v.first + u'>'))
            return u'<' + v.first + u'>';
    }
    for (const auto& [name, stored] : all.project) {
        Variables one;
        one.project.emplace(name, stored);
        if (tryOne(one, name))
            return name;
    }
    return named;
}

// A value is put in as text: the piece must split into as many statements as it was typed
// with, or a value (one given from outside too) would add a statement of its own.
bool keepsItsStatements(RunPlan& plan, const Piece& p, const plat::SqlSyntax& syntax,
    const QString& separator, const Variables& variables)
{
    // For "DELETE FROM T WHERE ID=<X>" a value of 7 leaves one statement on both sides and passes,
    // while "7; DELETE FROM U" makes two of one and is refused. A piece that no variable touched
    // skips the counting.
    if (p.text == p.typed
        || statementCount(p.text, syntax, separator) == statementCount(p.typed, syntax, separator))
        return true;
    plan.pieces.clear();
    plan.refused = plat::txt("QueryRun_ValueAddsStatement",
        "Il valore della variabile %1 cambia le istruzioni del testo: il testo non è stato "
        "eseguito")
                       .arg(variableThatSplits(p, syntax, separator, variables));
    return false;
}

} // namespace

RunPlan PlanRun(const QString& text, const plat::SqlSyntax& syntax, const Variables& variables)
{
    RunPlan plan;
    if (text.trimmed().isEmpty())
        return plan;
    plan.multi = IsMultiStatement(text, syntax);
    // Around a routine, "GO" lines alone end the statements (MS SQL's batches): the ";" of
    // its body stays inside it.
    const QString separator = text.contains(goLine()) && text.contains(routineWords())
        ? QStringLiteral("GO")
        : QStringLiteral(";");
    if (!plan.multi) {
        plan.pieces.push_back(pieceOf(1, text, variables));
        keepsItsStatements(plan, plan.pieces.back(), syntax, separator, variables);
        return plan;
    }
    // The text is split as typed, before values go in, so a value cannot shift where one piece
    // ends and the next begins. A refused piece ends the plan with no pieces at all, even when
    // earlier ones had passed.
    for (const plat::ScriptStatement& s : plat::Script::split(text, syntax, separator)) {
        Piece p = pieceOf(s.line, s.text, variables);
        if (!keepsItsStatements(plan, p, syntax, separator, variables))
            return plan;
        // Length is measured after replacement, so a piece that a value leaves blank is skipped
        // too. The index is taken from the pieces kept, which leaves no gaps in the numbering.
        if (p.text.trimmed().size() <= kShortestPiece) {
            ++plan.skipped;
            continue;
        }
        p.index = int(plan.pieces.size());
        plan.pieces.push_back(std::move(p));
    }
    return plan;
}

// ---- Running ----

Executor ConnectionExecutor(plat::Connection& connection)
{
    // The executor holds a reference, so the connection must outlive every sequence that uses it.
    // Errors leave as exceptions, and RunSequence::Step turns them into a failed result.
    return [&connection](const Piece& piece, PieceResult& result) {
        // The run tells a failing piece itself; the connection's handler is quiet meanwhile.
        const plat::ErrorsToCaller quiet(connection);
        if (piece.select) {
            plat::Query query(&connection);
            query.Open(piece.text);
            auto rows = std::make_shared<plat::MemTable>();
            // The rows are handed to the table before the query is closed, and the result then
            // owns that table independently of the query object.
            plat::ShareRows(*rows, query);
            query.Close();
            result.rowsAffected = rows->RecordCount();
            result.rows = std::move(rows);
        } else {
            result.rowsAffected = connection.ExecSQL(piece.text);
        }
        // Reached only when nothing was thrown; Step treats a result without ok as failed.
        result.ok = true;
    };
}

Executor ModelExecutor(TQueryManagerQV& model)
{
    return [&model](const Piece& piece, PieceResult& result) {
        // ExecuteSQL shows its own errors (and passes exceptions on).
        result.errorShown = true;
        if (!model.ExecuteSQL(piece.text)) {
            result.error = plat::txt("QueryRun_NotRun", "L'istruzione non è stata eseguita");
            return;
        }
        // A statement left to the docked parameter form has not run yet: its rows come
        // when the form runs it.
        if (model.WaitsForParamForm()) {
            // The piece counts as done although it has no rows, so the sequence goes on to the
            // next piece without waiting for the form.
            result.errorShown = false;
            result.ok = true;
            return;
        }
        if (piece.select && model.MemTable && model.MemTable->Active()) {
            // The result window's rows are the model's own, not a copy of them.
            auto rows = std::make_shared<plat::MemTable>();
            plat::ShareRows(*rows, *model.MemTable);
            model.MemTable->First();
            result.rowsAffected = rows->RecordCount();
            result.rows = std::move(rows);
        } else if (piece.select && model.Spilled) {
            // A result moved out of memory is passed on as its spill, with rows left unset, so a
            // caller must look at both fields.
            result.spilled = model.Spilled->spill();
            result.rowsAffected = int(result.spilled->rows());
        }
        result.errorShown = false;
        result.ok = true;
    };
}

RunSequence::RunSequence(RunPlan plan, Executor executor)
    : m_plan(std::move(plan))
    , m_executor(std::move(executor))
{
}

bool RunSequence::AtEnd() const
{
    // One failed or cancelled piece ends the sequence; the pieces behind it are not tried and get
    // no result.
    return m_stopped || m_failed || m_next >= m_plan.pieces.size();
}

const PieceResult& RunSequence::Step()
{
    // A call past the end runs nothing and gives the last result again. The static empty result
    // serves a plan without pieces, since the method must return a reference to something that
    // stays alive.
    static const PieceResult kNone;
    if (AtEnd())
        return m_results.empty() ? kNone : m_results.back();
    // m_next moves on before the piece runs, so a piece that throws is not run a second time.
    const Piece& piece = m_plan.pieces[m_next++];
    PieceResult r;
    r.index = piece.index;
    r.text = piece.text;
    r.select = piece.select;
    try {
        m_executor(piece, r);
    } catch (const plat::CancelledError& e) {
        r.ok = false;
        r.cancelled = true;
        r.error = e.message();
    } catch (const plat::Error& e) {
        r.ok = false;
        r.error = e.message();
    } catch (const std::exception& e) {
        r.ok = false;
        r.error = QString::fromUtf8(e.what());
    }
    // Also covers an executor that returned without setting ok or a message; such a piece gets the
    // general text. Rows gathered before the failure are dropped, so a failed result has none in
    // rows.
    if (!r.ok) {
        r.rows.reset();
        if (r.error.isEmpty())
            r.error = plat::txt("QueryRun_NotRun", "L'istruzione non è stata eseguita");
        if (r.cancelled)
            m_stopped = m_cancelled = true;
        else
            m_failed = true;
    }
    m_results.push_back(std::move(r));
    return m_results.back();
}

void RunSequence::RunAll(const std::function<void(const PieceResult&)>& onPiece)
{
    while (!AtEnd()) {
        const PieceResult& r = Step();
        if (onPiece)
            onPiece(r);
    }
}

// ---- Script blocks ----

bool HasScriptBlocks(const QString& text)
{
    return text.contains(kScriptOpen);
}

std::vector<ScriptBlock> ScriptBlocks(const QString& text)
{
    std::vector<ScriptBlock> blocks;
    QStringList buffer;
    int firstLine = 0;
    // Starting inside means that lines ahead of the first opening tag go into the first block.
    // After a closing tag the lines are ignored until the next opening one.
    bool inside = true;
    const QStringList lines = text.split(u'\n');
    // Ends the block being gathered. Blank text wins over every other action, and the commit mark
    // matters only for a closed block: an open one stays Unclosed even if it contains the mark.
    auto close = [&](ScriptBlock::Action whenText) {
        ScriptBlock b;
        b.index = int(blocks.size());
        b.line = firstLine > 0 ? firstLine : 1;
        b.text = buffer.join(u'\n');
        if (b.text.trimmed().isEmpty())
            b.action = ScriptBlock::Action::Empty;
        else if (whenText == ScriptBlock::Action::Run && b.text.contains(kCommitMark))
            b.action = ScriptBlock::Action::SkippedCommit;
        else
            b.action = whenText;
        blocks.push_back(std::move(b));
        buffer.clear();
        firstLine = 0;
    };
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        const bool opens = line.contains(kScriptOpen);
        const bool closes = line.contains(kScriptClose);
        if (opens)
            inside = true;
        if (closes)
            inside = false;
        if (inside && !opens) {
            if (buffer.isEmpty())
                firstLine = i + 1;
            buffer << line;
        }
        if (closes)
            close(ScriptBlock::Action::Run);
    }
    // A block the text leaves open: its lines are not run, and not lost without a word.
    if (inside && !buffer.join(QString()).trimmed().isEmpty())
        close(ScriptBlock::Action::Unclosed);
    return blocks;
}

int RunScriptBlocks(const QString& text, const std::function<void(const ScriptBlock&)>& runBlock,
    const LogSink& log)
{
    // Counts the blocks due to run, including when no runBlock is given. Skipped and unclosed
    // blocks go to the log with a number from 1, and empty ones pass without a message.
    int ran = 0;
    for (const ScriptBlock& b : ScriptBlocks(text)) {
        switch (b.action) {
        case ScriptBlock::Action::Run:
            if (runBlock)
                runBlock(b);
            ++ran;
            break;
        case ScriptBlock::Action::SkippedCommit:
            if (log)
                log(plat::txt("QueryRun_ScriptCommitSkipped",
                    "Blocco script %1 (riga %2, \"%3\") non eseguito: contiene exeq_commit")
                        .arg(b.index + 1)
                        .arg(b.line)
                        .arg(firstLineOf(b.text)));
            break;
        case ScriptBlock::Action::Unclosed:
            if (log)
                log(plat::txt("QueryRun_ScriptUnclosed",
                    "Blocco script %1 (riga %2, \"%3\") non eseguito: manca </SCRIPT>")
                        .arg(b.index + 1)
                        .arg(b.line)
                        .arg(firstLineOf(b.text)));
            break;
        case ScriptBlock::Action::Empty:
            break;
        }
    }
    return ran;
}

// ---- Record limits ----

bool LimitMenuOpens(const QString& text)
{
    return text.trimmed().toUpper().contains(QLatin1String("SELECT"));
}

bool CanLimit(TImporter* importer, bool localSql)
{
    if (localSql)
        return true;
    QString clause;
    // The row count 20 merely probes whether the importer offers a limit at all; the clause it
    // writes is thrown away.
    return importer && importer->AsLimit(clause, 20) > 0;
}

QString LimitedText(const QString& text, int tag, TImporter* importer, bool localSql)
{
    // The syntax follows where the text will run: SQLite for local SQL, otherwise the driver of
    // the importer's connection, and the default syntax when there is no importer or connection.
    const plat::SqlSyntax syntax = localSql ? plat::sqlSyntaxOf(QStringLiteral("SQLite"))
        : importer && importer->GetConnection()
        ? plat::sqlSyntaxOf(importer->GetConnection()->DriverName())
        : plat::SqlSyntax();
    if (tag == FieldsOnly)
        return ProjectLink::ChangeQueryToOpenOnlyField(text, syntax);
    if (tag != First20 && tag != First100)
        return text;
    const int rows = tag == First20 ? 20 : 100;
    QString clause;
    int position = -1;
    if (localSql) {
        // Local SQL runs on SQLite, whatever the origin's own dialect.
        clause = QStringLiteral("LIMIT ") + QString::number(rows);
        position = 3;
    } else if (importer) {
        // The importer writes the clause in its own form and returns where it belongs. A position
        // below 1 means it has no limit to offer, and the text then goes back unchanged.
        position = importer->AsLimit(clause, rows);
    }
    if (position < 1 || clause.isEmpty())
        return text;
    return ProjectLink::LimitRecord(text, clause, position, syntax);
}

// ---- Result windows ----

std::vector<QRect> ArrangeChildren(int tag, int count, const QSize& client)
{
    // With no window or a single one there is nothing to arrange; the empty list is also the
    // answer to an unknown tag.
    if (count < 2)
        return {};
    // The project's arrangement modes: 0 stacked, 1 side by side, 2 a grid.
    int mode = -1;
    switch (tag) {
    case Tile:
        mode = 1;
        break;
    case Cascate:
        mode = 0;
        break;
    case TileCascate:
        mode = 2;
        break;
    default:
        return {};
    }
    return TImportManager::ArrangeRects(mode, count, client.width(), client.height());
}

// ---- Query variables kept in the project ----

QStringList LoadVariables(TImportManager& project)
{
    return QueryVariables::Load(project);
}

void SaveVariables(TImportManager& project, const QStringList& lines)
{
    // The tables must exist first, since tblProject is dereferenced in the next call. The project
    // is marked as modified even when the lines are the same as before.
    project.CreateProjectTables();
    project.SaveToStream(lines, *project.tblProject, QStringLiteral("QVariabili"));
    project.SetStato(spModified);
}

int MergeUpdateVar(QStringList& variableLines, const QStringList& given)
{
    auto keyOf = [](const QString& line) {
        const qsizetype eq = line.indexOf(u'=');
        return eq < 0 ? line : line.left(eq);
    };
    int added = 0;
    for (const QString& row : given) {
        QString key = keyOf(row);
        const qsizetype eq = row.indexOf(u'=');
        const QString value = eq < 0 ? QString() : row.mid(eq + 1);
        // Removes the first of each angle bracket, so the given row "<X>=5" is added as "X=5". A
        // row whose key is then empty is passed over.
        const qsizetype gt = key.indexOf(u'>');
        if (gt >= 0)
            key.remove(gt, 1);
        const qsizetype lt = key.indexOf(u'<');
        if (lt >= 0)
            key.remove(lt, 1);
        if (key.isEmpty())
            continue;
        bool present = false;
        // Lines already present keep their value. Rows added earlier in this call are compared
        // too, so the first of two given rows with one key wins.
        for (const QString& line : variableLines)
            present = present || keyOf(line) == key;
        if (present)
            continue;
        variableLines << key + u'=' + value;
        ++added;
    }
    return added;
}

// ---- Recent runs ----

QString RecentRunsFile()
{
    return plat::Folders::userDir() + QStringLiteral("/qlist.ini");
}

void AddRecentRun(const QString& text, const QString& file)
{
    if (text.trimmed().isEmpty())
        return;
    // The list runs from newest to oldest. Removing an equal text before prepending moves a
    // repeated run to the front instead of listing it twice.
    QStringList texts = RecentRuns(file);
    texts.removeAll(text);
    texts.prepend(text);
    while (texts.size() > kRecentRuns)
        texts.removeLast();
    plat::IniFile ini(file, plat::IniFile::WriteMode::OnUpdate);
    // The texts that ran may name what the user works on: the file is the user's alone.
    ini.setPrivate(true);
    for (int key = 1; key <= kRecentRuns; ++key) {
        // Key 1 is the least recent entry; keys past the last entry are written empty.
        const int at = int(texts.size()) - key;
        ini.WriteString(kRecentSection, QString::number(key),
            at >= 0 ? encodeRecent(texts.at(at)) + QStringLiteral("; ; ; ; ;") : QString());
    }
    ini.UpdateFile();
    // A list written before with a wider mode, and unchanged now, is narrowed as well.
    if (QFile::exists(file))
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QStringList RecentRuns(const QString& file)
{
    QStringList out;
    const plat::IniFile ini(file);
    // Reads from the highest key down because AddRecentRun stores the newest text there. Unused
    // keys decode to an empty text and are skipped, and of equal texts the newest place is kept.
    for (int key = kRecentRuns; key >= 1; --key) {
        const QString text = decodeRecent(ini.ReadString(kRecentSection, QString::number(key)));
        if (!text.isEmpty() && !out.contains(text))
            out << text;
    }
    return out;
}

} // namespace queryrun
