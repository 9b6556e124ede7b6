// Entry point of every test executable: the program's application object on the offscreen
// platform, so that tests of models and windows run without a display and an event handler
// that throws is handled as in the program, then GoogleTest.
#include "platform/widgets/Application.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Without TZ the C library reads the zone file again for every local date-time it
    // converts, which makes date fields ten times slower to read.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    plat::Application app(argc, argv);
    return RUN_ALL_TESTS();
}
