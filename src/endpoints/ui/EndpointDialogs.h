#pragma once
// The endpoint's windows that core code asks for by name through the Ui port.

namespace plat {
class QtUi;
}

// Registers "TEditTrack" (the record-layout editor), "TQueryLocale" (the local-SQL "Query"
// window), "TConfigDB" and "TConfigDB1" (a remote database profile) with the Qt Ui.
void registerEndpointDialogs(plat::QtUi& ui);
