#pragma once
// The scheduler as a systemd user unit: "-install" writes the unit file and enables it for
// the user who runs the command, "-uninstall" stops, disables and removes it, and the main
// program's start command starts it. The unit runs the scheduler as that user, never as a
// privileged account, so a project it runs can do no more than the user could.
//
// The unit's folder is $CALPURNA_SYSTEMD_USER_DIR when set (tests), else
// $XDG_CONFIG_HOME/systemd/user (~/.config/systemd/user). systemctl is run through a command
// runner that tests replace; it is always given an argument list, never a shell line.
//
// The Debian package ships the unit for every user in /usr/lib/systemd/user (in
// $CALPURNA_SYSTEMD_SHIPPED_DIR when set, for tests), enabled by nobody: "-install" enables
// that one when it starts this very program and the folders are the usual ones (the shipped
// unit passes no folder variables on); otherwise it writes its own, as without a package.

#include <QString>
#include <QStringList>

#include <functional>

class ServiceUnit {
public:
    // Runs program with args to its end; returns its exit code (-1 when it could not run)
    // and, when output is given, what it printed.
    using CommandRunner
        = std::function<int(const QString& program, const QStringList& args, QString* output)>;

    ServiceUnit();

    // The service's name and its unit file's name.
    static QString serviceName() { return QStringLiteral("calpurna-schedule"); }
    static QString unitFileName() { return serviceName() + QStringLiteral(".service"); }
    // The unit file an earlier version installed; "-install" removes it.
    static QString olderUnitFileName() { return QStringLiteral("TessiroSchedule.service"); }

    static QString unitFolder();
    static QString unitPath();
    // The unit the package ships.
    static QString shippedUnitPath();
    // Whether "-install" enables the shipped unit for the program at programPath instead of
    // writing one: it is there, it starts that program, and no folder variable is set.
    static bool usesShippedUnit(const QString& programPath);

    // The unit's text for the scheduler program at `programPath` (absolute). The variables
    // that move the system's folders (CALPURNA_USER_DIR, ...), when set now, are passed on
    // so that the service reads the same schedule and settings as this user's program.
    // Throws plat::Error for a path the unit cannot hold (relative, or with a line break).
    static QString unitText(const QString& programPath);
    // Quotes one word for a unit file line: double quotes, with "\" and '"' escaped and the
    // unit's specifier "%" doubled; dollar doubled too when the word goes to ExecStart.
    static QString quoteWord(const QString& word, bool execLine);

    // Writes the unit file (atomically), reloads the user manager and enables the unit; or,
    // where usesShippedUnit, removes a unit file this command wrote before (it would hide the
    // shipped one) and enables the shipped unit. A unit of the older name in the same folder
    // is stopped, disabled and removed first, so that the two never run the same schedule.
    // Throws plat::Error naming what failed.
    void install(const QString& programPath);
    // Stops and disables the unit, removes its file (the shipped one stays, disabled) and
    // reloads the user manager. Throws plat::Error when it is not installed or a step fails.
    void uninstall();
    // Starts the installed unit now. Throws plat::Error when it is not installed or
    // systemctl fails.
    void start();

    static bool isInstalled();
    // True when this process runs as the superuser; the scheduler refuses to run so.
    static bool runsPrivileged();

    // The runner of systemctl; plat::Process::run with a time limit unless replaced.
    CommandRunner Runner;
    // Whether this process is privileged; runsPrivileged unless tests replace it.
    std::function<bool()> Privileged;

private:
    void systemctl(const QStringList& args);
    void removeUnitFile(const QString& path, const QString& name);
};
