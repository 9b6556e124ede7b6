// A remote table of 500,000 rows read through the test remote-table server (a process of its
// own on loopback, over an SQLite file): in one request, then in pages of 10,000 with one
// and with five paging threads. Prints rows per second and the memory the table added.
// Usage: remote_table_bench [rows]   (remote_table_bench serve <file> runs the server)

#include "common/RemoteTableServer.h"
#include "platform/db/MemTable.h"
#include "web/core/TAES256.h"
#include "web/core/TWebMemTable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>

namespace {

// Measures how fast a table arrives from a server and how much memory it takes, with one
// executable in three roles picked by the first argument. Without a role word, main fills the
// database, starts itself with serve, reads the port from that process's first output line, then
// starts itself with case once for each entry of the table of cases. The file has to be filled
// before the server starts, and the server is killed after the last case.
long residentKiB()
{
    FILE* f = std::fopen("/proc/self/statm", "r");
    long pages = 0;
    long resident = 0;
    if (f) {
        // The second number in statm is the resident size in pages; with pages of 4096 bytes, 2500
        // of them give 10000 KiB. If two numbers cannot be read, the result is 0.
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

int serve(const QString& file)
{
    remoteserver::RemoteTableServer server(file);
    server.apiKey.clear();
    std::printf("%d\n", int(server.peer.port()));
    // The parent reads this through a pipe, where stdout is buffered; without the flush the port
    // would stay in the buffer and the parent would give up after 30 seconds.
    std::fflush(stdout);
    return QCoreApplication::exec();
}

void fill(const QString& file, int rows)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
    db.setDatabaseName(file);
    db.open();
    QSqlQuery q(db);
    q.exec(QStringLiteral(
        "CREATE TABLE sales (id INTEGER PRIMARY KEY, name VARCHAR(40), amount DOUBLE, day DATE)"));
    // One statement counts x from 1 to rows and derives each row from it: x = 4 gives customer 4,
    // 1.0 and 2020-01-05. The space in x % 1500 matters, since arg would take %1 as a place to
    // fill.
    q.exec(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE "
                          "x < %1) INSERT INTO sales SELECT x, 'customer ' || x, x * 0.25, "
                          "date('2020-01-01', '+' || (x % 1500) || ' days') FROM c")
               .arg(rows));
    q.finish();
    db.close();
}

void run(const char* label, const QString& connection, bool compress, int pageSize, int threads,
    int rows)
{
    const long before = residentKiB();
    QElapsedTimer timer;
    timer.start();
    long added = 0;
    int count = 0;
    {
        // Declared before the table that points to it, so it outlives the table.
        TAES256 cipher;
        TWebMemTable table;
        table.bDES = &cipher;
        table.FitsRest(connection, QString());
        table.Compress = compress;
        table.PageSize = pageSize;
        table.ThreadCount = threads;
        table.SQL = QStringList { QStringLiteral("SELECT * FROM sales ORDER BY id") };
        // WaitPaging is called only if wGet succeeds, and the clock is read after both, so the
        // time includes the paging.
        const bool ok = table.wGet(true) && table.WaitPaging();
        const double seconds = timer.nsecsElapsed() / 1e9;
        count = table.RecordCount();
        // Read while the table still exists, since leaving the block destroys it.
        added = residentKiB() - before;
        std::printf("%-44s %s rows %d of %d in %.2f s: %.0f rows/s, memory added %.1f MiB\n", label,
            ok ? "ok" : "FAILED", count, rows, seconds, count / seconds, added / 1024.0);
        if (!ok)
            std::printf("  %s\n", qPrintable(table.LastError));
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("serve"))
        return serve(args.value(2));
    struct Case {
        const char* label;
        bool compress;
        int pageSize;
        int threads;
    };
    static const Case cases[] = {
        { "one request, table stream", true, 0, 1 },
        { "one request, JSON rows", false, 0, 1 },
        { "pages of 10,000, one thread, table stream", true, 10000, 1 },
        { "pages of 10,000, five threads, table stream", true, 10000, 5 },
        { "pages of 10,000, one thread, JSON rows", false, 10000, 1 },
        { "pages of 10,000, five threads, JSON rows", false, 10000, 5 },
    };
    // One case in a process of its own, so that its memory is its own.
    if (args.value(1) == QLatin1String("case")) {
        // The index comes from the parent's loop over this same array, so both processes mean the
        // same case.
        const Case& c = cases[args.value(2).toInt()];
        run(c.label, args.value(3), c.compress, c.pageSize, c.threads, args.value(4).toInt());
        return 0;
    }
    const int rows = args.size() > 1 ? args.at(1).toInt() : 500000;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("remote.db"));
    fill(file, rows);

    QProcess server;
    server.start(app.applicationFilePath(), { QStringLiteral("serve"), file });
    if (!server.waitForReadyRead(30000)) {
        std::fprintf(stderr, "the server did not start\n");
        return 1;
    }
    const int port = QString::fromLatin1(server.readLine()).trimmed().toInt();
    const QChar sep(0x0004);
    const QString connection
        = QStringLiteral("http://127.0.0.1") + sep + QString::number(port) + sep;

    std::printf("remote table of %d rows (4 columns), server in its own process\n", rows);
    // The children write straight to the same output, so the heading has to leave this process's
    // buffer first to stay above their lines.
    std::fflush(stdout);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        QProcess one;
        one.setProcessChannelMode(QProcess::ForwardedChannels);
        one.start(app.applicationFilePath(),
            { QStringLiteral("case"), QString::number(i), connection, QString::number(rows) });
        // Waits without a limit, so the cases run one after another and do not share the server.
        one.waitForFinished(-1);
    }
    // serve stays in its event loop, so it is stopped from here, before dir's destructor removes
    // the database file.
    server.kill();
    server.waitForFinished();
    return 0;
}
