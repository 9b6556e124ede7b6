#pragma once
// One answer of a Firebase service: the HTTP status and the body as it came. HTTP error
// statuses are answers like any other; the caller reads their body (the services' JSON
// error objects).

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <optional>

class TFirebaseResponse {
public:
    TFirebaseResponse() = default;
    TFirebaseResponse(int status, QByteArray body, QByteArray charset = {})
        : m_status(status)
        , m_body(std::move(body))
        , m_charset(std::move(charset))
    {
    }

    int status() const { return m_status; }
    bool isHttpSuccess() const { return m_status >= 200 && m_status < 300; }
    const QByteArray& body() const { return m_body; }

    // The body as text in `encoding`; without one, the character set the answer declares,
    // UTF-8 when it declares none (or one that is not known).
    QString ContentAsString(const QByteArray& encoding = {}) const;

    // The body parsed as one JSON value of any kind ("null", a number and a text included);
    // nothing when it does not parse.
    std::optional<QJsonValue> json() const;

private:
    int m_status = 0;
    QByteArray m_body;
    QByteArray m_charset;
};
