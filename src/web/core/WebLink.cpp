/*
 * Turns a link and its kind into the address to open. target() first replaces an empty link with
 * the given default site, then hasScheme() decides whether the prefix from prefixOf() goes in
 * front. defaultSite() reads a site from the settings store in a form that target() accepts as
 * that fallback.
 */
#include "web/core/WebLink.h"

#include "platform/sys/SettingsStore.h"

#include <QRegularExpression>

namespace weblink {

QString prefixOf(TURLType type)
{
    switch (type) {
    case TURLType::lnFile:
        return QStringLiteral("file://");
    case TURLType::lnFtp:
        return QStringLiteral("ftp://");
    case TURLType::lnGopher:
        return QStringLiteral("gopher://");
    case TURLType::lnHttp:
        return QStringLiteral("http://");
    case TURLType::lnHttps:
        return QStringLiteral("https://");
    case TURLType::lnMailto:
        return QStringLiteral("mailto:");
    case TURLType::lnNews:
        return QStringLiteral("news:");
    case TURLType::lnTelnet:
        return QStringLiteral("telnet:");
    case TURLType::lnWais:
        return QStringLiteral("wais:");
    }
    // Reached only by a value outside the enumeration, since each named kind returns above.
    return QStringLiteral("http://");
}

bool hasScheme(const QString& link)
{
    // A scheme is a letter, then letters, digits, "+", "-" or "."; a drive letter ("C:") or
    // a host with a port ("host:8080") is not one.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:(//|(?!\\d))"));
    // "C:" fails because the pattern needs a second character before the colon; "host:8080" fails
    // because a digit follows it.
    return scheme.match(link.trimmed()).hasMatch();
}

QString target(TURLType type, QString* link, const QString& defaultSite)
{
    QString prefix = prefixOf(type);
    if (link->trimmed().isEmpty()) {
        prefix = QStringLiteral("http://");
        *link = defaultSite.trimmed();
        if (link->isEmpty())
            return {};
    }
    const QString l = link->trimmed();
    return hasScheme(l) ? l : prefix + l;
}

QString settingsKeyPath()
{
    return QStringLiteral("Software\\Brenvale\\LOTRAX\\");
}

QString defaultSite()
{
    return plat::SettingsStore().readString(
        settingsKeyPath(), QStringLiteral("DefaultSite"), QStringLiteral("www.brenvale.com"));
}

} // namespace weblink
