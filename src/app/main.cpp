// Entry point of the desktop workbench.
#include "app/lib/MainWindow.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TessiroDataStudio"));
    QApplication::setOrganizationName(QStringLiteral("Brenvale"));
    MainWindow window;
    window.show();
    return app.exec();
}
