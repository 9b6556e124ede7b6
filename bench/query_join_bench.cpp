// The query model's local SQL: a join with GROUP BY over two tables of 1,000,000 rows each,
// read from delimited-text files into memory tables by the model's table sources, next to
// the same query in the sqlite3 shell on native tables of the same rows. Prints both times
// and their ratio. Usage: query_join_bench [rows]

#include "endpoints/core/TImporter.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/ui/ScriptedUi.h"
#include "query/core/TQueryManagerQV.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// Writes two delimited files, loads them through a query model and times a join over the loaded
// tables, then lets the sqlite3 shell import the same files and run the same query text. main goes
// from writeFiles to the AddTable calls, to three ExecuteSQL runs, to shell. The files' first
// lines supply the column names the query uses, so the headers in writeFiles and the query have to
// change together.
const char* const kQuery = "SELECT c.CITY, COUNT(*), SUM(o.AMOUNT) FROM ordini o JOIN clienti c "
                           "ON c.ID = o.CLIENTE GROUP BY c.CITY ORDER BY c.CITY";
const char* const kCities[]
    = { "Roma", "Milano", "Napoli", "Torino", "Palermo", "Genova", "Bologna", "Firenze" };

void writeFiles(const QString& folder, int rows)
{
    QFile c(folder + QStringLiteral("/clienti.csv"));
    QFile o(folder + QStringLiteral("/ordini.csv"));
    c.open(QIODevice::WriteOnly);
    o.open(QIODevice::WriteOnly);
    QByteArray cb = "ID;CITY;AGE\n";
    QByteArray ob = "ID;CLIENTE;AMOUNT\n";
    for (int i = 0; i < rows; ++i) {
        // AGE runs from 18 to 77 and the city index steps through all eight entries: row 3 becomes
        // 3;Genova;21.
        cb += QByteArray::number(i) + ';' + kCities[(i * 7) % 8] + ';'
            + QByteArray::number(18 + i % 60) + '\n';
        ob += QByteArray::number(i) + ';' + QByteArray::number((i * 7919) % rows) + ';'
            + QByteArray::number(i % 1000) + '\n';
        // Both buffers are written out and emptied once cb passes 1 MiB, which keeps memory small
        // for large row counts; the writes after the loop store the rest.
        if (cb.size() > (1 << 20)) {
            c.write(cb);
            o.write(ob);
            cb.clear();
            ob.clear();
        }
    }
    c.write(cb);
    o.write(ob);
}

// The best "Run Time: real" of three runs of the query in the shell, after loading the
// files into native tables (not timed).
double shell(const QString& folder)
{
    QProcess p;
    // The database is new, so .import creates the two tables and takes the column names from each
    // file's first line. The single arg call fills both places marked %1.
    QString script = QStringLiteral(".mode csv\n.separator ;\n.import %1/clienti.csv clienti\n"
                                    ".import %1/ordini.csv ordini\n.timer on\n")
                         .arg(folder);
    for (int i = 0; i < 3; ++i)
        script += QString::fromLatin1(kQuery) + QStringLiteral(";\n");
    p.start(QStringLiteral("sqlite3"), { folder + QStringLiteral("/native.db") });
    p.write(script.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(-1);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    // A negative value means that no time has been read; if it is returned so, main leaves the
    // ratio out.
    double best = -1;
    static const QRegularExpression re(QStringLiteral("Run Time: real ([0-9.]+)"));
    for (auto it = re.globalMatch(out); it.hasNext();) {
        const double v = it.next().captured(1).toDouble();
        best = best < 0 ? v : std::min(best, v);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir dir;
    writeFiles(dir.path(), rows);
    plat::ScopedScriptedUi ui;

    // Declared before the model, which is given a pointer to it, so it is destroyed after the
    // model.
    TImporter files;
    files.TipoFile = QStringLiteral("CSV");
    files.PathDatabase = dir.path();
    files.CSVSeparator = QStringLiteral(";");
    files.CSVWithFieldNames = true;
    TQueryManagerQV m;
    m.RootManager = &m;
    m.Importer = &files;
    m.UseLocalSQL = true;
    QElapsedTimer load;
    // This clock covers both AddTable calls, so loading is reported apart from the query times.
    load.start();
    m.AddTable(QStringLiteral("CSV"), QStringLiteral("CSV"), QStringLiteral("clienti.csv"), 0,
        false, {}, {}, false);
    m.AddTable(QStringLiteral("CSV"), QStringLiteral("CSV"), QStringLiteral("ordini.csv"), 0, false,
        {}, {}, false);
    const double loaded = load.nsecsElapsed() / 1e9;

    double best = 1e9;
    QString first;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        // A failed run ends the program with status 1 before the shell is started, so no
        // comparison is printed.
        if (!m.ExecuteSQL(QString::fromLatin1(kQuery))) {
            std::fprintf(stderr, "the query did not run\n");
            return 1;
        }
        best = std::min(best, t.nsecsElapsed() / 1e9);
        m.MemTable->First();
        first = m.MemTable->Fields()[0]->AsString() + QLatin1Char(' ')
            + m.MemTable->Fields()[1]->AsString() + QLatin1Char(' ')
            + m.MemTable->Fields()[2]->AsString();
    }
    // Called after the timed model runs, so the shell's import and queries do not compete with
    // them.
    const double theirs = shell(dir.path());
    std::printf("rows: %d per table\n", rows);
    std::printf("CSV files read into the model's memory tables: %.3f s\n", loaded);
    std::printf("local SQL join + GROUP BY through the query model: %.3f s (first group: %s)\n",
        best, qPrintable(first));
    std::printf("sqlite3 shell, same query on native tables: %.3f s\n", theirs);
    if (theirs > 0)
        std::printf("ratio (query model / sqlite3 shell): %.2f\n", best / theirs);
    return 0;
}
