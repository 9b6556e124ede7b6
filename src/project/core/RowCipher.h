#pragma once
// Protection of stored project rows: connection parameters, passwords, keys and the first
// lines of settings blocks in a password-protected project. One cipher serves the project's
// own obscuring and the row hooks the programs assign, so the main program, the project
// editor and the scheduler service read each other's projects.
//
// A protected row is the Base64 text of its AES-256-GCM sealing (plat::Secrets), so it never
// holds a separator or control character of the stored formats. The key is derived from the
// installation's row pass phrase, a setting ("RowPassPhrase" under the maker's key of the
// settings store, a file of mode 0600) that the first program of the installation to need
// it makes from 64 random characters. Two installations that share projects set the same
// phrase. The pass phrase built into the program only opens rows sealed before
// installations had one.

#include <QByteArray>
#include <QString>

class RowCipher {
public:
    // An empty line stays empty; any other becomes a sealed text (different at each call),
    // sealed with the installation's key.
    static QString encode(const QString& line);
    // The inverse of encode. A line that is not a sealed text (stored unprotected) comes back
    // as it is; a sealed text that does not open with this key (protected under another
    // pass phrase, or damaged) throws plat::Error: it is never passed on as cipher text. A
    // row the installation's key does not open is tried with the built-in phrase's.
    static QString decode(const QString& line);
    // The pass phrase built into the program, which older files were sealed with.
    static QString defaultPassPhrase();

    // The 32-byte key in use: the one given to setKey, else the one derived (once per
    // process and settings file) from the installation's row pass phrase, made when the
    // settings store holds none.
    static QByteArray key();
    // The key of the built-in pass phrase.
    static QByteArray builtInKey();
    // Puts a key in place of the derived one (32 bytes); an empty array goes back to the
    // pass phrase. For tests and for hosts that keep the key elsewhere.
    static void setKey(const QByteArray& key);
    // The key a pass phrase gives.
    static QByteArray keyFromPassPhrase(const QString& passPhrase);

    // The settings store's key path and value name of the row pass phrase.
    static QString settingsKeyPath();
    static QString settingsValueName();
};
