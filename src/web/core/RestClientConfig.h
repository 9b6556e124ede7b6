#pragma once
// The REST-connector settings file "restclient.cfg" of the shared folder, and its copy
// "rest.cfg" that the remote-table server imports: six lines, each the text form of
// TAES256::EncryptString of one value under the certificate pass phrase (the remote
// protocol's AES-256-CBC, which the server reads). Lines: the server URL, the port, the API
// key, the 32-character stream key of the exchanged tables, "1"/"0" for encrypted query
// texts, "1"/"0" for masked server addresses. Written atomically with mode 0600: it holds
// the stream key (docs/formats.md, "REST-connector settings").

#include <QString>
#include <QStringList>
#include <optional>

class TAES256;

namespace restclientcfg {

QString fileName(); // "restclient.cfg"
QString copyName(); // "rest.cfg"

struct Settings {
    QString url;
    QString port;
    QString apiKey;
    QString streamKey;
    bool cryptQuery = true;
    bool maskIp = false;
};

// The six encrypted lines of the settings under the certificate pass phrase.
QStringList encode(const Settings& settings, const TAES256& aes, const QString& certKey);
// Writes the six lines to file (CR LF after each), replacing it; throws plat::FileError.
void write(
    const QString& file, const Settings& settings, const TAES256& aes, const QString& certKey);
// The file's lines as stored (blank lines dropped); nullopt when the file does not exist or
// cannot be read.
std::optional<QStringList> readLines(const QString& file);
// The settings file in folder (its name found ignoring case); empty when there is none.
QString find(const QString& folder);
// The file's values decrypted under the certificate pass phrase, in line order; nullopt
// when there is no file; throws plat::Error when a line does not decrypt.
std::optional<QStringList> readValues(
    const QString& file, const TAES256& aes, const QString& certKey);

} // namespace restclientcfg
