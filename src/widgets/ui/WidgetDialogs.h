#pragma once
// The windows of the lists that core code asks for by name through the Ui port.

namespace plat {
class QtUi;
}

// Registers "TFormattRegolaDLG" (the rule colour: input and output "colour", a TColor).
// "TAnalisiDBGriglia" (the analysis definition on a grid or on a project's analysis rule)
// and "TAnalisiDataSet" (the analysis of an analysis project, modeless).
void registerWidgetDialogs(plat::QtUi& ui);
