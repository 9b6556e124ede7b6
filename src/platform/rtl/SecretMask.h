#pragma once
// The one masking of secrets in texts that are shown or logged: error messages, run-log
// lines, connection descriptions. A parameter is a secret when its name holds "password",
// "pwd", "secret", "token" or "key", in any case ("Password", "PWD", "apiKey",
// "refresh_token"); its value is masked whatever its length. The values of the secrets the
// process has used (a connection's password when it opens) are remembered, so that a text
// that shows one is masked even where nothing names it, whatever it holds (blanks, ";",
// braces).

#include <QString>
#include <QStringList>

namespace plat {

// True for the name of a secret parameter.
bool isSecretName(const QString& name);
// Remembers the value of a secret for every later masking (empty values are not kept).
void rememberSecret(const QString& value);
// Remembers the values of the secret parameters of params ("name=value" lines), and of the
// secret assignments inside their values (an ODBC connection string's "PWD={a;b}").
void rememberSecrets(const QStringList& params);
// text with every remembered secret, and the value of every "name=value" (and JSON
// "\"name\": value") of a secret name, replaced by "***" (a value in quotes or in braces
// up to its closing quote or brace, any other value up to a blank, ";", "&", ",", "}", "]",
// a quote or the end).
QString maskSecretAssignments(const QString& text);
// As maskSecretAssignments, and every occurrence of the value of a secret parameter of
// params ("name=value" lines, a connection's list) replaced by "***" as well; a value of
// fewer than four characters only where it stands as a word of its own, so that the rest of
// the text stays readable.
QString maskSecrets(const QString& text, const QStringList& params);

} // namespace plat
