#pragma once
// The version file that the update check reads from the maker's site, and the comparison of
// version texts.
//
// Format: only the text before the first line feed immediately followed by "+" counts (the
// whole text when there is no such pair). Its fields are separated by "+", empty fields
// between separators are skipped; in order: the new version, the setup's address, a reserved
// integer, the manual-update flag and a reserved flag (a flag is set when its field begins
// with "1"). Reading stops at the first missing field: the fields read before it take their
// new values, the others keep theirs.

#include <QString>

struct VersionFile {
    QString NewVersion;
    QString SetupAddress;
    int Reserved = 0;
    bool ManualUpdate = false;
    bool ReservedFlag = false;

    void read(const QString& text);
};

// Compares two version texts ("4.0.0.200") part by part as numbers, a missing part counting
// as 0 ("4.1" == "4.1.0"). Returns <0, 0 or >0. A text that is not dot-separated digits
// compares as nothing: see isNewerVersion.
int compareVersions(const QString& a, const QString& b);
// True when `text` is a version text: digits separated by single dots, spaces around it
// allowed.
bool isVersionText(const QString& text);
// True only when `candidate` is a version text greater than `current`. An older, equal or
// unreadable version is never offered as an update.
bool isNewerVersion(const QString& candidate, const QString& current);
