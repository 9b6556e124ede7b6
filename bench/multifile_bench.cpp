// The multi-file run of a fixed-layout text origin: 100 files of 10,000 lines imported into
// SQLite one after another (TImportManager::ImportaAllFile, as an unattended run takes them),
// next to one file of the same 1,000,000 lines through the same phase. The difference of the
// two wall times over the file count is the cost of a file (opening it through its record
// layout, the phase's preparation and its closing). Each table's row count is checked.
// Usage: multifile_bench [files] [lines per file]
#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/ImportHost.h"
#include "platform/db/Connection.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/FieldType.h"
#include "platform/db/MemTable.h"
#include "project/core/RuleListModel.h"
#include "project/core/TImportManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// One line: ID of nine digits, NOME of twenty characters, CITTA of fifteen.
QByteArray lines(int first, int count)
{
    static const char* const cities[] = { "Roma", "Milano", "Torino", "Napoli", "Genova" };
    QByteArray out;
    out.reserve(count * 46);
    char line[64];
    for (int i = first; i < first + count; ++i) {
        const int n
            = std::snprintf(line, sizeof line, "%09d%-20s%-15s\r\n", i, "Cliente", cities[i % 5]);
        out.append(line, n);
    }
    return out;
}

QString makeLayout(const QString& folder)
{
    plat::MemTable layout;
    layout.FieldDefs().Add(QStringLiteral("Nome"), plat::FieldType::ftString, 255);
    layout.FieldDefs().Add(QStringLiteral("IDTIPO"), plat::FieldType::ftInteger);
    layout.FieldDefs().Add(QStringLiteral("SIZE"), plat::FieldType::ftInteger);
    layout.FieldDefs().Add(QStringLiteral("Precision"), plat::FieldType::ftInteger);
    layout.CreateDataSet();
    layout.AppendRecord({ QStringLiteral("ID"), 0, 9, 0 });
    layout.AppendRecord({ QStringLiteral("NOME"), 0, 20, 0 });
    layout.AppendRecord({ QStringLiteral("CITTA"), 0, 15, 0 });
    const QString trc = QDir(folder).filePath(QStringLiteral("clienti.trc"));
    layout.SaveToFile(trc, plat::MemTable::StorageFormat::sfBinary);
    return trc;
}

qint64 rowsIn(const QString& db)
{
    plat::Connection c;
    c.setDriverName(QStringLiteral("SQLite"));
    c.setParamValue(QStringLiteral("Database"), db);
    c.Open();
    return c.queryRows(QStringLiteral("SELECT COUNT(*) FROM CLIENTI"))
        .value(0)
        .value(0)
        .toLongLong();
}

// The phase over the folder's files into a new database, saved as a project beside it; then
// the project run as an unattended run runs it. Returns the wall seconds of the run.
double run(const QString& folder, const QString& trc, const QString& db, qint64& rows)
{
    QFile::remove(db);
    {
        plat::Connection c;
        c.setDriverName(QStringLiteral("SQLite"));
        c.setParamValue(QStringLiteral("Database"), db);
        c.Open();
        c.ExecSQL(QStringLiteral("CREATE TABLE CLIENTI (ID INTEGER NOT NULL PRIMARY KEY, NOME "
                                 "VARCHAR(40), CITTA VARCHAR(40))"));
        if (c.InTransaction())
            c.Commit();
    }
    const QString project = folder + QStringLiteral(".tsp");
    {
        ChoiceListModel phases;
        RuleListModel list;
        ImportHost host;
        TImporter& org = host.origin();
        TImporter& dest = host.destination();
        org.SetActive(true);
        dest.SetActive(true);
        TImportManager& pm = host.manager();
        pm.SetComboImportazioni(&phases);
        pm.SetListBoxRegole(&list);
        pm.NewImport(QStringLiteral("Clienti"));
        host.chooseKind(org, QStringLiteral("TXT with track"));
        host.chooseKind(dest, QStringLiteral("SQLLite Native"));
        org.PathDatabase = folder;
        org.PathDatabaseOld.clear();
        org.FileTracciato = trc;
        dest.PathDatabase = db;
        dest.PathDatabaseOld.clear();
        dest.TableName = QStringLiteral("CLIENTI");
        dest.Connection->setParamValue(QStringLiteral("Database"), db);
        for (const char* f : { "ID", "NOME", "CITTA" })
            pm.AddRegola(QString::fromLatin1(f), QString::fromLatin1(f), QString(), false);
        pm.SaveCurImport(QStringLiteral("Clienti"));
        pm.SetProjectFileName(project);
        pm.Save(false, true);
        pm.SetComboImportazioni(nullptr);
        pm.SetListBoxRegole(nullptr);
        org.SetActive(false);
        dest.SetActive(false);
    }
    ImportHost host;
    QElapsedTimer t;
    t.start();
    if (!host.runProject(project))
        std::fprintf(stderr, "run failed: %s\n", qPrintable(host.manager().RunError));
    const double seconds = t.nsecsElapsed() / 1e9;
    rows = rowsIn(db);
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int files = argc > 1 ? std::atoi(argv[1]) : 100;
    const int perFile = argc > 2 ? std::atoi(argv[2]) : 10000;
    QTemporaryDir dir;
    const QString many = dir.filePath(QStringLiteral("many"));
    const QString one = dir.filePath(QStringLiteral("one"));
    QDir().mkpath(many);
    QDir().mkpath(one);
    const QString trc = makeLayout(dir.path());
    for (int i = 0; i < files; ++i) {
        QFile f(QDir(many).filePath(QStringLiteral("F%1.TXT").arg(i, 3, 10, QLatin1Char('0'))));
        f.open(QIODevice::WriteOnly);
        f.write(lines(i * perFile + 1, perFile));
    }
    {
        QFile f(QDir(one).filePath(QStringLiteral("ALL.TXT")));
        f.open(QIODevice::WriteOnly);
        for (int i = 0; i < files; ++i)
            f.write(lines(i * perFile + 1, perFile));
    }
    qint64 rowsMany = 0;
    qint64 rowsOne = 0;
    const double tMany = run(many, trc, dir.filePath(QStringLiteral("many.sqlite")), rowsMany);
    const double tOne = run(one, trc, dir.filePath(QStringLiteral("one.sqlite")), rowsOne);
    const qint64 expected = qint64(files) * perFile;
    std::printf("%-28s  %8s  %10s  %9s\n", "run", "wall s", "rows", "rows/s");
    std::printf("%-28s  %8.2f  %10lld  %9.0f%s\n",
        qPrintable(QStringLiteral("%1 files x %2 lines").arg(files).arg(perFile)), tMany,
        static_cast<long long>(rowsMany), rowsMany / tMany,
        rowsMany == expected ? "" : "  WRONG COUNT");
    std::printf("%-28s  %8.2f  %10lld  %9.0f%s\n",
        qPrintable(QStringLiteral("1 file x %1 lines").arg(expected)), tOne,
        static_cast<long long>(rowsOne), rowsOne / tOne,
        rowsOne == expected ? "" : "  WRONG COUNT");
    std::printf("cost per file: %.1f ms\n", 1000.0 * (tMany - tOne) / files);
    return rowsMany == expected && rowsOne == expected ? 0 : 1;
}
