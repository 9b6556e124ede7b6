#pragma once
// Cryptographically strong random bytes from the system generator (keys, salts, nonces, IVs).

#include <QByteArray>
#include <QString>

namespace plat {

class SecureRandom {
public:
    // count random bytes; 0 gives an empty array. Throws plat::Error when count is negative
    // or the generator cannot deliver (it is never silently weakened).
    static QByteArray bytes(qsizetype count);
    // length random letters and digits (A-Z, a-z, 0-9), each equally likely: generated keys
    // and pass phrases that settings files and peers hold as text.
    static QString alphanumeric(int length);
};

} // namespace plat
