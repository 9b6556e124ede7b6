// Entry point of the scheduler service: a headless program over the core libraries.
#include "platform/db/SqliteFilterEvaluator.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    // Without TZ the C library reads the zone file again for every local date-time it
    // converts, which makes date fields ten times slower to read.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("calpurna-schedule"));
    plat::installSqliteFilterEvaluator();
    QTextStream out(stdout);
    out << "Usage: calpurna-schedule [-install | -uninstall | run]\n"
           "  -install     write and enable the systemd user unit of the scheduler\n"
           "  -uninstall   disable and remove that unit\n"
           "  run          run the scheduler in the foreground\n"
           "The scheduler itself is not built yet.\n";
    return 0;
}
