/*
 * Builds a page-view address from the properties and hands it to a worker thread. Avvio calls
 * ComposeUrl first, and an empty m_url is the sign that the endpoint was refused, so no worker is
 * created. The address is composed again at each Avvio, so changed properties take effect then.
 */
#include "service/core/TGoogleAnalyctis.h"

#include "service/core/TThreadAnalyctis.h"

#include <QUrl>

TGoogleAnalyctis::TGoogleAnalyctis(QObject* parent)
    : QObject(parent)
{
}

TGoogleAnalyctis::~TGoogleAnalyctis() = default;

QString TGoogleAnalyctis::defaultClientId()
{
    return QStringLiteral("%7B6F1C2B7E-3D4A-4E5B-9C8D-1A2B3C4D5E6F%7D");
}

namespace {

// Percent-encodes every byte of the UTF-8 text except the unreserved characters and "%".
QString encoded(const QString& value)
{
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    for (const char ch : value.toUtf8()) {
        // Where char is signed, a byte above 127 would otherwise give a negative index into hex.
        // The UTF-8 bytes of "è", C3 and A8, become %C3%A8.
        const auto c = static_cast<unsigned char>(ch);
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
            || c == '-' || c == '.' || c == '_' || c == '~' || c == '%';
        if (keep) {
            out += QLatin1Char(char(c));
        } else {
            out += QLatin1Char('%');
            out += QLatin1Char(hex[c >> 4]);
            out += QLatin1Char(hex[c & 0xF]);
        }
    }
    return out;
}

} // namespace

void TGoogleAnalyctis::ComposeUrl()
{
    m_url.clear();
    QString endpoint = CollectEndpoint.trimmed();
    while (endpoint.endsWith(QLatin1Char('/')))
        endpoint.chop(1);
    const QUrl base(endpoint, QUrl::StrictMode);
    const QString scheme = base.scheme().toLower();
    // A query or fragment is refused because the appended "/collect?" would become part of it.
    if (endpoint.isEmpty() || !base.isValid() || base.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || base.hasQuery()
        || base.hasFragment())
        return;
    m_url = endpoint + QStringLiteral("/collect?v=1&tid=UA-") + encoded(ID_account)
        + QStringLiteral("-1&cid=") + encoded(IDCliente) + QStringLiteral("&t=pageview&dh=")
        + encoded(SoftwareName) + QStringLiteral("&dp=/home&dt=home");
}

bool TGoogleAnalyctis::Avvio()
{
    ComposeUrl();
    if (m_url.isEmpty())
        return false;
    auto* worker = new TThreadAnalyctis(m_url);
    // A second call replaces this pointer, so an earlier worker can no longer be reached through
    // worker().
    m_worker = worker;
    worker->start();
    return true;
}
