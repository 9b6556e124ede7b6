// Loads one delimited file into a new table through BatchMove and through the reference tool
// of the same database, in the same run, and prints rows per second and the ratio:
//   SQLite      against the sqlite3 shell's .import
//   PostgreSQL  against psql's \copy (when the test servers run; scripts/test-servers env)
//   MariaDB     BatchMove alone (multi-row INSERT), when its test server runs
// Usage: batchmove_bench FILE [WORKDIR]   (scripts/bench-load generates FILE)
// The file has a header line and the ten columns of kColumns.

#include "platform/db/BatchMove.h"
#include "platform/db/BatchMoveReaders.h"
#include "platform/db/BatchMoveSQLWriter.h"
#include "platform/db/Connection.h"
#include "platform/rtl/Error.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>

using namespace plat;

namespace {

const char* const kColumns =
    "(id INTEGER, qty INTEGER, price DOUBLE PRECISION, rate DOUBLE PRECISION, day DATE, "
    "code VARCHAR(20), name VARCHAR(60), city VARCHAR(40), note VARCHAR(200), tag VARCHAR(10))";

struct Result {
    QString label;
    double seconds = 0;
    qint64 rows = 0;
};

double rowsPerSecond(const Result& r) { return r.seconds > 0 ? r.rows / r.seconds : 0; }

void print(const Result& ours, const Result& reference)
{
    std::printf("  %-34s %8.3f s %10.0f rows/s  (%lld rows)\n", qPrintable(ours.label),
                ours.seconds, rowsPerSecond(ours), static_cast<long long>(ours.rows));
    std::printf("  %-34s %8.3f s %10.0f rows/s  (%lld rows)\n", qPrintable(reference.label),
                reference.seconds, rowsPerSecond(reference), static_cast<long long>(reference.rows));
    std::printf("  ratio (BatchMove time / reference time): %.2f\n\n",
                reference.seconds > 0 ? ours.seconds / reference.seconds : 0.0);
}

Result batchMove(Connection& c, const QString& file, const QString& table, int commitCount)
{
    c.ExecSQL(QStringLiteral("CREATE TABLE %1 %2").arg(table, QLatin1StringView(kColumns)));
    BatchMove bm;
    bm.setReader(std::make_unique<BatchMoveTextReader>(file));
    auto writer = std::make_unique<BatchMoveSQLWriter>(c, table);
    BatchMoveSQLWriter* w = writer.get();
    bm.setWriter(std::move(writer));
    bm.CommitCount = commitCount;
    QElapsedTimer t;
    t.start();
    bm.Execute();
    Result r;
    r.seconds = t.nsecsElapsed() / 1e9;
    r.rows = bm.InsertCount();
    r.label = QStringLiteral("BatchMove (%1, commit %2)")
                  .arg(w->pathName(), commitCount > 0 ? QString::number(commitCount)
                                                      : QStringLiteral("once"));
    return r;
}

// Runs a reference tool (no shell) and times it; the row count is read back afterwards.
double runTool(const QString& program, const QStringList& args,
               const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        throw Error(QStringLiteral("%1 failed: %2").arg(program,
                                                        QString::fromLocal8Bit(p.readAllStandardError())));
    return t.nsecsElapsed() / 1e9;
}

void sqliteBench(const QString& file, const QString& dir)
{
    std::printf("SQLite (new database file each)\n");
    const QString ours = dir + QStringLiteral("/batchmove.db");
    const QString ref = dir + QStringLiteral("/import.db");
    QFile::remove(ours);
    QFile::remove(ref);

    Result reference;
    reference.label = QStringLiteral("sqlite3 .import");
    reference.seconds = runTool(QStringLiteral("sqlite3"),
                                {ref, QStringLiteral("CREATE TABLE t %1").arg(QLatin1StringView(kColumns)),
                                 QStringLiteral(".import --csv --skip 1 '%1' t").arg(file)});
    Result r;
    {
        Connection c;
        c.setDriverName(QStringLiteral("SQLite"));
        c.setParamValue(QStringLiteral("Database"), ours);
        c.Open();
        r = batchMove(c, file, QStringLiteral("t"), 0);
        Connection check;
        check.setDriverName(QStringLiteral("SQLite"));
        check.setParamValue(QStringLiteral("Database"), ref);
        check.Open();
        reference.rows = check.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM t")).toLongLong();
    }
    print(r, reference);
    {
        QFile::remove(ours);
        Connection c;
        c.setDriverName(QStringLiteral("SQLite"));
        c.setParamValue(QStringLiteral("Database"), ours);
        c.Open();
        const Result small = batchMove(c, file, QStringLiteral("t"), 200);
        std::printf("  %-34s %8.3f s %10.0f rows/s (ratio %.2f)\n\n", qPrintable(small.label),
                    small.seconds, rowsPerSecond(small), small.seconds / reference.seconds);
    }
}

void pgBench(const QString& file)
{
    const QByteArray host = qgetenv("CALPURNA_TEST_PG_HOST");
    if (host.isEmpty()) {
        std::printf("PostgreSQL: not running (scripts/test-servers start; eval \"$(scripts/test-servers env)\")\n");
        return;
    }
    const QString port = QString::fromLocal8Bit(qgetenv("CALPURNA_TEST_PG_PORT"));
    const QString user = QString::fromLocal8Bit(qgetenv("CALPURNA_TEST_PG_USER"));
    const QString db = QString::fromLocal8Bit(qgetenv("CALPURNA_TEST_PG_DATABASE"));
    const QString password = QString::fromLocal8Bit(qgetenv("CALPURNA_TEST_PG_PASSWORD"));
    std::printf("PostgreSQL (new table each)\n");

    Connection c;
    c.setDriverName(QStringLiteral("PG"));
    c.setParamValue(QStringLiteral("Server"), QString::fromLocal8Bit(host));
    c.setParamValue(QStringLiteral("Port"), port);
    c.setParamValue(QStringLiteral("Database"), db);
    c.setParamValue(QStringLiteral("User_Name"), user);
    c.setParamValue(QStringLiteral("Password"), password);
    c.Open();
    const QStringList tables = {QStringLiteral("bm_bench_ref"), QStringLiteral("bm_bench_ours"),
                                QStringLiteral("bm_bench_ours200")};
    for (const QString& t : tables)
        c.ExecSQL(QStringLiteral("DROP TABLE IF EXISTS ") + t);

    c.ExecSQL(QStringLiteral("CREATE TABLE bm_bench_ref %1").arg(QLatin1StringView(kColumns)));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), password);
    Result reference;
    reference.label = QStringLiteral("psql \\copy");
    reference.seconds = runTool(
        QStringLiteral("psql"),
        {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-h"), QString::fromLocal8Bit(host),
         QStringLiteral("-p"), port, QStringLiteral("-U"), user, QStringLiteral("-d"), db,
         QStringLiteral("-c"),
         QStringLiteral("\\copy bm_bench_ref FROM '%1' WITH (FORMAT csv, HEADER true)").arg(file)},
        env);
    reference.rows = c.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM bm_bench_ref")).toLongLong();

    print(batchMove(c, file, QStringLiteral("bm_bench_ours"), 0), reference);
    const Result small = batchMove(c, file, QStringLiteral("bm_bench_ours200"), 200);
    std::printf("  %-34s %8.3f s %10.0f rows/s (ratio %.2f)\n\n", qPrintable(small.label),
                small.seconds, rowsPerSecond(small), small.seconds / reference.seconds);
    for (const QString& t : tables)
        c.ExecSQL(QStringLiteral("DROP TABLE ") + t);
}

// No reference tool is timed here (the issue names none for MariaDB): the figure shows where the
// multi-row path stands.
void mariaDbBench(const QString& file)
{
    const QByteArray host = qgetenv("CALPURNA_TEST_MARIADB_HOST");
    if (host.isEmpty())
        return;
    std::printf("MariaDB (new table; no reference tool)\n");
    Connection c;
    c.setDriverName(QStringLiteral("MySQL"));
    c.setParamValue(QStringLiteral("Server"), QString::fromLocal8Bit(host));
    c.setParamValue(QStringLiteral("Port"), QString::fromLocal8Bit(qgetenv("CALPURNA_TEST_MARIADB_PORT")));
    c.setParamValue(QStringLiteral("Database"), QString::fromLocal8Bit(qgetenv("CALPURNA_TEST_MARIADB_DATABASE")));
    c.setParamValue(QStringLiteral("User_Name"), QString::fromLocal8Bit(qgetenv("CALPURNA_TEST_MARIADB_USER")));
    c.setParamValue(QStringLiteral("Password"), QString::fromLocal8Bit(qgetenv("CALPURNA_TEST_MARIADB_PASSWORD")));
    c.Open();
    c.ExecSQL(QStringLiteral("DROP TABLE IF EXISTS bm_bench_ours"));
    const Result r = batchMove(c, file, QStringLiteral("bm_bench_ours"), 0);
    std::printf("  %-34s %8.3f s %10.0f rows/s  (%lld rows)\n\n", qPrintable(r.label), r.seconds,
                rowsPerSecond(r), static_cast<long long>(r.rows));
    c.ExecSQL(QStringLiteral("DROP TABLE bm_bench_ours"));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: batchmove_bench FILE [WORKDIR]\n");
        return 2;
    }
    const QString file = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    QTemporaryDir tmp;
    const QString dir = argc > 2 ? QString::fromLocal8Bit(argv[2]) : tmp.path();
    QDir().mkpath(dir);
    try {
        std::printf("file: %s\n\n", qPrintable(file));
        sqliteBench(file, dir);
        pgBench(file);
        mariaDbBench(file);
    } catch (const Error& e) {
        std::fprintf(stderr, "batchmove_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
