#pragma once
// TGoogleAnalyctis reports one page view of the program's home page to a web-analytics
// collection service (its measurement protocol, version 1) with one HTTP GET sent from a
// worker thread. No program places it: nothing is sent unless a host creates one, sets its
// collection endpoint (a setting without a built-in value) and calls Avvio.
//
// The report address is CollectEndpoint + "/collect?" + the fields
//   v=1 & tid=UA-<ID_account>-1 & cid=<IDCliente> & t=pageview & dh=<SoftwareName> &
//   dp=/home & dt=home
// in this order. The three settable values are percent-encoded, except that "%" is kept so
// that a value given already encoded (the default IDCliente) goes as it is; so a value cannot
// add fields or change the address.

#include <QObject>
#include <QPointer>
#include <QString>

class TThreadAnalyctis;

class TGoogleAnalyctis : public QObject {
    Q_OBJECT

public:
    explicit TGoogleAnalyctis(QObject* parent = nullptr);
    ~TGoogleAnalyctis() override;

    // The client identifier every report carries unless IDCliente is changed: one fixed
    // identifier for every installation, so that no installation is told apart.
    static QString defaultClientId();

    QString ID_account;
    QString SoftwareName = QStringLiteral("Tessiro");
    QString IDCliente = defaultClientId();
    // Scheme and host (and port) of the collection service, e.g. "https://collect.example";
    // empty: nothing is ever sent.
    QString CollectEndpoint;

    // Builds the address and sends the report on a worker thread that frees itself. False
    // (and nothing sent) when no endpoint is set or it is not an http(s) address.
    bool Avvio();
    // Builds the report address from the properties; empty without a usable endpoint.
    void ComposeUrl();
    QString GetURL() const { return m_url; }
    // The last worker started; null once it has ended.
    TThreadAnalyctis* worker() const { return m_worker; }

private:
    QString m_url;
    QPointer<TThreadAnalyctis> m_worker;
};
