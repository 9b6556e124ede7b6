// The delimited-text reader alone, in rows per second on one core: the scanner over the
// mapped file (every record split, every value looked at), the batch move's text reader
// (every row read, no writer), and the endpoint's load into a memory table in both modes.
// The file is generated: 1,000,000 rows of 10 columns with quoted values (some holding the
// separator or doubled quotes), empty fields and non-ASCII text.
// Usage: text_reader_bench [ROWS] [FILE]

#include "endpoints/core/TImporter.h"
#include "platform/db/BatchMove.h"
#include "platform/db/BatchMoveReaders.h"
#include "platform/db/DelimitedText.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>

namespace {

// Writes a header and then `rows` lines whose shape depends on the row number, so quoted, empty
// and plain values recur at fixed intervals. A file that cannot be opened ends in an exception,
// before any timing starts.
void generate(const QString& path, qint64 rows)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw plat::FileError(path, QStringLiteral("cannot write %1").arg(path));
    // The accented letters are spelled as UTF-8 bytes. A hex escape runs on for as long as hex
    // digits follow, so a name with such a digit right after the escape would need its literal
    // split.
    static const char* const cities[] = { "Roma", "Milano", "Torino", "Napoli", "Genova",
        "Forl\xC3\xAC", "Citt\xC3\xA0 di Castello", "S\xC3\xA3o Paulo" };
    // The fixed seed makes repeated runs of the same build produce the same data, which keeps
    // their timings comparable.
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> qty(0, 999), month(1, 12), day(1, 28), cent(0, 999999);
    QByteArray buf = "id;qty;price;rate;day;code;name;city;note;tag\n";
    char line[512];
    for (qint64 i = 1; i <= rows; ++i) {
        char note[96];
        // The order of the tests matters: row 35 divides by both 7 and 5 and gets the quoted note,
        // while row 10 gets an empty one. The quoted form holds the separator and doubled quotes,
        // so a plain split on semicolons would miscount its fields.
        if (i % 7 == 0)
            std::snprintf(
                note, sizeof note, "\"note; with \"\"quotes\"\" %lld\"", static_cast<long long>(i));
        else if (i % 5 == 0)
            note[0] = 0;
        else
            std::snprintf(note, sizeof note, "plain note number %lld", static_cast<long long>(i));
        // Row 123, for example, gets 23 as the decimals of its price, the year 2013 (10 + 123 %
        // 15), code C0000123, city index 3 (Napoli) and tag T1. Days stop at 28 so that every
        // month gives a valid date.
        const int n = std::snprintf(line, sizeof line,
            "%lld;%d;%d.%02d;0.%06d;20%02d-%02d-%02d;C%07lld;\"Cliente n\xC2\xBA %lld\";%s;%s;%s\n",
            static_cast<long long>(i), qty(rng), qty(rng), int(i % 100), cent(rng),
            int(10 + i % 15), month(rng), day(rng), static_cast<long long>(i),
            static_cast<long long>(i), cities[i % 8], note, i % 11 == 0 ? "" : "T1");
        buf.append(line, n);
        // Flushing once the buffer passes 4 MiB keeps memory bounded for large row counts; the
        // write after the loop takes the remainder.
        if (buf.size() > (1 << 22)) {
            f.write(buf);
            buf.clear();
        }
    }
    f.write(buf);
}

// The thread's CPU time in seconds: on a shared machine the wall clock tells more about the
// other work than about the reader.
double cpuSeconds()
{
    // This clock counts the calling thread only, so work done on other threads would not show.
    // Only the difference between two readings is meaningful.
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// Holds the starting point of one measurement; start() has to run before the clock is passed to
// print().
struct Clock {
    QElapsedTimer wall;
    double cpu0 = 0;
    void start()
    {
        wall.start();
        cpu0 = cpuSeconds();
    }
};

// Reads both clocks first, so the formatting is not measured. Rates are divided by CPU time, not
// wall time: 1,000,000 rows in 0.5 s of CPU give 2,000,000 rows/s. A CPU time of zero prints a
// rate of 0.
void print(const char* label, const Clock& clock, qint64 rows, double mb)
{
    const double seconds = clock.wall.nsecsElapsed() / 1e9;
    const double cpu = cpuSeconds() - clock.cpu0;
    std::printf("  %-40s %7.3f s wall %7.3f s cpu %10.0f rows/s (cpu) %7.1f MB/s  (%lld rows)\n",
        label, seconds, cpu, cpu > 0 ? rows / cpu : 0.0, cpu > 0 ? mb / cpu : 0.0,
        static_cast<long long>(rows));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number converts to 0, which generates a file with the header alone.
    const qint64 rows = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;
    // The directory is deleted with this object, so the default file is generated anew on each
    // run.
    QTemporaryDir tmp;
    const QString file = argc > 2 ? QString::fromLocal8Bit(argv[2])
                                  : tmp.filePath(QStringLiteral("text_reader_bench.csv"));
    try {
        // An existing FILE is measured as it stands and ROWS is then ignored; a missing one is
        // created and kept for later runs.
        if (!QFileInfo::exists(file))
            generate(file, rows);
        const double mb = QFileInfo(file).size() / 1e6;
        std::printf("file: %s (%.1f MB)\n", qPrintable(file), mb);
        Clock clock;

        {
            // The clock starts before the open, so the cost of opening and decoding is included
            // here and in the scanner block.
            clock.start();
            plat::TextProblems problems;
            plat::TextFileBytes bytes;
            bytes.open(file, plat::LegacyCodec::Windows1252, &problems);
            qint64 lines = 0;
            // Each search resumes one byte past the last newline, over the bytes that remain;
            // memchr returns null when none is left, which ends the loop.
            for (const char* p = bytes.data(); (p = static_cast<const char*>(std::memchr(p, '\n',
                                                    size_t(bytes.data() + bytes.size() - p))));
                 ++p)
                ++lines;
            // One is taken off for the header line.
            print("the file opened and decoded, lines counted", clock, lines - 1, mb);
        }
        {
            clock.start();
            plat::TextProblems problems;
            plat::TextFileBytes bytes;
            bytes.open(file, plat::LegacyCodec::Windows1252, &problems);
            plat::DelimitedTextScanner scan(";", "\"");
            scan.setText(bytes.data(), bytes.size());
            qint64 records = 0;
            // Adding up the sizes uses each value, and the test of the sum after the loop keeps
            // that work from being optimized away.
            qsizetype sum = 0;
            std::string scratch;
            while (scan.next()) {
                for (const plat::DelimitedCell& c : scan.cells())
                    sum += scan.value(c, scratch).size();
                ++records;
            }
            print("scanner, every value looked at", clock, records - 1, mb);
            if (sum == 0)
                std::printf("  (no values)\n");
        }
        {
            clock.start();
            plat::BatchMoveTextReader r(file);
            r.Separator = ';';
            r.open();
            plat::BatchRow row;
            qint64 n = 0;
            qsizetype sum = 0;
            while (r.readRow(row)) {
                for (const plat::BatchCell& c : row)
                    sum += c.size;
                ++n;
            }
            r.close();
            // The count is passed unreduced, unlike the two above, which subtract the header.
            print("BatchMoveTextReader, every row read", clock, n, mb);
        }
        // Each mode gets its own importer and table, so nothing loaded in the first pass carries
        // over into the second.
        for (const bool stringMode : { true, false }) {
            TImporter imp;
            imp.CSVSeparator = QStringLiteral(";");
            imp.DisableCSVOptimize = stringMode;
            plat::MemTable t;
            clock.start();
            imp.CaricaCSVTXT(file, &t);
            print(stringMode ? "TImporter::CaricaCSVTXT, string mode"
                             : "TImporter::CaricaCSVTXT, types guessed",
                clock, t.RecordCount(), mb);
        }
    } catch (const plat::Error& e) {
        std::fprintf(stderr, "text_reader_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
