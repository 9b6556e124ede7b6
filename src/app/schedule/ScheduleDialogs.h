#pragma once
// The schedule windows that the main window asks for by name through the Ui port.

namespace plat {
class QtUi;
}

// Registers "TSchedula_DLG" (the schedule editor; input "ProgettoAttivo", the path of the
// project open in the main window) and "TSchedulReport" (the scheduler's logs) with the Qt
// Ui. Both close by saving or by simply closing, so their result is always accepted.
void registerScheduleDialogs(plat::QtUi& ui);
