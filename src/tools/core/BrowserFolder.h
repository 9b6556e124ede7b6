#pragma once
// The folder a tool window's file browser shows, kept in lotrax.ini of the user data folder:
// key "InitialDir" of the window's section ("JSON", "XML").

#include <QString>

class BrowserFolder {
public:
    // The remembered folder when it still exists; empty otherwise.
    static QString Read(const QString& section);
    // Remembers the folder; a settings file that cannot be written is logged, not thrown
    // (the window is closing).
    static void Write(const QString& section, const QString& folder);
};
