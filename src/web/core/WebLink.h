#pragma once
// What a link label (TWbLabel) opens: the prefix of its link kind before its link, or the
// configured default site when the link is empty. A link that already names a scheme keeps
// it, so "https://host" is never opened as "http://https://host".

#include <QString>

enum class TURLType {
    lnFile,
    lnFtp,
    lnGopher,
    lnHttp,
    lnHttps,
    lnMailto,
    lnNews,
    lnTelnet,
    lnWais
};

namespace weblink {

// "http://" for lnHttp, "mailto:" for lnMailto, ...
QString prefixOf(TURLType type);

// True when the text starts with a scheme of its own ("https://", "mailto:", "file:").
bool hasScheme(const QString& link);

// The address to open. An empty link takes defaultSite with "http://" (and *link becomes
// defaultSite, as the label keeps it); an empty result means there is nothing to open.
QString target(TURLType type, QString* link, const QString& defaultSite);

// Where the addresses of the link labels are kept in the program's settings store.
QString settingsKeyPath();

// The default site of empty links: the setting "DefaultSite" of the program's settings
// store, a web address without scheme.
QString defaultSite();

} // namespace weblink
