#pragma once
// The bounds every HTTP request of the program waits under: a time-out that runs from the
// last byte moved (either way), a total limit for the whole request (so that a server that
// trickles a byte now and then cannot hold it), a largest reply and a cancel flag. A guard
// put on a reply aborts it when one of them is reached and remembers which; the waiting
// clients then read the body from the guard and name the server and the limit in their
// message. The defaults of the total limit and the largest reply are settings of the user
// ("Http" values of the shared store); every client may set its own.

#include <QObject>
#include <QString>
#include <QtGlobal>
#include <atomic>

class QNetworkReply;
class QTimer;

namespace webwait {

constexpr qint64 kDefaultMaxReplyBytes = 256LL * 1024 * 1024;
constexpr int kTotalFactor = 10;

// The stored settings: "TotalLimitMs" (0 or missing: ten times the time-out) and
// "MaxReplyMiB" (missing: 256) under the key path "Software\Brenvale\Tessiro\Http".
int settingTotalLimitMs();
qint64 settingMaxReplyBytes();

struct Limits {
    int idleMs = 60000; // no byte for this long abandons the request
    int totalMs = -1; // the whole request at most; 0 ten times idleMs; -1 the setting
    qint64 maxBytes = -1; // the largest reply body; 0 no limit; -1 the setting
    const std::atomic<bool>* cancel = nullptr; // polled while the request runs
    // The total limit this request runs under.
    int total() const;
    qint64 largest() const;
};

enum class End { Running, Finished, Idle, Total, TooLarge, Cancelled };

// Watches one reply (it becomes the reply's child) and aborts it at the first limit reached.
// With collect, it keeps the body as it comes, so that the size is known while it grows.
class Guard : public QObject {
public:
    Guard(QNetworkReply* reply, const Limits& limits, bool collect = true);
    // The guard put on reply, null when none.
    static Guard* of(QNetworkReply* reply);

    End end() const { return m_end; }
    bool limited() const { return m_end != End::Running && m_end != End::Finished; }
    // The size of the body received, or announced when that is what broke the limit.
    qint64 size() const { return m_size; }
    const Limits& limits() const { return m_limits; }
    // The body received (collect), what the reply still holds added.
    QByteArray takeBody();
    // Why the request ended early, naming the server (host[:port]) and the limit; empty when
    // it was not ended by a limit.
    QString message(const QString& server) const;

private:
    void stopWith(End why);
    void moved();

    QNetworkReply* m_reply;
    Limits m_limits;
    bool m_collect;
    End m_end = End::Running;
    qint64 m_size = 0;
    QByteArray m_body;
    QTimer* m_idle = nullptr;
    QTimer* m_total = nullptr;
    QTimer* m_poll = nullptr;
};

// Runs a local event loop until the reply has finished (a limit aborts it). With userInput
// the window stays usable (its Cancel button sets the flag); without it, clicks wait.
End wait(QNetworkReply& reply, Guard& guard, bool userInput);

// host[:port] of an address, the form the messages use.
QString serverOf(const QString& url);

} // namespace webwait
