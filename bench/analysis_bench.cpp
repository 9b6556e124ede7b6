// The data analysis grouped by two fields over a 1,000,000-row memory table (the run over
// local SQL and the copy into the result table the grid and chart show), next to the same
// GROUP BY in the sqlite3 shell on a native table of the same rows. Prints both times and
// their ratio. Usage: analysis_bench [rows]

#include "grid/core/TAnalisiDataSetCore.h"
#include "grid/core/TRaggruppaSelectCore.h"
#include "platform/db/Field.h"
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

const char* const kRegions[] = { "Abruzzo", "Basilicata", "Calabria", "Campania", "Emilia",
    "Friuli", "Lazio", "Liguria", "Lombardia", "Marche", "Molise", "Piemonte", "Puglia", "Sardegna",
    "Sicilia", "Toscana", "Trentino", "Umbria", "Valle d'Aosta", "Veneto" };
const char* const kShellQuery = "SELECT REGIONE, ANNO, SUM(IMPORTO) AS C_IMPORTO, SUM(QTA) AS "
                                "C_QTA FROM VENDITE GROUP BY REGIONE, ANNO";

// The best of three grouped runs of the analysis, in seconds; groups gets the result's rows.
double analysis(plat::MemTable& t, int& groups)
{
    TAnalisiDataSetCore a;
    a.StartAnalisi(t, QStringLiteral("SUM(\"IMPORTO\") AS \"C_IMPORTO\",SUM(\"QTA\") AS \"C_QTA\""),
        QStringLiteral("REGIONE,ANNO"));
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        // Grouping switched off and on again: each turn runs the grouped statement anew.
        for (const auto& w : a.ValueWindows())
            w->GroupBy = false;
        a.UpdateAnalisi();
        for (const auto& w : a.ValueWindows()) {
            w->GroupBy = true;
            w->Changed = true;
        }
        QElapsedTimer timer;
        timer.start();
        a.UpdateAnalisi();
        best = std::min(best, timer.nsecsElapsed() / 1e9);
        groups = a.Result().RecordCount();
    }
    return best;
}

// The best "Run Time: real" the shell reports for the query, over three runs, in seconds.
double shell(const QString& file)
{
    QProcess p;
    QString script = QStringLiteral(".timer on\n.output /dev/null\n");
    for (int i = 0; i < 3; ++i)
        script += QString::fromLatin1(kShellQuery) + QStringLiteral(";\n");
    p.start(QStringLiteral("sqlite3"), { file });
    p.write(script.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(-1);
    const QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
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
    t.FieldDefs().Add(QStringLiteral("REGIONE"), plat::FieldType::ftString, 20);
    t.FieldDefs().Add(QStringLiteral("ANNO"), plat::FieldType::ftInteger);
    t.FieldDefs().Add(QStringLiteral("IMPORTO"), plat::FieldType::ftFloat);
    t.FieldDefs().Add(QStringLiteral("QTA"), plat::FieldType::ftInteger);
    t.CreateDataSet();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("native.db"));
    sqlite3* db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    sqlite3_exec(db,
        "CREATE TABLE VENDITE (REGIONE VARCHAR(20), ANNO INTEGER, IMPORTO REAL, QTA INTEGER); "
        "BEGIN",
        nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO VENDITE VALUES (?, ?, ?, ?)", -1, &ins, nullptr);
    plat::Field* region = t.FieldByName(QStringLiteral("REGIONE"));
    plat::Field* year = t.FieldByName(QStringLiteral("ANNO"));
    plat::Field* amount = t.FieldByName(QStringLiteral("IMPORTO"));
    plat::Field* quantity = t.FieldByName(QStringLiteral("QTA"));
    t.DisableControls();
    for (int i = 0; i < rows; ++i) {
        const char* r = kRegions[(i * 7) % 20];
        const int y = 2020 + (i / 3) % 5;
        const double a = (i % 1000) / 10.0;
        const int q = 1 + i % 9;
        t.Append();
        region->setValue(QString::fromLatin1(r));
        year->setValue(y);
        amount->setValue(a);
        quantity->setValue(q);
        t.Post();
        sqlite3_bind_text(ins, 1, r, -1, SQLITE_STATIC);
        sqlite3_bind_int(ins, 2, y);
        sqlite3_bind_double(ins, 3, a);
        sqlite3_bind_int(ins, 4, q);
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    t.EnableControls();
    sqlite3_finalize(ins);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);

    int groups = 0;
    const double ours = analysis(t, groups);
    const double theirs = shell(file);
    std::printf("rows: %d, groups: %d\n", rows, groups);
    std::printf("analysis grouped by REGIONE, ANNO (local SQL and result table): %.3f s\n", ours);
    std::printf("sqlite3 shell, same GROUP BY on a native table: %.3f s\n", theirs);
    if (theirs > 0)
        std::printf("ratio (analysis / sqlite3 shell): %.2f\n", ours / theirs);
    return 0;
}
