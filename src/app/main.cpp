// Entry point of the desktop workbench.
#include "app/core/AppSettings.h"
#include "app/core/CommandLine.h"
#include "app/core/ProgramStart.h"
#include "app/lib/AppDialogs.h"
#include "app/lib/MainWindow.h"
#include "engine/core/WebRemoteTableClient.h"
#include "platform/db/ResultSpill.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "platform/rtl/Error.h"
#include "platform/ui/HeadlessUi.h"
#include "platform/ui/Lang.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/QtUi.h"

#include <QApplication>
#include <QIcon>
#include <cstdio>

int main(int argc, char** argv)
{
    // Without TZ the C library reads the zone file again for every local date-time it
    // converts, which makes date fields ten times slower to read.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    // The help, a missing project and a start that needs a screen where there is none are
    // decided before the application exists: making it without a display would abort.
    QStringList given;
    for (int i = 1; i < argc; ++i)
        given.append(QString::fromLocal8Bit(argv[i]));
    // The version, as the package tools and the manual pages ask for it.
    if (given == QStringList { QStringLiteral("--version") }) {
        std::printf("calpurna %s\n", CALPURNA_VERSION);
        return 0;
    }
    // The help and the refusals speak the language the user chose in the window.
    plat::Lang::setLanguage(AppSettings::read(AppSettings::fileName()).Language);
    const ProgramStart start = ProgramStart::decide(given, ProgramStart::Environment::current());
    switch (start.verdict) {
    case ProgramStart::Verdict::Help:
        std::fputs(start.message.toUtf8().constData(), stdout);
        return start.exitCode;
    case ProgramStart::Verdict::Refuse:
        std::fprintf(stderr, "%s\n", start.message.toUtf8().constData());
        return start.exitCode;
    case ProgramStart::Verdict::Proceed:
        break;
    }
    if (!start.platforms.isEmpty())
        qputenv("QT_QPA_PLATFORM", start.platforms);
    plat::Application app(argc, argv);
    // The window system groups the windows under the program's own name and finds its icon
    // through the installed desktop entry calpurna.desktop.
    QApplication::setApplicationName(QStringLiteral("Calpurna"));
    QGuiApplication::setDesktopFileName(QStringLiteral("calpurna"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("calpurna")));
    const QStringList arguments = QApplication::arguments().mid(1);

    // Core code asks the user through the port. With a display and somebody to answer, the
    // answers come from real message boxes and dialogs; an unattended run, or one without a
    // display, must never wait for a click: it answers with the defaults and writes every
    // message to the standard error.
    const CommandLine commandLine = CommandLine::parse(arguments);
    if (commandLine.needsScreen() && !MainWindow::hasDisplay()) {
        std::fprintf(stderr, "%s\n", ProgramStart::noScreenText().toUtf8().constData());
        return 1;
    }
    const bool attended = MainWindow::hasDisplay() && !commandLine.unattended();
    if (attended) {
        auto ui = std::make_unique<plat::QtUi>();
        registerAppDialogs(*ui);
        plat::Ui::install(std::move(ui));
    } else {
        // A platform without a screen says, for every window, what it cannot do for it
        // ("This plugin does not support propagateSizeHints()"): nothing the run's log is
        // for. Every other message still goes where it went.
        static QtMessageHandler previous = nullptr;
        previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
                if (message.startsWith(QLatin1String("This plugin does not support")))
                    return;
                if (previous)
                    previous(type, context, message);
                else
                    std::fprintf(stderr, "%s\n",
                        qFormatLogMessage(type, context, message).toLocal8Bit().constData());
            });
        plat::Ui::install(std::make_unique<plat::HeadlessUi>([](const QString& line) {
            std::fprintf(stderr, "%s\n", line.toUtf8().constData());
            std::fflush(stderr);
        }));
    }
    plat::installSqliteFilterEvaluator();
    WebRemoteTableClient::install();
    // The query results a session that crashed left in its files.
    try {
        plat::ResultSpill::removeStale();
    } catch (const plat::Error&) {
        // A temporary folder that cannot be read: its files stay until a later start.
    }
    try {
        MainWindow window(arguments);
        QObject::connect(&window, &MainWindow::closeAccepted, &app, &QCoreApplication::quit,
            Qt::QueuedConnection);
        window.show();
        const int loop = app.exec();
        return loop != 0 ? loop : window.exitCode();
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    } catch (const std::exception& e) {
        plat::Ui::instance().error(QString::fromUtf8(e.what()));
    }
    return 1;
}
