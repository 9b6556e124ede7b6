/*
 * Turns a menu item into the scheduler's path plus one fixed argument, then runs it. Install and
 * uninstall ask first, and the question is built from the same Command that is run afterwards, so
 * what is shown and what is done cannot differ. The exit code alone decides success; the printed
 * output only adds detail to a failure message.
 */
#include "app/core/ServiceCommands.h"

#include "platform/sys/Paths.h"
#include "platform/sys/Process.h"
#include "platform/ui/Lang.h"
#include "platform/ui/Ui.h"

namespace {

constexpr int kServiceTimeoutMs = 60000;

QString txt(const char* id, const char* italian)
{
    return plat::Lang::tr(QString::fromLatin1(id), QString::fromUtf8(italian));
}

} // namespace

QString ServiceCommands::programPath(const QString& programFolder)
{
    return plat::joinPath(programFolder, QStringLiteral("calpurna-schedule"));
}

ServiceCommands::Command ServiceCommands::command(Item item, const QString& programFolder)
{
    Command c;
    c.program = programPath(programFolder);
    switch (item) {
    case Item::Uninstall:
        c.arguments = { QStringLiteral("-uninstall") };
        break;
    case Item::Install:
        c.arguments = { QStringLiteral("-install") };
        break;
    case Item::Start:
        c.arguments = { QStringLiteral("-start") };
        break;
    }
    return c;
}

ServiceCommands::Outcome ServiceCommands::run(
    Item item, const QString& programFolder, const Runner& runner)
{
    const Command c = command(item, programFolder);
    // Returned unchanged, ok false and no message, when the user refuses; a failed run sets a
    // message, which tells the two apart.
    Outcome outcome;
    if (item != Item::Start) {
        const QString prompt = item == Item::Install ? txt("IDS_FO8", "Installa servizio")
                                                     : txt("IDS_FO5", "Disinstalla servizio");
        const QString shown = c.program + QLatin1Char(' ') + c.arguments.join(QLatin1Char(' '));
        if (plat::Ui::instance().confirm(prompt + QStringLiteral("\n\n") + shown,
                plat::Ui::Answer::No, txt("IDS_FO4", "Conferma"))
            != plat::Ui::Answer::Yes)
            return outcome;
    }
    QString output;
    // An empty runner selects the real process call, limited to 60000 ms.
    const int code = runner
        ? runner(c.program, c.arguments, &output)
        : plat::Process::run(c.program, c.arguments, kServiceTimeoutMs, &output);
    outcome.ok = code == 0;
    if (outcome.ok) {
        // A successful install or uninstall leaves the message empty, so success must be read from
        // ok.
        if (item == Item::Start)
            outcome.message = txt("IDS_FO7", "Servizio avviato con successo");
    } else {
        outcome.message = txt("IDS_FO6", "Procedura fallita");
        if (!output.trimmed().isEmpty())
            outcome.message += QStringLiteral("\n") + output.trimmed();
    }
    return outcome;
}
