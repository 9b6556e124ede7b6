// The import run on a large load: a generated delimited file of 1,000,000 rows and 10
// columns imported by plain field copies into SQLite, PostgreSQL and MariaDB, once by the
// record loop and once by the batch path, side by side with the sqlite3 shell's .import,
// psql's \copy and the mariadb client's LOAD DATA of the same file, measured in one run. The
// batch run's time is also split into the origin's opening (reading the file into the run's
// dataset, which both paths do) and the rest.
// Usage: run_bench [rows] [loop|batch]   (the servers from CALPURNA_TEST_PG_* and
// CALPURNA_TEST_MARIADB_*; each is skipped when unset)
#include "BenchSupport.h"

#include "platform/rtl/FormatSettings.h"
#include "project/core/TImportManager.h"
#include "runlog/core/TMemoReport.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <functional>

namespace {

using bench::Side;

constexpr int kColumns = 10;

QString columnsDdl()
{
    QStringList cols;
    for (int c = 1; c <= kColumns; ++c)
        cols << QStringLiteral("C%1 VARCHAR(40)").arg(c);
    return cols.join(QStringLiteral(", "));
}

void writeCsv(const QString& file, int rows)
{
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    QByteArray header;
    for (int c = 1; c <= kColumns; ++c)
        header += (c > 1 ? ";" : "") + QByteArray("C") + QByteArray::number(c);
    f.write(header + "\r\n");
    QByteArray line;
    for (int r = 0; r < rows; ++r) {
        line.clear();
        for (int c = 1; c <= kColumns; ++c) {
            if (c > 1)
                line += ';';
            line += "v" + QByteArray::number(r) + "_" + QByteArray::number(c);
        }
        line += "\r\n";
        f.write(line);
    }
}

// One run of the phase on the record loop or the batch path; returns seconds, or -1 on
// failure.
double runPhase(bool batch, const QString& folder, const char* caption, plat::Connection* settings,
    const QString& sqliteFile, const QString& table)
{
    Side org("ImporterOrg", tlOrigine);
    Side dest("ImporterDest", tlDestinazione);
    TMemoReport log;
    TImportManager pm;
    pm.SetImporter(&org.imp, &dest.imp, nullptr);
    pm.MemoInfo = &log;
    pm.AskUser = false;
    pm.RunPhaseName = QStringLiteral("BENCH");
    org.choose("CSV,TXT");
    org.imp.PathDatabase = folder;
    org.imp.TableName = QStringLiteral("DATA.CSV");
    dest.choose(caption);
    if (settings) {
        for (const char* p : { "Server", "Port", "Database", "User_Name", "Password" })
            dest.imp.Connection->setParamValue(
                QString::fromLatin1(p), settings->paramValue(QString::fromLatin1(p)));
    } else {
        dest.imp.Connection->setParamValue(QStringLiteral("Database"), sqliteFile);
        dest.imp.PathDatabase = sqliteFile;
    }
    dest.imp.Connection->Open();
    dest.imp.GetTableNames();
    dest.imp.TableName = table;
    for (int c = 1; c <= kColumns; ++c) {
        const QString name = QStringLiteral("C%1").arg(c);
        pm.MapRegole[c] = tRegola(1, name, name, QString(), plat::TColor(0), QString(), true);
    }
    pm.DisableOptimize = !batch;
    QElapsedTimer t;
    t.start();
    double opening = 0;
    if (batch) {
        if (!org.imp.OpenTableR(org.imp.TableName, -1)) {
            std::fprintf(stderr, "origin not opened: %s\n", qPrintable(org.imp.OpenError));
            return -1;
        }
        opening = t.elapsed() / 1000.0;
    }
    pm.Importa(false, true, nullptr);
    const double s = t.elapsed() / 1000.0;
    pm.MemoInfo = nullptr;
    if (pm.RunFailed) {
        std::fprintf(stderr, "run failed: %s\n", qPrintable(pm.RunError));
        return -1;
    }
    if (log.FullList().contains(QStringLiteral("Start BatchMove..")) != batch) {
        std::fprintf(
            stderr, "the phase did not take the %s\n", batch ? "batch path" : "record loop");
        return -1;
    }
    if (batch)
        std::printf(
            "  batch path: origin opened in %.2f s, the move %.2f s\n", opening, s - opening);
    return s;
}

struct Paths {
    bool loop = true;
    bool batch = true;
};

// Both paths into fresh tables made by create, then the tool; one line of figures.
void measure(const char* what, const Paths& paths, const std::function<QString()>& create,
    const std::function<double(const QString&)>& run, const std::function<double()>& tool,
    const char* toolName, int rows)
{
    const double loop = paths.loop ? run(create()) : -1;
    const double batch = paths.batch ? run(QStringLiteral("batch:") + create()) : -1;
    const double ref = tool();
    std::printf("%-10s", what);
    auto column = [&](const char* name, double s) {
        if (s > 0)
            std::printf(" | %s %7.2f s %9.0f rows/s", name, s, rows / s);
        else
            std::printf(" | %s      -", name);
    };
    column("record loop", loop);
    column("batch path", batch);
    column(toolName, ref);
    if (ref > 0) {
        std::printf(" | ratio");
        if (loop > 0)
            std::printf(" loop %.2f", loop / ref);
        if (batch > 0)
            std::printf(" batch %.2f", batch / ref);
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    Paths paths;
    if (argc > 2) {
        paths.loop = std::strcmp(argv[2], "batch") != 0;
        paths.batch = std::strcmp(argv[2], "loop") != 0;
    }
    plat::formatSettings() = plat::FormatSettings::italian();
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("data.csv"));
    writeCsv(csv, rows);
    std::printf("%d rows x %d columns\n", rows, kColumns);
    int serial = 0;
    const QString suffix = QString::number(QCoreApplication::applicationPid());
    auto split = [](const QString& table, bool& batch) {
        batch = table.startsWith(QStringLiteral("batch:"));
        return batch ? table.mid(6) : table;
    };

    // SQLite.
    const QString db = dir.filePath(QStringLiteral("bench.sqlite"));
    plat::Connection lite;
    lite.setDriverName(QStringLiteral("SQLite"));
    lite.setParamValue(QStringLiteral("Database"), db);
    lite.Open();
    auto liteTable = [&] {
        const QString name = QStringLiteral("T%1").arg(++serial);
        lite.ExecSQL(QStringLiteral("CREATE TABLE ") + name + QStringLiteral(" (") + columnsDdl()
            + QStringLiteral(")"));
        if (lite.InTransaction())
            lite.Commit();
        return name;
    };
    const QString liteTool = liteTable();
    measure(
        "SQLite", paths, liteTable,
        [&](const QString& t) {
            bool batch = false;
            const QString table = split(t, batch);
            return runPhase(batch, dir.path(), "SQLLite Native", nullptr, db, table);
        },
        [&] {
            return bench::runTool(QStringLiteral("sqlite3"),
                { db, QStringLiteral(".mode csv"), QStringLiteral(".separator ;"),
                    QStringLiteral(".import --skip 1 ") + csv + QLatin1Char(' ') + liteTool });
        },
        "sqlite3 .import", rows);

    // The servers: tables named after this process, dropped at the end.
    struct Server {
        const char* what;
        const char* driver;
        const char* prefix;
        const char* caption;
        const char* toolName;
    };
    for (const Server& s :
        { Server { "PostgreSQL", "PG", "PG", "PostgreSQL Native", "psql \\copy" },
            Server { "MariaDB", "MySQL", "MARIADB", "MYSQL Native", "LOAD DATA" } }) {
        std::unique_ptr<plat::Connection> c = bench::serverConnection(s.driver, s.prefix);
        if (!c) {
            std::printf("%s: CALPURNA_TEST_%s_* not set, skipped\n", s.what, s.prefix);
            continue;
        }
        QStringList made;
        auto create = [&] {
            const QString name = QStringLiteral("bench_%1_%2").arg(suffix).arg(++serial);
            c->ExecSQL(QStringLiteral("CREATE TABLE ") + name + QStringLiteral(" (") + columnsDdl()
                + QStringLiteral(")"));
            if (c->InTransaction())
                c->Commit();
            made << name;
            return name;
        };
        const QString toolTable = create();
        const QString prefix
            = QStringLiteral("CALPURNA_TEST_%1_").arg(QString::fromLatin1(s.prefix));
        auto get = [&](const char* w) {
            return bench::env(qPrintable(prefix + QString::fromLatin1(w)));
        };
        measure(
            s.what, paths, create,
            [&](const QString& t) {
                bool batch = false;
                const QString table = split(t, batch);
                return runPhase(batch, dir.path(), s.caption, c.get(), QString(), table);
            },
            [&] {
                // The password goes through the client's environment, never its arguments.
                if (std::strcmp(s.driver, "PG") == 0) {
                    qputenv("PGPASSWORD", get("PASSWORD").toUtf8());
                    return bench::runTool(QStringLiteral("psql"),
                        { QStringLiteral("-h"), get("HOST"), QStringLiteral("-p"), get("PORT"),
                            QStringLiteral("-U"), get("USER"), QStringLiteral("-d"),
                            get("DATABASE"), QStringLiteral("-c"),
                            QStringLiteral("\\copy ") + toolTable + QStringLiteral(" FROM '") + csv
                                + QStringLiteral(
                                    "' WITH (FORMAT csv, DELIMITER ';', HEADER true)") });
                }
                qputenv("MYSQL_PWD", get("PASSWORD").toUtf8());
                return bench::runTool(QStringLiteral("mariadb"),
                    { QStringLiteral("--local-infile=1"), QStringLiteral("-h"), get("HOST"),
                        QStringLiteral("-P"), get("PORT"), QStringLiteral("-u"), get("USER"),
                        get("DATABASE"), QStringLiteral("-e"),
                        QStringLiteral("LOAD DATA LOCAL INFILE '") + csv
                            + QStringLiteral("' INTO TABLE ") + toolTable
                            + QStringLiteral(" FIELDS TERMINATED BY ';' LINES TERMINATED BY "
                                             "'\\r\\n' IGNORE 1 LINES") });
            },
            s.toolName, rows);
        for (const QString& t : made)
            c->ExecSQL(QStringLiteral("DROP TABLE ") + t);
        if (c->InTransaction())
            c->Commit();
    }
    return 0;
}
