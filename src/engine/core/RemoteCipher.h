#pragma once
// Keying of the remote-table protocol's cipher (the endpoints' TAES256) wherever a project
// runs: the pass phrases are the installation settings AesKey and AesCertKey, and the
// REST-connector settings file "restclient.cfg" of the shared folder, when present, switches
// the cipher to compressed and encrypted traffic and gives the main pass phrase (its fourth
// line, encrypted under the certificate pass phrase).

#include <QString>

class TAES256;

namespace remotecipher {

// The settings' pass phrases (left as they are when a setting is unset).
void keyFromSettings(TAES256& aes);
// restclient.cfg in folder; false when there is none. Throws plat::Error naming the file
// when its key line cannot be read. maskIp, when given, becomes whether the file asks for the
// server addresses to be shown masked (its sixth line, "1"); off for a file of fewer lines or
// one whose line does not read.
bool applyConnectorSettings(TAES256& aes, const QString& folder, bool* maskIp = nullptr);

} // namespace remotecipher
