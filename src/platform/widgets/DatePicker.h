#pragma once
// Date pickers name their months and days in the interface's language, not the system's.

class QDateTimeEdit;

namespace plat {

// Gives the edit, and its calendar pop-up when it has one, the interface language's locale.
void speakInterfaceLanguage(QDateTimeEdit& edit);

} // namespace plat
