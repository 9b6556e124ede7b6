/*
 * Bounds a network reply by idle time, total time, size and a cancel flag. The guard resolves its
 * limits once, then follows the reply's signals: moving bytes restart the idle timer, while the
 * total timer runs on untouched. Whichever limit is reached first goes through stopWith, which
 * records the reason and aborts the reply; the abort makes it finish, and that ends the loop in
 * wait(). Callers then ask the guard for the end, the body or the message.
 */
#include "web/core/HttpWait.h"

#include "platform/sys/SettingsStore.h"
#include "platform/ui/LangText.h"

#include <QEventLoop>
#include <QLocale>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <limits>
#include <utility>

namespace webwait {

namespace {

const QString kKeyPath = QStringLiteral("Software\\Brenvale\\Tessiro\\Http");
// What the transport may hold of a reply the guard collects.
constexpr qint64 kTransportBuffer = 4 * 1024 * 1024;

QString seconds(int ms)
{
    // Three significant digits: 2500 ms reads "2.5".
    return QString::number(ms / 1000.0, 'g', 3);
}

} // namespace

int settingTotalLimitMs()
{
    // A negative stored value becomes 0, which Limits::total() turns into a multiple of the idle
    // time.
    return std::max(0, plat::SettingsStore().readInteger(kKeyPath, QStringLiteral("TotalLimitMs")));
}

qint64 settingMaxReplyBytes()
{
    const int mib = plat::SettingsStore().readInteger(kKeyPath, QStringLiteral("MaxReplyMiB"), 256);
    // Widened before multiplying, since 2048 MiB in bytes no longer fits an int. Zero or less
    // means no limit.
    return mib <= 0 ? 0 : qint64(mib) * 1024 * 1024;
}

int Limits::total() const
{
    const int idle = idleMs > 0 ? idleMs : 60000;
    int ms = totalMs < 0 ? settingTotalLimitMs() : totalMs;
    // Reached by an explicit 0 as well as by a setting of 0: an idle time of 60000 ms gives 600000
    // ms. The product is made in 64 bits and capped, so a huge idle time cannot overflow the int.
    if (ms <= 0)
        ms = int(std::min<qint64>(qint64(idle) * kTotalFactor, std::numeric_limits<int>::max()));
    return ms;
}

qint64 Limits::largest() const
{
    return maxBytes < 0 ? settingMaxReplyBytes() : maxBytes;
}

Guard::Guard(QNetworkReply* reply, const Limits& limits, bool collect)
    : QObject(reply)
    , m_reply(reply)
    , m_limits(limits)
    , m_collect(collect)
{
    // Settled here once, so a setting changed during the request does not move the limit; 0
    // switches the size checks off.
    m_limits.maxBytes = limits.largest();
    // The guard takes the bytes as they come, so the transport need not buffer a whole reply
    // beside the guard's copy: it reads the socket only as the guard keeps up.
    if (m_collect)
        reply->setReadBufferSize(kTransportBuffer);
    m_limits.totalMs = limits.total();
    if (m_limits.idleMs <= 0)
        m_limits.idleMs = 60000;
    // The transport's own time-out restarts with every byte; the guard's timers are the ones.
    m_idle = new QTimer(this);
    m_idle->setSingleShot(true);
    m_idle->setInterval(m_limits.idleMs);
    connect(m_idle, &QTimer::timeout, this, [this] { stopWith(End::Idle); });
    m_total = new QTimer(this);
    m_total->setSingleShot(true);
    m_total->setInterval(m_limits.totalMs);
    connect(m_total, &QTimer::timeout, this, [this] { stopWith(End::Total); });
    // The flag is read through a pointer every 25 ms, so it must outlive the request.
    if (m_limits.cancel) {
        m_poll = new QTimer(this);
        m_poll->setInterval(25);
        connect(m_poll, &QTimer::timeout, this, [this] {
            if (m_limits.cancel->load())
                stopWith(End::Cancelled);
        });
        m_poll->start();
    }
    // Sent bytes count as activity, so a long upload is not ended as idle while the server is
    // still silent.
    connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64) {
        static_cast<void>(sent);
        moved();
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        bool ok = false;
        const qint64 announced = length.toLongLong(&ok);
        // An announced length over the limit ends the request before its body is read; m_size
        // takes that length for the message.
        if (ok && m_limits.maxBytes > 0 && announced > m_limits.maxBytes) {
            m_size = announced;
            stopWith(End::TooLarge);
        } else if (ok && m_collect && announced > m_body.capacity()) {
            // One allocation for the whole body rather than doubling on the way.
            m_body.reserve(announced);
        }
    });
    connect(reply, &QNetworkReply::readyRead, this, [this] {
        // Bytes arriving after a limit was reached are ignored, so a body dropped as too large
        // stays empty.
        if (m_end != End::Running)
            return;
        if (m_collect)
            m_body += m_reply->readAll();
        const qint64 have = m_collect ? m_body.size() : m_reply->bytesAvailable();
        m_size = std::max(m_size, have);
        if (m_limits.maxBytes > 0 && m_size > m_limits.maxBytes) {
            stopWith(End::TooLarge);
            return;
        }
        moved();
    });
    connect(reply, &QNetworkReply::finished, this, [this] {
        // An abort also emits finished; the reason stopWith recorded must survive it.
        if (m_end == End::Running)
            m_end = End::Finished;
        m_idle->stop();
        m_total->stop();
        if (m_poll)
            m_poll->stop();
    });
    // A reply that is already finished will not emit its signals again, so its body is taken here
    // and the idle and total timers never start.
    if (reply->isFinished()) {
        m_end = End::Finished;
        if (m_collect)
            m_body = reply->readAll();
        m_size = m_body.size();
        return;
    }
    m_idle->start();
    m_total->start();
}

Guard* Guard::of(QNetworkReply* reply)
{
    if (reply)
        for (QObject* child : reply->children())
            if (auto* guard = dynamic_cast<Guard*>(child))
                return guard;
    return nullptr;
}

void Guard::moved()
{
    // Starting a running timer restarts it with its full interval.
    if (m_end == End::Running)
        m_idle->start();
}

void Guard::stopWith(End why)
{
    // The first reason wins; a later limit changes nothing.
    if (m_end != End::Running)
        return;
    // Set before abort(), whose finished signal would otherwise record a normal end.
    m_end = why;
    m_idle->stop();
    m_total->stop();
    if (m_poll)
        m_poll->stop();
    if (why == End::TooLarge)
        m_body.clear();
    m_reply->abort();
}

QByteArray Guard::takeBody()
{
    // Picks up bytes still waiting in the reply, but adds none after a limit ended it.
    if (m_collect && m_reply->isOpen() && m_reply->bytesAvailable() > 0 && !limited())
        m_body += m_reply->readAll();
    if (!m_collect && m_reply->isOpen())
        return m_reply->readAll();
    // The body is handed over, so a second call returns only what came since.
    return std::exchange(m_body, QByteArray());
}

QString Guard::message(const QString& server) const
{
    switch (m_end) {
    case End::Idle:
        return plat::txt("HttpWait_Idle", "Il server %1 non ha inviato dati per %2 secondi")
            .arg(server, seconds(m_limits.idleMs));
    case End::Total:
        return plat::txt("HttpWait_Total",
            "Il server %1 non ha completato la risposta entro il limite di %2 secondi")
            .arg(server, seconds(m_limits.totalMs));
    case End::TooLarge:
        return plat::txt("HttpWait_TooLarge",
            "La risposta del server %1 supera il limite di %2 byte (almeno %3 byte)")
            .arg(server)
            .arg(m_limits.maxBytes)
            .arg(m_size);
    case End::Cancelled:
        return plat::txt("HttpWait_Cancelled", "Richiesta al server %1 annullata").arg(server);
    default:
        return {};
    }
}

End wait(QNetworkReply& reply, Guard& guard, bool userInput)
{
    // A finished reply emits no further signal to quit the loop, which would then never return.
    if (!reply.isFinished()) {
        QEventLoop loop;
        QObject::connect(&reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!reply.isFinished())
            loop.exec(userInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    }
    // The guard connected to finished before this loop did, so its end is settled by now.
    return guard.end();
}

QString serverOf(const QString& url)
{
    const QUrl address(url, QUrl::TolerantMode);
    // port() is -1 when the address names none. Path, query and user info are left out of the
    // result.
    return address.port() > 0 ? address.host() + u':' + QString::number(address.port())
                              : address.host();
}

} // namespace webwait
