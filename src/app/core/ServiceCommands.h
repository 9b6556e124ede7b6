#pragma once
// The scheduler-service items of the "Schedulazione" menu: install, remove and start the
// user unit. Each runs the scheduler program beside the workbench with one fixed argument
// ("-install", "-uninstall", "-start"), as an argument list and never through a shell, so
// nothing the user types is run. Success is what the program reports by its exit status,
// not merely that it could be started.

#include <QString>
#include <QStringList>

#include <functional>

class ServiceCommands {
public:
    // Runs program with args to its end; the exit code (-1: it could not run) and what it
    // printed. Tests give their own; the default is plat::Process::run.
    using Runner
        = std::function<int(const QString& program, const QStringList& args, QString* output)>;

    enum class Item { Uninstall = 0, Install = 1, Start = 2 };

    struct Command {
        QString program;
        QStringList arguments;
    };

    // The scheduler program in programFolder (the workbench's own folder).
    static QString programPath(const QString& programFolder);
    static Command command(Item item, const QString& programFolder);

    struct Outcome {
        bool ok = false;
        QString message; // what to tell the user ("IDS_FO7", or "IDS_FO6" with the output)
    };
    // Runs the item's command. Install and uninstall are confirmed first (the command shown
    // as it will run, not editable); a refusal returns ok false with an empty message.
    static Outcome run(Item item, const QString& programFolder, const Runner& runner = {});
};
