#pragma once
// The connection-parameter lines of the cloud sources' sign-in window (TOaut2Form): what its
// confirming buttons write, what its "PARAMS" buttons add before the parameter grid opens,
// and how a pending grid edit and a confirm combine. No window and no connection here: the
// window reads its edits into an OAuth2Entry and applies the lines these functions give.

#include <QString>
#include <QStringList>

namespace oauth2params {

// Sources whose driver takes an explicit scheme get an "AuthScheme" line.
inline constexpr int kExplicitScheme = 5;

enum class Page { OAuth, ApiKey };

struct OAuth2Entry {
    QString clientId;
    QString clientSecret;
    QString callbackUrl;
    QString apiKey;
    int schemeKind = 0;
};

// The lines of "GETANDREFRESH" (Page::OAuth) or "Conferma" (Page::ApiKey), in their order,
// empty edits included ("OAuthClientId=").
QStringList confirmLines(Page page, const OAuth2Entry& e);

// What a "PARAMS" button adds to the connection's lines before the grid opens: on the OAuth
// page "InitiateOAuth=GETANDREFRESH" and each non-empty edit; on the API-key page the key
// line (and the scheme line).
QStringList paramsLines(Page page, const OAuth2Entry& e);

// The stored refresh token never reaches the grid: the first line holding "RTK=" becomes
// "RTK=".
void dropRefreshToken(QStringList& lines);

// The lines a confirm leaves on the connection and in the caller's list. Without a grid edit
// they are the confirm's lines alone (what was there before is gone); after a confirmed
// grid edit they are the edited lines, with each confirm line replacing the line of its name
// or added at the end.
QStringList confirmedLines(const QStringList& confirm, const QStringList* gridEdit);

} // namespace oauth2params
