#pragma once
// What the program decides before it makes any window: the command-line help, a project
// file that is not there, and a start that needs a display where there is none. No start
// aborts for want of a screen: where no platform was chosen, one without a display runs on
// the offscreen platform, and one with a display falls back to it when the display cannot be
// reached. An attended start that ends up without a screen says so (noScreenText) and ends.
//
// Exit status: 0 for the help, 1 for a missing project or a start that needs a display.

#include "app/core/CommandLine.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

struct ProgramStart {
    // The parts of the environment that decide the start.
    struct Environment {
        QString platform; // QT_QPA_PLATFORM as given; empty when not set
        bool x11 = false; // DISPLAY is set
        bool wayland = false; // WAYLAND_DISPLAY is set
        // The process's own environment.
        static Environment current();
    };

    enum class Verdict {
        Proceed, // build the application and the window
        Help, // print message on the standard output and end with exitCode
        Refuse, // print message on the standard error and end with exitCode
    };

    Verdict verdict = Verdict::Proceed;
    int exitCode = 0;
    QString message;
    // The platforms to try, in order, set as QT_QPA_PLATFORM before the application is
    // made; empty leaves the choice as it stands.
    QByteArray platforms;

    static ProgramStart decide(const QStringList& arguments, const Environment& environment,
        const PathProbe& probe = PathProbe::disk());

    // The command-line help: the forms of the command line and their markers.
    static QString helpText();
    // The one line of an attended start without a screen.
    static QString noScreenText();
};
