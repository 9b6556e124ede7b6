#pragma once
// Starting other programs. A program is always started with its argument list as it is,
// never through a shell, so no argument is ever split, expanded or run as a command.

#include <QString>
#include <QStringList>

namespace plat {

class Process {
public:
    // Starts the program and does not wait for it. False when the program is empty or
    // cannot be started. An empty workingDir keeps the current folder.
    static bool startDetached(
        const QString& program, const QStringList& args, const QString& workingDir = {});

    // Runs the program to its end and returns its exit code. `output`, when given, receives
    // what it wrote to standard output and standard error (interleaved, decoded as UTF-8).
    // Returns -1 when the program cannot start, crashes, or is still running after
    // timeoutMs (it is then killed); a negative timeoutMs waits without limit.
    static int run(const QString& program, const QStringList& args, int timeoutMs,
        QString* output = nullptr, const QString& workingDir = {});

    // Opens a file or a URL with the desktop's handler for it (the program set by
    // setOpenProgram(), "xdg-open" unless changed), detached. The path goes as one argument;
    // a relative path is made absolute first so that a name beginning with "-" is never
    // taken for an option. False for an empty path or when the handler cannot be started.
    static bool openDocument(const QString& path);

    // The handler program of openDocument(); tests and unusual desktops replace it.
    static void setOpenProgram(const QString& program);
    static QString openProgram();
};

} // namespace plat
