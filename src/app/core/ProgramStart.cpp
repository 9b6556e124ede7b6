/*
 * Works out, before any window exists, whether the program may start and on which display
 * platforms. decide checks in a fixed order: help, then a project path that cannot be run, then
 * the screen. The first one that settles the matter returns; otherwise the verdict stays Proceed.
 * Everything it needs comes in as arguments, so the process environment is read only in
 * Environment::current.
 */
#include "app/core/ProgramStart.h"

#include "platform/ui/Lang.h"

namespace {

bool isHelp(const QString& argument)
{
    return argument == QLatin1String("-h") || argument == QLatin1String("--help");
}

// A prefix test, because Qt allows options after the platform's name, as in "offscreen:option". A
// list such as "wayland;offscreen" does not match, since its first choice is a real display.
bool withoutScreen(const QString& platform)
{
    return platform.startsWith(QLatin1String("offscreen"))
        || platform.startsWith(QLatin1String("minimal"));
}

} // namespace

ProgramStart::Environment ProgramStart::Environment::current()
{
    Environment env;
    env.platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    // A variable set to an empty string counts as no display, just like one that is not set.
    env.x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    env.wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    return env;
}

QString ProgramStart::helpText()
{
    return plat::Lang::tr(QStringLiteral("IDS_CL1"),
        QStringLiteral(
            "Riga di comando\n"
            "  calpurna                                 avvio interattivo\n"
            "  calpurna PROGETTO                        apre il progetto, esegue ogni fase e "
            "termina\n"
            "  calpurna PROGETTO -a                     lo stesso\n"
            "  calpurna PROGETTO ORIGINE                ogni fase con l'origine data\n"
            "  calpurna PROGETTO ORIGINE DESTINAZIONE   ogni fase con l'origine e la "
            "destinazione date\n"
            "  calpurna ELENCO.ICF                      ogni riga dell'elenco (un progetto o un "
            "programma, poi i valori separati da \";\")\n"
            "  calpurna CARTELLA                        la scelta fra i progetti della cartella\n"
            "  calpurna TEMPLATE                        un nuovo progetto da un modello\n"
            "  calpurna -h | --help                     questo aiuto\n"
            "Nel progetto:\n"
            "  -n:PROGETTO             il resoconto dell'esecuzione in un file di testo\n"
            "  -p:[nome=valore]PROGETTO  il valore di una variabile del progetto\n"
            "Nell'origine e nella destinazione:\n"
            "  [-f:]DATABASE[-t:TABELLA]  -f: il database è un file che deve esistere; -t: "
            "la tabella\n"
            "Esempio: calpurna -n:clienti.tsp -f:/dati/clienti.xlsx-t:Foglio1\n"
            "Stato di uscita: 0 riuscito, 1 non riuscito, 2 non disponibile in questa versione, 3 "
            "terminato con record scartati per valori rifiutati o troncati\n"));
}

ProgramStart ProgramStart::decide(
    const QStringList& arguments, const Environment& environment, const PathProbe& probe)
{
    ProgramStart start;
    // Only the first argument is tested, so a help switch after a project name is left to the
    // command-line parser.
    if (!arguments.isEmpty() && isHelp(arguments.first())) {
        start.verdict = Verdict::Help;
        start.message = helpText();
        return start;
    }
    const CommandLine cl = CommandLine::parse(arguments, probe);
    // An argument that names nothing on disk: the run it asks for cannot start, and saying
    // so with the path tells the user more than a chooser would.
    if (cl.action == CommandLine::Action::ChooseFavourites && cl.hasArguments()) {
        start.verdict = Verdict::Refuse;
        start.exitCode = 1;
        // A path that exists as a folder gets its own message, since "not found" would mislead.
        start.message = probe.isDir(cl.FileProject)
            ? plat::Lang::tr(
                QStringLiteral("IDS_RUN12"), QStringLiteral("Il progetto non è un file: %1"))
                  .arg(cl.FileProject)
            : plat::Lang::tr(
                QStringLiteral("IDS_RUN11"), QStringLiteral("File del progetto non trovato: %1"))
                  .arg(cl.FileProject);
        return start;
    }
    const bool interactive = cl.needsScreen();
    // A platform already chosen is respected: platforms stays empty and the display variables are
    // not consulted. Only a start that needs a screen on a platform without one is refused.
    if (!environment.platform.isEmpty()) {
        if (interactive && withoutScreen(environment.platform)) {
            start.verdict = Verdict::Refuse;
            start.exitCode = 1;
            start.message = noScreenText();
        }
        return start;
    }
    // Wayland is preferred when both displays are set, with X11 as the second try. Ending with
    // offscreen lets Qt still start when the display named in the environment cannot be reached.
    if (environment.wayland)
        start.platforms = QByteArrayLiteral("wayland;xcb;offscreen");
    else if (environment.x11)
        start.platforms = QByteArrayLiteral("xcb;offscreen");
    else if (interactive) {
        // With neither display, only an attended start is refused; an unattended one goes on to
        // run offscreen.
        start.verdict = Verdict::Refuse;
        start.exitCode = 1;
        start.message = noScreenText();
    } else
        start.platforms = QByteArrayLiteral("offscreen");
    return start;
}

QString ProgramStart::noScreenText()
{
    return plat::Lang::tr(QStringLiteral("IDS_CL2"),
        QStringLiteral("Nessuno schermo disponibile: l'avvio interattivo non è possibile "
                       "(--help mostra la riga di comando)"));
}
