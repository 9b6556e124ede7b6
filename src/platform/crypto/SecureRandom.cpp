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

} // namespace plat
