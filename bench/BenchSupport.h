#pragma once
// What the whole-run benchmarks share: an endpoint with its kind list, the reference tools
// run as programs (with their time, CPU time and peak memory), and the settings of the test
// servers.

#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"

#include <QElapsedTimer>
#include <QObject>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace bench {

// One side of an import with the kinds it may be given.
struct Side {
    Side(const char* name, TTipoLista side)
        : imp(&owner)
    {
        imp.SetName(QString::fromLatin1(name));
        imp.SetTipoLista(side);
        imp.SetOrgDriver(&kinds);
        imp.SetActive(true);
    }
    ~Side() { imp.SetActive(false); }
    void choose(const char* caption)
    {
        kinds.choose(QString::fromLatin1(caption));
        imp.TipoDriver = QString::fromLatin1(caption);
    }
    QObject owner;
    ChoiceListModel kinds;
    TImporter imp;
};

// Seconds the program took, or -1 when it failed.
inline double runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    p.waitForFinished(-1);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(
            stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
        return -1;
    }
    return t.elapsed() / 1000.0;
}

// What one program took: seconds of wall time and of CPU time (user and system), the peak
// resident memory, and whether it succeeded.
struct Usage {
    bool ok = false;
    double seconds = 0;
    double cpu = 0;
    double peakMiB = 0;
};

// Runs program with args (stdout to /dev/null unless keepOutput) and waits for it.
inline Usage runMeasured(const QString& program, const QStringList& args, bool keepOutput = false)
{
    std::vector<std::string> text { program.toStdString() };
    for (const QString& a : args)
        text.push_back(a.toStdString());
    std::vector<char*> argv;
    argv.reserve(text.size() + 1);
    for (std::string& t : text)
        argv.push_back(t.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!keepOutput)
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    QElapsedTimer t;
    t.start();
    pid_t pid = 0;
    Usage u;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        std::fprintf(stderr, "%s could not start\n", argv[0]);
        return u;
    }
    int status = 0;
    rusage r {};
    if (wait4(pid, &status, 0, &r) != pid)
        return u;
    u.seconds = t.elapsed() / 1000.0;
    u.cpu = double(r.ru_utime.tv_sec + r.ru_stime.tv_sec)
        + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
    u.peakMiB = double(r.ru_maxrss) / 1024.0; // KiB on Linux
    u.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!u.ok)
        std::fprintf(stderr, "%s failed (status %d)\n", argv[0], status);
    return u;
}

// Runs every command at once and waits for all: the wall time until the last ends, the CPU
// time of all, the largest peak of one; ok when each succeeded.
inline Usage runMeasuredAll(const std::vector<std::pair<QString, QStringList>>& commands)
{
    Usage u;
    QElapsedTimer t;
    t.start();
    std::vector<pid_t> pids;
    for (const auto& [program, args] : commands) {
        std::vector<std::string> text { program.toStdString() };
        for (const QString& a : args)
            text.push_back(a.toStdString());
        std::vector<char*> argv;
        argv.reserve(text.size() + 1);
        for (std::string& s : text)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0)
            std::fprintf(stderr, "%s could not start\n", argv[0]);
        else
            pids.push_back(pid);
    }
    u.ok = pids.size() == commands.size() && !pids.empty();
    for (const pid_t pid : pids) {
        int status = 0;
        rusage r {};
        if (wait4(pid, &status, 0, &r) != pid) {
            u.ok = false;
            continue;
        }
        u.cpu += double(r.ru_utime.tv_sec + r.ru_stime.tv_sec)
            + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
        u.peakMiB = std::max(u.peakMiB, double(r.ru_maxrss) / 1024.0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "a tool process failed (status %d)\n", status);
            u.ok = false;
        }
    }
    u.seconds = t.elapsed() / 1000.0;
    return u;
}

inline QString env(const char* name)
{
    return QString::fromUtf8(qgetenv(name));
}

// An open connection to the test server whose settings are in CALPURNA_TEST_<prefix>_*
// (PG, MARIADB); null when they are not set.
// A connection to the test server of the prefix, its settings set but not opened; null when
// the server's settings are not in the environment.
inline std::unique_ptr<plat::Connection> serverSettings(const char* driver, const char* prefix)
{
    const QString p = QStringLiteral("CALPURNA_TEST_%1_").arg(QString::fromLatin1(prefix));
    auto get = [&](const char* what) { return env(qPrintable(p + QString::fromLatin1(what))); };
    if (get("HOST").isEmpty())
        return nullptr;
    auto c = std::make_unique<plat::Connection>();
    c->setDriverName(QString::fromLatin1(driver));
    c->setParamValue(QStringLiteral("Server"), get("HOST"));
    c->setParamValue(QStringLiteral("Port"), get("PORT"));
    c->setParamValue(QStringLiteral("Database"), get("DATABASE"));
    c->setParamValue(QStringLiteral("User_Name"), get("USER"));
    c->setParamValue(QStringLiteral("Password"), get("PASSWORD"));
    return c;
}

inline std::unique_ptr<plat::Connection> serverConnection(const char* driver, const char* prefix)
{
    auto c = serverSettings(driver, prefix);
    if (c)
        c->Open();
    return c;
}

} // namespace bench
