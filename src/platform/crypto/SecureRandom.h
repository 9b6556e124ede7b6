#pragma once
// Cryptographically strong random bytes from the system generator (keys, salts, nonces, IVs).

#include <QByteArray>

namespace plat {

class SecureRandom {
public:
    // count random bytes; 0 gives an empty array. Throws plat::Error when count is negative
    // or the generator cannot deliver (it is never silently weakened).
    static QByteArray bytes(qsizetype count);
};

} // namespace plat
