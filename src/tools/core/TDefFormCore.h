#pragma once
// What the REST-connector settings dialog (TDefForm, "Crea certificato per ServerRest")
// does, without the window: the stream key (32 characters of an 82-character alphabet drawn
// from the secure random source), the settings file "restclient.cfg" of the shared folder
// written under the certificate key of the program's remote-table cipher (the format is
// web/core/RestClientConfig.h), its removal, and its copy "rest.cfg" for the server.

#include <QString>

class TAES256;

class TDefFormCore {
public:
    // The dialog's fields.
    struct Fields {
        QString url;
        QString port;
        QString apiKey;
        QString streamKey; // Edit1, as typed
        bool cryptQuery = true; // "Cripta ?query=": hidden, always ticked
        bool maskIp = false; // "Mask IP"
    };

    static constexpr int kKeyLength = 32;
    // Letters of both cases, digits and 20 punctuation characters (no quote, no blank, no
    // backslash, so a key can be typed back and stands in any text file).
    static const QString& alphabet();
    // kKeyLength characters of the alphabet, each drawn uniformly from the secure source.
    static QString generateKey();
    // The key as written: cut to 32 characters, or completed to 32 with random characters
    // of the alphabet.
    static QString fitKey(const QString& typed);

    // "default": the loopback server on port 8080 and the default API key of the settings
    // file (lotrax.ini [Rest] "ApiKey"); the stream key and the boxes are left alone.
    static void defaults(Fields& fields, const QString& settingsFile);

    // The settings file of the shared folder.
    static QString settingsFile();

    // "Registra certificato". An empty stream key gives the refusal text ("Insert
    // password") and writes nothing. Otherwise empty fields get the defaults, a short key is
    // completed (and fields.streamKey shows the 32 characters; a long one keeps what was
    // typed and is written cut), the six lines are written under the certificate key of
    // cipher (folder made when missing, mode 0600, replaced atomically) and the cipher's main
    // key becomes the stream key, so the running program uses it at once. Returns an empty
    // text then. A failed write throws plat::FileError and changes neither.
    static QString registerSettings(Fields& fields, TAES256& cipher, const QString& settingsIni);

    // "Elimina certificato..": removes the settings file; false when there was none.
    // Throws plat::FileError when it cannot be removed.
    static bool deleteSettings();

    // "Salva certificato per server": the copy "rest.cfg" in the folder of chosenFile (the
    // name typed is not used), written as the settings file is (mode 0600). Returns the
    // folder written to; empty, writing nothing, when there is no settings file.
    static QString saveServerCopy(const QString& chosenFile);
};
