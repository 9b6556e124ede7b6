#pragma once
// The one masking of secrets in texts that are shown or logged: error messages, run-log
// lines, connection descriptions. A parameter is a secret when its name holds "password",
// "pwd", "secret", "token" or "key", in any case ("Password", "PWD", "apiKey",
// "refresh_token"); its value is masked whatever its length.

#include <QString>
#include <QStringList>

namespace plat {

// True for the name of a secret parameter.
bool isSecretName(const QString& name);
// text with the value of every "name=value" (and JSON "\"name\": value") of a secret name
// replaced by "***" (the value ends at a blank, ";", "&", ",", "}", "]", a quote or the
// end).
QString maskSecretAssignments(const QString& text);
// As maskSecretAssignments, and every occurrence of the value of a secret parameter of
// params ("name=value" lines, a connection's list) replaced by "***" as well; a value of
// fewer than four characters only where it stands as a word of its own, so that the rest of
// the text stays readable.
QString maskSecrets(const QString& text, const QStringList& params);

} // namespace plat
