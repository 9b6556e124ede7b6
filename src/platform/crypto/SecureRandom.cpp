#include "platform/crypto/SecureRandom.h"

#include "platform/rtl/Error.h"

#include <openssl/rand.h>

#include <algorithm>
#include <climits>

namespace plat {

QByteArray SecureRandom::bytes(qsizetype count)
{
    if (count < 0)
        throw Error(QStringLiteral("Random bytes: negative count %1").arg(count));
    QByteArray out(count, Qt::Uninitialized);
    auto* p = reinterpret_cast<unsigned char*>(out.data());
    qsizetype done = 0;
    while (done < count) {
        const int chunk = static_cast<int>(std::min<qsizetype>(count - done, INT_MAX));
        if (RAND_bytes(p + done, chunk) != 1)
            throw Error(QStringLiteral("Random bytes: the system generator failed"));
        done += chunk;
    }
    return out;
}

QString SecureRandom::alphanumeric(int length)
{
    static const char kAlphabet[]
        = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr int alphabetSize = int(sizeof(kAlphabet)) - 1;
    QString out;
    while (out.size() < length)
        for (const char b : bytes(64)) {
            const int v = static_cast<unsigned char>(b);
            // Rejecting the top of the range keeps every character equally likely.
            if (v >= 256 - 256 % alphabetSize)
                continue;
            out += QLatin1Char(kAlphabet[v % alphabetSize]);
            if (out.size() == length)
                break;
        }
    return out;
}

} // namespace plat
