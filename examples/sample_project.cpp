// calpurna-sample make FOLDER [ROWS]  writes the sample project (a delimited file of
//                                     customers, an empty SQLite table, sample.tsp)
// calpurna-sample run FOLDER          runs FOLDER/sample.tsp unattended, prints the run log
//                                     and the rows of the destination table
// calpurna-sample count FOLDER        prints the rows of the destination table
// calpurna-sample template FILE       writes the sample project as a project template (the
//                                     one shipped in data/TEMPLATE is made by this)
#include "engine/core/ImportHost.h"
#include "engine/core/SampleProject.h"
#include "engine/core/UnattendedProject.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "platform/rtl/Error.h"
#include "platform/sys/Paths.h"
#include "project/core/RowCipher.h"
#include "project/core/TImportManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// The sample project saved as a template by the program's own "save as template", with the
// description the template window shows.
void writeTemplate(const QString& fileName)
{
    QTemporaryDir scratch;
    if (!scratch.isValid())
        throw plat::FileError(QDir::tempPath(), QStringLiteral("no temporary folder"));
    // Sealed with the built-in phrase's key, which every installation opens, not with the key
    // of the installation that happens to make the file.
    RowCipher::setKey(RowCipher::builtInKey());
    const QString project = SampleProject::write(scratch.path(), 10);
    {
        ImportHost host;
        host.openProject(project);
        host.manager().SaveProjectAsTemplate(fileName);
    }
    plat::MemTable t;
    t.LoadFromFile(fileName, plat::MemTable::StorageFormat::sfBinary);
    t.First();
    t.Edit();
    t.FieldByName(QStringLiteral("Message"))
        ->setAsString(QStringLiteral("Clienti da un file di testo delimitato (ID;NOME;CITTA) "
                                     "in una tabella CLIENTI di un database SQLite"));
    t.Post();
    t.SaveToFile(fileName, plat::MemTable::StorageFormat::sfBinary);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    plat::installSqliteFilterEvaluator();
    const QStringList args = app.arguments();
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.size() < 3
        || (args[1] != QLatin1String("make") && args[1] != QLatin1String("run")
            && args[1] != QLatin1String("count") && args[1] != QLatin1String("template"))) {
        err << "usage: calpurna-sample make FOLDER [ROWS] | run FOLDER | count FOLDER | "
               "template FILE\n";
        return 2;
    }
    const QString folder = QDir(args[2]).absolutePath();
    try {
        if (args[1] == QLatin1String("template")) {
            writeTemplate(folder);
            out << folder << "\n";
            return 0;
        }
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
