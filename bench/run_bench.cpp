// The import run on a large load: a generated delimited file of 1,000,000 rows and 10 columns
// (quoted values, some holding the separator or doubled quotes, empty fields, non-ASCII text)
// imported into SQLite, PostgreSQL and MariaDB, once by the record loop and once by the batch
// path, side by side with the sqlite3 shell's .import, psql's \copy and the mariadb client's
// LOAD DATA LOCAL INFILE of the same file into a table of the same columns, in one run. Four
// projects: field copies with trim off into VARCHAR columns (the values pass through), copy
// rules with the parameters a new rule gets (trim on) into TEXT columns, the same rules
// into INTEGER, DATE and REAL columns for the number and date texts (the decimal separator
// set by its rule), as a project made the ordinary way has them, and the TEXT project with two
// of its columns written by an expression of the origin record and a fixed value. Every path runs
// as a process of its own, so that each has its own wall time, CPU time and peak memory; the ratios
// are to the tool of the same database and columns. Each table's row count is checked afterwards.
// Each run opens the origin itself, as an unattended run does (so the batch path reads the
// delimited origin a block at a time).
// Usage: run_bench [rows|FILE] [loop|batch] [plain|text|typed|mixed]
//            (the servers from CALPURNA_TEST_PG_* and CALPURNA_TEST_MARIADB_*; each is skipped
//             when unset; the record loop runs for the first project only). With FILE, a file
//             of TAB-separated fields without quoting whose first line names them, in place of
//             the generated one: every column TEXT (typed: INTEGER where the first 1000 lines
//             hold whole numbers only), the expression of "mixed" on the first column into the
//             last but one, the fixed value into the last. For PostgreSQL and MariaDB the
//             tool also runs as several processes at once on as many parts of the file
//             (CALPURNA_BENCH_TOOL_PARTS, by default 4), the rows each part's lines; the
//             batch path writes through as many sessions (CALPURNA_BENCH_SESSIONS sets
//             another number, 1 the one session of a table with a key;
//             CALPURNA_BENCH_CHUNK_KB the bytes one session sends per transaction).
//        run_bench --phase loop|batch SQLite|PostgreSQL|MariaDB FOLDER TABLE [project]
//            (one run)
//        run_bench --phase loop|batch SQLite|PostgreSQL|MariaDB FOLDER TABLE project FILE
//            (one run of FOLDER/FILE, a file of TAB-separated fields without quoting whose first
//             line names them, each copied into the table's column of its name)
//        run_bench --make FOLDER [rows]   (writes FOLDER/DATA.CSV only, for a profiler's run)
#include "BenchSupport.h"

#include "engine/core/BatchSessions.h"
#include "engine/core/PhaseRun.h"
#include "platform/rtl/FormatSettings.h"
#include "project/core/RunRuleParams.h"
#include "project/core/TImportManager.h"
#include "project/core/ValueRuleParams.h"
#include "runlog/core/TMemoReport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <functional>
#include <unistd.h>

namespace {

using bench::Side;
using bench::Usage;

constexpr int kColumns = 10;

// The three projects: their rules' parameters and their destination's columns.
struct Project {
    const char* name;
    const char* caption;
    bool trim; // the copy rules' trim, on as in a rule added with no parameters
    // The type of each column, C1..C10.
    const char* types[kColumns];
    // A decimal-separator rule of "." (the file's numbers).
    bool decimalPoint;
    // C9 and C10 written by value rules in place of their copies: an expression of the origin
    // record (C1 * 2) and a constant ("T1"), as a project with a calculated and a fixed field
    // has them.
    bool valueRules = false;
};

const Project kProjects[] = {
    { "plain", "trim off, VARCHAR", false,
        { "VARCHAR(60)", "VARCHAR(60)", "VARCHAR(60)", "VARCHAR(60)", "VARCHAR(60)", "VARCHAR(60)",
            "VARCHAR(60)", "VARCHAR(60)", "VARCHAR(60)", "VARCHAR(60)" },
        false },
    { "text", "default, TEXT", true,
        { "TEXT", "TEXT", "TEXT", "TEXT", "TEXT", "TEXT", "TEXT", "TEXT", "TEXT", "TEXT" }, false },
    { "typed", "default, INT/DATE/REAL", true,
        { "INTEGER", "TEXT", "TEXT", "TEXT", "DATE", "REAL", "REAL", "TEXT", "TEXT", "TEXT" },
        true },
    // (C9 stays a text column: the tools load the file's own C9 there.)
    { "mixed", "default + expr/fixed", true,
        { "TEXT", "TEXT", "TEXT", "TEXT", "TEXT", "TEXT", "TEXT", "TEXT", "TEXT", "TEXT" }, false,
        true },
};

const Project* projectNamed(const char* name)
{
    for (const Project& p : kProjects)
        if (std::strcmp(p.name, name) == 0)
            return &p;
    return nullptr;
}

QString columnsDdl(const Project& p, bool postgres)
{
    QStringList cols;
    for (int c = 1; c <= kColumns; ++c) {
        QString type = QString::fromLatin1(p.types[c - 1]);
        // REAL is a 4-byte float in PostgreSQL; the others' REAL is a double.
        if (postgres && type == QLatin1String("REAL"))
            type = QStringLiteral("DOUBLE PRECISION");
        cols << QStringLiteral("C%1 ").arg(c) + type;
    }
    return cols.join(QStringLiteral(", "));
}

// The columns of a TAB file's first line, TEXT, or INTEGER for a typed project where the
// first lines hold whole numbers only in that column.
QString fileColumnsDdl(const Project& p, const QStringList& names, const std::vector<bool>& whole)
{
    const bool typed = std::strcmp(p.name, "typed") == 0;
    QStringList cols;
    for (qsizetype c = 0; c < names.size(); ++c)
        cols << names[c]
                + (typed && whole[size_t(c)] ? QStringLiteral(" INTEGER")
                                             : QStringLiteral(" TEXT"));
    return cols.join(QStringLiteral(", "));
}

// A TAB file's names (its first line), which of its columns hold whole numbers only in the
// first 1000 lines after it, and its lines after the first.
struct TabFile {
    QStringList names;
    std::vector<bool> whole;
    qint64 rows = 0;
};

TabFile readTabFile(const QString& file)
{
    TabFile t;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return t;
    t.names = QString::fromUtf8(f.readLine()).trimmed().split(QLatin1Char('\t'));
    t.whole.assign(size_t(t.names.size()), true);
    while (!f.atEnd()) {
        const QByteArray line = f.readLine();
        if (line.isEmpty())
            break;
        if (t.rows++ >= 1000)
            continue;
        const QList<QByteArray> values = line.trimmed().split('\t');
        for (qsizetype c = 0; c < t.names.size(); ++c) {
            bool ok = false;
            values.value(c).toLongLong(&ok);
            if (!ok)
                t.whole[size_t(c)] = false;
        }
    }
    return t;
}

// The file's lines after the first in parts of about equal size, each a file of its own in
// folder with the first line again; empty when it cannot write them.
QStringList splitFile(const QString& file, const QString& folder, int parts)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    const QByteArray header = in.readLine();
    const qint64 each = (in.size() - header.size()) / parts + 1;
    QStringList made;
    for (int k = 0; k < parts && !in.atEnd(); ++k) {
        const QString name = QDir(folder).filePath(QStringLiteral("PART%1.TXT").arg(k + 1));
        QFile out(name);
        if (!out.open(QIODevice::WriteOnly))
            return {};
        out.write(header);
        qint64 written = 0;
        while (!in.atEnd() && (written < each || k + 1 == parts)) {
            const QByteArray line = in.readLine();
            written += out.write(line);
        }
        made << name;
    }
    return made;
}

// Ten columns: a number, a quoted name with non-ASCII text, a city (some non-ASCII), a note
// that is sometimes quoted with the separator and doubled quotes inside and sometimes empty,
// a date, decimals, codes and a tag that is sometimes empty.
void writeCsv(const QString& file, int rows)
{
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    static const char* const cities[] = { "Roma", "Milano", "Torino", "Napoli", "Genova",
        "Forl\xC3\xAC", "Citt\xC3\xA0 di Castello", "S\xC3\xA3o Paulo" };
    QByteArray buf;
    for (int c = 1; c <= kColumns; ++c)
        buf += (c > 1 ? ";" : "") + QByteArray("C") + QByteArray::number(c);
    buf += '\n';
    char line[512];
    unsigned seed = 42;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % 1000000;
    };
    for (int i = 1; i <= rows; ++i) {
        char note[96];
        if (i % 7 == 0)
            std::snprintf(note, sizeof note, "\"note; with \"\"quotes\"\" %d\"", i);
        else if (i % 5 == 0)
            note[0] = 0;
        else
            std::snprintf(note, sizeof note, "plain note number %d", i);
        const int n = std::snprintf(line, sizeof line,
            "%d;\"Cliente n\xC2\xBA %d\";%s;%s;20%02d-%02d-%02d;%u.%02u;0.%06u;C%07d;K%u;%s\n", i,
            i, cities[i % 8], note, 10 + i % 15, 1 + i % 12, 1 + i % 28, next() % 10000,
            next() % 100, next(), i, next() % 1000, i % 11 == 0 ? "" : "T1");
        buf.append(line, n);
        if (buf.size() > (1 << 22)) {
            f.write(buf);
            buf.clear();
        }
    }
    f.write(buf);
}

struct Destination {
    const char* what;
    const char* driver; // plat::Connection's driver name
    const char* prefix; // of the test server's settings; null for SQLite
    const char* caption;
    const char* toolName;
};

const Destination kDestinations[] = {
    { "SQLite", "SQLite", nullptr, "SQLLite Native", "sqlite3 .import" },
    { "PostgreSQL", "PG", "PG", "PostgreSQL Native", "psql \\copy" },
    { "MariaDB", "MySQL", "MARIADB", "MYSQL Native", "LOAD DATA LOCAL" },
};

const Destination* destinationNamed(const char* what)
{
    for (const Destination& d : kDestinations)
        if (std::strcmp(d.what, what) == 0)
            return &d;
    return nullptr;
}

QString sqliteFile(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("bench.sqlite"));
}

std::unique_ptr<plat::Connection> connect(const Destination& d, const QString& folder)
{
    if (d.prefix)
        return bench::serverConnection(d.driver, d.prefix);
    auto c = std::make_unique<plat::Connection>();
    c->setDriverName(QString::fromLatin1(d.driver));
    c->setParamValue(QStringLiteral("Database"), sqliteFile(folder));
    c->Open();
    return c;
}

// One run of the phase on the record loop or the batch path (the child process); 0 when it
// took the path asked for and succeeded.
int runPhase(bool batch, const Destination& d, const QString& folder, const QString& table,
    const Project& project, const QString& tabFile = QString())
{
    plat::formatSettings() = plat::FormatSettings::italian();
    // Only the server's settings: the run opens its own connection, as a real run does.
    std::unique_ptr<plat::Connection> settings
        = d.prefix ? bench::serverSettings(d.driver, d.prefix) : nullptr;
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
    QStringList names;
    for (int c = 1; c <= kColumns; ++c)
        names << QStringLiteral("C%1").arg(c);
    if (!tabFile.isEmpty()) {
        org.imp.TableName = tabFile;
        org.imp.CSVSeparator = QStringLiteral("\t");
        org.imp.CSVTextDelimitaror.clear();
        QFile f(QDir(folder).filePath(tabFile));
        if (!f.open(QIODevice::ReadOnly))
            return 2;
        names = QString::fromUtf8(f.readLine()).trimmed().split(QLatin1Char('\t'));
    }
    dest.choose(d.caption);
    if (settings) {
        for (const char* p : { "Server", "Port", "Database", "User_Name", "Password" })
            dest.imp.Connection->setParamValue(
                QString::fromLatin1(p), settings->paramValue(QString::fromLatin1(p)));
    } else {
        dest.imp.Connection->setParamValue(QStringLiteral("Database"), sqliteFile(folder));
        dest.imp.PathDatabase = sqliteFile(folder);
    }
    dest.imp.Connection->Open();
    dest.imp.GetTableNames();
    dest.imp.TableName = table;
    // A rule added with no parameters: no format, trim on.
    const QString params = project.trim ? QStringLiteral("0\x05"
                                                         "1\x05"
                                                         "0\x05")
                                        : QString();
    for (int c = 1; c <= names.size(); ++c) {
        const QString& name = names[c - 1];
        pm.MapRegole[c] = tRegola(1, name, name, params, plat::TColor(0), QString(), true);
    }
    // The expression of the first column into the last but one, the fixed value into the
    // last (C1 * 2 into C9 and "T1" into C10 of the generated file).
    if (const int n = int(names.size()); project.valueRules && n >= 3) {
        pm.MapRegole[n - 1] = tRegola(RuleKind::Expression, QStringLiteral(" "), names[n - 2],
            names[0] + QStringLiteral(" * 2"), plat::TColor(0), QString(), true);
        ruleparams::FixedValueParams fixed;
        fixed.value = QStringLiteral("T1");
        pm.MapRegole[n] = tRegola(RuleKind::FixedValue, QString(), names[n - 1], fixed.encode(),
            plat::TColor(0), QString(), true);
    }
    if (project.decimalPoint)
        pm.MapRegole[int(names.size()) + 1] = tRegola(RuleKind::DecimalSeparator, QString(),
            QString(), ruleparams::DecimalSeparatorParams { QStringLiteral(".") }.encode(),
            plat::TColor(0), QString(), true);
    pm.DisableOptimize = !batch;
    // The origin is opened by the run itself, as in an unattended run: the batch path reads
    // it a block at a time.
    pm.Importa(false, true, nullptr);
    pm.MemoInfo = nullptr;
    if (pm.RunFailed) {
        std::fprintf(stderr, "run failed: %s\n", qPrintable(pm.RunError));
        return 1;
    }
    // How many records the record loop handed to the destination as their texts alone.
    if (!batch && !qEnvironmentVariableIsEmpty("CALPURNA_BENCH_STATUS"))
        std::fprintf(
            stderr, "records straight: %lld\n", static_cast<long long>(RecordLoop::LastStraight));
    if (log.FullList().contains(QStringLiteral("Start BatchMove..")) != batch) {
        std::fprintf(
            stderr, "the phase did not take the %s\n", batch ? "batch path" : "record loop");
        return 1;
    }
    // The statements and bytes the run's session sent, for a comparison that timing noise
    // does not touch (CALPURNA_BENCH_STATUS=1, MariaDB).
    if (!qEnvironmentVariableIsEmpty("CALPURNA_BENCH_STATUS") && d.prefix
        && std::strcmp(d.prefix, "MARIADB") == 0 && dest.imp.Connection->Connected()) {
        for (const QVariantList& r : dest.imp.Connection->queryRows(
                 QStringLiteral("SHOW SESSION STATUS WHERE Variable_name IN ('Questions', "
                                "'Com_load', 'Com_savepoint', 'Com_release_savepoint', "
                                "'Com_commit', 'Com_begin', 'Com_show_warnings', "
                                "'Bytes_received', 'Bytes_sent')")))
            std::fprintf(stderr, "%s=%s\n", qPrintable(r.value(0).toString()),
                qPrintable(r.value(1).toString()));
    }
    std::fflush(stdout);
    return 0;
}

void printUsage(const char* what, const char* project, const char* path, const Usage& u,
    const Usage& tool, qint64 rows)
{
    if (!u.ok) {
        std::printf("%-10s  %-22s  %-16s  failed\n", what, project, path);
        return;
    }
    std::printf("%-10s  %-22s  %-16s  %7.2f  %7.2f  %9.0f  %8.1f", what, project, path, u.seconds,
        u.cpu, rows / u.seconds, u.peakMiB);
    if (tool.ok && tool.seconds > 0 && &u != &tool)
        std::printf(
            "  %6.2f  %6.2f", u.seconds / tool.seconds, tool.cpu > 0 ? u.cpu / tool.cpu : 0.0);
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc >= 6 && argc <= 8 && std::strcmp(argv[1], "--phase") == 0) {
        const Destination* d = destinationNamed(argv[3]);
        const Project* p = projectNamed(argc >= 7 ? argv[6] : "plain");
        if (!d || !p)
            return 2;
        // The batch path writes through as many sessions as the tool runs processes
        // (CALPURNA_BENCH_SESSIONS, else CALPURNA_BENCH_TOOL_PARTS, else 4).
        const char* sessions = qEnvironmentVariableIsEmpty("CALPURNA_BENCH_SESSIONS")
            ? "CALPURNA_BENCH_TOOL_PARTS"
            : "CALPURNA_BENCH_SESSIONS";
        batchsessions::Sessions = qEnvironmentVariableIsEmpty(sessions)
            ? 4
            : std::max(1, qEnvironmentVariableIntValue(sessions));
        if (!qEnvironmentVariableIsEmpty("CALPURNA_BENCH_CHUNK_KB"))
            batchsessions::ChunkBytes
                = size_t(std::max(1, qEnvironmentVariableIntValue("CALPURNA_BENCH_CHUNK_KB")))
                << 10;
        return runPhase(std::strcmp(argv[2], "batch") == 0, *d, QString::fromLocal8Bit(argv[4]),
            QString::fromLocal8Bit(argv[5]), *p,
            argc == 8 ? QString::fromLocal8Bit(argv[7]) : QString());
    }
    if (argc >= 3 && std::strcmp(argv[1], "--make") == 0) {
        writeCsv(QDir(QString::fromLocal8Bit(argv[2])).filePath(QStringLiteral("DATA.CSV")),
            argc > 3 ? std::atoi(argv[3]) : 1000000);
        return 0;
    }
    // A number of rows, or a file to read in place of the generated one.
    const QString given = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const bool fromFile = !given.isEmpty() && QFileInfo(given).isFile();
    bool loop = true, batch = true;
    if (argc > 2) {
        loop = std::strcmp(argv[2], "batch") != 0;
        batch = std::strcmp(argv[2], "loop") != 0;
    }
    const Project* only = argc > 3 ? projectNamed(argv[3]) : nullptr;
    QTemporaryDir dir;
    QString csv = dir.filePath(QStringLiteral("DATA.CSV"));
    TabFile tab;
    qint64 rows = 0;
    if (fromFile) {
        // A hard link to the file (a copy on another file system) in dir, beside the SQLite
        // database and the parts: the run reads its origin from the folder it is given.
        const QString copy = dir.filePath(QFileInfo(given).fileName());
        if (::link(QFile::encodeName(QFileInfo(given).absoluteFilePath()).constData(),
                QFile::encodeName(copy).constData())
                != 0
            && !QFile::copy(given, copy)) {
            std::fprintf(
                stderr, "cannot link %s into %s\n", qPrintable(given), qPrintable(dir.path()));
            return 2;
        }
        csv = copy;
        tab = readTabFile(csv);
        rows = tab.rows;
        if (tab.names.size() < 3) {
            std::fprintf(stderr, "%s: fewer than 3 TAB-separated columns\n", qPrintable(given));
            return 2;
        }
        std::printf("%s: %lld rows x %lld columns, %.1f MB", qPrintable(given),
            static_cast<long long>(rows), static_cast<long long>(tab.names.size()),
            QFile(csv).size() / 1e6);
    } else {
        rows = given.isEmpty() ? 1000000 : given.toLongLong();
        writeCsv(csv, int(rows));
        std::printf("%lld rows x %d columns, %.1f MB", static_cast<long long>(rows), kColumns,
            QFile(csv).size() / 1e6);
    }
    std::printf("; wall and CPU seconds of each process, rows/s of wall time, peak memory; "
                "ratios of wall and CPU time to the tool\n");
    std::printf("%-10s  %-22s  %-16s  %7s  %7s  %9s  %8s  %6s  %6s\n", "database", "project",
        "path", "wall s", "cpu s", "rows/s", "peak MiB", "wall x", "cpu x");
    const QString self = QCoreApplication::applicationFilePath();
    const QString suffix = QString::number(QCoreApplication::applicationPid());
    const int toolParts = qEnvironmentVariableIsEmpty("CALPURNA_BENCH_TOOL_PARTS")
        ? 4
        : std::max(1, qEnvironmentVariableIntValue("CALPURNA_BENCH_TOOL_PARTS"));
    QStringList parts;
    int serial = 0;

    for (const Destination& d : kDestinations) {
        std::unique_ptr<plat::Connection> c = connect(d, dir.path());
        if (!c) {
            std::printf("%-10s  CALPURNA_TEST_%s_* not set, skipped\n", d.what, d.prefix);
            continue;
        }
        const bool postgres = d.prefix && std::strcmp(d.prefix, "PG") == 0;
        QStringList made;
        auto create = [&](const Project& p) {
            QString name = QStringLiteral("bench_%1_%2").arg(suffix).arg(++serial);
            c->ExecSQL(QStringLiteral("CREATE TABLE ") + name + QStringLiteral(" (")
                + (fromFile ? fileColumnsDdl(p, tab.names, tab.whole) : columnsDdl(p, postgres))
                + QStringLiteral(")")
                + (d.prefix && std::strcmp(d.prefix, "MARIADB") == 0
                        ? QStringLiteral(" CHARACTER SET utf8mb4")
                        : QString()));
            if (c->InTransaction())
                c->Commit();
            made << name;
            return name;
        };
        auto stored = [&](const QString& table) {
            const qint64 n
                = c->ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
            if (c->InTransaction())
                c->Commit();
            if (n != rows)
                std::printf("  %s %s: %lld rows stored of %lld\n", d.what, qPrintable(table),
                    static_cast<long long>(n), static_cast<long long>(rows));
        };
        auto phase = [&](bool batchPath, const Project& p) {
            const QString table = create(p);
            QStringList args { QStringLiteral("--phase"),
                batchPath ? QStringLiteral("batch") : QStringLiteral("loop"),
                QString::fromLatin1(d.what), dir.path(), table, QString::fromLatin1(p.name) };
            if (fromFile)
                args << QFileInfo(csv).fileName();
            const Usage u = bench::runMeasured(self, args, true);
            if (u.ok)
                stored(table);
            return u;
        };
        const QString prefix = d.prefix
            ? QStringLiteral("CALPURNA_TEST_%1_").arg(QString::fromLatin1(d.prefix))
            : QString();
        auto get = [&](const char* w) {
            return bench::env(qPrintable(prefix + QString::fromLatin1(w)));
        };
        // The tool's command for one file into the table. The password goes through the
        // client's environment, never its arguments.
        auto toolCommand = [&](const QString& file, const QString& toolTable) {
            std::pair<QString, QStringList> cmd;
            if (!d.prefix) {
                cmd.first = QStringLiteral("sqlite3");
                if (fromFile)
                    cmd.second = { sqliteFile(dir.path()), QStringLiteral(".mode ascii"),
                        QStringLiteral(".separator \"\\t\" \"\\n\""),
                        QStringLiteral(".import --skip 1 ") + file + QLatin1Char(' ') + toolTable };
                else
                    cmd.second = { sqliteFile(dir.path()), QStringLiteral(".mode csv"),
                        QStringLiteral(".separator ;"),
                        QStringLiteral(".import --skip 1 ") + file + QLatin1Char(' ') + toolTable };
                return cmd;
            }
            if (postgres) {
                qputenv("PGPASSWORD", get("PASSWORD").toUtf8());
                cmd.first = QStringLiteral("psql");
                cmd.second = { QStringLiteral("-h"), get("HOST"), QStringLiteral("-p"), get("PORT"),
                    QStringLiteral("-U"), get("USER"), QStringLiteral("-d"), get("DATABASE"),
                    QStringLiteral("-c"),
                    QStringLiteral("\\copy ") + toolTable + QStringLiteral(" FROM '") + file
                        + (fromFile ? QStringLiteral("' WITH (FORMAT csv, DELIMITER E'\\t', "
                                                     "QUOTE E'\\b', HEADER true)")
                                    : QStringLiteral(
                                        "' WITH (FORMAT csv, DELIMITER ';', HEADER true)")) };
                return cmd;
            }
            qputenv("MYSQL_PWD", get("PASSWORD").toUtf8());
            cmd.first = QStringLiteral("mariadb");
            cmd.second = { QStringLiteral("--local-infile=1"), QStringLiteral("-h"), get("HOST"),
                QStringLiteral("-P"), get("PORT"), QStringLiteral("-u"), get("USER"),
                get("DATABASE"), QStringLiteral("-e"),
                QStringLiteral("LOAD DATA LOCAL INFILE '") + file + QStringLiteral("' INTO TABLE ")
                    + toolTable
                    + (fromFile ? QStringLiteral(" CHARACTER SET utf8mb4 FIELDS TERMINATED BY "
                                                 "'\\t' ESCAPED BY '' LINES TERMINATED BY '\\n' "
                                                 "IGNORE 1 LINES")
                                : QStringLiteral(" CHARACTER SET utf8mb4 FIELDS TERMINATED BY ';' "
                                                 "OPTIONALLY ENCLOSED BY '\"' LINES TERMINATED "
                                                 "BY '\\n' IGNORE 1 LINES")) };
            return cmd;
        };
        auto runTool = [&](const QString& toolTable) {
            const auto [program, args] = toolCommand(csv, toolTable);
            return bench::runMeasured(program, args);
        };
        // The tool as several processes at once, each on a part of the file.
        auto runTools = [&](const QString& toolTable) {
            if (parts.isEmpty())
                parts = splitFile(csv, dir.path(), toolParts);
            std::vector<std::pair<QString, QStringList>> commands;
            for (const QString& part : parts)
                commands.push_back(toolCommand(part, toolTable));
            return bench::runMeasuredAll(commands);
        };
        const QString partsCaption
            = QStringLiteral("%1 x%2").arg(QString::fromLatin1(d.toolName)).arg(toolParts);
        // The sessions the batch path writes a server's table through (those the phase asks
        // for: the table has no key, the server connections to spare).
        const int sessions = qEnvironmentVariableIsEmpty("CALPURNA_BENCH_SESSIONS")
            ? toolParts
            : std::max(1, qEnvironmentVariableIntValue("CALPURNA_BENCH_SESSIONS"));
        const QString batchCaption = d.prefix && sessions > 1
            ? QStringLiteral("batch path x%1").arg(sessions)
            : QStringLiteral("batch path");
        bool first = true;
        for (const Project& p : kProjects) {
            if (only && only != &p)
                continue;
            const Usage tool = runTool(create(p));
            if (tool.ok)
                stored(made.back());
            Usage tools;
            if (d.prefix && toolParts > 1) {
                tools = runTools(create(p));
                if (tools.ok)
                    stored(made.back());
            }
            // The record loop's time hardly depends on the rules: once is enough.
            const bool loopHere = loop && first;
            const Usage loopUsage = loopHere ? phase(false, p) : Usage {};
            const Usage batchUsage = batch ? phase(true, p) : Usage {};
            if (loopHere)
                printUsage(d.what, p.caption, "record loop", loopUsage, tool, rows);
            if (batch)
                printUsage(d.what, p.caption, qPrintable(batchCaption), batchUsage, tool, rows);
            printUsage(d.what, p.caption, d.toolName, tool, tool, rows);
            if (d.prefix && toolParts > 1) {
                printUsage(d.what, p.caption, qPrintable(partsCaption), tools, tools, rows);
                if (batch && tools.ok && batchUsage.ok)
                    std::printf("%-10s  %-22s  %s / %s: wall %.2f\n", d.what, p.caption,
                        qPrintable(batchCaption), qPrintable(partsCaption),
                        batchUsage.seconds / tools.seconds);
            }
            first = false;
        }
        for (const QString& t : made)
            c->ExecSQL(QStringLiteral("DROP TABLE ") + t);
        if (c->InTransaction())
            c->Commit();
    }
    return 0;
}
