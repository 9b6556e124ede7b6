// Entry point of the desktop workbench.
#include "app/lib/MainWindow.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/QtUi.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Without TZ the C library reads the zone file again for every local date-time it
    // converts, which makes date fields ten times slower to read.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TessiroDataStudio"));
    QApplication::setOrganizationName(QStringLiteral("Brenvale"));
    // Core code asks the user through the port; in the workbench the answers come from
    // real message boxes and dialogs.
    plat::Ui::install(std::make_unique<plat::QtUi>());
    plat::installSqliteFilterEvaluator();
    MainWindow window;
    window.show();
    return app.exec();
}
