/*
 * Builds the "Name=value" lines of the sign-in window from its edits and merges them into lines
 * edited in the grid. The functions share no state and work on the lists they are given;
 * paramsLines falls back on confirmLines for the API-key page, and confirmedLines matches lines
 * through nameOf.
 */
#include "web/core/OAuth2Params.h"

namespace oauth2params {

namespace {

// Keeps the "=" in the name. A line without one gives an empty name, as indexOf returns -1 and
// left(0) follows, and confirmedLines then appends it instead of matching it.
QString nameOf(const QString& line)
{
    return line.left(line.indexOf(QLatin1Char('=')) + 1);
}

} // namespace

QStringList confirmLines(Page page, const OAuth2Entry& e)
{
    const bool scheme = e.schemeKind == kExplicitScheme;
    if (page == Page::ApiKey) {
        QStringList lines { QStringLiteral("APIKey=") + e.apiKey };
        if (scheme)
            lines << QStringLiteral("AuthScheme=APIKey");
        return lines;
    }
    QStringList lines { QStringLiteral("InitiateOAuth=GETANDREFRESH"),
        QStringLiteral("OAuthClientId=") + e.clientId,
        QStringLiteral("OAuthClientSecret=") + e.clientSecret,
        QStringLiteral("CallbackURL=") + e.callbackUrl };
    if (scheme)
        lines << QStringLiteral("AuthScheme=OAuth");
    return lines;
}

QStringList paramsLines(Page page, const OAuth2Entry& e)
{
    if (page == Page::ApiKey)
        return confirmLines(page, e);
    QStringList lines { QStringLiteral("InitiateOAuth=GETANDREFRESH") };
    if (!e.clientId.isEmpty())
        lines << QStringLiteral("OAuthClientId=") + e.clientId;
    if (!e.clientSecret.isEmpty())
        lines << QStringLiteral("OAuthClientSecret=") + e.clientSecret;
    if (!e.callbackUrl.isEmpty())
        lines << QStringLiteral("CallbackURL=") + e.callbackUrl;
    return lines;
}

void dropRefreshToken(QStringList& lines)
{
    for (QString& line : lines)
        if (line.contains(QLatin1String("RTK="))) {
            line = QStringLiteral("RTK=");
            return;
        }
}

QStringList confirmedLines(const QStringList& confirm, const QStringList* gridEdit)
{
    if (!gridEdit)
        return confirm;
    // A replaced line keeps its place and takes the confirm's spelling: "oauthclientid=a" becomes
    // "OAuthClientId=b" where it stood.
    QStringList out = *gridEdit;
    for (const QString& line : confirm) {
        const QString name = nameOf(line);
        bool replaced = false;
        for (QString& have : out)
            if (!name.isEmpty() && nameOf(have).compare(name, Qt::CaseInsensitive) == 0) {
                have = line;
                replaced = true;
                break;
            }
        if (!replaced)
            out << line;
    }
    return out;
}

} // namespace oauth2params
