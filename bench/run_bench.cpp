// The record loop on a large load: a generated delimited file of 1,000,000 rows and 10
// columns imported by plain field copies into SQLite, PostgreSQL and MariaDB, side by side
// with the sqlite3 shell's .import, psql's \copy and the mariadb client's LOAD DATA of the
// same file, measured in one run.
// Usage: run_bench [rows]   (the servers from CALPURNA_TEST_PG_* and CALPURNA_TEST_MARIADB_*;
// each is skipped when unset)
#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/rtl/FormatSettings.h"
#include "project/core/TImportManager.h"
#include "widgets/log/TMemoReport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kColumns = 10;

struct Side {
    Side(const char* name, TTipoLista side)
        : imp(&owner)
    {
        imp.SetName(QString::fromLatin1(name));
        imp.SetTipoLista(side);
        imp.SetOrgDriver(&kinds);
        imp.SetActive(true);
    }
    ~Side() { imp.SetActive(false); }
    void choose(const char* caption)
    {
        kinds.choose(QString::fromLatin1(caption));
        imp.TipoDriver = QString::fromLatin1(caption);
    }
    QObject owner;
    ChoiceListModel kinds;
    TImporter imp;
};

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

// One run of the record loop; returns seconds, or -1 on failure.
double runLoop(const QString& folder, const char* caption, plat::Connection* settings,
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
    // The record loop itself (batch_run_bench times the batch path).
    pm.DisableOptimize = true;
    QElapsedTimer t;
    t.start();
    pm.Importa(false, true, nullptr);
    const double s = t.elapsed() / 1000.0;
    if (pm.RunFailed) {
        std::fprintf(stderr, "run failed: %s\n", qPrintable(pm.RunError));
        return -1;
    }
    pm.MemoInfo = nullptr;
    return s;
}

double runTool(const QString& program, const QStringList& args, const QByteArray& input = {})
{
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    if (!input.isEmpty()) {
        p.write(input);
        p.closeWriteChannel();
    }
    p.waitForFinished(-1);
    if (p.exitCode() != 0) {
        std::fprintf(
            stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
        return -1;
    }
    return t.elapsed() / 1000.0;
}

void report(const char* what, int rows, double loop, double tool, const char* toolName)
{
    std::printf(
        "%-12s record loop %8.2f s %10.0f rows/s | %-14s %6.2f s %10.0f rows/s | ratio %.2f\n",
        what, loop, rows / loop, toolName, tool, rows / tool, loop / tool);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    plat::formatSettings() = plat::FormatSettings::italian();
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("data.csv"));
    writeCsv(csv, rows);
    std::printf("%d rows x %d columns\n", rows, kColumns);

    // SQLite.
    const QString db = dir.filePath(QStringLiteral("bench.sqlite"));
    {
        plat::Connection c;
        c.setDriverName(QStringLiteral("SQLite"));
        c.setParamValue(QStringLiteral("Database"), db);
        c.Open();
        c.ExecSQL(QStringLiteral("CREATE TABLE LOOPT (") + columnsDdl() + QStringLiteral(")"));
        c.ExecSQL(QStringLiteral("CREATE TABLE TOOLT (") + columnsDdl() + QStringLiteral(")"));
        if (c.InTransaction())
            c.Commit();
    }
    const double liteLoop
        = runLoop(dir.path(), "SQLLite Native", nullptr, db, QStringLiteral("LOOPT"));
    const double liteTool = runTool(QStringLiteral("sqlite3"),
        { db, QStringLiteral(".mode csv"), QStringLiteral(".separator ;"),
            QStringLiteral(".import --skip 1 ") + csv + QStringLiteral(" TOOLT") });
    if (liteLoop > 0 && liteTool > 0)
        report("SQLite", rows, liteLoop, liteTool, "sqlite3 .import");

    // PostgreSQL.
    const QByteArray host = qgetenv("CALPURNA_TEST_PG_HOST");
    if (host.isEmpty()) {
        std::printf("PostgreSQL: CALPURNA_TEST_PG_* not set, skipped\n");
    } else {
        plat::Connection pg;
        pg.setDriverName(QStringLiteral("PG"));
        pg.setParamValue(QStringLiteral("Server"), QString::fromUtf8(host));
        pg.setParamValue(
            QStringLiteral("Port"), QString::fromUtf8(qgetenv("CALPURNA_TEST_PG_PORT")));
        pg.setParamValue(
            QStringLiteral("Database"), QString::fromUtf8(qgetenv("CALPURNA_TEST_PG_DATABASE")));
        pg.setParamValue(
            QStringLiteral("User_Name"), QString::fromUtf8(qgetenv("CALPURNA_TEST_PG_USER")));
        pg.setParamValue(
            QStringLiteral("Password"), QString::fromUtf8(qgetenv("CALPURNA_TEST_PG_PASSWORD")));
        pg.Open();
        const QString suffix = QString::number(QCoreApplication::applicationPid());
        const QString loopTable = QStringLiteral("bench_loop_") + suffix;
        const QString toolTable = QStringLiteral("bench_tool_") + suffix;
        pg.ExecSQL(QStringLiteral("CREATE TABLE ") + loopTable + QStringLiteral(" (") + columnsDdl()
            + QStringLiteral(")"));
        pg.ExecSQL(QStringLiteral("CREATE TABLE ") + toolTable + QStringLiteral(" (") + columnsDdl()
            + QStringLiteral(")"));
        if (pg.InTransaction())
            pg.Commit();
        const double pgLoop = runLoop(dir.path(), "PostgreSQL Native", &pg, QString(), loopTable);
        qputenv("PGPASSWORD", qgetenv("CALPURNA_TEST_PG_PASSWORD"));
        const double pgTool = runTool(QStringLiteral("psql"),
            { QStringLiteral("-h"), QString::fromUtf8(host), QStringLiteral("-p"),
                QString::fromUtf8(qgetenv("CALPURNA_TEST_PG_PORT")), QStringLiteral("-U"),
                QString::fromUtf8(qgetenv("CALPURNA_TEST_PG_USER")), QStringLiteral("-d"),
                QString::fromUtf8(qgetenv("CALPURNA_TEST_PG_DATABASE")), QStringLiteral("-c"),
                QStringLiteral("\\copy ") + toolTable + QStringLiteral(" FROM '") + csv
                    + QStringLiteral("' WITH (FORMAT csv, DELIMITER ';', HEADER true)") });
        if (pgLoop > 0 && pgTool > 0)
            report("PostgreSQL", rows, pgLoop, pgTool, "psql \\copy");
        pg.ExecSQL(QStringLiteral("DROP TABLE ") + loopTable);
        pg.ExecSQL(QStringLiteral("DROP TABLE ") + toolTable);
        if (pg.InTransaction())
            pg.Commit();
    }

    // MariaDB.
    const QByteArray myHost = qgetenv("CALPURNA_TEST_MARIADB_HOST");
    if (myHost.isEmpty()) {
        std::printf("MariaDB: CALPURNA_TEST_MARIADB_* not set, skipped\n");
        return 0;
    }
    plat::Connection my;
    my.setDriverName(QStringLiteral("MySQL"));
    my.setParamValue(QStringLiteral("Server"), QString::fromUtf8(myHost));
    my.setParamValue(
        QStringLiteral("Port"), QString::fromUtf8(qgetenv("CALPURNA_TEST_MARIADB_PORT")));
    my.setParamValue(
        QStringLiteral("Database"), QString::fromUtf8(qgetenv("CALPURNA_TEST_MARIADB_DATABASE")));
    my.setParamValue(
        QStringLiteral("User_Name"), QString::fromUtf8(qgetenv("CALPURNA_TEST_MARIADB_USER")));
    my.setParamValue(
        QStringLiteral("Password"), QString::fromUtf8(qgetenv("CALPURNA_TEST_MARIADB_PASSWORD")));
    my.Open();
    const QString mySuffix = QString::number(QCoreApplication::applicationPid());
    const QString myLoop = QStringLiteral("bench_loop_") + mySuffix;
    const QString myTool = QStringLiteral("bench_tool_") + mySuffix;
    my.ExecSQL(QStringLiteral("CREATE TABLE ") + myLoop + QStringLiteral(" (") + columnsDdl()
        + QStringLiteral(")"));
    my.ExecSQL(QStringLiteral("CREATE TABLE ") + myTool + QStringLiteral(" (") + columnsDdl()
        + QStringLiteral(")"));
    if (my.InTransaction())
        my.Commit();
    const double myLoopTime = runLoop(dir.path(), "MYSQL Native", &my, QString(), myLoop);
    // The password goes through the client's environment, never its argument list.
    qputenv("MYSQL_PWD", qgetenv("CALPURNA_TEST_MARIADB_PASSWORD"));
    const double myToolTime = runTool(QStringLiteral("mariadb"),
        { QStringLiteral("--local-infile=1"), QStringLiteral("-h"), QString::fromUtf8(myHost),
            QStringLiteral("-P"), QString::fromUtf8(qgetenv("CALPURNA_TEST_MARIADB_PORT")),
            QStringLiteral("-u"), QString::fromUtf8(qgetenv("CALPURNA_TEST_MARIADB_USER")),
            QString::fromUtf8(qgetenv("CALPURNA_TEST_MARIADB_DATABASE")), QStringLiteral("-e"),
            QStringLiteral("LOAD DATA LOCAL INFILE '") + csv + QStringLiteral("' INTO TABLE ")
                + myTool
                + QStringLiteral(" FIELDS TERMINATED BY ';' LINES TERMINATED BY '\\r\\n' "
                                 "IGNORE 1 LINES") });
    if (myLoopTime > 0 && myToolTime > 0)
        report("MariaDB", rows, myLoopTime, myToolTime, "LOAD DATA");
    my.ExecSQL(QStringLiteral("DROP TABLE ") + myLoop);
    my.ExecSQL(QStringLiteral("DROP TABLE ") + myTool);
    if (my.InTransaction())
        my.Commit();
    return 0;
}
