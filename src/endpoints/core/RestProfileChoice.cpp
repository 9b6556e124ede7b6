/*
 * Puts a remote server's REST profiles at an endpoint's disposal: listing them, selecting one and
 * having the project keep it. Every request goes through clientFor, which builds a fresh client
 * from the endpoint's settings and drops it after the call.
 */
#include "endpoints/core/RestProfileChoice.h"

#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/RemoteTableClient.h"
#include "endpoints/core/TImporter.h"
#include "platform/rtl/Error.h"

namespace restprofilechoice {

namespace {

std::unique_ptr<RemoteTableClient> clientFor(const TImporter& imp, const QString& connection)
{
    std::unique_ptr<RemoteTableClient> web = RemoteTableClient::create();
    web->NetHTTPRequest = imp.NetHTTPRequest;
    web->ClearParams();
    // An empty connection falls back to the endpoint's own text, so another connection can be
    // queried without changing the endpoint.
    web->FitsRest(connection.isEmpty() ? imp.ConnessioneRest : connection, imp.RemoteProfile());
    web->bDES = imp.bDES;
    return web;
}

} // namespace

QStringList profiles(const TImporter& imp, const QString& connection)
{
    QStringList names;
    for (const QString& entry : clientFor(imp, connection)->GetProfiliRest()) {
        // lastIndexOf gives -1 when a mark is absent, so a bare name is kept whole;
        // "C:\data\sales.ini" cuts at 7 and yields "sales.ini".
        const qsizetype cut
            = std::max(entry.lastIndexOf(QLatin1Char('\\')), entry.lastIndexOf(QLatin1Char(':')));
        names << entry.mid(cut + 1);
    }
    return names;
}

bool select(const TImporter& imp, const QString& profile, QString& error, const QString& connection)
{
    try {
        clientFor(imp, connection)->SetProfile(profile);
        return true;
    } catch (const plat::Error& e) {
        error = e.message();
        return false;
    }
}

bool keepAsRule(TImporter& imp, const QString& profile, QString& error)
{
    if (!select(imp, profile, error))
        return false;
    // The server is asked first, so a profile it refuses never reaches the project's rule.
    if (!imp.ImportManager || !imp.ImportManager->KeepRestProfileRule(&imp, profile)) {
        error = QStringLiteral("The profile cannot be kept as a rule without a project");
        return false;
    }
    return true;
}

} // namespace restprofilechoice
