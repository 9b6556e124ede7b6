/*
 * Turns a list of segments into the percent-encoded path of a database request. The factories and
 * append store segments unchecked; encoded() runs isValid first and throws, so a bad segment shows
 * up only when the path is about to be used.
 */
#include "web/core/FirebaseNodePath.h"

#include "platform/ui/Lang.h"
#include "web/core/FirebaseError.h"

#include <QUrl>

FirebaseNodePath FirebaseNodePath::fromText(const QString& path)
{
    FirebaseNodePath result;
    // "/users//admins/" gives the two segments users and admins; an empty text gives the root.
    result.m_segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return result;
}

FirebaseNodePath FirebaseNodePath::fromSegments(const QStringList& segments)
{
    FirebaseNodePath result;
    result.m_segments = segments;
    return result;
}

FirebaseNodePath& FirebaseNodePath::append(const QString& segment)
{
    m_segments.append(segment);
    return *this;
}

bool FirebaseNodePath::isValid(QString* why) const
{
    for (const QString& segment : m_segments) {
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String("..")) {
            if (why)
                *why = plat::Lang::tr(QStringLiteral("FB_PATH1"),
                    QStringLiteral("Percorso del nodo non valido: il segmento \"%1\" non è "
                                   "ammesso")
                        .arg(segment));
            return false;
        }
    }
    return true;
}

QByteArray FirebaseNodePath::encodeSegment(const QString& segment)
{
    // A slash is encoded too, so the value "a/b" becomes "a%2Fb" and stays one segment.
    return QUrl::toPercentEncoding(segment);
}

QByteArray FirebaseNodePath::encoded(const QByteArray& suffix) const
{
    QString why;
    if (!isValid(&why))
        throw FirebaseError(FirebaseError::Kind::InvalidInput, why);
    QByteArray out;
    for (const QString& segment : m_segments)
        out += '/' + encodeSegment(segment);
    // The root has no segment to bring a slash, so ".json" becomes "/.json".
    if (m_segments.isEmpty() && !suffix.isEmpty())
        out += '/';
    return out + suffix;
}
