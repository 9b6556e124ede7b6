// A 1,000,000-row memory table shown in the data grid, offscreen: the time to the first
// painted rows, to scroll to the last row, to sort one column by a title click, and the memory
// the grid adds over the table (resident set). One measurement per figure; run it on a quiet
// machine.
//
// Then whole tables of SQLite (1,000,000 and 10,000,000 rows, generated) and of PostgreSQL
// (1,000,000 rows, skipped with a line when no test server runs) opened as an origin's table
// into its grid, as the table tree opens them, with the program's progress window: the time to
// the first painted rows and to the whole table, the peak memory, and a title-click sort and a
// filter (time to the first painted result) and a column fill to the end, each with the longest
// stall of the event loop a watchdog timer saw, next to sqlite3 running the same ORDER BY. The
// open's peak memory is its own (the peak is started again before it); the SQLite table is also
// read whole into a query and copied, as the open did before it filled a block at a time.
//
// Then, the same tables browsed a block at a time as the table viewer shows them (the first
// block read at open, more as the view asks, a bounded window in memory, sort and filter run by
// the server): the time to the first painted rows, the count, the last row, a title-click
// sort and a filter, each with the longest stall and the peak memory.
// Last, a query result of 1,000,000 rows on SQLite and on PostgreSQL run as the query editor
// runs it (the statement on a worker, the result into the editor's grid): the time to the first
// painted rows and to the whole result, the longest stall and the peak memory, next to the
// peak of the result read whole on the worker and then copied, as the editor did before; and
// how soon a run stopped after its first rows ends. A result past the bound of rows in memory
// (the setting GridResultRows, 100,000 by default) goes to the session's file as it is read: for
// it, also the jump to its last row and a title-click sort of the file; the 10,000,000-row
// SQLite table is run this way too.
//   grid_bench [rows] [sqlite sizes, comma separated] [paged: only the paged part]
#include "BenchSupport.h"

#include "grid/core/GridExports.h"
#include "grid/core/GridServerFilter.h"
#include "grid/core/TCompletaCore.h"
#include "grid/ui/TDBGridImport.h"
#include "platform/db/Abort.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/PagedTable.h"
#include "platform/db/PagedTableModel.h"
#include "platform/db/Query.h"
#include "platform/db/ResultSpill.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LongTask.h"
#include "platform/widgets/QtUi.h"
#include "project/core/TImportManager.h"
#include "query/core/TQueryManagerQV.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <unistd.h>

namespace {

// The peak resident set of the process so far (VmHWM), MiB.
double peakMiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Starts the peak resident set (VmHWM) again from the resident set now, so that a peak read
// after some work is that work's own; false where the kernel cannot.
bool resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// The resident set now (VmRSS), MiB.
double residentNowMiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// The longest gap between two ticks of a 1 ms timer: how long the event loop was kept from
// the window.
class Watchdog : public QObject {
public:
    Watchdog()
    {
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
    }
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_longest = 0;
        m_timer.start();
    }
    // Stops and includes the stretch since the last tick.
    double stopMs()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_timer.stop();
        return m_longest / 1e6;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// Notes the first paint of the grid's viewport with rows in it after arm().
class PaintSpy : public QObject {
public:
    explicit PaintSpy(TDBGridImport& g)
        : m_grid(g)
    {
        g.viewport()->installEventFilter(this);
    }
    void arm(const QElapsedTimer& clock)
    {
        m_clock = &clock;
        m_at = -1;
    }
    double ms() const { return m_at / 1e6; }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && m_clock && m_at < 0 && m_grid.model()->rowCount() > 0)
            m_at = m_clock->nsecsElapsed();
        return false;
    }

private:
    TDBGridImport& m_grid;
    const QElapsedTimer* m_clock = nullptr;
    qint64 m_at = -1;
};

// Lets the grid paint the result of work that has returned (at most five seconds).
void waitForPaint(const PaintSpy& spy)
{
    QElapsedTimer waited;
    waited.start();
    while (spy.ms() < 0 && waited.elapsed() < 5000)
        QApplication::processEvents();
}

// A title-click sort on NAME and a filter on it in the grid over ds: the time to the first
// painted result and the longest stall of each; the grid is left unsorted and unfiltered.
void sortAndFilter(QTextStream& out, TDBGridImport& grid, plat::DataSet* ds, PaintSpy& spy,
    Watchdog& dog, QElapsedTimer& clock)
{
    const int nameColumn = static_cast<plat::DataSetModel*>(grid.model())
                               ->columnOf(ds->FieldByName(QStringLiteral("NAME")));
    // Paints during the work show the old order: the result's first paint comes after it.
    clock.restart();
    dog.start();
    grid.TitleClick(nameColumn, false);
    spy.arm(clock);
    grid.viewport()->update();
    waitForPaint(spy);
    const double sortStall = dog.stopMs();
    out << "  sort on NAME (title click, " << ds->IndexFieldNames() << "): first painted result "
        << spy.ms() << " ms; longest stall " << sortStall << " ms\n";
    out.flush();
    clock.restart();
    dog.start();
    ds->DisableControls();
    ds->setFilter(QStringLiteral("NAME = 'Name 7'"));
    ds->setFiltered(true);
    ds->EnableControls();
    spy.arm(clock);
    grid.viewport()->update();
    waitForPaint(spy);
    const double filterStall = dog.stopMs();
    out << "  filter NAME = 'Name 7' (" << ds->RecordCount() << " rows): first painted result "
        << spy.ms() << " ms; longest stall " << filterStall << " ms\n";
    ds->setFiltered(false);
    ds->setIndexFieldNames(QString());
}

// Opens table on the side into grid and prints the figures.
void openAndSort(QTextStream& out, bench::Side& side, TDBGridImport& grid, const QString& label,
    const QString& table, const QString& sqliteFile)
{
    PaintSpy spy(grid);
    Watchdog dog;
    QElapsedTimer clock;
    resetPeak();
    const double before = residentNowMiB();
    clock.start();
    spy.arm(clock);
    dog.start();
    side.imp.TableName = table;
    side.imp.OpenTableR(table, -1);
    const double whole = clock.nsecsElapsed() / 1e6;
    const double openStall = dog.stopMs();
    plat::DataSet* ds = grid.dataSet();
    const int rows = ds && ds->Active() ? ds->RecordCount() : -1;
    out << label << ": " << rows << " rows; first painted rows " << spy.ms() << " ms; whole table "
        << whole << " ms; longest stall " << openStall << " ms; peak memory " << peakMiB()
        << " MiB, resident after " << residentNowMiB() << " MiB (before the open " << before
        << " MiB)\n";
    out.flush();
    if (rows <= 0)
        return;

    sortAndFilter(out, grid, ds, spy, dog, clock);
    if (!sqliteFile.isEmpty()) {
        const bench::Usage u = bench::runMeasured(QStringLiteral("sqlite3"),
            { sqliteFile, QStringLiteral("SELECT * FROM %1 ORDER BY NAME DESC").arg(table) });
        out << "  sqlite3 running the same ORDER BY (all rows to /dev/null): "
            << (u.ok ? u.seconds * 1000 : -1) << " ms, peak " << u.peakMiB << " MiB\n";
    }

    // The column fill "Fino alla fine tabella" from the first row, as its window runs it.
    CompletaOptions fill;
    fill.FieldName = QStringLiteral("NAME");
    fill.Shown = CompletaOptions::Panel::String;
    fill.Text = QStringLiteral("Filled");
    ds->First();
    clock.restart();
    dog.start();
    int written = -1;
    try {
        written = TCompletaCore::Fill(*ds, fill);
    } catch (const plat::Error&) {
    }
    const double fillMs = clock.nsecsElapsed() / 1e6;
    const double fillStall = dog.stopMs();
    out << "  column fill of NAME to the end (" << written << " rows): " << fillMs
        << " ms; longest stall " << fillStall << " ms\n";
}

// A table BIG (ID, NAME, AMOUNT, DAY) of rows rows in the SQLite file, made in one statement.
void makeSqlite(const QString& file, int rows)
{
    plat::Connection c;
    c.setDriverName(QStringLiteral("SQLite"));
    c.setParamValue(QStringLiteral("Database"), file);
    c.Open();
    c.ExecSQL(QStringLiteral("CREATE TABLE BIG (ID INTEGER PRIMARY KEY, NAME VARCHAR(40), "
                             "AMOUNT DOUBLE, DAY DATE)"));
    c.ExecSQL(QStringLiteral("INSERT INTO BIG WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL "
                             "SELECT x + 1 FROM n WHERE x < ")
        + QString::number(rows)
        + QStringLiteral(") SELECT x, 'Name ' || (x % 1000), x * 0.25, date('2020-01-01', '+' "
                         "|| (x % 2000) || ' days') FROM n"));
    if (c.InTransaction())
        c.Commit();
}

// The table read whole into a query and then copied into a memory table, as an origin's table
// was opened before it filled a block at a time: its peak memory, next to the open's.
void wholeCopy(QTextStream& out, const QString& file)
{
    plat::Connection c;
    c.setDriverName(QStringLiteral("SQLite"));
    c.setParamValue(QStringLiteral("Database"), file);
    c.Open();
    resetPeak();
    const double before = residentNowMiB();
    QElapsedTimer clock;
    clock.start();
    {
        plat::MemTable into;
        {
            plat::Query q(&c);
            q.Open(QStringLiteral("SELECT * FROM BIG"));
            into.CopyDataSet(q, plat::coStructure | plat::coRestart | plat::coAppend);
        }
        out << "  read whole and copied (" << into.RecordCount()
            << " rows): " << clock.nsecsElapsed() / 1e6 << " ms; peak memory " << peakMiB()
            << " MiB, resident with the copy " << residentNowMiB() << " MiB (before " << before
            << " MiB)\n";
    }
}

// The query's result as the query editor shows it, and then as it was read before (whole on
// the worker, then copied).
void queryResult(QTextStream& out, plat::Connection& c, const QString& label, const QString& sql,
    bool readWhole = true)
{
    {
        TDBGridImport grid;
        grid.resize(1000, 700);
        grid.show();
        QApplication::processEvents();
        TQueryManagerQV model;
        model.SetOrigineConnection(&c);
        model.CheckValidateSchema = false;
        model.StatementsOnWorker = true;
        model.KeepPainting = [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 50); };
        model.DataSource = &grid.core();
        model.ShowPaged = [&grid](plat::PagedTable* t) { grid.setPagedTable(t); };
        PaintSpy spy(grid);
        Watchdog dog;
        QElapsedTimer clock;
        resetPeak();
        const double before = residentNowMiB();
        clock.start();
        spy.arm(clock);
        dog.start();
        const bool ok = model.ExecuteSQL(sql);
        const double whole = clock.nsecsElapsed() / 1e6;
        waitForPaint(spy);
        const double stall = dog.stopMs();
        plat::PagedTable* paged = model.Spilled ? &model.Spilled->table() : nullptr;
        const int rows = paged ? paged->count()
            : model.GetQuery() ? model.GetQuery()->RecordCount()
                               : -1;
        out << label << " (" << rows << " rows" << (ok ? "" : ", failed")
            << (paged ? ", past the bound: in the session's file" : "") << "): first painted rows "
            << spy.ms() << " ms; whole result " << whole << " ms; longest stall " << stall
            << " ms; peak memory " << peakMiB() << " MiB (before " << before
            << " MiB), resident after " << residentNowMiB() << " MiB\n";
        if (paged) {
            // The last row, then a title-click sort of the file on the worker.
            clock.restart();
            dog.start();
            grid.showPagedRow(rows - 1);
            spy.arm(clock);
            grid.viewport()->update();
            waitForPaint(spy);
            out << "  last row: " << spy.ms() << " ms; longest stall " << dog.stopMs()
                << " ms; rows in memory " << paged->cachedRows() << "\n";
            clock.restart();
            dog.start();
            grid.TitleClick(paged->fieldIndex(QStringLiteral("NAME")), false);
            spy.arm(clock);
            grid.viewport()->update();
            waitForPaint(spy);
            out << "  sort on NAME (title click, " << paged->sort() << "): first painted result "
                << spy.ms() << " ms; longest stall " << dog.stopMs() << " ms; peak memory "
                << peakMiB() << " MiB\n";
        } else if (rows > 0) {
            sortAndFilter(out, grid, model.GetQuery(), spy, dog, clock);
        }
        model.ShowPaged = nullptr;
        grid.setPagedTable(nullptr);
        model.DataSource = nullptr;
        grid.core().setDataSet(nullptr);
    }
    {
        // Stop pressed once the first rows are in: how long until the run has ended.
        TQueryManagerQV model;
        model.SetOrigineConnection(&c);
        model.CheckValidateSchema = false;
        model.StatementsOnWorker = true;
        Watchdog dog;
        QElapsedTimer sinceStop;
        bool asked = false;
        model.KeepPainting = [&] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            plat::DataSet* rows = model.GetQuery();
            if (asked || !rows || !rows->Active() || rows->RecordCount() == 0)
                return;
            asked = true;
            sinceStop.start();
            dog.start();
            model.CancelStatement();
        };
        bool cancelled = false;
        try {
            model.ExecuteSQL(sql);
        } catch (const plat::CancelledError&) {
            cancelled = true;
        }
        const double ended = asked ? sinceStop.nsecsElapsed() / 1e6 : -1;
        const double stall = asked ? dog.stopMs() : -1;
        out << "  Stop after the first rows: " << (cancelled ? "cancelled" : "not cancelled")
            << ", the run ended " << ended << " ms later; longest stall " << stall << " ms\n";
    }
    if (!readWhole)
        return;
    resetPeak();
    const double before = residentNowMiB();
    QElapsedTimer clock;
    clock.start();
    {
        plat::MemTable into;
        {
            plat::Query work(&c);
            work.setSQL(sql);
            c.runOnWorker([&work] { work.Open(); });
            into.CopyDataSet(work, plat::coStructure | plat::coRestart | plat::coAppend);
        }
        out << "  read whole on the worker and copied (" << into.RecordCount()
            << " rows): " << clock.nsecsElapsed() / 1e6 << " ms; peak memory " << peakMiB()
            << " MiB (before " << before << " MiB)\n";
    }
    out.flush();
}

void databaseTables(QTextStream& out, const QList<int>& sizes)
{
    plat::installLongTaskWindow();
    plat::installSqliteFilterEvaluator();
    for (int rows : sizes) {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("big.sqlite"));
        QElapsedTimer made;
        made.start();
        makeSqlite(file, rows);
        out << "SQLite table of " << rows << " rows generated in " << made.elapsed() << " ms\n";
        out.flush();
        bench::Side side("ImporterOrg", tlOrigine);
        side.choose("SQLLite Native");
        side.imp.PathDatabase = file;
        side.imp.Connection->setParamValue(QStringLiteral("Database"), file);
        side.imp.Connection->Open();
        side.imp.RefreshTableList();
        TDBGridImport grid;
        grid.resize(1000, 700);
        side.imp.DataSource = &grid.core();
        grid.show();
        openAndSort(out, side, grid, QStringLiteral("SQLite open"), QStringLiteral("BIG"), file);
        side.imp.DataSource = nullptr;
        grid.core().setDataSet(nullptr);
        side.imp.DataSet->Close();
        // Twice the table at its peak: the comparison stops at a million rows.
        if (rows <= 1000000)
            wholeCopy(out, file);
        queryResult(out, *side.imp.Connection, QStringLiteral("SQLite query result"),
            QStringLiteral("SELECT * FROM BIG ORDER BY ID"), rows <= 1000000);
        out.flush();
    }

    auto pg = bench::serverConnection("PG", "PG");
    if (!pg) {
        out << "PostgreSQL: skipped (no test server: CALPURNA_TEST_PG_HOST is not set)\n";
        return;
    }
    pg->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS grid_bench_big"));
    pg->ExecSQL(QStringLiteral("CREATE TABLE grid_bench_big AS SELECT x AS id, 'Name ' || (x % "
                               "1000) AS name, x * 0.25 AS amount, date '2020-01-01' + (x % 2000) "
                               "AS day FROM generate_series(1, 1000000) AS g(x)"));
    if (pg->InTransaction())
        pg->Commit();
    {
        bench::Side side("ImporterOrg", tlOrigine);
        side.choose("PostgreSQL Native");
        plat::Connection& c = *side.imp.Connection;
        c.Close();
        for (const char* p : { "Server", "Port", "Database", "User_Name", "Password" })
            c.setParamValue(QString::fromLatin1(p), pg->paramValue(QString::fromLatin1(p)));
        c.Open();
        side.imp.RefreshTableList();
        TDBGridImport grid;
        grid.resize(1000, 700);
        side.imp.DataSource = &grid.core();
        grid.show();
        openAndSort(out, side, grid, QStringLiteral("PostgreSQL open"),
            QStringLiteral("grid_bench_big"), QString());
        side.imp.DataSource = nullptr;
        grid.core().setDataSet(nullptr);
        queryResult(out, c, QStringLiteral("PostgreSQL query result"),
            QStringLiteral("SELECT * FROM grid_bench_big"));
    }
    pg->ExecSQL(QStringLiteral("DROP TABLE grid_bench_big"));
    if (pg->InTransaction())
        pg->Commit();
}

// The grid's commands over every row of a table shown a block at a time: the grid's own filter
// run by the server and the three exports that walk the table, each with its time and the
// longest stall of the event loop.
void pagedCommands(QTextStream& out, TDBGridImport& grid, plat::PagedTable& t, PaintSpy& spy,
    Watchdog& dog, QElapsedTimer& clock)
{
    const QString filter = QStringLiteral("(Upper([NAME]) = 'NAME 7')");
    clock.restart();
    dog.start();
    const auto server = gridfilter::ServerCondition(filter, t);
    if (server) {
        t.setWhere(server->condition, server->params);
        grid.pagedReset();
        spy.arm(clock);
        grid.viewport()->update();
        waitForPaint(spy);
        const double stall = dog.stopMs();
        out << "  grid filter " << filter << " (by the server): first painted result " << spy.ms()
            << " ms; longest stall " << stall << " ms; " << t.count() << " rows\n";
        t.setWhere(QString());
        grid.pagedReset();
    } else {
        dog.stopMs();
        out << "  grid filter " << filter << ": not run by this server (read whole instead)\n";
    }
    out.flush();

    QTemporaryDir dir;
    const struct {
        const char* label;
        const char* file;
    } files[] = { { "client dataset", "export.cdc" }, { "memory table (XML)", "export.xml" } };
    for (const auto& f : files) {
        clock.restart();
        dog.start();
        const QString name = dir.filePath(QString::fromLatin1(f.file));
        if (QLatin1String(f.file).endsWith(QLatin1String(".cdc")))
            GridExports::ExportClientDataSet(t, name);
        else
            GridExports::ExportBinary(t, name);
        const double stall = dog.stopMs();
        out << "  export to " << f.label << ": " << clock.nsecsElapsed() / 1e6
            << " ms; longest stall " << stall << " ms; " << QFileInfo(name).size() / 1048576
            << " MiB\n";
        out.flush();
    }
    // The JSON export as the grid runs it: the rows a block at a time, the window live between.
    TImportManager project;
    const QString json = dir.filePath(QStringLiteral("export.json"));
    clock.restart();
    dog.start();
    {
        const int total = t.count();
        std::unique_ptr<plat::LongTask> task = plat::LongTask::open(QStringLiteral("JSON"));
        plat::PagedTable::Walk walk(t);
        qint64 done = 0;
        project.ExportBlocksToJSONArray(
            [&]() -> plat::DataSet* {
                if (task)
                    task->progress(done, total);
                plat::MemTable* rows = walk.next();
                if (rows)
                    done += rows->RecordCount();
                return rows;
            },
            total, json, false);
    }
    const double stall = dog.stopMs();
    out << "  export to JSON: " << clock.nsecsElapsed() / 1e6 << " ms; longest stall " << stall
        << " ms; " << QFileInfo(json).size() / 1048576 << " MiB\n";
    out.flush();
}

// A table shown in the grid a block at a time: open, count, last row, sort and filter.
void pagedOpenSort(QTextStream& out, plat::Connection& c, const QString& label,
    const QString& table, const QString& sqliteFile)
{
    TDBGridImport grid;
    grid.resize(1000, 700);
    grid.show();
    QApplication::processEvents();
    PaintSpy spy(grid);
    Watchdog dog;
    QElapsedTimer clock;
    resetPeak();
    const double before = residentNowMiB();
    plat::PagedTable t(c, table);
    clock.start();
    spy.arm(clock);
    dog.start();
    t.Open();
    grid.setPagedTable(&t);
    grid.viewport()->update();
    waitForPaint(spy);
    double stall = dog.stopMs();
    out << label << " (a block at a time): first painted rows " << spy.ms() << " ms; longest stall "
        << stall << " ms\n";
    out.flush();

    clock.restart();
    dog.start();
    const int rows = t.count();
    out << "  count (" << rows << " rows): " << clock.nsecsElapsed() / 1e6 << " ms; stall "
        << dog.stopMs() << " ms\n";

    clock.restart();
    dog.start();
    grid.setFocus();
    // Ctrl+End, as the user goes to the last row: the rows are shown in steps and the last
    // one is made current once they are.
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QApplication::sendEvent(&grid, &end);
    QElapsedTimer waited;
    waited.start();
    while (grid.currentIndex().row() != rows - 1 && waited.elapsed() < 60000)
        QApplication::processEvents();
    spy.arm(clock);
    grid.viewport()->update();
    waitForPaint(spy);
    out << "  to the last row (Ctrl+End, rows shown in steps of " << grid.pagedModel()->stepRows()
        << "): first painted " << spy.ms() << " ms; longest stall " << dog.stopMs() << " ms"
        << (grid.currentIndex().row() == rows - 1 ? "" : " (NOT REACHED)") << "\n";
    out.flush();

    const int nameColumn = t.fieldIndex(QStringLiteral("NAME"));
    clock.restart();
    dog.start();
    grid.TitleClick(nameColumn, false);
    spy.arm(clock);
    grid.viewport()->update();
    waitForPaint(spy);
    stall = dog.stopMs();
    out << "  sort on NAME (title click, " << t.sort() << ", by the server): first painted result "
        << spy.ms() << " ms; longest stall " << stall << " ms\n";
    out.flush();
    if (!sqliteFile.isEmpty()) {
        const bench::Usage u = bench::runMeasured(QStringLiteral("sqlite3"),
            { sqliteFile, QStringLiteral("SELECT * FROM %1 ORDER BY NAME DESC").arg(table) });
        out << "  sqlite3 running the same ORDER BY (all rows to /dev/null): "
            << (u.ok ? u.seconds * 1000 : -1) << " ms, peak " << u.peakMiB << " MiB\n";
    }

    clock.restart();
    dog.start();
    t.setSort(QString());
    t.setWhere(QStringLiteral("NAME = :v"), { { QStringLiteral("v"), QStringLiteral("Name 7") } });
    grid.pagedReset();
    spy.arm(clock);
    grid.viewport()->update();
    waitForPaint(spy);
    stall = dog.stopMs();
    out << "  filter NAME = 'Name 7' (by the server): first painted result " << spy.ms()
        << " ms; longest stall " << stall << " ms; " << t.count() << " rows\n";
    out << "  peak memory " << peakMiB() << " MiB (before the open " << before
        << " MiB); rows in memory at the end " << t.cachedRows() << "\n";
    out.flush();
    t.setWhere(QString());
    grid.pagedReset();
    resetPeak();
    const double beforeCommands = residentNowMiB();
    pagedCommands(out, grid, t, spy, dog, clock);
    out << "  peak memory of the commands " << peakMiB() << " MiB (before them " << beforeCommands
        << " MiB)\n";
    out.flush();
    grid.setPagedTable(nullptr);
}

void pagedTables(QTextStream& out, const QList<int>& sizes)
{
    plat::installLongTaskWindow();
    for (int rows : sizes) {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("big.sqlite"));
        makeSqlite(file, rows);
        plat::Connection c;
        c.setDriverName(QStringLiteral("SQLite"));
        c.setParamValue(QStringLiteral("Database"), file);
        c.Open();
        pagedOpenSort(
            out, c, QStringLiteral("SQLite %1 rows").arg(rows), QStringLiteral("BIG"), file);
    }
    auto pg = bench::serverConnection("PG", "PG");
    if (!pg) {
        out << "PostgreSQL (a block at a time): skipped (no test server: CALPURNA_TEST_PG_HOST is "
               "not set)\n";
        return;
    }
    pg->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS grid_bench_paged"));
    pg->ExecSQL(QStringLiteral("CREATE TABLE grid_bench_paged AS SELECT x AS id, 'Name ' || (x % "
                               "1000) AS name, x * 0.25 AS amount, date '2020-01-01' + (x % 2000) "
                               "AS day FROM generate_series(1, 1000000) AS g(x)"));
    pg->ExecSQL(QStringLiteral("ALTER TABLE grid_bench_paged ADD PRIMARY KEY (id)"));
    if (pg->InTransaction())
        pg->Commit();
    pagedOpenSort(out, *pg, QStringLiteral("PostgreSQL 1000000 rows"),
        QStringLiteral("grid_bench_paged"), QString());
    pg->ExecSQL(QStringLiteral("DROP TABLE grid_bench_paged"));
    if (pg->InTransaction())
        pg->Commit();
}

double residentMiB()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1
        ? parts[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0)
        : 0;
}

void paint(QWidget& w)
{
    QApplication::processEvents();
    const QImage image = w.grab().toImage();
    (void)image;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTextStream out(stdout);
    QList<int> sizes = { 1000000, 10000000 };
    if (argc > 2) {
        sizes.clear();
        for (const QString& n : QString::fromLatin1(argv[2]).split(u','))
            sizes.push_back(n.toInt());
    }
    if (argc > 3 && QLatin1String(argv[3]) == QLatin1String("paged")) {
        pagedTables(out, sizes);
        return 0;
    }

    plat::MemTable table;
    table.FieldDefs().Add(QStringLiteral("ID"), plat::FieldType::ftInteger);
    table.FieldDefs().Add(QStringLiteral("NAME"), plat::FieldType::ftWideString, 40);
    table.FieldDefs().Add(QStringLiteral("AMOUNT"), plat::FieldType::ftFloat);
    table.FieldDefs().Add(QStringLiteral("DAY"), plat::FieldType::ftDate);
    table.CreateDataSet();
    const std::vector<plat::RowId> ids = table.BulkAppend(size_t(rows));
    {
        plat::Field* id = table.FieldByName(QStringLiteral("ID"));
        plat::Field* name = table.FieldByName(QStringLiteral("NAME"));
        plat::Field* amount = table.FieldByName(QStringLiteral("AMOUNT"));
        plat::Field* day = table.FieldByName(QStringLiteral("DAY"));
        table.EndBulkAppend();
        table.DisableControls();
        table.First();
        int i = 0;
        while (!table.Eof()) {
            table.Edit();
            id->setAsInteger((i * 7919) % rows);
            name->setAsString(QStringLiteral("Customer %1").arg(i));
            amount->setAsFloat(i * 0.25);
            day->setAsDate(QDate(2020, 1, 1).addDays(i % 2000));
            table.Post();
            table.Next();
            ++i;
        }
        table.First();
        table.EnableControls();
    }
    const double before = residentMiB();

    QElapsedTimer timer;
    timer.start();
    TDBGridImport grid;
    grid.resize(1000, 700);
    grid.core().setDataSet(&table);
    grid.show();
    paint(grid);
    const qint64 firstPaint = timer.nsecsElapsed();

    timer.restart();
    table.Last();
    grid.scrollToBottom();
    paint(grid);
    const qint64 toLast = timer.nsecsElapsed();
    const bool lastShown = grid.dataModel()->rowCount() == rows;
    const double afterScroll = residentMiB();

    timer.restart();
    grid.TitleClick(0, false);
    paint(grid);
    const qint64 sort = timer.nsecsElapsed();
    const double after = residentMiB();

    out << "rows: " << rows << "\n";
    out << "first painted rows: " << firstPaint / 1e6 << " ms\n";
    out << "scroll to the last row: " << toLast / 1e6
        << " ms (last row shown: " << (lastShown ? "yes" : "no") << ")\n";
    out << "sort one column (title click): " << sort / 1e6 << " ms\n";
    out << "memory added by the grid (shown and scrolled to the end): " << (afterScroll - before)
        << " MiB; after the sort (the dataset's index included): " << (after - before)
        << " MiB; table and process before: " << before << " MiB\n";
    grid.core().setDataSet(nullptr);
    // The tables below are measured on their own.
    table.Close();

    out.flush();
    databaseTables(out, sizes);
    pagedTables(out, sizes);
    return lastShown ? 0 : 1;
}
