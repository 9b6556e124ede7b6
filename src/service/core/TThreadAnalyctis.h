#pragma once
// The worker of one analytics report: sends a GET to the address it was given and ends,
// ignoring the response and every error. It frees itself when it ends (deleteLater, on the
// thread that created it).

#include <QString>
#include <QThread>

class TThreadAnalyctis : public QThread {
    Q_OBJECT

public:
    // The address is copied here, once, before the thread starts.
    explicit TThreadAnalyctis(QString url, QObject* parent = nullptr);

    static constexpr int kTimeoutMs = 30000;

protected:
    void run() override;

private:
    QString m_url;
};
