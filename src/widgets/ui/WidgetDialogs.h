#pragma once
// The windows of the lists that core code asks for by name through the Ui port.

namespace plat {
class QtUi;
}

// Registers "TFormattRegolaDLG" (the rule colour: input and output "colour", a TColor).
void registerWidgetDialogs(plat::QtUi& ui);
