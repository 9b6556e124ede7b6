// Local SQL GROUP BY over a 1,000,000-row memory table, next to the same query in the
// sqlite3 shell on a native table of the same rows. Prints both times and their ratio.
// Usage: localsql_bench [rows]

#include "platform/db/Field.h"
#include "platform/db/LocalSql.h"
#include "platform/db/MemTable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

namespace {

// Fills a memory table and an SQLite file with the same rows in one loop, then times one query
// text on both. localSql runs it in this process on the registered table; shell starts sqlite3 as
// a child process and takes the times from its output. The file has to be committed and closed
// before shell opens it, and the table name in the query has to match the one registered with the
// engine.
const char* const kQuery
    = "SELECT CITY, COUNT(*), SUM(PRICE), MAX(AGE) FROM CLIENTI GROUP BY CITY ORDER BY CITY";
const char* const kCities[]
    = { "Roma", "Milano", "Napoli", "Torino", "Palermo", "Genova", "Bologna", "Firenze" };

// The best of three runs of the engine's GROUP BY over the memory table, in seconds.
double localSql(plat::MemTable& t, QString& first)
{
    plat::LocalSql local;
    local.registerDataSet(QStringLiteral("CLIENTI"), t, true);
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        auto result = local.open(QString::fromLatin1(kQuery));
        // The clock is read before the first row is turned into text. With 1,000,000 rows that row
        // is Bologna, first in sort order, with 125,000 rows.
        best = std::min(best, timer.nsecsElapsed() / 1e9);
        result->First();
        first
            = result->Fields()[0]->AsString() + QLatin1Char(' ') + result->Fields()[1]->AsString();
    }
    return best;
}

// The best "Run Time: real" the shell reports for the query, over three runs, in seconds.
double shell(const QString& file)
{
    QProcess p;
    QString script = QStringLiteral(".timer on\n");
    for (int i = 0; i < 3; ++i)
        script += QString::fromLatin1(kQuery) + QStringLiteral(";\n");
    p.start(QStringLiteral("sqlite3"), { file });
    p.write(script.toUtf8());
    // Closing the input gives the shell an end of file after the last query, so that it exits;
    // otherwise the unlimited wait below would not end.
    p.closeWriteChannel();
    p.waitForFinished(-1);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    // Stays -1 when the output holds no time, as when sqlite3 cannot be started; main then prints
    // no ratio.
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

    plat::MemTable t;
    t.FieldDefs().Add(QStringLiteral("ID"), plat::FieldType::ftInteger);
    t.FieldDefs().Add(QStringLiteral("CITY"), plat::FieldType::ftString, 20);
    t.FieldDefs().Add(QStringLiteral("AGE"), plat::FieldType::ftInteger);
    t.FieldDefs().Add(QStringLiteral("PRICE"), plat::FieldType::ftFloat);
    t.CreateDataSet();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("native.db"));
    sqlite3* db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    // BEGIN puts the inserts in one transaction, ended by the COMMIT after the loop; without it
    // SQLite would commit each row on its own.
    sqlite3_exec(db,
        "CREATE TABLE CLIENTI (ID INTEGER, CITY VARCHAR(20), AGE INTEGER, PRICE REAL); BEGIN",
        nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO CLIENTI VALUES (?, ?, ?, ?)", -1, &ins, nullptr);
    plat::Field* id = t.FieldByName(QStringLiteral("ID"));
    plat::Field* city = t.FieldByName(QStringLiteral("CITY"));
    plat::Field* age = t.FieldByName(QStringLiteral("AGE"));
    plat::Field* price = t.FieldByName(QStringLiteral("PRICE"));
    t.DisableControls();
    for (int i = 0; i < rows; ++i) {
        // 7 and 8 share no factor, so eight rows in a row take eight different cities: i = 0, 1, 2
        // give indexes 0, 7, 6.
        const char* c = kCities[(i * 7) % 8];
        const int a = 18 + i % 60;
        const double p = (i % 1000) / 10.0;
        t.Append();
        id->setValue(i);
        city->setValue(QString::fromLatin1(c));
        age->setValue(a);
        price->setValue(p);
        t.Post();
        sqlite3_bind_int(ins, 1, i);
        // SQLITE_STATIC makes SQLite use the pointer without a copy, which holds here because c
        // points to a string literal.
        sqlite3_bind_text(ins, 2, c, -1, SQLITE_STATIC);
        sqlite3_bind_int(ins, 3, a);
        sqlite3_bind_double(ins, 4, p);
        sqlite3_step(ins);
        // A stepped statement has to be reset before the next row's values can be bound.
        sqlite3_reset(ins);
    }
    t.EnableControls();
    // sqlite3_close refuses a connection that still has an unfinalized statement, so this comes
    // first.
    sqlite3_finalize(ins);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);

    QString first;
    const double ours = localSql(t, first);
    const double theirs = shell(file);
    std::printf("rows: %d\n", rows);
    std::printf("local SQL GROUP BY over the memory table: %.3f s (first group: %s)\n", ours,
        qPrintable(first));
    std::printf("sqlite3 shell, same query on a native table: %.3f s\n", theirs);
    if (theirs > 0)
        std::printf("ratio (local SQL / sqlite3 shell): %.2f\n", ours / theirs);
    return 0;
}
