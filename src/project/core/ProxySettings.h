#pragma once
// The HTTP proxy that the program's web clients use, kept in proxy.ini in the user data
// folder, section "Main":
//
//   UseProxy   "1"/"0"      default false
//   URL        text         default empty
//   Port       text         default "80"
//   User       text         default empty
//   Password   empty, or the password sealed as the project rows are (RowCipher)
//
// The four texts are written whether the proxy is on or off, so switching it off keeps the
// address. An empty password is stored empty and never reaches the cipher. The file holds a
// secret: it is written for its owner only.

#include <QString>

struct ProxySettings {
    bool UseProxy = false;
    QString URL;
    QString Port = QStringLiteral("80");
    QString User;
    QString Password;

    // proxy.ini in the user data folder as the environment names it now.
    static QString fileName();
    // A missing file, section or key reads as its default; a password that cannot be opened
    // (another installation's key, a damaged value) reads as empty, never as its sealed text.
    static ProxySettings read(const QString& fileName);
    // Creates the file (and its folder) when missing. Throws plat::FileError when it cannot
    // be written.
    void write(const QString& fileName) const;
};
