// Entry point of every test executable: the program's application object on the offscreen
// platform, so that tests of models and windows run without a display and an event handler
// that throws is handled as in the program, in a home of its own, then GoogleTest.
#include "platform/widgets/Application.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Without TZ the C library reads the zone file again for every local date-time it
    // converts, which makes date fields ten times slower to read.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A home of the process's own: a test that forgets to give the program folders of its own
    // writes its settings, keys and documents there, never into the home of whoever runs the
    // suite. The processes a test starts inherit it.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/.local/share")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/.config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.path() + QStringLiteral("/.cache")));
    ::testing::InitGoogleTest(&argc, argv);
    plat::Application app(argc, argv);
    return RUN_ALL_TESTS();
}
