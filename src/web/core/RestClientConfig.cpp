/*
 * Turns the settings into separately encrypted lines and back: encode feeds write, and readLines
 * feeds readValues. The lines carry no labels, so a value is known by its place alone, and both
 * ways need the same pass phrase.
 */
#include "web/core/RestClientConfig.h"

#include "platform/rtl/TextCodec.h"
#include "platform/sys/AtomicSave.h"
#include "platform/sys/Paths.h"
#include "web/core/TAES256.h"

#include <QFile>
#include <QIODevice>

namespace restclientcfg {

QString fileName()
{
    return QStringLiteral("restclient.cfg");
}

QString copyName()
{
    return QStringLiteral("rest.cfg");
}

QStringList encode(const Settings& s, const TAES256& aes, const QString& certKey)
{
    const auto flag = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    QStringList lines;
    // This order is the file format: a value moved here would be read back as another setting.
    for (const QString& value :
        { s.url, s.port, s.apiKey, s.streamKey, flag(s.cryptQuery), flag(s.maskIp) })
        lines << aes.EncryptString(value, certKey);
    return lines;
}

void write(
    const QString& file, const Settings& settings, const TAES256& aes, const QString& certKey)
{
    const QStringList lines = encode(settings, aes, certKey);
    plat::saveFileAtomically(
        file,
        [&lines](QIODevice& out) {
            for (const QString& line : lines)
                out.write((line + QStringLiteral("\r\n")).toLatin1());
        },
        QStringLiteral("REST-connector settings file"), plat::FileAccess::Private);
}

std::optional<QStringList> readLines(const QString& file)
{
    QFile f(file);
    if (file.isEmpty() || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringList lines;
    // Splitting at LF leaves the CR on each line, and trimming removes it. Dropping blank lines
    // shifts no value, because even an empty value encrypts to 32 bytes and so fills a line.
    for (const QString& line : plat::decodeText(f.readAll()).split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        if (!t.isEmpty())
            lines << t;
    }
    return lines;
}

QString find(const QString& folder)
{
    return plat::findFileCaseInsensitive(folder, fileName());
}

std::optional<QStringList> readValues(
    const QString& file, const TAES256& aes, const QString& certKey)
{
    const std::optional<QStringList> lines = readLines(file);
    if (!lines)
        return std::nullopt;
    QStringList values;
    // One line that fails to decrypt throws and ends the read, so no partial list is returned.
    for (const QString& line : *lines)
        values << aes.DecryptString(line, certKey);
    return values;
}

} // namespace restclientcfg
