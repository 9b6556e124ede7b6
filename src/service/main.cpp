// Entry point of the scheduler service: a headless program over the core libraries.
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("calpurna-schedule"));
    QTextStream out(stdout);
    out << "Usage: calpurna-schedule [-install | -uninstall | run]\n"
           "  -install     write and enable the systemd user unit of the scheduler\n"
           "  -uninstall   disable and remove that unit\n"
           "  run          run the scheduler in the foreground\n"
           "The scheduler itself is not built yet.\n";
    return 0;
}
