// The names under which the main window asks for the schedule windows.
#include "app/schedule/ScheduleDialogs.h"
#include "platform/widgets/QtUi.h"

#include <gtest/gtest.h>

TEST(ScheduleDialogs, AreRegisteredByName)
{
    plat::QtUi ui;
    registerScheduleDialogs(ui);
    EXPECT_TRUE(ui.hasDialog(QStringLiteral("TSchedula_DLG")));
    EXPECT_TRUE(ui.hasDialog(QStringLiteral("TSchedulReport")));
}
