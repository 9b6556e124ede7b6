// calpurna-sample make FOLDER [ROWS]  writes the sample project (a delimited file of
//                                     customers, an empty SQLite table, sample.tsp)
// calpurna-sample run FOLDER          runs FOLDER/sample.tsp unattended, prints the run log
//                                     and the rows of the destination table
// calpurna-sample count FOLDER        prints the rows of the destination table
#include "engine/core/SampleProject.h"
#include "engine/core/UnattendedProject.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "platform/rtl/Error.h"
#include "platform/sys/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    plat::installSqliteFilterEvaluator();
    const QStringList args = app.arguments();
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.size() < 3
        || (args[1] != QLatin1String("make") && args[1] != QLatin1String("run")
            && args[1] != QLatin1String("count"))) {
        err << "usage: calpurna-sample make FOLDER [ROWS] | run FOLDER | count FOLDER\n";
        return 2;
    }
    const QString folder = QDir(args[2]).absolutePath();
    try {
        if (args[1] == QLatin1String("make")) {
            const int rows = args.size() > 3 ? args[3].toInt() : 10;
            out << SampleProject::write(folder, rows > 0 ? rows : 10) << "\n";
            return 0;
        }
        if (args[1] == QLatin1String("count")) {
            out << "rows in CLIENTI: " << SampleProject::destinationRows(folder) << "\n";
            return 0;
        }
        QStringList log;
        UnattendedProject project;
        int rc = 0;
        try {
            project.run(plat::joinPath(folder, QStringLiteral("sample.tsp")), QString(), log);
        } catch (const plat::Error& e) {
            log << e.message();
            rc = 1;
        }
        for (const QString& line : log)
            out << line << "\n";
        out << "rows in CLIENTI: " << SampleProject::destinationRows(folder) << "\n";
        return rc;
    } catch (const plat::Error& e) {
        err << e.message() << "\n";
        return 1;
    }
}
