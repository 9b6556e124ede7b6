#pragma once
// The built workbench program started as a process, the way a user or a script starts it.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <string>

namespace programtest {

// Where the program and its display come from.
enum class Screen {
    Offscreen, // QT_QPA_PLATFORM=offscreen, as the test runner sets it
    None, // neither DISPLAY nor WAYLAND_DISPLAY nor QT_QPA_PLATFORM
    Unreachable, // DISPLAY names a display nobody serves, no platform chosen
};

struct Result {
    int exitCode = -1;
    bool finished = false; // false: it did not end on its own (killed after the wait)
    bool crashed = false;
    QString out;
    QString err;
    QString firstLine() const; // of the standard output, else of the standard error
};

// The path of the built calpurna program.
QString programFile();
// Runs it with arguments in folder's environment (the user, shared, program and temporary
// folders of the calling test are inherited) and waits up to two minutes.
Result run(const QStringList& arguments, Screen screen = Screen::Offscreen);
// The path of the built scheduler service, and any built program run the same way.
QString scheduleFile();
Result runFile(const QString& file, const QStringList& arguments, Screen screen);

inline QString u8(const char* s)
{
    return QString::fromUtf8(s);
}
// A run's exit, and what it printed, for a failed expectation's message.
std::string shown(const Result& r);
// Puts bytes in place of the file's content.
void replaceFile(const QString& path, const QByteArray& bytes);

} // namespace programtest
