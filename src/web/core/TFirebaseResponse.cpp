#include "web/core/TFirebaseResponse.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>

QString TFirebaseResponse::ContentAsString(const QByteArray& encoding) const
{
    const QByteArray name = encoding.isEmpty() ? m_charset : encoding;
    if (!name.isEmpty()) {
        QStringDecoder decoder(name.constData());
        if (decoder.isValid())
            return decoder.decode(m_body);
    }
    return QString::fromUtf8(m_body);
}

std::optional<QJsonValue> TFirebaseResponse::json() const
{
    // Wrapped in an array, a plain value at the top parses like an object or an array.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson('[' + m_body + ']', &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        return std::nullopt;
    return document.array().at(0);
}
