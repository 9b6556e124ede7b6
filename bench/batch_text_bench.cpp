// Text rules and a lookup on a large load, by the record loop and by the batch path: a
// generated delimited file of 1,000,000 rows, a lookup of each row's reference in a
// 100,000-row table (the endpoint's cached copy), a replace on the origin, the upper case of
// a destination field, a substring and a content rule, run by Importa into SQLite once with
// DisableOptimize (the record loop) and once without (the batch path), into a table of plain
// columns and into one whose key is a rowid column. Reports rows per second of each and their
// ratio; the two destinations are compared row for row.
// Usage: batch_text_bench [rows] [loop|batch [plain|rowid]]   (one path and one form of the
// destination only, for a profiler)
#include "BenchSupport.h"

#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/FormatSettings.h"
#include "project/core/TImportManager.h"
#include "runlog/core/TMemoReport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kLookup = 100000;
const QChar S4(0x0004);

using bench::Side;

QString tokens(std::initializer_list<const char*> list)
{
    QString out;
    for (const char* t : list)
        out += QString::fromUtf8(t) + S4;
    return out;
}

void writeCsv(const QString& file, int rows)
{
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write("ID;REF;NOME;CITTA\r\n");
    QByteArray line;
    for (int r = 0; r < rows; ++r) {
        line = QByteArray::number(r) + ";R" + QByteArray::number((r * 7919) % (kLookup + 1000))
            + ";nome-" + QByteArray::number(r) + ";citta (" + QByteArray::number(r % 97) + ")\r\n";
        f.write(line);
    }
}

void writeLookup(const QString& file)
{
    plat::MemTable t;
    t.FieldDefs().Add(QStringLiteral("REF"), plat::FieldType::ftWideString, 20);
    t.FieldDefs().Add(QStringLiteral("VAL"), plat::FieldType::ftWideString, 20);
    t.CreateDataSet();
    for (int i = 0; i < kLookup; ++i)
        t.AppendRecord({ QStringLiteral("R%1").arg(i), QStringLiteral("valore %1").arg(i) });
    t.SaveToFile(file);
}

// One run of the phase; returns seconds, or -1 on failure.
double run(const QString& folder, const QString& sqliteFile, const QString& table, bool batch)
{
    Side org("ImporterOrg", tlOrigine);
    Side dest("ImporterDest", tlDestinazione);
    TMemoReport log;
    TImportManager pm;
    pm.SetImporter(&org.imp, &dest.imp, nullptr);
    pm.MemoInfo = &log;
    pm.AskUser = false;
    pm.RunPhaseName = QStringLiteral("BENCH");
    pm.DisableOptimize = !batch;
    org.choose("CSV,TXT");
    org.imp.PathDatabase = folder + QLatin1Char('/');
    org.imp.TableName = QStringLiteral("DATA.CSV");
    dest.choose("SQLLite Native");
    dest.imp.Connection->setParamValue(QStringLiteral("Database"), sqliteFile);
    dest.imp.PathDatabase = sqliteFile;
    dest.imp.Connection->Open();
    dest.imp.GetTableNames();
    dest.imp.TableName = table;
    auto rule = [&](TTipoRegola kind, const char* o, const char* d, const QString& p) {
        const int n = int(pm.MapRegole.size()) + 1;
        pm.MapRegole[n] = tRegola(
            kind, QString::fromUtf8(o), QString::fromUtf8(d), p, plat::TColor(0), QString(), true);
    };
    rule(1, "ID", "ID", QString());
    rule(22, "NOME", " ", tokens({ "0", "-", " " }));
    rule(1, "NOME", "NOME", QString());
    rule(56, "NOME", " ", tokens({ "1", "0" }));
    rule(17, "REF", "VAL",
        tokens({ "0", "LK.BIN", "REF", "VAL", "1", "0", " ", "0", "0", "0", " ", " " }));
    rule(16, "CITTA", "NUM", tokens({ "(", ")", "0", "0", "0", "0", "0" }));
    rule(4, "VAL", "TIPO", tokens({ "~3", "senza", "con" }));
    QElapsedTimer t;
    t.start();
    if (!org.imp.OpenTableR(org.imp.TableName, -1)) {
        std::fprintf(stderr, "origin not opened: %s\n", qPrintable(org.imp.OpenError));
        return -1;
    }
    org.imp.GetListTable()->Add(QStringLiteral("LK.BIN"));
    const double opening = t.elapsed() / 1000.0;
    pm.Importa(false, true, nullptr);
    const double s = t.elapsed() / 1000.0;
    if (pm.RunFailed) {
        std::fprintf(stderr, "run failed: %s\n", qPrintable(pm.RunError));
        return -1;
    }
    if (log.FullList().contains(QStringLiteral("Start BatchMove..")) != batch) {
        std::fprintf(
            stderr, "the phase did not take the %s\n", batch ? "batch path" : "record loop");
        return -1;
    }
    std::printf("  %-12s origin opened in %.2f s, run %.2f s\n",
        batch ? "batch path" : "record loop", opening, s - opening);
    pm.MemoInfo = nullptr;
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    plat::formatSettings() = plat::FormatSettings::italian();
    QTemporaryDir dir;
    writeCsv(dir.filePath(QStringLiteral("data.csv")), rows);
    writeLookup(dir.filePath(QStringLiteral("LK.BIN")));
    std::printf("%d rows, a lookup in %d rows and text rules\n", rows, kLookup);

    const QString db = dir.filePath(QStringLiteral("bench.sqlite"));
    plat::Connection c;
    c.setDriverName(QStringLiteral("SQLite"));
    c.setParamValue(QStringLiteral("Database"), db);
    c.Open();
    // Two forms of the destination: plain columns, and the key as INTEGER PRIMARY KEY (the row
    // id, a column the database fills) written by a rule. The batch path inserts both in bulk.
    const struct {
        const char* name;
        const char* key;
    } forms[] = { { "plain", "ID INTEGER" }, { "rowid key", "ID INTEGER PRIMARY KEY" } };
    for (const auto& form : forms)
        for (const char* t : { "LOOP", "BATCH" })
            c.ExecSQL(QStringLiteral("CREATE TABLE %1%2 (%3, NOME VARCHAR(40), VAL VARCHAR(40), "
                                     "NUM VARCHAR(10), TIPO VARCHAR(10))")
                          .arg(QString::fromLatin1(t))
                          .arg(&form - forms)
                          .arg(QString::fromLatin1(form.key)));
    if (c.InTransaction())
        c.Commit();
    const QString only = argc > 2 ? QString::fromLatin1(argv[2]) : QString();
    if (!only.isEmpty())
        return run(dir.path(), db,
                   argc > 3 && QLatin1String(argv[3]) == QLatin1String("rowid")
                       ? QStringLiteral("BATCH1")
                       : QStringLiteral("BATCH0"),
                   only == QLatin1String("batch"))
                > 0
            ? 0
            : 1;
    auto scalar = [&](const QString& sql) {
        const auto rows = c.queryRows(sql);
        return rows.empty() ? -1LL : rows.front().value(0).toLongLong();
    };
    for (const auto& form : forms) {
        const QString n = QString::number(&form - forms);
        std::printf("%s:\n", form.name);
        const double loop = run(dir.path(), db, QStringLiteral("LOOP") + n, false);
        const double batch = run(dir.path(), db, QStringLiteral("BATCH") + n, true);
        if (loop <= 0 || batch <= 0)
            return 1;
        const QString a = QStringLiteral("LOOP") + n;
        const QString b = QStringLiteral("BATCH") + n;
        const QString except = QStringLiteral("SELECT COUNT(*) FROM (SELECT * FROM %1 EXCEPT "
                                              "SELECT * FROM %2)");
        const long long differing = scalar(except.arg(a, b)) + scalar(except.arg(b, a));
        std::printf("  record loop %8.2f s %10.0f rows/s | batch path %8.2f s %10.0f rows/s | "
                    "batch/loop speed %.2f | rows %lld, differing %lld\n",
            loop, rows / loop, batch, rows / batch, loop / batch,
            scalar(QStringLiteral("SELECT COUNT(*) FROM ") + b), differing);
    }
    return 0;
}
