// Loads one delimited file into a memory table through the endpoint's reader (both modes:
// types guessed, and every column a string) and through the sqlite3 shell's .import into an
// in-memory database, in the same run, and prints time, MB/s and the ratio side by side.
// Usage: csv_bench [ROWS] [FILE]   (default 1,000,000 rows; the file is generated when it
// does not exist: 10 columns, quoted values, some of them holding the separator)

#include "endpoints/core/TImporter.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <random>

namespace {

void generate(const QString& path, qint64 rows)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw plat::FileError(path, QStringLiteral("cannot write %1").arg(path));
    static const char* const cities[]
        = { "Rome", "Milan", "Turin", "Naples", "Genoa", "Bologna", "Florence", "Bari" };
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> qty(0, 999), month(1, 12), day(1, 28), cent(0, 999999);
    QByteArray buf = "id,qty,price,rate,day,code,name,city,note,tag\n";
    char line[512];
    for (qint64 i = 1; i <= rows; ++i) {
        const char* city = cities[i % 8];
        char note[96];
        if (i % 7 == 0)
            std::snprintf(
                note, sizeof note, "\"note, with comma %lld\"", static_cast<long long>(i));
        else
            std::snprintf(note, sizeof note, "plain note number %lld", static_cast<long long>(i));
        const int n = std::snprintf(line, sizeof line,
            "%lld,%d,%d.%02d,0.%06d,20%02d-%02d-%02d,C%07lld,\"Customer name %lld\",%s,%s,%s\n",
            static_cast<long long>(i), qty(rng), qty(rng), int(i % 100), cent(rng),
            int(10 + i % 15), month(rng), day(rng), static_cast<long long>(i),
            static_cast<long long>(i), city, note, i % 11 == 0 ? "" : "T1");
        buf.append(line, n);
        if (buf.size() > (1 << 22)) {
            f.write(buf);
            buf.clear();
        }
    }
    f.write(buf);
}

struct Result {
    double seconds = 0;
    qint64 rows = 0;
};

Result ours(const QString& file, bool stringMode)
{
    TImporter imp;
    imp.CSVSeparator = QStringLiteral(",");
    imp.DisableCSVOptimize = stringMode;
    plat::MemTable t;
    QElapsedTimer clock;
    clock.start();
    imp.CaricaCSVTXT(file, &t);
    Result r;
    r.seconds = clock.nsecsElapsed() / 1e9;
    r.rows = t.RecordCount();
    return r;
}

Result sqliteImport(const QString& file)
{
    QProcess p;
    QElapsedTimer clock;
    clock.start();
    p.start(QStringLiteral("sqlite3"),
        { QStringLiteral(":memory:"), QStringLiteral(".import --csv '%1' t").arg(file),
            QStringLiteral("SELECT COUNT(*) FROM t;") });
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        throw plat::Error(QStringLiteral("sqlite3 failed: %1")
                              .arg(QString::fromLocal8Bit(p.readAllStandardError())));
    Result r;
    r.seconds = clock.nsecsElapsed() / 1e9;
    r.rows = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed().toLongLong();
    return r;
}

void print(const char* label, const Result& r, double mb, const Result& reference)
{
    std::printf("  %-40s %8.3f s %9.1f MB/s %12lld rows   ratio %.2f\n", label, r.seconds,
        r.seconds > 0 ? mb / r.seconds : 0.0, static_cast<long long>(r.rows),
        reference.seconds > 0 ? r.seconds / reference.seconds : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 rows = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;
    QTemporaryDir tmp;
    const QString file = argc > 2 ? QString::fromLocal8Bit(argv[2])
                                  : tmp.filePath(QStringLiteral("csv_bench.csv"));
    try {
        if (!QFileInfo::exists(file))
            generate(file, rows);
        const double mb = QFileInfo(file).size() / 1e6;
        std::printf("file: %s (%.1f MB, %lld data lines)\n", qPrintable(file), mb,
            static_cast<long long>(rows));
        std::printf("  (ratio: time / sqlite3 time; below 1 is faster than sqlite3)\n");
        const Result ref = sqliteImport(file);
        print("sqlite3 .import into :memory:", ref, mb, ref);
        print("TImporter::CaricaCSVTXT, types guessed", ours(file, false), mb, ref);
        print("TImporter::CaricaCSVTXT, string mode", ours(file, true), mb, ref);
    } catch (const plat::Error& e) {
        std::fprintf(stderr, "csv_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
