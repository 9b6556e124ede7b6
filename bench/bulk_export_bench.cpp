// The bulk export of one SQLite table of 1,000,000 rows to delimited text (TExportCDCCore, as
// the "Export" window runs it), next to the sqlite3 shell's CSV output of the same table.
// Both files' line counts are checked. Usage: bulk_export_bench [rows]
#include "endpoints/core/TImporter.h"
#include "engine/core/ImportHost.h"
#include "platform/db/Connection.h"
#include "tools/core/TExportCDCCore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

qint64 linesOf(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    qint64 n = 0;
    while (!f.atEnd())
        n += f.read(1 << 20).count('\n');
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("bench.sqlite"));
    {
        plat::Connection c;
        c.setDriverName(QStringLiteral("SQLite"));
        c.setParamValue(QStringLiteral("Database"), db);
        c.Open();
        c.ExecSQL(QStringLiteral("CREATE TABLE CLIENTI (ID INTEGER, NOME VARCHAR(20), "
                                 "CITTA VARCHAR(15), IMPORTO DOUBLE)"));
        c.ExecSQL(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                 "WHERE i < %1) INSERT INTO CLIENTI SELECT i, 'Cliente ' || i, "
                                 "'Roma', i * 1.25 FROM n")
                      .arg(rows));
    }
    ImportHost host;
    TImporter& org = host.origin();
    org.SetActive(true);
    if (!host.chooseKind(org, QStringLiteral("SQLLite Native")))
        return 1;
    org.PathDatabase = db;
    org.Connection->setParamValue(QStringLiteral("Database"), db);
    org.Connection->Open();

    TExportCDCCore core(org);
    TExportCDCCore::Options o;
    o.format = TExportCDCCore::fmtCsv;
    o.extension = QStringLiteral("CSV");
    o.folder = dir.path();
    QElapsedTimer t;
    t.start();
    core.Export({ QStringLiteral("CLIENTI") }, o);
    const double ours = t.elapsed() / 1000.0;
    const qint64 ourLines = linesOf(dir.filePath(QStringLiteral("CLIENTI.CSV")));

    const QString shellOut = dir.filePath(QStringLiteral("shell.csv"));
    t.restart();
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"),
        { QStringLiteral("-header"), QStringLiteral("-csv"), QStringLiteral("-separator"),
            QStringLiteral(";"), db, QStringLiteral("SELECT * FROM CLIENTI") });
    shell.waitForStarted();
    QFile out(shellOut);
    out.open(QIODevice::WriteOnly);
    while (shell.state() != QProcess::NotRunning || shell.bytesAvailable() > 0) {
        shell.waitForReadyRead(100);
        out.write(shell.readAllStandardOutput());
    }
    out.close();
    const double theirs = t.elapsed() / 1000.0;
    const qint64 shellLines = linesOf(shellOut);

    std::printf("rows %d\nbulk export  %.2f s  (%lld lines)\nsqlite3 -csv %.2f s  (%lld lines)\n"
                "ratio %.2f\n",
        rows, ours, static_cast<long long>(ourLines), theirs, static_cast<long long>(shellLines),
        theirs > 0 ? ours / theirs : 0.0);
    return ourLines == rows + 1 && shellLines == rows + 1 ? 0 : 2;
}
