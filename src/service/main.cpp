// Entry point of the scheduler service "calpurna-schedule": a headless program over the core
// libraries. Without a switch (or with "run") it runs the scheduler in the foreground, as
// its systemd user unit starts it; "-install", "-uninstall" and "-start" manage that unit.
// The switch character may also be "/", and case does not matter; "SILENT" suppresses the
// confirmation line.
#include "engine/core/WebRemoteTableClient.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "platform/rtl/Error.h"
#include "platform/sys/Folders.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/Paths.h"
#include "platform/ui/FolderMoveLog.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "service/core/ServiceUnit.h"
#include "service/core/TTessiroSchedule.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <unistd.h>

namespace {

QString usage()
{
    return plat::txt("TTessiroSchedule_Usage",
        "Uso: calpurna-schedule [-install | -uninstall | -start | run] [SILENT]\n"
        "  -install     scrive e abilita l'unità utente systemd dello scheduler\n"
        "  -uninstall   ferma, disabilita e rimuove quell'unità\n"
        "  -start       avvia subito l'unità installata\n"
        "  run          esegue lo scheduler in primo piano (ciò che fa l'unità)\n");
}

// The service speaks the language the user chose in the program's window, kept in the
// program's settings file, which the service can only read as a plain ini file.
void useStoredLanguage()
{
    const plat::IniFile ini(plat::joinPath(plat::Folders::userDir(), QStringLiteral("lotrax.ini")));
    plat::Lang::setLanguage(ini.ReadString(QStringLiteral("Main"), QStringLiteral("Language")));
}

// systemd stops the unit with SIGTERM: the handler only writes to a pipe, which the event
// loop reads (a running import processes events too): the service stops the run in progress
// as the stop button would, starts nothing more, and the loop ends once the tick has logged
// what it did.
int g_stopPipe[2] = { -1, -1 };

void onStopSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_stopPipe[1], &c, 1);
}

void stopOnSignals(QCoreApplication& app, TTessiroSchedule& service, QSocketNotifier*& notifier)
{
    if (::pipe(g_stopPipe) != 0)
        return;
    notifier = new QSocketNotifier(g_stopPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app, &service] {
        char c = 0;
        [[maybe_unused]] const auto n = ::read(g_stopPipe[0], &c, 1);
        service.ServiceStop();
        app.quit();
    });
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

QString switchName(const QString& arg)
{
    QString name = arg;
    // "--help" and "--version" as GNU programs spell them, for the manual pages' tools.
    if (name.startsWith(QLatin1String("--")))
        name.remove(0, 2);
    else if (name.startsWith(QLatin1Char('-')) || name.startsWith(QLatin1Char('/')))
        name.remove(0, 1);
    return name.toLower();
}

int manageUnit(const QString& command, bool silent)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    try {
        ServiceUnit unit;
        if (command == QLatin1String("install")) {
            unit.install(QCoreApplication::applicationFilePath());
            if (!silent)
                out << plat::txt("TTessiroSchedule_Installed", "Servizio installato correttamente")
                    << '\n';
        } else if (command == QLatin1String("uninstall")) {
            unit.uninstall();
            if (!silent)
                out << plat::txt(
                    "TTessiroSchedule_Uninstalled", "Servizio disinstallato correttamente")
                    << '\n';
        } else {
            unit.start();
        }
        return 0;
    } catch (const plat::Error& e) {
        err << e.message() << '\n';
        return 1;
    }
}

int runScheduler(QCoreApplication& app)
{
    QTextStream err(stderr);
    if (ServiceUnit::runsPrivileged()) {
        err << plat::txt("TTessiroSchedule_NotRoot",
            "calpurna-schedule va eseguito come l'utente di cui legge la pianificazione, non "
            "come root.")
            << '\n';
        return 1;
    }
    // The schedule and its logs live in the user folder: one of the older name comes over
    // before the scheduler reads it (the journal keeps the lines).
    for (const plat::Folders::Moved& m : plat::Folders::moveOlderFolders())
        err << plat::FolderMoveLog::line(m) << '\n';
    err.flush();
    TTessiroSchedule service;
    service.installHeadlessUi();
    try {
        service.ServiceStart();
    } catch (const plat::Error& e) {
        err << e.message() << '\n';
        return 1;
    }
    QSocketNotifier* stop = nullptr;
    stopOnSignals(app, service, stop);
    service.ServiceExecute();
    const int code = app.exec();
    service.ServiceStop();
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    // Without TZ the C library reads the zone file again for every local date-time it
    // converts, which makes date fields ten times slower to read.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("calpurna-schedule"));
    plat::installSqliteFilterEvaluator();
    WebRemoteTableClient::install();
    useStoredLanguage();

    bool silent = false;
    QString command;
    const QStringList args = app.arguments().mid(1);
    for (const QString& arg : args) {
        const QString name = switchName(arg);
        if (name == QLatin1String("silent"))
            silent = true;
        else if (command.isEmpty())
            command = name;
        else {
            QTextStream(stderr) << usage();
            return 2;
        }
    }
    if (command.isEmpty() || command == QLatin1String("run"))
        return runScheduler(app);
    if (command == QLatin1String("install") || command == QLatin1String("uninstall")
        || command == QLatin1String("start"))
        return manageUnit(command, silent);
    if (command == QLatin1String("version")) {
        QTextStream(stdout) << "calpurna-schedule " << CALPURNA_VERSION << '\n';
        return 0;
    }
    if (command == QLatin1String("help") || command == QLatin1String("h")
        || command == QLatin1String("?")) {
        QTextStream(stdout) << usage();
        return 0;
    }
    QTextStream(stderr) << usage();
    return 2;
}
